// The base image decompressor. It turns the two calls of the decompression protocol into the band calls of
// the codec in front of it, and keeps that codec's frame records and its queue.
#include <algorithm>
#include <deque>
#include <optional>

#include "host/components/host_component.h"
#include "host/memory/memory.h"

namespace ferrolink::host {
namespace {

// Sits behind a codec, reached through target, and runs each band through prepare, render and
// finish calls on it. An immediate band does all three in one call; a queued one is prepared at
// once and waits in the queue until a flush draws it or a drop aborts it. Frame records circulate
// between the spare list and the bands in use, and a new sequence is begun with the queue empty.
class BaseDecompressor : public HostComponent {
 public:
  static constexpr auto Methods() {
    using Self = BaseDecompressor;
    using namespace ImageCodecCalls;
    using namespace BaseCodecCalls;
    return std::array{
        Method<&Self::CheckRequest>(kCheckDecompressRequest),
        Method<&Self::DecompressBand>(kDecompressBand),
        Method<&Self::Busy>(kIsSequenceBusy),
        Method<&Self::FlushQueue>(kFlushQueuedFrames),
        Method<&Self::DropQueue>(kDropQueuedFrames),
        Method<&Self::NoteSourceChange>(kNoteSourceChange),
        Method<&Self::Accept>(kAttachTimeBase),
        // These come back from a codec that leaves them to its base.
        Method<&Self::Accept>(kInitialize),
        Method<&Self::Accept>(kPrepareBand),
        Method<&Self::Accept>(kFinishBand),
        Method<&Self::Accept>(kLockForQueue),
        Method<&Self::Accept>(kUnlockAfterQueue),
    };
  }

 private:
  // What a band needs between its prepare and finish calls. The draw record points into the frame
  // record's buffer; moving a vector keeps its buffer, so the pointer survives the way through the
  // queue, but a copy of the band would break it.
  struct Band {
    BandDrawRecord draw;
    std::vector<uint8_t> frame_record;
    SequenceId sequence;
    CompletionProcRecord completion;
    bool last;
  };

  ResultCode Accept() { return ResultOK; }

  ResultCode NoteSourceChange(uint32_t, Slot, SourceDataEntry*, uint32_t* flags) {
    if (flags) *flags = 0;
    return ResultOK;
  }

  // 1 while frames are queued.
  ResultCode Busy() const { return static_cast<ResultCode>(!queue_.empty()); }

  ResultCode CheckRequest(DecompressParamBlock* params) {
    if (!params || !params->capabilities) return ErrBadParameter;
    // Queued frames were prepared under the old settings, so they are drawn before the codec
    // negotiates new ones.
    FlushQueue();
    if (const ResultCode error = Call(target, BaseCodecCalls::kNegotiateDestination, params)) return error;
    return BeginSequence(params->sequence_id);
  }

  ResultCode BeginSequence(SequenceId sequence) {
    // The empty optional equals no ID, so the first sequence is set up whatever its ID. A failed
    // setup leaves the old value, and the next call tries again.
    if (sequence_ == sequence) return ResultOK;
    BandCodecSetupRecord setup = {};
    if (const ResultCode error = Call(target, BaseCodecCalls::kInitialize, &setup)) return error;
    // Both callers flush before a new sequence, so records of the old size are all in the spare
    // list by now.
    if (record_size_ != setup.frame_record_size) spare_records_.clear();
    record_size_ = setup.frame_record_size;
    sequence_ = sequence;
    return ResultOK;
  }

  ResultCode DecompressBand(DecompressParamBlock* params) {
    if (!params) return ErrBadParameter;
    const bool queued = params->caller_flags & kCallerQueuesFrame;
    // An immediate frame must not overtake queued ones, and those of another sequence need the
    // codec as it was set up for them.
    if (!queued || sequence_ != params->sequence_id) FlushQueue();
    if (const ResultCode error = BeginSequence(params->sequence_id)) return error;
    // The list runs dry when all records are with queued frames, so there come to be as many
    // records as were in use at once.
    if (spare_records_.empty()) {
      if (!BeginAllocation()) return ErrOutOfMemory;
      spare_records_.emplace_back(record_size_);
    }

    Band band = NewBand(*params);
    if (const ResultCode error = Call(target, BaseCodecCalls::kPrepareBand, params, &band.draw, 0)) {
      Finish(band, error);  // A codec may have taken something for the frame before it failed.
      return error;
    }
    if (queued) {
      // Only now do the tables exist that the codec has to lock.
      if (queue_.empty()) Call(target, BaseCodecCalls::kLockForQueue);
      queue_.push_back(std::move(band));
      return ResultOK;
    }
    const ResultCode result = Render(band);
    // Hands back the data pointer as the codec left it, so that the caller can go on from there.
    params->data = band.draw.data;
    return Complete(band, result);
  }

  // A record is zero when it is new, and after that as the codec left it.
  Band NewBand(const DecompressParamBlock& params) {
    const PixelMapRecord& map = params.destination;
    const int32_t row_bytes = PixelMapRowBytes(&map);
    // Drawing begins where the rectangle and the map overlap: a left edge of -8 on a map that
    // starts at 0 gives column 0. Without an overlap the map's base is used.
    const Rect16 rect = params.destination_rect;
    uint8_t* first_pixel =
        IntersectRects(&rect, &map.bounds, nullptr)
            ? map.Address(std::max(rect.left, map.bounds.left), std::max(rect.top, map.bounds.top), row_bytes)
            : map.base;
    Band band = {.frame_record = std::move(spare_records_.back()),
                 .sequence = params.sequence_id,
                 .completion = params.completion,
                 .last = (params.conditions & kConditionLastBand) != 0};
    spare_records_.pop_back();
    // Filled in after the move, when the record's buffer has its final owner.
    band.draw = {first_pixel,     row_bytes,        params.data,
                 params.progress, params.load_data, band.frame_record.data()};
    return band;
  }

  ResultCode Render(Band& band) {
    const ProgressProcRecord progress = band.draw.progress;
    // A nonzero answer at the start ends the band before the codec sees it, and no end call
    // follows.
    if (progress && progress(kProgressStart, 0)) return ErrAborted;
    const ResultCode result = Call(target, BaseCodecCalls::kRenderBand, &band.draw);
    if (progress) progress(kProgressEnd, 0);
    return result;
  }

  // Prepared bands end here whether drawn, failed or dropped, so the codec can let go of what it
  // took. The record becomes spare after the call, as the draw record still points into it.
  void Finish(Band& band, ResultCode result) {
    Call(target, BaseCodecCalls::kFinishBand, &band.draw, static_cast<int16_t>(result), 0);
    spare_records_.push_back(std::move(band.frame_record));
  }

  ResultCode Complete(Band& band, ResultCode result) {
    Finish(band, result);
    // A frame in three good bands is signalled once, at the third; a band that fails is signalled
    // at once.
    if (band.last || result)
      SignalDecompressionComplete(band.sequence, result, kCompletedAll, &band.completion);
    return result;
  }

  ResultCode FlushQueue() { return EmptyQueue(/*draw=*/true); }

  ResultCode DropQueue() {
    // Each frame is still finished and signalled, with ErrAborted, which is expected here and so
    // not answered.
    EmptyQueue(/*draw=*/false);
    return ResultOK;
  }

  // Answers the first failure.
  ResultCode EmptyQueue(bool draw) {
    // An empty queue holds no lock, so the unlock below must not be reached.
    if (queue_.empty()) return ResultOK;
    ResultCode first_failure = ResultOK;
    while (!queue_.empty()) {
      // The band leaves the queue before it is completed, so a call made from its completion does
      // not meet it again.
      Band band = std::move(queue_.front());
      queue_.pop_front();
      const ResultCode result = Complete(band, draw ? Render(band) : ErrAborted);
      // Later frames are still drawn after a failure.
      if (!first_failure) first_failure = result;
    }
    Call(target, BaseCodecCalls::kUnlockAfterQueue);
    return first_failure;
  }

  std::optional<SequenceId> sequence_;
  uint32_t record_size_ = 0;
  std::vector<std::vector<uint8_t>> spare_records_;
  std::deque<Band> queue_;
};

[[maybe_unused]] const Component kBaseDecompressor = RegisterHostComponent<BaseDecompressor>(
    kImageDecompressorType, kBaseDecompressorSubtype, "Base Image Decompressor");

}  // namespace
}  // namespace ferrolink::host
