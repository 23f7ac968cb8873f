// Decompression sequences as components reach them, by ID.
#include "host/imaging/decompression.h"

namespace ferrolink::host {
namespace {

// Null data and sizes of zero or less all give an empty span, so a negative size is never cast to
// a huge `size_t`.
std::span<const uint8_t> FrameOf(const uint8_t* data, int32_t size) {
  return {data, data && size > 0 ? static_cast<size_t>(size) : 0};
}

}  // namespace

// Builds the sequence under a `unique_ptr` and gives it up only once nothing can fail. Until then
// the caller's ID stays 0, and an early return destroys the sequence.
ResultCode BeginImageDecompression(SequenceId* id, ImageDescHandle description, const uint8_t* data,
                                   int32_t size, GraphicsPort port, GraphicsDevice, const Rect16* source_rect,
                                   const Matrix3x3* matrix, TransferMode mode, RegionHandle mask, uint32_t,
                                   CodecQuality accuracy, Component codec) {
  if (!id) return ErrBadParameter;
  *id = 0;
  // The world is settled here, at the start: without a port it is the one that is current during
  // this call.
  World& world = port ? World::Of(port) : World::Current();
  DecompressionOptions options = {.codec = codec,
                                  .matrix = matrix ? *matrix : kIdentityMatrix,
                                  .mode = mode,
                                  .color = world.ColorForMode(mode),
                                  .accuracy = accuracy};
  if (source_rect) options.source_rect = *source_rect;
  if (mask) options.mask = Region::Of(mask);

  auto sequence = std::make_unique<DecompressionSequence>(description, world, std::move(options));
  // Without data the negotiation waits for the first frame.
  const std::span<const uint8_t> frame = FrameOf(data, size);
  // With a first frame its negotiation decides; without one, only what the constructor already
  // found wrong can refuse the sequence.
  if (const ResultCode error = frame.empty() ? sequence->Status() : sequence->Negotiate(frame)) return error;
  *id = sequence.release()->Id();
  return ResultOK;
}

ResultCode DecompressImageFrame(SequenceId id, const uint8_t* data, int32_t size, uint16_t,
                                uint16_t* result_flags, const CompletionProcRecord* completion,
                                const FrameTimingRecord* scheduled_time) {
  if (result_flags) *result_flags = 0;
  DecompressionSequence* sequence = DecompressionSequence::Find(id);
  // Data with a size of 0 is no error: the length is then unknown, and the frame goes to
  // `DrawUnsized` below.
  const ResultCode refusal = sequence && data && size >= 0 ? ResultOK : ErrBadParameter;
  if (refusal) {
    // A refused frame is reported to the completion procedure as well, so a caller that waits for
    // it still hears of the outcome.
    SignalDecompressionComplete(id, refusal, kCompletedAll, completion);
    return refusal;
  }
  const FrameOptions options = {.scheduled_time = scheduled_time,
                                .completion = completion ? *completion : CompletionProcRecord{}};
  return size > 0 ? sequence->Draw(FrameOf(data, size), options) : sequence->DrawUnsized(data, options);
}

ResultCode ChangeSequenceMatrix(SequenceId id, const Matrix3x3* matrix) {
  DecompressionSequence* sequence = DecompressionSequence::Find(id);
  if (!sequence) return ErrBadParameter;
  sequence->SetMatrix(matrix ? *matrix : kIdentityMatrix);
  return ResultOK;
}

// Neither a null pointer nor an empty record is called. The ID plays no part.
void SignalDecompressionComplete(SequenceId, ResultCode result, uint16_t flags,
                                 const CompletionProcRecord* completion) {
  if (completion && *completion) (*completion)(result, flags);
}

// Takes back the ownership that `BeginImageDecompression` released. The sequence is destroyed on
// return, so no pointer to it may be kept past this call.
ResultCode EndImageDecompression(SequenceId id) {
  const std::unique_ptr<DecompressionSequence> sequence(DecompressionSequence::Find(id));
  return sequence ? ResultOK : ErrBadParameter;
}

}  // namespace ferrolink::host
