/*
 * Decodes a frame into one of two plane sets, with the other as its reference; a header flag picks
 * which. Chroma comes before luma, and the first error stops the planes after it. All three planes
 * add to one `Ancestry`, from which the set's `incomplete` mark is worked out, so that later
 * frames built on it know.
 */
#include "codecs/video/indeo3/frame_decoder.h"

#include "codecs/video/indeo3/plane_decoder.h"

namespace ferrolink::indeo3 {

ResultCode DecodeFrame(ByteSpan bitstream, const Tables* tables, PlaneSets& sets, const PlaneSet*& picture) {
  const auto header = LoadNative<BitstreamHeader>(bitstream.data());
  const bool into_a = header.flags & BitstreamHeader::kIntoSetA;
  PlaneSet& current = into_a ? sets.a : sets.b;
  const PlaneSet& reference = into_a ? sets.b : sets.a;
  const BookChoice books = {tables, header.book_offset, header.alternate_books};

  Ancestry ancestry;
  const auto decode = [&](Plane PlaneSet::*which, uint32_t offset, int strip_width) -> ResultCode {
    if (offset > bitstream.size()) return ErrBadCompressedData;
    const Plane& plane = current.*which;
    // Intra cells at the top are predicted from this border row. In a new luma plane it holds 0,
    // so it has to be set before the cells are read.
    std::memset(plane.At(0, -1), kMiddleSample, plane.width);
    return Indeo3DecodePlane(plane, reference.*which, strip_width, bitstream.subspan(offset), books,
                             ancestry);
  };
  ResultCode result = decode(&PlaneSet::u, header.u_offset, kChromaStripWidth);
  if (!result) result = decode(&PlaneSet::v, header.v_offset, kChromaStripWidth);
  if (!result) result = decode(&PlaneSet::y, header.y_offset, kLumaStripWidth);

  // An error also leaves old samples in place, so the set's earlier mark still counts then. A set
  // whose samples were all replaced loses it, unless its reference was incomplete.
  const bool keeps_own = ancestry.own || result != ResultOK;
  current.incomplete = result == ErrNotImplemented || (ancestry.reference && reference.incomplete) ||
                       (keeps_own && current.incomplete);
  if (result) return result;
  picture = &current;
  return current.incomplete ? ErrNotImplemented : ResultOK;
}

}  // namespace ferrolink::indeo3
