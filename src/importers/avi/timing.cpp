#include "importers/avi/timing.h"

#include <algorithm>
#include <cmath>

namespace ferrolink::avi {
namespace {

constexpr uint32_t kMicroseconds = 1000000;
constexpr int32_t kCommonScale = 600;
constexpr int32_t kNTSCScale = 2997;
constexpr int32_t kNTSCFrameDuration = 100;
constexpr int32_t kNTSCHalfScale = 600;
constexpr int32_t kNTSCHalfFrameDuration = 40;
constexpr uint32_t kMaxRemainder = 100;      // Microseconds a second that a common rate may be off.
constexpr uint32_t kImplausibleRate = 500;   // Frames a second: the main header is wrong, not the stream.
constexpr double kTimeRange = 2147483648.0;  // 2^31
constexpr int32_t kFallbackFramesPerSecond = 15;

VideoTiming FromStreamHeader(const VideoClock& clock) {
  if (clock.stream_rate > 0 && clock.stream_scale > 0 && clock.stream_rate <= INT32_MAX &&
      clock.stream_scale <= INT32_MAX) {
    return {static_cast<int32_t>(clock.stream_rate), static_cast<int32_t>(clock.stream_scale),
            clock.microseconds_per_frame};
  }
  return {kCommonScale, kCommonScale / kFallbackFramesPerSecond, clock.microseconds_per_frame};
}

}  // namespace

VideoTiming AVIVideoTiming(const VideoClock& clock) {
  uint32_t period = clock.microseconds_per_frame;
  if (period == 33366 || period == 33367) return {kNTSCScale, kNTSCFrameDuration, period};
  if (period == 66666 || period == 66667) return {kNTSCHalfScale, kNTSCHalfFrameDuration, period};
  if (period == 0) return FromStreamHeader(clock);

  uint32_t rate = kMicroseconds / period;
  uint32_t remainder = kMicroseconds % period;
  const uint32_t stream_rate = clock.stream_rate;
  if (stream_rate != rate && rate >= kImplausibleRate && stream_rate > 0 && stream_rate <= kMicroseconds) {
    period = kMicroseconds / stream_rate;
    remainder = kMicroseconds % period;
    rate = stream_rate;
  }
  if (remainder < kMaxRemainder && rate > 0 && kCommonScale % rate == 0) {
    return {kCommonScale, kCommonScale / static_cast<int32_t>(rate), period};
  }
  const double factor = std::max(static_cast<double>(clock.total_frames) * period / kTimeRange, 1.0);
  // A frame count beyond the file's means could otherwise round a frame down to nothing, and a period of
  // more than 2^31 microseconds has no time value.
  const auto whole = [](double value) {
    return static_cast<int32_t>(std::clamp(value, 1.0, double{INT32_MAX}));
  };
  return {whole(kMicroseconds / factor), whole(period / factor), period};
}

}  // namespace ferrolink::avi
