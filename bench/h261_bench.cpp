/*
 * Times the decoding of H.261 CIF pictures into YUVS and ARGB worlds. Both cases share the
 * sequence that Pan codes on first use. The intra picture is drawn before the loop, as the inter
 * pictures build on it.
 */
#include "bench/harness.h"
#include "host/imaging/decompression.h"
#include "tests/support/h261_coder.h"

namespace ferrolink::bench {
namespace {

using namespace test::h261;

// An intra picture, then inter pictures of a pan. They are many, so that the processor cannot learn them.
const std::vector<test::Bytes>& Pan() {
  static const auto frames = [] {
    constexpr int kInterPictures = 48;
    constexpr size_t kPictureBytes = 3072;
    Coder coder(kCif);
    int quantiser = 21;
    std::vector<test::Bytes> coded = {coder.IntraPicture(Scene(kCif), quantiser)};
    for (int i = 1; i <= kInterPictures; ++i) {
      // The last argument equals the step between successive scenes, such as {3, 1} and {6, 2}.
      coded.push_back(coder.InterPicture(Scene(kCif, {3 * i, i}), quantiser, {3, 1}));
      // Steers the next picture's size: one of more than 3072 bytes raises the quantiser from 21
      // to 22, another lowers it to 20.
      quantiser = std::clamp(quantiser + (coded.back().size() > kPictureBytes ? 1 : -1), 1, 28);
    }
    return coded;
  }();
  return frames;
}

template <PixelFormat kFormat>
void DecodeCif(benchmark::State& state) {
  const std::vector<test::Bytes>& frames = Pan();
  const auto description = host::NewDescription(kCodecType, kCif.width, kCif.height, 24);
  const auto world = host::World::Make(kFormat, kCif.width, kCif.height);
  host::DecompressionSequence sequence(description.get(), *world);
  if (sequence.Draw(frames[0])) return state.SkipWithError("the intra picture fails");
  size_t drawn = 0;
  for (auto _ : state) {
    // Values 0 to 47 of drawn give frames 1 to 48, then 48 wraps to frame 1, so the intra picture
    // is never drawn again.
    if (sequence.Draw(frames[1 + drawn++ % (frames.size() - 1)]))
      return state.SkipWithError("a picture fails");
  }
}

const Case kPacked("h261/cif-yuvs", 12, DecodeCif<kFormatYUVS>, OneCopy);
const Case kColor("h261/cif-32", 20, DecodeCif<kFormatARGB>, OneCopy);

}  // namespace
}  // namespace ferrolink::bench
