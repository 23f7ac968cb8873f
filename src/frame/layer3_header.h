// The four bytes that begin an MPEG Audio Layer III frame (ISO/IEC 11172-3 and 13818-3, with MPEG-2.5).
#pragma once

#include <optional>

#include "frame/records/numbers.h"

namespace ferrolink::mp3 {

inline constexpr size_t kFrameHeaderBytes = 4;
inline constexpr size_t kMaxFrameBytes = 1441;
inline constexpr int32_t kMaxFrameSamples = 1152;

enum MpegVersion : uint8_t { kMpeg25 = 0, kMpegReserved = 1, kMpeg2 = 2, kMpeg1 = 3 };

struct FrameHeader {
  MpegVersion version;
  bool has_crc;
  bool padded;
  int32_t channels;
  int32_t sample_rate;  // No two versions share one.
  int32_t bit_rate;     // Bits per second.
  int32_t bytes;        // Of the whole frame.
};

// The fields of the header, read as a big-endian word.
namespace header_word {

struct Field {
  int shift;
  int width;

  constexpr uint32_t Of(uint32_t word) const { return word >> shift & ((1U << width) - 1); }
  constexpr uint32_t With(uint32_t value) const { return value << shift; }
};

inline constexpr Field kSync = {21, 11};
inline constexpr Field kVersion = {19, 2};
inline constexpr Field kLayer = {17, 2};
inline constexpr Field kNoCrc = {16, 1};
inline constexpr Field kBitRateIndex = {12, 4};
inline constexpr Field kSampleRateIndex = {10, 2};
inline constexpr Field kPadding = {9, 1};
inline constexpr Field kChannelMode = {6, 2};

inline constexpr uint32_t kSyncPattern = 0x7FF;
inline constexpr uint32_t kLayer3 = 1;
inline constexpr uint32_t kSingleChannel = 3;

// By version and index; 0 where either is reserved.
inline constexpr int32_t kSampleRates[4][4] = {
    {11025, 12000, 8000}, {}, {22050, 24000, 16000}, {44100, 48000, 32000}};

// By index; 0 for the free format and the forbidden index.
inline constexpr int16_t kMpeg1Kilobits[16] = {0,   32,  40,  48,  56,  64,  80, 96,
                                               112, 128, 160, 192, 224, 256, 320};
inline constexpr int16_t kMpeg2Kilobits[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

}  // namespace header_word

// Streams of this sample rate and below are of the second version or its extension.
inline constexpr uint32_t kHighestMpeg2Rate = 24000;

// For each channel.
constexpr int32_t SamplesPerFrame(uint32_t sample_rate) {
  return sample_rate > kHighestMpeg2Rate ? kMaxFrameSamples : kMaxFrameSamples / 2;
}

// Nothing unless the word is a Layer III header that tells its frame's length.
constexpr std::optional<FrameHeader> ParseFrameHeader(uint32_t word) {
  using namespace header_word;
  if (kSync.Of(word) != kSyncPattern || kLayer.Of(word) != kLayer3) return std::nullopt;
  const auto version = static_cast<MpegVersion>(header_word::kVersion.Of(word));
  const int32_t sample_rate = kSampleRates[version][kSampleRateIndex.Of(word)];
  const int32_t bit_rate =
      (version == kMpeg1 ? kMpeg1Kilobits : kMpeg2Kilobits)[kBitRateIndex.Of(word)] * 1000;
  if (sample_rate == 0 || bit_rate == 0) return std::nullopt;

  const bool padded = kPadding.Of(word);
  return FrameHeader{.version = version,
                     .has_crc = !kNoCrc.Of(word),
                     .padded = padded,
                     .channels = kChannelMode.Of(word) == kSingleChannel ? 1 : 2,
                     .sample_rate = sample_rate,
                     .bit_rate = bit_rate,
                     .bytes = SamplesPerFrame(sample_rate) / 8 * bit_rate / sample_rate + padded};
}

}  // namespace ferrolink::mp3
