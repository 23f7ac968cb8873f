// The further sources of a decompression sequence that effects draw from: a still picture, or a queue of
// timed samples. Each has a conversion procedure that decodes its current data, whatever their codec, into
// the form that a component asks for, and keeps the result until the next conversion.
//
//   EffectSource old_picture("srcA"_tag), new_picture("srcB"_tag);
//   old_picture.SetStill(description.get(), pixels);
//   new_picture.AddSample(description.get(), frame, 0, 300, 600);
//   sequence.SetSources(old_picture.Entry(new_picture.Entry()));
#pragma once

#include <deque>

#include "host/imaging/decompression.h"

namespace ferrolink::host {

inline constexpr size_t kCacheLineBytes = 64;

class EffectSource {
 public:
  explicit EffectSource(FourCharTag type);
  EffectSource(const EffectSource&) = delete;
  EffectSource& operator=(const EffectSource&) = delete;

  // The bytes are copied, and so is the description. The copy begins `past_line` bytes (below
  // `kCacheLineBytes`) past a cache line, so that a measurement can place its pictures.
  ResultCode SetStill(ImageDescHandle description, std::span<const uint8_t> data, size_t past_line = 0);
  // Samples go in the order of their times. One without data stands for a gap.
  ResultCode AddSample(ImageDescHandle description, std::span<const uint8_t> data, int32_t start,
                       int32_t duration, int32_t scale);

  // The entry lives as long as the source; the list goes on to `next`.
  SourceDataEntry* Entry(SourceDataEntry* next = nullptr);

  // How often a conversion decoded the data.
  int Conversions() const { return conversions_; }

 private:
  struct Sample {
    UniqueDescription description;
    std::vector<uint8_t> data;
    SourceSampleElement element = {};
  };

  static ResultCode ConvertProcedure(Slot reference, int32_t, ImageDescHandle wanted, Slot, Slot, Slot, Slot,
                                     Slot);
  ResultCode Convert(ImageDescHandle wanted);

  SourceDataEntry entry_ = {};
  QueueHeader queue_ = {};
  std::deque<Sample> samples_;
  UniqueDescription still_description_;
  std::vector<uint8_t> still_data_;
  UniqueDescription converted_description_;
  UniqueWorld converted_;
  int conversions_ = 0;
};

}  // namespace ferrolink::host
