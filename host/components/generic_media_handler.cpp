// The media handler behind all others: it fetches their samples, and answers what they have no use for.
#include <map>

#include "host/components/host_component.h"
#include "host/memory/memory.h"
#include "host/movies/playback.h"

namespace ferrolink::host {
namespace {

using namespace MediaHandlerCalls;

// The second parameter takes no part in deduction, so the pointer alone fixes the type and a
// constant such as ResultOK is converted to it.
template <class Value>
ResultCode Answer(Value* destination, std::type_identity_t<Value> value) {
  if (!destination) return ErrBadParameter;
  *destination = value;
  return ResultOK;
}

class GenericMediaHandler : public HostComponent {
 public:
  static constexpr auto Methods() {
    using Self = GenericMediaHandler;
    return std::array{
        Method<&Self::Initialize>(kInitialize),
        Method<&Self::GetSampleData>(kGetSampleData),
        Method<&Self::ReleaseSampleData>(kReleaseSampleData),
        Method<&Self::NextInterestingTime>(kNextInterestingTime),
        Method<&Self::SetCapabilities>(kSetCapabilities),
        Method<&Self::ReportCapabilities>(GenericMediaCalls::kReportCapabilities),
        Method<&Self::AssignDrawMode>(kAssignDrawMode),
        Method<&Self::ReportDrawMode>(GenericMediaCalls::kReportDrawMode),
        Method<&Self::ReportsCharacteristic>(kReportsCharacteristic),
        Method<&Self::ReportStatus>(kReportStatus),
        Method<&Self::SetInputValue>(kSetInputValue),
        Method<&Self::AssignClip>(kAssignClip),
        Method<&Self::Ignore>(kIdle),
        Method<&Self::Ignore>(kChangeActiveState),
        Method<&Self::Ignore>(kSetDrawingPort),
        Method<&Self::Ignore>(kResizeDisplay),
        Method<&Self::Ignore>(kAssignMatrix),
        Method<&Self::Ignore>(kGetDrawingFlags),
        Method<&Self::Ignore>(kAssignHints),
        Method<&Self::Ignore>(kLimitActiveSegment),
        Method<&Self::Ignore>(kMarkRegionStale),
        Method<&Self::Ignore>(kNoteTrackReferences),
        Method<&Self::Ignore>(kNotePropertyAtomChange),
        Method<&Self::Ignore>(kSetInputMap),
    };
  }

 private:
  // A sample may be asked for again before it is released.
  struct HeldSample {
    // GetSampleData hands out pointers into this vector. They survive the arrival of other
    // samples, because a map does not move its entries.
    std::vector<uint8_t> data;
    // Counts the GetSampleData calls not yet matched by a release; the entry goes when it falls to
    // 0.
    int holders = 0;
  };

  ResultCode Initialize(MediaInitRecord* init) {
    if (!init) return ErrBadParameter;
    media_ = init->media;
    return ResultOK;
  }

  // Lends out a sample's bytes, which stay valid until ReleaseSampleData has been called as often
  // as this succeeded for the same number. Asking twice for sample 5 reads it once and leaves 2
  // holders; the first release makes that 1, the second frees the bytes.
  ResultCode GetSampleData(int32_t number, uint8_t** data, uint32_t* size, int32_t* description_index) {
    if (!media_ || !data) return ErrBadParameter;
    *data = nullptr;
    const SampleTable& samples = MediaSamples(media_);
    // Sample numbers run from 1 up to and including the count, so 0 is refused. The caller's data
    // pointer is already null by now.
    if (number < 1 || number > samples.SampleCount()) return ErrTimeOutOfRange;
    const SampleRun sample = samples.Sample(number);
    if (!held_.contains(number)) {
      std::vector<uint8_t> bytes;
      if (!BeginAllocation()) return ErrOutOfMemory;
      // The bytes are read into a local vector, so that a failed read leaves no entry without
      // holders in the map, which a later call would take for a loaded sample.
      if (const ResultCode error = ReadSampleData(media_, sample, bytes)) return error;
      held_[number].data = std::move(bytes);
    }
    HeldSample& held = held_[number];
    ++held.holders;
    *data = held.data.data();
    if (size) *size = sample.bytes;
    if (description_index) *description_index = sample.description;
    return ResultOK;
  }

  // A number that is not held, or was already released by its last holder, gives ErrBadParameter
  // and changes nothing.
  ResultCode ReleaseSampleData(int32_t number) {
    const auto held = held_.find(number);
    if (held == held_.end()) return ErrBadParameter;
    if (--held->second.holders == 0) held_.erase(held);
    return ResultOK;
  }

  ResultCode NextInterestingTime(int16_t flags, TimeValue time, TimeValue* next, Fixed16 rate) const {
    // The search's outcome is fetched from LastMovieError, so no other movie call may come between
    // the two.
    NextNotableTime(media_, flags, time, rate, next, nullptr);
    return LastMovieError();
  }

  ResultCode SetCapabilities(uint32_t flags, uint32_t mask) {
    // Only bits set in the mask change. With 0101 stored, flags 0010 and mask 0011, the upper half
    // stays 01 and the lower becomes 10, which gives 0110.
    capabilities_ = (capabilities_ & ~mask) | (flags & mask);
    return ResultOK;
  }

  ResultCode AssignDrawMode(TransferMode mode, const ColorRGB16* color) {
    draw_mode_.mode = mode;
    // Without a color the one set earlier stays, while the mode is replaced in either case.
    if (color) draw_mode_.color = *color;
    return ResultOK;
  }

  ResultCode ReportCapabilities(uint32_t* capabilities) const { return Answer(capabilities, capabilities_); }
  ResultCode ReportDrawMode(DrawModeRecord* mode) const { return Answer(mode, draw_mode_); }
  ResultCode ReportsCharacteristic(FourCharTag, bool* has) const { return Answer(has, false); }
  ResultCode ReportStatus(int32_t* status) const { return Answer(status, ResultOK); }

  // No input means anything here, but its sender must learn that the value is done with.
  ResultCode SetInputValue(uint32_t, uint32_t, ImageDescHandle, const void*, uint32_t,
                           const CompletionProcRecord* completion) {
    if (completion && *completion) (*completion)(ResultOK, kCompletedSource | kCompletedDestination);
    return ResultOK;
  }

  // The callee owns the region.
  ResultCode AssignClip(RegionHandle clip) {
    FreeMovableBlock(clip);
    return ResultOK;
  }

  // Takes no parameters, which Method accepts for any call because an empty list is a prefix of
  // every list. That lets one member serve all these selectors.
  ResultCode Ignore() { return ResultOK; }

  // Null until Initialize has run; GetSampleData refuses to work before that.
  Media media_ = nullptr;
  std::map<int32_t, HeldSample> held_;
  uint32_t capabilities_ = 0;
  DrawModeRecord draw_mode_ = {kModeCopy | kModeDitherFlag, {}};
};

[[maybe_unused]] const Component kGenericMediaHandler =
    RegisterHostComponent<GenericMediaHandler>(kMediaHandlerType, kGenericMediaType, "Generic media handler");

}  // namespace
}  // namespace ferrolink::host
