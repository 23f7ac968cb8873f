// The picture and GOB layers: headers, and finding the way again after damage.
#include <bit>
#include <utility>

#include "codecs/video/h261/decoder.h"

namespace ferrolink::h261 {
namespace {

// How many bit positions are tried for the picture's start code.
constexpr int kStartPositions = 64;

bool FindPictureStart(H261BitReader& in) {
  for (int position = 0; position < kStartPositions; ++position) {
    if (in.Peek(kPictureStartCodeBits) == kPictureStartCode) return true;
    in.Consume(1);
  }
  return false;
}

void SkipSpareBytes(H261BitReader& in) {
  while (in.Read(1)) in.Read(kSpareBits);
}

// Nothing in it matters: even the format is the one that the image description implies.
void SkipPictureHeader(H261BitReader& in) {
  in.Read(kPictureStartCodeBits + kTemporalReferenceBits + kPictureTypeBits);
  SkipSpareBytes(in);
}

// Moves past the next start code, at whichever bit it lies. False when there is none.
bool H261ScanToStartCode(H261BitReader& in) {
  while (in.Remaining() >= kStartCodeBits) {
    const uint32_t window = in.Peek(kStartCodeBits);
    // No start code begins before the window's last 1 bit, unless the window is one.
    in.Consume(window ? kStartCodeBits - std::countr_zero(window) : 1);
    if (window == kStartCode) return true;
  }
  return false;
}

// From just after the group number.
ResultCode H261DecodeGob(H261Decoder& decoder, H261GobHeader& header) {
  header.quantiser = static_cast<int>(decoder.reader.Read(kQuantiserBits));
  SkipSpareBytes(decoder.reader);
  decoder.macroblock.quantiser = header.quantiser;
  decoder.gob.gob_index = decoder.format.GobIndex(header.group_number);
  if (decoder.gob.gob_index >= decoder.format.gob_count || decoder.reader.RanShort())
    return ErrBadCompressedData;
  return DecodeMacroblocks(decoder);
}

// From just after the first GOB's start code.
ResultCode DecodeGobs(H261Decoder& decoder) {
  for (uint32_t missing = (1u << decoder.format.gob_count) - 1; missing;) {
    H261GobHeader header = {static_cast<int>(decoder.reader.Read(kGroupNumberBits))};
    if (header.group_number == kPictureGroupNumber) break;
    if (H261DecodeGob(decoder, header) == ResultOK) {
      missing &= ~(1u << decoder.gob.gob_index);
    } else if (!decoder.size_known) {
      break;  // This may well be what follows the picture, and a search could run off the data.
    } else if (!H261ScanToStartCode(decoder.reader)) {
      return ErrBadCompressedData;
    }
  }
  return ResultOK;
}

}  // namespace

ResultCode DecodePicture(H261Decoder& decoder, const CodedPicture& picture) {
  if (std::exchange(decoder.gob.frame_number, picture.frame_number) != picture.frame_number)
    std::swap(decoder.reference, decoder.current);
  decoder.reader = H261BitReader(picture.data);
  decoder.size_known = picture.size_known;

  if (!FindPictureStart(decoder.reader)) return ResultNoFrame;
  SkipPictureHeader(decoder.reader);
  if (decoder.reader.Read(kStartCodeBits) != kStartCode) return ErrBadCompressedData;
  return DecodeGobs(decoder);
}

}  // namespace ferrolink::h261
