// The life of a decompression sequence, and the way of a frame through it.
#include "host/imaging/decompression.h"

#include <algorithm>
#include <unordered_map>

#include "host/imaging/codecs.h"
#include "host/imaging/transfer.h"

namespace ferrolink::host {
namespace {

std::unordered_map<SequenceId, DecompressionSequence*>& Sequences() {
  static auto& sequences = *new std::unordered_map<SequenceId, DecompressionSequence*>;  // Outlives them all.
  return sequences;
}

SequenceId NewSequenceId() {
  static SequenceId last = 0;
  // After INT32_MAX the count returns to 1, where a long-lived sequence may still hold its number,
  // so numbers in use are passed over.
  do {
    last = last % INT32_MAX + 1;
  } while (Sequences().contains(last));
  return last;
}

ResultCode Notify(const CompletionProcRecord& completion, ResultCode result) {
  // A record without a procedure is passed over. The result comes back so that callers can report
  // and return it in one step.
  if (completion) completion(result, kCompletedAll);
  return result;
}

}  // namespace

DecompressionSequence::DecompressionSequence(ImageDescHandle description, World& destination,
                                             DecompressionOptions options)
    : destination_(destination), options_(std::move(options)) {
  params_.sequence_id = NewSequenceId();
  // Entered before `Open`, so that `Find` already answers while the codec is being opened.
  Sequences()[Id()] = this;
  status_ = Open(description);
}

DecompressionSequence::~DecompressionSequence() {
  // What the codec leaves unreported is completed as aborted, so each waiting caller still hears
  // of its frame; the error also keeps the buffer from being drawn. The number goes last, so
  // `Find` works while the codec closes.
  if (!unfinished_.empty()) Call(codec_.get(), ImageCodecCalls::kDropQueuedFrames);
  while (!unfinished_.empty()) Complete(ErrAborted);
  codec_.reset();  // It may hold pointers to the other members.
  Sequences().erase(Id());
}

DecompressionSequence* DecompressionSequence::Find(SequenceId id) {
  const auto found = Sequences().find(id);
  return found == Sequences().end() ? nullptr : found->second;
}

ResultCode DecompressionSequence::Open(ImageDescHandle description) {
  if (!IsDescription(description) || PictureOf(description).Empty()) return ErrBadParameter;
  description_ = CopyDescription(description);
  if (!description_) return ErrOutOfMemory;
  LockMovableBlock(description_.get());
  picture_ = PictureOf(description_.get());
  // From here on `source_rect` has a value, which `DrawBands` relies on.
  options_.source_rect = Intersection(options_.source_rect.value_or(picture_), picture_);

  // The block points into this object, so later changes to these members reach the codec without
  // being set again, and the object must stay where it is.
  params_.description = description_.get();
  params_.capabilities = &capabilities_;
  params_.matrix = &placement_.matrix;
  params_.accuracy = options_.accuracy;
  params_.final_port = destination_.Port();
  params_.progress = ProcedureOf(options_.progress);
  params_.completion = {[](ResultCode result, uint16_t, Slot self) {
                          FromSlot<DecompressionSequence&>(self).Complete(result);
                          return ResultOK;
                        },
                        ToSlot(this)};

  const bool codec_chosen = options_.codec != Component::kNone && options_.codec != kAnyCodec;
  // Raw pixels need no codec unless the caller names one; `codec_` then stays empty and `Submit`
  // turns to `DrawRaw`.
  if (!codec_chosen && RawFormatOf(description_.get())) return ResultOK;
  return OpenCodec(kImageDecompressorType, (*description_)->codec_type, options_.codec, codec_);
}

// Does ahead of time the settling that `Prepare` would do for the next frame, without drawing. Raw
// pictures and settled sequences have nothing left to agree on.
ResultCode DecompressionSequence::Negotiate(std::span<const uint8_t> frame) {
  if (status_ || settled_ || !codec_) return status_;
  if (frame.size() > INT32_MAX) return ErrBadParameter;
  if (const ResultCode error = Flush()) return error;
  SetData(frame.data(), frame.size());
  return Settle();
}

ResultCode DecompressionSequence::Draw(std::span<const uint8_t> frame, const FrameOptions& options) {
  // An empty frame is refused here because `Submit` reads size 0 as unknown. A sequence that
  // failed to open goes on, so that `Submit` answers with its status.
  if (!status_ && frame.empty()) return Notify(options.completion, ErrBadCompressedData);
  return Submit(frame.data(), frame.size(), options, /*queued=*/false);
}

ResultCode DecompressionSequence::DrawUnsized(const uint8_t* frame, const FrameOptions& options) {
  return Submit(frame, 0, options, /*queued=*/false);
}

ResultCode DecompressionSequence::Queue(std::span<const uint8_t> frame, const FrameOptions& options) {
  if (!status_ && frame.empty()) return Notify(options.completion, ErrBadCompressedData);
  // Bands and pieces are tracked in members that the next frame overwrites, so such frames cannot
  // wait in a queue.
  if (options_.band_height > 0 || options_.piece_bytes > 0)
    return Notify(options.completion, ErrCannotSchedule);
  return Submit(frame.data(), frame.size(), options, /*queued=*/true);
}

ResultCode DecompressionSequence::Flush() {
  // Frames are entered only when there is a codec, so this also guards against calling an empty
  // `codec_`.
  if (unfinished_.empty()) return ResultOK;
  const WorldScope scope(Canvas());
  return Call(codec_.get(), ImageCodecCalls::kFlushQueuedFrames);
}

bool DecompressionSequence::Busy() const {
  return codec_ && Call(codec_.get(), ImageCodecCalls::kIsSequenceBusy, Id()) > 0;
}

void DecompressionSequence::SetMatrix(const Matrix3x3& matrix) {
  // The next frame settles anew even where the matrix itself is not taken over.
  settled_ = false;
  // A codec that sets it while drawing into the buffer knows only the matrix that places it there.
  if (!in_codec_ || DrawsDirectly() || CodecTransforms()) options_.matrix = matrix;
}

void DecompressionSequence::SetSources(SourceDataEntry* first) {
  params_.sources = first;
  ++params_.source_seed;
  uint32_t flags = 0;
  if (codec_) Call(codec_.get(), ImageCodecCalls::kNoteSourceChange, params_.source_seed, 0, first, &flags);
}

void DecompressionSequence::SetTimeBase(TimeBase time_base) {
  if (codec_) Call(codec_.get(), ImageCodecCalls::kAttachTimeBase, time_base);
}

// Speaks for the last band decoded, since `DrawBands` sets the conditions afresh for each one.
// Null when no mask was asked for or the codec built none.
const Region* DecompressionSequence::ChangedPixels() const {
  return options_.wants_changed_pixels && params_.conditions & kConditionChangeMaskBuilt ? &bitmap_bits_
                                                                                         : nullptr;
}

ResultCode DecompressionSequence::Submit(const uint8_t* data, size_t size, const FrameOptions& options,
                                         bool queued) {
  // Each early way out reports to the completion itself; from `Decode` on, the completion waits in
  // `unfinished_` instead.
  if (status_) return Notify(options.completion, status_);
  if (size > INT32_MAX) return Notify(options.completion, ErrBadParameter);
  if (!codec_) return Notify(options.completion, DrawRaw(data, size));
  if (const ResultCode error = Prepare(data, size, options, queued)) return Notify(options.completion, error);
  return Decode(options.completion, queued);
}

ResultCode DecompressionSequence::DrawRaw(const uint8_t* data, size_t size) {
  const PixelFormat format = RawFormatOf(description_.get());
  // 4800 bytes for 48 lines give 100 bytes a line. A frame of unknown size falls back on the
  // description's size, and lines too short for the picture's width are refused below.
  const int32_t row_bytes =
      (size ? static_cast<int32_t>(size) : (*description_)->data_size) / picture_.Height();
  if (!data || row_bytes < PackedRowBytes(format, picture_.Width())) return ErrBadCompressedData;
  const Colors colors = IsIndexed(format) ? DescriptionColors(description_.get()) : Colors();
  const std::vector<uint8_t> table = ColorTableBytes(colors, 0);
  const PixelView pixels = {const_cast<uint8_t*>(data),
                            row_bytes,
                            picture_,
                            format,
                            colors.empty() ? nullptr : reinterpret_cast<const PaletteRecord*>(table.data()),
                            (*description_)->depth != 32};
  Compose(pixels, destination_.View(), CallersComposition());
  return ResultOK;
}

ResultCode DecompressionSequence::Prepare(const uint8_t* data, size_t size, const FrameOptions& options,
                                          bool queued) {
  // A frame drawn at once must come after those queued, and settling must not change the terms for
  // frames that still wait.
  if (!queued || !settled_) {
    // With a codec that cannot be told to flush, the base decompressor does so ahead of the frame.
    if (const ResultCode error = Flush(); error && !IsBadSelector(error)) return error;
  }
  SetData(data, size);
  if (!settled_) {
    if (const ResultCode error = Settle()) return error;
  }
  params_.frame_number = options.number.value_or(params_.frame_number % INT32_MAX + 1);
  params_.frame_time = const_cast<FrameTimeRecord*>(options.time);
  params_.scheduled_time = const_cast<FrameTimingRecord*>(options.scheduled_time);
  params_.caller_flags = queued ? kCallerQueuesFrame : 0;
  if (options_.wants_changed_pixels) bitmap_bits_.ClearMask();
  if (buffer_ && capabilities_.flags & kCapsDrawsOverDestination) RefreshBackdrop();
  return ResultOK;
}

void DecompressionSequence::SetData(const uint8_t* data, size_t size) {
  if (size > 0) (*description_)->data_size = static_cast<int32_t>(size);
  params_.data = data;
  params_.buffer_size = static_cast<int32_t>(size);
  if (options_.piece_bytes <= 0) return;
  // With pieces of 4096 bytes, a frame of 10000 starts with 4096 at hand, and the codec fetches
  // the rest through `load_data`.
  params_.buffer_size = std::min(params_.buffer_size, options_.piece_bytes);
  pieces_.emplace(std::span(data, size), params_.buffer_size, options_.failing_request);
  params_.data = pieces_->Data();
  params_.load_data = pieces_->Procedure();
}

// Such a codec leaves what it does not cover, so the buffer must show there what would show without it.
void DecompressionSequence::RefreshBackdrop() {
  if (IsAlphaMode(options_.mode)) {
    // Wholly transparent, so that what the codec leaves out does not show when the buffer is
    // composed.
    Fill(buffer_->View(), buffer_->Bounds(), 0);
  } else if (CodecTransforms()) {
    // The codec places the picture itself, so buffer and destination share coordinates and a plain
    // copy fits.
    Compose(destination_.View(), buffer_->View());
  }
}

ResultCode DecompressionSequence::Decode(const CompletionProcRecord& completion, bool queued) {
  // Entered before the codec runs, as it may report completion during the call.
  unfinished_.push_back(completion);
  in_codec_ = true;
  const ResultCode result = DrawBands();
  in_codec_ = false;
  has_drawn_ = true;
  // After a failure the news stays, to be told again with the next frame.
  if (!result) news_ = 0;

  if (!queued || !Busy()) {
    // Not every codec reports its frames.
    while (!unfinished_.empty()) Complete(result);
  } else if (result) {
    // Earlier frames are still under way, so just this one, the newest, is taken off the back and
    // reported.
    unfinished_.pop_back();
    Notify(completion, result);
  }
  return result;
}

ResultCode DecompressionSequence::DrawBands() {
  const WorldScope scope(Canvas());
  const int height = picture_.Height();
  const bool can_divide = params_.matrix_flags && placement_.source_rect == picture_;
  const int band_height = can_divide ? BandHeight(capabilities_, options_.band_height, height) : height;
  const bool can_pass_over = can_divide && !params_.caller_flags && !params_.scheduled_time;
  const int least_band = can_pass_over ? BandHeight(capabilities_, 1, height) : height;
  // Lines above the wanted part are skipped by whole bands: with a top of 50 and bands of at least
  // 16 lines, drawing starts at 50 / 16 * 16 = 48. Where nothing may be passed over, `least_band`
  // is the full height and the start is 0.
  const int first_line = options_.source_rect->top / least_band * least_band;

  for (int start = first_line; start < height; start += band_height) {
    params_.conditions = start == first_line ? news_ | kConditionFirstBand : 0;
    if (options_.wants_changed_pixels) params_.conditions |= kConditionWantsChangeMask;
    SetBand(start, std::min(start + band_height, height));
    const uint8_t* data = params_.data;
    if (const ResultCode error = Call(codec_.get(), ImageCodecCalls::kDecompressBand, &params_)) return error;
    // The codec moves `data` on as it reads: after 300 of 1000 bytes, 700 remain for the next
    // band. An unknown size stays 0.
    if (!pieces_ && params_.buffer_size > 0) params_.buffer_size -= static_cast<int32_t>(params_.data - data);
  }
  return ResultOK;
}

void DecompressionSequence::SetBand(int start, int stop) {
  Rect16 source = placement_.source_rect, destination = placement_.destination_rect;
  if (stop - start != picture_.Height()) {
    source.top = static_cast<int16_t>(start);
    source.bottom = static_cast<int16_t>(stop);
    destination = source;
    TransformRectBy(&placement_.matrix, &destination, nullptr);
  }
  // Compared before the assignment below, while `params_` still holds the previous band's
  // rectangle.
  if (source != params_.source_rect) params_.conditions |= kConditionNewSourceRect;
  if (stop == picture_.Height()) params_.conditions |= kConditionLastBand;
  params_.start_line = start;
  params_.stop_line = stop;
  params_.source_rect = source;
  params_.destination_rect = destination;
}

// Frames complete in the order in which they came.
void DecompressionSequence::Complete(ResultCode result) {
  if (unfinished_.empty()) return;
  const CompletionProcRecord completion = unfinished_.front();
  // Taken out first, so that a completion which submits another frame finds the queue in order.
  unfinished_.pop_front();
  // The buffer reaches the destination before the caller is told, and only for a frame that
  // succeeded.
  if (!result && buffer_) ComposeBuffer();
  Notify(completion, result);
}

void DecompressionSequence::ComposeBuffer() {
  PixelView pixels = buffer_->View();
  // Alpha counts at depth 32, and also when the codec draws over a backdrop, whose cleared pixels
  // must stay transparent.
  pixels.opaque = (*description_)->depth != 32 && !(capabilities_.flags & kCapsDrawsOverDestination);
  Composition how = CallersComposition();
  // The codec has already applied the matrix, so it must not be applied again; the picture is
  // taken from where it was placed.
  if (CodecTransforms()) {
    how.source_rect = placement_.destination_rect;
    how.matrix = kIdentityMatrix;
  }
  Compose(pixels, destination_.View(), how);
}

// The mask goes out as a pointer into `options_`, so the result must not outlive the sequence.
Composition DecompressionSequence::CallersComposition() const {
  return {options_.source_rect, options_.matrix, options_.mode, options_.color,
          options_.mask ? &*options_.mask : nullptr};
}

}  // namespace ferrolink::host
