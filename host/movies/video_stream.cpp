#include "host/movies/video_stream.h"

namespace ferrolink::host {

ResultCode VideoStream::Next() {
  if (AtEnd()) return ErrTimeOutOfRange;
  const SampleRun sample = MediaSamples(media_).Sample(++number_);
  if (sample.description != description_index_) {
    if (const ResultCode error = StartSequence(sample.description)) return error;
  }
  if (sample.bytes == 0) return sequence_->Status();
  if (const ResultCode error = ReadSampleData(media_, sample, frame_)) return error;
  return sequence_->Draw(frame_);
}

// Indexed pictures stay indexed and pass from one sequence to the next, so that new colours also reach the
// pixels that a difference frame leaves alone.
ResultCode VideoStream::StartSequence(int32_t description_index) {
  const UniqueBlock<> block = BlockOf(MediaSamples(media_).Description(description_index));
  if (!block) return ErrOutOfMemory;
  const ImageDescHandle description = HandleOf<ImageDescRecord>(block.get());
  if (!IsDescription(description) || PictureOf(description).Empty()) return ErrBadCompressedData;

  const int depth = (*description)->depth;
  const Colors colors = DescriptionColors(description);
  UniqueWorld world = World::Make(IsIndexed(depth) ? depth : kFormatARGB, PictureOf(description), colors);
  if (!world) return ErrOutOfMemory;
  if (world_ && world_->Format() == world->Format() && world_->Bounds() == world->Bounds()) {
    std::ranges::copy(world_->Bytes(), world->Bytes().begin());
  }
  sequence_.emplace(description, *world);
  world_ = std::move(world);
  description_index_ = description_index;
  return ResultOK;
}

}  // namespace ferrolink::host
