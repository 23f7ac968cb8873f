// The generic effect: it draws nothing itself, but reads each frame's effect description, finds the
// samples of its sources for the frame's time and asks its target to begin, draw or cancel the frame.
#include "effects/generic_effect.h"

#include <cstring>

#include "frame/instance.h"
#include "frame/selector_table.h"
#include "frame/shared_handlers.h"

namespace ferrolink::effects {
namespace {

constexpr char kCodecName[] = "Generic Effect";
constexpr uint32_t kDecompressFlags = 0x40003F;
constexpr uint32_t kFormatFlags = 0x17BF;
constexpr int32_t kFramesPerSecond = 30;
// Each attempt follows a change of the sources during Begin; a target that changes them every time is
// given up on after this many.
constexpr int kMaxBeginAttempts = kSourceSlots;

ResultCode GenericEffectClose(GenericEffectGlobals* globals) {
  if (!globals) return ResultOK;
  ReleaseInstance(globals->delegate);
  for (GenericEffectSlot& slot : globals->slots) GenericEffectFreeSources(slot);
  FreeFixedBlock(globals);
  return ResultOK;
}

ResultCode GenericEffectOpen(void*, ComponentInstance self) {
  auto* globals = NewInstanceStorage<GenericEffectGlobals>(self);
  if (!globals) return LastMemoryError();
  globals->self = globals->target = self;
  return OpenBaseDecompressor(self, globals->delegate);
}

ResultCode GenericEffectDescribeCodec(GenericEffectGlobals&, CodecInfoRecord* info) {
  if (!info) return ErrBadParameter;
  // Only the length and the name's own bytes are written.
  info->type_name[0] = sizeof kCodecName - 1;
  std::memcpy(info->type_name + 1, kCodecName, sizeof kCodecName - 1);
  info->version = 1;
  info->revision = 1;
  info->vendor = kKorvaneVendor;
  info->decompress_flags = kDecompressFlags;
  info->compress_flags = 0;
  info->format_flags = kFormatFlags;
  info->compression_accuracy = 0;
  info->decompression_accuracy = 255;
  info->compression_speed = 0;
  info->decompression_speed = 1;
  info->compression_level = 0;
  info->reserved = 0;
  info->minimum_height = 1;
  info->minimum_width = 1;
  info->decompress_latency = 0;
  info->compress_latency = 0;
  info->private_data = 0;
  return ResultOK;
}

ResultCode GenericEffectMeasureCompressedImage(GenericEffectGlobals&, ImageDescHandle, const uint8_t*,
                                               int32_t, const DataProcRecord*, int32_t* size) {
  if (!size) return ErrBadParameter;
  *size = 0;
  return ResultOK;
}

ResultCode GenericEffectAttachTimeBase(GenericEffectGlobals& globals, TimeBase time_base) {
  globals.time_base = time_base;
  return ResultOK;
}

ResultCode GenericEffectNoteSourceChange(GenericEffectGlobals& globals, uint32_t seed, Slot,
                                         SourceDataEntry* sources, uint32_t* flags) {
  if (flags) *flags = 0;
  globals.noted_seed = seed;
  globals.noted_sources = sources;
  return ResultOK;
}

ResultCode GenericEffectInitialize(GenericEffectGlobals&, BandCodecSetupRecord* setup) {
  if (!setup) return ErrBadParameter;
  setup->frame_record_size = sizeof(GenericEffectFrame);
  setup->can_decompress_asynchronously = false;
  return ResultOK;
}

// The whole frame is one band, and the target says which destinations it takes.
ResultCode GenericEffectNegotiateDestination(GenericEffectGlobals& globals, DecompressParamBlock* params) {
  if (!params || !params->capabilities || !params->description || !*params->description)
    return ErrBadParameter;
  CodecCapsRecord& caps = *params->capabilities;
  caps.wanted_pixel_size = params->destination.pixel_size;
  caps.band_minimum = caps.band_increment = (*params->description)->height;
  return StatusOf(EffectSetupCall(globals.target, params));
}

// The frame's times, from the time base when the sequence gives the frame's time, else from its schedule.
// Without either the times of the record's last use stand.
void TakeFrameTimes(const GenericEffectGlobals& globals, const DecompressParamBlock& params,
                    GenericEffectFrame& frame) {
  EffectFrameParams& times = frame.params;
  if (const FrameTimeRecord* given = params.frame_time) {
    times.duration = given->duration;
    times.rate = ReadTimeBaseRate(globals.time_base);
    times.scale = given->scale;
    times.effect_start = given->time;
    times.effect_length = given->duration;
    if (times.rate < 0) times.effect_start -= given->duration;
    // Held inside the effect, so that a clock that ran past it shows an end. Compared with their signs:
    // playing backwards from the start of a frame puts the effect's start below 0.
    int64_t now = ReadTimeBaseTime(globals.time_base, times.scale, nullptr);
    const int64_t start = times.effect_start, end = times.effect_start + given->duration;
    if (times.rate < 0) {
      now = std::max(now, start);
    } else if (now > end) {
      now = end - 1;
    }
    times.time = now;
  } else if (const FrameTimingRecord* scheduled = params.scheduled_time) {
    times.duration = scheduled->duration;
    times.rate = scheduled->rate;
    times.scale = scheduled->scale;
    const bool virtual_times = scheduled->flags & FrameTimingRecord::kHasVirtualTimes;
    times.effect_start = virtual_times ? scheduled->virtual_start : scheduled->time;
    times.effect_length = virtual_times ? scheduled->virtual_duration : scheduled->duration;
    times.time = scheduled->time;
    if (times.rate < 0) times.effect_start -= scheduled->duration;
  }
  frame.current_time = static_cast<int32_t>(times.time);
  times.time_base = globals.time_base;
  times.record_size = EffectFrameParams::kTimingBytes;
  times.flags = EffectFrameParams::kHasEffectTimes;
}

// The slot for the frame: the current one for another band of the same frame and sources, else a free one
// with a new list.
ResultCode ChooseSlot(GenericEffectGlobals& globals, DecompressParamBlock& params,
                      GenericEffectFrame& frame) {
  GenericEffectSlot* current = globals.current;
  const int32_t number = frame.params.frame_number;
  if (current && current->seed == params.source_seed && number == globals.last_frame_number) {
    frame.slot = current;
    return ResultOK;
  }
  GenericEffectSlot* free = nullptr;
  for (GenericEffectSlot& slot : globals.slots) {
    if (slot.use_count == 0) {
      free = &slot;
      break;
    }
  }
  if (!free) return ErrNoFreeSourceSlot;
  frame.slot = free;
  globals.current = nullptr;
  if (const ResultCode error = GenericEffectLoadSources(*free, params.data, params.sources)) return error;
  free->seed = params.source_seed;
  globals.last_frame_number = number;
  globals.current = free;
  return ResultOK;
}

// Brings every source of the top level to the frame's time and into the form that the target asked for.
ResultCode BringSources(DecompressParamBlock& params, GenericEffectFrame& frame) {
  for (EffectSourceRecord* record = frame.slot->records; record; record = record->next) {
    if (!record->entry) return ErrBadParameter;
    if (params.scheduled_time) return ErrCannotSchedule;
    if (record->effect_type) return ErrBadParameter;  // Nested effects are listed, not drawn.
    SourceDataEntry& entry = *record->entry;
    bool is_new = false;
    if (entry.sample_queue && !GenericEffectFindSourceSample(entry, *record, frame.current_time, is_new))
      return ErrBadParameter;
    if (!is_new && entry.description != entry.original_description) continue;
    if (record->wanted) {
      if (entry.convert) {
        if (const ResultCode error = entry.convert(entry.convert_reference, 0, record->wanted, 0, 0, 0, 0, 0))
          return error;
      }
    } else {
      params.conditions = ~uint32_t{0};  // The target must take the sources in anew.
    }
  }
  return ResultOK;
}

ResultCode Prepare(GenericEffectGlobals& globals, DecompressParamBlock& params, GenericEffectFrame& frame) {
  EffectFrameParams& times = frame.params;
  if (times.frame_number != globals.last_frame_number) ++globals.frame_counter;
  for (int attempt = 0; attempt < kMaxBeginAttempts; ++attempt) {
    if (const ResultCode error = ChooseSlot(globals, params, frame)) return error;
    times.frame_duration = times.scale / kFramesPerSecond;
    times.asynchronous = 0;
    times.first_source = frame.slot->records;
    params.redraw_on_time_change = true;
    if (const ResultCode error = BringSources(params, frame)) return error;

    params.source_seed = static_cast<uint16_t>(params.source_seed + globals.frame_counter);
    globals.noted_seed = params.source_seed;
    if (const ResultCode error = EffectBeginCall(globals.target, &params, &times)) return error;
    if (params.source_seed == globals.noted_seed) return ResultOK;
    // The sources changed while the target began the frame.
    params.source_seed = static_cast<uint16_t>(globals.noted_seed);
    params.sources = globals.noted_sources;
    EffectCancelCall(globals.target, &times);
  }
  return ErrNoFreeSourceSlot;
}

// The description must lie whole in the frame's data.
bool HoldsDescription(const DecompressParamBlock& params) {
  int32_t size = params.buffer_size;
  if (size <= 0 && params.description && *params.description) size = (*params.description)->data_size;
  return size > 0 && HoldsAtomContainer(params.data, static_cast<size_t>(size));
}

ResultCode GenericEffectPrepareBand(GenericEffectGlobals& globals, DecompressParamBlock* params,
                                    BandDrawRecord* band, uint32_t) {
  if (!params || !band || !band->frame_record) return ErrBadParameter;
  auto& frame = *static_cast<GenericEffectFrame*>(band->frame_record);
  frame.slot = nullptr;
  if (params->scheduled_time && params->final_port != params->port) return ErrCannotSchedule;
  frame.params.frame_number = params->frame_number;
  TakeFrameTimes(globals, *params, frame);
  if (!params->sources || !params->data) return ErrNoEffectSources;
  if (!HoldsDescription(*params)) return ErrMalformedAtom;
  const ResultCode result = Prepare(globals, *params, frame);
  // Counted even after a failure: FinishBand comes all the same, and releases it.
  if (frame.slot) ++frame.slot->use_count;
  return result;
}

ResultCode GenericEffectRenderBand(GenericEffectGlobals& globals, BandDrawRecord* band) {
  if (!band || !band->frame_record) return ErrBadParameter;
  auto& frame = *static_cast<GenericEffectFrame*>(band->frame_record);
  if (!frame.slot) {
    EffectCancelCall(globals.target, &frame.params);
    return ErrBadParameter;
  }
  for (const EffectSourceRecord* record = frame.slot->records; record; record = record->next) {
    if (!record->entry || !record->entry->data) {
      EffectCancelCall(globals.target, &frame.params);
      return ResultOK;
    }
  }
  // The target's failure to draw is answered, or a frame that was never drawn would count as shown.
  return EffectRenderCall(globals.target, &frame.params);
}

ResultCode GenericEffectFinishBand(GenericEffectGlobals&, BandDrawRecord* band) {
  if (!band || !band->frame_record) return ErrBadParameter;
  auto& frame = *static_cast<GenericEffectFrame*>(band->frame_record);
  if (frame.slot && frame.slot->use_count > 0) --frame.slot->use_count;
  frame.slot = nullptr;
  return ResultOK;
}

// A nested effect cannot be converted. The target keeps and frees `wanted`; the record keeps a copy.
ResultCode GenericEffectConvertEffectSource(GenericEffectGlobals&, EffectSourceRecord* record,
                                            ImageDescHandle wanted) {
  if (!record || record->effect_type || !record->entry || !wanted) return ErrBadParameter;
  const SourceDataEntry& entry = *record->entry;
  if (entry.convert) {
    if (const ResultCode error = entry.convert(entry.convert_reference, 0, wanted, 0, 0, 0, 0, 0))
      return error;
  }
  Handle copy = reinterpret_cast<Handle>(wanted);
  const ResultCode result = DuplicateMovableBlock(&copy);
  if (!result) {
    FreeMovableBlock(record->wanted);
    record->wanted = HandleOf<ImageDescRecord>(copy);
  }
  return result;
}

bool GenericEffectSupportsSelector(GenericEffectGlobals& globals, int16_t selector);

using namespace ImageCodecCalls;
using namespace BaseCodecCalls;
using namespace EffectCalls;

// clang-format off
constexpr auto kSelectors = MakeSelectorTable(
    Refuse(kFirstGeneric, kRegister),
    Serve<DelegatingAssignTarget<GenericEffectGlobals>>(kAssignTarget),
    Serve<ComponentVersion30012>(kVersion),
    Serve<GenericEffectSupportsSelector>(kSupportsSelector),
    Serve<GenericEffectClose>(kClose),
    Serve<GenericEffectOpen>(kOpen),

    Refuse(kDescribeCodec, kLastImageCodecCall),
    Serve<GenericEffectDescribeCodec>(kDescribeCodec),
    Delegate(kCheckDecompressRequest, kDecompressBand),
    Serve<DelegateIsSequenceBusy<GenericEffectGlobals>>(kIsSequenceBusy),
    Serve<GenericEffectMeasureCompressedImage>(kMeasureCompressedImage),
    Serve<GenericEffectAttachTimeBase>(kAttachTimeBase),
    Serve<GenericEffectNoteSourceChange>(kNoteSourceChange),
    Serve<CodecUnimplemented>(0x1B, 0x20),
    Serve<CodecUnimplemented>(0x24, 0x24),
    Delegate(0x25, kLastImageCodecCall),

    Serve<GenericEffectNegotiateDestination>(kNegotiateDestination),
    Serve<GenericEffectInitialize>(kInitialize),
    Serve<GenericEffectPrepareBand>(kPrepareBand),
    Serve<GenericEffectRenderBand>(kRenderBand),
    Serve<GenericEffectFinishBand>(kFinishBand),
    Serve<NoOpHandler>(kLockForQueue),
    Serve<NoOpHandler>(kUnlockAfterQueue),

    Refuse(kSetup, kEffectFrameRate),
    Serve<GenericEffectConvertEffectSource>(kConvertEffectSource));
// clang-format on

bool GenericEffectSupportsSelector(GenericEffectGlobals& globals, int16_t selector) {
  return Supports(kSelectors, selector, globals.delegate);
}

}  // namespace

FERROLINK_EXPORT Slot GenericEffectPlaybackComponentDispatch(ComponentCallBlock* call, void* storage) {
  return Dispatch(kSelectors, call, storage, &GenericEffectGlobals::delegate);
}

}  // namespace ferrolink::effects
