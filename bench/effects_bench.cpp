// Push, slide and cross fade between two 32-bit pictures, each frame at another time of the effect. Each
// case is measured with its pictures at several places relative to a cache line, against a copy of the
// same bytes between blocks placed alike, and the worst placement counts: where the host's blocks land
// changes from one process to the next.
#include <cstring>
#include <map>

#include "bench/harness.h"
#include "tests/support/effects.h"

namespace ferrolink::bench {
namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr size_t kPictureBytes = size_t{kWidth} * kHeight * 4;
constexpr int kLine = static_cast<int>(host::kCacheLineBytes);
// Wide enough to put the rectangle at any place within a line, and a whole number of lines to a row, so
// that every row begins where the first does.
constexpr int kWorldWidth = kWidth + kLine / 4;
static_assert(kWorldWidth * 4 % kLine == 0);

// Where the rows of the destination and of the two pictures begin, in bytes past a cache line.
struct Placement {
  int destination;
  int old_picture;
  int new_picture;
};

// Each offset for each block, and the blocks placed alike and apart from one another.
constexpr Placement kPlacements[] = {{0, 0, 0},  {20, 20, 20}, {0, 4, 60},
                                     {4, 0, 20}, {20, 60, 4},  {60, 20, 0}};

// Bytes that begin `offset` bytes past a cache line.
class PlacedBlock {
 public:
  PlacedBlock(size_t bytes, int offset) : storage_(bytes + 2 * kLine) {
    const auto misses = static_cast<int>(reinterpret_cast<uintptr_t>(storage_.data()) % kLine);
    data_ = storage_.data() + (kLine - misses) % kLine + offset;
  }
  uint8_t* data() const { return data_; }

 private:
  std::vector<uint8_t> storage_;
  uint8_t* data_;
};

// A still picture of noise at the place asked for, made once for each place, as they are costly. The old
// picture's noise differs from the new one's.
host::EffectSource& PictureAt(FourCharTag type, int offset) {
  static std::map<std::pair<FourCharTag, int>, host::EffectSource> sources;
  const auto [found, made] = sources.try_emplace({type, offset}, type);
  if (made) {
    const test::Picture picture(kFormatBGRA, kWidth, kHeight, type == test::kOldSource ? 1 : 2);
    found->second.SetStill(picture.description.get(), picture.pixels, static_cast<size_t>(offset));
  }
  return found->second;
}

void DrawEffect(benchmark::State& state, FourCharTag effect, const test::Bytes& description, Placement at) {
  host::EffectSource& old_source = PictureAt(test::kOldSource, at.old_picture);
  host::EffectSource& new_source = PictureAt(test::kNewSource, at.new_picture);
  const auto world = host::World::Make(kFormatBGRA, kWorldWidth, kHeight);
  const auto misses = static_cast<int>(reinterpret_cast<uintptr_t>(world->Map().base) % kLine);
  const int left = (at.destination - misses + kLine) % kLine / 4;
  const auto frame = host::NewDescription(effect, kWidth, kHeight, 32);
  host::DecompressionOptions options;
  options.matrix.tx = left * kFixedOne;
  host::DecompressionSequence sequence(frame.get(), *world, options);
  test::EffectClock clock;
  sequence.SetTimeBase(&clock.clock);
  sequence.SetSources(old_source.Entry(new_source.Entry()));
  int64_t time = 0;
  for (auto _ : state) {
    time = (time + 37) % test::EffectClock::kLength;
    if (sequence.Draw(description, clock.At(time))) return state.SkipWithError("a frame does not draw");
  }
}

// One copy of a picture's bytes from a block placed as the old picture to one placed as the destination.
void CopyPlaced(benchmark::State& state, Placement at) {
  const PlacedBlock source(kPictureBytes, at.old_picture), destination(kPictureBytes, at.destination);
  std::memset(source.data(), 0x5A, kPictureBytes);
  std::memset(destination.data(), 0, kPictureBytes);
  CopyEachIteration(state, source.data(), destination.data(), kPictureBytes);
}

std::vector<Variant> AtEachPlacement(FourCharTag effect, const test::Bytes& description) {
  std::vector<Variant> variants;
  for (const Placement at : kPlacements) {
    variants.push_back({"destination +" + std::to_string(at.destination) + ", old +" +
                            std::to_string(at.old_picture) + ", new +" + std::to_string(at.new_picture),
                        [=](benchmark::State& state) { DrawEffect(state, effect, description, at); },
                        [=](benchmark::State& state) { CopyPlaced(state, at); }});
  }
  return variants;
}

const Case kPush("effects/push", 1.5,
                 AtEachPlacement(kPushSubtype,
                                 test::EffectDescription({test::Leaf(kEffectFromAtom, 1,
                                                                     test::BigEndian32({kFromRight}))})));
const Case kSlide("effects/slide", 1.5,
                  AtEachPlacement(kSlideSubtype,
                                  test::EffectDescription({test::FixedParameter(kEffectAngleAtom, 30)})));
const Case kCrossFade("effects/crossfade", 4, AtEachPlacement(kCrossFadeSubtype, test::EffectDescription()));

}  // namespace
}  // namespace ferrolink::bench
