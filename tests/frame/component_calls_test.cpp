#include "frame/component_calls.h"

#include <gtest/gtest.h>

#include <functional>

#include "host/components/host_component.h"
#include "tests/support/host.h"

namespace ferrolink {
namespace {

// Keeps the block of the last call it was sent, and refuses every call as a component that lacks it would.
struct Recorder : host::HostComponent {
  static constexpr auto Methods() { return std::array<host::MethodEntry, 0>{}; }
  Slot Unserved(ComponentCallBlock& call) {
    received = call;
    return ErrBadSelector;
  }
  ComponentCallBlock received = {};
};
const Component kRecorder = host::RegisterHostComponent<Recorder>("test"_tag, "rcrd"_tag, "");

// Each routine reaches the callee with flags 0, its selector, four bytes for each parameter and the
// parameters in call order; the callee's refusal comes back whole.
TEST(ComponentCalls, BlocksCarryTheSelectorCountAndParametersInOrder) {
  host::UniqueInstance instance;
  ASSERT_EQ(host::OpenComponentChecked(kRecorder, host::Out(instance)), ResultOK);
  const ComponentInstance callee = instance.get();
  const auto& received = static_cast<Recorder*>(host::InstanceStorage(callee))->received;

  uint8_t buffer[4] = {};
  const Wide64 offset = 0;
  ActionEventRecord event = {};
  const SoundSourceId sources[2] = {};
  const struct {
    int16_t selector;
    uint8_t bytes;
    std::vector<Slot> first_parameters;
    std::function<ResultCode()> call;
  } kCases[] = {
      {0x08, 0, {}, [&] { return DataHandlerOpenReading(callee); }},
      {0x0D, 0, {}, [&] { return DataHandlerGiveTime(callee); }},
      {0x03, 0, {}, [&] { return BlenderDrawCall(callee); }},
      {0x80, 4, {128}, [&] { return BlenderSetLevelCall(callee, 128); }},
      {0x523,
       32,
       {6, 2, 0, ToSlot(buffer), 36},
       [&] { return MediaHandlerSetInputValueCall(callee, 6, 2, nullptr, buffer, 36, nullptr, 0, 0); }},
      {0x0E,
       24,
       {ToSlot(buffer), 7, 9, 0, 0, 0},
       [&] { return DataHandlerQueueRead(callee, buffer, 7, 9, 0, 0, nullptr); }},
      {0x35,
       20,
       {ToSlot(buffer), 9, ToSlot(&offset), 0, 5},
       [&] { return DataHandlerReadLater(callee, buffer, 9, &offset, nullptr, 5); }},
      {0x3A, 12, {0, 0, 5}, [&] { return DataHandlerFileSizeLater(callee, nullptr, nullptr, 5); }},
      {0x111,
       20,
       {0, 30, 600, 0, 1800},
       [&] { return DataHandlerAssignTimeHints(callee, 0, 30, 600, 0, 1800); }},
      {-9, 16, {0, 0, ToSlot(&event), 0}, [&] { return ComponentSendActionCall(callee, 0, 0, &event, 0); }},
      {0x101,
       20,
       {ToSlot(buffer), 0, 3},
       [&] { return CurvePointAtLengthCall(callee, buffer, 0, 3, nullptr, nullptr); }},
      {0x103,
       12,
       {ToSlot(buffer), 0},
       [&] { return GetInfoOrPointCountCall(callee, static_cast<const uint8_t*>(buffer), 0u, nullptr); }},
      {0x103,
       12,
       {0, "cmfa"_tag, ToSlot(buffer)},
       [&] { return GetInfoOrPointCountCall(callee, SoundSourceId{}, "cmfa"_tag, buffer); }},
      {0x106, 8, {2, ToSlot(sources)}, [&] { return SourceHaltSourceCall(callee, 2, sources); }},
      {0x303, 8, {}, [&] { return EffectConvertEffectSourceCall(callee, nullptr, nullptr); }},
      {0x10,
       36,
       {0, "hndl"_tag, 0, 0, 0, 4, 0, 0x10},
       [&] {
         return ImporterImportFromReferenceCall(callee, nullptr, "hndl"_tag, nullptr, nullptr, nullptr, 4,
                                                nullptr, 0x10, nullptr);
       }},
      {0x01,
       16,
       {0, "alis"_tag, 4, 0},
       [&] { return DecompressOrParseCall(callee, Handle{}, "alis"_tag, uint32_t{4}, Slot{0}); }},
      {0x07, 4, {7}, [&] { return BusyOrDescriptionCall(callee, SequenceId{7}); }},
      {0x526, 16, {3}, [&] { return MediaHandlerGetSampleDataCall(callee, 3, nullptr, nullptr, nullptr); }},
      {0x29,
       12,
       {0, "url "_tag, 0},
       [&] { return DataHandlerAssignReferenceWithAnchor(callee, nullptr, "url "_tag, nullptr); }},
  };
  for (const auto& [selector, bytes, first_parameters, call] : kCases) {
    SCOPED_TRACE(selector);
    EXPECT_EQ(static_cast<uint32_t>(call()), 0x80008002u);
    EXPECT_EQ(received.flags, 0);
    EXPECT_EQ(received.selector, selector);
    EXPECT_EQ(received.parameter_bytes, bytes);
    for (size_t i = 0; i < first_parameters.size(); ++i)
      EXPECT_EQ(received.parameters[i], first_parameters[i]);
  }
}

// Callers outside the library know the calls by number, so each must have exactly the selector of its
// interface.
TEST(ComponentCalls, HaveTheSelectorsOfTheirInterfaces) {
  using namespace ImageCodecCalls;
  using namespace BaseCodecCalls;
  const std::pair<int16_t, int16_t> cases[] = {
      {kOpen, -1},
      {kClose, -2},
      {kSupportsSelector, -3},
      {kVersion, -4},
      {kRegister, -5},
      {kAssignTarget, -6},
      {kSendActionEvent, -9},
      {kDescribeCodec, 0x00},
      {kEstimateCompressTime, 0x01},
      {kWorstCaseCompressedSize, 0x02},
      {kCheckCompressRequest, 0x03},
      {kCompressBand, 0x04},
      {kCheckDecompressRequest, 0x05},
      {kDecompressBand, 0x06},
      {kIsSequenceBusy, 0x07},
      {kMeasureCompressedImage, 0x08},
      {kMeasureSimilarity, 0x09},
      {kCropCompressedData, 0x0A},
      {kCompareDescriptions, 0x10},
      {kProbePoint, 0x13},
      {kWorstCaseSizeWithSources, 0x16},
      {kAttachTimeBase, 0x17},
      {kNoteSourceChange, 0x18},
      {kProbePointWithFlags, 0x23},
      {kNegotiateDestination, 0x200},
      {kInitialize, 0x201},
      {kPrepareBand, 0x202},
      {kRenderBand, 0x203},
      {kFinishBand, 0x204},
      {kLockForQueue, 0x205},
      {kUnlockAfterQueue, 0x206},
      {EffectCalls::kSetup, 0x300},
      {EffectCalls::kBegin, 0x301},
      {EffectCalls::kDrawEffectFrame, 0x302},
      {EffectCalls::kConvertEffectSource, 0x303},
      {EffectCalls::kCancel, 0x304},
      {EffectCalls::kEffectFrameRate, 0x305},
  };
  for (const auto& [call, selector] : cases) EXPECT_EQ(call, selector);
}

}  // namespace
}  // namespace ferrolink
