#include <gtest/gtest.h>

#include "host/data/arrival.h"
#include "host/data/references.h"
#include "host/movies/movies.h"
#include "host/system/ticks.h"
#include "tests/support/avi_files.h"
#include "tests/support/host.h"

namespace ferrolink::avi {
namespace {

using test::AVIFile;
using test::AVIStream;
using test::Bytes;
using test::ByteWriter;

// The video and sound track durations, in the movie's time scale of 600, of a file imported into a new movie.
struct Durations {
  TimeValue video = 0;
  TimeValue sound = 0;
  bool operator==(const Durations&) const = default;
};

Durations ImportedDurations(const Bytes& file) {
  const test::ImportedAVI imported = test::ImportAVI(file);
  EXPECT_EQ(imported.status, ResultOK);
  Durations durations;
  for (const Track track : host::MovieTracks(imported.movie.get())) {
    const bool video = host::MediaType(host::TrackMedia(track)) == kVideoMediaType;
    (video ? durations.video : durations.sound) = host::TrackDuration(track);
  }
  return durations;
}

void PrintTo(const Durations& durations, std::ostream* out) {
  *out << "video " << durations.video << ", sound " << durations.sound;
}

// Interleaved DV carries its sound in its frames, so neither track may run on past the other: the longer one
// loses what lies beyond the shorter. Four frames at the file's frame rate against four frames' worth of
// sound (1920 samples a frame at 48000 Hz in the 625-line system).
TEST(AVITrackDurations, OfInterleavedDVAreCutToTheShorter) {
  const struct {
    const char* what;
    uint32_t frames_per_second;
    Durations durations;
  } kCases[] = {
      // Video 4/30 s = 80; sound 4 × 1920 / 48000 s = 96.
      {"sound longer", 30, {80, 80}},
      // Video 4/20 s = 120; sound 4 × 1920 / 48000 s = 96.
      {"video longer", 20, {96, 96}},
      // Video 4/25 s = 96; sound 4 × 1920 / 48000 s = 96.
      {"equal", 25, {96, 96}},
  };
  for (const auto& [what, frames_per_second, durations] : kCases) {
    AVIFile file;
    file.microseconds_per_frame = 1000000 / frames_per_second;
    const Bytes information = ByteWriter().Zeros(16).Little32(0x200000).Zeros(12);  // 625 lines.
    file.streams = {AVIStream{"iavs"_tag, "dvsd"_tag, 1, frames_per_second, 4, information}};
    file.chunks.assign(4, {"00dc"_tag, test::DVFrame()});
    EXPECT_EQ(ImportedDurations(file.Build()), durations) << what;
  }

  // Separate streams keep their own lengths: here 4/25 s of video and 6/100 s of sound.
  AVIFile file;
  file.streams = {AVIStream{"vids"_tag, 0, 1, 25, 4, test::VideoFormat(8, 8, 24, 0)},
                  AVIStream{"auds"_tag, 0, 1, 100, 6, test::SoundFormat(1, 1, 100, 8, 100, 1)}};
  for (int frame = 0; frame < 4; ++frame) file.chunks.push_back({"00db"_tag, Bytes(8 * 8 * 3)});
  file.chunks.push_back({"01wb"_tag, Bytes(6, 0x80)});
  EXPECT_EQ(ImportedDurations(file.Build()), (Durations{96, 36}));
}

// While a file arrives, what has loaded is what both tracks have. Three of four pairs of a frame of 1/25 s
// (24) and 6/100 s (36) of sound have arrived. The third sound chunk, whose header lies within the last 27
// bytes that have arrived, waits for the next pass, and the third frame stays open for the empty chunks that
// may lengthen it. So the video has 48 and the sound 72.
TEST(AVITrackDurations, LoadedWhileTheFileArrivesIsWhatBothHave) {
  AVIFile file;
  file.streams = {AVIStream{"vids"_tag, 0, 1, 25, 4, test::VideoFormat(8, 8, 24, 0)},
                  AVIStream{"auds"_tag, 0, 1, 100, 24, test::SoundFormat(1, 1, 100, 8, 100, 1)}};
  for (int pair = 0; pair < 4; ++pair) {
    file.chunks.push_back({"00db"_tag, Bytes(8 * 8 * 3)});
    file.chunks.push_back({"01wb"_tag, Bytes(6, 0x80)});
  }
  const Bytes bytes = file.Build();
  constexpr size_t kLastPairAndIndex = (8 + 8 * 8 * 3) + (8 + 6) + (8 + 8 * 16);
  test::StartHost();
  const host::DrivenTicks ticks(100);
  const host::UniqueBlock<> block = host::BlockOf(bytes);
  host::DataArrival arrival(block.get());
  arrival.available = bytes.size() - kLastPairAndIndex;
  const host::UniqueBlock<> reference = host::BlockReference(block.get(), "clip.avi");
  const host::UniqueMovie movie = host::NewMovie();  // Outlives the import that goes on in it.
  const host::UniqueInstance importer = test::Open(kMovieImporterType, "VfW "_tag);
  uint32_t results = 0;
  ASSERT_EQ(
      host::Call(importer.get(), MovieImportCalls::kImportFromReference, reference.get(), kBlockReferenceType,
                 movie.get(), nullptr, nullptr, 0, nullptr, uint32_t{kImportWithIdle}, &results),
      ResultOK);
  ASSERT_TRUE(results & kImportNeedsIdles);
  TimeValue loaded = 0;
  EXPECT_EQ(host::Call(importer.get(), MovieImportCalls::kLoadedDuration, &loaded), ResultOK);
  EXPECT_EQ(loaded, 48);
}

}  // namespace
}  // namespace ferrolink::avi
