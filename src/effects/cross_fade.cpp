// The cross fade does no pixel work of its own: the blender mixes the sources that the generic effect
// hands over, and this keeps the level and one record for each frame between Begin and its drawing.
#include "effects/cross_fade.h"

#include "frame/instance.h"
#include "frame/own_resources.h"
#include "frame/selector_table.h"
#include "frame/shared_handlers.h"

namespace ferrolink::effects {
namespace {

// Turns the effect calls of the generic effect into calls on a blender component. Beginning a
// frame attaches sources that changed, works out the blend level from the effect's tween and
// stores it in a record taken from a free list. Drawing finds that record through the frame's
// reference, sets the level and has the blender draw. Drawing and cancelling both give the record
// back, so a frame begun with success needs one of them. Destination, sources and tween are shared
// by the whole instance; only the level belongs to a frame.
constexpr int16_t kCodecInfoResource = -19098;
constexpr Fixed16 kFrameRate = 30 * kFixedOne;
constexpr int kBlendedSources = 2;

// Accepts null storage, and frees the globals last because everything else released here is
// reached through them.
ResultCode DissolveClose(DissolveGlobals* globals) {
  if (!globals) return ResultOK;
  DisposeEffectTween(globals->percent);
  DisposeEffectParameters(globals->description);
  ReleaseInstance(globals->blender);
  ReleaseInstance(globals->delegate);
  DisposeQueueHeader(&globals->queue);
  FreeFixedBlock(globals);
  return ResultOK;
}

ResultCode DissolveAssignTarget(DissolveGlobals& globals, ComponentInstance target) {
  globals.target = target;
  ComponentAssignTargetCall(globals.delegate, target);
  if (globals.blender) ComponentAssignTargetCall(globals.blender, target);
  return ResultOK;
}

ResultCode DissolveOpen(void*, ComponentInstance self) {
  auto* globals = NewInstanceStorage<DissolveGlobals>(self);
  if (!globals) return LastMemoryError();
  globals->self = globals->target = self;
  InitQueueHeader(&globals->queue);
  // Chains the records in array order; the last one's null link marks the end of the free list.
  for (int i = 0; i < kCrossFadeFrames; ++i) {
    globals->frames[i].next_free = i + 1 < kCrossFadeFrames ? &globals->frames[i + 1] : nullptr;
  }
  globals->free = &globals->frames[0];
  // On an error the components opened so far stay in the globals, where DissolveClose releases
  // them.
  if (const ResultCode error =
          OpenFirstComponentChecked(kImageDecompressorType, kGenericEffectSubtype, &globals->delegate))
    return error;
  if (const ResultCode error = OpenFirstComponentChecked(kBlenderType, kBlenderSubtype, &globals->blender))
    return error;
  return DissolveAssignTarget(*globals, self);
}

ResultCode DissolveDescribeCodec(DissolveGlobals& globals, CodecInfoRecord* info) {
  return LoadCodecInfo(globals.self, kCodecInfoResource, info);
}

ResultCode DissolveSetup(DissolveGlobals& globals, DecompressParamBlock* params) {
  return StatusOf(BlenderSetupCall(globals.blender, params));
}

ResultCode DissolveEffectFrameRate(DissolveGlobals&, Slot, Fixed16* rate) {
  if (rate) *rate = kFrameRate;
  return ResultOK;
}

// The record of a frame that this instance began, or null.
DissolveFrame* FrameOf(DissolveGlobals& globals, const EffectFrameParams* frame) {
  if (!frame) return nullptr;
  for (DissolveFrame& record : globals.frames) {
    // An address match is not enough: a failed begin also leaves a reference to a record, but one
    // that was never queued.
    if (ToSlot(&record) == frame->reference) return record.queued ? &record : nullptr;
  }
  return nullptr;
}

// Puts the record at the head of the free list, so the next begin takes this same one.
void Release(DissolveGlobals& globals, DissolveFrame& record) {
  if (record.queued) DequeueElement(&record.link, &globals.queue);
  record.queued = 0;
  record.next_free = globals.free;
  globals.free = &record;
}

// Gives the blender the frame's first two sources; a source that is not ready has the sequence redraw.
ResultCode AttachSources(DissolveGlobals& globals, DecompressParamBlock& params,
                         const EffectFrameParams& frame, ResultCode& so_far) {
  EffectSourceRecord* record = frame.first_source;
  int attached = 0;
  for (; record && attached < kBlendedSources; record = record->next, ++attached) {
    const int32_t answer = BlenderAttachSourceCall(globals.blender, attached, record);
    so_far = answer < 0 ? StatusOf(answer) : ResultOK;
    if (answer > 0) {
      if (params.matrix) {
        // Works on a copy: the first call moves the matrix and the second restores it, so the
        // sequence sees two changes but ends with its old matrix.
        Matrix3x3 matrix = *params.matrix;
        matrix.a += kFixedOne;
        ChangeSequenceMatrix(params.sequence_id, &matrix);
        matrix.a -= kFixedOne;
        ChangeSequenceMatrix(params.sequence_id, &matrix);
      }
      // Leaves before last_seed is updated, so the next begin with this seed attaches the sources
      // again.
      return ErrNoFreeFrame;
    }
  }
  // The blender must not keep a source of an earlier list, which may be gone.
  for (; attached < kBlendedSources && !so_far; ++attached) {
    if (const ResultCode error = StatusOf(BlenderAttachSourceCall(globals.blender, attached, nullptr)))
      return error;
  }
  globals.last_seed = params.source_seed;
  return ResultOK;
}

ResultCode Begin(DissolveGlobals& globals, DecompressParamBlock& params, EffectFrameParams& frame,
                 DissolveFrame& record) {
  ResultCode so_far = ResultOK;
  // The generic effect sets every condition bit when a source without a wanted format has a new
  // sample, so this branch runs then too. Clearing last_seed makes the comparison below attach the
  // sources again for any seed but 0.
  if (params.conditions & kEffectDestinationChanges) {
    globals.last_seed = 0;
    if (const ResultCode error = StatusOf(
            BlenderSetDestinationCall(globals.blender, &params.destination, &params.destination_rect)))
      return error;
  }
  // The generic effect adds its frame counter to the seed, so a new frame number normally brings a
  // new seed, while a repeat of the same frame keeps the sources attached.
  if (params.source_seed != globals.last_seed) {
    if (const ResultCode error = AttachSources(globals, params, frame, so_far)) return error;
  }
  // The tween depends on the effect's length and description, so both are dropped when the frame
  // or length changes and rebuilt below.
  if (frame.frame_number != globals.frame_number || frame.effect_length != globals.effect_length) {
    DisposeEffectTween(globals.percent);
    DisposeEffectParameters(globals.description);
    globals.parameters_ready = 0;
    globals.frame_number = frame.frame_number;
    globals.effect_length = frame.effect_length;
  }
  if (!globals.parameters_ready) {
    if (const ResultCode error = CopyEffectDescription(globals.description, params)) return error;
    const uint32_t none = 0, full = kFixedOne;
    so_far = EvaluateEffectTween(globals.description, globals.percent, kEffectPercentAtom, 1, 4, kTweenFixed,
                                 {&none, &full}, frame.effect_length);
    // Set only on success, so a failed evaluation is tried again by the next begin.
    globals.parameters_ready = so_far == ResultOK;
  }
  // At a percentage of 0.5 the product is 127.5 and the level 127; at 1.0 it is 255.
  if (!so_far) {
    // The integer part of 255 x the percentage.
    record.level = FixedProduct(kFullBlendLevel << 16, EffectParameterAt(globals.percent, frame)) >> 16;
  }
  MarkStaleness(globals.description, params);
  return so_far;
}

ResultCode DissolveBegin(DissolveGlobals& globals, DecompressParamBlock* params, EffectFrameParams* frame) {
  if (!params || !frame) return ErrBadParameter;
  // Only looked at here; the record leaves the free list once Begin has succeeded.
  DissolveFrame* record = globals.free;
  // The list is empty when kCrossFadeFrames frames are begun and neither drawn nor cancelled.
  if (!record) return ErrNoFreeFrame;
  frame->reference = ToSlot(record);
  frame->asynchronous = 1;
  const ResultCode result = Begin(globals, *params, *frame, *record);
  // A frame that failed is never drawn or cancelled, so its record stays free.
  if (result) return result;
  globals.free = record->next_free;
  record->queued = 1;
  EnqueueElement(&record->link, &globals.queue);
  return ResultOK;
}

ResultCode DissolveDrawEffectFrame(DissolveGlobals& globals, EffectFrameParams* frame) {
  DissolveFrame* record = FrameOf(globals, frame);
  if (!record) return ResultOK;
  // Set just before drawing because the blender is shared, and other frames may have been begun
  // since this one.
  BlenderSetLevelCall(globals.blender, record->level);
  const ResultCode error = BlenderDrawCall(globals.blender);
  // Released even when drawing failed, or each failure would use up a record for good.
  Release(globals, *record);
  return error;
}

// The generic effect cancels and begins again when sources change during a begin, so this must
// free the record for the next attempt. An unknown frame is no error.
ResultCode DissolveCancel(DissolveGlobals& globals, EffectFrameParams* frame) {
  if (DissolveFrame* record = FrameOf(globals, frame)) Release(globals, *record);
  return ResultOK;
}

// Declared ahead because the table names this handler and its body reads the table.
bool DissolveSupportsSelector(DissolveGlobals& globals, int16_t selector);

using namespace EffectCalls;

// clang-format off
constexpr auto kSelectors = MakeSelectorTable(
    Serve<DissolveAssignTarget>(kAssignTarget),
    Serve<ComponentVersion30012>(kVersion),
    Serve<DissolveSupportsSelector>(kSupportsSelector),
    Serve<DissolveClose>(kClose),
    Serve<DissolveOpen>(kOpen),
    Serve<DissolveDescribeCodec>(ImageCodecCalls::kDescribeCodec),
    Serve<DissolveSetup>(kSetup),
    Serve<DissolveBegin>(kBegin),
    Serve<DissolveDrawEffectFrame>(kDrawEffectFrame),
    Serve<DissolveCancel>(kCancel),
    Serve<DissolveEffectFrameRate>(kEffectFrameRate));
// clang-format on

bool DissolveSupportsSelector(DissolveGlobals& globals, int16_t selector) {
  return Supports(kSelectors, selector, globals.delegate);
}

}  // namespace

FERROLINK_EXPORT Slot DissolveComponentDispatch(ComponentCallBlock* call, void* storage) {
  return Dispatch(kSelectors, call, storage, &DissolveGlobals::delegate);
}

}  // namespace ferrolink::effects
