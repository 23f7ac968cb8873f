// Push and slide move the pixels of their two sources themselves, at 16 and 32 bits.
#include "effects/push_slide.h"

#include "effects/push_slide_movers.h"
#include "frame/guards.h"
#include "frame/instance.h"
#include "frame/own_resources.h"
#include "frame/selector_table.h"
#include "frame/shared_handlers.h"

namespace ferrolink::effects {
namespace {

constexpr int16_t kCodecInfoResource = -19076;  // Both registrations answer this one.
constexpr Fixed16 kFrameRate = 15 * kFixedOne;
// A destination of a pixel size other than 16 or 32.
constexpr ResultCode ErrUnmovablePixels = ResultNoFrame;

// These seven formats are the same as in kOfferedFormats and in the cases of PixelBytesOf. A
// format added to one has to be added to the others, or Setup would offer pixels that drawing
// skips.
constexpr PixelFormat kOwnFormats[] = {kFormatBGRA, kFormatABGR, kFormatRGBA, kFormatL555,
                                       kFormatL565, kFormatB555, kFormatARGB};
constexpr PixelFormat kOfferedFormats[] = {kFormatL555, kFormatL565, kFormatBGRA, kFormatRGBA,
                                           kFormatABGR, kFormatB555, kFormatARGB};

// A result of 0 means that the movers cannot take the format, and PushSlideDrawEffectFrame then
// copies nothing.
int PixelBytesOf(PixelFormat format) {
  switch (format) {
    case kFormatBGRA:
    case kFormatABGR:
    case kFormatRGBA:
    case kFormatARGB: return 4;
    case kFormatB555:
    case kFormatL555:
    case kFormatL565: return 2;
    default: return 0;
  }
}

PixelFormat DestinationFormat(const DecompressParamBlock& params) { return params.destination.Format(); }

ResultCode PushSlideClose(PushSlideGlobals* globals) {
  // There are no globals to release when Open could not allocate them. The tweens go before the
  // description, because their runners were made over it, and the globals themselves go last.
  if (!globals) return ResultOK;
  DisposeEffectTween(globals->percent);
  DisposeEffectTween(globals->angle);
  DisposeEffectParameters(globals->description);
  FreeMovableBlock(globals->formats);
  ReleaseInstance(globals->delegate);
  FreeFixedBlock(globals);
  return ResultOK;
}

ResultCode PushSlideOpen(void*, ComponentInstance self) {
  auto* globals = NewInstanceStorage<PushSlideGlobals>(self);
  if (!globals) return LastMemoryError();
  globals->self = globals->target = self;
  globals->formats = HandleOf<PixelFormat>(NewMovableBlock(kPixelFormatListBytes));
  if (!globals->formats) return LastMemoryError();
  if (const ResultCode error =
          OpenFirstComponentChecked(kImageDecompressorType, kGenericEffectSubtype, &globals->delegate))
    return error;
  DelegatingAssignTarget(*globals, self);
  ComponentDescription own = {};
  const ResultCode result = DescribeComponent(self, &own, nullptr, nullptr, nullptr);
  // The same code serves both effects; the subtype of the registration that was opened settles
  // here which placement PlacePictures uses.
  globals->is_slide = own.subtype == kSlideSubtype;
  return result;
}

ResultCode PushSlideDescribeCodec(PushSlideGlobals& globals, CodecInfoRecord* info) {
  return LoadCodecInfo(globals.self, kCodecInfoResource, info);
}

ResultCode PushSlideEffectFrameRate(PushSlideGlobals&, Slot, Fixed16* rate) {
  if (rate) *rate = kFrameRate;
  return ResultOK;
}

// Offers the destination's own format when the movers take it, else all that they take.
ResultCode PushSlideSetup(PushSlideGlobals& globals, DecompressParamBlock* params) {
  if (!params || !params->capabilities) return ErrBadParameter;
  const PixelFormat format = DestinationFormat(*params);
  // This points into an unlocked movable block, so nothing that allocates may come between here
  // and the last write to the list.
  PixelFormat* list = *globals.formats;
  if (std::ranges::find(kOwnFormats, format) != std::end(kOwnFormats)) {
    list[0] = format;
    // A zero ends the list, so the block needs room for one entry more than the formats offered.
    list[1] = 0;
  } else {
    std::ranges::copy(kOfferedFormats, list);
    list[std::size(kOfferedFormats)] = 0;
  }
  params->wanted_formats = globals.formats;
  params->capabilities->wanted_pixel_size = 0;
  params->capabilities->flags |= kCapsScales;
  const Rect16 rect = params->destination_rect;
  // This is the size of the whole rectangle, not of its visible part, because sources are
  // converted to it and motion is measured by it. An inverted rectangle counts as 0.
  globals.height = std::max(0, rect.Height());
  globals.width = std::max(0, rect.Width());
  return ResultOK;
}

// Nothing to do for a picture already in the form; otherwise the generic effect converts it.
ResultCode PushSlideConvertEffectSource(PushSlideGlobals& globals, EffectSourceRecord* record) {
  const PixelFormat format = globals.format;
  if (record && !record->effect_type && record->entry && record->entry->description &&
      *record->entry->description) {
    const ImageDescRecord& held = **record->entry->description;
    // A picture can state its format in two ways: as raw pixels with the format in the depth
    // field, or with the format as its codec type. Either one spares the conversion if the size
    // matches too.
    const bool same_pixels =
        (held.codec_type == kRawCodecType && static_cast<PixelFormat>(held.depth) == format) ||
        held.codec_type == format;
    if (same_pixels && held.width == globals.width && held.height == globals.height) return ResultOK;
  }
  // The block is cleared, so the fields not set below are zero. The reference into it is used only
  // before the conversion call, which may move memory.
  auto wanted = HandleOf<ImageDescRecord>(NewClearedMovableBlock(sizeof(ImageDescRecord)));
  if (!wanted) return LastMemoryError();
  ImageDescRecord& description = **wanted;
  description.size = sizeof(ImageDescRecord);
  description.codec_type = format;
  description.width = static_cast<int16_t>(globals.width);
  description.height = static_cast<int16_t>(globals.height);
  description.depth = PixelSizeOfFormat(format);
  description.color_table_id = -1;
  // This goes to the target, not straight to the delegate, so that an instance assigned as target
  // sees the call first. The selector table here has no entry for it.
  const ResultCode result = EffectConvertEffectSourceCall(globals.target, record, wanted);
  FreeMovableBlock(wanted);
  return result;
}

// The destination rectangle's place in its pixel map, and the part of it that lies inside.
ResultCode TakeDestination(PushSlideGlobals& globals, const DecompressParamBlock& params) {
  const PixelMapRecord& map = params.destination;
  const int pixel_size = map.pixel_size;
  const Rect16 rect = params.destination_rect;
  globals.destination_row_bytes = PixelMapRowBytes(&map);
  globals.format = DestinationFormat(params);
  // Example: a rectangle from -20 to 300 on a map from 0 to 640 gives left 0, clip_x 20 and
  // clip_width 300. A rectangle wholly outside the map gets a clipped size of 0 in that direction,
  // and the movers copy nothing.
  const int left = std::max(rect.left, map.bounds.left);
  const int top = std::max(rect.top, map.bounds.top);
  globals.clip_x = left - rect.left;
  globals.clip_y = top - rect.top;
  globals.clip_width = std::max(0, std::min(rect.right, map.bounds.right) - left);
  globals.clip_height = std::max(0, std::min(rect.bottom, map.bounds.bottom) - top);
  // The offset is in bytes from the map's left edge: 20 pixels in is 40 bytes at 16 bits and 80 at
  // 32. Any other pixel size counts 1 byte a pixel here and is refused by the return value.
  const int32_t x_bytes =
      (left - map.bounds.left) * (pixel_size == 16 || pixel_size == 32 ? pixel_size / 8 : 1);
  globals.destination = map.base + ptrdiff_t{top - map.bounds.top} * globals.destination_row_bytes + x_bytes;
  return pixel_size == 16 || pixel_size == 32 ? ResultOK : ErrUnmovablePixels;
}

ResultCode TakeSources(PushSlideGlobals& globals, const DecompressParamBlock& params,
                       const EffectFrameParams& frame, ResultCode so_far) {
  EffectSourceRecord* record = frame.first_source;
  for (PushSlideSource& source : globals.sources) {
    // A description with fewer sources leaves none in the place of an earlier list's, which may be gone.
    if (!record) {
      source.entry = nullptr;
      continue;
    }
    // An error from the destination matters only when there is a source to convert, since
    // conversion needs its format.
    if (so_far) return so_far;
    if (const ResultCode error = PushSlideConvertEffectSource(globals, record)) return error;
    // A record still marked as an effect after the conversion has no picture to read, so its place
    // stays empty and the movers skip it.
    source.entry = record->effect_type ? nullptr : record->entry;
    record = record->next;
  }
  // The seed is kept only after both places are filled, so a failed conversion is tried again at
  // the next Begin.
  globals.last_seed = params.source_seed;
  return ResultOK;
}

// `from` picks a side; `angl`, a constant or a tween, may turn that angle.
ResultCode MakeParameters(PushSlideGlobals& globals, const DecompressParamBlock& params,
                          const EffectFrameParams& frame) {
  if (const ResultCode error = CopyEffectDescription(globals.description, params)) return error;
  int32_t side = kFromTop;
  // A failed read also writes to `side`, so the default is set again. The angle table starts at
  // kFromTop, which gives 0 degrees, with 90 more for each side after it; a side out of range
  // leaves from_angle as it was.
  if (GetEffectParameterLong(*globals.description.description, kEffectFromAtom, 1, &side)) side = kFromTop;
  if (side >= kFromTop && side <= kFromLeft) globals.from_angle = kAngleOfSide[side - kFromTop];

  const uint32_t none = 0, full = kFixedOne;
  const auto from = static_cast<uint32_t>(globals.from_angle);
  if (const ResultCode error = EvaluateEffectTween(globals.description, globals.percent, kEffectPercentAtom,
                                                   1, 4, kTweenFixed, {&none, &full}, frame.effect_length))
    return error;
  // Both ends are the side's angle, so a missing `angl` becomes a constant without a runner.
  if (const ResultCode error = EvaluateEffectTween(globals.description, globals.angle, kEffectAngleAtom, 1, 4,
                                                   kTweenFixed, {&from, &from}, frame.effect_length))
    return error;
  // A constant angle needs its travel worked out only once: 640 for a slide at 90 degrees over 640
  // by 480. A tweened angle may point anywhere, so it takes the diagonal, here 800.
  if (!globals.angle.runner) {
    globals.travel = SlideTravel(EffectParameterAt(globals.angle, frame), globals.width, globals.height);
  } else {
    globals.travel = DiagonalTravel(globals.width, globals.height);
  }
  globals.parameters_ready = 1;
  return ResultOK;
}

void PlacePictures(PushSlideGlobals& globals, const EffectFrameParams& frame) {
  const Fixed16 percent = EffectParameterAt(globals.percent, frame);
  const Fixed16 angle = EffectParameterAt(globals.angle, frame);
  // Example: at angle 0, a quarter of the way through a height of 480, both effects put the new
  // picture at y = -360. Push also moves the old one to y = 120, while slide leaves it at 0.
  if (globals.is_slide) {
    PlaceSlide(angle, percent, globals.travel, globals.placement);
  } else {
    PlacePush(angle, percent, globals.width, globals.height, globals.placement);
  }
}

ResultCode Begin(PushSlideGlobals& globals, DecompressParamBlock& params, EffectFrameParams& frame) {
  ResultCode so_far = ResultOK;
  if (params.conditions & kEffectDestinationChanges) {
    // The sources have to match the destination's format and size, so clearing the seed makes any
    // nonzero source_seed count as new below.
    globals.last_seed = 0;
    so_far = TakeDestination(globals, params);
  }
  if (params.source_seed != globals.last_seed) {
    if (const ResultCode error = TakeSources(globals, params, frame, so_far)) return error;
  }
  // A new frame number or length brings a new description and new runs, so everything made from
  // the old one goes. While both stay the same, the runners are kept and only the time moves on.
  if (frame.frame_number != globals.frame_number || frame.effect_length != globals.effect_length) {
    DisposeEffectTween(globals.percent);
    DisposeEffectTween(globals.angle);
    DisposeEffectParameters(globals.description);
    globals.parameters_ready = 0;
    globals.frame_number = frame.frame_number;
    globals.effect_length = frame.effect_length;
  }
  if (!globals.parameters_ready) {
    if (const ResultCode error = MakeParameters(globals, params, frame)) return error;
    so_far = ResultOK;  // The evaluation's result stands in for what came before.
  }
  // Placement is worked out at every Begin, even with the parameters kept, because the tweens give
  // other values as time passes.
  if (!so_far) PlacePictures(globals, frame);
  MarkStaleness(globals.description, params);
  return so_far;
}

ResultCode PushSlideBegin(PushSlideGlobals& globals, DecompressParamBlock* params, EffectFrameParams* frame) {
  if (!params || !frame) return ErrBadParameter;
  // Only a frame that begins with none pending is counted here and marked asynchronous. Drawing or
  // cancelling it takes the count back down.
  if (globals.pending_frames < 1) {
    ++globals.pending_frames;
    frame->asynchronous = 1;
  }
  const ResultCode result = Begin(globals, *params, *frame);
  if (result) --globals.pending_frames;
  return result;
}

// A picture's rows, as its entry holds them now; none when it has no data.
MoverSource SourcePixels(const PushSlideGlobals& globals, const PushSlideSource& source, int pixel_bytes) {
  const SourceDataEntry* entry = source.entry;
  // The empty result has a null base, which the movers treat as a picture that covers nothing.
  if (!entry || !entry->data || entry->data_size <= 0 || globals.height <= 0) return {};
  int32_t width = globals.width, height = globals.height;
  if (entry->description && *entry->description) {
    width = std::min<int32_t>(width, (*entry->description)->width);
    height = std::clamp<int32_t>((*entry->description)->height, 0, height);
  }
  if (width <= 0 || height <= 0) return {};
  // The row length comes from the data size, rounded down, so the rows together never exceed the
  // data. Example: 1,228,800 bytes over 480 rows gives 2560 a row, or 640 pixels of 4 bytes; half
  // the data would narrow the picture to 320.
  const int32_t row_bytes = entry->data_size / height;
  return {entry->data, row_bytes, std::min(width, row_bytes / pixel_bytes), height};
}

ResultCode PushSlideDrawEffectFrame(PushSlideGlobals& globals, EffectFrameParams*) {
  const int pixel_bytes = PixelBytesOf(globals.format);
  if (pixel_bytes && globals.destination && globals.height > 0) {
    const MoverSource old_picture = SourcePixels(globals, globals.sources[0], pixel_bytes);
    const MoverSource new_picture = SourcePixels(globals, globals.sources[1], pixel_bytes);
    const MoverDestination destination = {globals.destination, globals.destination_row_bytes,
                                          globals.clip_width, globals.clip_height};
    // The movers count from the first visible pixel, but placement counts from the whole
    // rectangle: with clip_x 20, an old picture at x = 0 moves to -20 and loses its first 20
    // columns. The shift is made on a copy, so drawing again does not add to it.
    EffectPlacement placement = globals.placement;
    for (PictureOffset* offset : {&placement.old_picture, &placement.new_picture}) {
      offset->x -= globals.clip_x;
      offset->y -= globals.clip_y;
    }
    (pixel_bytes == 4 ? PushSlideMove32 : PushSlideMove16)(destination, old_picture, new_picture, placement);
  }
  // The count goes down even when nothing could be drawn, since the frame is finished either way.
  --globals.pending_frames;
  return ResultOK;
}

ResultCode PushSlideCancel(PushSlideGlobals& globals, EffectFrameParams*) {
  --globals.pending_frames;
  return ResultOK;
}

// Declared ahead because the table below names this handler, while its body reads the table.
bool PushSlideSupportsSelector(PushSlideGlobals& globals, int16_t selector);

using namespace ImageCodecCalls;
using namespace EffectCalls;

// clang-format off
constexpr auto kSelectors = MakeSelectorTable(
    Serve<DelegatingAssignTarget<PushSlideGlobals>>(kAssignTarget),
    Serve<ComponentVersion30012>(kVersion),
    Serve<PushSlideSupportsSelector>(kSupportsSelector),
    Serve<PushSlideClose>(kClose),
    Serve<PushSlideOpen>(kOpen),
    Serve<PushSlideDescribeCodec>(kDescribeCodec),
    Serve<PushSlideSetup>(kSetup),
    Serve<PushSlideBegin>(kBegin),
    Serve<PushSlideDrawEffectFrame>(kDrawEffectFrame),
    Serve<PushSlideCancel>(kCancel),
    Serve<PushSlideEffectFrameRate>(kEffectFrameRate));
// clang-format on

bool PushSlideSupportsSelector(PushSlideGlobals& globals, int16_t selector) {
  return Supports(kSelectors, selector, globals.delegate);
}

}  // namespace

// The delegate member is handed over with the table so that selectors without an entry can go to
// the generic effect.
FERROLINK_EXPORT Slot PushSlideComponentDispatch(ComponentCallBlock* call, void* storage) {
  return Dispatch(kSelectors, call, storage, &PushSlideGlobals::delegate);
}

}  // namespace ferrolink::effects
