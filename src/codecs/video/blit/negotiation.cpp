// Tells the host which destination format the frames can go into.
#include "codecs/video/blit/movers.h"
#include "codecs/video/blit/storage.h"
#include "frame/description_extension.h"
#include "frame/pixel_formats.h"

namespace ferrolink::blit {
namespace {

ResultCode BlitGetSourcePixelFormat(ImageDescHandle description, PixelFormat& format) {
  const ImageDescExtension extension(description, kPixelFormatExtension);
  if (!extension) return extension.Status();
  ByteReader in = extension.Reader();
  format = in.Read<PixelFormat>();
  // The raw codec's own type may stand in front of the format, which is then the next value. One
  // check for a short read covers both.
  if (format == kRawCodecType) format = in.Read<PixelFormat>();
  return in.RanShort() ? ErrBadCompressedData : ResultOK;
}

// Offers the host's own format only for conversions that PickMover has a routine for, and
// otherwise the source's, for a plain copy. An 8-bit indexed source is offered as ARGB to an ARGB
// destination, but as itself to an RGB one. A new conversion has to be added in both places.
PixelFormat OfferedFormat(PixelFormat source, PixelFormat destination) {
  const bool expands =
      source == kFormatIndexed8 && (destination == kFormatB555 || destination == kFormatARGB);
  const bool packs =
      DirectPixelSize(source) == 32 && (destination == kFormatRGB || destination == kFormatBGR);
  return expands || packs ? destination : source;
}

}  // namespace

ResultCode Blit_CDPreDecompress(BlitStorage& storage, DecompressParamBlock* params) {
  // Cleared before anything can fail, so a refused request leaves an empty picture and not the
  // size of the last one.
  storage.image = {};
  storage.sources_stale = storage.fill_stale = true;
  if (const ResultCode error = BlitGetSourcePixelFormat(params->description, storage.source_format))
    return error;
  storage.source_bits = PixelSizeOfFormat(storage.source_format);
  storage.image = Rect16::OfSize((*params->description)->width, (*params->description)->height);

  if (storage.source_format != 0) {
    (*storage.offered_formats)[0] = OfferedFormat(storage.source_format, params->destination.Format());
    // Only lent: the instance keeps the handle and frees it when it closes.
    params->wanted_formats = storage.offered_formats;
  }
  CodecCapsRecord& caps = *params->capabilities;
  AskForWholeFrames(caps, storage.image.Height());
  if (params->destination.pixel_size > 8 && IsIndexed8(storage.source_format)) caps.flags = kCapsRemapsColors;
  caps.flags |= kCapsDithers;
  return ResultOK;
}

}  // namespace ferrolink::blit
