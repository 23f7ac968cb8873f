// The AVI importer: an import should take time in proportion to the frames, whatever their number.
#include "bench/harness.h"
#include "host/data/references.h"
#include "host/movies/movies.h"
#include "tests/support/avi_files.h"
#include "tests/support/host.h"

namespace ferrolink::bench {
namespace {

// Frames of a few bytes each, indexed by `idx1`, with a sound chunk after every tenth.
test::Bytes Clip(int frames) {
  test::AVIFile file;
  file.streams = {
      test::AVIStream{"vids"_tag, 0, 1, 25, static_cast<uint32_t>(frames),
                      test::VideoFormat(8, 8, 24, "zzzz"_tag)},
      test::AVIStream{"auds"_tag, 0, 1, 8000, 0, test::SoundFormat(1, 1, 8000, 16, 16000, 2)},
  };
  test::Random random;
  for (int number = 0; number < frames; ++number) {
    file.chunks.push_back(
        {"00dc"_tag, random.Noise(static_cast<size_t>(random.Between(1, 16))), number % 10 == 0});
    if (number % 10 == 9) file.chunks.push_back({"01wb"_tag, random.Noise(64)});
  }
  return file.Build();
}

void Import(benchmark::State& state, const test::Bytes& clip, int frames) {
  const host::UniqueBlock<> block = host::BlockOf(clip);
  const host::UniqueBlock<> reference = host::BlockReference(block.get(), "clip.avi");
  const host::UniqueInstance importer = test::Open(kMovieImporterType, "VfW "_tag);
  for (auto _ : state) {
    const host::UniqueMovie movie = host::NewMovie();
    uint32_t results = 0;
    if (host::Call(importer.get(), MovieImportCalls::kImportFromReference, reference.get(),
                   kBlockReferenceType, movie.get(), nullptr, nullptr, 0, nullptr, 0, &results) ||
        host::MediaSampleCount(host::TrackMedia(host::MovieTracks(movie.get())[0])) != frames) {
      return state.SkipWithError("the clip does not import");
    }
  }
}

constexpr int kFewFrames = 20000;
constexpr int kManyFrames = 200000;

void ImportFew(benchmark::State& state) {
  static const test::Bytes clip = Clip(kFewFrames);
  Import(state, clip, kFewFrames);
}

void ImportMany(benchmark::State& state) {
  static const test::Bytes clip = Clip(kManyFrames);
  Import(state, clip, kManyFrames);
}

const Case kImportScaling("avi/import-scaling", 11, ImportMany, ImportFew);

}  // namespace
}  // namespace ferrolink::bench
