// Where the library's entry functions stop serving: beyond its table a component with a delegate passes a
// call on, and one without refuses it. Each row names an entry function and gives its table's extent as it
// is laid out: the negative selectors -N to -1, then ranges of 2^S selectors, each served up to its count;
// then every registration that names the function.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/components/host_component.h"
#include "host/system/os.h"
#include "tests/support/files.h"
#include "tests/support/host.h"

namespace ferrolink {
namespace {

constexpr uint32_t kRefused = 0x80008002;

// Answers every call that it is handed with this mark and the call's selector, and keeps its first parameter.
constexpr uint32_t kPassedOn = 0x51000000;

struct Witness : host::HostComponent {
  static inline Slot first_parameter = 0;
  static Slot Unserved(ComponentCallBlock& call) {
    first_parameter = call.parameter_bytes > 0 ? call.parameters[0] : 0;
    return kPassedOn | static_cast<uint16_t>(call.selector);
  }
  static constexpr auto Methods() { return std::array<host::MethodEntry, 0>{}; }
};
const Component kWitness = host::RegisterHostComponent<Witness>("test"_tag, "wtns"_tag, "");

struct Registered {
  FourCharTag type, subtype;
};

struct Extent {
  const char* entry;
  int negative_count;
  int shift;
  std::vector<int> range_counts;
  bool passes_on;
  std::vector<Registered> registrations;  // All that name the entry function; the calls go to the first.
};

const Extent kExtents[] = {
    // clang-format off
    {"Curve_CDComponentDispatch", 8, 8, {35, 18, 7, 0}, true, {{"imdc"_tag, "path"_tag}}},
    {"GenericEffectPlaybackComponentDispatch", 8, 8, {37, 0, 7, 6}, true, {{"imdc"_tag, "geff"_tag}}},
    {"DissolveComponentDispatch", 8, 8, {28, 0, 0, 6}, true, {{"imdc"_tag, "dslv"_tag}}},
    {"PushSlideComponentDispatch", 8, 8, {28, 0, 0, 6}, true,
     {{"imdc"_tag, "push"_tag}, {"imdc"_tag, "slid"_tag}}},
    {"RLE_CDComponentDispatch", 8, 8, {42, 0, 7, 0}, true,
     {{"imdc"_tag, "rle "_tag}, {"imco"_tag, "rle "_tag}}},
    {"SMC_CDComponentDispatch", 8, 8, {42, 0, 7, 0}, true,
     {{"imdc"_tag, "smc "_tag}, {"imco"_tag, "smc "_tag}}},
    {"H261_DComponentDispatch", 8, 8, {42, 0, 7, 0}, true, {{"imdc"_tag, "h261"_tag}}},
    {"Indeo32_CDComponentDispatch", 8, 8, {42, 0, 7, 0}, true,
     {{"imdc"_tag, "IV32"_tag}, {"imdc"_tag, "iv32"_tag}, {"imdc"_tag, "IV31"_tag},
      {"imdc"_tag, "iv31"_tag}}},
    {"MSVC_CDComponentDispatch", 8, 8, {42, 0, 7, 0}, true, {{"imdc"_tag, "msvc"_tag}}},
    {"BMP_CDComponentDispatch", 8, 8, {42, 0, 7, 0}, false, {{"imdc"_tag, "WRLE"_tag}}},
    {"Blit_CDComponentDispatch", 8, 8, {42, 0, 7, 0}, false, {{"imdc"_tag, "blit"_tag}}},
    {"SpriteComponentDispatch", 6, 8, {0, 24, 0, 0, 0, 108}, true, {{"mhlr"_tag, "sprt"_tag}}},
    {"TweenComponentDispatch", 6, 8, {0, 0, 0, 0, 0, 69}, true, {{"mhlr"_tag, "twen"_tag}}},
    {"ImportBMPComponentDispatch", 6, 8, {34}, true, {{"grip"_tag, "BMPf"_tag}}},
    {"ListTweenComponentDispatch", 4, 8, {4}, false, {{"twen"_tag, "atom"_tag}}},
    {"MultiMatrixTweenComponentDispatch", 4, 8, {4}, false, {{"twen"_tag, "mulm"_tag}}},
    {"PathTweenComponentDispatch", 4, 8, {4}, false,
     {{"twen"_tag, "pzfp"_tag}, {"twen"_tag, "pzmt"_tag}, {"twen"_tag, "pzmr"_tag}, {"twen"_tag, "pzpr"_tag},
      {"twen"_tag, "pzxy"_tag}, {"twen"_tag, "pzyx"_tag}}},
    {"PolygonTweenComponentDispatch", 4, 8, {4}, false, {{"twen"_tag, "poly"_tag}}},
    {"SpinTweenComponentDispatch", 4, 8, {4}, false, {{"twen"_tag, "spin"_tag}}},
    {"EatAVIComponentDispatch", 6, 7, {28}, false, {{"eat "_tag, "VfW "_tag}}},
    {"EatEmbedComponentDispatch", 6, 7, {26}, false, {{"eat "_tag, "embd"_tag}}},
    {"MarquelleComponentDispatch", 6, 7, {}, false, {{"dtcp"_tag, "mrql"_tag}}},
    {"__mp3DecompComponentDispatch", 6, 8, {6, 9}, true, {{"sdec"_tag, 0x6D730055}}},
    {"__mp3ImportComponentDispatch", 6, 7, {28}, false, {{"eat "_tag, "Mp3 "_tag}}},
    // clang-format on
};

// The first selector past each part of the table, and the first past the whole.
std::vector<int16_t> SelectorsJustOutside(const Extent& extent) {
  std::vector<int16_t> selectors = {static_cast<int16_t>(-extent.negative_count - 1)};
  const int range_size = 1 << extent.shift;
  for (size_t range = 0; range < extent.range_counts.size(); ++range) {
    if (extent.range_counts[range] < range_size) {
      selectors.push_back(static_cast<int16_t>(range * range_size + extent.range_counts[range]));
    }
  }
  selectors.push_back(static_cast<int16_t>(extent.range_counts.size() * range_size));
  return selectors;
}

// The entry function that serves a registration. Null when there is no such registration, or the library
// does not export what it names.
ComponentEntry EntryOf(FourCharTag type, FourCharTag subtype) {
  const host::Registration* registration = host::RegistrationOf(host::FindFirstComponent(type, subtype));
  return registration ? registration->entry : nullptr;
}

// The library's export of that name, found apart from the registrations.
ComponentEntry ExportNamed(const char* name) {
  std::string problem;
  const host::os::Library library = host::os::OpenLibrary(test::LibraryPath(), problem);
  return library ? reinterpret_cast<ComponentEntry>(host::os::FindEntry(library, name)) : nullptr;
}

// Calls an entry function with a storage record whose every word holds the witness, so that whichever word
// a component keeps its delegate in leads there.
class EntryFunctions : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(witness_);
    std::ranges::fill(storage_, ToSlot(witness_.get()));
  }

  uint32_t Send(ComponentEntry entry, int16_t selector, int parameter = 0) {
    ComponentCallBlock call = ComponentCall<uint32_t(int)>{selector}.Block(parameter);
    return static_cast<uint32_t>(entry(&call, storage_));
  }

 private:
  const host::UniqueInstance witness_ = test::Open("test"_tag, "wtns"_tag);
  Slot storage_[16] = {};
};

// Every row is checked: a registration that is missing, or names another function, fails here.
TEST_F(EntryFunctions, BeyondTheirTablesPassCallsOnOrRefuseThem) {
  for (const Extent& extent : kExtents) {
    SCOPED_TRACE(extent.entry);
    const ComponentEntry entry = ExportNamed(extent.entry);
    if (!entry) {
      ADD_FAILURE() << "not exported";
      continue;
    }
    for (const auto& [type, subtype] : extent.registrations) {
      EXPECT_EQ(EntryOf(type, subtype), entry)
          << "the registration of " << std::hex << type << ' ' << subtype;
    }
    for (const int16_t selector : SelectorsJustOutside(extent)) {
      const uint32_t expected = extent.passes_on ? kPassedOn | static_cast<uint16_t>(selector) : kRefused;
      EXPECT_EQ(Send(entry, selector), expected) << "selector " << selector;
    }
  }
}

// Inside their tables, entries that are marked to go to the delegate or to be refused, where components of
// one kind differ: the effects that run on the generic effect leave it the generic calls that it refuses,
// the generic effect keeps some image codec calls from the base decompressor, the decompressors on the base
// decompressor are never targeted, and the Layer III decompressor leaves some stream calls to its source.
// Then the entries that answer at once and touch nothing: "not implemented", a codec failure, or success.
TEST_F(EntryFunctions, InsideTheirTablesPassOnOrRefuseAsMarked) {
  constexpr auto kNotImplemented = static_cast<uint32_t>(ErrNotImplemented);
  using Answers = std::vector<std::pair<int16_t, uint32_t>>;
  // The base decompressor draws, and keeps the queue of frames.
  const std::vector<int16_t> kBaseCalls = {5, 6, 0xE, 0x19};
  const Answers kDecoderOnBase = {{0x204, 0}, {0x205, 0}, {0x206, 0}};
  const Answers kOnItsOwn = {{7, 0}, {8, kNotImplemented}, {9, kNotImplemented}, {0xA, kNotImplemented}};
  const struct {
    const char* entry;
    std::vector<int16_t> passed_on, refused;
    Answers answers;
  } kCases[] = {
      {"DissolveComponentDispatch", {-8, -7, -5}, {}, {}},
      {"PushSlideComponentDispatch", {-8, -7, -5}, {}, {}},
      {"Curve_CDComponentDispatch", kBaseCalls, {-8, -7, -5}, {{0x204, 0}}},
      {"GenericEffectPlaybackComponentDispatch",
       {},
       {-8, -7, -5, 0x1A, 0x21, 0x22, 0x23},
       {{0x1B, kNotImplemented},
        {0x1C, kNotImplemented},
        {0x1D, kNotImplemented},
        {0x1E, kNotImplemented},
        {0x1F, kNotImplemented},
        {0x20, kNotImplemented},
        {0x24, kNotImplemented},
        {0x205, 0},
        {0x206, 0}}},
      {"RLE_CDComponentDispatch", {}, {-6}, {{0x204, 0}}},
      {"SMC_CDComponentDispatch", {}, {-6}, {{0x204, 0}}},
      {"H261_DComponentDispatch",
       kBaseCalls,
       {-6},
       {{8, kNotImplemented},
        {9, kNotImplemented},
        {0xA, static_cast<uint32_t>(ErrCodecFailed)},
        {0x204, 0},
        {0x205, 0},
        {0x206, 0}}},
      {"Indeo32_CDComponentDispatch",
       kBaseCalls,
       {-6},
       {{9, kNotImplemented}, {0x204, 0}, {0x205, 0}, {0x206, 0}}},
      {"MSVC_CDComponentDispatch", kBaseCalls, {-6}, kDecoderOnBase},
      {"BMP_CDComponentDispatch", {}, {}, kOnItsOwn},
      {"Blit_CDComponentDispatch", {}, {}, kOnItsOwn},
      {"__mp3DecompComponentDispatch", {1, 3, 0x101, 0x102, 0x105, 0x107}, {0, 0x100}, {}},
      // The sprite handler refuses, at each end of its ranges, the media calls that neither it nor its
      // delegate serves, and passes on the others around them.
      {"SpriteComponentDispatch",
       {0x500, 0x52A, 0x52C, 0x534, 0x537, 0x53A, 0x53C, 0x53D, 0x544, 0x545, 0x553, 0x556, 0x56C},
       {0x52E, 0x533, 0x535, 0x536, 0x538, 0x539, 0x53B, 0x543, 0x549, 0x54A, 0x54C, 0x551, 0x557, 0x55C,
        0x55E, 0x564, 0x567, 0x568, 0x100},
       {}},
  };
  for (const auto& [name, passed_on, refused, answers] : kCases) {
    SCOPED_TRACE(name);
    const ComponentEntry entry = ExportNamed(name);
    ASSERT_NE(entry, nullptr);
    for (const int16_t selector : passed_on) {
      EXPECT_EQ(Send(entry, selector), kPassedOn | static_cast<uint16_t>(selector)) << selector;
    }
    for (const int16_t selector : refused) EXPECT_EQ(Send(entry, selector), kRefused) << selector;
    for (const auto& [selector, answer] : answers) EXPECT_EQ(Send(entry, selector), answer) << selector;
  }
}

// The components that ask their delegate whether a sequence is busy ask it of the caller's sequence.
TEST_F(EntryFunctions, BusyQuestionsGoOnWithTheirSequence) {
  for (const char* name :
       {"Curve_CDComponentDispatch", "GenericEffectPlaybackComponentDispatch", "H261_DComponentDispatch",
        "Indeo32_CDComponentDispatch", "MSVC_CDComponentDispatch"}) {
    SCOPED_TRACE(name);
    Witness::first_parameter = 0;
    // The answer comes back as a status: the low half of the witness's.
    EXPECT_EQ(Send(ExportNamed(name), ImageCodecCalls::kIsSequenceBusy, 41), 7u);
    EXPECT_EQ(Witness::first_parameter, 41);
  }
}

// The QDesign Music decompressor dispatches by selector without a table: what it does not serve goes to
// its source from the stream calls on, and is refused below them.
TEST_F(EntryFunctions, TheQDesignDecompressorPassesOnlyStreamCallsToItsSource) {
  const ComponentEntry entry = EntryOf("sdec"_tag, "QDMC"_tag);
  ASSERT_NE(entry, nullptr);
  const struct {
    int16_t selector;
    uint32_t answer;
  } cases[] = {
      {-9, kRefused},
      {-6, kRefused},
      {SoundComponentCalls::kFirstChainCall + 1, kRefused},
      {0x0FF, kRefused},
      {0x101, kPassedOn | 0x101},
      {0x107, kPassedOn | 0x107},
      {0x7FFF, kPassedOn | 0x7FFF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Send(entry, c.selector), c.answer) << c.selector;
  }
}

// A Close that follows an Open which failed before it had storage has nothing to free.
TEST_F(EntryFunctions, CloseWithoutStorageSucceeds) {
  std::vector<ComponentEntry> entries = {EntryOf("sdec"_tag, "QDMC"_tag)};
  for (const Extent& extent : kExtents) entries.push_back(ExportNamed(extent.entry));
  for (const ComponentEntry entry : entries) {
    if (!entry) continue;
    ComponentCallBlock call = kClose.Block(nullptr);
    EXPECT_EQ(entry(&call, nullptr), ResultOK);
  }
}

}  // namespace
}  // namespace ferrolink
