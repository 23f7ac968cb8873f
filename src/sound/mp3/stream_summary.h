// What the importer learns of a Layer III stream from its first frames: the wave format that describes it,
// and how many frames a variable-rate stream holds.
#pragma once

#include "sound/mp3/wave_format.h"

namespace ferrolink::mp3 {

// A running summary of one field of the frame headers.
struct FrameValueStats {
  int32_t count;
  int32_t sum;
  int32_t first;
  int32_t minimum;
  int32_t maximum;
  bool constant;

  void Reset();
  void Add(int32_t value);
  int32_t Average() const { return count ? sum / count : 0; }
};

// Finds whether a field repeats with a period of up to four frames, as the frame lengths and bit rates of a
// constant-rate stream do when its encoder pads some frames in a fixed pattern.
struct FramePeriodDetector {
  static constexpr int kLongestPeriod = 4;

  int32_t count;
  bool broken[kLongestPeriod];   // For the periods 1 to 4.
  int32_t kept[kLongestPeriod];  // The first values; -1 before they are seen.

  void Reset();
  void Add(int32_t value);
  int32_t Period() const;    // The shortest that holds, or 0.
  int32_t BlockSum() const;  // Of the first values over the period, or 0.
};

// Summarises the frames of a buffer into `format`. Answers the offset of the first frame, or -1 when there is
// none, or when the bit rate varies and `variable_allowed` is false. `compute_block_size` fills in the block
// size of a stream whose frames differ in length.
int32_t mp3ImportScanStream(ByteSpan buffer, Mp3WaveFormat& format, bool variable_allowed,
                            bool compute_block_size);

// The frame count that the first frame of a variable-rate stream announces in its information header, or 0.
uint32_t AnnouncedFrameCount(ByteSpan first_frame);

}  // namespace ferrolink::mp3
