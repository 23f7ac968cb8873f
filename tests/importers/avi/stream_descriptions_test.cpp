#include <gtest/gtest.h>

#include "host/imaging/descriptions.h"
#include "importers/avi/timing.h"
#include "tests/support/avi_files.h"

namespace ferrolink::avi {
namespace {

using test::AVIFile;
using test::AVIStream;
using test::Bytes;

// The main header's frame period holds unless it gives 500 frames a second or more, which no real file has:
// then the stream header's rate is taken.
TEST(AVIStreamDescriptions, TakeTheStreamRateOnlyOverAnImplausibleHeader) {
  const struct {
    uint32_t microseconds_per_frame;
    int32_t scale, frame_duration;
    uint32_t microseconds;
  } kCases[] = {
      {10000, 600, 6, 10000},       // 100 a second.
      {2001, 1000000, 2001, 2001},  // 499 a second, not a common rate.
      {2000, 600, 24, 40000},       // 500 a second: the stream's 25 stand.
  };
  for (const auto& [microseconds_per_frame, scale, frame_duration, microseconds] : kCases) {
    const VideoTiming timing = AVIVideoTiming({microseconds_per_frame, 1, 25, 100});
    EXPECT_EQ(std::tuple(timing.time_scale, timing.frame_duration, timing.microseconds_per_frame),
              std::tuple(scale, frame_duration, microseconds))
        << microseconds_per_frame;
  }
}

// A wave format of 16 bytes, without its extra size, is enough, and one that names no channels has one.
TEST(AVIStreamDescriptions, TakeTheShortestWaveFormat) {
  for (const uint16_t channels : {0, 1, 2}) {
    Bytes format = test::SoundFormat(1, channels, 8000, 16, 16000 * std::max<uint16_t>(channels, 1), 2);
    format.resize(16);
    AVIFile file;
    file.streams = {AVIStream{"auds"_tag, 0, 1, 8000, 4, format}};
    file.chunks = {{"00wb"_tag, Bytes(16, 0)}};
    const test::ImportedAVI imported = test::ImportAVI(file.Build());
    ASSERT_EQ(imported.status, ResultOK) << channels;
    ASSERT_NE(imported.Sound(), nullptr) << channels;
    const auto record = host::FirstDescription<SoundDescRecord>(imported.Sound());
    EXPECT_EQ(std::tuple(record.format, record.channels, record.bits_per_sample, record.sample_rate),
              std::tuple(kSoundLittle16, std::max<int16_t>(channels, 1), 16, 8000U << 16))
        << channels;
  }
}

}  // namespace
}  // namespace ferrolink::avi
