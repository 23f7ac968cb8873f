// How a decompression sequence settles with its codec whether to draw directly or through a buffer.
#include <algorithm>

#include "host/imaging/decompression.h"

namespace ferrolink::host {
namespace {

// `Settle` puts placements and buffers before the codec that it may not have met, so each of its
// questions reports all of this as changed.
constexpr uint32_t kEverythingNew = kConditionNewDescription | kConditionNewDepth | kConditionNewTransform |
                                    kConditionNewSourceRect | kConditionNewMask | kConditionNewTransferMode |
                                    kConditionNewColorTable | kConditionNewDestination;

// What a codec wants can depend on what it is offered, so it is asked again about each buffer.
constexpr int kMaxBufferOffers = 4;

// Nonzero only for a uniform scale of 1 or 2, however far the matrix moves the picture. A scale of
// 1.5, or of 1 across and 2 down, gives 0.
uint8_t FlagsOfMatrix(const Matrix3x3& matrix) {
  if (ClassifyMatrix(&matrix) > kMatrixScaleTranslate || matrix.a != matrix.d) return 0;
  if (matrix.a == kFixedOne) return kMatrixUnitScale;
  return matrix.a == 2 * kFixedOne ? kMatrixDoubleSize : 0;
}

// Holds until the next allocation.
std::span<const PixelFormat> FormatsIn(PixelFormatList list) {
  // A null or emptied handle gives no formats, and `WantedFormat` then falls back on the codec's
  // pixel size.
  if (!list || !*list) return {};
  // The block's size bounds the search for the closing zero, so a list without one ends with its
  // block.
  const std::span<const PixelFormat> room(*list, MovableBlockSize(list) / sizeof(PixelFormat));
  return {room.begin(), std::ranges::find(room, PixelFormat{0})};
}

}  // namespace

// Asks about the destination first and about a buffer only if the codec cannot do the whole job
// there. The last question asked leaves `params_`, `capabilities_` and `placement_` describing the
// target that was chosen. `settled_` is set here only on success.
ResultCode DecompressionSequence::Settle() {
  // The old placement, and the old capabilities read just below, must be taken before the first
  // question, because `Ask` overwrites both.
  const Placement before = placement_;
  const bool was_direct = DrawsDirectly();
  // A difference frame needs the picture before it, which only a buffer can take along to another place.
  const bool needs_history = has_drawn_ && !params_.sources &&
                             !(capabilities_.flags & kCapsDrawsOverDestination) &&
                             (!was_direct || before.matrix != options_.matrix);
  news_ = kEverythingNew;

  const ResultCode refusal = AskForDestination();
  // A codec that refuses the destination may still accept a buffer. Any other error ends the
  // negotiation.
  if (refusal && refusal != ErrUnsupportedDestination) return refusal;
  if (!refusal && !needs_history && CodecDoesItAll()) {
    buffer_.reset();
  } else {
    // Colours that are still to be converted, mixed or matched are best kept as the picture has them.
    const bool only_moved = WithoutDither(options_.mode) == kModeCopy && CodecWrites(destination_);
    // For a plain move the buffer can have the format that the codec writes for the destination.
    // After a refusal there is no answer to build on, so the picture's own depth decides.
    const bool keeps_choice = !refusal && (only_moved || CodecTransforms());
    const PixelFormat format = keeps_choice ? WantedFormat() : FormatOfDepth((*description_)->depth);
    // When history counts, the present buffer's format is offered first, since `MakeBuffer` can
    // keep a buffer, pixels included, only if the format stays the same.
    if (const ResultCode error = AskForBuffer(needs_history && buffer_ ? buffer_->Format() : format))
      return error;
    // After direct drawing the picture so far exists only in the destination. It is brought back
    // through the inverse of the old matrix: what was drawn at double size is halved again.
    if (Matrix3x3 back; needs_history && was_direct && InvertMatrix(&before.matrix, &back)) {
      Compose(destination_.View(), buffer_->View(), {.source_rect = before.destination_rect, .matrix = back});
    }
  }
  // This has to follow the last question, because `Ask` clears `params_.mask` and the bitmap
  // depends on the final placement.
  GiveBitmap();
  settled_ = true;
  return ResultOK;
}

// The destination rectangle starts as the source rectangle and is transformed in place. A source
// 320 wide from 0, scaled by 2 and moved right by 10, reaches from 10 to 650.
DecompressionSequence::Placement DecompressionSequence::CallersPlacement() const {
  Placement placement = {*options_.source_rect, *options_.source_rect, options_.matrix};
  TransformRectBy(&placement.matrix, &placement.destination_rect, nullptr);
  return placement;
}

ResultCode DecompressionSequence::AskForDestination() {
  const Placement placement = CallersPlacement();
  const std::optional<Region>& mask = options_.mask;
  // A rectangle around the whole destination cuts nothing off, so it is not passed on, and a codec
  // without `kCapsMasks` can still draw directly.
  const bool masks = mask && !(mask->IsRectangle() && Encloses(mask->Bounds(), placement.destination_rect));
  // `mask_region_` owns the block and `params_` only borrows it, so the pointer is renewed
  // whenever the block is replaced. A null block means lack of memory only if `masks` is true.
  mask_region_ = masks ? mask->ToBlock() : nullptr;
  params_.mask_region = mask_region_.get();
  if (masks && !mask_region_) return ErrOutOfMemory;
  return Ask(destination_, placement, options_.mode);
}

ResultCode DecompressionSequence::AskForBuffer(PixelFormat format) {
  // Shapes that a codec draws at any size would be coarse if they were scaled afterwards.
  const bool in_destination_space = CodecTransforms();
  // The choice of space comes from the answer about the destination and holds for all offers,
  // because each `Ask` rewrites the capabilities. A codec that does not transform is given the
  // whole picture in its own coordinates.
  const Placement placement = in_destination_space ? CallersPlacement() : Placement{picture_, picture_};
  params_.mask_region = nullptr;
  // Each answer shapes the next offer. If a codec offered a 32-bit buffer wants 16 bits, the
  // second round makes a 16-bit one and asks again.
  for (int offer = 0; offer < kMaxBufferOffers; ++offer) {
    if (const ResultCode error = MakeBuffer(format, in_destination_space)) return error;
    // A buffer in the picture's space does not hold the pixels that a transfer mode would mix
    // with, so only the wish for dithering is passed on.
    const TransferMode mode = in_destination_space ? options_.mode : options_.mode & kModeDitherFlag;
    if (const ResultCode error = Ask(*buffer_, placement, mode)) return error;
    if (CodecWrites(*buffer_) && CodecStaysWithin(buffer_->Bounds())) return ResultOK;
    format = WantedFormat();
  }
  return ErrUnsupportedDestination;
}

// Keeps the buffer that is there, and so its pixels, when it will do.
ResultCode DecompressionSequence::MakeBuffer(PixelFormat format, bool in_destination_space) {
  // Without a known pixel size no rows can be laid out, which ends the negotiation.
  if (PixelSizeOfFormat(format) == 0) return ErrUnsupportedDestination;
  // An indexed picture brings its own colours, so that its indexes can go into the buffer
  // unchanged.
  const Colors colors = IsIndexed((*description_)->depth) ? DescriptionColors(description_.get())
                                                          : destination_.View().IndexColors();
  if (in_destination_space) {
    // Only the visible part needs memory. If nothing is visible, a single pixel still gives the
    // codec a world to be asked about.
    const Rect16 visible = Intersection(CallersPlacement().destination_rect, destination_.Bounds());
    buffer_ = World::Make(format, visible.Empty() ? Rect16::OfSize(1, 1) : visible, colors);
  } else if (!buffer_ || buffer_->Format() != format ||
             buffer_->Bounds().right < picture_.right + capabilities_.extend_width ||
             buffer_->Bounds().bottom < picture_.bottom + capabilities_.extend_height) {
    // The margin is the one from the codec's latest answer. If that asks for more room than the
    // buffer has, `CodecStaysWithin` fails and the next round comes here for a larger one.
    buffer_ = World::MakeWithMargin(format, picture_, capabilities_, colors);
  }
  return buffer_ ? ResultOK : ErrOutOfMemory;
}

// The earlier capabilities and list of formats are emptied first, so that they cannot pass for the
// answer to this question.
ResultCode DecompressionSequence::Ask(World& world, const Placement& placement, TransferMode mode) {
  placement_ = placement;
  capabilities_ = {};
  params_.port = world.Port();
  params_.destination = world.Map();
  params_.source_rect = placement.source_rect;
  params_.destination_rect = placement.destination_rect;
  params_.matrix_flags = FlagsOfMatrix(placement.matrix);
  params_.transfer_mode = static_cast<uint16_t>(mode);
  params_.start_line = 0;
  params_.stop_line = picture_.bottom;
  params_.conditions = news_;
  params_.mask = nullptr;
  params_.wanted_formats = nullptr;
  const WorldScope scope(world);
  return Call(codec_.get(), ImageCodecCalls::kCheckDecompressRequest, &params_);
}

// The format just offered if the codec takes it, else its first choice.
PixelFormat DecompressionSequence::WantedFormat() const {
  const std::span<const PixelFormat> formats = FormatsIn(params_.wanted_formats);
  const PixelFormat offered = params_.destination.Format();
  const PixelFormat by_size = capabilities_.wanted_pixel_size;
  if (offered == by_size || std::ranges::count(formats, offered) > 0) return offered;
  return formats.empty() ? by_size : formats.front();
}

// Holds only for the world that `Ask` was last called with, since `WantedFormat` judges the format
// last offered.
bool DecompressionSequence::CodecWrites(const World& world) const { return WantedFormat() == world.Format(); }

// Each test stands for one job that would be left undone if the codec drew directly; the first
// that fails sends the picture through a buffer.
bool DecompressionSequence::CodecDoesItAll() const {
  const uint32_t flags = capabilities_.flags;
  if (flags & kCapsNeedsOffscreen || !CodecWrites(destination_) || !CodecTakesMatrix()) return false;
  if (WithoutDither(options_.mode) != kModeCopy && !(flags & kCapsTransferModes)) return false;
  // A codec is given one bitmap: the mask, or the one for the changed pixels.
  if (params_.mask_region && (!(flags & kCapsMasks) || options_.wants_changed_pixels)) return false;

  // Without remapping, the picture's indexes land in the destination as they are, which is right
  // only if both tables agree. The picture's table is first cut or filled up to the destination's
  // length.
  if (IsIndexed((*description_)->depth) && IsIndexed(destination_.Format()) && !(flags & kCapsRemapsColors)) {
    const Colors shown = destination_.View().IndexColors();
    Colors own = DescriptionColors(description_.get());
    own.resize(shown.size());
    if (own != shown) return false;
  }
  // A margin overwrites pixels beside the picture, so the caller must have allowed it.
  const bool has_margin = capabilities_.extend_width > 0 || capabilities_.extend_height > 0;
  return (!has_margin || options_.may_draw_margin) && CodecStaysWithin(destination_.Bounds());
}

bool DecompressionSequence::CodecTakesMatrix() const {
  if (CodecTransforms()) return true;
  const Matrix3x3& matrix = placement_.matrix;
  // A codec that does not transform draws the whole picture from a whole pixel on: a shift of 10
  // will do, one of 10.5 will not.
  if (placement_.source_rect != picture_ || matrix.tx % kFixedOne != 0 || matrix.ty % kFixedOne != 0)
    return false;
  if (params_.matrix_flags & kMatrixUnitScale) return true;
  return capabilities_.flags & kCapsScales && ClassifyMatrix(&matrix) <= kMatrixScaleTranslate &&
         matrix.a > 0 && matrix.d > 0;
}

// Whatever their flags say, only the codecs that transform also clip.
bool DecompressionSequence::CodecStaysWithin(Rect16 bounds) const {
  if (CodecTransforms()) return true;
  const Rect16 rect = placement_.destination_rect;
  const int scale = params_.matrix_flags & kMatrixDoubleSize ? 2 : 1;
  // At a scale of 1 or 2 the size is known in advance, so another size shows that the rectangle
  // was cut. A picture 20000 wide, doubled, passes the 32767 that 16 bits can hold.
  const bool cut_by_range = params_.matrix_flags && (rect.Width() != picture_.Width() * scale ||
                                                     rect.Height() != picture_.Height() * scale);
  const bool pairs = IsPacked422(params_.destination.Format());
  // A row must start on a whole byte, or on a whole pair in 4:2:2. With 4-bit pixels, 3 columns in
  // is bit 12 and fails, while 2 columns in is bit 8 and passes.
  const int first_bit = (rect.left - bounds.left) * params_.destination.pixel_size;
  const bool starts_whole = first_bit % (pairs ? 32 : 8) == 0;
  // A codec draws an odd width of 4:2:2 as a whole pair, for which only the end of a row has room.
  const int drawn_right = rect.right + capabilities_.extend_width * scale;
  const bool ends_whole = !pairs || (drawn_right - bounds.left) % 2 == 0 || drawn_right == bounds.right;
  return !rect.Empty() && !cut_by_range && starts_whole && ends_whole && Encloses(bounds, rect) &&
         drawn_right <= bounds.right && rect.bottom + capabilities_.extend_height * scale <= bounds.bottom;
}

void DecompressionSequence::GiveBitmap() {
  if (options_.wants_changed_pixels) {
    // Starts with no pixel marked, in the picture's coordinates.
    bitmap_bits_ = Region(picture_, [](int, int) { return false; });
  } else if (params_.mask_region) {
    bitmap_bits_ = Region(Intersection(placement_.destination_rect, destination_.Bounds()),
                          [this](int x, int y) { return options_.mask->Contains(x, y); });
  } else {
    return;
  }
  // The record points into `bitmap_bits_`, so it is made anew after each assignment, and the bits
  // must stay in place while the codec uses it.
  bitmap_ = bitmap_bits_.Bitmap();
  params_.mask = &bitmap_;
}

}  // namespace ferrolink::host
