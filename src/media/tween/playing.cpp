/*
 * Plays tween media at the movie's time. An idle loads the sample that covers the time, unless it
 * is loaded already, and sends the values for the offset into it. A non-zero `sample_number` marks
 * a loaded sample, and `last_time` the time already played, so a repeated time sends nothing. A
 * change of track references finds the outputs anew, rebuilds the runners of a loaded sample and
 * clears `last_time`, so that the next idle can send again even at the same time.
 */
#include "media/tween/playing.h"

#include <algorithm>

#include "frame/guards.h"
#include "frame/instance.h"
#include "frame/media_handlers.h"
#include "media/tween/outputs.h"

namespace ferrolink::tween {
namespace {

constexpr int32_t kStepsPerSecond = 30;

void ReleaseSample(TweenGlobals& globals) {
  DestroyRunners(globals);
  FreeFixedBlock(std::exchange(globals.unpacked_sample, nullptr));
  ResizeMovableBlock(globals.sample_data, 0);
  // Zero means that no sample is loaded. A load that fails leaves it so, and the next idle that
  // plays tries afresh.
  globals.sample_number = 0;
  globals.sample_status = ResultOK;
}

// Leaves a container as the sample, or fails.
ResultCode OpenSample(TweenGlobals& globals) {
  const BlockLock lock(globals.sample_data);
  const ByteSpan data(*globals.sample_data, MovableBlockSize(globals.sample_data));
  const FourCharTag compression = SampleCompression(globals.sample_description);
  if (compression == 0) return HoldsAtomContainer(data.data(), data.size()) ? ResultOK : ErrMalformedAtom;

  ComponentInstance decompressor = nullptr;
  ResultCode error = OpenFirstComponentChecked(kDataDecompressorType, compression, &decompressor);
  if (!error) error = UnpackAtomSample(decompressor, data, globals.unpacked_sample);
  ReleaseInstance(decompressor);
  return error;
}

ResultCode LoadSample(TweenGlobals& globals, TimeValue time) {
  ReleaseSample(globals);
  if (const ResultCode error = ReadMediaSample(globals.media, globals.sample_data, 0, nullptr, time,
                                               &globals.sample_time, &globals.sample_duration,
                                               globals.sample_description, nullptr, 0, nullptr, nullptr)) {
    return error;
  }
  if (const ResultCode error = OpenSample(globals)) return error;
  MediaSampleAtTime(globals.media, time, &globals.sample_number, nullptr, nullptr);
  // A failure to build is kept, not returned: the sample counts as loaded, and PlayAt still calls
  // SendValues before it reports the status.
  globals.sample_status = BuildRunners(globals);
  return ResultOK;
}

// The end is exclusive: a sample at 600 that lasts 300 covers 600 to 899.
bool SampleCovers(const TweenGlobals& globals, TimeValue time) {
  return globals.sample_number != 0 && time >= globals.sample_time &&
         time - globals.sample_time < globals.sample_duration;
}

TimeValue LastTimeOfSegment(const TweenGlobals& globals) {
  // The segment's end is exclusive, so a start of 100 and a duration of 50 give 149. The sum is
  // wide, so it cannot overflow before it is clamped.
  const Wide64 last = Wide64{globals.segment_start} + globals.segment_duration - 1;
  return MediaTimeForTrackTime(static_cast<TimeValue>(std::clamp<Wide64>(last, kNoTime, INT32_MAX)),
                               globals.track);
}

ResultCode PlayAt(TweenGlobals& globals, TimeValue time) {
  if (time == kNoTime) {
    WithdrawValues(globals);
    globals.last_time = kNoTime;
  }
  if (time == kNoTime || globals.output_count == 0 || !globals.active) {
    if (globals.sample_number != 0) ReleaseSample(globals);
    return ResultOK;
  }
  if (time == globals.last_time) return globals.sample_status;
  if (!SampleCovers(globals, time)) {
    if (const ResultCode error = LoadSample(globals, time)) return error;
  }
  const ResultCode sent = SendValues(globals, time - globals.sample_time);
  const ResultCode status = globals.sample_status;
  if (sent == ErrOutOfMemory || status == ErrOutOfMemory) {
    // What memory kept from being built or sent is tried again by the next idle, even at this time.
    if (status == ErrOutOfMemory) ReleaseSample(globals);
    return ErrOutOfMemory;
  }
  globals.last_time = time;
  return status;
}

}  // namespace

ResultCode TweenIdle(TweenGlobals& globals, TimeValue time, uint32_t flags) {
  if (flags & kIdleCheckOnly) return ResultOK;
  globals.idle_status = PlayAt(globals, flags & kIdleAtEnd ? LastTimeOfSegment(globals) : time);
  return globals.idle_status;
}

ResultCode TweenChangeActiveState(TweenGlobals& globals, bool active) {
  if (!active && globals.sample_number != 0) ReleaseSample(globals);
  globals.active = active;
  return ResultOK;
}

ResultCode TweenNoteTrackReferences(TweenGlobals& globals) {
  // An error here is held back until the runners, the track's flag and `last_time` have been
  // brought up to date.
  const ResultCode error = FindOutputs(globals);
  if (globals.sample_number != 0) globals.sample_status = BuildRunners(globals);
  SetTrackFlagMasked(globals.track, globals.output_count > 0 ? uint32_t{kTrackDrivesOthers} : 0,
                     kTrackDrivesOthers);
  globals.last_time = kNoTime;
  return error;
}

ResultCode TweenNextInterestingTime(TweenGlobals& globals, int16_t flags, TimeValue time, TimeValue* next,
                                    Fixed16 rate) {
  if (!next) return ErrBadParameter;
  // A time scale of 600 gives steps of 20. A scale below 30 gives steps of 1, not 0, by which the
  // code below could not divide.
  const Wide64 step = std::max(MediaTimeScale(globals.media) / kStepsPerSecond, 1);
  const Wide64 duration = MediaDuration(globals.media);
  Wide64 found = kNoTime;
  if (rate < 0) {
    // Taking one off first makes a time that lies on a step go back to the step before: with steps
    // of 20, 40 gives 20, and 45 gives 40.
    if (time > 0) found = std::min((time - 1) / step * step, duration);
  } else if (flags & kNotableTimeItself && time >= 0 && time <= duration && time % step == 0) {
    found = time;
  } else if (time < duration) {
    found = time < 0 ? 0 : std::min((time / step + 1) * step, duration);
  }
  *next = static_cast<TimeValue>(found);
  return ResultOK;
}

}  // namespace ferrolink::tween
