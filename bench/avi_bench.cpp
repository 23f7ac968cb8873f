// The AVI importer: an import should take time in proportion to the frames, whatever their number.
#include <malloc.h>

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

// The entries of the movie's sample tables: a frame of video, or a reference to a run of sound.
int64_t EntryCount(Movie movie) {
  int64_t count = 0;
  for (const Track track : host::MovieTracks(movie)) {
    const host::SampleTable& samples = host::MediaSamples(host::TrackMedia(track));
    count += samples.IsSound() ? static_cast<int64_t>(samples.Runs().size()) : samples.SampleCount();
  }
  return count;
}

bool ImportInto(Movie movie, ComponentInstance importer, Handle reference, int frames) {
  uint32_t results = 0;
  return host::Call(importer, MovieImportCalls::kImportFromReference, reference, kBlockReferenceType, movie,
                    nullptr, nullptr, 0, nullptr, 0, &results) == ResultOK &&
         host::MediaSampleCount(host::TrackMedia(host::MovieTracks(movie)[0])) == frames;
}

void Import(benchmark::State& state, const test::Bytes& clip, int frames) {
  constexpr size_t kMostBytesPerEntry = 64;
  const host::UniqueBlock<> block = host::BlockOf(clip);
  const host::UniqueBlock<> reference = host::BlockReference(block.get(), "clip.avi");
  const host::UniqueInstance importer = test::Open(kMovieImporterType, "VfW "_tag);
  {
    // What the host keeps of a movie is its references; the sample data stay in the file.
    const size_t before = mallinfo2().uordblks;
    const host::UniqueMovie movie = host::NewMovie();
    if (!ImportInto(movie.get(), importer.get(), reference.get(), frames)) {
      return state.SkipWithError("the clip does not import");
    }
    if (mallinfo2().uordblks - before > kMostBytesPerEntry * static_cast<size_t>(EntryCount(movie.get()))) {
      return state.SkipWithError("the host keeps more than 64 bytes an entry");
    }
  }
  for (auto _ : state) {
    const host::UniqueMovie movie = host::NewMovie();
    if (!ImportInto(movie.get(), importer.get(), reference.get(), frames)) {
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
