// Input: an AVI file, imported at once and then as it arrives.
#include <cstdlib>

#include "fuzz/harness.h"
#include "host/data/arrival.h"
#include "host/data/references.h"
#include "host/movies/movies.h"
#include "host/system/ticks.h"
#include "tests/support/avi_files.h"
#include "tests/support/host.h"

using namespace ferrolink;

namespace {

constexpr int kMostIdlePasses = 64;

// No sample may lie outside the file.
void CheckSamples(Movie movie, size_t file_size) {
  for (const Track track : host::MovieTracks(movie)) {
    const Media media = host::TrackMedia(track);
    if (!media || host::MediaType(media) == "gnrc"_tag) continue;
    for (const host::SampleRun& run : host::MediaSamples(media).Runs()) {
      if (run.offset + run.bytes > file_size) std::abort();
    }
  }
}

void Import(std::span<const uint8_t> input, bool arriving) {
  const host::UniqueBlock<> file = host::BlockOf(input);
  const host::UniqueBlock<> reference = host::BlockReference(file.get(), "clip.avi");
  std::optional<host::DataArrival> arrival;
  if (arriving) arrival.emplace(file.get()).available = input.size() / 2;
  host::DrivenTicks ticks;
  const host::UniqueMovie movie = host::NewMovie();
  const host::UniqueInstance importer = test::Open(kMovieImporterType, "VfW "_tag);
  uint32_t results = 0;
  const uint32_t flags = arriving ? uint32_t{kImportWithIdle} : 0;
  if (host::Call(importer.get(), MovieImportCalls::kImportFromReference, reference.get(), kBlockReferenceType,
                 movie.get(), nullptr, nullptr, 0, nullptr, flags, &results) == ResultOK) {
    const bool needs_idles = results & kImportNeedsIdles;
    for (int pass = 0; pass < kMostIdlePasses && needs_idles && !(results & kImportComplete); ++pass) {
      arrival->available = std::min<uint64_t>(arrival->available + input.size() / 8 + 1, input.size());
      ticks.Advance(12);
      host::Call(importer.get(), MovieImportCalls::kIdle, flags, &results);
    }
  }
  CheckSamples(movie.get(), input.size());
}

}  // namespace

void FuzzOne(std::span<const uint8_t> input) {
  Import(input, false);
  Import(input, true);
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  test::Random random;
  std::vector<test::Bytes> seeds;
  for (const uint8_t index : {test::AVIFile::kNoIndex, test::AVIFile::kIdx1, test::AVIFile::kOpenDML}) {
    test::AVIFile file;
    file.index = index;
    file.streams = {
        test::AVIStream{"vids"_tag, 0, 1, 25, 4,
                        test::VideoFormat(4, 2, 8, 0x01000000, {0x102030, 0x405060, 0x708090})},
        test::AVIStream{"auds"_tag, 0, 1, 8000, 400, test::SoundFormat(1, 2, 8000, 16, 32000, 4)},
        test::AVIStream{"vids"_tag, 0, 1, 25, 4, test::VideoFormat(4, 2, 24, "dmb1"_tag)},
    };
    file.chunks = {{"00dc"_tag, random.Noise(12)},
                   {"01wb"_tag, random.Noise(400)},
                   {"00pc"_tag, test::ByteWriter().Byte(1).Byte(1).Little16(0).Add({1, 2, 3, 0})},
                   {"00dc"_tag, {}},
                   {"02dc"_tag, test::ByteWriter().Text("xxAVI1").Byte(1).Get()},
                   {"00dc"_tag, random.Noise(8), false}};
    file.info = {{"INAM"_tag, "seed"}};
    seeds.push_back(file.Build());
  }
  return seeds;
}
