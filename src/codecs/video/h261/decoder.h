// The decoder proper: coded pictures in, planes out. It knows nothing of the host.
#pragma once

#include "codecs/video/h261/bit_reader.h"
#include "codecs/video/h261/coefficients.h"

namespace ferrolink::h261 {

// Planes without gaps or margins. The chrominance planes are half as wide and half as high.
struct H261Frame {
  uint8_t* luma;
  uint8_t* cb;
  uint8_t* cr;
};

// The macroblock being decoded. Until they are read anew, the fields are those of the one before.
struct H261MacroblockState {
  int index;  // In its GOB; -1 before the first.
  int quantiser;
  uint8_t type;  // `MacroblockTypeFlags`
  uint8_t pattern;
  H261MotionVector vector;
  std::array<CoefficientBlock, kBlocksPerMacroblock> blocks;  // Only the coded ones mean anything.
};

// Where decoding stands.
struct H261GobState {
  int32_t frame_number;  // Of the picture in `current`.
  int gob_index;         // In the picture, from 0; it chooses where the GOB's macroblocks go.
};

// What the header of a GOB says, after its start code.
struct H261GobHeader {
  int group_number;  // 0 when the start code was a picture's.
  int quantiser;
};

struct H261Decoder {
  H261PictureFormat format;
  H261Frame reference;
  H261Frame current;  // What a picture leaves out stays as it was two pictures ago.
  H261GobState gob;

  // These last for one picture.
  H261BitReader reader;
  bool size_known;
  H261MacroblockState macroblock;
};

struct CodedPicture {
  ByteSpan data;
  bool size_known;  // Otherwise `data` is only a bound, and nothing beyond the picture may be read.
  int32_t frame_number;
};

// Decodes into the current frame, which first becomes the reference unless the frame number is the same.
// Success says that the frame is fit to show; a damaged GOB with a start code after it does not prevent that.
ResultCode DecodePicture(H261Decoder& decoder, const CodedPicture& picture);

// Decodes the macroblocks of a GOB. After success the next bits are a group number, 0 if the picture is over.
ResultCode DecodeMacroblocks(H261Decoder& decoder);

}  // namespace ferrolink::h261
