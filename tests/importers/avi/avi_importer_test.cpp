#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <numeric>
#include <string_view>

#include "frame/layer3_header.h"
#include "host/data/arrival.h"
#include "host/data/references.h"
#include "host/imaging/decompression.h"
#include "host/imaging/descriptions.h"
#include "host/movies/movies.h"
#include "host/movies/video_stream.h"
#include "host/system/ticks.h"
#include "importers/avi/dv.h"
#include "importers/avi/format.h"
#include "importers/avi/jpeg_tables.h"
#include "importers/avi/timing.h"
#include "tests/support/avi_files.h"
#include "tests/support/files.h"
#include "tests/support/host.h"
#include "tests/support/layer3.h"
#include "tests/support/sound.h"
#include "tests/support/temporary_folder.h"
#include "tests/tools/run_command.h"

namespace ferrolink::avi {
namespace {

using namespace MovieImportCalls;
using host::Call;
using test::AVIChunk;
using test::AVIFile;
using test::AVIStream;
using test::Bytes;
using test::ByteWriter;
using test::DVFrame;

constexpr FourCharTag kImporter = "VfW "_tag;

// What the host keeps of one sample.
struct Sample {
  uint64_t offset;
  uint32_t bytes;
  int32_t count;
  TimeValue start;
  TimeValue duration;
  bool sync;
  bool operator==(const Sample&) const = default;
};

std::vector<Sample> SamplesOf(Media media) {
  std::vector<Sample> samples;
  if (!media) return samples;
  const host::SampleTable& table = host::MediaSamples(media);
  if (table.IsSound()) {
    for (const host::SampleRun& run : table.Runs()) {
      samples.push_back({run.offset, run.bytes, run.count, run.start, run.sample_duration, run.IsSync()});
    }
    return samples;
  }
  for (int32_t number = 1; number <= table.SampleCount(); ++number) {
    const host::SampleRun run = table.Sample(number);
    samples.push_back({run.offset, run.bytes, 1, run.start, run.sample_duration, run.IsSync()});
  }
  return samples;
}

Media MediaOf(Movie movie, FourCharTag type) {
  for (const Track track : host::MovieTracks(movie)) {
    const Media media = host::TrackMedia(track);
    if (media && host::MediaType(media) == type) return media;
  }
  return nullptr;
}

// A file in memory, imported into a new movie by a call on the importer.
struct Imported {
  explicit Imported(const Bytes& file, uint32_t flags = 0, TimeValue time = 0)
      : block(host::BlockOf(file)), reference(host::BlockReference(block.get(), "clip.avi")) {
    test::StartHost();
    importer = test::Open(kMovieImporterType, kImporter);
    status = Call(importer.get(), kImportFromReference, reference.get(), kBlockReferenceType, movie.get(),
                  nullptr, &used, time, &added, flags, &result_flags);
  }

  Media Video() const { return MediaOf(movie.get(), kVideoMediaType); }
  Media Sound() const { return MediaOf(movie.get(), kSoundMediaType); }

  host::UniqueBlock<> block;
  host::UniqueBlock<> reference;
  host::UniqueMovie movie = host::NewMovie();
  host::UniqueInstance importer;
  Track used = nullptr;
  TimeValue added = 0;
  uint32_t result_flags = 0;
  ResultCode status;
};

// A file of which the first `available` bytes have arrived, given to an importer that may take idle calls.
struct PartlyArrived {
  PartlyArrived(const Bytes& file, uint64_t available, uint32_t flags = kImportWithIdle)
      : block(host::BlockOf(file)), arrival(block.get()) {
    arrival.available = available;
    status = Call(imported.importer.get(), kImportFromReference, reference.get(), kBlockReferenceType,
                  imported.movie.get(), nullptr, nullptr, 0, nullptr, flags, &results);
  }

  ResultCode Idle() { return Call(imported.importer.get(), kIdle, uint32_t{kImportWithIdle}, &results); }

  host::DrivenTicks ticks{100};
  host::UniqueBlock<> block;
  host::DataArrival arrival;
  const Imported imported{{}, 0};
  host::UniqueBlock<> reference = host::BlockReference(block.get(), "clip.avi");
  uint32_t results = 0;
  ResultCode status = ResultOK;
};

// A file in memory imported as it arrives: `start` bytes of it at first (half when not given), then `step`
// more each idle pass.
struct Arriving {
  explicit Arriving(const Bytes& file, std::optional<uint64_t> start = {}, uint64_t step = 37)
      : block(host::BlockOf(file)), arrival(block.get()) {
    test::StartHost();
    importer = test::Open(kMovieImporterType, kImporter);
    arrival.available = start.value_or(file.size() / 2);
    host::ObserveMovieActions(movie.get(), [&](uint32_t code) { actions.push_back(code); });
    status = Call(importer.get(), kImportFromReference, reference.get(), kBlockReferenceType, movie.get(),
                  nullptr, nullptr, 0, nullptr, uint32_t{kImportWithIdle}, &results);
    constexpr int kMostPasses = 1000;
    const bool needs_idles = results & kImportNeedsIdles;
    for (; !status && needs_idles && !(results & kImportComplete) && passes < kMostPasses; ++passes) {
      arrival.available = std::min<uint64_t>(arrival.available + step, file.size());
      ticks.Advance(12);
      status = Call(importer.get(), kIdle, uint32_t{kImportWithIdle}, &results);
    }
  }

  Media Video() const { return MediaOf(movie.get(), kVideoMediaType); }
  Media Sound() const { return MediaOf(movie.get(), kSoundMediaType); }

  host::DrivenTicks ticks{100};
  host::UniqueBlock<> block;
  host::UniqueBlock<> reference = host::BlockReference(block.get(), "clip.avi");
  host::DataArrival arrival;
  host::UniqueMovie movie = host::NewMovie();
  host::UniqueInstance importer;
  std::vector<uint32_t> actions;
  uint32_t results = 0;
  int passes = 0;
  ResultCode status = ResultOK;
};

Bytes Filled(size_t size, uint8_t first) {
  Bytes data(size, 0x55);
  if (!data.empty()) data[0] = first;
  return data;
}

// Cinepak frames tell key frames by their first byte, so every way of importing sees the same ones.
Bytes CinepakFrame(size_t size, bool key) { return Filled(size, key ? 0x00 : 0x01); }

// 25 frames a second of video, and 8000 Hz 8-bit mono sound, with empty chunks after frames and after sound.
AVIFile Interleaved(uint8_t index) {
  AVIFile file;
  file.width = 16;
  file.height = 16;
  file.index = index;
  file.streams = {
      AVIStream{"vids"_tag, "cvid"_tag, 1, 25, 6, test::VideoFormat(16, 16, 24, "cvid"_tag)},
      AVIStream{"auds"_tag, 0, 1, 8000, 1600, test::SoundFormat(1, 1, 8000, 8, 8000, 1)},
  };
  file.chunks = {
      {"00dc"_tag, CinepakFrame(300, true)},
      {"01wb"_tag, Filled(800, 0x80)},
      {"00dc"_tag, {}},
      {"00dc"_tag, CinepakFrame(120, false), false},
      {"00dc"_tag, {}},
      {"01wb"_tag, Filled(800, 0x80)},
      {"00dc"_tag, {}},
      {"00dc"_tag, CinepakFrame(200, true)},
  };
  return file;
}

// The CRC-32 of the RGB bytes of each picture, as the sample clips' facts give them; empty when a frame
// does not decode.
std::vector<std::string> FrameCRCs(Media video) {
  std::vector<std::string> crcs;
  for (host::VideoStream stream(video); !stream.AtEnd();) {
    if (stream.Next() != ResultOK) return {};
    const Bytes rgb = stream.Picture().ToRGB();
    char text[9];
    std::snprintf(text, sizeof text, "%08lx", crc32(0, rgb.data(), static_cast<uInt>(rgb.size())));
    crcs.push_back(text);
  }
  return crcs;
}

nlohmann::json SampleFacts(const std::filesystem::path& folder) {
  std::ifstream json_file(folder / "expected.json");
  return nlohmann::json::parse(json_file);
}

Bytes Prefix(const Bytes& file, size_t size) {
  return Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(size));
}

// Where the first chunk of that id begins.
size_t FindChunk(const Bytes& file, const char* id) {
  return std::string_view(reinterpret_cast<const char*>(file.data()), file.size()).find(id);
}

// The samples as they are apart from being key frames or not.
std::vector<Sample> WithoutSync(std::vector<Sample> samples) {
  for (Sample& sample : samples) sample.sync = false;
  return samples;
}

// An 8-bit run-length clip of 8 x 4 pixels in 30 chunks: key frames at chunks 0 and 15 that draw every row,
// difference frames that each move to one pixel and change it, and empty chunks at 6 and 21 that lengthen
// the frame before them. Runs are {count, index}; {0, 0} ends a line, {0, 1} the picture and {0, 2, right,
// up} moves; the bottom line comes first.
AVIFile RunLengthClip() {
  std::vector<uint32_t> palette;
  for (uint32_t entry = 0; entry < 16; ++entry) palette.push_back(entry * 0x0F0B07);
  AVIFile file;
  file.width = 8;
  file.height = 4;
  file.streams = {AVIStream{"vids"_tag, 0, 1, 25, 30, test::VideoFormat(8, 4, 8, 0x01000000, palette)}};
  for (uint8_t chunk = 0; chunk < 30; ++chunk) {
    if (chunk == 0 || chunk == 15) {
      const auto first = static_cast<uint8_t>(chunk == 0 ? 1 : 5);
      file.chunks.push_back({"00dc"_tag,
                             {8, first, 0, 0, 8, uint8_t(first + 1), 0, 0, 8, uint8_t(first + 2), 0, 0, 8,
                              uint8_t(first + 3), 0, 1}});
    } else if (chunk == 6 || chunk == 21) {
      file.chunks.push_back({"00dc"_tag, {}, false});
    } else {
      file.chunks.push_back({"00dc"_tag,
                             {0, 2, uint8_t(chunk % 8), uint8_t(chunk % 4), 1, uint8_t(9 + chunk % 7), 0, 1},
                             false});
    }
  }
  return file;
}

// The numbers of the key frames among the samples.
std::vector<int32_t> KeyFrames(Media video) {
  std::vector<int32_t> keys;
  const host::SampleTable& table = host::MediaSamples(video);
  for (int32_t number = 1; number <= table.SampleCount(); ++number) {
    if (table.Sample(number).IsSync()) keys.push_back(number);
  }
  return keys;
}

// The RGB bytes of each picture, decoding the samples in sequence.
std::vector<Bytes> Pictures(Media video) {
  std::vector<Bytes> pictures;
  for (host::VideoStream stream(video); !stream.AtEnd();) {
    if (stream.Next() != ResultOK) return {};
    pictures.push_back(stream.Picture().ToRGB());
  }
  return pictures;
}

// The description of each sample.
std::vector<Bytes> SampleDescriptions(Media media) {
  std::vector<Bytes> descriptions;
  const host::SampleTable& table = host::MediaSamples(media);
  for (int32_t number = 1; number <= table.SampleCount(); ++number) {
    const std::span<const uint8_t> description = table.Description(table.Sample(number).description);
    descriptions.emplace_back(description.begin(), description.end());
  }
  return descriptions;
}

// What a seek to sample `number` draws: decoding starts afresh at the key frame at or before it. Empty when
// there is none, or a frame does not decode.
Bytes SeekPicture(Media video, int32_t number) {
  const host::SampleTable& table = host::MediaSamples(video);
  const int32_t key = table.SyncSampleAtOrBefore(number);
  if (key == 0) return {};
  const host::UniqueBlock<> block = host::BlockOf(table.Description(table.Sample(key).description));
  const auto description = HandleOf<ImageDescRecord>(block.get());
  const host::UniqueWorld world =
      host::World::Make(static_cast<PixelFormat>((*description)->depth), host::PictureOf(description),
                        host::DescriptionColors(description));
  host::DecompressionSequence sequence(description, *world);
  std::vector<uint8_t> frame;
  for (int32_t drawn = key; drawn <= number; ++drawn) {
    const host::SampleRun sample = table.Sample(drawn);
    if (sample.bytes == 0) continue;
    if (host::ReadSampleData(video, sample, frame) != ResultOK || sequence.Draw(frame) != ResultOK) return {};
  }
  return world->ToRGB();
}

TEST(AVIImporter, ImportsEverySampleClipAsExpected) {
  FERROLINK_SAMPLE_OR_SKIP(folder, "avi");
  const nlohmann::json expected = SampleFacts(folder);
  EXPECT_EQ(expected.size(), 6u);
  for (const auto& [name, facts] : expected.items()) {
    SCOPED_TRACE(name);
    host::UniqueMovie movie;
    ASSERT_EQ(host::OpenMovieFile(folder / name, movie), ResultOK);
    const Media video = MediaOf(movie.get(), kVideoMediaType);
    ASSERT_NE(video, nullptr);
    const auto image = host::FirstDescription<ImageDescRecord>(video);
    EXPECT_EQ(image.width, facts["width"]);
    EXPECT_EQ(image.height, facts["height"]);
    EXPECT_EQ(image.depth, facts["depth"]);
    EXPECT_EQ(host::MediaSampleCount(video), facts["samples"]);
    EXPECT_EQ(host::MediaSamples(video).SyncSampleCount(), facts["key_samples"]);
    if (facts.contains("frame_crc32")) {
      EXPECT_EQ(FrameCRCs(video), facts["frame_crc32"].get<std::vector<std::string>>());
    }
  }
  host::UniqueMovie movie;
  ASSERT_EQ(host::OpenMovieFile(folder / "indeo32-pcm-logo.avi", movie), ResultOK);
  const Media sound = MediaOf(movie.get(), kSoundMediaType);
  ASSERT_NE(sound, nullptr);
  const auto description = host::FirstDescription<SoundDescRecord>(sound);
  EXPECT_EQ(host::MediaSampleCount(sound), 176400);
  EXPECT_EQ(description.channels, 1);
  EXPECT_EQ(description.bits_per_sample, 16);
  EXPECT_EQ(host::MediaTimeScale(sound), 22050);
}

TEST(AVIImporter, FindsTheSameFramesAtTheSameTimesInEveryWay) {
  const Bytes with_idx1 = Interleaved(AVIFile::kIdx1).Build();
  const Imported by_index(with_idx1);
  ASSERT_EQ(by_index.status, ResultOK);
  // Empty video chunks lengthen the frame before them, even past a sound chunk; 25 frames a second is 24
  // units of 600.
  const uint64_t first = 12 + 8;  // The first frame's data, from the end of the movie list's header.
  std::vector<Sample> video = SamplesOf(by_index.Video());
  ASSERT_EQ(video.size(), 3u);
  EXPECT_EQ(
      (std::vector{video[0].start, video[0].duration, video[1].start, video[1].duration, video[2].start}),
      (std::vector<TimeValue>{0, 48, 48, 72, 120}));
  EXPECT_EQ((std::vector{video[0].sync, video[1].sync, video[2].sync}), (std::vector{true, false, true}));
  EXPECT_EQ(video[0].bytes, 300u);
  EXPECT_GT(video[0].offset, first);
  const std::vector<Sample> sound = SamplesOf(by_index.Sound());
  EXPECT_EQ(host::MediaSampleCount(by_index.Sound()), 1600);

  const Bytes with_open_dml = Interleaved(AVIFile::kOpenDML).Build();
  const Bytes with_no_index = Interleaved(AVIFile::kNoIndex).Build();
  const Imported by_open_dml(with_open_dml);
  const Imported by_scan(with_no_index);
  // Each way finds the frames' own bytes in its file.
  const std::vector<Bytes> frames = {CinepakFrame(300, true), CinepakFrame(120, false),
                                     CinepakFrame(200, true)};
  for (const auto& [file, imported] :
       {std::pair{&with_idx1, &by_index}, std::pair{&with_open_dml, &by_open_dml},
        std::pair{&with_no_index, &by_scan}}) {
    const std::vector<Sample> found = SamplesOf(imported->Video());
    ASSERT_EQ(found.size(), frames.size());
    for (size_t frame = 0; frame < frames.size(); ++frame) {
      const auto begin = file->begin() + static_cast<ptrdiff_t>(found[frame].offset);
      EXPECT_EQ(Bytes(begin, begin + found[frame].bytes), frames[frame]) << frame;
    }
  }
  for (const Imported* other : {&by_open_dml, &by_scan}) {
    ASSERT_EQ(other->status, ResultOK);
    const uint64_t shift = SamplesOf(other->Video())[0].offset - video[0].offset;  // The headers differ.
    std::vector<Sample> shifted = SamplesOf(other->Video());
    for (Sample& sample : shifted) sample.offset -= shift;
    EXPECT_EQ(shifted, video);
    std::vector<Sample> other_sound = SamplesOf(other->Sound());
    for (Sample& run : other_sound) run.offset -= shift;
    EXPECT_EQ(other_sound, sound);
  }

  // With the video's OpenDML index arrived and the sound's on its way, the sound is not lost: an import with
  // idle calls walks the movie list for both, one without them says that the data have not arrived.
  // So is the video, where the sound is the first stream and its index comes first.
  AVIFile sound_first = Interleaved(AVIFile::kOpenDML);
  std::swap(sound_first.streams[0], sound_first.streams[1]);
  for (AVIChunk& chunk : sound_first.chunks) chunk.id = chunk.id == "00dc"_tag ? "01dc"_tag : "00wb"_tag;
  for (const Bytes& file : {with_open_dml, sound_first.Build()}) {
    const Imported whole(file);
    ASSERT_EQ(host::MovieTracks(whole.movie.get()).size(), 2u);
    const size_t second_index = FindChunk(file, "ix01");
    for (const size_t available : {second_index, second_index + 8 + 24 + 4}) {
      SCOPED_TRACE(available);
      EXPECT_EQ(PartlyArrived(file, available, 0).status, ErrDataOutOfRange);
      PartlyArrived walked(file, available);
      ASSERT_EQ(walked.status, ResultOK);
      walked.arrival.available = file.size();
      if (walked.results & kImportNeedsIdles) {
        ASSERT_EQ(walked.Idle(), ResultOK);
      }
      EXPECT_EQ(SamplesOf(walked.imported.Video()), SamplesOf(whole.Video()));
      EXPECT_EQ(SamplesOf(walked.imported.Sound()), SamplesOf(whole.Sound()));
    }
  }

  const Arriving progressive(with_idx1);
  ASSERT_EQ(progressive.status, ResultOK);
  EXPECT_GT(progressive.passes, 1);
  EXPECT_TRUE(progressive.results & kImportComplete);
  EXPECT_EQ(SamplesOf(progressive.Video()), video);
  EXPECT_EQ(SamplesOf(progressive.Sound()), sound);
  EXPECT_EQ(host::MovieTracks(progressive.movie.get()).size(), 2u);  // The placeholder is gone.
  EXPECT_NE(std::ranges::count(progressive.actions, kActionMovieChanged), 0);
  EXPECT_EQ(host::TrackDuration(host::MovieTracks(progressive.movie.get())[0]), 144);
}

TEST(AVIImporter, TakesKeyFramesFromTheIndexOnceAFileWithoutMarksHasArrived) {
  AVIFile file = Interleaved(AVIFile::kIdx1);
  file.streams[0].handler = "zzzz"_tag;
  file.streams[0].format = test::VideoFormat(16, 16, 24, "zzzz"_tag);
  const std::vector<Sample> indexed = SamplesOf(Imported(file.Build()).Video());
  const Arriving progressive(file.Build());
  ASSERT_EQ(progressive.status, ResultOK);
  EXPECT_EQ(SamplesOf(progressive.Video()), indexed);
  EXPECT_EQ(host::MediaSamples(progressive.Video()).SyncSampleCount(), 2);
  EXPECT_EQ(host::TrackDuration(host::MovieTracks(progressive.movie.get())[0]), 144);

  // A file that has all arrived imports at once even where idle calls are allowed, as it would without.
  const Bytes unmarked = file.Build();
  const Imported at_once(unmarked, kImportWithIdle);
  ASSERT_EQ(at_once.status, ResultOK);
  EXPECT_EQ(at_once.result_flags & kImportNeedsIdles, 0u);
  EXPECT_EQ(SamplesOf(at_once.Video()), indexed);

  // A codec with key-frame marks keeps the marks of its frames, even where the index says otherwise: the
  // finished file's index does not replace what the walk found.
  AVIFile contrary = Interleaved(AVIFile::kIdx1);
  contrary.chunks[3].key_frame = true;  // A difference frame that the index calls a key frame.
  const Bytes contrary_bytes = contrary.Build();
  ASSERT_EQ(host::MediaSamples(Imported(contrary_bytes).Video()).SyncSampleCount(), 3);
  PartlyArrived sniffed(contrary_bytes, FindChunk(contrary_bytes, "movi") + 4);
  ASSERT_EQ(sniffed.status, ResultOK);
  sniffed.arrival.available = contrary_bytes.size();  // The index is there when the walk ends.
  ASSERT_EQ(sniffed.Idle(), ResultOK);
  EXPECT_EQ(sniffed.results, uint32_t{kImportComplete});
  EXPECT_EQ(host::MediaSamples(sniffed.imported.Video()).SyncSampleCount(), 2);

  // When the whole movie list is there at the start, the import still waits for the index that follows, which
  // tells the key frames of a codec without marks, and may be followed by texts.
  for (const bool marked : {true, false}) {
    AVIFile clip = Interleaved(AVIFile::kIdx1);
    if (!marked) clip.streams[0].format = test::VideoFormat(16, 16, 24, "zzzz"_tag);
    const Bytes bytes = clip.Build();
    PartlyArrived started(bytes, FindChunk(bytes, "idx1"));
    ASSERT_EQ(started.status, ResultOK);
    EXPECT_EQ(started.results & kImportNeedsIdles, uint32_t{kImportNeedsIdles});
    // An index of which one entry has arrived is not yet there.
    started.arrival.available = FindChunk(bytes, "idx1") + 8 + 16;
    ASSERT_EQ(started.Idle(), ResultOK);
    EXPECT_EQ(started.results, 0u);
    started.ticks.Advance(12);
    started.arrival.available = bytes.size();
    ASSERT_EQ(started.Idle(), ResultOK);
    EXPECT_EQ(started.results, uint32_t{kImportComplete});
    EXPECT_EQ(SamplesOf(started.imported.Video()), SamplesOf(Imported(bytes).Video()));
  }

  // An index that arrives cut short tells the key frames of its whole entries, as in a full import.
  const Bytes whole = file.Build();
  const Bytes cut = Prefix(whole, FindChunk(whole, "idx1") + 8 + 2 * 16);
  const Arriving cut_progressive(cut);
  ASSERT_EQ(cut_progressive.status, ResultOK);
  EXPECT_EQ(WithoutSync(SamplesOf(cut_progressive.Video())), WithoutSync(indexed));
  EXPECT_EQ(SamplesOf(cut_progressive.Video()), SamplesOf(Imported(cut).Video()));

  // A download that stalls after a whole index and the header of a trailer, before its 4096 bytes of padding,
  // completes with the index's key frames: nothing reads the padding, but what follows the index may be
  // texts.
  Bytes trailed = RunLengthClip().Build();
  const std::vector<Sample> clip = SamplesOf(Imported(trailed).Video());
  ASSERT_EQ(KeyFrames(Imported(trailed).Video()), (std::vector<int32_t>{1, 15}));
  const Bytes junk = ByteWriter().Tag("JUNK"_tag).Little32(4096).Zeros(4096);
  trailed.insert(trailed.end(), junk.begin(), junk.end());
  StoreLittle32(trailed.data() + 4, static_cast<uint32_t>(trailed.size() - 8));
  // One byte short of the index's end, or of the trailer's header, it waits; arrived exactly to the header's
  // end, the next pass completes.
  const size_t index_end = trailed.size() - junk.size();
  ASSERT_EQ(index_end, FindChunk(trailed, "idx1") + 8 + 30 * 16);
  PartlyArrived stalled(trailed, index_end - 1);
  ASSERT_EQ(stalled.status, ResultOK);
  for (const size_t available : {index_end - 1, index_end + 7}) {
    stalled.arrival.available = available;
    ASSERT_EQ(stalled.Idle(), ResultOK);
    EXPECT_EQ(stalled.results, 0u) << available;
    stalled.ticks.Advance(12);
  }
  stalled.arrival.available = index_end + 8;
  ASSERT_EQ(stalled.Idle(), ResultOK);
  EXPECT_EQ(stalled.results, uint32_t{kImportComplete});
  EXPECT_EQ(SamplesOf(stalled.imported.Video()), clip);
}

// Until the header list and the movie list's header have arrived, the import cannot begin: it says that the
// data are not there yet, with idle calls allowed or not, and never that the file is no AVI file.
TEST(AVIImporter, SaysThatHeadersOnTheirWayHaveNotArrived) {
  const Bytes clip = RunLengthClip().Build();
  const size_t movie_list = FindChunk(clip, "movi") - 8;
  ASSERT_EQ(movie_list, 12 + 8 + LoadLittle32(clip.data() + 16));
  for (const uint32_t flags : {uint32_t{kImportWithIdle}, 0u}) {
    // In the file header, in the header list, just before the movie list, in its header.
    for (const size_t available :
         {size_t{0}, size_t{11}, size_t{12}, size_t{200}, movie_list - 1, movie_list, movie_list + 11}) {
      SCOPED_TRACE(testing::Message() << flags << " " << available);
      const PartlyArrived started(clip, available, flags);
      EXPECT_EQ(started.status, ErrDataOutOfRange);
      EXPECT_EQ(started.results, 0u);
      EXPECT_TRUE(host::MovieTracks(started.imported.movie.get()).empty());
    }
  }
  // With the movie list's header there, a progressive import begins; an import that may not idle reads on,
  // and stops where the data do.
  const PartlyArrived begun(clip, movie_list + 12);
  EXPECT_EQ(begun.status, ResultOK);
  EXPECT_EQ(begun.results & kImportNeedsIdles, uint32_t{kImportNeedsIdles});
  const PartlyArrived at_once(clip, movie_list + 12, 0);
  EXPECT_EQ(at_once.status, ErrDataOutOfRange);
  EXPECT_EQ(at_once.results, 0u);
  // The movie list whole, the index that tells its key frames is still awaited, up to its last byte.
  const size_t index = FindChunk(clip, "idx1");
  for (const size_t available : {index, index + 7, index + 8, clip.size() - 1}) {
    SCOPED_TRACE(available);
    EXPECT_EQ(PartlyArrived(clip, available, 0).status, ErrDataOutOfRange);
  }
  const PartlyArrived indexed(clip, clip.size(), 0);
  ASSERT_EQ(indexed.status, ResultOK);
  EXPECT_EQ(KeyFrames(indexed.imported.Video()), (std::vector<int32_t>{1, 15}));
}

TEST(AVIImporter, StandsInForTheTimeNotYetLoaded) {
  // Ten seconds of video at one frame a second, in a movie list of a little over 100000 bytes.
  AVIFile file;
  file.microseconds_per_frame = 1000000;
  file.streams = {AVIStream{"vids"_tag, "cvid"_tag, 1, 1, 10, test::VideoFormat(8, 8, 24, "cvid"_tag)}};
  for (int second = 0; second < 10; ++second) file.chunks.push_back({"00dc"_tag, CinepakFrame(10000, true)});
  const Bytes bytes = file.Build();
  const size_t movie_list = bytes.size() - 8 - 10 * 16 - 8 - 10 * (10000 + 8) - 4;
  const auto end = static_cast<int64_t>(movie_list + 8 + 4 + 10 * (10000 + 8));

  // Three chunks and the first 27 bytes of the fourth: too few to tell whether it is a key frame.
  PartlyArrived progressive(bytes, movie_list + 12 + 3 * 10008 + 27);
  ASSERT_EQ(progressive.status, ResultOK);
  const Imported& imported = progressive.imported;
  uint32_t& results = progressive.results;
  host::DataArrival& arrival = progressive.arrival;
  ASSERT_EQ(results, uint32_t{kImportNeedsIdles | kImportMadeSeveralTracks});
  const Media placeholder = MediaOf(imported.movie.get(), kGenericMediaType);
  ASSERT_NE(placeholder, nullptr);
  std::vector<uint64_t> offsets;
  for (const Sample& sample : SamplesOf(placeholder)) {
    EXPECT_EQ(std::tuple(sample.bytes, sample.duration), std::tuple(1u, 600));
    offsets.push_back(sample.offset);
  }
  std::vector<uint64_t> expected;  // Three seconds ahead, and never in the last second.
  for (int64_t second = 0; second < 10; ++second) {
    expected.push_back(static_cast<uint64_t>(std::min((3 + second) * (end / 10), end - end / 10)));
  }
  EXPECT_EQ(offsets, expected);
  EXPECT_EQ(host::MediaSampleCount(imported.Video()), 2);  // The third waits for what follows it.
  TimeValue loaded = 0;
  EXPECT_EQ(Call(imported.importer.get(), kLoadedDuration, &loaded), ResultOK);
  EXPECT_EQ(loaded, 1200);

  TimeStampRecord remaining = {};
  EXPECT_EQ(Call(imported.importer.get(), kRemainingImportTime, &remaining), ResultOK);
  EXPECT_EQ(std::tuple(remaining.value, remaining.scale), std::tuple(Wide64{INT32_MAX}, 60));  // No pace yet.

  // The first pass comes at once, the next not before 12 ticks. No pace is known in the tick that the import
  // began; 11 ticks on, 2 of the 10 seconds have taken 11 ticks, so the other 6 of the movie's 10 need 33.
  arrival.available += 2 * 10008;
  ASSERT_EQ(progressive.Idle(), ResultOK);
  EXPECT_EQ(host::MediaSampleCount(imported.Video()), 4);
  EXPECT_EQ(Call(imported.importer.get(), kRemainingImportTime, &remaining), ResultOK);
  EXPECT_EQ(remaining.value, Wide64{INT32_MAX});
  arrival.available = bytes.size();
  progressive.ticks.Advance(11);
  ASSERT_EQ(progressive.Idle(), ResultOK);
  EXPECT_EQ(std::tuple(results, host::MediaSampleCount(imported.Video())), std::tuple(0u, 4));
  EXPECT_EQ(Call(imported.importer.get(), kRemainingImportTime, &remaining), ResultOK);
  EXPECT_EQ(std::tuple(remaining.value, remaining.scale), std::tuple(Wide64{33}, 60));
  progressive.ticks.Advance(1);
  ASSERT_EQ(progressive.Idle(), ResultOK);
  EXPECT_EQ(results, uint32_t{kImportComplete});
  EXPECT_EQ(MediaOf(imported.movie.get(), kGenericMediaType), nullptr);
  EXPECT_EQ(host::MediaSampleCount(imported.Video()), 10);
  EXPECT_EQ(host::MovieDuration(imported.movie.get()), 6000);

  // A clip of one second, two frames, stands in with one sample, at the bound of the end less a second's
  // bytes: 0.
  AVIFile second;
  second.microseconds_per_frame = 500000;
  second.streams = {AVIStream{"vids"_tag, "cvid"_tag, 1, 2, 2, test::VideoFormat(8, 8, 24, "cvid"_tag)}};
  second.chunks = {{"00dc"_tag, CinepakFrame(10000, true)}, {"00dc"_tag, CinepakFrame(10000, true)}};
  const Bytes short_clip = second.Build();
  const PartlyArrived started(short_clip, FindChunk(short_clip, "movi") + 4 + 10008 + 20);
  ASSERT_EQ(started.status, ResultOK);
  const std::vector<Sample> stand_in = SamplesOf(MediaOf(started.imported.movie.get(), kGenericMediaType));
  ASSERT_EQ(stand_in.size(), 1u);
  EXPECT_EQ(std::tuple(stand_in[0].offset, stand_in[0].duration), std::tuple(0u, 600));
}

TEST(AVIImporter, ChecksFilesAndReferencesAndImportsFiles) {
  test::StartHost();
  const test::TemporaryFolder folder;
  const Bytes clip = Interleaved(AVIFile::kIdx1).Build();
  test::WriteFile(folder / "clip.avi", clip);
  test::WriteFile(folder / "sound.wav", ByteWriter().Tag("RIFF"_tag).Little32(4).Tag("WAVE"_tag).Get());
  const host::UniqueInstance importer = test::Open(kMovieImporterType, kImporter);
  for (const auto& [name, valid] : {std::pair{"clip.avi", 1}, std::pair{"sound.wav", 7}}) {
    const FileLocation file = {folder / name};
    uint8_t answer = 7;
    EXPECT_EQ(Call(importer.get(), kCheckFile, &file, nullptr, &answer), ResultOK);
    EXPECT_EQ(answer, valid) << name;
    const host::UniqueBlock<> reference = host::FileReference(folder / name);
    EXPECT_EQ(Call(importer.get(), kCheckReference, reference.get(), kFileReferenceType, &answer), ResultOK);
    EXPECT_EQ(answer, valid == 1 ? 1 : 0) << name;
  }
  const FileLocation file = {folder / "clip.avi"};
  const host::UniqueMovie movie = host::NewMovie();
  uint32_t results = 0;
  EXPECT_EQ(
      Call(importer.get(), kImportFromFile, &file, movie.get(), nullptr, nullptr, 0, nullptr, 0, &results),
      ResultOK);
  EXPECT_EQ(host::MediaSampleCount(MediaOf(movie.get(), kVideoMediaType)), 3);
}

// In the DV information record's video source pack: the 625-line system.
constexpr uint32_t k625LineVideoSource = 0x200000;

TEST(AVIImporter, ImportsBothFormsOfDV) {
  enum Form : uint8_t { kInterleaved, kWithRecord, kBitmapOnly };
  struct Case {
    Form form;
    FourCharTag handler;
    bool record_625_line;
    int32_t bitmap_height;
    FourCharTag codec;
    int16_t height;
  };
  // With a DV information record the stream header's handler names the codec: the DV codes take the DV
  // codec of the record's television system, others the decompressor that publishes them ("CRAM": Video
  // 1), else themselves. An interleaved stream has no other code to fall back on and stays DV. Without a
  // record, the compression code and the picture's height tell.
  const std::vector<Case> cases = {
      {kInterleaved, "dvsd"_tag, true, 0, "dvcp"_tag, 576},
      {kInterleaved, "CDVC"_tag, true, 0, "dvcp"_tag, 576},
      {kInterleaved, "dvsd"_tag, false, 0, "dvc "_tag, 480},
      {kWithRecord, "dvsd"_tag, true, 480, "dvcp"_tag, 576},
      {kWithRecord, "DVSD"_tag, true, 480, "dvcp"_tag, 576},
      {kWithRecord, "pcdv"_tag, true, 480, "dvcp"_tag, 576},
      {kWithRecord, "CDVC"_tag, true, 480, "CDVC"_tag, 576},
      {kWithRecord, "CRAM"_tag, true, 480, "msvc"_tag, 576},
      {kWithRecord, "dvsd"_tag, false, 576, "dvc "_tag, 480},
      {kBitmapOnly, "CDVC"_tag, false, 576, "dvcp"_tag, 576},
      {kBitmapOnly, "CDVC"_tag, false, 480, "dvc "_tag, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.form} << " " << std::hex << c.handler << " "
                                    << c.record_625_line);
    const Bytes information =
        ByteWriter().Zeros(16).Little32(c.record_625_line ? k625LineVideoSource : 0).Zeros(12);
    const Bytes bitmap = test::VideoFormat(720, c.bitmap_height, 24, "dvsd"_tag);
    AVIFile file;
    file.streams = {c.form == kInterleaved  ? AVIStream{"iavs"_tag, c.handler, 1, 25, 2, information}
                    : c.form == kWithRecord ? AVIStream{"vids"_tag, c.handler, 1, 25, 2,
                                                        ByteWriter().Add(bitmap).Add(information)}
                                            : AVIStream{"vids"_tag, c.handler, 1, 25, 2, bitmap}};
    file.chunks = {{"00dc"_tag, DVFrame()}, {"00dc"_tag, DVFrame()}};
    const Imported imported(file.Build());
    ASSERT_EQ(imported.status, ResultOK);
    ASSERT_NE(imported.Video(), nullptr);
    const auto image = host::FirstDescription<ImageDescRecord>(imported.Video());
    EXPECT_EQ(std::tuple(image.codec_type, image.width, image.height, image.depth),
              std::tuple(c.codec, 720, c.height, 24));
    EXPECT_EQ(host::MediaSampleCount(imported.Video()), 2);
    EXPECT_EQ(imported.Sound() != nullptr, c.form == kInterleaved);
  }

  // The sound of interleaved DV, from the audio source pack of its first frame.
  struct Sound {
    bool is_625_line;
    uint8_t frequency;
    uint32_t rate, samples_per_frame, frame_bytes;
  };
  for (const Sound& sound : {Sound{true, 0, 48000, 1920, 144000}, Sound{false, 2, 32000, 1068, 120000}}) {
    SCOPED_TRACE(sound.rate);
    AVIFile file;
    file.streams = {
        AVIStream{"iavs"_tag, "dvsd"_tag, 1, 25, 2,
                  ByteWriter().Zeros(16).Little32(sound.is_625_line ? k625LineVideoSource : 0).Zeros(12)}};
    file.chunks = {{"00dc"_tag, DVFrame(sound.is_625_line, sound.frequency)},
                   {"00dc"_tag, DVFrame(sound.is_625_line, sound.frequency)}};
    const Imported imported(file.Build());
    ASSERT_EQ(imported.status, ResultOK);
    ASSERT_NE(imported.Sound(), nullptr);
    const auto record = host::FirstDescription<SoundDescRecord>(imported.Sound());
    EXPECT_EQ(std::tuple(record.format, record.channels, record.bits_per_sample, record.sample_rate,
                         record.version),
              std::tuple("dvca"_tag, 2, 16, sound.rate << 16, 1));
    EXPECT_EQ(std::tuple(record.samples_per_packet, record.bytes_per_frame, record.bytes_per_packet),
              std::tuple(sound.samples_per_frame, sound.frame_bytes, sound.frame_bytes / 2));
    EXPECT_EQ(host::MediaSampleCount(imported.Sound()), 2 * static_cast<int32_t>(sound.samples_per_frame));
    EXPECT_EQ(SamplesOf(imported.Sound()).at(0).offset, SamplesOf(imported.Video()).at(0).offset);
  }
}

TEST(AVIImporter, AddsTheExtensionsThatMotionJPEGAndBitmapFramesNeed) {
  const auto extension = [](const Imported& imported, FourCharTag type) {
    const host::UniqueBlock<> description =
        host::BlockOf(host::MediaSamples(imported.Video()).Description(1));
    return host::FindExtension(HandleOf<ImageDescRecord>(description.get()), type);
  };
  for (const uint8_t fields : {1, 2}) {
    AVIFile file;
    file.streams = {AVIStream{"vids"_tag, 0, 1, 25, 1, test::VideoFormat(8, 8, 24, "dmb1"_tag)}};
    // An application segment that names the fields: "AVI1" and a field order, 0 for a single field.
    file.chunks = {
        {"00dc"_tag, ByteWriter().Add({0xFF, 0xD8, 0xFF, 0xE0, 0, 16}).Text("AVI1").Byte(fields - 1)}};
    const Imported imported(file.Build());
    ASSERT_EQ(imported.status, ResultOK);
    EXPECT_EQ(extension(imported, kFieldsExtension), (Bytes{fields, 0}));
    EXPECT_EQ(extension(imported, kHuffmanTableExtension),
              Bytes(kTypicalHuffmanSegment.begin(), kTypicalHuffmanSegment.end()));
    EXPECT_EQ(extension(imported, kStreamFormatExtension), test::VideoFormat(8, 8, 24, "dmb1"_tag));
  }
  // Run-length bitmap frames of exactly the size of their rows are not compressed at all, unless they read
  // as runs that end the picture with their last code.
  const Bytes whole_runs = {3, 1, 0, 0, 3, 0, 0, 1};
  for (const Bytes& frame : {Filled(4 * 2, 0), Filled(5, 0), whole_runs, Bytes{3, 1, 0, 1, 0, 0, 0, 1}}) {
    AVIFile file;
    file.streams = {
        AVIStream{"vids"_tag, 0, 1, 25, 1, test::VideoFormat(3, 2, 8, 0x01000000, {0, 0xFFFFFF})}};
    file.chunks = {{"00dc"_tag, frame}};
    const Imported imported(file.Build());
    ASSERT_EQ(imported.status, ResultOK);
    EXPECT_EQ(host::FirstDescription<ImageDescRecord>(imported.Video()).codec_type, "WRLE"_tag);
    EXPECT_EQ(extension(imported, kBMPCompressionExtension),
              frame.size() == 8 && frame != whole_runs ? std::optional(Bytes{0, 0, 0, 0}) : std::nullopt);
  }
  // A row of 33 one-bit pixels takes two 32-bit words.
  for (const size_t size : {size_t{8}, size_t{16}}) {
    AVIFile file;
    file.streams = {
        AVIStream{"vids"_tag, 0, 1, 25, 1, test::VideoFormat(33, 2, 1, 0x01000000, {0, 0xFFFFFF})}};
    file.chunks = {{"00dc"_tag, Filled(size, 0)}};
    const Imported imported(file.Build());
    ASSERT_EQ(imported.status, ResultOK);
    EXPECT_EQ(extension(imported, kBMPCompressionExtension),
              size == 16 ? std::optional(Bytes{0, 0, 0, 0}) : std::nullopt);
  }
}

TEST(AVIImporter, NumbersStreamsByTheirPlaceAmongTheStreamLists) {
  AVIFile file;
  // Lists of another kind in the header are no stream lists, and take no number nor any of the 1024 tracks
  // that a movie may have.
  ByteWriter lists;
  for (int list = 0; list < 1100; ++list) {
    lists.Tag("LIST"_tag).Little32(16).Tag("odml"_tag).Tag("dmlh"_tag).Little32(4).Little32(3);
  }
  file.header_lists = lists;
  file.streams = {
      AVIStream{"vids"_tag, 0, 1, 25, 1, test::VideoFormat(8, 8, 24, "zzzz"_tag)},
      AVIStream{"vids"_tag, 0, 1, 25, 1, test::VideoFormat(8, 8, 24, "zzzz"_tag)},
      AVIStream{"auds"_tag, 0, 1, 8000, 100, test::SoundFormat(1, 1, 8000, 8, 8000, 1)},
  };
  file.chunks = {{"00dc"_tag, Filled(10, 0)}, {"01dc"_tag, Filled(20, 0)}, {"02wb"_tag, Filled(100, 0)}};
  const Imported imported(file.Build());
  ASSERT_EQ(imported.status, ResultOK);
  EXPECT_EQ(host::MovieTracks(imported.movie.get()).size(), 2u);
  const std::vector<Sample> sound = SamplesOf(imported.Sound());
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ(sound[0].bytes, 100u);
  const std::vector<Sample> video = SamplesOf(imported.Video());
  ASSERT_EQ(video.size(), 1u);
  EXPECT_EQ(video[0].bytes, 10u);
}

// A palette change applies to the frames after it. An empty chunk after the change lengthens the frame
// before it, as any empty chunk does, and that frame keeps its colours.
TEST(AVIImporter, PaletteChangesReplaceOnlyTheEntriesTheyName) {
  const Bytes change = ByteWriter().Byte(2).Byte(1).Little16(0).Add({0xAA, 0xBB, 0xCC, 0}).Get();
  for (const uint8_t index : {AVIFile::kIdx1, AVIFile::kNoIndex}) {
    SCOPED_TRACE(int{index});
    AVIFile file;
    file.index = index;
    file.streams = {
        AVIStream{"vids"_tag, 0, 1, 25, 2,
                  test::VideoFormat(4, 2, 8, 0x01000000, {0x000000, 0x111111, 0x222222, 0x333333})}};
    // Frames of the size of uncompressed rows, which the first frame tells the descriptions of.
    file.chunks = {
        {"00dc"_tag, Filled(8, 0)}, {"00pc"_tag, change}, {"00dc"_tag, {}}, {"00dc"_tag, Filled(8, 0)}};
    const Bytes bytes = file.Build();
    const Imported imported(bytes);
    ASSERT_EQ(imported.status, ResultOK);
    // Arriving from its movie list on, the clip gives each frame the description that the whole clip does.
    const Arriving progressive(bytes, FindChunk(bytes, "movi") + 4);
    ASSERT_EQ(progressive.status, ResultOK);
    EXPECT_GT(progressive.passes, 1);
    EXPECT_TRUE(progressive.results & kImportComplete);
    EXPECT_EQ(SamplesOf(progressive.Video()), SamplesOf(imported.Video()));
    EXPECT_EQ(SampleDescriptions(progressive.Video()), SampleDescriptions(imported.Video()));
    const host::SampleTable& samples = host::MediaSamples(imported.Video());
    ASSERT_EQ(samples.SampleCount(), 2);
    ASSERT_EQ(samples.DescriptionCount(), 2);
    EXPECT_EQ(std::tuple(samples.Sample(1).description, samples.Sample(1).sample_duration),
              std::tuple(1, 48));
    EXPECT_EQ(std::tuple(samples.Sample(2).description, samples.Sample(2).sample_duration),
              std::tuple(2, 24));
    const auto colours = [&](int32_t number) {
      const host::UniqueBlock<> description = host::BlockOf(samples.Description(number));
      PaletteHandle table = nullptr;
      EXPECT_EQ(host::DescriptionColorTable(HandleOf<ImageDescRecord>(description.get()), &table), ResultOK);
      std::vector<uint16_t> reds;
      for (int entry = 0; entry < (*table)->Count(); ++entry)
        reds.push_back((*table)->Entries()[entry].color.red);
      host::FreeMovableBlock(table);
      return reds;
    };
    EXPECT_EQ(colours(1), (std::vector<uint16_t>{0x0000, 0x1111, 0x2222, 0x3333}));
    EXPECT_EQ(colours(2), (std::vector<uint16_t>{0x0000, 0x1111, 0xAAAA, 0x3333}));
    for (const int32_t number : {1, 2}) {
      const host::UniqueBlock<> description = host::BlockOf(samples.Description(number));
      EXPECT_EQ(host::FindExtension(HandleOf<ImageDescRecord>(description.get()), kBMPCompressionExtension),
                (Bytes{0, 0, 0, 0}))
          << number;
    }
  }

  // A count of 0 names all 256 entries: here the two that the change holds.
  AVIFile all = RunLengthClip();
  all.index = AVIFile::kNoIndex;
  all.streams[0].format = test::VideoFormat(8, 4, 8, 0x01000000, {0x000000, 0x111111, 0x222222});
  all.chunks.resize(1);
  all.chunks.push_back(
      {"00pc"_tag, ByteWriter().Byte(0).Byte(0).Little16(0).Add({0xAA, 0, 0, 0, 0xBB, 0, 0, 0}).Get()});
  all.chunks.push_back(all.chunks[0]);
  const Imported changed(all.Build());
  ASSERT_EQ(changed.status, ResultOK);
  ASSERT_EQ(host::MediaSampleCount(changed.Video()), 2);
  const host::UniqueBlock<> second = host::BlockOf(host::MediaSamples(changed.Video()).Description(2));
  const host::Colors reds = host::DescriptionColors(HandleOf<ImageDescRecord>(second.get()));
  ASSERT_GE(reds.size(), 3u);
  EXPECT_EQ(std::tuple(reds[0].red, reds[1].red, reds[2].red), std::tuple(0xAAAA, 0xBBBB, 0x2222));

  // A change of all 256 entries, whose header arrives well before its colours, waits for them.
  AVIFile full = RunLengthClip();
  full.chunks.resize(1);
  ByteWriter entries;
  entries.Byte(0).Byte(0).Little16(0);
  for (int entry = 0; entry < 256; ++entry) entries.Add({uint8_t(entry), 0, 0, 0});
  full.chunks.push_back({"00pc"_tag, entries.Get()});
  full.chunks.push_back(full.chunks[0]);
  const Bytes full_bytes = full.Build();
  const Imported whole(full_bytes);
  ASSERT_EQ(whole.status, ResultOK);
  const Arriving arriving(full_bytes, FindChunk(full_bytes, "00pc") + 28);
  ASSERT_EQ(arriving.status, ResultOK);
  EXPECT_TRUE(arriving.results & kImportComplete);
  EXPECT_EQ(SamplesOf(arriving.Video()), SamplesOf(whole.Video()));
  EXPECT_EQ(SampleDescriptions(arriving.Video()), SampleDescriptions(whole.Video()));
  // Short of its last colour by one byte, the change still waits; then it comes.
  PartlyArrived short_by_one(full_bytes, FindChunk(full_bytes, "00pc") + 8 + 4 + 256 * 4 - 1);
  ASSERT_EQ(short_by_one.status, ResultOK);
  ASSERT_EQ(short_by_one.results & kImportNeedsIdles, uint32_t{kImportNeedsIdles});
  short_by_one.arrival.available = full_bytes.size();
  ASSERT_EQ(short_by_one.Idle(), ResultOK);
  EXPECT_EQ(short_by_one.results, uint32_t{kImportComplete});
  EXPECT_EQ(SampleDescriptions(short_by_one.imported.Video()), SampleDescriptions(whole.Video()));

  // A change that holds only its 4-byte header changes no entry, and fails nothing.
  AVIFile bare;
  bare.streams = {
      AVIStream{"vids"_tag, 0, 1, 25, 2, test::VideoFormat(4, 2, 8, 0x01000000, {0x000000, 0x111111})}};
  bare.chunks = {{"00dc"_tag, Filled(8, 0)},
                 {"00pc"_tag, ByteWriter().Byte(0).Byte(1).Little16(0).Get()},
                 {"00dc"_tag, Filled(8, 0)}};
  const Imported imported(bare.Build());
  ASSERT_EQ(imported.status, ResultOK);
  EXPECT_EQ(host::MediaSampleCount(imported.Video()), 2);
}

struct SoundCase {
  const char* name;
  Bytes format;
  FourCharTag expected_format;
  int16_t version;
  uint32_t samples_per_packet, bytes_per_frame, bytes_per_packet;
  int16_t bits = 16;
};

TEST(AVIImporter, DescribesEachKindOfSound) {
  const test::Layer3Stream layer3 = {.channels = 1, .rate = 32000, .bit_rate = 32000};
  const std::vector<SoundCase> cases = {
      {"16-bit stereo", test::SoundFormat(1, 2, 44100, 16, 176400, 4), kSoundLittle16, 0, 0, 0, 0},
      {"8-bit mono", test::SoundFormat(1, 1, 11025, 8, 11025, 1), kSoundUnsigned8, 0, 0, 0, 0, 8},
      // No sample size: 4 bytes a sample frame make 32 bits, 16 for each of the two channels.
      {"PCM without bits", test::SoundFormat(1, 2, 44100, 0, 176400, 4), kSoundLittle16, 0, 0, 0, 0},
      {"A-law", test::SoundFormat(6, 2, 8000, 8, 16000, 2), kSoundALaw, 1, 1, 2, 1},
      {"mu-law", test::SoundFormat(7, 1, 8000, 8, 8000, 1), kSoundMuLaw, 1, 1, 1, 1},
      {"Layer III", test::Layer3WaveFormat(layer3), kSoundLayer3, 1, 1152, 144, 144},
  };
  for (const SoundCase& sound : cases) {
    SCOPED_TRACE(sound.name);
    AVIFile file;
    file.streams = {AVIStream{"auds"_tag, 0, 1, 8000, 8000, sound.format}};
    file.chunks = {{"00wb"_tag, Filled(288, 0)}};
    const Imported imported(file.Build());
    ASSERT_EQ(imported.status, ResultOK);
    ASSERT_NE(imported.Sound(), nullptr);
    const std::span<const uint8_t> stored = host::MediaSamples(imported.Sound()).Description(1);
    SoundDescRecord record = {};
    std::memcpy(&record, stored.data(), std::min(stored.size(), sizeof record));
    EXPECT_EQ(record.format, sound.expected_format);
    EXPECT_EQ(record.version, sound.version);
    EXPECT_EQ(record.bits_per_sample, sound.bits);
    EXPECT_EQ(record.sample_rate >> 16, LoadLittle32(sound.format.data() + 4));
    EXPECT_EQ(host::MediaTimeScale(imported.Sound()),
              static_cast<int32_t>(LoadLittle32(sound.format.data() + 4)));
    if (sound.version == 0) {
      EXPECT_EQ(record.size, 36);
      continue;
    }
    EXPECT_EQ(record.samples_per_packet, sound.samples_per_packet);
    EXPECT_EQ(record.bytes_per_frame, sound.bytes_per_frame);
    EXPECT_EQ(record.bytes_per_packet, sound.bytes_per_packet);
    EXPECT_EQ(record.bytes_per_sample, 2u);
    if (record.format != kSoundLayer3) continue;
    // The decompressor's atoms: the format, then the whole `strf` chunk as it stands, then the terminator.
    ASSERT_EQ(sound.format.size(), 30u);
    const Bytes atoms = ByteWriter()
                            .Big32(12)
                            .Tag("frma"_tag)
                            .Tag(0x6D730055)
                            .Big32(8 + 30)
                            .Tag(0x6D730055)
                            .Add(sound.format)
                            .Big32(8)
                            .Big32(0);
    const std::span<const uint8_t> wave = host::SoundDescriptionExtension(stored, "wave"_tag);
    EXPECT_EQ(Bytes(wave.begin(), wave.end()), atoms);
  }
}

// A format that no decompressor takes keeps the description of its wave format, and its media the stream
// header's rate, so that the track stays to be named as one that nothing plays.
TEST(AVIImporter, KeepsTheStreamRateOfSoundWithoutADecompressor) {
  AVIFile file;
  file.streams = {AVIStream{"auds"_tag, 0, 1, 11100, 11100,
                            test::SoundFormat(0x11, 1, 22050, 4, 11100, 256, {0xF9, 0x01})}};
  file.chunks = {{"00wb"_tag, Filled(256, 0)}};
  const Imported imported(file.Build());
  ASSERT_EQ(imported.status, ResultOK);
  ASSERT_NE(imported.Sound(), nullptr);
  const auto record = host::FirstDescription<SoundDescRecord>(imported.Sound());
  EXPECT_EQ(std::tuple(record.format, record.version, record.sample_rate),
            std::tuple(FourCharTag{0x6D730011}, 0, 22050u << 16));
  EXPECT_EQ(host::MediaTimeScale(imported.Sound()), 11100);
}

TEST(AVIImporter, RefusesSoundThatCannotBeTimedOrCut) {
  for (const Bytes& format :
       {test::SoundFormat(1, 1, 0, 0, 0, 1), test::SoundFormat(0x55, 1, 0, 0, 16000, 1), Bytes(15, 1)}) {
    AVIFile file;
    file.streams = {AVIStream{"auds"_tag, 0, 1, 8000, 8000, format}};
    file.chunks = {{"00wb"_tag, Filled(100, 0)}};
    // Its data taken by no stream, the file is refused rather than imported as an empty movie.
    const Imported imported(file.Build());
    EXPECT_EQ(imported.status, ErrBadParameter);
    EXPECT_EQ(imported.Sound(), nullptr);
    EXPECT_TRUE(host::MovieTracks(imported.movie.get()).empty());
  }
}

TEST(AVIImporter, CutsSoundIntoReferencesOfWholePackets) {
  struct Case {
    Bytes format;
    size_t chunk_bytes;
    std::vector<std::pair<uint32_t, int32_t>> references;  // Bytes and samples.
  };
  const test::Layer3Stream layer3 = {.channels = 1, .rate = 32000, .bit_rate = 32000};
  const std::vector<Case> cases = {
      {test::SoundFormat(1, 2, 44100, 16, 176400, 4), 200000, {{98304, 24576}, {98304, 24576}, {3392, 848}}},
      // Ten packets of 144 bytes.
      {test::Layer3WaveFormat(layer3), 1440, {{1440, 11520}}},
  };
  for (const Case& sound : cases) {
    AVIFile file;
    file.streams = {AVIStream{"auds"_tag, 0, 1, 8000, 8000, sound.format}};
    file.chunks = {{"00wb"_tag, Filled(sound.chunk_bytes, 0)}};
    const Imported imported(file.Build());
    ASSERT_EQ(imported.status, ResultOK);
    std::vector<std::pair<uint32_t, int32_t>> references;
    uint64_t next = SamplesOf(imported.Sound()).at(0).offset;
    for (const Sample& run : SamplesOf(imported.Sound())) {
      EXPECT_EQ(run.offset, next);
      next += run.bytes;
      references.emplace_back(run.bytes, run.count);
    }
    EXPECT_EQ(references, sound.references);
  }
}

TEST(AVIImporter, ExportsLayerIIISound) {
  const test::Layer3Stream layer3 = {.channels = 1, .rate = 32000, .bit_rate = 32000};
  AVIFile file;
  file.streams = {AVIStream{"auds"_tag, 0, 1, 32000, 11520, test::Layer3WaveFormat(layer3)}};
  for (const Bytes& frame : test::MakeLayer3Frames(layer3, 10)) file.chunks.push_back({"00wb"_tag, frame});
  const test::TemporaryFolder folder;
  test::WriteFile(folder / "clip.avi", file.Build());
  const cli::Outcome outcome =
      cli::RunCommand({"export", (folder / "clip.avi").string(), "-o", (folder / "out").string()});
  ASSERT_EQ(outcome.status, cli::kExitSuccess) << outcome.errors;
  const Bytes wav = test::ReadFile(folder / "out/sound.wav");
  ASSERT_GT(wav.size(), 44u);
  // A RIFF wave of 16-bit mono samples at 32000 Hz: every frame, as each chunk is one whole packet of 144
  // bytes.
  EXPECT_EQ(LoadLittle32(wav.data() + 24), 32000u);
  EXPECT_EQ(LoadLittle16(wav.data() + 22), 1u);
  EXPECT_EQ(wav.size() - 44, 10u * 1152 * 2);
}

// ---- Layer III sound in either layout, cut anywhere

// A stream of the samples from its first frame on: a version 2 tag before it is left out.
Bytes Layer3Sample(const std::filesystem::path& path) {
  Bytes bytes = test::ReadFile(path);
  if (bytes.size() >= 10 && std::equal(bytes.begin(), bytes.begin() + 3, "ID3")) {
    const size_t tag =
        10 + (size_t{bytes[6]} << 21 | size_t{bytes[7]} << 14 | size_t{bytes[8]} << 7 | bytes[9]);
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(tag));
  }
  return bytes;
}

test::Samples DecodeSound(Media media) {
  host::SoundStream stream;
  Bytes bytes;
  EXPECT_EQ(stream.Open(media), ResultOK);
  EXPECT_EQ(test::ReadToEnd(stream, bytes), ResultOK);
  return test::SamplesOf(bytes);
}

// What the headers of a stream's frames tell.
struct Layer3Facts {
  explicit Layer3Facts(const Bytes& stream)
      : lengths(test::WholeFrameLengths(stream)), header(*mp3::ParseFrameHeader(LoadBig32(stream.data()))) {}

  uint32_t FrameSamples() const { return static_cast<uint32_t>(mp3::SamplesPerFrame(header.sample_rate)); }
  // The Layer III decompressor's fixed packets, in the samples and bytes of all channels: the wave format's
  // block of a frame without padding, once for each channel.
  uint32_t PacketBytes() const {
    const uint32_t block = FrameSamples() / 8 * static_cast<uint32_t>(header.bit_rate) /
                           static_cast<uint32_t>(header.sample_rate);
    return block * static_cast<uint32_t>(header.channels);
  }
  uint32_t PacketSamples() const { return FrameSamples() * static_cast<uint32_t>(header.channels); }
  size_t Bytes() const { return std::accumulate(lengths.begin(), lengths.end(), size_t{0}); }

  std::vector<size_t> lengths;
  mp3::FrameHeader header;
};

// The same sound behind a video stream, a frame before each of its chunks, as most files interleave them.
AVIFile WithVideoBetweenChunks(AVIFile file) {
  file.width = 16;
  file.height = 16;
  file.streams.insert(file.streams.begin(),
                      AVIStream{"vids"_tag, "cvid"_tag, 1, 25, 0, test::VideoFormat(16, 16, 24, "cvid"_tag)});
  std::vector<AVIChunk> chunks;
  for (const AVIChunk& sound : file.chunks) {
    chunks.push_back({"00dc"_tag, CinepakFrame(300, true)});
    chunks.push_back({"01wb"_tag, sound.data});
  }
  file.chunks = std::move(chunks);
  file.streams[0].length = static_cast<uint32_t>(file.chunks.size() / 2);
  return file;
}

// Where the chunks hold whole packets of its frames, the packets describe the sound; where they do not, each
// chunk is a variable packet that lasts as long as the frames that end in it. Either way every whole frame
// plays, and the sound is that of the same stream imported as an MP3 file.
TEST(AVIImporter, PlaysEveryWholeFrameOfLayerIIISoundCutAnywhere) {
  FERROLINK_SAMPLE_OR_SKIP(samples, "mp3");
  const test::TemporaryFolder folder;
  for (const char* name : {"conformance/l3-si.mp3", "conformance/l3-he_32khz.mp3", "tagged/silence-44-s.mp3",
                           "tagged/silence-44-s-mpeg25.mp3", "conformance/M2L3_compl24.mp3"}) {
    const Bytes stream = Layer3Sample(samples / name);
    const Layer3Facts facts(stream);
    test::WriteFile(folder / "stream.mp3", stream);
    host::UniqueMovie mp3_movie;
    ASSERT_EQ(host::OpenMovieFile(folder / "stream.mp3", mp3_movie), ResultOK) << name;
    const test::Samples as_mp3 = DecodeSound(host::TrackMedia(host::MovieTracks(mp3_movie.get()).at(0)));

    const struct {
      test::Layer3Layout layout;
      size_t chunk_bytes;
    } kLayouts[] = {{test::Layer3Layout::kVariableRate, 0},
                    {test::Layer3Layout::kConstantRate, 2000},
                    {test::Layer3Layout::kConstantRate, facts.lengths[0]},
                    {test::Layer3Layout::kConstantRate, 100},
                    {test::Layer3Layout::kConstantRate, 7}};
    for (const auto& [layout, chunk_bytes] : kLayouts) {
      for (const bool with_video : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << name << ", chunks of " << chunk_bytes << (with_video ? ", with video" : ""));
        const AVIFile file = test::Layer3AVI(stream, layout, chunk_bytes);
        const Imported imported((with_video ? WithVideoBetweenChunks(file) : file).Build());
        ASSERT_EQ(imported.status, ResultOK);
        ASSERT_NE(imported.Sound(), nullptr);
        // The packets describe the sound only where they are its frames: a variable rate whose frames are
        // multiples of the first's, cut at them, would claim each as several packets.
        const uint32_t frame_bytes = facts.PacketBytes() / static_cast<uint32_t>(facts.header.channels);
        const bool whole_packets =
            std::ranges::all_of(
                file.chunks,
                [&](const AVIChunk& chunk) { return chunk.data.size() % facts.PacketBytes() == 0; }) &&
            std::ranges::all_of(facts.lengths, [&](size_t length) { return length - frame_bytes <= 1; });
        const auto record = host::FirstDescription<SoundDescRecord>(imported.Sound());
        EXPECT_EQ(record.format, whole_packets ? kSoundLayer3 : kSoundLayer3Variable);
        EXPECT_EQ(host::MediaTimeScale(imported.Sound()), facts.header.sample_rate);

        const uint64_t frames = facts.lengths.size();
        const uint64_t claimed = host::MediaDuration(imported.Sound());
        uint64_t referenced = 0;
        for (const Sample& run : SamplesOf(imported.Sound())) referenced += run.bytes;
        if (whole_packets) {
          // Packets of the frames' length without padding: the claim rounds the time of the frames.
          EXPECT_EQ(claimed, stream.size() / facts.PacketBytes() * facts.PacketSamples());
          EXPECT_EQ(referenced, stream.size());
        } else {
          EXPECT_EQ(claimed, frames * facts.FrameSamples());
          // Every chunk up to the one in which the last whole frame ends, and nothing after it.
          size_t chunks_end = 0;
          for (const AVIChunk& chunk : file.chunks) {
            if (chunks_end >= facts.Bytes()) break;
            chunks_end += chunk.data.size();
          }
          EXPECT_EQ(referenced, chunks_end);
        }
        const test::Samples sound = DecodeSound(imported.Sound());
        EXPECT_EQ(sound.size(), frames * facts.PacketSamples());
        ASSERT_GE(sound.size(), as_mp3.size());
        EXPECT_TRUE(std::equal(as_mp3.begin(), as_mp3.end(), sound.begin()));
      }
    }
  }
}

// Frames of the rates given, one after another, at 32000 Hz in mono: a frame of 320 kbit/s has 1440 bytes,
// one of 32 kbit/s 144, and each lasts 1152 samples.
Bytes Layer3FramesAt32000(const std::vector<int>& kilobits) {
  Bytes stream;
  uint64_t seed = 1;
  for (const int rate : kilobits) {
    const Bytes frame =
        test::MakeLayer3Frames({.channels = 1, .rate = 32000, .bit_rate = rate * 1000}, 1, seed++)[0];
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  return stream;
}

// A chunk in which no frame ends waits until the frames that end after it give it a unit of time, so that no
// chunk lasts nothing, however short the chunks or long the bytes between frames.
TEST(AVIImporter, GivesEveryChunkOfLayerIIISoundSomeTime) {
  FERROLINK_SAMPLE_OR_SKIP(path, "mp3/conformance/l3-si.mp3");
  Bytes with_junk = Layer3Sample(path);
  const std::vector<size_t> lengths = test::WholeFrameLengths(with_junk);
  // 5000 bytes that are no frame between the 50th frame and the 51st.
  with_junk.insert(with_junk.begin() + std::accumulate(lengths.begin(), lengths.begin() + 50, ptrdiff_t{0}),
                   5000, 0);
  const struct {
    const char* name;
    Bytes stream;
    size_t chunk_bytes;
    uint64_t frames;
    uint64_t claim;
  } kCases[] = {
      {"junk", with_junk, 1, lengths.size(), lengths.size() * 1152},
      // Each frame of 1440 bytes gives its 1440 chunks 1152 units; the small frame after it makes up the
      // rest.
      {"long then short", Layer3FramesAt32000({320, 32, 320, 32, 320, 32}), 1, 6, 6 * 1152},
      // Nothing makes up for chunks of a byte with more bytes than samples: each lasts one unit all the same.
      {"long", Layer3FramesAt32000({320, 320, 320}), 1, 3, 3 * 1440},
  };
  for (const auto& [name, stream, chunk_bytes, frames, claim] : kCases) {
    SCOPED_TRACE(testing::Message() << name << ", chunks of " << chunk_bytes);
    const Imported imported(test::Layer3AVI(stream, test::Layer3Layout::kConstantRate, chunk_bytes).Build());
    ASSERT_EQ(imported.status, ResultOK);
    EXPECT_EQ(host::FirstDescription<SoundDescRecord>(imported.Sound()).format, kSoundLayer3Variable);
    const std::vector<Sample> runs = SamplesOf(imported.Sound());
    EXPECT_TRUE(
        std::ranges::all_of(runs, [](const Sample& run) { return run.duration >= 1 && run.count == 1; }));
    EXPECT_EQ(host::MediaDuration(imported.Sound()), claim);
    EXPECT_EQ(DecodeSound(imported.Sound()).size(), frames * 1152);
  }
}

// An index that names each chunk twice, or names one after those that follow it in the file, gives the
// stream no bytes a second time: the sound is that of the chunks in the file's order, once each, whether
// they are cut at the frames or hold whole packets.
TEST(AVIImporter, TakesLayerIIISoundOnlyInTheOrderOfTheFile) {
  FERROLINK_SAMPLE_OR_SKIP(samples, "mp3/conformance");
  const struct {
    const char* name;
    size_t chunk_bytes;
    FourCharTag format;
  } kCases[] = {
      {"l3-si.mp3", 100, kSoundLayer3Variable},
      // Frames of 384 bytes without padding, two to a chunk.
      {"M2L3_compl24.mp3", 768, kSoundLayer3},
  };
  for (const auto& [name, chunk_bytes, format] : kCases) {
    SCOPED_TRACE(name);
    const Bytes stream = Layer3Sample(samples / name);
    const Layer3Facts facts(stream);
    const Bytes file = test::Layer3AVI(stream, test::Layer3Layout::kConstantRate, chunk_bytes).Build();
    const Imported once(file);
    const auto index = static_cast<size_t>(
        std::search(file.begin(), file.end(), std::begin("idx1"), std::begin("idx1") + 4) - file.begin());
    const uint32_t index_bytes = LoadLittle32(&file[index + 4]);
    ASSERT_EQ(index + 8 + index_bytes, file.size());
    // Each entry twice, and then every entry again from the first.
    Bytes entries;
    for (size_t entry = index + 8; entry < file.size(); entry += 16) {
      for (int copy = 0; copy < 2; ++copy) entries.insert(entries.end(), &file[entry], &file[entry] + 16);
    }
    entries.insert(entries.end(), file.begin() + static_cast<ptrdiff_t>(index + 8), file.end());
    Bytes twice(file.begin(), file.begin() + static_cast<ptrdiff_t>(index + 8));
    twice.insert(twice.end(), entries.begin(), entries.end());
    StoreLittle32(&twice[index + 4], static_cast<uint32_t>(entries.size()));
    StoreLittle32(&twice[4], static_cast<uint32_t>(twice.size() - 8));

    const Imported imported(twice);
    ASSERT_EQ(imported.status, ResultOK);
    EXPECT_EQ(host::FirstDescription<SoundDescRecord>(imported.Sound()).format, format);
    EXPECT_EQ(SamplesOf(imported.Sound()), SamplesOf(once.Sound()));
    EXPECT_EQ(host::MediaDuration(imported.Sound()), facts.lengths.size() * facts.FrameSamples());
  }
}

// A stream on its way takes variable packets at once, since the chunks still to come may not hold whole
// packets, and ends with the runs of a whole import that takes them.
TEST(AVIImporter, EndsLayerIIISoundOnItsWayWithTheRunsOfAWholeImport) {
  FERROLINK_SAMPLE_OR_SKIP(path, "mp3/conformance/l3-si.mp3");
  const Bytes stream = Layer3Sample(path);
  for (const test::Layer3Layout layout :
       {test::Layer3Layout::kVariableRate, test::Layer3Layout::kConstantRate}) {
    for (const bool with_video : {false, true}) {
      SCOPED_TRACE(with_video ? "with video" : "alone");
      const AVIFile sound = test::Layer3AVI(stream, layout, 300);
      const Bytes file = (with_video ? WithVideoBetweenChunks(sound) : sound).Build();
      const Imported whole(file);
      const Arriving arriving(file, file.size() - 2500);
      ASSERT_EQ(arriving.status, ResultOK);
      EXPECT_TRUE(arriving.results & kImportComplete);
      EXPECT_EQ(host::FirstDescription<SoundDescRecord>(arriving.Sound()).format, kSoundLayer3Variable);
      EXPECT_EQ(SamplesOf(arriving.Sound()), SamplesOf(whole.Sound()));
      EXPECT_EQ(host::MediaDuration(arriving.Sound()), 118 * 1152);
    }
  }
}

TEST(AVIImporter, CutsLayerIIISoundAtItsFramesWhileMemoryRunsShort) {
  FERROLINK_SAMPLE_OR_SKIP(path, "mp3/conformance/l3-si.mp3");
  const Bytes stream = Layer3Sample(path);
  const std::vector<size_t> lengths = test::WholeFrameLengths(stream);
  // Twelve frames, and a piece of the next: each chunk of 100 bytes ends a frame or none.
  const size_t twelve_frames = std::accumulate(lengths.begin(), lengths.begin() + 12, size_t{0});
  const Bytes bytes =
      test::Layer3AVI(Bytes(stream.begin(), stream.begin() + static_cast<ptrdiff_t>(twelve_frames + 50)),
                      test::Layer3Layout::kConstantRate, 100)
          .Build();
  test::StartHost();
  EXPECT_EQ(test::CheckMemoryDiscipline([&] {
              const Imported imported(bytes);
              if (imported.status) return imported.status;
              EXPECT_EQ(host::MediaDuration(imported.Sound()), 12 * 1152);
              return ResultOK;
            }),
            "");
}

TEST(AVIImporter, ReadsIndexOffsetsRelativeToTheMovieListAndTheInfoTexts) {
  AVIFile file = Interleaved(AVIFile::kIdx1);
  file.relative_offsets = true;
  file.main_flags = 0x10;  // Says nothing of the offsets: the first one, below the movie list, does.
  file.info = {{"INAM"_tag, "abc"}, {"IART"_tag, "me"}};
  const Imported imported(file.Build());
  ASSERT_EQ(imported.status, ResultOK);
  file.relative_offsets = false;
  EXPECT_EQ(SamplesOf(imported.Video()), SamplesOf(Imported(file.Build()).Video()));
  EXPECT_EQ(SamplesOf(imported.Video()).at(0).bytes, 300u);
  const UserData texts = host::MovieUserData(imported.movie.get());
  EXPECT_EQ(host::UserDataText(texts, 0xA96E616D), "abc");
  EXPECT_EQ(host::UserDataText(texts, 0xA9415254), "me");
  // A header that has an index, or trusts its chunk types, says the offsets are from the file's start.
  for (const uint32_t flags : {0x10u, 0x400u}) {
    file.main_flags = flags;
    EXPECT_EQ(SamplesOf(Imported(file.Build()).Video()), SamplesOf(imported.Video())) << flags;
  }
}

// A chunk of odd size between the lists is padded to an even length, which the search for the lists steps
// over.
TEST(AVIImporter, FindsTheMovieListPastAChunkOfOddSize) {
  const Bytes plain = Interleaved(AVIFile::kNoIndex).Build();
  Bytes padded = plain;
  const Bytes junk = ByteWriter().Tag("JUNK"_tag).Little32(3).Text("abc").Byte(0);
  padded.insert(padded.begin() + static_cast<ptrdiff_t>(FindChunk(plain, "movi") - 8), junk.begin(),
                junk.end());
  StoreLittle32(padded.data() + 4, static_cast<uint32_t>(padded.size() - 8));
  const Imported imported(padded);
  ASSERT_EQ(imported.status, ResultOK);
  std::vector<Sample> samples = SamplesOf(imported.Video());
  for (Sample& sample : samples) sample.offset -= junk.size();
  EXPECT_EQ(samples, SamplesOf(Imported(plain).Video()));
}

TEST(AVIImporter, RefusesWhatIsNoAVIFileAndMendsCutFiles) {
  EXPECT_EQ(Imported(ByteWriter().Tag("RIFF"_tag).Little32(4).Tag("WAVE"_tag)).status, ErrBadParameter);
  Bytes wave = Interleaved(AVIFile::kIdx1).Build();
  StoreBig32(wave.data() + 8, "WAVE"_tag);  // Every list of an AVI file, in another form.
  EXPECT_EQ(Imported(wave).status, ErrBadParameter);
  EXPECT_EQ(Imported(Bytes{}).status, ErrEndOfFile);
  Imported into_track(Interleaved(AVIFile::kIdx1).Build(), kImportIntoTrack);
  EXPECT_EQ(into_track.status, ErrBadParameter);

  // Cut inside the movie list and without its index, a file keeps the frames that are whole, or fails.
  const Bytes whole = Interleaved(AVIFile::kNoIndex).Build();
  for (size_t size = 0; size < whole.size(); size += 7) {
    const Imported cut(Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(size)));
    if (cut.status) continue;
    for (const Media media : {cut.Video(), cut.Sound()}) {
      for (const Sample& sample : SamplesOf(media)) EXPECT_LE(sample.offset + sample.bytes, size);
    }
  }
}

// Cut after any chunk of a movie list without an index, a file keeps the frames and sound that are whole.
TEST(AVIImporter, KeepsWhatIsWholeOfACutFile) {
  struct Case {
    size_t chunks;                     // Whole chunks left in the movie list.
    std::vector<TimeValue> durations;  // Of the video samples, 24 units a frame.
    int32_t sound_samples;
  };
  const std::vector<Case> cases = {
      {1, {24}, 0},       {2, {24}, 800},      {3, {48}, 800},      {4, {48, 24}, 800},
      {5, {48, 48}, 800}, {6, {48, 48}, 1600}, {7, {48, 72}, 1600},
  };
  const AVIFile file = Interleaved(AVIFile::kNoIndex);
  const Bytes whole = file.Build();
  const std::string_view text(reinterpret_cast<const char*>(whole.data()), whole.size());
  const size_t first_chunk = text.find("movi") + 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chunks);
    size_t end = first_chunk;
    for (size_t chunk = 0; chunk < c.chunks; ++chunk) end += 8 + file.chunks[chunk].data.size();
    const Imported cut(Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(end)));
    ASSERT_EQ(cut.status, ResultOK);
    std::vector<TimeValue> durations;
    for (const Sample& sample : SamplesOf(cut.Video())) durations.push_back(sample.duration);
    EXPECT_EQ(durations, c.durations);
    EXPECT_EQ(cut.Sound() ? host::MediaSampleCount(cut.Sound()) : 0, c.sound_samples);
  }

  // Cut inside its index, after five entries and part of the sixth, a file keeps all it had.
  const Bytes indexed = Interleaved(AVIFile::kIdx1).Build();
  const Imported cut(Prefix(indexed, FindChunk(indexed, "idx1") + 8 + 5 * 16 + 7));
  const Imported uncut(indexed);
  ASSERT_EQ(cut.status, ResultOK);
  EXPECT_EQ(SamplesOf(cut.Video()), SamplesOf(uncut.Video()));
  EXPECT_EQ(SamplesOf(cut.Sound()), SamplesOf(uncut.Sound()));
}

// A clip cut before its first frame is whole has lost its data: the import fails with the end of the file and
// leaves no track. Cut later, it keeps exactly the frames that are whole.
TEST(AVIImporter, FailsForACutClipThatHoldsNoWholeFrame) {
  FERROLINK_SAMPLE_OR_SKIP(folder, "avi");
  const Bytes whole = test::ReadFile(folder / "rle8-search.avi");
  const std::vector<Sample> samples = SamplesOf(Imported(whole).Video());
  const auto crcs = SampleFacts(folder)["rle8-search.avi"]["frame_crc32"].get<std::vector<std::string>>();
  ASSERT_EQ(std::string_view(reinterpret_cast<const char*>(whole.data()) + 20, 4), "hdrl");
  const size_t header_end = 12 + 8 + LoadLittle32(whole.data() + 16);
  const size_t first_end = samples.at(0).offset + samples[0].bytes;
  ASSERT_LT(header_end, first_end);
  for (size_t size = header_end; size < first_end; ++size) {
    const Imported cut(Prefix(whole, size));
    EXPECT_EQ(cut.status, ErrEndOfFile) << size;
    EXPECT_TRUE(host::MovieTracks(cut.movie.get()).empty()) << size;
  }
  // A RIFF size mended to the cut still leaves the movie list running past the end.
  Bytes mended = Prefix(whole, first_end - 1);
  StoreLittle32(mended.data() + 4, static_cast<uint32_t>(mended.size() - 8));
  EXPECT_EQ(Imported(mended).status, ErrEndOfFile);
  for (size_t size = first_end; size < FindChunk(whole, "idx1"); size += 97) {
    SCOPED_TRACE(size);
    const Imported cut(Prefix(whole, size));
    ASSERT_EQ(cut.status, ResultOK);
    const auto held = static_cast<size_t>(std::ranges::count_if(
        samples, [&](const Sample& sample) { return sample.offset + sample.bytes <= size; }));
    EXPECT_EQ(
        WithoutSync(SamplesOf(cut.Video())),
        WithoutSync(std::vector<Sample>(samples.begin(), samples.begin() + static_cast<ptrdiff_t>(held))));
    EXPECT_EQ(FrameCRCs(cut.Video()),
              std::vector<std::string>(crcs.begin(), crcs.begin() + static_cast<ptrdiff_t>(held)));
  }
}

// A whole file whose stream holds nothing is no loss: it makes no track, and no error. Cut short, or arriving
// and then found cut before its first frame, it has lost its data.
TEST(AVIImporter, TellsAFileCutBeforeItsSamplesFromOneWithEmptyStreams) {
  AVIFile empty;
  empty.streams = {AVIStream{"vids"_tag, 0, 1, 25, 0, test::VideoFormat(8, 4, 8, 0x01000000, {0, 0xFFFFFF})}};
  // Padding, and an empty chunk of a stream that the header list does not name, are no stream's data.
  empty.chunks = {{"JUNK"_tag, Filled(100, 0)}, {"01wb"_tag, {}}};
  for (const uint8_t index : {AVIFile::kIdx1, AVIFile::kNoIndex}) {
    empty.index = index;
    const Bytes bytes = empty.Build();
    const Imported imported(bytes);
    EXPECT_EQ(imported.status, ResultOK);
    EXPECT_TRUE(host::MovieTracks(imported.movie.get()).empty());
    // Cut by its last byte, its RIFF data run past the end, even where its movie list is whole.
    const Imported cut(Prefix(bytes, bytes.size() - 1));
    EXPECT_EQ(cut.status, ErrEndOfFile) << int{index};
    EXPECT_TRUE(host::MovieTracks(cut.movie.get()).empty());
  }

  // Arriving, a clip cut in its first frame fails in the idle call that finds it ended, and leaves no track.
  const Bytes clip = RunLengthClip().Build();
  const Arriving arrived(Prefix(clip, FindChunk(clip, "movi") + 4 + 8 + 3), FindChunk(clip, "movi") + 4);
  EXPECT_GT(arrived.passes, 0);
  EXPECT_EQ(arrived.status, ErrEndOfFile);
  EXPECT_EQ(arrived.results, uint32_t{kImportComplete});
  EXPECT_TRUE(host::MovieTracks(arrived.movie.get()).empty());
}

// A writer that never came back to write the movie list's size leaves a size too small for the list's type.
// The chunks after the type are still the list's: the clip imports as it would with its size, whole or
// arriving, with an index or without, with the texts that follow the index.
TEST(AVIImporter, TakesTheChunksOfAMovieListWhoseSizeWasNeverWritten) {
  FERROLINK_SAMPLE_OR_SKIP(folder, "avi");
  const auto unsized = [](Bytes file, uint32_t size) {
    StoreLittle32(file.data() + FindChunk(file, "movi") - 4, size);
    return file;
  };
  std::vector<Bytes> clips = {test::ReadFile(folder / "rle8-search.avi"),
                              test::ReadFile(folder / "cinepak-face.avi"), RunLengthClip().Build()};
  AVIFile without_index = RunLengthClip();
  without_index.index = AVIFile::kNoIndex;
  clips.push_back(without_index.Build());
  for (size_t clip = 0; clip < clips.size(); ++clip) {
    const Imported sized(clips[clip]);
    ASSERT_EQ(sized.status, ResultOK);
    const std::vector<Sample> samples = SamplesOf(sized.Video());
    ASSERT_FALSE(samples.empty());
    const std::optional<std::string> text =
        host::UserDataText(host::MovieUserData(sized.movie.get()), 0xA9000000);
    ASSERT_EQ(text.has_value(), clip == 1);
    for (const uint32_t size : {0u, 3u}) {
      SCOPED_TRACE(testing::Message() << clip << " " << size);
      const Bytes bytes = unsized(clips[clip], size);
      const Imported whole(bytes);
      ASSERT_EQ(whole.status, ResultOK);
      EXPECT_EQ(SamplesOf(whole.Video()), samples);
      // The Cinepak clip's one text follows its index, in a chunk whose id is four zero bytes.
      EXPECT_EQ(host::UserDataText(host::MovieUserData(whole.movie.get()), 0xA9000000), text);
      const size_t index = FindChunk(bytes, "idx1");
      const size_t start = index == std::string_view::npos
                               ? FindChunk(bytes, "movi") + 8
                               : std::max(FindChunk(bytes, "movi") + 8, index - 600);
      const Arriving arriving(bytes, start);
      ASSERT_EQ(arriving.status, ResultOK);
      EXPECT_EQ(arriving.results, uint32_t{kImportComplete});
      EXPECT_EQ(SamplesOf(arriving.Video()), samples);
      // Nor the RIFF size: the RIFF data run to the end of the file.
      Bytes unsized_riff = bytes;
      StoreLittle32(unsized_riff.data() + 4, size);
      const Imported riff(unsized_riff);
      ASSERT_EQ(riff.status, ResultOK);
      EXPECT_EQ(SamplesOf(riff.Video()), samples);
      EXPECT_EQ(host::UserDataText(host::MovieUserData(riff.movie.get()), 0xA9000000), text);
      const Arriving riff_arriving(unsized_riff, start);
      ASSERT_EQ(riff_arriving.status, ResultOK);
      EXPECT_EQ(SamplesOf(riff_arriving.Video()), samples);
      // A RIFF size of 4 was written: its data are the form type alone, which holds no list.
      StoreLittle32(unsized_riff.data() + 4, 4);
      EXPECT_EQ(Imported(unsized_riff).status, ErrBadParameter);
    }
  }
  // A cinepak clip without its index, whose texts follow the movie list, keeps its frames.
  Bytes cinepak = clips[1];
  StoreBig32(cinepak.data() + FindChunk(cinepak, "idx1"), "JUNK"_tag);
  const Imported unindexed(unsized(cinepak, 0));
  ASSERT_EQ(unindexed.status, ResultOK);
  EXPECT_EQ(SamplesOf(unindexed.Video()), SamplesOf(Imported(cinepak).Video()));
}

// A capture whose sizes were never written is bounded only by the end of the file. Cut before its first
// chunk is whole, or inside its header list, whose size claims bytes that the file does not have, it has lost
// its data, as it has with its sizes written. So it has with a movie list that holds only its type, or a size
// too small for one chunk after it, and when cut inside the filler chunk between the two lists.
TEST(AVIImporter, FailsForACaptureWithUnwrittenSizesCutBeforeItsFirstFrame) {
  FERROLINK_SAMPLE_OR_SKIP(folder, "avi");
  const Bytes whole = test::ReadFile(folder / "rle8-search.avi");
  const size_t movie_type = FindChunk(whole, "movi");
  const size_t first_chunk = movie_type + 4;
  ASSERT_EQ(first_chunk, FindChunk(whole, "00dc"));
  const size_t header_list_end = 12 + 8 + LoadLittle32(whole.data() + 16);
  ASSERT_EQ(header_list_end, movie_type - 8);
  for (const std::optional<uint32_t> list_size : {std::optional<uint32_t>{}, {0u}, {4u}, {8u}}) {
    Bytes unsized = whole;
    StoreLittle32(unsized.data() + 4, 0);
    if (list_size) StoreLittle32(unsized.data() + movie_type - 4, *list_size);
    std::vector<size_t> cuts = {first_chunk, first_chunk + 1, first_chunk + 7, first_chunk + 8};
    for (size_t size = 24; size < header_list_end + 4; size += 61) cuts.push_back(size);
    cuts.insert(cuts.end(), {header_list_end - 1, header_list_end, movie_type - 1, movie_type});
    for (const size_t size : cuts) {
      SCOPED_TRACE(testing::Message() << list_size.value_or(-1) << " " << size);
      const Imported cut(Prefix(unsized, size));
      EXPECT_EQ(cut.status, ErrEndOfFile);
      EXPECT_TRUE(host::MovieTracks(cut.movie.get()).empty());
    }
  }

  Bytes padded = test::ReadFile(folder / "uncompressed-8bit.avi");
  const size_t filler = 12 + 8 + LoadLittle32(padded.data() + 16);
  ASSERT_EQ(FindChunk(padded, "JUNK"), filler);
  const size_t filler_end = filler + 8 + LoadLittle32(padded.data() + filler + 4);
  ASSERT_EQ(filler_end, FindChunk(padded, "movi") - 8);
  StoreLittle32(padded.data() + 4, 0);
  for (const size_t size : {filler + 8, filler + 9, (filler + filler_end) / 2, filler_end - 1}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(Imported(Prefix(padded, size)).status, ErrEndOfFile);
  }
}

// Chunks are taken by their stream's number and their kind together: an `avih` size of 4 or 3 makes the walk
// read the main header's fields as chunks and step over the video stream list, so that the sound stream gets
// the number "00" of the frames. None of the Indeo frames becomes sound: the file is refused.
TEST(AVIImporter, NeverTakesAChunkOfOneKindForASampleOfAnother) {
  FERROLINK_SAMPLE_OR_SKIP(folder, "avi");
  const Bytes whole = test::ReadFile(folder / "indeo32-pcm-logo.avi");
  const size_t main_header = FindChunk(whole, "avih");
  ASSERT_EQ(LoadLittle32(whole.data() + main_header + 4), 56u);
  for (const uint32_t size : {4u, 3u}) {
    Bytes misread = whole;
    StoreLittle32(misread.data() + main_header + 4, size);
    const Imported imported(misread);
    EXPECT_EQ(imported.status, ErrBadParameter) << size;
    EXPECT_TRUE(host::MovieTracks(imported.movie.get()).empty()) << size;
  }

  // A stream's own number on chunks of another kind: a sound stream "00" among frames "00dc", "00db" and a
  // palette change "00pc" takes only its "00wb" sound, and a video stream only its frames.
  const Bytes frame = Filled(16 * 4, 7);  // Rows of 16 8-bit pixels, uncompressed.
  const Bytes sound = Filled(500, 0x80);
  const std::vector<AVIChunk> chunks = {{"00dc"_tag, frame},
                                        {"00wb"_tag, sound},
                                        {"00db"_tag, frame},
                                        {"00pc"_tag, {0, 1, 0, 0, 1, 2, 3, 0}},
                                        {"00wb"_tag, sound}};
  for (const uint8_t index : {AVIFile::kIdx1, AVIFile::kNoIndex}) {
    AVIFile heard;
    heard.index = index;
    heard.streams = {AVIStream{"auds"_tag, 0, 1, 8000, 1000, test::SoundFormat(1, 1, 8000, 8, 8000, 1)}};
    heard.chunks = chunks;
    const Imported sound_only(heard.Build());
    ASSERT_EQ(sound_only.status, ResultOK);
    EXPECT_EQ(sound_only.Video(), nullptr);
    ASSERT_NE(sound_only.Sound(), nullptr);
    EXPECT_EQ(host::MediaSampleCount(sound_only.Sound()), 1000);  // The two "00wb" chunks of 500 bytes.

    AVIFile seen = heard;
    seen.streams = {AVIStream{"vids"_tag, 0, 1, 25, 2, test::VideoFormat(16, 4, 8, 0, {0, 0xFFFFFF})}};
    const Imported video_only(seen.Build());
    ASSERT_EQ(video_only.status, ResultOK);
    EXPECT_EQ(video_only.Sound(), nullptr);
    ASSERT_NE(video_only.Video(), nullptr);
    std::vector<uint64_t> offsets;
    for (const Sample& sample : SamplesOf(video_only.Video())) offsets.push_back(sample.offset);
    const Bytes bytes = seen.Build();
    const size_t first = FindChunk(bytes, "00dc") + 8;
    const size_t second = FindChunk(bytes, "00db") + 8;
    EXPECT_EQ(offsets, (std::vector<uint64_t>{first, second})) << int{index};
  }
}

// The texts follow the movie list: an import that may not wait answers that the data have not come until
// the index, the texts and the header of the list after them have; one that may wait ends once they have,
// with the texts of the whole import, at every pace of arrival. Texts that end the file are awaited whole.
TEST(AVIImporter, WaitsForTheTextsAfterTheMovieList) {
  FERROLINK_SAMPLE_OR_SKIP(folder, "avi");
  const Bytes cinepak = test::ReadFile(folder / "cinepak-face.avi");
  const size_t index = FindChunk(cinepak, "idx1");
  const size_t index_end = index + 8 + LoadLittle32(cinepak.data() + index + 4);
  const size_t texts = FindChunk(cinepak, "INFO") - 8;
  ASSERT_EQ(texts, index_end);
  const size_t texts_end = texts + 8 + LoadLittle32(cinepak.data() + texts + 4);
  // A list of another kind follows the texts, up to the end of the file: only its header is waited for.
  const size_t trailer = FindChunk(cinepak, "PRMI") - 8;
  ASSERT_EQ(trailer, texts_end);
  ASSERT_EQ(trailer + 8 + LoadLittle32(cinepak.data() + trailer + 4), cinepak.size());
  // The one text, in a chunk whose id is four zero bytes: its size made even, less the terminating zero.
  const uint32_t text_size = LoadLittle32(cinepak.data() + texts + 16);
  ASSERT_EQ(text_size, 165u);
  const std::string text(reinterpret_cast<const char*>(cinepak.data()) + texts + 20, 166 - 1);
  const auto text_of = [](Movie movie) { return host::UserDataText(host::MovieUserData(movie), 0xA9000000); };
  const Imported cinepak_whole(cinepak);
  ASSERT_EQ(text_of(cinepak_whole.movie.get()), text);

  for (const size_t available : {index, index_end - 1, index_end, texts_end - 1, texts_end, trailer + 11,
                                 trailer + 12, cinepak.size() - 1}) {
    SCOPED_TRACE(available);
    const PartlyArrived arrived(cinepak, available, 0);
    if (available < trailer + 12) {
      EXPECT_EQ(arrived.status, ErrDataOutOfRange);
      EXPECT_TRUE(host::MovieTracks(arrived.imported.movie.get()).empty());
      continue;
    }
    ASSERT_EQ(arrived.status, ResultOK);
    EXPECT_EQ(SamplesOf(arrived.imported.Video()), SamplesOf(cinepak_whole.Video()));
    EXPECT_EQ(text_of(arrived.imported.movie.get()), text);
  }

  // Without the trailer the texts end the RIFF data, and they are awaited to their last byte.
  Bytes untrailed = Prefix(cinepak, trailer);
  StoreLittle32(untrailed.data() + 4, static_cast<uint32_t>(untrailed.size() - 8));
  for (const size_t available : {texts + 12, texts_end - 1, texts_end}) {
    SCOPED_TRACE(available);
    const PartlyArrived arrived(untrailed, available, 0);
    ASSERT_EQ(arrived.status, available < texts_end ? ErrDataOutOfRange : ResultOK);
    if (!arrived.status) {
      EXPECT_EQ(text_of(arrived.imported.movie.get()), text);
    }
  }
  for (const uint64_t step : {1u, 150u}) {
    const Arriving arriving(untrailed, texts + 12, step);
    ASSERT_EQ(arriving.status, ResultOK) << step;
    EXPECT_EQ(arriving.results, uint32_t{kImportComplete}) << step;
    EXPECT_EQ(text_of(arriving.movie.get()), text) << step;
  }

  for (const char* name : {"cinepak-face.avi", "indeo32-pcm-logo.avi"}) {
    const Bytes whole = test::ReadFile(folder / name);
    const Imported imported(whole);
    const std::optional<std::string> whole_text = text_of(imported.movie.get());
    ASSERT_TRUE(whole_text.has_value());
    const size_t near_end = FindChunk(whole, "INFO") - 8 - 40;  // Inside the index.
    for (const uint64_t step : {1u, 5u, 37u, 400u, 4096u}) {
      SCOPED_TRACE(testing::Message() << name << " " << step);
      const Arriving arriving(whole, near_end, step);
      ASSERT_EQ(arriving.status, ResultOK);
      EXPECT_EQ(arriving.results, uint32_t{kImportComplete});
      EXPECT_EQ(text_of(arriving.movie.get()), whole_text);
      EXPECT_EQ(SamplesOf(arriving.Video()), SamplesOf(imported.Video()));
      EXPECT_EQ(SamplesOf(arriving.Sound()), SamplesOf(imported.Sound()));
    }
  }
}

// A movie list of size 4 holds only its type, as a writer leaves it that never came back: the frames after
// it are the list's, as with a size of 0 to 3 or the size written, and with a size too small for one chunk
// header after the type; a size that holds one header holds that chunk alone.
TEST(AVIImporter, TakesTheFramesAfterAMovieListThatHoldsOnlyItsType) {
  FERROLINK_SAMPLE_OR_SKIP(folder, "avi");
  const Bytes whole = test::ReadFile(folder / "rle8-file-copy.avi");
  const auto crcs = SampleFacts(folder)["rle8-file-copy.avi"]["frame_crc32"].get<std::vector<std::string>>();
  Bytes unindexed = Prefix(whole, FindChunk(whole, "idx1"));
  StoreLittle32(unindexed.data() + 4, static_cast<uint32_t>(unindexed.size() - 8));
  const size_t list_size_at = FindChunk(unindexed, "movi") - 4;
  ASSERT_EQ(list_size_at + 4 + LoadLittle32(unindexed.data() + list_size_at), unindexed.size());
  const Imported sized(unindexed);
  ASSERT_EQ(sized.status, ResultOK);
  const std::vector<Sample> samples = SamplesOf(sized.Video());
  ASSERT_EQ(samples.size(), crcs.size());
  for (const uint32_t size : {0u, 3u, 4u, 8u, 11u}) {
    SCOPED_TRACE(size);
    Bytes unsized = unindexed;
    StoreLittle32(unsized.data() + list_size_at, size);
    const Imported imported(unsized);
    ASSERT_EQ(imported.status, ResultOK);
    EXPECT_EQ(SamplesOf(imported.Video()), samples);
    EXPECT_EQ(FrameCRCs(imported.Video()), crcs);
    const Arriving arriving(unsized, list_size_at + 8, 301);
    ASSERT_EQ(arriving.status, ResultOK);
    EXPECT_EQ(SamplesOf(arriving.Video()), samples);
  }
  // A size of 12 holds the first chunk's header, and the list that one chunk.
  Bytes one_chunk = unindexed;
  StoreLittle32(one_chunk.data() + list_size_at, 12);
  const size_t first_chunk = list_size_at + 8;
  ASSERT_EQ(first_chunk, FindChunk(unindexed, "00dc"));
  const std::vector<Sample> first = SamplesOf(Imported(one_chunk).Video());
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].offset, first_chunk + 8);
  EXPECT_EQ(first[0].bytes, LoadLittle32(unindexed.data() + first_chunk + 4));
}

// A header chunk or list whose size reads 0 leaves the header list unread, and the movie list's frames with
// no stream to take them: the file is refused, never imported as an empty movie.
TEST(AVIImporter, RefusesFramesThatADamagedHeaderListLeavesWithoutAStream) {
  for (const uint8_t index : {AVIFile::kIdx1, AVIFile::kNoIndex}) {
    AVIFile file = RunLengthClip();
    file.index = index;
    const Bytes whole = file.Build();
    // Where each size lies: a list's before its type, a chunk's after its id.
    for (const auto& [id, size_at] :
         {std::pair{"hdrl", -4}, {"avih", 4}, {"strl", -4}, {"strh", 4}, {"strf", 4}}) {
      SCOPED_TRACE(testing::Message() << int{index} << " " << id);
      Bytes bytes = whole;
      StoreLittle32(bytes.data() + FindChunk(bytes, id) + size_at, 0);
      const Imported imported(bytes);
      EXPECT_EQ(imported.status, ErrBadParameter);
      EXPECT_TRUE(host::MovieTracks(imported.movie.get()).empty());
      const Arriving arriving(bytes, FindChunk(bytes, "movi") + 4);
      EXPECT_EQ(arriving.status, ErrBadParameter);
      EXPECT_TRUE(host::MovieTracks(arriving.movie.get()).empty());
    }
  }
}

// A one-frame clip cut in the last 8 bytes of its movie list, its RIFF size mended to the cut, has lost its
// frame; whole, it keeps it.
TEST(AVIImporter, FailsForAOneFrameClipCutInTheLastBytesOfItsMovieList) {
  AVIFile file = RunLengthClip();
  file.chunks.resize(1);
  file.index = AVIFile::kNoIndex;
  const Bytes whole = file.Build();
  const size_t movie_list = FindChunk(whole, "movi") - 8;
  const size_t end = movie_list + 8 + LoadLittle32(whole.data() + movie_list + 4);
  ASSERT_EQ(end, whole.size());
  for (size_t cut = 0; cut <= 8; ++cut) {
    SCOPED_TRACE(cut);
    Bytes mended = Prefix(whole, end - cut);
    StoreLittle32(mended.data() + 4, static_cast<uint32_t>(mended.size() - 8));
    const Imported imported(mended);
    EXPECT_EQ(imported.status, cut == 0 ? ResultOK : ErrEndOfFile);
    EXPECT_EQ(host::MovieTracks(imported.movie.get()).size(), cut == 0 ? 1u : 0u);
    // So has a capture whose RIFF and movie list sizes were never written.
    StoreLittle32(mended.data() + 4, 0);
    StoreLittle32(mended.data() + movie_list + 4, 0);
    const Imported unsized(mended);
    EXPECT_EQ(unsized.status, cut == 0 ? ResultOK : ErrEndOfFile);
    EXPECT_EQ(host::MovieTracks(unsized.movie.get()).size(), cut == 0 ? 1u : 0u);
  }
}

// An index without entries names no chunk: the frames come from the movie list, as in a clip without an
// index, and bytes after the index are never read as an entry.
TEST(AVIImporter, ScansTheMovieListBehindAnIndexWithoutEntries) {
  AVIFile file = RunLengthClip();
  file.index = AVIFile::kNoIndex;
  const Bytes unindexed = file.Build();
  const Imported scanned(unindexed);
  ASSERT_EQ(scanned.status, ResultOK);
  // An entry that names the first frame, outside the RIFF data.
  const size_t first = FindChunk(unindexed, "00dc");
  const Bytes index = ByteWriter().Tag("idx1"_tag).Little32(0);
  const Bytes entry =
      ByteWriter().Tag("00dc"_tag).Little32(0x10).Little32(static_cast<uint32_t>(first)).Little32(16);
  Bytes bytes = unindexed;
  bytes.insert(bytes.end(), index.begin(), index.end());
  StoreLittle32(bytes.data() + 4, static_cast<uint32_t>(bytes.size() - 8));
  bytes.insert(bytes.end(), entry.begin(), entry.end());
  const Imported imported(bytes);
  ASSERT_EQ(imported.status, ResultOK);
  EXPECT_EQ(SamplesOf(imported.Video()), SamplesOf(scanned.Video()));
  EXPECT_EQ(host::MediaSampleCount(imported.Video()), 28);
  const Arriving arriving(bytes, first);
  ASSERT_EQ(arriving.status, ResultOK);
  EXPECT_EQ(SamplesOf(arriving.Video()), SamplesOf(scanned.Video()));
}

// A clip cut short in its index, as an interrupted download leaves it, still holds its whole movie list:
// a scan finds every frame there, at the times of the whole clip.
TEST(AVIImporter, TakesTheFramesOfACutIndexFromTheMovieList) {
  FERROLINK_SAMPLE_OR_SKIP(folder, "avi");
  const nlohmann::json facts = SampleFacts(folder);
  for (const char* name : {"rle8-search.avi", "cinepak-face.avi", "indeo32-pcm-logo.avi"}) {
    SCOPED_TRACE(name);
    const Bytes whole = test::ReadFile(folder / name);
    const Imported uncut(whole);
    const std::vector<Sample> samples = SamplesOf(uncut.Video());
    ASSERT_EQ(samples.size(), facts[name]["samples"]);
    const std::vector<Sample> sound = SamplesOf(uncut.Sound());
    const size_t index = FindChunk(whole, "idx1");
    const size_t index_end = index + 8 + LoadLittle32(whole.data() + index + 4);
    // Just after the index header, after one entry, inside the second, one byte short.
    for (const size_t size : {index + 8, index + 8 + 16, index + 8 + 16 + 7, index_end - 1}) {
      SCOPED_TRACE(size);
      const Imported cut(Prefix(whole, size));
      ASSERT_EQ(cut.status, ResultOK);
      const std::vector<Sample> found = SamplesOf(cut.Video());
      if (facts[name].contains("frame_crc32")) {
        // The index marks no key frame, and this codec's frames carry no mark. With no entry whole the scan
        // takes every frame for a key frame, as in a clip without an index; past whole entries it takes
        // none, as the entries do.
        EXPECT_EQ(WithoutSync(found), WithoutSync(samples));
        EXPECT_EQ(host::MediaSamples(cut.Video()).SyncSampleCount(),
                  size < index + 8 + 16 ? ssize(samples) : 0);
        EXPECT_EQ(FrameCRCs(cut.Video()), facts[name]["frame_crc32"].get<std::vector<std::string>>());
      } else {
        // Cinepak and Indeo frames carry their key mark, so the scan finds the key frames that the index
        // gives.
        EXPECT_EQ(found, samples);
        EXPECT_EQ(host::MediaSamples(cut.Video()).SyncSampleCount(), facts[name]["key_samples"]);
      }
      // The sound, all of it in the movie list, stays whole: the Indeo clip's 176400 samples.
      EXPECT_EQ(SamplesOf(cut.Sound()), sound);
      if (std::string_view(name) == "indeo32-pcm-logo.avi") {
        ASSERT_NE(cut.Sound(), nullptr);
        EXPECT_EQ(host::MediaSamples(cut.Sound()).SampleCount(), 176400);
      }
    }
  }

  // Cut in the middle of its fifteenth frame, a clip keeps the fourteen before it.
  const Bytes whole = test::ReadFile(folder / "rle8-search.avi");
  const std::vector<Sample> samples = SamplesOf(Imported(whole).Video());
  const size_t size = samples.at(14).offset + samples.at(14).bytes / 2;
  const Imported cut(Prefix(whole, size));
  ASSERT_EQ(cut.status, ResultOK);
  EXPECT_EQ(WithoutSync(SamplesOf(cut.Video())),
            WithoutSync(std::vector<Sample>(samples.begin(), samples.begin() + 14)));
  const auto crcs = facts["rle8-search.avi"]["frame_crc32"].get<std::vector<std::string>>();
  EXPECT_EQ(FrameCRCs(cut.Video()), std::vector<std::string>(crcs.begin(), crcs.begin() + 14));

  // An index at the end of the file whose size leaves a last entry of 4 bytes: its read would run past the
  // end, so the frames come from the movie list too.
  Bytes short_entry = whole;
  const size_t index = FindChunk(whole, "idx1");
  StoreLittle32(short_entry.data() + index + 4, LoadLittle32(whole.data() + index + 4) + 4);
  short_entry.resize(whole.size() + 4);
  StoreLittle32(short_entry.data() + 4, static_cast<uint32_t>(short_entry.size() - 8));
  const Imported odd(short_entry);
  ASSERT_EQ(odd.status, ResultOK);
  EXPECT_EQ(WithoutSync(SamplesOf(odd.Video())), WithoutSync(samples));
  EXPECT_EQ(FrameCRCs(odd.Video()), crcs);
}

// An index whose size leaves its last entry 4 bytes short still names that entry's chunk when the file holds
// the entry's 16 bytes, as a size below 16 still reads one entry.
TEST(AVIImporter, ReadsTheLastEntryThatTheIndexSizeLeavesShort) {
  const Bytes whole = RunLengthClip().Build();
  const Imported uncut(whole);
  const size_t index = FindChunk(whole, "idx1");
  ASSERT_EQ(whole.size(), index + 8 + 30 * 16);
  Bytes short_entry = whole;
  StoreLittle32(short_entry.data() + index + 4, 30 * 16 - 4);
  StoreLittle32(short_entry.data() + 4, static_cast<uint32_t>(short_entry.size() - 4 - 8));
  const Imported imported(short_entry);
  ASSERT_EQ(imported.status, ResultOK);
  EXPECT_EQ(SamplesOf(imported.Video()), SamplesOf(uncut.Video()));
  EXPECT_EQ(KeyFrames(imported.Video()), (std::vector<int32_t>{1, 15}));
}

// The index's size is a signed count: a negative one takes no entry, and the frames come from the movie list
// as in a clip without an index, where read unsigned it would take every entry in the file.
TEST(AVIImporter, ReadsTheIndexSizeAsSigned) {
  AVIFile file = RunLengthClip();
  file.index = AVIFile::kNoIndex;
  const Imported scanned(file.Build());
  ASSERT_EQ(KeyFrames(scanned.Video()).size(), 28u);  // Every frame of a codec without a key-frame mark.
  const Bytes whole = RunLengthClip().Build();
  ASSERT_EQ(KeyFrames(Imported(whole).Video()), (std::vector<int32_t>{1, 15}));  // As the index marks them.
  for (const uint32_t size : {0xFFFFFFF0u, 0x80000000u}) {
    Bytes negative = whole;
    StoreLittle32(negative.data() + FindChunk(negative, "idx1") + 4, size);
    const Imported imported(negative);
    ASSERT_EQ(imported.status, ResultOK);
    EXPECT_EQ(SamplesOf(imported.Video()), SamplesOf(scanned.Video())) << std::hex << size;
  }
}

// A scan of the movie list goes on while more than 8 bytes of the list remain: an empty chunk that the list's
// size holds only in part is not taken, and does not lengthen the frame before it.
TEST(AVIImporter, ScansOnWhileMoreThanAChunkHeaderOfTheListRemains) {
  AVIFile file = RunLengthClip();
  file.index = AVIFile::kNoIndex;
  file.chunks.resize(5);
  const Bytes frames = file.Build();
  const std::vector<Sample> samples = SamplesOf(Imported(frames).Video());
  ASSERT_EQ(samples.size(), 5u);
  file.chunks.push_back({"00dc"_tag, {}, false});
  const Bytes with_empty = file.Build();
  const size_t list_size_at = FindChunk(with_empty, "movi") - 4;
  const uint32_t list_size = LoadLittle32(with_empty.data() + list_size_at);
  ASSERT_EQ(list_size, LoadLittle32(frames.data() + list_size_at) + 8);
  // The list's size grown by the whole empty chunk, by 5 of its bytes and by 4 of them.
  for (const auto& [size, last_frames] : {std::pair{list_size, 2}, {list_size - 3, 2}, {list_size - 4, 1}}) {
    SCOPED_TRACE(size);
    Bytes bytes = with_empty;
    StoreLittle32(bytes.data() + list_size_at, size);
    const Imported imported(bytes);
    ASSERT_EQ(imported.status, ResultOK);
    std::vector<Sample> expected = samples;
    expected.back().duration *= last_frames;
    EXPECT_EQ(SamplesOf(imported.Video()), expected);
  }
}

// The whole entries of a cut index tell the key frames of their chunks; the frames after them, which only a
// scan finds, are no key frames in a codec without a mark, so a seek starts from a true one.
TEST(AVIImporter, KeepsTheKeyFramesOfTheWholeEntriesOfACutIndex) {
  const AVIFile file = RunLengthClip();
  const Bytes whole = file.Build();
  const Imported uncut(whole);
  ASSERT_EQ(uncut.status, ResultOK);
  const std::vector<Sample> samples = SamplesOf(uncut.Video());
  ASSERT_EQ(samples.size(), 28u);
  EXPECT_EQ(KeyFrames(uncut.Video()), (std::vector<int32_t>{1, 15}));
  const std::vector<Bytes> pictures = Pictures(uncut.Video());
  ASSERT_EQ(pictures.size(), 28u);
  std::vector<size_t> chunk_of_sample;  // The index entry of each sample.
  for (size_t chunk = 0; chunk < file.chunks.size(); ++chunk) {
    if (!file.chunks[chunk].data.empty()) chunk_of_sample.push_back(chunk);
  }
  const size_t index = FindChunk(whole, "idx1");
  ASSERT_EQ(whole.size(), index + 8 + 30 * 16);
  for (size_t size = index + 8; size < whole.size(); ++size) {
    SCOPED_TRACE(size);
    const Imported cut(Prefix(whole, size));
    ASSERT_EQ(cut.status, ResultOK);
    EXPECT_EQ(WithoutSync(SamplesOf(cut.Video())), WithoutSync(samples));
    const size_t entries = (size - index - 8) / 16;
    std::vector<int32_t> keys;  // With no entry whole, every frame, as in a clip without an index.
    for (int32_t number = 1; number <= 28; ++number) {
      if (entries == 0 || (samples[number - 1].sync && chunk_of_sample[number - 1] < entries)) {
        keys.push_back(number);
      }
    }
    EXPECT_EQ(KeyFrames(cut.Video()), keys);
    if (entries == 0 || (size - index - 8) % 16 != 0) continue;
    for (int32_t number = 1; number <= 28; ++number) {
      EXPECT_EQ(SeekPicture(cut.Video(), number), pictures[number - 1]) << number;
    }
  }
}

// Uncompressed frames are whole pictures: cut anywhere inside its index, a clip of them keeps every frame a
// key frame, as the whole clip's index and a scan without an index give them. So do bitmap frames that the
// size check finds uncompressed; run-length frames past a cut index are difference frames.
TEST(AVIImporter, KeepsUncompressedFramesKeyFramesPastACutIndex) {
  FERROLINK_SAMPLE_OR_SKIP(folder, "avi");
  const nlohmann::json facts = SampleFacts(folder);
  std::vector<std::pair<std::string, Bytes>> clips = {
      {"uncompressed-8bit.avi", test::ReadFile(folder / "uncompressed-8bit.avi")}};
  // 24-bit and 8-bit bitmap clips of 6 x 2 pixels, rows padded to 4 bytes, every frame a key frame in the
  // index: one of compression 0, and one of 8-bit run-length whose frames are of the uncompressed size.
  for (const auto& [bits, compression] : {std::pair{24, 0u}, {8, 0x01000000u}}) {
    AVIFile file;
    file.width = 6;
    file.height = 2;
    file.streams = {
        AVIStream{"vids"_tag, 0, 1, 25, 9, test::VideoFormat(6, 2, bits, compression, {0, 0xFF})}};
    const size_t frame_bytes = (size_t(bits) * 6 + 31) / 32 * 4 * 2;
    for (uint8_t chunk = 0; chunk < 9; ++chunk) {
      file.chunks.push_back({bits == 24 ? "00db"_tag : "00dc"_tag, Filled(frame_bytes, uint8_t(chunk + 3))});
    }
    clips.emplace_back(std::to_string(bits), file.Build());
  }
  for (const auto& [name, whole] : clips) {
    const Imported uncut(whole);
    ASSERT_EQ(uncut.status, ResultOK);
    const std::vector<Sample> samples = SamplesOf(uncut.Video());
    ASSERT_GT(samples.size(), 1u);
    ASSERT_EQ(host::MediaSamples(uncut.Video()).SyncSampleCount(), ssize(samples)) << name;
    if (facts.contains(name)) {
      EXPECT_EQ(facts[name]["key_samples"], ssize(samples));
    }
    const size_t index = FindChunk(whole, "idx1");
    const size_t index_end = index + 8 + LoadLittle32(whole.data() + index + 4);
    for (size_t size = index + 8; size < index_end; ++size) {
      SCOPED_TRACE(testing::Message() << name << " " << size);
      const Imported cut(Prefix(whole, size));
      ASSERT_EQ(cut.status, ResultOK);
      EXPECT_EQ(SamplesOf(cut.Video()), samples);
    }
  }
}

// Without an index each codec's own mark tells its key frames; a codec without one has every frame for a
// key frame.
TEST(AVIImporter, SniffsTheKeyFrameMarkOfEachCodec) {
  const auto indeo = [](uint8_t flags) {  // The frame flags are byte 18 of the frame header.
    Bytes frame(24, 0x55);
    frame[18] = flags;
    return frame;
  };
  const auto indeo4 = [](uint32_t word) { return ByteWriter().Big32(word).Zeros(4).Get(); };
  struct Case {
    FourCharTag codec;
    Bytes frame;
    bool key;
  };
  const std::vector<Case> cases = {
      // Indeo 3: bit 2 of the frame flags marks a key frame.
      {"IV31"_tag, indeo(0x04), true},
      {"IV31"_tag, indeo(0xFB), false},
      {"IV32"_tag, indeo(0x04), true},
      {"IV32"_tag, indeo(0x00), false},
      {"IV32"_tag, indeo(0x0C), true},
      // Cinepak: bit 0 of the first byte marks a frame that keeps the codebooks before it.
      {"cvid"_tag, Bytes{0x00, 0, 0, 0}, true},
      {"cvid"_tag, Bytes{0x01, 0, 0, 0}, false},
      {"cvid"_tag, Bytes{0xFE, 0, 0, 0}, true},
      // Indeo 4: a word of that mask, with any of bits 10 to 12 set, is a frame that needs others.
      {"IV41"_tag, indeo4(0xF8FF0300), true},
      {"IV41"_tag, indeo4(0xF8FF0300 | 1 << 10), false},
      {"IV41"_tag, indeo4(0xF8FF0300 | 1 << 11), false},
      {"IV41"_tag, indeo4(0xF8FF0300 | 1 << 12), false},
      {"IV41"_tag, indeo4(0xF8FF0300 | 1 << 13 | 1 << 9), true},
      {"IV41"_tag, indeo4(0xF8FF0200 | 1 << 10), true},
      {"IV41"_tag, indeo4(0xF8FE0300 | 1 << 10), true},
      {"IV41"_tag, indeo4(0x08FF0300 | 1 << 10), true},
      // Any other codec has no mark.
      {"zzzz"_tag, Bytes{0x01, 0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.codec << " " << int{c.frame[0]} << " "
                                    << c.frame.size());
    AVIFile file;
    file.index = AVIFile::kNoIndex;
    file.streams = {AVIStream{"vids"_tag, c.codec, 1, 25, 2, test::VideoFormat(16, 16, 24, c.codec)}};
    file.chunks = {{"00dc"_tag, c.frame}, {"00dc"_tag, c.frame}};
    const Imported imported(file.Build());
    ASSERT_EQ(imported.status, ResultOK);
    ASSERT_EQ(host::FirstDescription<ImageDescRecord>(imported.Video()).codec_type, c.codec);
    const std::vector<Sample> samples = SamplesOf(imported.Video());
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].sync, c.key);
    EXPECT_EQ(samples[1].sync, c.key);
  }
}

// Six texts have names of their own; any other is 0xA9 and the last three characters of its id.
// The header chunks are read only in the sizes and kinds that they are written in; a chunk in another is
// passed over, and the import goes on with what the others give.
TEST(AVIImporter, PassesOverHeaderChunksOfAnotherSizeOrKind) {
  AVIFile clip = RunLengthClip();
  clip.index = AVIFile::kNoIndex;
  clip.width = 8;
  clip.height = 4;
  const Bytes plain = clip.Build();
  const auto track_size = [](const Imported& imported) {
    const host::TrackSettings& settings = host::SettingsOf(host::MovieTracks(imported.movie.get()).at(0));
    return std::pair(settings.width >> 16, settings.height >> 16);
  };
  EXPECT_EQ(track_size(Imported(plain)), std::pair(8, 4));
  // A main header of 60 bytes leaves the main header zero: a track of no size.
  Bytes long_main = plain;
  constexpr size_t kMainHeader = 12 + 12;
  ASSERT_EQ(LoadBig32(long_main.data() + kMainHeader), "avih"_tag);
  long_main.insert(long_main.begin() + kMainHeader + 8 + 56, 4, 0);
  StoreLittle32(long_main.data() + kMainHeader + 4, 60);
  StoreLittle32(long_main.data() + 16, LoadLittle32(plain.data() + 16) + 4);
  StoreLittle32(long_main.data() + 4, static_cast<uint32_t>(long_main.size() - 8));
  const Imported long_imported(long_main);
  ASSERT_EQ(long_imported.status, ResultOK);
  EXPECT_EQ(track_size(long_imported), std::pair(0, 0));
  EXPECT_EQ(SamplesOf(long_imported.Video()).size(), 28u);

  // Interleaved DV without a size in its main header takes the size of its system, by the stream's rate.
  for (const auto& [rate, height] : {std::pair(25u, 576), std::pair(30000u, 480)}) {
    AVIFile dv;
    dv.streams = {AVIStream{"iavs"_tag, "dvsd"_tag, 1, rate, 1, ByteWriter().Zeros(32)}};
    dv.chunks = {{"00dc"_tag, DVFrame()}};
    const Imported imported(dv.Build());
    ASSERT_EQ(imported.status, ResultOK);
    EXPECT_EQ(track_size(imported), std::pair(720, height));
  }

  // A super index of another subtype than 1, or whose standard index has one long an entry, is passed over:
  // the movie list is scanned, which takes every frame of this codec for a key frame.
  AVIFile opendml = RunLengthClip();
  opendml.index = AVIFile::kOpenDML;
  const Bytes indexed = opendml.Build();
  ASSERT_EQ(KeyFrames(Imported(indexed).Video()), (std::vector<int32_t>{1, 15}));
  const std::vector<Sample> scanned = SamplesOf(Imported(plain).Video());
  ASSERT_EQ(host::MediaSamples(Imported(plain).Video()).SyncSampleCount(), 28);
  Bytes subtype = indexed;
  subtype[FindChunk(indexed, "indx") + 8 + 2] = 0;
  Bytes one_long = indexed;
  StoreLittle16(one_long.data() + FindChunk(indexed, "ix00") + 8, 1);
  const size_t shift = FindChunk(indexed, "movi") - FindChunk(plain, "movi");  // The super index's bytes.
  for (const Bytes& bytes : {subtype, one_long}) {
    const Imported imported(bytes);
    ASSERT_EQ(imported.status, ResultOK);
    std::vector<Sample> samples = SamplesOf(imported.Video());
    for (Sample& sample : samples) sample.offset -= shift;
    EXPECT_EQ(samples, scanned);
  }

  // Stream lists are numbered by their place; after the hundredth, whose chunks would begin ":0", no stream
  // is taken. The tracks of the streams passed over all go, however many lie side by side.
  for (const size_t skipped : {99u, 100u}) {
    AVIFile many = RunLengthClip();
    many.index = AVIFile::kNoIndex;
    const AVIStream video = many.streams[0];
    many.streams.assign(skipped, AVIStream{"txts"_tag, 0, 1, 25, 0, {}});
    many.streams.push_back(video);
    for (AVIChunk& chunk : many.chunks) chunk.id = skipped == 99 ? "99dc"_tag : ":0dc"_tag;
    const Imported imported(many.Build());
    ASSERT_EQ(imported.status, ResultOK);
    EXPECT_EQ(imported.Video() ? host::MediaSampleCount(imported.Video()) : 0, skipped == 99 ? 28 : 0);
    EXPECT_EQ(host::MovieTracks(imported.movie.get()).size(), skipped == 99 ? 1u : 0u);
  }

  // A colours-used value of 1 gives a palette of that one colour.
  AVIFile one_colour = RunLengthClip();
  one_colour.streams[0].format = test::VideoFormat(8, 4, 8, 0x01000000, {0x123456});
  const Imported coloured(one_colour.Build());
  ASSERT_EQ(coloured.status, ResultOK);
  const host::UniqueBlock<> description = host::BlockOf(host::MediaSamples(coloured.Video()).Description(1));
  const host::Colors colours = host::DescriptionColors(HandleOf<ImageDescRecord>(description.get()));
  ASSERT_EQ(colours.size(), 1u);
  EXPECT_EQ(std::tuple(colours[0].red, colours[0].green, colours[0].blue),
            std::tuple(0x1212, 0x3434, 0x5656));
}

TEST(AVIImporter, NamesEachInfoTextByItsUserDataType) {
  const std::vector<std::tuple<FourCharTag, FourCharTag, std::string>> texts = {
      {"INAM"_tag, 0xA96E616D, "name"},       {"ISRC"_tag, 0xA9737263, "source"},
      {"IMED"_tag, 0xA9666D74, "medium"},     {"ICOP"_tag, 0xA9637079, "copyright"},
      {"ICRD"_tag, 0xA9646179, "1999-01-02"}, {"ISBJ"_tag, 0xA9696E66, "subject"},
      {"IART"_tag, 0xA9415254, "artist"},     {"ICMT"_tag, 0xA9434D54, "comment"},
      {"XYZW"_tag, 0xA9595A57, "other"},
  };
  AVIFile file = Interleaved(AVIFile::kIdx1);
  for (const auto& [id, type, text] : texts) file.info.emplace_back(id, text);
  const Imported imported(file.Build());
  ASSERT_EQ(imported.status, ResultOK);
  const UserData data = host::MovieUserData(imported.movie.get());
  for (const auto& [id, type, text] : texts)
    EXPECT_EQ(host::UserDataText(data, type), text) << std::hex << id;
}

TEST(AVIImporter, StartsAtTheTimeAskedAndCountsTracks) {
  for (const TimeValue time : {1, 5000}) {
    const Imported at(Interleaved(AVIFile::kIdx1).Build(), 0, time);
    ASSERT_EQ(at.status, ResultOK);
    EXPECT_EQ(at.added, 144);  // Of the video track, without the empty time.
    for (const Track track : host::MovieTracks(at.movie.get())) {
      EXPECT_EQ(host::TrackEdits(track).front().IsEmpty(), true);
      EXPECT_EQ(host::TrackEdits(track).front().duration, time);
    }
  }
  // Every track of the movie without media goes, the caller's among them, however many lie side by side,
  // before the tracks are counted.
  const host::UniqueMovie crowded = host::NewMovie();
  for (int track = 0; track < 3; ++track) host::CreateMovieTrack(crowded.get(), 0, 0, 0);
  const host::UniqueBlock<> block = host::BlockOf(RunLengthClip().Build());
  const host::UniqueBlock<> reference = host::BlockReference(block.get(), "clip.avi");
  const host::UniqueInstance importer = test::Open(kMovieImporterType, kImporter);
  uint32_t results = 0;
  ASSERT_EQ(Call(importer.get(), kImportFromReference, reference.get(), kBlockReferenceType, crowded.get(),
                 nullptr, nullptr, 0, nullptr, 0u, &results),
            ResultOK);
  EXPECT_EQ(host::MovieTracks(crowded.get()).size(), 1u);
  EXPECT_EQ(results & kImportMadeSeveralTracks, 0u);

  const Imported imported(Interleaved(AVIFile::kIdx1).Build(), 0, 5000);
  ASSERT_EQ(imported.status, ResultOK);
  EXPECT_EQ(imported.result_flags & kImportMadeSeveralTracks, kImportMadeSeveralTracks);
  EXPECT_EQ(imported.used, host::MovieTracks(imported.movie.get())[0]);
  EXPECT_FALSE(Call(imported.importer.get(), kSupportsSelector, kImportFromBlock.selector));
  EXPECT_TRUE(Call(imported.importer.get(), kSupportsSelector, kIdle.selector));
  int32_t state = 0;
  EXPECT_EQ(Call(imported.importer.get(), kReportLoadState, &state), ResultOK);
  EXPECT_EQ(state, 10000);  // Playable, whatever has been read.
  host::UniqueBlock<> types;
  EXPECT_EQ(Call(imported.importer.get(), kListMIMETypes, host::Out(types)), ResultOK);
  EXPECT_EQ(host::CountChildAtoms(types.get(), kRootAtom, "mime"_tag), 3);
}

TEST(AVIImporter, LeavesNothingBehindWhenMemoryRunsShort) {
  const Bytes file = Interleaved(AVIFile::kIdx1).Build();
  // Cut inside its index, the file gives the chunks of its whole entry, and a scan the rest.
  const Bytes cut = Prefix(file, FindChunk(file, "idx1") + 8 + 16 + 3);
  AVIFile unmarked = Interleaved(AVIFile::kIdx1);
  unmarked.streams[0].format = test::VideoFormat(16, 16, 24, "zzzz"_tag);
  const Bytes unmarked_cut = Prefix(unmarked.Build(), FindChunk(file, "idx1") + 8 + 16 + 3);
  test::StartHost();
  // An empty frame after a palette change, which keeps the colours of the frame before.
  AVIFile palette;
  palette.streams = {
      AVIStream{"vids"_tag, 0, 1, 25, 2, test::VideoFormat(4, 2, 8, 0x01000000, {0, 0x111111})}};
  palette.chunks = {{"00dc"_tag, Filled(4, 0)},
                    {"00pc"_tag, ByteWriter().Byte(1).Byte(1).Little16(0).Add({0xAA, 0xBB, 0xCC, 0})},
                    {"00dc"_tag, {}},
                    {"00dc"_tag, Filled(4, 0)}};
  const Bytes palette_file = palette.Build();
  EXPECT_EQ(test::CheckMemoryDiscipline([&] {
              const Imported imported(palette_file);
              if (!imported.status) {
                EXPECT_EQ(host::MediaSampleCount(imported.Video()), 2);
              }
              return imported.status;
            }),
            "");
  for (const Bytes* bytes : {&file, &cut}) {
    EXPECT_EQ(test::CheckMemoryDiscipline([&] {
                const Imported imported(*bytes);
                if (!imported.status) {
                  EXPECT_EQ(host::MediaSampleCount(imported.Video()), 3);
                  EXPECT_EQ(host::MediaSampleCount(imported.Sound()), 1600);
                }
                return imported.status;
              }),
              "");
  }
  // A progressive import whose index arrives cut short, one that keeps the description as it was for the
  // rebuild from its index, and a file cut before its first frame.
  EXPECT_EQ(test::CheckMemoryDiscipline([&] { return Arriving(unmarked_cut).status; }), "");
  EXPECT_EQ(test::CheckMemoryDiscipline(
                [&] { return Arriving(palette_file, FindChunk(palette_file, "movi") + 4).status; }),
            "");
  const Bytes before_first_frame = Prefix(file, FindChunk(file, "movi") + 4 + 8);
  EXPECT_EQ(test::CheckMemoryDiscipline([&] {
              const Imported imported(before_first_frame);
              if (imported.status != ErrEndOfFile) return imported.status;
              EXPECT_TRUE(host::MovieTracks(imported.movie.get()).empty());
              const Arriving arrived(before_first_frame, FindChunk(before_first_frame, "movi") + 4);
              if (arrived.status != ErrEndOfFile) return arrived.status;
              EXPECT_TRUE(host::MovieTracks(arrived.movie.get()).empty());
              return ResultOK;
            }),
            "");
}

// The sound decompressor of a Layer III stream tells the packets; memory that runs short there is
// answered, never taken for a format without a decompressor.
TEST(AVIImporter, AsksTheSoundDecompressorWhileMemoryRunsShort) {
  const test::Layer3Stream layer3 = {.channels = 1, .rate = 32000, .bit_rate = 32000};
  AVIFile file;
  file.streams = {AVIStream{"auds"_tag, 0, 1, 32000, 11520, test::Layer3WaveFormat(layer3)}};
  for (const Bytes& frame : test::MakeLayer3Frames(layer3, 3)) file.chunks.push_back({"00wb"_tag, frame});
  const Bytes bytes = file.Build();
  test::StartHost();
  EXPECT_EQ(test::CheckMemoryDiscipline([&] {
              const Imported imported(bytes);
              if (imported.status) return imported.status;
              const auto record = host::FirstDescription<SoundDescRecord>(imported.Sound());
              // MPEG-1 at 32000 Hz: 1152 samples a frame; 32 kbit/s makes each frame 144 bytes.
              EXPECT_EQ(record.version, 1);
              EXPECT_EQ(record.samples_per_packet, 1152u);
              EXPECT_EQ(record.bytes_per_frame, 144u);
              return ResultOK;
            }),
            "");
}

// The timing rule, with the cases that it was made for.
TEST(AVIVideoTiming, PrefersCommonScales) {
  struct Case {
    VideoClock clock;
    int32_t scale, frame_duration;
    uint32_t microseconds;
  };
  const std::vector<Case> cases = {
      {{40000, 1, 25, 100}, 600, 24, 40000},
      {{33333, 1, 30, 100}, 600, 20, 33333},
      {{33366, 100, 2997, 100}, 2997, 100, 33366},
      {{33367, 100, 2997, 100}, 2997, 100, 33367},
      {{66666, 1, 15, 100}, 600, 40, 66666},
      {{66667, 1, 15, 100}, 600, 40, 66667},
      {{41666, 1, 24, 100}, 600, 25, 41666},         // 24 a second and 16 microseconds over.
      {{999901, 1, 1, 100}, 600, 600, 999901},       // 99 microseconds over is still a common rate.
      {{39996, 1, 25, 100}, 1000000, 39996, 39996},  // 100 microseconds over is not.
      {{41708, 1, 24, 1000}, 1000000, 41708, 41708},
      {{41708, 1, 24, 100000}, 514885, 21474, 41708},
      {{1000, 1, 25, 100}, 600, 24, 40000},  // A stream rate of its own outweighs an implausible header.
      {{0, 1, 25, 100}, 25, 1, 0},           // No frame period: the stream's scale and rate serve.
      {{0, 0, 0, 100}, 600, 40, 0},
      {{5000000, 1, 0, 10}, 1000000, 5000000, 5000000},
      {{4000000000, 1, 0, 1}, 536870, INT32_MAX, 4000000000},  // A frame longer than any time value.
  };
  for (const Case& c : cases) {
    const VideoTiming timing = AVIVideoTiming(c.clock);
    EXPECT_EQ(std::tuple(timing.time_scale, timing.frame_duration, timing.microseconds_per_frame),
              std::tuple(c.scale, c.frame_duration, c.microseconds))
        << c.clock.microseconds_per_frame << " " << c.clock.total_frames;
  }
}

// The typical tables of the JPEG standard (ITU-T T.81, Annex K.3, Tables K.3 to K.6), as the symbols of
// each code length: a segment lists the count of each length, then the symbols in the order of their codes.
TEST(AVIMotionJPEG, HoldsTheTypicalHuffmanTablesOfTheStandard) {
  using Lengths = std::vector<std::vector<uint8_t>>;  // Symbols of the codes of 1 to 16 bits.
  // Every {run, size} of 1 to 10 that no shorter code has: the 16-bit codes, in the order of the symbols.
  const auto rest = [](const Lengths& shorter) {
    std::vector<uint8_t> symbols;
    for (int run = 0; run < 16; ++run) {
      for (int size = 1; size <= 10; ++size) {
        const auto symbol = static_cast<uint8_t>(run << 4 | size);
        if (std::ranges::none_of(shorter,
                                 [&](const auto& length) { return std::ranges::count(length, symbol); }))
          symbols.push_back(symbol);
      }
    }
    return symbols;
  };
  Lengths dc_luminance = {{}, {0}, {1, 2, 3, 4, 5}, {6}, {7}, {8}, {9}, {10}, {11}};
  Lengths dc_chrominance = {{}, {0, 1, 2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}, {11}};
  dc_luminance.resize(16);
  dc_chrominance.resize(16);
  Lengths ac_luminance = {{},
                          {0x01, 0x02},
                          {0x03},
                          {0x00, 0x04, 0x11},
                          {0x05, 0x12, 0x21},
                          {0x31, 0x41},
                          {0x06, 0x13, 0x51, 0x61},
                          {0x07, 0x22, 0x71},
                          {0x14, 0x32, 0x81, 0x91, 0xA1},
                          {0x08, 0x23, 0x42, 0xB1, 0xC1},
                          {0x15, 0x52, 0xD1, 0xF0},
                          {0x24, 0x33, 0x62, 0x72},
                          {},
                          {},
                          {0x82}};
  ac_luminance.push_back(rest(ac_luminance));
  Lengths ac_chrominance = {{},
                            {0x00, 0x01},
                            {0x02},
                            {0x03, 0x11},
                            {0x04, 0x05, 0x21, 0x31},
                            {0x06, 0x12, 0x41, 0x51},
                            {0x07, 0x61, 0x71},
                            {0x13, 0x22, 0x32, 0x81},
                            {0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1},
                            {0x09, 0x23, 0x33, 0x52, 0xF0},
                            {0x15, 0x62, 0x72, 0xD1},
                            {0x0A, 0x16, 0x24, 0x34},
                            {},
                            {0xE1},
                            {0x25, 0xF1}};
  ac_chrominance.push_back(rest(ac_chrominance));

  ByteWriter tables;
  for (const auto& [id, lengths] : {std::pair{0x00, dc_luminance}, std::pair{0x01, dc_chrominance},
                                    std::pair{0x10, ac_luminance}, std::pair{0x11, ac_chrominance}}) {
    ASSERT_EQ(lengths.size(), 16u);
    tables.Byte(id);
    for (const auto& symbols : lengths) tables.Byte(static_cast<uint32_t>(symbols.size()));
    for (const auto& symbols : lengths) tables.Add(Bytes(symbols.begin(), symbols.end()));
  }
  const Bytes expected = ByteWriter().Big16(static_cast<uint32_t>(tables.Size() + 2)).Add(tables.Get());
  EXPECT_EQ(Bytes(kTypicalHuffmanSegment.begin(), kTypicalHuffmanSegment.end()), expected);

  // The codes that the lengths make (Annex C), against code words of Tables K.3, K.5 and K.6.
  const auto code_of = [](const Lengths& lengths, uint8_t wanted) {
    uint32_t code = 0;
    for (size_t length = 0; length < lengths.size(); ++length, code <<= 1) {
      for (const uint8_t symbol : lengths[length]) {
        if (symbol == wanted) {
          std::string bits;
          for (size_t bit = length + 1; bit-- > 0;) bits += code >> bit & 1 ? '1' : '0';
          return bits;
        }
        ++code;
      }
    }
    return std::string();
  };
  EXPECT_EQ(code_of(dc_luminance, 11), "111111110");
  EXPECT_EQ(code_of(ac_luminance, 0x00), "1010");  // End of block.
  EXPECT_EQ(code_of(ac_luminance, 0xF0), "11111111001");
  EXPECT_EQ(code_of(ac_luminance, 0x09), "1111111110000010");
  EXPECT_EQ(code_of(ac_luminance, 0xFA), "1111111111111110");
  EXPECT_EQ(code_of(ac_chrominance, 0x09), "1111110110");
  EXPECT_EQ(code_of(ac_chrominance, 0xF0), "1111111010");
}

TEST(AVIDV, FindsTheFrameAndItsSound) {
  Bytes frame(40, 0);
  const Bytes dv = DVFrame();
  frame.insert(frame.end(), dv.begin(), dv.end());
  frame[40 + 12000 + 480 + 2 * 1280 + 3] = 0;  // No source pack, until one is put in below.
  const std::optional<DVFrameStart> start = AVIFindDVHeader(frame);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->offset, 40u);
  EXPECT_TRUE(start->is_625_line);
  const ByteSpan found(frame.data() + 40, 144000);
  EXPECT_FALSE(AVIReadDVAudioPack(found));
  // The source pack, in the third audio block of the second sequence: 625 lines, 48000 Hz.
  uint8_t* pack = frame.data() + 40 + 12000 + 480 + 2 * 1280 + 3;
  pack[0] = 0x50;
  pack[3] = 0x20;
  pack[4] = 0 << 3;
  // Samples of sound a frame, by the frequency code and the television system.
  struct Row {
    uint8_t code;
    bool is_625_line;
    uint32_t rate;
    int32_t samples;
  };
  for (const Row& row :
       {Row{0, true, 48000, 1920}, Row{1, true, 44100, 1764}, Row{2, true, 32000, 1280},
        Row{0, false, 48000, 1602}, Row{1, false, 44100, 1472}, Row{2, false, 32000, 1068}}) {
    pack[3] = row.is_625_line ? 0x20 : 0xDF;               // Only bit 5 tells the system.
    pack[4] = static_cast<uint8_t>(row.code << 3 | 0xC7);  // Only bits 3 to 5 tell the frequency.
    const std::optional<DVSound> sound = AVIReadDVAudioPack(found);
    ASSERT_TRUE(sound);
    EXPECT_EQ(std::tuple(sound->rate, sound->samples_per_frame, sound->is_625_line),
              std::tuple(row.rate, row.samples, row.is_625_line));
    EXPECT_EQ(DVSamplesPerFrame(row.rate, row.is_625_line), row.samples);
  }
  EXPECT_EQ(DVSamplesPerFrame(22050, true), 0);
  pack[4] = 3 << 3;  // No such frequency.
  EXPECT_FALSE(AVIReadDVAudioPack(found));
}

}  // namespace
}  // namespace ferrolink::avi
