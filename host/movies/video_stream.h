// The pictures of a video media, one for each sample, decoded as they are read.
#pragma once

#include "host/imaging/decompression.h"
#include "host/movies/movies.h"

namespace ferrolink::host {

// Takes the samples in their order, whatever the track's edits. The media must outlive the stream.
class VideoStream {
 public:
  explicit VideoStream(Media media) : media_(media) {}

  bool AtEnd() const { return number_ == MediaSamples(media_).SampleCount(); }

  // Draws the next sample; an empty one leaves the picture as it is. `ErrNoCodec` when no component serves
  // its format.
  ResultCode Next();

  // Of the sample that `Next` took last. The picture is there once it has succeeded.
  int32_t Number() const { return number_; }
  const World& Picture() const { return *world_; }

 private:
  ResultCode StartSequence(int32_t description_index);

  Media media_;
  int32_t number_ = 0;
  int32_t description_index_ = 0;
  std::vector<uint8_t> frame_;
  UniqueWorld world_;
  std::optional<DecompressionSequence> sequence_;
};

}  // namespace ferrolink::host
