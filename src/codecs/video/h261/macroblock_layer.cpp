// The macroblock and block layers.
#include "codecs/video/h261/codes.h"
#include "codecs/video/h261/reconstruction.h"
#include "codecs/video/h261/transform.h"
#include "frame/pixel_rows.h"

namespace ferrolink::h261 {
namespace {

// A stored picture has no start code after it. It ends with zeros that fill up its last byte or word, and
// then the data end or the next picture begins.
bool AtEndOfPicture(H261Decoder& decoder) {
  if (decoder.reader.Peek(kStartCodeBits) != 0) return false;
  if (!decoder.size_known) return true;
  H261BitReader ahead = decoder.reader;
  while (ahead.Remaining() > 0) {
    if (ahead.Read(1)) return ahead.Read(kGroupNumberBits) == kPictureGroupNumber;
  }
  return true;
}

// At the end of the picture the zeros stay, to be read as its group number.
int ReadIncrement(H261Decoder& decoder) {
  int increment = kMbaStuffing;
  while (increment == kMbaStuffing)
    increment = AtEndOfPicture(decoder) ? kMbaStartCode : H261ReadMba(decoder.reader);
  return increment;
}

int ReadVectorComponent(H261BitReader& in, int prediction) {
  constexpr int kLowest = -16, kRange = 32;
  return kLowest + ((prediction + H261ReadMvd(in) - kLowest) & (kRange - 1));
}

// Everything between the address and the blocks.
ResultCode ReadMacroblockHeader(H261BitReader& in, int index, H261MacroblockState& macroblock) {
  const uint8_t type = H261ReadMtype(in);
  if (type == kUndefinedMtype) return ErrBadCompressedData;
  if (type & kHasQuantiser) macroblock.quantiser = static_cast<int>(in.Read(kQuantiserBits));

  // A vector is predicted by that of the macroblock to its left in the GOB, where that has one.
  const bool has_neighbour = index == macroblock.index + 1 && index % kGobColumns != 0;
  const H261MotionVector prediction = has_neighbour ? macroblock.vector : H261MotionVector{};
  macroblock.vector = {};
  if (type & kHasVector) {
    macroblock.vector.x = ReadVectorComponent(in, prediction.x);
    macroblock.vector.y = ReadVectorComponent(in, prediction.y);
  }
  macroblock.pattern = type & kHasPattern ? H261ReadCbp(in) : type & kIntra ? kAllBlocks : 0;
  macroblock.type = type;
  return ResultOK;
}

// With vector stores: left to itself the compiler uses a string instruction that is slow to start.
void Clear(CoefficientBlock& block) {
  FillPixels(reinterpret_cast<uint8_t*>(block.scaled.data()), int32_t{0}, block.scaled.size());
  block.lines = 0;
}

bool ReadBlock(H261BitReader& in, bool intra, const DequantTable& table, CoefficientBlock& block) {
  Clear(block);
  int position = 0;
  if (intra) {
    const auto code = static_cast<int>(in.Read(kIntraDcBits));
    block.StoreIntraDc(code == kMiddleDcCode ? kMiddleDcLevel : code);
    ++position;
  }
  for (RunLevel code = intra ? H261ReadTcoeff(in) : H261ReadTcoeffFirst(in); code.run != kEndOfBlock;
       code = H261ReadTcoeff(in)) {
    if (code.run == kEscape) {
      code.run = static_cast<uint8_t>(in.Read(kEscapeRunBits));
      code.level = static_cast<int8_t>(in.Read(kEscapeLevelBits));
    }
    position += code.run;
    if (position >= kBlockSamples) return false;  // As it is after an undefined code.
    H261Dezigzag(block, position++, code.level, table);
  }
  return true;
}

ResultCode H261DecodeBlocks(H261BitReader& reader, H261MacroblockState& macroblock) {
  const DequantTable& table = kSharedTables.dequant[macroblock.quantiser];
  H261BitReader in = reader;  // A copy can stay in registers.
  bool sound = true;
  for (int block = 0; sound && block < kBlocksPerMacroblock; ++block) {
    if (IsCoded(macroblock.pattern, block))
      sound = ReadBlock(in, macroblock.type & kIntra, table, macroblock.blocks[block]);
  }
  reader = in;
  return sound && !in.RanShort() ? ResultOK : ErrBadCompressedData;
}

// Those between the last coded macroblock and the one at `index` stay as they were in the reference.
void PassOverMacroblocks(H261Decoder& decoder, int index) {
  for (int skipped = decoder.macroblock.index + 1; skipped < index; ++skipped)
    CopyMacroblock(decoder, MacroblockOrigin(decoder.format, decoder.gob.gob_index, skipped), {});
  decoder.macroblock.index = index;
}

ResultCode DecodeMacroblock(H261Decoder& decoder, int index) {
  H261MacroblockState& macroblock = decoder.macroblock;
  // The address alone says that the macroblocks before this one are unchanged, even if its type is damaged.
  const ResultCode header = ReadMacroblockHeader(decoder.reader, index, macroblock);
  PassOverMacroblocks(decoder, index);
  if (header) return header;
  if (const ResultCode error = H261DecodeBlocks(decoder.reader, macroblock)) return error;

  H261ReconstructMacroblock(decoder, MacroblockOrigin(decoder.format, decoder.gob.gob_index, index));
  return ResultOK;
}

}  // namespace

ResultCode DecodeMacroblocks(H261Decoder& decoder) {
  decoder.macroblock.index = -1;
  for (int increment; (increment = ReadIncrement(decoder)) != kMbaStartCode;) {
    const int index = decoder.macroblock.index + increment;
    if (increment == kUndefinedMba || index >= kMacroblocksPerGob) return ErrBadCompressedData;
    if (const ResultCode error = DecodeMacroblock(decoder, index)) return error;
  }
  PassOverMacroblocks(decoder, kMacroblocksPerGob);
  return ResultOK;
}

}  // namespace ferrolink::h261
