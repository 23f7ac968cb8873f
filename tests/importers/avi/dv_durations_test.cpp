#include <gtest/gtest.h>

#include "host/data/references.h"
#include "host/movies/movies.h"
#include "tests/support/avi_files.h"
#include "tests/support/host.h"

namespace ferrolink::avi {
namespace {

using test::AVIFile;
using test::AVIStream;
using test::Bytes;
using test::ByteWriter;

// The video and sound track durations, in the movie's time scale of 600, of a file imported into a new movie.
std::pair<TimeValue, TimeValue> ImportedDurations(const Bytes& file) {
  test::StartHost();
  const host::UniqueInstance importer = test::Open(kMovieImporterType, "VfW "_tag);
  const host::UniqueBlock<> block = host::BlockOf(file);
  const host::UniqueBlock<> reference = host::BlockReference(block.get(), "clip.avi");
  const host::UniqueMovie movie = host::NewMovie();
  uint32_t results = 0;
  EXPECT_EQ(host::Call(importer.get(), MovieImportCalls::kImportFromReference, reference.get(),
                       kBlockReferenceType, movie.get(), nullptr, nullptr, 0, nullptr, 0u, &results),
            ResultOK);
  std::pair<TimeValue, TimeValue> durations;
  for (const Track track : host::MovieTracks(movie.get())) {
    const bool video = host::MediaType(host::TrackMedia(track)) == kVideoMediaType;
    (video ? durations.first : durations.second) = host::TrackDuration(track);
  }
  return durations;
}

// Interleaved DV carries its sound in its frames, so neither track may run on past the other: the longer one
// loses what lies beyond the shorter. Four frames at the file's frame rate against four frames' worth of
// sound (1920 samples a frame at 48000 Hz in the 625-line system).
TEST(AVIDVDurations, CutTheLongerTrackToTheShorter) {
  const struct {
    const char* what;
    uint32_t frames_per_second;
    std::pair<TimeValue, TimeValue> durations;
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

  // Separate streams keep their own lengths: here 4/25 s of video and 6 / 100 s of sound.
  AVIFile file;
  file.streams = {AVIStream{"vids"_tag, 0, 1, 25, 4, test::VideoFormat(8, 8, 24, 0)},
                  AVIStream{"auds"_tag, 0, 1, 100, 6, test::SoundFormat(1, 1, 100, 8, 100, 1)}};
  for (int frame = 0; frame < 4; ++frame) file.chunks.push_back({"00db"_tag, Bytes(8 * 8 * 3)});
  file.chunks.push_back({"01wb"_tag, Bytes(6, 0x80)});
  EXPECT_EQ(ImportedDurations(file.Build()), std::make_pair(96, 36));
}

}  // namespace
}  // namespace ferrolink::avi
