/*
 * Finds where a DV frame starts in raw bytes and reads the sound format out of a frame. Both
 * searches rely on the fixed layout of 80-byte blocks, 150 to a DIF sequence, and go by block
 * position without parsing what lies between. AVIReadDVAudioPack counts from the start of its
 * span, so that span must begin at a frame's first block, such as the offset that AVIFindDVHeader
 * reports.
 */
#include "importers/avi/dv.h"

#include <array>

namespace ferrolink::avi {
namespace {

constexpr uint32_t kBlockBytes = 80;
constexpr uint32_t kSequenceBytes = 150 * kBlockBytes;
constexpr int kSequencesSearched = 10;
constexpr int kAudioBlocksPerSequence = 9;
constexpr uint32_t kFirstAudioBlock = 6;
constexpr uint32_t kBlocksPerAudioBlock = 16;  // One audio block, then fifteen video blocks.
constexpr uint8_t kAudioSourcePack = 0x50;
constexpr uint32_t kPackOffset = 3;  // In a block.

enum SectionType : uint8_t { kHeader = 0, kSubcode = 1, kVideoAuxiliary = 2, kAudio = 3 };
constexpr std::array<SectionType, 6> kBlocksAfterHeader = {kSubcode,        kSubcode,        kVideoAuxiliary,
                                                           kVideoAuxiliary, kVideoAuxiliary, kAudio};

// The section type is the top three bits of a block's first byte: 0x7F gives 3, audio.
constexpr uint8_t SectionOf(uint8_t first_byte) { return first_byte >> 5; }

struct RateRow {
  uint32_t rate;
  int32_t samples_525_line;
  int32_t samples_625_line;
};
constexpr std::array<RateRow, 3> kRates = {RateRow{48000, 1602, 1920}, RateRow{44100, 1472, 1764},
                                           RateRow{32000, 1068, 1280}};  // By frequency code.

}  // namespace

std::optional<DVFrameStart> AVIFindDVHeader(ByteSpan window) {
  constexpr size_t kHeaderAndBlocks = kBlockBytes * (kBlocksAfterHeader.size() + 1);
  constexpr size_t kLastStart = kDVWindowBytes - 100;
  // The second bound keeps the header and its six blocks, 560 bytes, inside the window, so a
  // shorter window finds nothing.
  for (size_t at = 0; at < kLastStart && at + kHeaderAndBlocks <= window.size(); ++at) {
    const uint8_t* header = window.data() + at;
    if (SectionOf(header[0]) != kHeader || header[1] >> 4 != 0) continue;
    bool found = true;
    for (size_t block = 0; block < kBlocksAfterHeader.size() && found; ++block) {
      found = SectionOf(header[kBlockBytes * (block + 1)]) == kBlocksAfterHeader[block];
    }
    if (found) return DVFrameStart{static_cast<uint32_t>(at), (header[3] & 0x80) != 0};
  }
  return std::nullopt;
}

std::optional<DVSound> AVIReadDVAudioPack(ByteSpan frame) {
  for (int sequence = 0; sequence < kSequencesSearched; ++sequence) {
    for (int audio = 0; audio < kAudioBlocksPerSequence; ++audio) {
      // For sequence 1 and audio block 2 this is 12000 + (6 + 2 * 16) * 80 = 15040.
      const size_t at =
          sequence * kSequenceBytes + (kFirstAudioBlock + audio * kBlocksPerAudioBlock) * kBlockBytes;
      if (at + kBlockBytes > frame.size()) return std::nullopt;
      const uint8_t* pack = frame.data() + at + kPackOffset;
      if (pack[0] != kAudioSourcePack) continue;
      const bool is_625_line = pack[3] & 0x20;
      const uint32_t code = (pack[4] >> 3) & 0x7;
      // Three bits can hold 0 to 7 but kRates has rows only for 0 to 2; a pack[4] of 0x08 gives
      // code 1, which is 44100.
      if (code >= kRates.size()) return std::nullopt;
      return DVSound{kRates[code].rate, DVSamplesPerFrame(kRates[code].rate, is_625_line), is_625_line};
    }
  }
  return std::nullopt;
}

int32_t DVSamplesPerFrame(uint32_t rate, bool is_625_line) {
  for (const RateRow& row : kRates) {
    if (row.rate == rate) return is_625_line ? row.samples_625_line : row.samples_525_line;
  }
  return 0;
}

}  // namespace ferrolink::avi
