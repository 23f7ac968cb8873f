// The tween media handler. Its track draws nothing: it sends in-between values to the inputs of other tracks.
#include "frame/guards.h"
#include "frame/instance.h"
#include "frame/media_handlers.h"
#include "frame/selector_table.h"
#include "frame/shared_handlers.h"
#include "media/tween/outputs.h"
#include "media/tween/playing.h"

namespace ferrolink::tween {
namespace {

using namespace MediaHandlerCalls;

constexpr uint32_t kHandlerVersion = 0x0002000B;
constexpr uint32_t kCapabilities = 0x2C0;  // Only the host knows what the bits mean.
constexpr int16_t kNameListId = -19150;
constexpr FourCharTag kCanStepCharacteristic = "step"_tag;
constexpr size_t kDescriptionFields = 2;  // The version and the compression.

ResultCode TweenOpen(void*, ComponentInstance self) {
  auto* globals = NewInstanceStorage<TweenGlobals>(self);
  if (!globals) return LastMemoryError();
  // Until a target is assigned, the instance is its own.
  globals->self = globals->target = self;
  globals->delegate = OpenFirstComponent(kMediaHandlerType, kGenericMediaType);
  return globals->delegate ? DelegatingAssignTarget(*globals, self) : ErrNoBaseComponent;
}

// Copes with an instance that was opened in part: without storage there is nothing to release.
ResultCode TweenClose(TweenGlobals* globals) {
  if (!globals) return ResultOK;
  ReleaseInstance(globals->delegate);
  // Goes before the sample blocks, since the runners that it destroys were made from atoms of the
  // sample.
  FreeOutputs(*globals);
  FreeFixedBlock(globals->unpacked_sample);
  FreeBlock(globals->sample_data);
  FreeBlock(globals->sample_description);
  FreeFixedBlock(globals);
  return ResultOK;
}

ResultCode TweenInitialize(TweenGlobals& globals, MediaInitRecord* init) {
  if (!init) return ErrBadParameter;
  TweenChangeActiveState(globals, false);
  globals.media = init->media;
  globals.track = init->track;
  globals.movie = init->movie;
  // No values have been sent yet, so there is no time for them.
  globals.last_time = kNoTime;
  MediaHandlerSetCapabilitiesCall(globals.delegate, kCapabilities, kCapabilities);
  // A block from an earlier initialization is kept, so calling this twice makes no second pair.
  // When the second allocation fails, the first block stays in the globals, and `TweenClose` frees
  // it.
  for (Handle* block : {&globals.sample_data, &globals.sample_description}) {
    if (!*block) *block = NewMovableBlock(0);
    if (!*block) return LastMemoryError();
  }
  return ResultOK;
}

// Hands out the status stored in the globals. The call itself succeeds even when that status is an
// error, and a null pointer is accepted.
ResultCode TweenReportStatus(TweenGlobals& globals, int32_t* status) {
  if (status) *status = globals.idle_status;
  return ResultOK;
}

ResultCode TweenReportsCharacteristic(TweenGlobals& globals, FourCharTag characteristic, bool* has) {
  if (!has) return ErrBadParameter;
  *has = false;
  // The delegate's result is ignored: if it writes no answer, the false set before stands. The
  // step characteristic is decided after this call, so that the delegate cannot turn it off.
  MediaHandlerReportsCharacteristicCall(globals.delegate, characteristic, has);
  if (characteristic == kCanStepCharacteristic) *has = true;
  return ResultOK;
}

ResultCode TweenReportName(TweenGlobals& globals, uint8_t* name, uint32_t, int32_t* number) {
  return ReportMediaName(globals.self, kNameListId, name, number);
}

// Records the segment and does nothing else: no value is sent or withdrawn from here.
ResultCode TweenLimitActiveSegment(TweenGlobals& globals, TimeValue start, TimeValue duration) {
  globals.segment_start = start;
  globals.segment_duration = duration;
  return ResultOK;
}

// Serves both directions in the table, since swapping the bytes of a field a second time restores
// it.
ResultCode TweenFlipSampleDescription(void*, Handle description) {
  FlipDescriptionFields(description, kDescriptionFields);
  return ResultOK;
}

// Declared ahead because the table names this function, while its body reads the table.
bool TweenSupportsSelector(TweenGlobals& globals, int16_t selector);

// clang-format off
constexpr auto kSelectors = MakeSelectorTable(
    Serve<DelegatingAssignTarget<TweenGlobals>>(kAssignTarget),
    Serve<ComponentVersion<kHandlerVersion>>(kVersion),
    Serve<TweenSupportsSelector>(kSupportsSelector),
    Serve<TweenClose>(kClose),
    Serve<TweenOpen>(kOpen),

    Serve<TweenInitialize>(kInitialize),
    Serve<TweenIdle>(kIdle),
    Serve<TweenChangeActiveState>(kChangeActiveState),
    Serve<TweenReportStatus>(kReportStatus),
    Serve<TweenReportsCharacteristic>(kReportsCharacteristic),
    Serve<TweenReportName>(kReportName),
    Serve<TweenLimitActiveSegment>(kLimitActiveSegment),
    Serve<TweenNextInterestingTime>(kNextInterestingTime),
    Serve<TweenNoteTrackReferences>(kNoteTrackReferences),
    Serve<TweenFlipSampleDescription>(kFlipSampleDescription),
    Serve<TweenFlipSampleDescription>(kFlipSampleDescriptionBack));
// clang-format on

bool TweenSupportsSelector(TweenGlobals& globals, int16_t selector) {
  // The delegate is passed along so that selectors absent from the table can be answered for as
  // well.
  return Supports(kSelectors, selector, globals.delegate);
}

}  // namespace

// The member pointer shows the dispatcher where the storage keeps the delegate. Selectors are
// matched against the same table that `TweenSupportsSelector` consults, so a handler added there
// is covered by both.
FERROLINK_EXPORT Slot TweenComponentDispatch(ComponentCallBlock* call, void* storage) {
  return Dispatch(kSelectors, call, storage, &TweenGlobals::delegate);
}

}  // namespace ferrolink::tween
