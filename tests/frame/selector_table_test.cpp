/*
 * Builds a small selector table in front of a delegate component and checks how calls are routed
 * through it. A call block goes to Dispatch, which unpacks the parameters for a handler, answers
 * by itself, passes the block to the delegate, or refuses it. Supports must tell the same story
 * without making the call, except that a delegate may claim a selector that the table refuses.
 */
#include "frame/selector_table.h"

#include <gtest/gtest.h>

#include <set>

#include "frame/shared_handlers.h"
#include "host/components/host_component.h"
#include "tests/support/host.h"

namespace ferrolink {
namespace {

using namespace ImageCodecCalls;

// Serves two calls, of which the table in front refuses one.
struct Back : host::HostComponent {
  // The answer depends on the parameter, so 41 coming back as 42 proves that the block reached the
  // delegate intact.
  ResultCode Busy(SequenceId sequence) { return static_cast<ResultCode>(sequence + 1); }
  ResultCode Fail() { return ErrAborted; }
  static constexpr auto Methods() {
    return std::array{host::Method<&Back::Busy>(kIsSequenceBusy), host::Method<&Back::Fail>(kCompressBand)};
  }
};
const Component kBack = host::RegisterHostComponent<Back>("test"_tag, "back"_tag, "");

struct Front {
  ComponentInstance delegate;
  Point16 point;
};

// A size of -2 selects the failure, so a single call tests both a negative parameter and a
// negative status.
ResultCode Probe(Front& front, ImageDescHandle, const uint8_t*, int32_t size, Point16 point, uint8_t* hit) {
  front.point = point;
  *hit = 1;
  return size == -2 ? ErrBadParameter : ResultOK;
}

// The refusal spans a range: kCompressBand is not named here, yet it is refused. The entry for
// kProbePoint still takes effect although that selector ends the range.
constexpr auto kTable = MakeSelectorTable(
    Refuse(kDescribeCodec, kProbePoint), Delegate(kIsSequenceBusy), Serve<Probe>(kProbePoint),
    Succeed(kAttachTimeBase), Serve<NoOpHandler>(BaseCodecCalls::kFinishBand),
    Serve<NoOpHandler>(kSupportsSelector), Serve<ComponentVersion30012>(kVersion));

TEST(SelectorTable, LayoutWordsFollowTheSignatures) {
  EXPECT_EQ(kTable.LookupSelector(kVersion).layout, 0xF0u);
  EXPECT_EQ(kTable.LookupSelector(kSupportsSelector).layout, 0x2F0u);
  EXPECT_EQ(kTable.LookupSelector(BaseCodecCalls::kFinishBand).layout, 0x3BF0u);
  // Five parameters of four bytes each set five pairs of bits above the 0xF0 that kVersion has:
  // 0x3FF00 + 0xF0 = 0x3FFF0. A refused selector has no layout.
  EXPECT_EQ(kTable.LookupSelector(kProbePoint).layout, 0x3FFF0u);
  EXPECT_EQ(kTable.LookupSelector(kCompressBand).layout, 0u);
}

TEST(SelectorTable, ParametersReachTheHandlerAndItsStatusIsSignExtended) {
  Front front = {};
  uint8_t hit = 0;
  ComponentCallBlock call = kProbePoint.Block(nullptr, nullptr, -2, Point16{-3, 7}, &hit);
  EXPECT_EQ(call.parameter_bytes, 20);
  // A point travels as one word with v in the low half: -3 is 0xFFFD and 7 lies above it.
  EXPECT_EQ(static_cast<uint32_t>(call.parameters[3]), 0x0007FFFDu);
  // ErrBadParameter is -50, which is 0xFFFFFFCE once extended to 32 bits.
  EXPECT_EQ(static_cast<uint32_t>(Dispatch(kTable, &call, &front)), 0xFFFFFFCEu);
  EXPECT_EQ(front.point.v, -3);
  EXPECT_EQ(front.point.h, 7);
  EXPECT_EQ(hit, 1);
}

TEST(SelectorTable, EachOutcomeWithAndWithoutADelegate) {
  const host::UniqueInstance back = test::Open("test"_tag, "back"_tag);
  Front front = {back.get()};
  constexpr uint32_t kRefused = 0x80008002;
  const struct {
    int16_t selector;
    uint32_t alone, delegating;
    bool supported_alone, supported_delegating;
  } cases[] = {
      {kVersion, 0x30012, 0x30012, true, true},
      {kAttachTimeBase, 0, 0, true, true},
      {kIsSequenceBusy, kRefused, 42, false, true},
      {kCompressBand, kRefused, kRefused, false, true},  // Refused, yet the delegate speaks for it.
      {INT16_MIN, kRefused, kRefused, false, false},
      {INT16_MAX, kRefused, kRefused, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector);
    ComponentCallBlock call = ComponentCall<uint32_t(int)>{c.selector}.Block(41);
    EXPECT_EQ(static_cast<uint32_t>(Dispatch(kTable, &call, &front)), c.alone);
    // For kCompressBand the delegate would answer ErrAborted, so kRefused here shows that it was
    // never asked.
    EXPECT_EQ(static_cast<uint32_t>(Dispatch(kTable, &call, &front, &Front::delegate)), c.delegating);
    EXPECT_EQ(Supports(kTable, c.selector), c.supported_alone);
    EXPECT_EQ(Supports(kTable, c.selector, back.get()), c.supported_delegating);
  }
  // Without storage there is no delegate to be read, and the call must end in an error before
  // that.
  ComponentCallBlock busy = kIsSequenceBusy.Block(0);
  EXPECT_EQ(Dispatch(kTable, &busy, nullptr, &Front::delegate), ErrNoComponent);
}

// Of all 65536 selectors, only those that the table serves or answers are supported; every other goes to
// the delegate or is refused.
TEST(SelectorTable, OnlyTheNamedSelectorsAreSupported) {
  const std::set<int> answered = {kProbePoint, kAttachTimeBase, BaseCodecCalls::kFinishBand,
                                  kSupportsSelector, kVersion};
  int wrong = 0;
  // The counter is an int because an int16_t could never pass INT16_MAX to end the loop.
  for (int selector = INT16_MIN; selector <= INT16_MAX; ++selector) {
    wrong += Supports(kTable, static_cast<int16_t>(selector)) != answered.contains(selector);
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace ferrolink
