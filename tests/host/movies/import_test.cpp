/*
 * Tests opening movies through two fake importers, one whose bytes become samples and one that
 * leads to another file. A link importer opens its target from within its own import, so a chain
 * of links nests one open in another and the innermost clip's movie is handed outwards.
 * `DataArrival` holds back part of a file, which leaves an import unfinished until `IdleMovie`
 * carries it on. Counts of open instances show whether the importers and data handlers were closed
 * again.
 */
#include <gtest/gtest.h>

#include "host/components/host_component.h"
#include "host/data/arrival.h"
#include "host/data/urls.h"
#include "host/movies/playback.h"
#include "tests/support/files.h"
#include "tests/support/host.h"

namespace ferrolink::host {
namespace {

using namespace MovieImportCalls;
using test::Bytes;

// The length of both marks, "FAKECLIP" and "FAKELINK", and so the offset of the body.
constexpr size_t kMarkBytes = 8;
constexpr FourCharTag kLinksProperty = "lnks"_tag;

// The two formats here are a mark and a body.
class FakeImporter : public HostComponent {
 protected:
  // Each step runs only if those before it went well, and `data_` stays open for the reads of
  // later idles. The last line gives an earlier error as it is, ResultOK for the right mark, and
  // ErrNoLinkedMovie for a wrong one. A failed read gives an empty string, which counts as a wrong
  // mark.
  ResultCode OpenData(Handle reference, FourCharTag type, std::string_view mark) {
    ResultCode error = OpenDataHandlerForReference(reference, type, nullptr, 0, nullptr, 1, Out(data_));
    if (!error) error = Call(data_.get(), DataHandlerCalls::kOpenReading);
    if (!error) error = Call(data_.get(), DataHandlerCalls::kFileSize, &size_);
    return error || Read(0, kMarkBytes) == mark ? error : ErrNoLinkedMovie;
  }

  std::string Read(uint32_t offset, uint32_t count) const {
    std::string bytes(count, '\0');
    const ResultCode error =
        Call(data_.get(), DataHandlerCalls::kQueueRead, bytes.data(), offset, count, 0, 0, nullptr);
    // Empty stands for a failed read, so callers that need to notice a failure must ask for at
    // least one byte.
    return error ? "" : bytes;
  }

  UniqueInstance data_;
  uint32_t size_ = 0;
  Movie movie_ = nullptr;
};

// Each byte of the body is a sample; '!' is damage.
class FakeClipImporter : public FakeImporter {
 public:
  static constexpr auto Methods() {
    using Self = FakeClipImporter;
    return std::array{Method<&Self::Check>(kCheckReference), Method<&Self::Import>(kImportFromReference),
                      Method<&Self::Idle>(kIdle), Method<&Self::ReportLoadState>(kReportLoadState),
                      Method<&Self::LoadedDuration>(kLoadedDuration)};
  }
  // Writes to the movie, so the importer must be closed before its movie is disposed of.
  ~FakeClipImporter() { MovieProperty(kMovieBeingChangedProperty, movie_, 0); }  // The movie is still there.

 private:
  ResultCode Check(Handle reference, FourCharTag type, uint8_t* valid) {
    *valid = OpenData(reference, type, "FAKECLIP") ? 0 : 0x80;
    return ResultOK;
  }

  ResultCode Import(Handle reference, FourCharTag type, Movie movie, Track, Track*, TimeValue, TimeValue*,
                    uint32_t flags, uint32_t* results) {
    // Set ahead of anything that can fail, because the destructor uses it.
    movie_ = movie;
    if (const ResultCode error = OpenData(reference, type, "FAKECLIP")) return error;
    track_ = CreateMovieTrack(movie, 0, 0, 0);
    if (!CreateTrackMedia(track_, kVideoMediaType, kMovieTimeScale, reference, type)) return LastMovieError();
    // The first idle imports whatever has arrived, which may be the whole file.
    const ResultCode error = Idle(flags, results);
    // Bytes still to come count as success only when the host has offered idles; otherwise the
    // error ends the import. Damage ends it in both cases.
    if (error != ErrDataOutOfRange || !(flags & kImportWithIdle)) return error;
    *results = kImportNeedsIdles;
    return ResultOK;
  }

  ResultCode Idle(uint32_t, uint32_t* results) {
    const UniqueBlock<> description = BlockOf(Bytes(16));
    // The track's duration is also the number of samples placed, since each lasts one unit and the
    // media has the movie's time scale. After "ab" it is 2, so the next read is at 8 + 2 = 10, and
    // an idle resumes there without a counter of its own.
    for (TimeValue time = TrackDuration(track_); kMarkBytes + time < size_; ++time) {
      const std::string sample = Read(kMarkBytes + time, 1);
      // An empty string means that the byte could not be read yet. The samples before it stay in
      // the track in either case.
      if (sample.empty() || sample == "!") return sample.empty() ? ErrDataOutOfRange : ErrBadCompressedData;
      AppendMediaSampleReference(TrackMedia(track_), kMarkBytes + time, 1, 1, description.get(), 1, 0,
                                 nullptr);
      // `kNoTime` puts the sample at the end of the track, which lengthens the duration that the
      // next idle starts from.
      if (const ResultCode error = PlaceMediaInTrack(track_, kNoTime, time, 1, kFixedOne)) return error;
    }
    *results = kImportComplete;
    return ResultOK;
  }

  ResultCode ReportLoadState(int32_t* state) {
    *state = kLoadStatePlayable;
    return ResultOK;
  }

  ResultCode LoadedDuration(TimeValue* duration) {
    *duration = TrackDuration(track_);
    return ResultOK;
  }

  Track track_ = nullptr;
};

// The body is a URL. It has no check, no load state, and counts itself in the movie once that can play.
class FakeLinkImporter : public FakeImporter {
 public:
  static constexpr auto Methods() {
    return std::array{Method<&FakeLinkImporter::Import>(kImportFromReference),
                      Method<&FakeLinkImporter::Idle>(kIdle)};
  }

 private:
  ResultCode Import(Handle reference, FourCharTag type, Movie, Track, Track*, TimeValue, TimeValue*,
                    uint32_t flags, uint32_t* results) {
    if (const ResultCode error = OpenData(reference, type, "FAKELINK")) return error;
    const UniqueBlock<> source = URLReference(Read(kMarkBytes, size_ - kMarkBytes));
    // The idle flag is passed on, so the target may be left unfinished too. Without it the target
    // is imported whole or fails.
    const uint16_t open_flags = flags & kImportWithIdle ? kOpenAsLinked | kOpenWithIdles : kOpenAsLinked;
    const ResultCode error =
        OpenMovieFromReference(&movie_, open_flags, nullptr, source.get(), kURLReferenceType);
    if (error) return error;
    *results = kImportNeedsIdles;
    // The result is set to "needs idles" beforehand because `Idle` leaves it alone until the
    // target can play. A target that is playable at once turns it into complete here.
    return Idle(flags, results);
  }

  ResultCode Idle(uint32_t, uint32_t* results) {
    if (MovieLoadProgress(movie_) < kLoadStatePlayable) return ResultOK;
    *results = kImportComplete;
    // Runs once for each link, as the import is complete with it. Two links around one clip bring
    // the count to 2.
    return MovieProperty(kLinksProperty, movie_, MoviePropertyValue(movie_, kLinksProperty) + 1);
  }
};

// Nothing reads the array; it is there so that both importers are registered before the tests run.
[[maybe_unused]] const Component kFakes[] = {
    RegisterHostComponent<FakeLinkImporter>(kMovieImporterType, "flnk"_tag, "Fake link"),
    RegisterHostComponent<FakeClipImporter>(kMovieImporterType, "fclp"_tag, "Fake clip")};

class OpeningMovies : public testing::Test {
 protected:
  std::filesystem::path Write(const char* name, const std::string& content) const {
    test::WriteFile(folder_ / name, Bytes(content.begin(), content.end()));
    return folder_ / name;
  }
  // Stores just the URL, so the target may be missing, or be the link itself.
  std::filesystem::path Link(const char* name, const char* target) const {
    return Write(name, "FAKELINK" + URLOfFile(folder_ / target));
  }

  const test::TemporaryFolder folder_;
  UniqueMovie movie_;
};

TEST_F(OpeningMovies, LinksGiveTheMovieThatTheyLeadTo) {
  // The extension does not fit the content, which must not keep the importer from being found.
  Write("misnamed.avi", "FAKECLIPabc");
  Link("inner", "misnamed.avi");
  const auto outer = Link("outer", "inner");
  // The check runs the job with allocations failing, so the job opens a movie of its own each time
  // and hands errors back. An empty report means no complaint.
  EXPECT_EQ(test::CheckMemoryDiscipline([&] {
              UniqueMovie movie;
              if (const ResultCode error = OpenMovieFile(outer, movie)) return error;
              EXPECT_EQ(MovieDuration(movie.get()), 3);
              EXPECT_EQ(MoviePropertyValue(movie.get(), kLinksProperty), 2);
              EXPECT_EQ(MovieLoadProgress(movie.get()), kLoadStateComplete);
              return ResultOK;
            }),
            "");
  // No linked movie may be left waiting to be picked up.
  EXPECT_EQ(TakeLinkedMovie(), nullptr);
}

TEST_F(OpeningMovies, FailuresSayWhatIsWrong) {
  // "damaged" fails after one good sample, "dangling" passes on the error of its target, and
  // "loop" leads to itself until the depth limit stops it.
  const std::pair<std::filesystem::path, ResultCode> kCases[] = {
      {folder_ / "missing", ErrFileNotFound},
      {Write("junk", "nothing that anybody reads"), ErrCannotImport},
      {Write("damaged", "FAKECLIPa!"), ErrBadCompressedData},
      {Link("dangling", "missing"), ErrFileNotFound},
      {Link("loop", "loop"), ErrLinksTooDeep},
      {Write("remote", "FAKELINKhttp://example.org/clip"), ErrNoDataHandler}};
  const int instances = CountAllOpenInstances();
  for (const auto& [path, expected] : kCases) {
    EXPECT_EQ(OpenMovieFile(path, movie_), expected) << path;
    // Holds for "damaged" too, where a sample was already placed.
    EXPECT_EQ(movie_, nullptr);
  }
  EXPECT_EQ(CountAllOpenInstances(), instances);
}

TEST_F(OpeningMovies, IdlesCarryAnImportOnThroughItsLinks) {
  DataArrival arrival(Write("clip", "FAKECLIPabcd"));
  Link("inner", "clip");
  // The mark alone can be read, so the clip is recognised but has no samples yet.
  arrival.available = kMarkBytes;
  const int instances = CountAllOpenInstances();
  ASSERT_EQ(OpenMovieFile(Link("outer", "inner"), movie_, kOpenWithIdles), ResultOK);
  const struct {
    TimeValue samples;
    int32_t state;
    // The first idle brings nothing new. The second makes the clip playable, and both links count
    // themselves in that one idle. The third must not count them again.
    Slot links;
  } kSteps[] = {{0, kLoadStateLoading, 0}, {2, kLoadStatePlayable, 2}, {4, kLoadStateComplete, 2}};
  for (const auto& [samples, state, links] : kSteps) {
    arrival.available = kMarkBytes + samples;
    EXPECT_EQ(IdleMovie(movie_.get()), ResultOK);
    EXPECT_EQ(MovieDuration(movie_.get()), samples);
    EXPECT_EQ(MovieLoadProgress(movie_.get()), state);
    EXPECT_EQ(MoviePropertyValue(movie_.get(), kLinksProperty), links);
  }
  // The finished importers are closed although the movie is still open.
  EXPECT_EQ(CountAllOpenInstances(), instances);
}

TEST_F(OpeningMovies, AnUnfinishedImportEndsWithDamageOrWithItsMovie) {
  const auto path = Write("clip", "FAKECLIPab!d");
  DataArrival arrival(path);
  // One sample, "a", can be read, so both openings below end unfinished.
  arrival.available = kMarkBytes + 1;
  const int instances = CountAllOpenInstances();
  ASSERT_EQ(OpenMovieFile(path, movie_, kOpenWithIdles), ResultOK);
  // Disposes of the movie in mid-import, which must close the importer with it.
  movie_.reset();
  ASSERT_EQ(OpenMovieFile(path, movie_, kOpenWithIdles), ResultOK);
  arrival.available = DataArrival::kEverything;
  EXPECT_EQ(IdleMovie(movie_.get()), ErrBadCompressedData);
  // "a" and "b" are kept, and "d" behind the damage is not reached.
  EXPECT_EQ(MovieDuration(movie_.get()), 2);
  EXPECT_EQ(CountAllOpenInstances(), instances);
}

}  // namespace
}  // namespace ferrolink::host
