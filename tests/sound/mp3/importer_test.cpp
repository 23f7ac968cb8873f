#include "sound/mp3/importer.h"

#include <gmock/gmock.h>

#include <map>
#include <numeric>

#include "host/data/arrival.h"
#include "host/movies/movies.h"
#include "host/movies/playback.h"
#include "host/registry/registry.h"
#include "host/system/attributes.h"
#include "sound/mp3/stream_summary.h"
#include "sound/mp3/tags.h"
#include "tests/support/files.h"
#include "tests/support/host.h"
#include "tests/support/layer3.h"
#include "tests/support/sound.h"

namespace ferrolink::mp3 {
namespace {

using namespace MovieImportCalls;
using test::Bytes;
using test::Layer3Stream;
using test::Samples;
using testing::ElementsAre;
using testing::FieldsAre;

constexpr FourCharTag kImporterSubtype = "Mp3 "_tag;
constexpr size_t kFrameSamples = 1152;

// A Layer III frame of the header word's length, its body all zeros.
Bytes Frame(uint32_t header_word) {
  Bytes frame(static_cast<size_t>(ParseFrameHeader(header_word)->bytes));
  StoreBig32(frame.data(), header_word);
  return frame;
}

// MPEG-1, no CRC, stereo, with the bit rate index, the sample rate index and the padding bit.
constexpr uint32_t Mpeg1Header(uint32_t kilobits_index, uint32_t rate_index = 0, bool padded = false,
                               bool mono = false) {
  return 0xFFFB0000 | kilobits_index << 12 | rate_index << 10 | uint32_t{padded} << 9 | (mono ? 0xC0U : 0);
}

Bytes Frames(std::initializer_list<uint32_t> words, int repeats = 1) {
  Bytes frames;
  for (int repeat = 0; repeat < repeats; ++repeat) {
    for (const uint32_t word : words) frames = test::Join({frames, Frame(word)});
  }
  return frames;
}

// The frames of a stream whose bit rate changes with each frame, in no period.
std::vector<Bytes> VariableFrames(int frames, uint64_t seed = 1) {
  std::vector<Bytes> all;
  test::Random random(seed);
  const int rates[] = {96000, 128000, 160000, 192000, 112000};
  for (int frame = 0; frame < frames; ++frame) {
    const Layer3Stream stream = {.bit_rate = rates[(frame * 7 + frame / 5) % 5]};
    all.push_back(test::MakeLayer3Frames(stream, 1, random.Next())[0]);
  }
  return all;
}

Bytes VariableStream(int frames, uint64_t seed = 1) { return test::Join(VariableFrames(frames, seed)); }

// A version 2.3 tag of `bytes` bytes in all, whose title is its one frame and the rest padding.
Bytes TitleTag(uint32_t bytes, std::string_view title) {
  const uint32_t body = bytes - 10;
  test::ByteWriter tag;
  tag.Text("ID3").Byte(3).Byte(0).Byte(0);
  tag.Byte(body >> 21 & 0x7F).Byte(body >> 14 & 0x7F).Byte(body >> 7 & 0x7F).Byte(body & 0x7F);
  tag.Tag("TIT2"_tag).Big32(static_cast<uint32_t>(title.size() + 1)).Big16(0).Byte(0).Text(title);
  return test::Join({tag.Get(), Bytes(bytes - tag.Get().size())});
}

struct Summary {
  int32_t first_frame;
  Mp3WaveFormat format;
};

Summary Summarise(const Bytes& data, bool variable_allowed = true) {
  Summary summary = {};
  summary.first_frame = mp3ImportScanStream(data, summary.format, variable_allowed, true);
  return summary;
}

TEST(Mp3StreamSummary, DescribesTheFramesInTheWaveFormat) {
  constexpr uint32_t kNeverPaddedNoCrc = Mp3WaveFormat::kNeverPadded | Mp3WaveFormat::kNeverCrc;
  const struct {
    const char* what;
    Bytes data;
    uint32_t channels, rate, bytes_per_second, flags;
    uint16_t block_size, frames_per_block;
  } kCases[] = {
      {"48000 Hz, unpadded", Frames({Mpeg1Header(9, 1)}, 20), 2, 48000, 16000, kNeverPaddedNoCrc, 384, 1},
      // Padding that varies leaves the block size to the bit rate: trunc(128000 / 44100 * 144).
      {"44100 Hz, padded now and then", test::Join(test::MakeLayer3Frames({}, 20)), 2, 44100, 16000,
       Mp3WaveFormat::kNeverCrc, 417, 1},
      {"mono, always padded, with CRC", Frames({(Mpeg1Header(5, 2, true, true) & ~0x10000U)}, 6), 1, 32000,
       8000, Mp3WaveFormat::kAlwaysPadded | Mp3WaveFormat::kAlwaysCrc, 289, 1},
      // A repeating pattern of bit rates still counts as constant, with its block the whole pattern.
      {"a period of four", Frames({Mpeg1Header(9), Mpeg1Header(10), Mpeg1Header(9), Mpeg1Header(11)}, 3), 2,
       44100, (128 + 160 + 128 + 192) * 1000 / 4 / 8, kNeverPaddedNoCrc, 417 + 522 + 417 + 626, 4},
      // The first frame of another rate ends what is described, though later frames return to the first
      // rate: here at 192 kbit/s, which would make the bit rate vary.
      {"ends at a frame of another rate",
       test::Join(
           {Frames({Mpeg1Header(9)}, 4), Frames({Mpeg1Header(9, 1)}, 2), Frames({Mpeg1Header(11)}, 4)}),
       2, 44100, 16000, kNeverPaddedNoCrc, 417, 1},
      // A CRC word on some frames only: neither CRC flag.
      {"CRC now and then", Frames({Mpeg1Header(9), Mpeg1Header(9) & ~0x10000U}, 3), 2, 44100, 16000,
       Mp3WaveFormat::kNeverPadded, 417, 1},
  };
  for (const auto& [what, data, channels, rate, bytes_per_second, flags, block_size, frames_per_block] :
       kCases) {
    const Summary summary = Summarise(data);
    EXPECT_EQ(summary.first_frame, 0) << what;
    EXPECT_THAT(summary.format.wave, FieldsAre(0x55, channels, rate, bytes_per_second, 1, 0, 12)) << what;
    EXPECT_THAT(summary.format, FieldsAre(testing::_, 1, flags, block_size, frames_per_block, 0)) << what;
  }
}

TEST(Mp3StreamSummary, TellsAVariableRateAndRefusesItWhenAsked) {
  const Bytes five =
      Frames({Mpeg1Header(9), Mpeg1Header(10), Mpeg1Header(9), Mpeg1Header(11), Mpeg1Header(10)});
  const Summary variable = Summarise(five);
  EXPECT_EQ(variable.first_frame, 0);
  EXPECT_EQ(variable.format.flags & Mp3WaveFormat::kVariableBitRate, Mp3WaveFormat::kVariableBitRate);
  EXPECT_EQ(variable.format.wave.average_bytes_per_second, (128 + 160 + 128 + 192 + 160) * 1000 / 5 / 8);
  EXPECT_EQ(variable.format.block_size, 501);  // trunc(153600 / 44100 * 144)
  EXPECT_EQ(Summarise(five, /*variable_allowed=*/false).first_frame, -1);
}

// The frames of another rate end the stream that the summary describes, even where frames of the first rate
// follow them again: the frames of 160 and 192 kbit/s after the 48000 Hz ones would make it a variable rate.
TEST(Mp3StreamSummary, StopsAtTheFirstFrameOfAnotherRate) {
  const Bytes constant = Frames({Mpeg1Header(9)}, 6);  // 128 kbit/s, unpadded, at 44100 Hz.
  const Bytes later = Frames({Mpeg1Header(10), Mpeg1Header(11), Mpeg1Header(9), Mpeg1Header(12)}, 2);
  for (const uint32_t other : {Mpeg1Header(9, 1), 0xFFF30000 | 8U << 12, Mpeg1Header(9, 2)}) {
    const Summary summary = Summarise(test::Join({constant, Frames({other}, 3), later}));
    EXPECT_EQ(summary.first_frame, 0) << std::hex << other;
    EXPECT_THAT(summary.format.wave, FieldsAre(0x55, 2, 44100U, 16000U, 1, 0, 12)) << std::hex << other;
    EXPECT_EQ(summary.format.flags, Mp3WaveFormat::kNeverPadded | Mp3WaveFormat::kNeverCrc)
        << std::hex << other;
    EXPECT_EQ(summary.format.block_size, 417) << std::hex << other;
  }
}

TEST(Mp3StreamSummary, FindsTheFirstFrameOrNone) {
  EXPECT_EQ(Summarise(test::Join({{1, 2, 3}, Frames({Mpeg1Header(9)}, 3)})).first_frame, 3);
  EXPECT_EQ(Summarise(Bytes(5000, 0xFF)).first_frame, -1);
  EXPECT_EQ(Summarise({}).first_frame, -1);
}

TEST(Mp3StreamSummary, ReadsTheFrameCountThatTheFirstFrameAnnounces) {
  test::ByteWriter info;
  info.Tag("Xing"_tag).Big32(0xF).Big32(0x1234);
  // The summary follows the side information, whose length depends on the version and the channels.
  const struct {
    uint32_t header_word;
    size_t offset;
  } kSummaries[] = {{Mpeg1Header(9), 36},
                    {Mpeg1Header(9, 0, false, /*mono=*/true), 21},
                    {0xFFF3C400, 21},
                    {0xFFF3C4C0, 13}};
  for (const auto& [header_word, offset] : kSummaries) {
    Bytes xing = Frame(header_word);
    std::ranges::copy(info.Get(), xing.begin() + static_cast<ptrdiff_t>(offset));
    EXPECT_EQ(AnnouncedFrameCount(xing), 4660U) << std::hex << header_word;
    xing[offset + 7] = 0xE;  // No count among what follows.
    EXPECT_EQ(AnnouncedFrameCount(xing), 0U) << std::hex << header_word;
  }

  Bytes vbri = Frame(Mpeg1Header(9));
  StoreBig32(&vbri[36], "VBRI"_tag);
  StoreBig32(&vbri[50], 777);
  EXPECT_EQ(AnnouncedFrameCount(vbri), 777U);
  EXPECT_EQ(AnnouncedFrameCount(Bytes(60)), 0U);
}

template <class T>
std::vector<T> Cut(const std::vector<T>& items, size_t size) {
  return {items.begin(), items.begin() + static_cast<ptrdiff_t>(std::min(size, items.size()))};
}

size_t BytesOf(const std::vector<size_t>& lengths, size_t frames) {
  return std::accumulate(lengths.begin(), lengths.begin() + static_cast<ptrdiff_t>(frames), size_t{0});
}

// What a player that takes each constant-rate reference by its sample count is given of frames of these
// lengths: the whole packets of `bytes_per_frame` that their bytes fill, and the frames that end within them.
struct InPackets {
  size_t packets;
  size_t frames;
};

InPackets WholePacketsOf(const std::vector<size_t>& lengths, size_t bytes_per_frame) {
  const size_t packets = BytesOf(lengths, lengths.size()) / bytes_per_frame;
  size_t frames = 0;
  for (size_t end = 0; frames < lengths.size() && (end += lengths[frames]) <= packets * bytes_per_frame;)
    ++frames;
  return {packets, frames};
}

Samples First(const Samples& samples, size_t count) {
  return {samples.begin(), samples.begin() + static_cast<ptrdiff_t>(std::min(count, samples.size()))};
}

// ---- The importer, through the host

struct Imported {
  ResultCode status = ResultOK;
  host::UniqueMovie movie;
  Track track = nullptr;
  TimeValue added = 0;
  uint32_t results = 0;
  host::UniqueInstance importer;

  Media SoundMedia() const { return TrackMedia(track); }
};

Imported Import(Handle reference, FourCharTag type, uint32_t flags = 0, TimeValue time = 0) {
  Imported imported;
  imported.added = -1;  // Unwritten.
  imported.movie = host::NewMovie();
  imported.importer = test::Open(kMovieImporterType, kImporterSubtype);
  imported.status =
      host::Call(imported.importer.get(), kImportFromReference, reference, type, imported.movie.get(),
                 nullptr, &imported.track, time, &imported.added, flags, &imported.results);
  return imported;
}

Imported ImportFile(const std::filesystem::path& path, uint32_t flags = 0, TimeValue time = 0) {
  return Import(host::FileReference(path).get(), kFileReferenceType, flags, time);
}

Samples DecodeMedia(Media media) {
  host::SoundStream stream;
  Bytes bytes;
  EXPECT_EQ(stream.Open(media), ResultOK);
  EXPECT_EQ(test::ReadToEnd(stream, bytes), ResultOK);
  return test::SamplesOf(bytes);
}

// Each run of references: its offset, bytes, sample count and sample duration.
using Runs = std::vector<std::tuple<uint64_t, uint32_t, int32_t, TimeValue>>;

Runs RunsOf(Media media) {
  Runs runs;
  for (const host::SampleRun& run : host::MediaSamples(media).Runs()) {
    runs.emplace_back(run.offset, run.bytes, run.count, run.sample_duration);
  }
  return runs;
}

TEST(Mp3Importer, DecodesEveryConformanceStreamAsItsReference) {
  FERROLINK_SAMPLE_OR_SKIP(folder, "mp3/conformance");
  int streams = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".mp3") continue;
    ++streams;
    const std::string name = entry.path().filename().string();
    host::UniqueMovie movie;
    ASSERT_EQ(host::OpenMovieFile(entry.path(), movie), ResultOK) << name;
    const std::vector<Track> tracks = host::MovieTracks(movie.get());
    ASSERT_EQ(tracks.size(), 1U) << name;
    const Samples samples = DecodeMedia(TrackMedia(tracks[0]));
    Bytes reference_bytes = test::ReadFile(std::filesystem::path(entry.path()).replace_extension(".pcm"));
    const Samples reference = test::SamplesOf(reference_bytes);
    const auto& description = host::FirstDescription<SoundDescRecord>(TrackMedia(tracks[0]));
    const size_t frame_samples =
        static_cast<size_t>(SamplesPerFrame(description.sample_rate >> 16)) * description.channels;
    // Every whole frame of a variable rate, each of which ends where the next begins, up to the file's end;
    // of a constant rate, those within the whole packets that their bytes fill.
    const std::vector<size_t> lengths = test::WholeFrameLengths(test::ReadFile(entry.path()));
    const size_t frames = description.compression == kFixedPackets
                              ? WholePacketsOf(lengths, description.bytes_per_frame).frames
                              : lengths.size();
    EXPECT_EQ(samples.size(), frames * frame_samples) << name;
    // One reference ends a frame before its stream's last, which is whole: it has one frame fewer.
    const bool reference_short = name == "l3-he_32khz.mp3";
    EXPECT_EQ(reference.size(), samples.size() - (reference_short ? frame_samples : 0)) << name;
    EXPECT_LE(test::LargestDifference(First(samples, reference.size()), reference), 1) << name;
  }
  EXPECT_EQ(streams, 5);
}

TEST(Mp3Importer, DescribesAConstantRateInRunsOfThirtyPackets) {
  const test::TemporaryFolder folder;
  // 65 frames of 417 or 418 bytes: a run of 30 stereo packets of 834 bytes, and the 2147 bytes after it,
  // which fill 2 more.
  const Bytes file = test::Join(test::MakeLayer3Frames({}, 65));
  ASSERT_EQ(file.size(), 27167U);
  test::WriteFile(folder / "constant.mp3", file);
  const Imported imported = ImportFile(folder / "constant.mp3", 0, 600);
  ASSERT_EQ(imported.status, ResultOK);
  EXPECT_EQ(imported.results, kImportMadeTrack);

  const Media media = imported.SoundMedia();
  const auto description = host::FirstDescription<SoundDescRecord>(media);
  EXPECT_THAT(description, FieldsAre(128, kSoundLayer3, testing::_, 1, 1, 0, 0, 2, 16, -1, 0, 44100U << 16,
                                     2304U, 417U, 834U, 2U));
  // The extension: `wave` holding `frma`, the wave format under the format's own type, `enda` and the end.
  // clang-format off
  const Bytes extension = test::ByteWriter()
      .Big32(76).Tag("wave"_tag)
      .Big32(12).Tag("frma"_tag).Tag(kSoundLayer3)
      .Big32(38).Tag(kSoundLayer3)
      .Little16(0x55).Little16(2).Little32(44100).Little32(16000).Little16(1).Little16(0).Little16(12)
      .Little16(1).Little32(0x20).Little16(417).Little16(1).Little16(0)
      .Big32(10).Tag("enda"_tag).Big16(0)
      .Big32(8).Big32(0)
      .Get();
  // clang-format on
  const std::span<const uint8_t> stored = host::MediaSamples(media).Description(1);
  ASSERT_EQ(stored.size(), 128U);
  EXPECT_EQ(Bytes(stored.begin() + 52, stored.end()), extension);
  const auto runs = ElementsAre(FieldsAre(0, 25020, 30 * 2304, 1), FieldsAre(25020, 2147, 2 * 2304, 1));
  EXPECT_THAT(RunsOf(media), runs);
  EXPECT_EQ(MediaTimeScale(media), 44100);
  // The track's time, and the import's, are the movie's.
  EXPECT_NEAR(imported.added, 32 * 2304 * 600 / 44100.0, 1);
  EXPECT_EQ(TrackDuration(imported.track), 600 + imported.added);
  // From 600 the track plays the whole media: 73728 samples, 1003.1 units of the movie, rounded up to 1004
  // so that the last sample is reached.
  const host::Edit edits[] = {{600, kNoTime, 0, kFixedOne}, {1004, 0, 32 * 2304, kFixedOne}};
  EXPECT_TRUE(std::ranges::equal(host::TrackEdits(imported.track), edits));

  int32_t state = 0;
  EXPECT_EQ(host::Call(imported.importer.get(), kReportLoadState, &state), ResultOK);
  EXPECT_EQ(state, kLoadStateComplete);

  // 60 frames: the 57 bytes after the 30 packets hold no packet, and have no reference.
  test::WriteFile(folder / "thirty.mp3", test::Join(test::MakeLayer3Frames({}, 60)));
  const Imported thirty = ImportFile(folder / "thirty.mp3");
  ASSERT_EQ(thirty.status, ResultOK);
  EXPECT_THAT(RunsOf(thirty.SoundMedia()), ElementsAre(FieldsAre(0, 25020, 30 * 2304, 1)));

  // A version 1 tag after the frames is no frame: the runs end before it.
  test::WriteFile(folder / "tagged.mp3", test::Join({file, test::ByteWriter().Text("TAG").Zeros(125)}));
  const Imported tagged = ImportFile(folder / "tagged.mp3");
  ASSERT_EQ(tagged.status, ResultOK);
  EXPECT_THAT(RunsOf(tagged.SoundMedia()), runs);
}

// Runs that claim whole packets, as constant-rate tracks were once made, play as they did: their 32 packets
// of 834 bytes are fed as they were, and hold 63 whole frames.
TEST(Mp3Importer, PlaysRunsOfWholePacketsAsTheyWereMade) {
  const test::TemporaryFolder folder;
  const Bytes file = test::Join(test::MakeLayer3Frames({}, 65));
  test::WriteFile(folder / "constant.mp3", file);
  const Imported imported = ImportFile(folder / "constant.mp3");
  ASSERT_EQ(imported.status, ResultOK);
  const std::span<const uint8_t> stored = host::MediaSamples(imported.SoundMedia()).Description(1);
  const host::UniqueBlock<> description = host::BlockOf(stored);
  const Track track = CreateMovieTrack(imported.movie.get(), 0, 0, kFullVolume);
  const Media media = CreateTrackMedia(
      track, kSoundMediaType, 44100, host::FileReference(folder / "constant.mp3").get(), kFileReferenceType);
  ASSERT_EQ(AppendMediaSampleReference(media, 0, 25020, 1, description.get(), 30 * 2304, 0, nullptr),
            ResultOK);
  ASSERT_EQ(AppendMediaSampleReference(media, 25020, 1668, 1, description.get(), 2 * 2304, 0, nullptr),
            ResultOK);
  ASSERT_EQ(test::WholeFrameLengths(Cut(file, 32 * 834)).size(), 63U);
  EXPECT_EQ(DecodeMedia(media).size(), 63 * 2 * kFrameSamples);
}

TEST(Mp3Importer, GivesEachFrameOfAVariableRateItsReference) {
  const test::TemporaryFolder folder;
  const Bytes file = VariableStream(45);  // Two full batches of 19 at 44100 Hz, and a part.
  test::WriteFile(folder / "variable.mp3", file);
  const Imported imported = ImportFile(folder / "variable.mp3", 0, 600);
  ASSERT_EQ(imported.status, ResultOK);

  const Media media = imported.SoundMedia();
  const auto description = host::FirstDescription<SoundDescRecord>(media);
  EXPECT_EQ(description.format, kSoundLayer3Variable);
  EXPECT_EQ(description.compression, kVariablePackets);
  EXPECT_EQ(description.samples_per_packet, kFrameSamples);
  EXPECT_EQ(MediaSampleCount(media), 45);
  EXPECT_EQ(MediaDuration(media), static_cast<TimeValue>(45 * kFrameSamples));
  uint64_t next = 0;
  for (const auto& [offset, bytes, count, duration] : RunsOf(media)) {
    EXPECT_EQ(offset, next);
    EXPECT_EQ(bytes, ParseFrameHeader(LoadBig32(&file[offset]))->bytes * count);
    EXPECT_EQ(duration, static_cast<TimeValue>(kFrameSamples));
    next = offset + bytes;
  }
  EXPECT_EQ(next, file.size());
  EXPECT_NEAR(imported.added, 45 * kFrameSamples * 600 / 44100.0, 1);
  EXPECT_EQ(TrackDuration(imported.track), 600 + imported.added);
  EXPECT_EQ(DecodeMedia(media).size(), 2 * 45 * kFrameSamples);
}

TEST(Mp3Importer, EndsAStreamAtItsFirstBrokenHeader) {
  const test::TemporaryFolder folder;
  const Bytes stream = VariableStream(10);
  const Bytes junk(3000, 0x55);
  test::WriteFile(folder / "broken.mp3", test::Join({stream, junk, stream}));
  const Imported imported = ImportFile(folder / "broken.mp3");
  ASSERT_EQ(imported.status, ResultOK);
  EXPECT_EQ(MediaSampleCount(imported.SoundMedia()), 10);
}

TEST(Mp3Importer, RefusesWhatItCannotImport) {
  const test::TemporaryFolder folder;
  test::WriteFile(folder / "junk.mp3", Bytes(20000, 0x55));
  test::WriteFile(folder / "variable.mp3", VariableStream(20));
  EXPECT_EQ(ImportFile(folder / "junk.mp3").status, ErrCannotImport);
  EXPECT_EQ(ImportFile(folder / "junk.mp3", kImportIntoTrack).status, ErrBadParameter);
  // A tag that claims more than the file holds leaves no stream.
  const Bytes tag = TitleTag(20000, "Tag");
  test::WriteFile(folder / "all-tag.mp3", test::Join({Bytes(tag.begin(), tag.begin() + 10),
                                                      test::Join(test::MakeLayer3Frames({}, 12))}));
  EXPECT_EQ(ImportFile(folder / "all-tag.mp3").status, ErrCannotImport);
  // An idle call with no import under way has nothing to do, and says that it is done.
  uint32_t idle_results = 0;
  EXPECT_EQ(host::Call(test::Open(kMovieImporterType, kImporterSubtype).get(), kIdle, 0U, &idle_results),
            ErrBadParameter);
  EXPECT_EQ(idle_results, kImportComplete);

  // A sound system before 3.6 plays no variable rate.
  uint32_t& version = host::TheSystemProfile().sound_version;
  const uint32_t saved = std::exchange(version, 0x03500000);
  const Imported old = ImportFile(folder / "variable.mp3");
  version = saved;
  EXPECT_EQ(old.status, ErrCannotImport);
  EXPECT_THAT(host::MovieTracks(old.movie.get()), testing::IsEmpty());
}

// A stream spliced from two of different rates, versions or channels is its first part, at that part's own
// rate.
TEST(Mp3Importer, ImportsTheFirstPartOfAStreamWhoseFramesChangePartWay) {
  const test::TemporaryFolder folder;
  for (const test::Layer3Change change :
       {test::Layer3Change::kRate, test::Layer3Change::kChannels, test::Layer3Change::kVersion}) {
    const std::string name = "changing" + std::to_string(static_cast<int>(change)) + ".mp3";
    test::WriteFile(folder / name, test::ChangingLayer3Stream(change));
    for (const uint32_t flags : {0U, uint32_t{kImportWithIdle}}) {
      const Imported imported = ImportFile(folder / name, flags);
      ASSERT_EQ(imported.status, ResultOK) << name;
      // The 8 frames in stereo at 44100 Hz before the change.
      EXPECT_EQ(host::FirstDescription<SoundDescRecord>(imported.SoundMedia()).channels, 2) << name;
      EXPECT_EQ(MediaTimeScale(imported.SoundMedia()), 44100) << name;
      EXPECT_EQ(MediaSampleCount(imported.SoundMedia()), 8) << name;
      EXPECT_EQ(DecodeMedia(imported.SoundMedia()).size(), 2 * 8 * kFrameSamples) << name;
    }
  }
  test::WriteFile(folder / "clean.mp3", test::ChangingLayer3Stream(test::Layer3Change::kNone));
  const Imported clean = ImportFile(folder / "clean.mp3");
  ASSERT_EQ(clean.status, ResultOK);
  EXPECT_EQ(MediaSampleCount(clean.SoundMedia()), 13);
}

// A constant-rate stream whose channels change within the bytes that describe it is described by its first
// part, and imports as that part alone, at once or arriving: 3 stereo frames and 10 mono ones at 128 kbit/s,
// 5423 bytes in all. Each part claims the whole packets of its frames' bytes: the stereo frames fill one of
// 834 bytes, the mono ones ten of 417.
TEST(Mp3Importer, ImportsTheFirstPartOfAShortStreamWhoseChannelsChange) {
  const test::TemporaryFolder folder;
  const Bytes stereo = test::Join(test::MakeLayer3Frames({}, 3));
  const Bytes mono = test::Join(test::MakeLayer3Frames({.channels = 1}, 10));
  const struct {
    const char* what;
    Bytes first, second;
    int16_t channels;
    size_t frames;
    size_t packet_bytes;
  } kCases[] = {{"stereo, then mono", stereo, mono, 2, 3, 834},
                {"mono, then stereo", mono, stereo, 1, 10, 417}};
  for (const auto& [what, first, second, channels, frames, packet_bytes] : kCases) {
    const Bytes file = test::Join({first, second});
    const size_t claimed =
        WholePacketsOf(test::WholeFrameLengths(first), packet_bytes).packets * channels * kFrameSamples;
    ASSERT_LT(file.size(), kBuiltInBufferBytes);
    ASSERT_EQ(test::WholeFrameLengths(first).size(), frames) << what;
    test::WriteFile(folder / "alone.mp3", first);
    test::WriteFile(folder / "spliced.mp3", file);
    const Imported alone = ImportFile(folder / "alone.mp3");
    ASSERT_EQ(alone.status, ResultOK) << what;
    for (const bool arriving : {false, true}) {
      host::DataArrival arrival(folder / "spliced.mp3");
      arrival.available = arriving ? 100 : host::DataArrival::kEverything;
      const Imported imported = ImportFile(folder / "spliced.mp3", arriving ? kImportWithIdle : 0U);
      ASSERT_EQ(imported.status, ResultOK) << what;
      uint32_t results = 0;
      if (arriving) {
        arrival.available = host::DataArrival::kEverything;
        ASSERT_EQ(host::Call(imported.importer.get(), kIdle, 0U, &results), ResultOK) << what;
        EXPECT_EQ(results, kImportComplete) << what;
      }
      const std::vector<Track> tracks = host::MovieTracks(imported.movie.get());
      ASSERT_EQ(tracks.size(), 1U) << what;
      const Media media = TrackMedia(tracks[0]);
      EXPECT_EQ(host::FirstDescription<SoundDescRecord>(media).channels, channels) << what;
      EXPECT_EQ(MediaDuration(media), static_cast<TimeValue>(claimed)) << what;
      EXPECT_EQ(RunsOf(media), RunsOf(alone.SoundMedia())) << what;
      EXPECT_EQ(DecodeMedia(media), DecodeMedia(alone.SoundMedia())) << what;
    }
  }
}

// A variable-rate stream whose first frame starts 3 bytes in, so that its first piece of frames ends past the
// 8192 bytes that describe it.
Bytes StreamThatStartsLate() { return test::Join({{1, 2, 3}, VariableStream(40)}); }

// The host's file data handler, whose reads fail past their first bytes, as of data cut short on their way.
struct {
  ComponentEntry entry = nullptr;
  uint64_t readable = 0;
  ResultCode failure = ResultOK;
} cut_short;

Slot ReadOnlyTheFirstBytes(ComponentCallBlock* call, void* storage) {
  const auto word = [&](size_t index) { return uint64_t{static_cast<uint32_t>(call->Parameter(index))}; };
  if (call->selector == DataHandlerCalls::kQueueRead && word(1) + word(2) > cut_short.readable) {
    return static_cast<Slot>(cut_short.failure);
  }
  return cut_short.entry(call, storage);
}

std::unique_ptr<test::Interposed> CutReadsShort(uint64_t readable, ResultCode failure) {
  cut_short.readable = readable;
  cut_short.failure = failure;
  return std::make_unique<test::Interposed>(kDataHandlerType, kFileReferenceType, ReadOnlyTheFirstBytes,
                                            cut_short.entry);
}

// Streaming data whose first 8192 bytes have arrived, but not the first piece of frames that the import
// cuts: it hands out its track; the data are then cut short there, and the idle call that finds the stream's
// end ends it without samples.
struct HandedOutTrack {
  std::unique_ptr<test::Interposed> reads;  // Outlives the import.
  ResultCode idle_status = ResultOK;
  uint32_t idle_results = 0;
  Imported imported;
};

HandedOutTrack ImportUntilTheIdleCallFails(const std::filesystem::path& path, uint64_t size) {
  HandedOutTrack handed;
  handed.reads = CutReadsShort(kBuiltInBufferBytes, ErrEndOfFile);
  host::DataArrival arrival(path);
  arrival.available = kBuiltInBufferBytes;
  handed.imported = ImportFile(path, kImportWithIdle);
  if (handed.imported.status || handed.imported.results != (kImportMadeTrack | kImportNeedsIdles))
    return handed;
  arrival.available = size;
  handed.idle_status = host::Call(handed.imported.importer.get(), kIdle, 0U, &handed.idle_results);
  return handed;
}

TEST(Mp3Importer, LeavesTheTrackThatItHandedOutToItsCallerWhenAnIdleCallFails) {
  const test::TemporaryFolder folder;
  const Bytes file = StreamThatStartsLate();
  ASSERT_GT(file.size(), kBuiltInBufferBytes + 1000);
  test::WriteFile(folder / "late.mp3", file);
  const HandedOutTrack handed = ImportUntilTheIdleCallFails(folder / "late.mp3", file.size());
  ASSERT_EQ(handed.imported.status, ResultOK);
  ASSERT_EQ(handed.imported.results, kImportMadeTrack | kImportNeedsIdles);
  EXPECT_EQ(handed.idle_status, ErrCannotImport);
  EXPECT_EQ(handed.idle_results, kImportComplete);
  const Track track = handed.imported.track;
  EXPECT_EQ(host::MovieTracks(handed.imported.movie.get()), std::vector<Track>{track});
  EXPECT_EQ(MediaSampleCount(TrackMedia(track)), 0);
  EXPECT_EQ(TrackDuration(track), 0);

  // The caller disposes of it, and the importer, which no longer has it, answers as with no track.
  DestroyMovieTrack(track);
  TimeValue loaded = -1;
  EXPECT_EQ(host::Call(handed.imported.importer.get(), kLoadedDuration, &loaded), ResultOK);
  EXPECT_EQ(loaded, -1);
  EXPECT_THAT(host::MovieTracks(handed.imported.movie.get()), testing::IsEmpty());
}

// A stream whose frames cannot be read past the bytes that describe it has none in its track, which is
// refused: at once, or by the idle call that makes the track of data on their way, which the caller never
// had.
TEST(Mp3Importer, RefusesAStreamWhoseFramesCannotBeRead) {
  const test::TemporaryFolder folder;
  test::WriteFile(folder / "late.mp3", StreamThatStartsLate());
  const auto reads = CutReadsShort(kBuiltInBufferBytes, ErrEndOfFile);
  const Imported at_once = ImportFile(folder / "late.mp3");
  EXPECT_EQ(at_once.status, ErrCannotImport);
  EXPECT_THAT(host::MovieTracks(at_once.movie.get()), testing::IsEmpty());

  host::DataArrival arrival(folder / "late.mp3");
  arrival.available = 100;
  const Imported waiting = ImportFile(folder / "late.mp3", kImportWithIdle);
  ASSERT_EQ(waiting.status, ResultOK);
  EXPECT_EQ(waiting.results, kImportNeedsIdles);
  arrival.available = host::DataArrival::kEverything;
  uint32_t results = 0;
  ResultCode error = ResultOK;
  for (int pass = 0; pass < 3 && !(results & kImportComplete); ++pass) {
    error = host::Call(waiting.importer.get(), kIdle, 0U, &results);
  }
  EXPECT_EQ(error, ErrCannotImport);
  EXPECT_EQ(results, kImportComplete);
  EXPECT_THAT(host::MovieTracks(waiting.movie.get()), testing::IsEmpty());
}

// The check reads 4096 bytes, and a first frame counts only with the next header after it: at 44100 Hz the
// first frame, unpadded, and the next header take 417 + 4 bytes, so a stream that starts 421 bytes before the
// end of the 4096 is found and one a byte later is not.
TEST(Mp3Importer, ChecksTheStartOfTheStream) {
  const test::TemporaryFolder folder;
  const std::vector<Bytes> stream = test::MakeLayer3Frames({}, 20);
  ASSERT_EQ(stream[0].size(), 417U);
  const Bytes frames = test::Join(stream);
  test::WriteFile(folder / "late.mp3", test::Join({Bytes(4096, 0), frames}));
  test::WriteFile(folder / "early.mp3", test::Join({Bytes(3000, 0), frames}));
  test::WriteFile(folder / "last.mp3", test::Join({Bytes(4096 - 421, 0), frames}));
  test::WriteFile(folder / "past.mp3", test::Join({Bytes(4096 - 420, 0), frames}));
  const host::UniqueInstance importer = test::Open(kMovieImporterType, kImporterSubtype);
  for (const auto& [name, expected] : {std::pair{"late.mp3", 0}, std::pair{"early.mp3", 0x80},
                                       std::pair{"last.mp3", 0x80}, std::pair{"past.mp3", 0}}) {
    uint8_t valid = 0xFF;
    EXPECT_EQ(host::Call(importer.get(), kCheckReference, host::FileReference(folder / name).get(),
                         kFileReferenceType, &valid),
              ResultOK);
    EXPECT_EQ(valid, expected) << name;
  }
}

// A caller that asks for the importer's MIME types is given each that it serves, in order, with its extension
// and description, and the group of them all.
TEST(Mp3Importer, ListsItsMIMETypesInOrder) {
  const host::UniqueInstance importer = test::Open(kMovieImporterType, kImporterSubtype);
  host::UniqueBlock<> list;
  ASSERT_EQ(host::Call(importer.get(), kListMIMETypes, host::Out(list)), ResultOK);
  const AtomContainer types = list.get();
  const auto texts = [&](FourCharTag type) {
    std::vector<std::string> found;
    for (int16_t index = 1; index <= CountChildAtoms(types, kRootAtom, type); ++index) {
      int32_t id = 0;
      const AtomRef atom = LocateChildAtomByIndex(types, kRootAtom, type, index, &id);
      EXPECT_EQ(id, index);
      char text[256] = {};
      int32_t copied = 0;
      EXPECT_EQ(CopyAtomBytes(types, atom, true, sizeof text, text, &copied), ResultOK);
      found.emplace_back(text, static_cast<size_t>(copied));
    }
    return found;
  };
  EXPECT_THAT(texts("mime"_tag), ElementsAre("audio/x-mpeg", "audio/mpeg", "audio/mp3", "audio/x-mp3",
                                             "audio/mpeg3", "audio/x-mpeg3"));
  EXPECT_EQ(texts("ext "_tag), std::vector<std::string>(6, "mp3"));
  EXPECT_EQ(texts("desc"_tag), std::vector<std::string>(6, "MPEG Layer-3 Audio"));
  EXPECT_THAT(texts("grop"_tag), ElementsAre("net"));
  EXPECT_EQ(host::Call(importer.get(), kListMIMETypes, nullptr), ErrBadParameter);
}

TEST(Mp3Importer, KeepsToTheInputRange) {
  const test::TemporaryFolder folder;
  const std::vector<Bytes> each = test::MakeLayer3Frames({}, 65);
  const Bytes frames = test::Join(each);
  test::WriteFile(folder / "inside.mp3", test::Join({Bytes(1000, 0x55), frames, Bytes(1000, 0x55)}));
  const host::UniqueInstance importer = test::Open(kMovieImporterType, kImporterSubtype);
  ASSERT_EQ(host::Call(importer.get(), kLimitInputRange, 1000U, 1000U + 25020U), ResultOK);
  const host::UniqueMovie movie = host::NewMovie();
  Track track = nullptr;
  ASSERT_EQ(host::Call(importer.get(), kImportFromReference, host::FileReference(folder / "inside.mp3").get(),
                       kFileReferenceType, movie.get(), nullptr, &track, 0, nullptr, 0U, nullptr),
            ResultOK);
  // The range cuts the 60th frame short: 59 whole frames remain, and the run ends with them, claiming the 29
  // whole packets of 834 bytes that they fill.
  const size_t whole = 25077 - each[59].size();
  EXPECT_THAT(RunsOf(TrackMedia(track)), ElementsAre(FieldsAre(1000, whole, whole / 834 * 2304, 1)));
}

TEST(Mp3Importer, EndsAProgressiveImportWithTheTrackOfAWholeOne) {
  const test::TemporaryFolder folder;
  Bytes file = VariableStream(300);
  // The first frame announces the count.
  const Bytes first = test::Join({Frame(Mpeg1Header(9))});
  Bytes announced = first;
  test::ByteWriter info;
  info.Tag("Xing"_tag).Big32(1).Big32(301);
  std::ranges::copy(info.Get(), announced.begin() + 36);
  file = test::Join({announced, file});
  test::WriteFile(folder / "whole.mp3", file);
  test::WriteFile(folder / "pieces.mp3", file);
  const Imported whole = ImportFile(folder / "whole.mp3", kImportWithIdle);
  ASSERT_EQ(whole.status, ResultOK);
  EXPECT_EQ(whole.results, kImportMadeTrack);

  host::DataArrival arrival(folder / "pieces.mp3");
  arrival.available = 10000;
  Imported pieces = ImportFile(folder / "pieces.mp3", kImportWithIdle);
  ASSERT_EQ(pieces.status, ResultOK);
  EXPECT_EQ(pieces.results, kImportMadeTrack | kImportNeedsIdles);
  const std::vector<Track> tracks = host::MovieTracks(pieces.movie.get());
  ASSERT_EQ(tracks.size(), 2U);
  EXPECT_NEAR(TrackDuration(tracks[1]), 301 * kFrameSamples * 600 / 44100.0, 1);
  EXPECT_EQ(pieces.added, TrackDuration(tracks[1]));

  // The movie is marked as being changed through each announcement, the last one after the placeholder has
  // gone, and no longer once the call returns. Every eleventh pass under way is announced, and the end.
  const Movie movie = pieces.movie.get();
  size_t passes_under_way = 0;
  std::vector<std::pair<Slot, size_t>> announcements;  // The mark, and the passes under way before.
  host::ObserveMovieActions(movie, [&](uint32_t code) {
    if (code == 1037)
      announcements.emplace_back(host::MoviePropertyValue(movie, "dbcs"_tag), passes_under_way);
  });
  int32_t state = 0;
  uint32_t results = 0;
  for (int pass = 0; pass < 1000 && !(results & kImportComplete); ++pass) {
    arrival.available = std::min<uint64_t>(arrival.available + 3000, file.size());
    const ResultCode error = host::Call(pieces.importer.get(), kIdle, 0U, &results);
    ASSERT_TRUE(error == ResultOK || error == ErrDataOutOfRange) << error;
    if (!error && !(results & kImportComplete)) ++passes_under_way;
    EXPECT_EQ(host::Call(pieces.importer.get(), kReportLoadState, &state), ResultOK);
    EXPECT_EQ(state, results & kImportComplete ? kLoadStateComplete : kLoadStatePlayable);
  }
  ASSERT_TRUE(results & kImportComplete);
  ASSERT_GT(passes_under_way, 11U);
  std::vector<std::pair<Slot, size_t>> expected;
  for (size_t pass = 11; pass <= passes_under_way; pass += 11) expected.emplace_back(1, pass - 1);
  expected.emplace_back(1, passes_under_way);
  EXPECT_EQ(announcements, expected);
  EXPECT_EQ(host::MoviePropertyValue(movie, "dbcs"_tag), 0U);
  EXPECT_EQ(host::MovieTracks(pieces.movie.get()), std::vector<Track>{pieces.track});
  EXPECT_EQ(RunsOf(pieces.SoundMedia()), RunsOf(whole.SoundMedia()));
  EXPECT_EQ(TrackDuration(pieces.track), TrackDuration(whole.track));
  EXPECT_EQ(DecodeMedia(pieces.SoundMedia()), DecodeMedia(whole.SoundMedia()));
}

// The placeholder of a stream on its way stands from the import time for the frames that the stream
// announces, and the added duration leaves the import time out: 41 frames of 1152 at 44100 Hz, from 600.
TEST(Mp3Importer, PlacesThePlaceholderAtTheImportTime) {
  const test::TemporaryFolder folder;
  Bytes announcing = Frame(Mpeg1Header(9));
  test::ByteWriter info;
  info.Tag("Xing"_tag).Big32(1).Big32(41);
  std::ranges::copy(info.Get(), announcing.begin() + 36);
  test::WriteFile(folder / "announced.mp3", test::Join({announcing, VariableStream(40)}));
  host::DataArrival arrival(folder / "announced.mp3");
  arrival.available = 10000;
  const Imported imported = ImportFile(folder / "announced.mp3", kImportWithIdle, 600);
  ASSERT_EQ(imported.status, ResultOK);
  ASSERT_EQ(imported.results, kImportMadeTrack | kImportNeedsIdles);
  const std::vector<Track> tracks = host::MovieTracks(imported.movie.get());
  ASSERT_EQ(tracks.size(), 2U);
  EXPECT_NEAR(TrackDuration(tracks[1]), 600 + 41 * kFrameSamples * 600 / 44100.0, 1);
  EXPECT_EQ(imported.added, TrackDuration(tracks[1]) - 600);
  // Its one sample lasts the 47232 samples of the 41 frames, 642.6 units of the movie, rounded up.
  EXPECT_EQ(MediaDuration(TrackMedia(tracks[1])), 41 * 1152);
  EXPECT_EQ(TrackDuration(tracks[1]), 600 + 643);
}

// An import at 600 whose track has no time yet adds none: 9000 bytes of a constant rate on their way close
// no run of 30 packets of 834 bytes.
TEST(Mp3Importer, AddsNoTimeBeforeItsFirstRun) {
  const test::TemporaryFolder folder;
  test::WriteFile(folder / "arriving.mp3", test::Join(test::MakeLayer3Frames({}, 80)));
  host::DataArrival arrival(folder / "arriving.mp3");
  arrival.available = 9000;
  const Imported imported = ImportFile(folder / "arriving.mp3", kImportWithIdle, 600);
  ASSERT_EQ(imported.status, ResultOK);
  EXPECT_EQ(imported.results, kImportMadeTrack | kImportNeedsIdles);
  EXPECT_EQ(TrackDuration(imported.track), 0);
  EXPECT_EQ(imported.added, 0);
}

TEST(Mp3Importer, StartsOnWhatHasArrivedOfAStream) {
  const test::TemporaryFolder folder;
  const std::vector<Bytes> frames = VariableFrames(100);
  const Bytes file = test::Join(frames);
  test::WriteFile(folder / "early.mp3", file);
  host::DataArrival arrival(folder / "early.mp3");
  arrival.available = 3000;  // Five frames or so, too few to tell the stream by.
  Imported early = ImportFile(folder / "early.mp3", kImportWithIdle);
  ASSERT_EQ(early.status, ResultOK);
  EXPECT_EQ(early.results, kImportNeedsIdles);
  uint32_t results = 0;
  EXPECT_EQ(host::Call(early.importer.get(), kIdle, 0U, &results), ErrDataOutOfRange);
  EXPECT_THAT(host::MovieTracks(early.movie.get()), testing::IsEmpty());

  // Nothing announces the count, so the first piece read gives it in proportion: the whole frames of its 8192
  // bytes, scaled by the stream's bytes over 1/1.1 of theirs.
  arrival.available = file.size();
  EXPECT_EQ(host::Call(early.importer.get(), kIdle, 0U, &results), ResultOK);
  int64_t whole_frames = 0;
  int64_t frame_bytes = 0;
  for (; frame_bytes + static_cast<int64_t>(frames[whole_frames].size()) <= 8192; ++whole_frames)
    frame_bytes += static_cast<int64_t>(frames[whole_frames].size());
  const int64_t estimate =
      whole_frames * static_cast<int64_t>(file.size()) / static_cast<int64_t>(frame_bytes / 1.1);
  const std::vector<Track> tracks = host::MovieTracks(early.movie.get());
  ASSERT_EQ(tracks.size(), 2U);
  EXPECT_NEAR(TrackDuration(tracks[1]), static_cast<double>(estimate * kFrameSamples) * 600 / 44100, 1);

  for (int pass = 0; pass < 10 && !(results & kImportComplete); ++pass) {
    EXPECT_EQ(host::Call(early.importer.get(), kIdle, 0U, &results), ResultOK);
  }
  EXPECT_EQ(results, kImportComplete);
  EXPECT_EQ(host::MovieTracks(early.movie.get()), std::vector<Track>{tracks[0]});
  EXPECT_EQ(MediaSampleCount(TrackMedia(tracks[0])), 100);
}

// An idle call cuts the frames of the next 8192 bytes and adds them to the media in batches of half a second,
// 19 frames at 44100 Hz; those of a batch not yet full wait for the next call, and the last call adds them.
TEST(Mp3Importer, AddsTheFramesOfIdleCallsInBatchesOfHalfASecond) {
  const test::TemporaryFolder folder;
  std::vector<Bytes> frames = VariableFrames(30);
  for (Bytes& frame : test::MakeLayer3Frames({.bit_rate = 96000}, 90)) frames.push_back(std::move(frame));
  const Bytes file = test::Join(frames);
  test::WriteFile(folder / "batches.mp3", file);
  host::DataArrival arrival(folder / "batches.mp3");
  arrival.available = host::DataArrival::kEverything;  // On its way, but all there.
  const Imported imported = ImportFile(folder / "batches.mp3", kImportWithIdle);
  ASSERT_EQ(imported.status, ResultOK);
  ASSERT_EQ(imported.results, kImportMadeTrack | kImportNeedsIdles);

  // Walks the frames as each call reads them: whole frames within 8192 bytes of where the last one stopped.
  size_t next = 0;
  const auto cut_piece = [&] {
    size_t cut = 0;
    for (size_t bytes = 0; next < frames.size() && (bytes += frames[next].size()) <= kBuiltInBufferBytes;
         ++next)
      ++cut;
    return cut;
  };
  const size_t first = cut_piece();  // The import call adds all of its piece.
  EXPECT_EQ(MediaSampleCount(imported.SoundMedia()), static_cast<int64_t>(first));
  size_t cut = 0;
  uint32_t results = 0;
  while (next < frames.size()) {
    cut += cut_piece();
    ASSERT_EQ(host::Call(imported.importer.get(), kIdle, 0U, &results), ResultOK);
    if (next < frames.size()) {
      ASSERT_FALSE(results & kImportComplete);
      EXPECT_EQ(MediaSampleCount(imported.SoundMedia()), static_cast<int64_t>(first + cut / 19 * 19));
    }
  }
  for (int pass = 0; pass < 3 && !(results & kImportComplete); ++pass)
    ASSERT_EQ(host::Call(imported.importer.get(), kIdle, 0U, &results), ResultOK);
  EXPECT_TRUE(results & kImportComplete);
  EXPECT_EQ(MediaSampleCount(imported.SoundMedia()), static_cast<int64_t>(frames.size()));
}

// The texts of a movie's user data, by type.
std::map<FourCharTag, std::string> TextsOf(Movie movie) {
  std::map<FourCharTag, std::string> texts;
  const UserData list = MovieUserData(movie);
  for (FourCharTag type = 0; (type = NextUserDataType(list, type));)
    texts[type] = host::UserDataText(list, type).value_or("");
  return texts;
}

// The version 1 tag, at the end of the data, is read from data at hand, and from data on their way once they
// have all come: at the import call, or in the idle call that ends an import that went on. An import whose
// frames end before the data do waits for the rest of them, however they arrive; one that may not wait, of
// data that end before the tag has come, has no such tag.
TEST(Mp3Importer, ReadsTheVersion1TagOnceAllTheDataHaveCome) {
  const test::TemporaryFolder folder;
  const Bytes tag = test::ByteWriter().Text("TAG").Text("Title").Zeros(120).Get();
  std::vector<std::pair<std::string, Bytes>> streams = {
      {"constant", test::Join({test::Join(test::MakeLayer3Frames({}, 40)), tag})},
      {"variable", test::Join({VariableStream(40), tag})},
      {"variable, then junk", test::Join({VariableStream(40), Bytes(9000, 0x55), tag})}};
  if (const auto sample = test::SamplePath("mp3/tagged/silence-44-s-v1.mp3"))
    streams.emplace_back("silence-44-s-v1.mp3", test::ReadFile(*sample));
  for (const auto& [what, file] : streams) {
    const auto path = folder / "tagged.mp3";
    test::WriteFile(path, file);
    const uint64_t size = file.size();
    const Imported at_hand = ImportFile(path);
    ASSERT_EQ(at_hand.status, ResultOK) << what;
    const auto texts = TextsOf(at_hand.movie.get());
    EXPECT_TRUE(texts.contains(user_data::kName)) << what;
    const struct {
      uint32_t flags;
      uint64_t at_import, step;
      bool tagged;
    } kCases[] = {{0, host::DataArrival::kEverything, 0, true},
                  {0, size - 1, 0, false},
                  {kImportWithIdle, host::DataArrival::kEverything, 0, true},
                  {kImportWithIdle, 0, 1000, true},
                  {kImportWithIdle, 0, 333, true},
                  {kImportWithIdle, 0, 4, true},
                  {kImportWithIdle, 9000, 1000, true},
                  {kImportWithIdle, size - 1, 1000, true}};
    for (const auto& [flags, at_import, step, tagged] : kCases) {
      const std::string where = what + ", " + std::to_string(flags) + ", from " + std::to_string(at_import) +
                                " by " + std::to_string(step);
      host::DataArrival arrival(path);
      arrival.available = at_import;
      const Imported arriving = ImportFile(path, flags);
      ASSERT_EQ(arriving.status, ResultOK) << where;
      uint32_t results = (arriving.results & kImportNeedsIdles) ? 0U : uint32_t{kImportComplete};
      size_t most_tracks = 0;  // The placeholder, once made, stands until the import completes.
      for (uint64_t pass = 0; pass <= size && !(results & kImportComplete); ++pass) {
        if (arrival.available == size) {
          ASSERT_LT(pass, size) << where << ": the data have all come";
        }
        arrival.available = std::min<uint64_t>(arrival.available + step, size);
        const ResultCode error = host::Call(arriving.importer.get(), kIdle, 0U, &results);
        ASSERT_TRUE(error == ResultOK || error == ErrDataOutOfRange) << where << " " << error;
        // Nothing completes, and nothing goes, before the last byte has come.
        if (results & kImportComplete) {
          EXPECT_EQ(arrival.available, size) << where;
        } else {
          const size_t tracks = host::MovieTracks(arriving.movie.get()).size();
          EXPECT_GE(tracks, most_tracks) << where << " " << arrival.available;
          most_tracks = std::max(most_tracks, tracks);
        }
      }
      ASSERT_TRUE(results & kImportComplete) << where;
      EXPECT_EQ(TextsOf(arriving.movie.get()), tagged ? texts : decltype(texts){}) << where;
      const std::vector<Track> tracks = host::MovieTracks(arriving.movie.get());
      ASSERT_EQ(tracks.size(), 1U) << where;
      if (tagged) {
        EXPECT_EQ(RunsOf(TrackMedia(tracks[0])), RunsOf(at_hand.SoundMedia())) << where;
      }
    }
  }
}

// Streams whose first 3000 bytes hold frames of one bit rate, more than 8192 bytes long.
struct SlowStream {
  const char* what;
  std::vector<Bytes> frames;
  FourCharTag format;
};

std::vector<SlowStream> SlowlyArrivingStreams() {
  std::vector<Bytes> variable = test::MakeLayer3Frames({}, 8);
  for (Bytes& frame : VariableFrames(40)) variable.push_back(std::move(frame));
  // Announced: a first frame that carries the frame count.
  Bytes announcing = Frame(Mpeg1Header(9));
  test::ByteWriter info;
  info.Tag("Xing"_tag).Big32(1).Big32(static_cast<uint32_t>(variable.size() + 1));
  std::ranges::copy(info.Get(), announcing.begin() + 36);
  std::vector<Bytes> announced = {announcing};
  announced.insert(announced.end(), variable.begin(), variable.end());
  return {{"variable", variable, kSoundLayer3Variable},
          {"announced", announced, kSoundLayer3Variable},
          {"constant", test::MakeLayer3Frames({}, 40), kSoundLayer3}};
}

// Data on their way are described from their first 8192 bytes, as a whole file is: the import waits for them
// in idle calls, and ends with the track of a whole import.
TEST(Mp3Importer, WaitsForTheBytesThatDescribeAStreamOnItsWay) {
  const test::TemporaryFolder folder;
  for (const auto& [what, frames, format] : SlowlyArrivingStreams()) {
    const Bytes file = test::Join(frames);
    ASSERT_GT(file.size(), kBuiltInBufferBytes) << what;
    const auto path = folder / (std::string(what) + ".mp3");
    test::WriteFile(path, file);
    const Imported whole = ImportFile(path, kImportWithIdle);
    ASSERT_EQ(whole.status, ResultOK) << what;
    EXPECT_EQ(host::FirstDescription<SoundDescRecord>(whole.SoundMedia()).format, format) << what;
    // Every frame; the 40 of constant rate are 20 packets of two.
    EXPECT_EQ(MediaDuration(whole.SoundMedia()), static_cast<TimeValue>(frames.size() * kFrameSamples))
        << what;

    host::DataArrival arrival(path);
    arrival.available = 3000;
    const Imported arriving = ImportFile(path, kImportWithIdle);
    ASSERT_EQ(arriving.status, ResultOK) << what;
    EXPECT_EQ(arriving.results, kImportNeedsIdles) << what;
    EXPECT_EQ(arriving.track, nullptr) << what;
    int32_t state = 0;
    EXPECT_EQ(host::Call(arriving.importer.get(), kReportLoadState, &state), ResultOK);
    EXPECT_EQ(state, kLoadStateLoading) << what;
    uint32_t results = 0;
    for (int pass = 0; pass < 100 && !(results & kImportComplete); ++pass) {
      const ResultCode error = host::Call(arriving.importer.get(), kIdle, 0U, &results);
      ASSERT_TRUE(error == ResultOK || error == ErrDataOutOfRange) << what << " " << error;
      arrival.available = std::min<uint64_t>(arrival.available + 1000, file.size());
    }
    ASSERT_TRUE(results & kImportComplete) << what;
    arrival.available = host::DataArrival::kEverything;  // For the decoding.
    const std::vector<Track> tracks = host::MovieTracks(arriving.movie.get());
    ASSERT_EQ(tracks.size(), 1U) << what;
    EXPECT_EQ(host::FirstDescription<SoundDescRecord>(TrackMedia(tracks[0])).format, format) << what;
    EXPECT_EQ(RunsOf(TrackMedia(tracks[0])), RunsOf(whole.SoundMedia())) << what;
    EXPECT_EQ(TrackDuration(tracks[0]), TrackDuration(whole.track)) << what;
    EXPECT_EQ(DecodeMedia(TrackMedia(tracks[0])), DecodeMedia(whole.SoundMedia())) << what;
  }
}

// The 8192 bytes that describe a stream on its way are counted after its tag. An import that may go on in
// idle calls waits for them in those calls; any other is told that they are on their way until they have
// come, and then makes its track at once, its 40 frames of constant rate, 20 packets of two, 40 × 1152
// samples, whatever else has arrived. One that may idle and has its 8192 bytes makes its track and walks on
// in idle calls: the 40 frames, some 16,700 bytes, are less than one run of 30 packets of 834 bytes, so none
// of them is claimed yet.
TEST(Mp3Importer, WaitsForTheBytesAfterTheTagOnlyWhenItMayIdle) {
  const test::TemporaryFolder folder;
  constexpr size_t kTagBytes = 2000;
  // A version 2.3 tag of padding alone: 1990 bytes after its header, 15 × 128 + 70 in its size.
  Bytes tag = {'I', 'D', '3', 3, 0, 0, 0, 0, 15, 70};
  tag.resize(kTagBytes);
  const auto path = folder / "tagged.mp3";
  test::WriteFile(path, test::Join({tag, test::Join(test::MakeLayer3Frames({}, 40))}));
  constexpr auto kWhole = static_cast<TimeValue>(40 * kFrameSamples);
  const struct {
    uint32_t flags;
    uint64_t available;
    ResultCode status;
    uint32_t results;
    TimeValue duration;  // -1: no track.
  } kCases[] = {
      {kImportWithIdle, kTagBytes + kBuiltInBufferBytes - 1, ResultOK, kImportNeedsIdles, -1},
      {kImportWithIdle, kTagBytes + kBuiltInBufferBytes, ResultOK, kImportMadeTrack | kImportNeedsIdles, 0},
      {0, kTagBytes + 1000, ErrDataOutOfRange, 0, -1},
      {0, kTagBytes + kBuiltInBufferBytes - 1, ErrDataOutOfRange, 0, -1},
      {0, kTagBytes + kBuiltInBufferBytes, ResultOK, kImportMadeTrack, kWhole}};
  for (const auto& [flags, available, status, results, duration] : kCases) {
    host::DataArrival arrival(path);
    arrival.available = available;
    const Imported imported = ImportFile(path, flags);
    ASSERT_EQ(imported.status, status) << flags << " " << available;
    EXPECT_EQ(imported.results, results) << flags << " " << available;
    if (duration < 0) {
      EXPECT_EQ(imported.track, nullptr) << available;
      continue;
    }
    ASSERT_NE(imported.track, nullptr) << flags << " " << available;
    EXPECT_EQ(MediaDuration(imported.SoundMedia()), duration) << flags << " " << available;
  }
}

Bytes DescriptionOf(Media media) {
  const std::span<const uint8_t> stored = host::MediaSamples(media).Description(1);
  return {stored.begin(), stored.end()};
}

// A tagged stream arriving from its first byte waits for its tag, and then for the 8192 bytes after it that
// describe the stream; it ends with the track and the texts of a whole import.
TEST(Mp3Importer, WaitsForTheTagOfAStreamOnItsWayAndTheBytesAfterIt) {
  const test::TemporaryFolder folder;
  const std::pair<const char*, Bytes> kStreams[] = {{"variable", VariableStream(40)},
                                                    {"constant", test::Join(test::MakeLayer3Frames({}, 40))}};
  for (const auto& [what, frames] : kStreams) {
    for (const uint32_t tag_bytes : {7000U, 9000U, 20000U}) {
      const Bytes file = test::Join({TitleTag(tag_bytes, "Arriving"), frames});
      const auto path = folder / "tagged.mp3";
      test::WriteFile(path, file);
      const Imported whole = ImportFile(path, kImportWithIdle);
      ASSERT_EQ(whole.status, ResultOK) << what;
      const auto runs = RunsOf(whole.SoundMedia());
      ASSERT_FALSE(runs.empty());
      EXPECT_EQ(std::get<0>(runs[0]), tag_bytes) << what;
      EXPECT_EQ(MediaDuration(whole.SoundMedia()), static_cast<TimeValue>(40 * kFrameSamples)) << what;
      EXPECT_EQ(host::UserDataText(MovieUserData(whole.movie.get()), user_data::kName), "Arriving");

      // Before the tag's header, with only the header, and part of the tag.
      for (const uint64_t at_import : {uint64_t{0}, uint64_t{9}, uint64_t{10}, uint64_t{3000}}) {
        const std::string where =
            std::string(what) + ", tag " + std::to_string(tag_bytes) + ", at " + std::to_string(at_import);
        host::DataArrival arrival(path);
        arrival.available = at_import;
        const Imported arriving = ImportFile(path, kImportWithIdle);
        ASSERT_EQ(arriving.status, ResultOK) << where;
        EXPECT_EQ(arriving.results, kImportNeedsIdles) << where;
        EXPECT_EQ(arriving.added, 0) << where;
        // The bytes that describe the stream count from the tag's end.
        std::vector<uint64_t> steps = {tag_bytes + kBuiltInBufferBytes - 1, tag_bytes + kBuiltInBufferBytes};
        for (uint64_t more = steps.back() + 1000; more < file.size(); more += 1000) steps.push_back(more);
        steps.push_back(file.size());
        uint32_t results = 0;
        ResultCode error = ResultOK;
        for (const uint64_t arrived : steps) {
          EXPECT_EQ(host::Call(arriving.importer.get(), kIdle, 0U, &results), ErrDataOutOfRange) << where;
          EXPECT_THAT(host::MovieTracks(arriving.movie.get()), testing::IsEmpty()) << where;
          arrival.available = arrived;
          if (arrived == tag_bytes + kBuiltInBufferBytes) break;
        }
        for (int pass = 0; pass < 100 && !(results & kImportComplete); ++pass) {
          error = host::Call(arriving.importer.get(), kIdle, 0U, &results);
          ASSERT_TRUE(error == ResultOK || error == ErrDataOutOfRange) << where << " " << error;
          EXPECT_FALSE(host::MovieTracks(arriving.movie.get()).empty()) << where;
          arrival.available = std::min<uint64_t>(arrival.available + 1000, file.size());
        }
        ASSERT_TRUE(results & kImportComplete) << where;
        const std::vector<Track> tracks = host::MovieTracks(arriving.movie.get());
        ASSERT_EQ(tracks.size(), 1U) << where;
        EXPECT_EQ(DescriptionOf(TrackMedia(tracks[0])), DescriptionOf(whole.SoundMedia())) << where;
        EXPECT_EQ(RunsOf(TrackMedia(tracks[0])), runs) << where;
        EXPECT_EQ(TrackDuration(tracks[0]), TrackDuration(whole.track)) << where;
        EXPECT_EQ(host::UserDataText(MovieUserData(arriving.movie.get()), user_data::kName), "Arriving")
            << where;
      }
    }
  }
}

// An import that may not wait makes its track once the bytes that describe the stream have come: the runs
// of the frames that have arrived, and for the data still to come what their packets hold, here 40 frames,
// 20 packets of two. A byte fewer, and it is told that they are on their way.
TEST(Mp3Importer, MakesItsTrackOnceWhatDescribesTheStreamHasComeWhenItMayNotWait) {
  const test::TemporaryFolder folder;
  const Bytes file = test::Join(test::MakeLayer3Frames({}, 40));
  test::WriteFile(folder / "arriving.mp3", file);
  host::DataArrival arrival(folder / "arriving.mp3");
  arrival.available = kBuiltInBufferBytes - 1;
  const Imported early = ImportFile(folder / "arriving.mp3", 0, 600);
  EXPECT_EQ(early.status, ErrDataOutOfRange);
  EXPECT_THAT(host::MovieTracks(early.movie.get()), testing::IsEmpty());

  arrival.available = kBuiltInBufferBytes;
  const Imported imported = ImportFile(folder / "arriving.mp3", 0, 600);
  ASSERT_EQ(imported.status, ResultOK);
  EXPECT_EQ(imported.results, kImportMadeTrack);
  ASSERT_NE(imported.track, nullptr);
  EXPECT_THAT(RunsOf(imported.SoundMedia()), ElementsAre(FieldsAre(0, file.size(), 20 * 2304, 1)));
  EXPECT_NEAR(imported.added, 20 * 2304 * 600 / 44100.0, 1);
}

// An import that may not wait, of data whose first bytes have not all come, is told that they are on their
// way, whatever has arrived, and called unimportable only once all that describe it have come and hold no
// frame. A variable rate is not taken for a constant one from its first frames.
TEST(Mp3Importer, TellsAnImportThatMayNotWaitThatTheBytesAreOnTheirWay) {
  const test::TemporaryFolder folder;
  const Bytes frames = test::Join(test::MakeLayer3Frames({}, 40));
  Bytes tag = {'I', 'D', '3', 3, 0, 0, 0, 0, 15, 70};  // 1990 bytes of padding after its header.
  tag.resize(2000);
  const struct {
    const char* what;
    Bytes file;
    uint64_t available;
    ResultCode status;
  } kCases[] = {
      {"nothing arrived", frames, 0, ErrDataOutOfRange},
      {"part of a tag's header", test::Join({tag, frames}), 5, ErrDataOutOfRange},
      {"part of a tag", test::Join({tag, frames}), 1500, ErrDataOutOfRange},
      {"bytes before the first frame", test::Join({Bytes(1000, 0), frames}), 500, ErrDataOutOfRange},
      {"frames of a constant rate", frames, 3000, ErrDataOutOfRange},
      {"no frame in all that describe it", Bytes(10000, 0), 9000, ErrCannotImport},
  };
  for (const auto& [what, file, available, status] : kCases) {
    test::WriteFile(folder / "arriving.mp3", file);
    host::DataArrival arrival(folder / "arriving.mp3");
    arrival.available = available;
    const Imported imported = ImportFile(folder / "arriving.mp3");
    EXPECT_EQ(imported.status, status) << what;
    EXPECT_EQ(imported.track, nullptr) << what;
    EXPECT_THAT(host::MovieTracks(imported.movie.get()), testing::IsEmpty()) << what;
  }

  FERROLINK_SAMPLE_OR_SKIP(samples, "mp3");
  const std::pair<const char*, std::vector<uint64_t>> kSamples[] = {
      {"conformance/l3-he_32khz.mp3", {1000, 3000, 5000, 8191}}, {"tagged/vbri.mp3", {3000, 5000, 8191}}};
  for (const auto& [name, arrivals] : kSamples) {
    for (const uint64_t available : arrivals) {
      host::DataArrival arrival(samples / name);
      arrival.available = available;
      const Imported imported = ImportFile(samples / name);
      EXPECT_EQ(imported.status, ErrDataOutOfRange) << name << " " << available;
      EXPECT_THAT(host::MovieTracks(imported.movie.get()), testing::IsEmpty()) << name << " " << available;
    }
    host::DataArrival arrival(samples / name);
    arrival.available = 8192;
    const Imported imported = ImportFile(samples / name);
    ASSERT_EQ(imported.status, ResultOK) << name;
    EXPECT_EQ(host::FirstDescription<SoundDescRecord>(imported.SoundMedia()).format, kSoundLayer3Variable)
        << name;
  }
}

// A stream spliced, past the bytes that describe it, from constant-rate frames at 44100 Hz and MPEG-2
// frames at 24000 Hz, whose frames are silent.
Bytes SplicedVersions() {
  Bytes file = test::Join(test::MakeLayer3Frames({}, 30));
  for (int frame = 0; frame < 20; ++frame) file = test::Join({file, Frame(0xFFF30000 | 8 << 12 | 1 << 10)});
  return file;
}

// Two items and the 32-byte footer that ends the tag.
Bytes ApeTag() {
  test::ByteWriter items;
  items.Little32(7).Little32(0).Text("Title").Byte(0).Text("Silence");
  items.Little32(4).Little32(0).Text("Year").Byte(0).Text("2004");
  const Bytes body = items.Get();
  const Bytes footer = test::ByteWriter()
                           .Text("APETAGEX")
                           .Little32(2000)
                           .Little32(static_cast<uint32_t>(body.size() + 32))
                           .Little32(2)
                           .Little32(0)
                           .Zeros(8)
                           .Get();
  return test::Join({body, footer});
}

Bytes Id3v1Tag() { return test::ByteWriter().Text("TAG").Text("Silence").Zeros(118).Get(); }

// The runs that a constant-rate stream of `bytes` from `start` is described in: 30 packets' bytes each, one
// after the other, the last to the end of the bytes; each claims the samples of its whole packets, and one
// that holds none has no reference.
Runs RunsOfPackets(uint64_t start, uint64_t bytes, uint32_t packet_bytes, int32_t packet_samples) {
  Runs runs;
  for (uint64_t offset = 0; offset < bytes; offset += 30 * packet_bytes) {
    const auto run_bytes = static_cast<uint32_t>(std::min<uint64_t>(30 * packet_bytes, bytes - offset));
    const auto samples = static_cast<int32_t>(run_bytes / packet_bytes) * packet_samples;
    if (samples) runs.emplace_back(start + offset, run_bytes, samples, 1);
  }
  return runs;
}

// A constant-rate stream holds the frames that its description can follow, from its first to the last whole
// one before data that are no frame of it: a frame cut short, zeros, a tag, a frame of another rate, bit rate
// or channel count. Its runs hold their bytes and claim the whole packets that they fill, and a player that
// takes each run by its claim decodes every frame within those packets. The counts are those of the frames'
// headers; the samples those of each stream's reference, or of the first part of a splice imported alone.
TEST(Mp3Importer, ClaimsTheWholePacketsOfEveryWholeFrameOfAConstantRateAndNothingElse) {
  FERROLINK_SAMPLE_OR_SKIP(samples, "mp3/conformance");
  const test::TemporaryFolder folder;
  const Bytes si = test::ReadFile(samples / "l3-si.mp3");          // 118 frames at 44100 Hz, mono, 64 kbit/s.
  const Bytes low = test::ReadFile(samples / "M2L3_compl24.mp3");  // 212 at 24000 Hz, mono, 128 kbit/s.
  const std::vector<size_t> si_frames = test::WholeFrameLengths(si);
  const std::vector<size_t> low_frames = test::WholeFrameLengths(low);
  ASSERT_EQ(si_frames.size(), 118U);
  ASSERT_EQ(low_frames.size(), 212U);
  const Samples si_reference = test::SamplesOf(test::ReadFile(samples / "l3-si.pcm"));
  const Samples low_reference = test::SamplesOf(test::ReadFile(samples / "M2L3_compl24.pcm"));
  const Bytes stereo = test::Join(test::MakeLayer3Frames({}, 40));  // At 128 kbit/s.
  const Bytes mono_128 = test::Join(test::MakeLayer3Frames({.channels = 1}, 20));
  const Bytes mono_48000 =
      test::Join(test::MakeLayer3Frames({.channels = 1, .rate = 48000, .bit_rate = 64000}, 20));
  std::vector<Bytes> mono_variable = VariableFrames(30);
  for (Bytes& frame : mono_variable) frame[3] |= 0xC0;  // The single channel mode; the same length.

  // A packet is a frame of each channel at the unpadded length: 208 bytes at 64 kbit/s and 44100 Hz, 384 at
  // 128 kbit/s and 24000 Hz, 417 at 128 kbit/s and 44100 Hz.
  constexpr uint32_t kSi = 208;
  constexpr uint32_t kLow = 384;
  constexpr uint32_t kStereo = 2 * 417;
  const size_t cut_at_end = BytesOf(si_frames, 60);
  const struct {
    std::string what;
    Bytes file;
    size_t frames;  // That the track holds.
    size_t channels;
    int32_t rate;
    uint32_t packet_bytes;
  } kCases[] = {
      {"whole", si, 118, 1, 44100, kSi},
      {"whole, at 24000 Hz", low, 212, 1, 24000, kLow},
      {"cut at a frame's end", Cut(si, cut_at_end), 60, 1, 44100, kSi},
      {"cut a byte into a frame", Cut(si, cut_at_end + 1), 60, 1, 44100, kSi},
      {"cut a byte before a frame's end", Cut(si, cut_at_end - 1), 59, 1, 44100, kSi},
      {"cut inside a frame, at 24000 Hz", Cut(low, BytesOf(low_frames, 150) + 200), 150, 1, 24000, kLow},
      {"followed by 50,000 zeros", test::Join({si, Bytes(50000)}), 118, 1, 44100, kSi},
      {"followed by an APE tag", test::Join({si, ApeTag()}), 118, 1, 44100, kSi},
      {"followed by an ID3v1 tag", test::Join({si, Id3v1Tag()}), 118, 1, 44100, kSi},
      {"followed by junk and more frames", test::Join({si, Bytes(3000, 0x55), si}), 118, 1, 44100, kSi},
      {"then another rate", test::Join({si, mono_48000}), 118, 1, 44100, kSi},
      {"then another bit rate", test::Join({si, mono_128}), 118, 1, 44100, kSi},
      {"then stereo", test::Join({si, stereo}), 118, 1, 44100, kSi},
      {"then a variable rate", test::Join({si, test::Join(mono_variable)}), 118, 1, 44100, kSi},
      {"at 24000 Hz, then 44100 Hz", test::Join({low, si}), 212, 1, 24000, kLow},
      {"stereo, then mono", test::Join({stereo, si}), 40, 2, 44100, kStereo},
      {"MPEG-1, then MPEG-2", SplicedVersions(), 30, 2, 44100, kStereo},
  };
  for (const auto& [what, file, frames, channels, rate, packet_bytes] : kCases) {
    test::WriteFile(folder / "constant.mp3", file);
    const Imported imported = ImportFile(folder / "constant.mp3");
    ASSERT_EQ(imported.status, ResultOK) << what;
    const Media media = imported.SoundMedia();
    EXPECT_EQ(host::FirstDescription<SoundDescRecord>(media).format, kSoundLayer3) << what;
    EXPECT_EQ(MediaTimeScale(media), rate) << what;
    const size_t frame_samples = static_cast<size_t>(SamplesPerFrame(static_cast<uint32_t>(rate)));
    const std::vector<size_t> lengths = Cut(test::WholeFrameLengths(file), frames);
    ASSERT_EQ(lengths.size(), frames) << what;
    const InPackets played = WholePacketsOf(lengths, packet_bytes);
    const auto packet_samples = static_cast<int32_t>(channels * frame_samples);
    EXPECT_EQ(MediaDuration(media), static_cast<TimeValue>(played.packets * packet_samples)) << what;
    EXPECT_EQ(RunsOf(media), RunsOfPackets(0, BytesOf(lengths, frames), packet_bytes, packet_samples))
        << what;

    const Samples decoded = DecodeMedia(media);
    ASSERT_EQ(decoded.size(), played.frames * frame_samples * channels) << what;
    Samples expected;
    const auto starts_with = [&](const Bytes& stream) {
      return Cut(file, std::min(file.size(), stream.size())) ==
             Cut(stream, std::min(file.size(), stream.size()));
    };
    if (starts_with(si)) {
      expected = si_reference;
    } else if (starts_with(low)) {
      expected = low_reference;
    } else {
      test::WriteFile(folder / "alone.mp3", Cut(file, BytesOf(test::WholeFrameLengths(file), frames)));
      const Imported alone = ImportFile(folder / "alone.mp3");
      ASSERT_EQ(alone.status, ResultOK) << what;
      expected = DecodeMedia(alone.SoundMedia());
    }
    ASSERT_GE(expected.size(), decoded.size()) << what;
    EXPECT_LE(test::LargestDifference(decoded, First(expected, decoded.size())), 1) << what;
  }

  // Cut every 1500 bytes, the stream holds the frames that end by the cut, and plays those within their
  // whole packets.
  for (size_t cut = 1500; cut < si.size(); cut += 1500) {
    test::WriteFile(folder / "cut.mp3", Cut(si, cut));
    const Imported imported = ImportFile(folder / "cut.mp3");
    ASSERT_EQ(imported.status, ResultOK) << cut;
    const InPackets played = WholePacketsOf(test::WholeFrameLengths(Cut(si, cut)), kSi);
    EXPECT_EQ(MediaDuration(imported.SoundMedia()), static_cast<TimeValue>(played.packets * kFrameSamples))
        << cut;
    EXPECT_EQ(DecodeMedia(imported.SoundMedia()).size(), played.frames * kFrameSamples) << cut;
  }
}

// The runs of `whole` that have closed once `arrived` bytes of `file` have come: each but the last, once the
// whole frames that have arrived reach its end.
size_t RunsClosedBy(const Bytes& file, const Runs& whole, uint64_t arrived) {
  std::vector<uint64_t> frame_ends;
  for (uint64_t end = 0; const size_t length : test::WholeFrameLengths(file))
    frame_ends.push_back(end += length);
  size_t closed = 0;
  for (size_t run = 0; run + 1 < whole.size(); ++run) {
    const uint64_t run_end = std::get<0>(whole[run]) + std::get<1>(whole[run]);
    const auto past = std::ranges::lower_bound(frame_ends, run_end);
    if (past != frame_ends.end() && *past <= arrived) ++closed;
  }
  return closed;
}

// A constant-rate stream on its way, cut or spliced, has its track once the bytes that describe it have come,
// with the runs that the frames arrived so far close; each idle call that finds more adds the runs that it
// closes, and the one that finds the frames' end gives the track of a whole import. The stream spliced
// before another rate has its whole track as soon as the first frame of that rate has come; the import then
// waits for the rest of the data, as a tag may end them, and completes once they have all come.
TEST(Mp3Importer, EndsAConstantRateOnItsWayWithTheTrackOfAWholeImport) {
  FERROLINK_SAMPLE_OR_SKIP(samples, "mp3/conformance");
  const test::TemporaryFolder folder;
  const Bytes si = test::ReadFile(samples / "l3-si.mp3");
  const Bytes at_48000 =
      test::Join(test::MakeLayer3Frames({.channels = 1, .rate = 48000, .bit_rate = 64000}, 20));
  const struct {
    const char* what;
    Bytes file;
    size_t frames;
    uint64_t frames_end_at;  // Once this has arrived.
  } kStreams[] = {
      {"cut inside a frame", Cut(si, 20000), test::WholeFrameLengths(Cut(si, 20000)).size(), 20000},
      {"then another rate", test::Join({si, at_48000}), 118, si.size() + kFrameHeaderBytes},
      // Its first 40 frames, 8360 bytes, end before 9000 have arrived.
      {"shortly, then another rate",
       test::Join({Cut(si, BytesOf(test::WholeFrameLengths(si), 40)), at_48000}), 40,
       BytesOf(test::WholeFrameLengths(si), 40) + kFrameHeaderBytes},
  };
  for (const auto& [what, file, frames, frames_end_at] : kStreams) {
    test::WriteFile(folder / "arriving.mp3", file);
    const Imported whole = ImportFile(folder / "arriving.mp3", kImportWithIdle);
    ASSERT_EQ(whole.status, ResultOK) << what;
    const size_t packets = WholePacketsOf(Cut(test::WholeFrameLengths(file), frames), 208).packets;
    EXPECT_EQ(MediaDuration(whole.SoundMedia()), static_cast<TimeValue>(packets * kFrameSamples)) << what;
    const auto whole_runs = RunsOf(whole.SoundMedia());
    ASSERT_GE(whole_runs.size(), 2U) << what;
    const auto runs_by = [&](uint64_t arrived) {
      if (arrived >= frames_end_at) return whole_runs;
      return Runs(whole_runs.begin(),
                  whole_runs.begin() + static_cast<ptrdiff_t>(RunsClosedBy(file, whole_runs, arrived)));
    };
    for (const uint64_t arrived : {uint64_t{3000}, uint64_t{9000}}) {
      const std::string where = std::string(what) + ", " + std::to_string(arrived);
      host::DataArrival arrival(folder / "arriving.mp3");
      arrival.available = arrived;
      const int instances = host::CountAllOpenInstances();
      const Imported arriving = ImportFile(folder / "arriving.mp3", kImportWithIdle);
      ASSERT_EQ(arriving.status, ResultOK) << where;
      const Movie movie = arriving.movie.get();
      bool frames_ended = arrived >= frames_end_at;
      if (arrived < kBuiltInBufferBytes) {
        EXPECT_EQ(arriving.results, kImportNeedsIdles) << where;
      } else {
        EXPECT_EQ(arriving.results, kImportMadeTrack | kImportNeedsIdles) << where;
        ASSERT_NE(arriving.track, nullptr) << where;
        EXPECT_EQ(RunsOf(arriving.SoundMedia()), runs_by(arrived)) << where;
        EXPECT_GT(arriving.added, 0) << where;
        EXPECT_EQ(arriving.added, TrackDuration(arriving.track)) << where;
      }
      std::vector<Slot> announced;  // The movie's mark of being changed at each announcement.
      host::ObserveMovieActions(movie, [&](uint32_t code) {
        if (code == 1037) announced.push_back(host::MoviePropertyValue(movie, "dbcs"_tag));
      });
      uint32_t results = 0;
      TimeValue duration = 0;
      int32_t state = 0;
      while (!(results & kImportComplete) && arrival.available < file.size()) {
        arrival.available = std::min<uint64_t>(arrival.available + 2000, file.size());
        const ResultCode error = host::Call(arriving.importer.get(), kIdle, 0U, &results);
        const std::vector<Track> tracks = host::MovieTracks(movie);
        if (arrival.available < kBuiltInBufferBytes) {
          EXPECT_EQ(error, ErrDataOutOfRange) << where;
          EXPECT_THAT(tracks, testing::IsEmpty()) << where;
          continue;
        }
        // Once the frames have ended, a call changes nothing until the data have all come.
        const bool complete = arrival.available == file.size();
        ASSERT_EQ(error, frames_ended && !complete ? ErrDataOutOfRange : ResultOK)
            << where << " " << arrival.available;
        frames_ended = arrival.available >= frames_end_at;
        ASSERT_EQ(tracks.size(), 1U) << where;
        const Media media = TrackMedia(tracks[0]);
        EXPECT_EQ(results == kImportComplete, complete) << where << " " << arrival.available;
        if (results & kImportComplete) break;
        EXPECT_EQ(results, 0U) << where;
        EXPECT_EQ(RunsOf(media), runs_by(arrival.available)) << where << " " << arrival.available;
        EXPECT_GE(TrackDuration(tracks[0]), duration) << where;
        duration = TrackDuration(tracks[0]);
        EXPECT_EQ(host::Call(arriving.importer.get(), kReportLoadState, &state), ResultOK);
        EXPECT_EQ(state, kLoadStatePlayable) << where;

        // A call that finds nothing more changes nothing.
        EXPECT_EQ(host::Call(arriving.importer.get(), kIdle, 0U, &results), ErrDataOutOfRange) << where;
        EXPECT_EQ(results, 0U) << where;
        EXPECT_EQ(RunsOf(media), runs_by(arrival.available)) << where;
      }
      ASSERT_EQ(results, kImportComplete) << where;
      // The end is announced while the movie is marked as being changed.
      ASSERT_FALSE(announced.empty()) << where;
      EXPECT_EQ(announced.back(), 1) << where;
      EXPECT_EQ(host::MoviePropertyValue(movie, "dbcs"_tag), 0U) << where;
      EXPECT_EQ(host::Call(arriving.importer.get(), kReportLoadState, &state), ResultOK);
      EXPECT_EQ(state, kLoadStateComplete) << where;
      EXPECT_EQ(host::CountAllOpenInstances(), instances + 1) << where << ": the data handler is released";
      arrival.available = host::DataArrival::kEverything;  // For the decoding.
      const std::vector<Track> tracks = host::MovieTracks(movie);
      ASSERT_EQ(tracks.size(), 1U) << where;
      EXPECT_EQ(DescriptionOf(TrackMedia(tracks[0])), DescriptionOf(whole.SoundMedia())) << where;
      EXPECT_EQ(RunsOf(TrackMedia(tracks[0])), whole_runs) << where;
      EXPECT_EQ(TrackDuration(tracks[0]), TrackDuration(whole.track)) << where;
      EXPECT_EQ(DecodeMedia(TrackMedia(tracks[0])), DecodeMedia(whole.SoundMedia())) << where;
    }
  }

  // An import that cannot wait has the runs of the frames that have arrived, and of the rest what their
  // packets hold: the walk stops before the first 8192 bytes that have not all come, in the second run of 30
  // packets of 208 bytes; from there runs of 6240, 6240 and 1280 bytes, the last holding 6 packets.
  test::WriteFile(folder / "cut.mp3", Cut(si, 20000));
  {
    host::DataArrival cut_arrival(folder / "cut.mp3");
    cut_arrival.available = 9000;
    const Imported unwaiting = ImportFile(folder / "cut.mp3");
    ASSERT_EQ(unwaiting.status, ResultOK);
    ASSERT_EQ(test::WholeFrameLengths(Cut(si, 6240)).size(), 29U);
    EXPECT_THAT(RunsOf(unwaiting.SoundMedia()),
                ElementsAre(FieldsAre(0, 6240, 30 * 1152, 1), FieldsAre(6240, 6240, 30 * 1152, 1),
                            FieldsAre(12480, 6240, 30 * 1152, 1), FieldsAre(18720, 1280, 6 * 1152, 1)));
  }

  // An import that has found what describes the stream and walks on as the rest comes, closing half-way or
  // once it has ended.
  const auto cut_packets =
      static_cast<TimeValue>(WholePacketsOf(test::WholeFrameLengths(Cut(si, 20000)), 208).packets);
  for (const bool arrives : {false, true}) {
    EXPECT_EQ(test::CheckMemoryDiscipline([&] {
                host::DataArrival arrival(folder / "cut.mp3");
                arrival.available = 3000;
                const Imported waiting = ImportFile(folder / "cut.mp3", kImportWithIdle);
                if (waiting.status) return waiting.status;
                arrival.available = 9000;
                uint32_t results = 0;
                if (const ResultCode error = host::Call(waiting.importer.get(), kIdle, 0U, &results))
                  return error;
                EXPECT_EQ(results, 0U);
                // The first run of 30 packets of 208 bytes.
                const std::vector<Track> walking = host::MovieTracks(waiting.movie.get());
                EXPECT_EQ(walking.size(), 1U);
                for (const Track track : walking) {
                  EXPECT_THAT(RunsOf(TrackMedia(track)), ElementsAre(FieldsAre(0, 6240, 30 * 1152, 1)));
                }
                if (!arrives) return ResultOK;
                arrival.available = host::DataArrival::kEverything;
                if (const ResultCode error = host::Call(waiting.importer.get(), kIdle, 0U, &results))
                  return error;
                EXPECT_EQ(results, kImportComplete);
                const std::vector<Track> tracks = host::MovieTracks(waiting.movie.get());
                EXPECT_EQ(tracks.size(), 1U);
                for (const Track track : tracks)
                  EXPECT_EQ(MediaDuration(TrackMedia(track)), cut_packets * 1152);
                return ResultOK;
              }),
              "")
        << arrives;
  }
}

// A read that answers that its bytes have not arrived, though the data say that they have, is waited out. An
// idle call whose first read meets it answers so and changes nothing; one that meets it after walking on
// keeps what it walked, and waits there.
TEST(Mp3Importer, WaitsOutAReadOfBytesNotYetArrived) {
  FERROLINK_SAMPLE_OR_SKIP(samples, "mp3/conformance");
  const test::TemporaryFolder folder;
  const Bytes file = Cut(test::ReadFile(samples / "l3-si.mp3"), 20000);
  test::WriteFile(folder / "cut.mp3", file);
  const Imported whole = ImportFile(folder / "cut.mp3");
  ASSERT_EQ(whole.status, ResultOK);
  const Runs whole_runs = RunsOf(whole.SoundMedia());
  // The walk of the import call stops at the last whole frame by 9000 bytes; an idle call reads 8192 from
  // there.
  uint64_t walked = 0;
  for (const size_t length : test::WholeFrameLengths(file)) {
    if (walked + length > 9000) break;
    walked += length;
  }
  const uint64_t first_piece_end = walked + kBuiltInBufferBytes;
  const auto runs_by = [&](uint64_t arrived) {
    return Runs(whole_runs.begin(),
                whole_runs.begin() + static_cast<ptrdiff_t>(RunsClosedBy(file, whole_runs, arrived)));
  };

  const auto reads = CutReadsShort(9000, ErrDataOutOfRange);
  host::DataArrival arrival(folder / "cut.mp3");
  arrival.available = 9000;
  const Imported arriving = ImportFile(folder / "cut.mp3", kImportWithIdle);
  ASSERT_EQ(arriving.status, ResultOK);
  ASSERT_EQ(arriving.results, kImportMadeTrack | kImportNeedsIdles);
  arrival.available = host::DataArrival::kEverything;
  uint32_t results = 0;
  EXPECT_EQ(host::Call(arriving.importer.get(), kIdle, 0U, &results), ErrDataOutOfRange);
  EXPECT_EQ(results, 0U);
  EXPECT_EQ(RunsOf(arriving.SoundMedia()), runs_by(9000));

  cut_short.readable = first_piece_end + 100;
  EXPECT_EQ(host::Call(arriving.importer.get(), kIdle, 0U, &results), ResultOK);
  EXPECT_EQ(results, 0U);
  EXPECT_EQ(RunsOf(arriving.SoundMedia()), runs_by(first_piece_end));
  ASSERT_GT(runs_by(first_piece_end).size(), runs_by(9000).size());

  cut_short.readable = UINT64_MAX;
  EXPECT_EQ(host::Call(arriving.importer.get(), kIdle, 0U, &results), ResultOK);
  EXPECT_EQ(results, kImportComplete);
  EXPECT_EQ(RunsOf(arriving.SoundMedia()), whole_runs);
}

TEST(Mp3Importer, KeepsMemoryDiscipline) {
  const test::TemporaryFolder folder;
  test::WriteFile(folder / "variable.mp3", VariableStream(45));
  test::WriteFile(folder / "constant.mp3", test::Join(test::MakeLayer3Frames({}, 65)));
  // 100 frames of 208 or 209 bytes, in runs of 6240 bytes.
  test::WriteFile(folder / "walked.mp3",
                  test::Join(test::MakeLayer3Frames({.channels = 1, .bit_rate = 64000}, 100)));
  const Bytes late = StreamThatStartsLate();
  const uint64_t late_bytes = late.size();
  test::WriteFile(folder / "late.mp3", late);
  const Bytes slow = test::Join(SlowlyArrivingStreams()[0].frames);
  test::WriteFile(folder / "slow.mp3", slow);
  test::WriteFile(folder / "tagged.mp3", test::Join({TitleTag(9000, "Name"), slow}));
  const auto job = [&] {
    // Every frame of the variable rate; the 32 whole packets of 834 bytes of the constant one's 27167.
    const std::pair<const char*, size_t> kFiles[] = {{"variable.mp3", 45 * kFrameSamples},
                                                     {"constant.mp3", 32 * 2304}};
    for (const auto& [name, duration] : kFiles) {
      const Imported imported = ImportFile(folder / name);
      if (imported.status) return imported.status;
      EXPECT_EQ(MediaDuration(imported.SoundMedia()), static_cast<TimeValue>(duration)) << name;
    }
    // Arriving, so that the import goes on in idle calls, and the importer closes half-way: while a read is
    // pending, or with a constant-rate run under way.
    uint32_t results = 0;
    for (const char* name : {"variable.mp3", "walked.mp3"}) {
      host::DataArrival arrival(folder / name);
      arrival.available = 10000;
      const Imported arriving = ImportFile(folder / name, kImportWithIdle);
      if (arriving.status) return arriving.status;
      for (int pass = 0; pass < 3; ++pass) {
        arrival.available += 3000;
        const ResultCode error = host::Call(arriving.importer.get(), kIdle, 0U, &results);
        if (error && error != ErrDataOutOfRange) return error;
      }
      EXPECT_EQ(results, 0U) << name;
      EXPECT_GT(MediaDuration(arriving.SoundMedia()), 0) << name;
    }

    // A stream whose frames cannot be read is refused at once, or in the idle call that ends it.
    const auto refused = [](ResultCode status) {
      return status == ErrCannotImport ? ResultOK : status ? status : ErrBadParameter;
    };
    {
      const auto reads = CutReadsShort(kBuiltInBufferBytes, ErrEndOfFile);
      if (const ResultCode error = refused(ImportFile(folder / "late.mp3").status)) return error;
    }
    // The caller keeps the track that a failing idle call leaves it, reads it and disposes of it.
    const HandedOutTrack handed = ImportUntilTheIdleCallFails(folder / "late.mp3", late_bytes);
    if (handed.imported.status) return handed.imported.status;
    EXPECT_EQ(TrackDuration(handed.imported.track), 0);
    DestroyMovieTrack(handed.imported.track);
    if (const ResultCode error = refused(handed.idle_status)) return error;

    // An import that waits for what describes the stream, and one that closes while it waits; and one that
    // waits for a tag larger than its buffer before reading it.
    for (const uint64_t arrives : {uint64_t{3000}, uint64_t{slow.size()}}) {
      host::DataArrival arriving_slowly(folder / "slow.mp3");
      arriving_slowly.available = 3000;
      const Imported waiting = ImportFile(folder / "slow.mp3", kImportWithIdle);
      if (waiting.status) return waiting.status;
      arriving_slowly.available = arrives;
      host::Call(waiting.importer.get(), kIdle, 0U, &results);
    }
    host::DataArrival arriving_tagged(folder / "tagged.mp3");
    const Imported tagged = ImportFile(folder / "tagged.mp3", kImportWithIdle);
    if (tagged.status) return tagged.status;
    arriving_tagged.available = host::DataArrival::kEverything;
    host::Call(tagged.importer.get(), kIdle, 0U, &results);
    return ResultOK;
  };
  EXPECT_EQ(test::CheckMemoryDiscipline(job), "");
}

}  // namespace
}  // namespace ferrolink::mp3
