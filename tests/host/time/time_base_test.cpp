/*
 * Tests the conversion of times between scales and the reading of a time base's time and rate.
 */
#include "host/time/time_base.h"

#include <gtest/gtest.h>

namespace ferrolink::host {
namespace {

TEST(Time, ScalesExactlyAndDownwards) {
  // 1001 * 600 / 30000 is 20.02 and gives 20; -1 * 30 / 600 is -0.05 and gives -1, rounded down,
  // not towards zero. The third product needs more than 64 bits, results out of range stop at the
  // limits, and a scale of 0 gives 0.
  const struct {
    int64_t value;
    int32_t from, to;
    int64_t expected;
  } kCases[] = {{1001, 30000, 600, 20},
                {-1, 600, 30, -1},
                {int64_t{3} << 60, 3 << 29, 1 << 30, int64_t{1} << 61},
                {INT64_MAX / 2, 1, 3, INT64_MAX},
                {INT64_MIN / 2, 1, 3, INT64_MIN},
                {5, 0, 600, 0}};
  for (const auto& [value, from, to, expected] : kCases) {
    TimeStampRecord time = {value, from};
    ConvertTimeRecordScale(&time, to);
    EXPECT_EQ(int64_t{time.value}, expected) << value;
  }
}

TEST(Time, ATimeBaseIsReadInAnyScale) {
  TimeBaseRecord clock = {.value = 900, .scale = 600, .rate = -kFixedOne};
  TimeStampRecord time;
  // 900 units of 600 are 1.5 seconds, or 45 units of 30.
  EXPECT_EQ(ReadTimeBaseTime(&clock, 30, &time), 45);
  EXPECT_TRUE(time.value == 45 && time.scale == 30 && time.base == &clock);
  EXPECT_EQ(ReadTimeBaseRate(&clock), -kFixedOne);
  EXPECT_EQ(ReadTimeBaseTime(nullptr, 30, nullptr), 0);
}

}  // namespace
}  // namespace ferrolink::host
