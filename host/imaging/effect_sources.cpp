/*
 * Offers a still picture or a queue of timed samples through one linked entry, and converts its
 * data on request. The entry holds raw pointers into this object's members, so the object has to
 * outlive any list that contains it. A conversion reads the entry's original fields and redirects
 * its current ones to the decoded pixels. `SetStill` fills the original fields; `AddSample` only
 * queues, and a conversion is refused until they are set.
 */
#include "host/imaging/effect_sources.h"

#include <algorithm>

namespace ferrolink::host {
namespace {

// A form that a conversion can make: uncompressed pixels of a known format, of some size.
bool IsMakeable(ImageDescHandle wanted) {
  // The validity check comes first, as the later tests read the record.
  return IsDescription(wanted) && RawFormatOf(wanted) != 0 && (*wanted)->width > 0 && (*wanted)->height > 0;
}

// Scales the picture to fill the wanted size.
Matrix3x3 FittingMatrix(ImageDescHandle from, ImageDescHandle to) {
  // From 320 x 240 to 640 x 120 the factors are 2 across and 0.5 down. The source's sides must not
  // be 0, which `Convert` checks beforehand.
  Matrix3x3 matrix = kIdentityMatrix;
  matrix.a = FixedQuotient(IntegerToFixed((*to)->width), IntegerToFixed((*from)->width));
  matrix.d = FixedQuotient(IntegerToFixed((*to)->height), IntegerToFixed((*from)->height));
  return matrix;
}

}  // namespace

EffectSource::EffectSource(FourCharTag type) {
  entry_.type = type;
  entry_.convert = ConvertProcedure;
  // The callback finds its object through this address, so a source must stay where it was
  // constructed.
  entry_.convert_reference = ToSlot(this);
}

ResultCode EffectSource::SetStill(ImageDescHandle description, std::span<const uint8_t> data,
                                  size_t past_line) {
  still_description_ = CopyDescription(description);
  if (!still_description_) return ErrOutOfMemory;
  // The two spare lines cover the worst case: up to 63 bytes to reach a line and up to 63 past it,
  // 126 of 128.
  still_data_.assign(data.size() + 2 * kCacheLineBytes, 0);
  const size_t misses = reinterpret_cast<uintptr_t>(still_data_.data()) % kCacheLineBytes;
  // A buffer that starts 16 bytes past a line skips 48. The outer remainder turns a skip of 64
  // into 0 when the buffer is aligned already.
  uint8_t* const pixels = still_data_.data() + (kCacheLineBytes - misses) % kCacheLineBytes + past_line;
  std::ranges::copy(data, pixels);
  entry_.data = entry_.original_data = pixels;
  entry_.data_size = entry_.original_data_size = static_cast<int32_t>(data.size());
  entry_.description = entry_.original_description = still_description_.get();
  // The seed moves on whenever the entry's data are replaced, here and after a conversion.
  ++entry_.seed;
  return ResultOK;
}

ResultCode EffectSource::AddSample(ImageDescHandle description, std::span<const uint8_t> data, int32_t start,
                                   int32_t duration, int32_t scale) {
  Sample& sample = samples_.emplace_back();
  sample.description = CopyDescription(description);
  if (!sample.description) {
    samples_.pop_back();
    return ErrOutOfMemory;
  }
  // The data are stored before the element is filled in, because the element points at them.
  sample.data.assign(data.begin(), data.end());
  // Seeds count up from 1, so each sample has its own, even where two descriptions are equal.
  sample.element = {.description_seed = static_cast<uint32_t>(samples_.size()),
                    .description = sample.description.get(),
                    .data = sample.data.empty() ? nullptr : sample.data.data(),
                    .data_size = static_cast<int32_t>(sample.data.size()),
                    .start_time = start,
                    .duration = duration,
                    .scale = scale};
  // A deque keeps its elements in place as it grows at the end.
  auto* element = reinterpret_cast<QueueElement*>(&sample.element);
  // The first sample becomes the head; later ones are linked behind the tail.
  if (queue_.tail) {
    queue_.tail->next = element;
  } else {
    queue_.head = element;
  }
  queue_.tail = element;
  entry_.sample_queue = &queue_;
  return ResultOK;
}

SourceDataEntry* EffectSource::Entry(SourceDataEntry* next) {
  // Each call sets the link anew, so a call without an argument ends the list here.
  entry_.next = next;
  return &entry_;
}

ResultCode EffectSource::ConvertProcedure(Slot reference, int32_t, ImageDescHandle wanted, Slot, Slot, Slot,
                                          Slot, Slot) {
  return FromSlot<EffectSource*>(reference)->Convert(wanted);
}

// Decodes the current sample, as it came, into pixels of the wanted form; the entry then shows those.
ResultCode EffectSource::Convert(ImageDescHandle wanted) {
  if (!IsMakeable(wanted)) return ErrBadParameter;
  ImageDescHandle original = entry_.original_description;
  if (!entry_.original_data || !IsDescription(original) || (*original)->width <= 0 ||
      (*original)->height <= 0)
    return ErrBadParameter;
  const PixelFormat format = RawFormatOf(wanted);
  const int width = (*wanted)->width, height = (*wanted)->height;
  // The world is kept while format and size stay the same, and its pixels are overwritten by the
  // next conversion.
  if (!converted_ || converted_->Format() != format ||
      converted_->Bounds() != Rect16::OfSize(width, height)) {
    converted_ = World::Make(format, width, height);
    if (!converted_) return ErrOutOfMemory;
  }
  // Decoding starts from the original data, never from an earlier result. The sequence lasts for
  // this one conversion, so no previous frame is there to build on.
  DecompressionSequence sequence(original, *converted_, {.matrix = FittingMatrix(original, wanted)});
  const std::span<const uint8_t> data(entry_.original_data, static_cast<size_t>(entry_.original_data_size));
  if (const ResultCode error = sequence.Draw(data)) return error;

  converted_description_ = CopyDescription(wanted);
  if (!converted_description_) return ErrOutOfMemory;
  // The copied description gets the world's actual byte count, whatever size the request named.
  const std::span<uint8_t> pixels = converted_->Bytes();
  (*converted_description_)->data_size = static_cast<int32_t>(pixels.size());
  // Only the current fields change; the original ones stay, ready for a conversion to another
  // form.
  entry_.data = pixels.data();
  entry_.data_size = static_cast<int32_t>(pixels.size());
  entry_.description = converted_description_.get();
  ++entry_.seed;
  ++conversions_;
  return ResultOK;
}

}  // namespace ferrolink::host
