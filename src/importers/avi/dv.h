// The parts of a DV frame (its DIF structure) that the importer reads: where a frame starts, and the
// audio source pack that gives the sound's rate and television system.
#pragma once

#include <optional>

#include "frame/byte_reader.h"

namespace ferrolink::avi {

// Bytes in a DV frame.
inline constexpr uint32_t kDV525LineFrameBytes = 120000;
inline constexpr uint32_t kDV625LineFrameBytes = 144000;
// How far from a position a frame is looked for, and how much of it is read.
inline constexpr uint32_t kDVWindowBytes = 131072;

struct DVFrameStart {
  uint32_t offset;  // In the window.
  bool is_625_line;
};

// The first DIF sequence header in the window whose next six blocks are two subcode, three video auxiliary
// and one audio block.
std::optional<DVFrameStart> AVIFindDVHeader(ByteSpan window);

struct DVSound {
  uint32_t rate;  // Samples a second.
  int32_t samples_per_frame;
  bool is_625_line;
};

// From the first audio source pack among the audio blocks of the frame's first ten DIF sequences; nothing
// when there is none, or when its sampling frequency has no code.
std::optional<DVSound> AVIReadDVAudioPack(ByteSpan frame);

// Samples of sound in a frame at that rate, or 0 for a rate that DV does not have.
int32_t DVSamplesPerFrame(uint32_t rate, bool is_625_line);

}  // namespace ferrolink::avi
