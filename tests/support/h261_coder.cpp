/*
 * Codes pictures as an H.261 bit stream and keeps the picture that a decoder should arrive at.
 * Coder settles type, vector and levels for a macroblock, Writer turns them into codewords, and
 * the same macroblock goes to Reconstruct, which keeps stream and expected picture in step.
 * Prediction reads the last decoded picture, so the order of calls matters: an inter picture
 * builds on the one coded before it. Writer in turn remembers the last address and vector, since
 * both are sent as differences.
 */
#include "tests/support/h261_coder.h"

#include <algorithm>
#include <cmath>

namespace ferrolink::test::h261 {
namespace {

template <class Value>
Codeword WordFor(std::span<const Code<Value>> table, int value) {
  return std::ranges::find(table, value, &Code<Value>::value)->word;
}

const Code<RunLevel>* FindTcoeff(int run, int level) {
  for (const auto& code : kTcoeffCodes) {
    if (code.value.run == run && code.value.level == level) return &code;
  }
  return nullptr;
}

}  // namespace

Writer& Writer::Bits(Codeword word) {
  for (int bit = word.length - 1; bit >= 0; --bit, ++bit_count_) {
    if (bit_count_ % 8 == 0) bytes_.push_back(0);
    bytes_.back() |= (word.bits >> bit & 1) << (7 - bit_count_ % 8);
  }
  return *this;
}

Writer& Writer::Zeros(int count) {
  for (int i = 0; i < count; ++i) Bits("0");
  return *this;
}

Writer& Writer::Spare(int count) {
  for (int i = 0; i < count; ++i) Bits("1 0101 1010");
  return Bits("0");
}

Writer& Writer::StartPicture(int spare_bytes) {
  return Bits("0000 0000 0000 0001 0000").Bits("10101").Bits("000011").Spare(spare_bytes);
}

Writer& Writer::StartGob(int group_number, int quantiser, int spare_bytes) {
  last_index_ = -1;
  return Number(1, 16).Number(group_number, 4).Number(quantiser, 5).Spare(spare_bytes);
}

Writer& Writer::Add(const Macroblock& macroblock) {
  const auto& [index, type, quantiser, vector, pattern, levels] = macroblock;
  Bits(WordFor<int8_t>(kMbaCodes, index - last_index_)).Bits(WordFor<uint8_t>(kMtypeCodes, type));
  if (type & kHasQuantiser) Number(quantiser, 5);
  // Prediction restarts after a gap and at the start of each row of 11. This covers a new group
  // too: its first macroblock has either index 0 or a difference above 1.
  if (index - last_index_ != 1 || index == 0 || index == 11 || index == 22) last_vector_ = {};
  if (type & kHasVector) {
    // Differences wrap by 32: 20 is sent as (20 + 48) % 32 - 16 = -12, and the decoder takes the
    // sum that is in range.
    for (const int difference : {vector.x - last_vector_.x, vector.y - last_vector_.y})
      Bits(WordFor<int8_t>(kMvdCodes, (difference + 48) % 32 - 16));
  }
  if (type & kHasPattern) Bits(WordFor<uint8_t>(kCbpCodes, pattern));
  for (int block = 0; block < kBlocksPerMacroblock; ++block) {
    if (pattern & 32 >> block) AddBlock(levels[block], type & kIntra);
  }
  last_index_ = index;
  // Stored even for a type without a vector, so `vector` must then be zero for the next difference
  // to be right.
  last_vector_ = vector;
  return *this;
}

void Writer::AddBlock(const Levels& levels, bool intra) {
  // Level 128 is sent as 255, because H.261 does not use the code 1000 0000.
  if (intra) Number(levels[0] == 128 ? 255 : levels[0], 8);
  for (int position = intra, run = 0; position < kBlockSamples; ++position, ++run) {
    const int level = levels[position];
    if (level == 0) continue;
    // A coded inter block has at least one coefficient, so the end word 10 cannot come first and
    // the single bit 1 is enough here.
    if (position == 0 && std::abs(level) == 1) {
      Bits("1").Number(level < 0, 1);
    } else if (const auto* code = FindTcoeff(run, std::abs(level))) {
      Bits(code->word).Number(level < 0, 1);
    } else {
      Bits("0000 01").Number(run, 6).Number(level, 8);
    }
    run = -1;
  }
  Bits("10");
}

Picture Scene(const H261PictureFormat& format, Position pan) {
  Picture picture(format);
  for (int y = 0; y < format.height; ++y) {
    for (int x = 0; x < format.width; ++x) {
      const int u = x + pan.x, v = y + pan.y;
      const bool disc = std::hypot(u % 70 - 35, v % 60 - 30) < 18;
      picture.planes[0].At(x, y) =
          static_cast<uint8_t>((disc ? 200 : 90) + 30 * std::sin(u / 9.0 + v / 17.0));
      // Four luma positions write each chroma sample; the last, with odd x and y, stands.
      picture.planes[1].At(x / 2, y / 2) = static_cast<uint8_t>(disc ? 60 : 128 + 50 * std::sin(u / 50.0));
      picture.planes[2].At(x / 2, y / 2) = static_cast<uint8_t>(disc ? 150 : 128 + 50 * std::cos(v / 40.0));
    }
  }
  return picture;
}

template <class Choose>
Bytes Coder::CodePicture(int gob_quantiser, Choose choose) {
  const H261PictureFormat format = decoded_.format;
  // Starting from the last picture leaves skipped macroblocks as they were. Predictions keep
  // reading `decoded_`, so it is replaced only after the last group.
  Picture current = decoded_;
  Writer out;
  out.StartPicture();
  for (int number = 1; number <= (format.cif ? 12 : 5); number += format.cif ? 1 : 2) {
    out.StartGob(number, gob_quantiser);
    for (int index = 0, quantiser = gob_quantiser; index < kMacroblocksPerGob; ++index) {
      // For group 4 and index 12, x = 176 + 16 = 192 and y = 48 + 16 = 64.
      const Position origin = {(number - 1) % 2 * 176 + index % 11 * 16,
                               (number - 1) / 2 * 48 + index / 11 * 16};
      Macroblock macroblock = {.index = index, .quantiser = quantiser};
      if (!choose(macroblock, origin)) continue;
      // Without coded blocks no quantiser is sent, and a type left with no bits becomes a skip.
      // Clearing the flags first keeps `quantiser` at what the stream last said, which later
      // macroblocks of the group inherit.
      if (macroblock.pattern == 0) macroblock.type &= ~(kHasPattern | kHasQuantiser);
      if (macroblock.type == 0) continue;
      if (macroblock.type & kHasQuantiser) quantiser = macroblock.quantiser;
      out.Add(macroblock);
      Reconstruct(decoded_, origin, macroblock, current);
    }
  }
  decoded_ = current;
  return out;
}

void Coder::SetVector(Macroblock& macroblock, Position origin, H261MotionVector wanted) const {
  if (!(macroblock.type & kHasVector)) return;
  // Keeps the predicted 16 x 16 area inside the picture: at x = 160 in a width of 176, the largest
  // x is 0.
  macroblock.vector = {std::clamp(wanted.x, -origin.x, decoded_.format.width - kMacroblockSize - origin.x),
                       std::clamp(wanted.y, -origin.y, decoded_.format.height - kMacroblockSize - origin.y)};
}

void Coder::Quantise(const Picture& source, Position origin, Macroblock& macroblock) const {
  macroblock.pattern = 0;
  if (!(macroblock.type & (kIntra | kHasPattern))) return;
  for (int block = 0; block < kBlocksPerMacroblock; ++block) {
    Samples error = Predict(source, origin, block, 0, {});
    std::ranges::transform(error, Predict(decoded_, origin, block, macroblock.type, macroblock.vector),
                           error.begin(), std::minus());
    const RealBlock coefficients = ForwardDct(error);
    Levels& levels = macroblock.levels[block];
    std::ranges::transform(kZigzag, levels.begin(), [&](Frequency at) {
      const auto coefficient = static_cast<int>(coefficients[at.row * 8 + at.column]);
      // Division drops the fraction: 100 at quantiser 8 gives 100 / 16 = 6. The limit of 127 fits
      // the 8 bits of the escape form.
      return std::clamp(coefficient / (2 * macroblock.quantiser), -127, 127);
    });
    // Never 0, so each intra block counts as coded and the pattern comes out full.
    if (macroblock.type & kIntra) levels[0] = std::clamp<int>(std::lround(coefficients[0] / 8), 1, 254);
    if (levels != Levels{}) macroblock.pattern |= 32 >> block;
  }
}

Bytes Coder::IntraPicture(const Picture& source, int quantiser) {
  return CodePicture(quantiser, [&](Macroblock& macroblock, Position origin) {
    Quantise(source, origin, macroblock);
    return true;
  });
}

Bytes Coder::InterPicture(const Picture& source, int quantiser, H261MotionVector motion) {
  return CodePicture(quantiser, [&](Macroblock& macroblock, Position origin) {
    // As in a real stream, few are intra. Only a vector that is right can do without coefficients.
    macroblock.type = kMtypeCodes[random_.Between(random_.Below(4) ? 2 : 0, 9)].value;
    // Up to 2 is added, so `quantiser` must be at most 29 to fit its 5 bits.
    if (macroblock.type & kHasQuantiser) macroblock.quantiser = quantiser + random_.Below(3);
    const int miss = macroblock.type & kHasPattern ? random_.Between(-1, 1) : 0;
    SetVector(macroblock, origin, {motion.x + miss, motion.y});
    Quantise(source, origin, macroblock);
    return true;
  });
}

Bytes Coder::WildPicture() {
  const auto fill = [this](Levels& levels) {
    // Levels fall within the first `reach` positions, 1 to 64 of them. No value drawn is 0, so no
    // block stays empty, which a coded inter block must not be.
    const int reach = 1 << random_.Below(7), largest = (2 << random_.Below(7)) - 1;
    for (int count = random_.Between(1, reach); count > 0; --count)
      levels[random_.Below(reach)] = random_.Between(1, largest) * (random_.Below(2) ? 1 : -1);
  };
  return CodePicture(random_.Between(1, 31), [&](Macroblock& macroblock, Position origin) {
    const uint8_t type = macroblock.type = kMtypeCodes[random_.Below(10)].value;
    if (type & kHasQuantiser) macroblock.quantiser = random_.Between(1, 31);
    // Braces fix the order of the two draws, which keeps the stream repeatable.
    SetVector(macroblock, origin, {random_.Between(-16, 15), random_.Between(-16, 15)});
    if (!(type & kIntra)) macroblock.pattern = type & kHasPattern ? random_.Between(1, kAllBlocks) : 0;
    for (Levels& levels : macroblock.levels) {
      fill(levels);
      if (type & kIntra) levels[0] = random_.Between(1, 254);
    }
    return random_.Below(4) != 0;
  });
}

}  // namespace ferrolink::test::h261
