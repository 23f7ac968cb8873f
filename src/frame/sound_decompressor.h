// The steps that the sound decompressors have in common.
#pragma once

#include <algorithm>

#include "frame/component_calls.h"

namespace ferrolink {

// What every decompressor delivers: `kSoundLittle16`.
inline constexpr int16_t kOutputSampleBits = 16;
inline constexpr uint16_t kOutputSampleBytes = kOutputSampleBits / 8;

// The minor version is the version word's second byte: 0x60 in 3.6.
inline bool SoundSystemIsAtLeast(uint8_t major, uint8_t minor) {
  return SoundSystemVersion() >= (uint32_t{major} << 24 | uint32_t{minor} << 16);
}

// Serves Register: a decompressor declines on a sound system that is too old or has no components.
template <uint8_t kMajor, uint8_t kMinor>
bool DeclineBeforeSoundSystem() {
  int32_t attributes = 0;
  if (QuerySystemAttribute(kSoundAttribute, &attributes)) return true;
  return !(attributes & kSoundHasComponents) || !SoundSystemIsAtLeast(kMajor, kMinor);
}

// Refuses a request for any other format, and offers the decompressor's `output` in its place.
inline ResultCode CheckOutputRequest(const SoundDataRecord& wanted, SoundDataRecord& output,
                                     SoundDataRecord** given) {
  if (wanted.format == kSoundLittle16 && wanted.bits_per_sample == kOutputSampleBits) return ResultOK;
  if (given) *given = &output;
  return ErrBadParameter;
}

// Leaves `record` null unless it succeeds.
inline ResultCode PullSourceRecord(ComponentInstance source, SoundDataRecord*& record) {
  SoundDataRecord* pulled = nullptr;
  const ResultCode error = SourcePullSourceDataCall(source, &pulled);
  record = error ? nullptr : pulled;
  return error || record ? error : ErrBadParameter;
}

// Samples that need no decoding go to the caller as they are, and so does a record without a buffer.
inline bool PassesThrough(const SoundDataRecord& record) {
  return record.format == kSoundLittle16 || !record.buffer;
}

// Fills the caller's record, whose size is only ever lowered and whose last field is left alone.
inline void AnswerPacketInfo(const SoundPacketInfo& info, SoundPacketInfo& answer) {
  const int32_t size = std::min<int32_t>(answer.size, sizeof info);
  std::memcpy(&answer, &info, offsetof(SoundPacketInfo, reserved));
  answer.size = size;
}

}  // namespace ferrolink
