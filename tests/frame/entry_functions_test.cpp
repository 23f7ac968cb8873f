// Where the library's entry functions stop serving: beyond its table a component with a delegate passes a
// call on, and one without refuses it. Each row gives a table's extent as its entry function is laid out:
// the negative selectors -N to -1, then ranges of 2^S selectors, each served up to its count.
#include <gtest/gtest.h>

#include <vector>

#include "host/components/host_component.h"
#include "tests/support/host.h"

namespace ferrolink {
namespace {

constexpr uint32_t kRefused = 0x80008002;

// Answers every call that it is handed with this mark and the call's selector.
constexpr uint32_t kPassedOn = 0x51000000;

struct Witness : host::HostComponent {
  static Slot Unserved(ComponentCallBlock& call) { return kPassedOn | static_cast<uint16_t>(call.selector); }
  static constexpr auto Methods() { return std::array<host::MethodEntry, 0>{}; }
};
const Component kWitness = host::RegisterHostComponent<Witness>("test"_tag, "wtns"_tag, "");

struct Extent {
  const char* entry;
  FourCharTag type, subtype;  // A registration that names the entry function.
  int negative_count;
  int shift;
  std::vector<int> range_counts;
  bool passes_on;
};

const Extent kExtents[] = {
    {"Curve_CDComponentDispatch", "imdc"_tag, "path"_tag, 8, 8, {35, 18, 7, 0}, true},
    {"GenericEffectPlaybackComponentDispatch", "imdc"_tag, "geff"_tag, 8, 8, {37, 0, 7, 6}, true},
    {"DissolveComponentDispatch", "imdc"_tag, "dslv"_tag, 8, 8, {28, 0, 0, 6}, true},
    {"PushSlideComponentDispatch", "imdc"_tag, "push"_tag, 8, 8, {28, 0, 0, 6}, true},
    {"RLE_CDComponentDispatch", "imdc"_tag, "rle "_tag, 8, 8, {42, 0, 7, 0}, true},
    {"SMC_CDComponentDispatch", "imdc"_tag, "smc "_tag, 8, 8, {42, 0, 7, 0}, true},
    {"H261_DComponentDispatch", "imdc"_tag, "h261"_tag, 8, 8, {42, 0, 7, 0}, true},
    {"Indeo32_CDComponentDispatch", "imdc"_tag, "IV32"_tag, 8, 8, {42, 0, 7, 0}, true},
    {"MSVC_CDComponentDispatch", "imdc"_tag, "msvc"_tag, 8, 8, {42, 0, 7, 0}, true},
    {"BMP_CDComponentDispatch", "imdc"_tag, "WRLE"_tag, 8, 8, {42, 0, 7, 0}, false},
    {"Blit_CDComponentDispatch", "imdc"_tag, "blit"_tag, 8, 8, {42, 0, 7, 0}, false},
    {"SpriteComponentDispatch", "mhlr"_tag, "sprt"_tag, 6, 8, {0, 24, 0, 0, 0, 108}, true},
    {"TweenComponentDispatch", "mhlr"_tag, "twen"_tag, 6, 8, {0, 0, 0, 0, 0, 69}, true},
    {"ImportBMPComponentDispatch", "grip"_tag, "BMPf"_tag, 6, 8, {34}, true},
    {"ListTweenComponentDispatch", "twen"_tag, "atom"_tag, 4, 8, {4}, false},
    {"MultiMatrixTweenComponentDispatch", "twen"_tag, "mulm"_tag, 4, 8, {4}, false},
    {"PathTweenComponentDispatch", "twen"_tag, "pzfp"_tag, 4, 8, {4}, false},
    {"PolygonTweenComponentDispatch", "twen"_tag, "poly"_tag, 4, 8, {4}, false},
    {"SpinTweenComponentDispatch", "twen"_tag, "spin"_tag, 4, 8, {4}, false},
    {"EatAVIComponentDispatch", "eat "_tag, "VfW "_tag, 6, 7, {28}, false},
    {"EatEmbedComponentDispatch", "eat "_tag, "embd"_tag, 6, 7, {26}, false},
    {"MarquelleComponentDispatch", "dtcp"_tag, "mrql"_tag, 6, 7, {}, false},
    {"__mp3DecompComponentDispatch", "sdec"_tag, 0x6D730055, 6, 8, {6, 9}, true},
    {"__mp3ImportComponentDispatch", "eat "_tag, "Mp3 "_tag, 6, 7, {28}, false},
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

// The entry function that serves a registration. Null when the library does not export it yet.
ComponentEntry EntryOf(FourCharTag type, FourCharTag subtype) {
  const host::Registration* registration = host::RegistrationOf(host::FindFirstComponent(type, subtype));
  return registration ? registration->entry : nullptr;
}

// Calls an entry function with a storage record whose every word holds the witness, so that whichever word
// a component keeps its delegate in leads there.
class EntryFunctions : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(witness_);
    std::ranges::fill(storage_, ToSlot(witness_.get()));
  }

  uint32_t Send(ComponentEntry entry, int16_t selector) {
    ComponentCallBlock call = ComponentCall<uint32_t(int)>{selector}.Block(0);
    return static_cast<uint32_t>(entry(&call, storage_));
  }

 private:
  const host::UniqueInstance witness_ = test::Open("test"_tag, "wtns"_tag);
  Slot storage_[16] = {};
};

TEST_F(EntryFunctions, BeyondTheirTablesPassCallsOnOrRefuseThem) {
  int checked = 0;
  for (const Extent& extent : kExtents) {
    const ComponentEntry entry = EntryOf(extent.type, extent.subtype);
    if (!entry) continue;
    ++checked;
    for (const int16_t selector : SelectorsJustOutside(extent)) {
      const uint32_t expected = extent.passes_on ? kPassedOn | static_cast<uint16_t>(selector) : kRefused;
      EXPECT_EQ(Send(entry, selector), expected) << extent.entry << " selector " << selector;
    }
  }
  EXPECT_GE(checked, 15);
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
  for (const Extent& extent : kExtents) entries.push_back(EntryOf(extent.type, extent.subtype));
  for (const ComponentEntry entry : entries) {
    if (!entry) continue;
    ComponentCallBlock call = kClose.Block(nullptr);
    EXPECT_EQ(entry(&call, nullptr), ResultOK);
  }
}

}  // namespace
}  // namespace ferrolink
