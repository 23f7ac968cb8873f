// Input: an AVI file, imported at once and then as it arrives.
#include <cstdlib>
#include <string_view>

#include "fuzz/harness.h"
#include "host/data/arrival.h"
#include "host/data/references.h"
#include "host/movies/movies.h"
#include "host/system/ticks.h"
#include "tests/support/avi_files.h"
#include "tests/support/host.h"
#include "tests/support/layer3.h"
#include "tests/support/sound.h"

using namespace ferrolink;

namespace {

constexpr int kMostIdlePasses = 64;

// The start of a 625-line DV frame: a header, two subcode and three video auxiliary blocks, then an audio
// block whose source pack says 48000 Hz.
test::Bytes DVFrame() {
  constexpr size_t kBlockBytes = 80;
  constexpr uint8_t kSections[] = {0, 1, 1, 2, 2, 2, 3};
  test::Bytes frame(std::size(kSections) * kBlockBytes);
  for (size_t block = 0; block < std::size(kSections); ++block)
    frame[block * kBlockBytes] = kSections[block] << 5;
  frame[3] = 0x80;
  uint8_t* pack = &frame[6 * kBlockBytes + 3];
  pack[0] = 0x50;
  pack[3] = 0x20;
  return frame;
}

// DV as one interleaved stream, which also gives the sound, or as video alone.
test::AVIFile DVFile(bool interleaved) {
  const test::Bytes information = test::ByteWriter().Zeros(16).Little32(0x200000).Zeros(12);
  test::AVIFile file;
  file.streams = {
      interleaved
          ? test::AVIStream{"iavs"_tag, "dvsd"_tag, 1, 25, 2, information}
          : test::AVIStream{
                "vids"_tag, "dvsd"_tag, 1, 25, 2,
                test::ByteWriter().Add(test::VideoFormat(720, 576, 24, "dvsd"_tag)).Add(information)}};
  file.chunks = {{"00dc"_tag, DVFrame()}, {"00dc"_tag, DVFrame()}};
  return file;
}

// A JPEG frame's application segment that names its fields: "AVI1", then 0 for one field.
test::Bytes JPEGFrame(uint8_t field_order) {
  return test::ByteWriter().Add({0xFF, 0xD8, 0xFF, 0xE0, 0, 16}).Text("AVI1").Byte(field_order).Zeros(9);
}

struct KeyFrameCodec {
  FourCharTag codec;
  test::Bytes key, other;
};

// Frames that begin with the flags of each codec that marks its own key frames.
std::vector<KeyFrameCodec> KeyFrameCodecs() {
  test::Bytes needs_none(20), needs_another(20);
  needs_none[18] = 0x04;
  return {{"IV32"_tag, needs_none, needs_another},
          {"cvid"_tag, {0, 0, 0, 8}, {1, 0, 0, 8}},
          {"IV41"_tag, {0xF8, 0xFF, 0x03, 0x00}, {0xF8, 0xFF, 0x1F, 0x00}}};
}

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
  using test::AVIFile, test::AVIStream, test::ByteWriter, test::Bytes, test::SoundFormat, test::VideoFormat;
  test::Random random;
  std::vector<test::Bytes> seeds;
  for (const uint8_t index : {AVIFile::kNoIndex, AVIFile::kIdx1, AVIFile::kOpenDML}) {
    AVIFile file;
    file.index = index;
    file.streams = {
        AVIStream{"vids"_tag, 0, 1, 25, 4, VideoFormat(4, 2, 8, 0x01000000, {0x102030, 0x405060, 0x708090})},
        AVIStream{"auds"_tag, 0, 1, 8000, 400, SoundFormat(1, 2, 8000, 16, 32000, 4)},
        AVIStream{"vids"_tag, 0, 1, 25, 4, VideoFormat(4, 2, 24, "dmb1"_tag)},
    };
    file.chunks = {{"00dc"_tag, random.Noise(12)},
                   {"01wb"_tag, random.Noise(400)},
                   {"00pc"_tag, ByteWriter().Byte(1).Byte(1).Little16(0).Add({1, 2, 3, 0})},
                   {"00dc"_tag, {}},
                   {"02dc"_tag, ByteWriter().Text("xxAVI1").Byte(1).Get()},
                   {"00dc"_tag, random.Noise(8), false}};
    file.info = {{"INAM"_tag, "seed"}};
    seeds.push_back(file.Build());
  }
  // The file with an index, cut inside its index as an interrupted download leaves it.
  const Bytes indexed = seeds[1];
  const size_t index =
      std::string_view(reinterpret_cast<const char*>(indexed.data()), indexed.size()).find("idx1");
  seeds.emplace_back(indexed.begin(), indexed.begin() + static_cast<ptrdiff_t>(index + 8 + 16 + 3));
  for (const AVIFile& file : {DVFile(true), DVFile(false)}) seeds.push_back(file.Build());

  // Motion JPEG of one and of two fields, timed by its stream header alone, with A-law sound.
  AVIFile jpeg;
  jpeg.microseconds_per_frame = 0;
  jpeg.streams = {AVIStream{"vids"_tag, 0, 1001, 30000, 2, VideoFormat(8, 8, 24, "dmb1"_tag)},
                  AVIStream{"auds"_tag, 0, 1, 8000, 16, SoundFormat(6, 2, 8000, 8, 16000, 2)}};
  jpeg.chunks = {{"00dc"_tag, JPEGFrame(0)}, {"01wb"_tag, random.Noise(16)}, {"00dc"_tag, JPEGFrame(1)}};
  seeds.push_back(jpeg.Build());

  // Run-length frames, one a whole picture of runs and one only the size of the rows, at the NTSC rate, with
  // mu-law sound; the index counts from the movie list.
  AVIFile runs;
  runs.microseconds_per_frame = 33367;
  runs.relative_offsets = true;
  runs.streams = {AVIStream{"vids"_tag, 0, 1, 25, 2, VideoFormat(3, 2, 8, 0x01000000, {0, 0xFFFFFF})},
                  AVIStream{"auds"_tag, 0, 1, 8000, 8, SoundFormat(7, 1, 8000, 8, 8000, 1)}};
  runs.chunks = {
      {"00dc"_tag, {3, 1, 0, 0, 3, 0, 0, 1}}, {"01wb"_tag, random.Noise(8)}, {"00dc"_tag, Bytes(8)}};
  seeds.push_back(runs.Build());

  // Codecs whose frames say whether they are key frames, each with one of either kind, at a rate that no
  // common scale divides.
  for (const auto& [codec, key, other] : KeyFrameCodecs()) {
    AVIFile file;
    file.index = AVIFile::kNoIndex;
    file.microseconds_per_frame = 41708;
    file.streams = {AVIStream{"vids"_tag, codec, 1, 24, 2, VideoFormat(16, 16, 24, codec)}};
    file.chunks = {{"00dc"_tag, key}, {"00dc"_tag, other}};
    seeds.push_back(file.Build());
  }
  // Layer III sound, in a record list within the movie list.
  const test::Layer3Stream layer3 = {.channels = 1, .rate = 32000, .bit_rate = 32000};
  AVIFile record;
  record.index = AVIFile::kNoIndex;
  record.streams = {AVIStream{"auds"_tag, 0, 1, 32000, 2304, test::Layer3WaveFormat(layer3)}};
  const Bytes frames = test::Join(test::MakeLayer3Frames(layer3, 2));
  record.chunks = {
      {"LIST"_tag, ByteWriter().Tag("rec "_tag).Tag("00wb"_tag).Little32(frames.size()).Add(frames)}};
  seeds.push_back(record.Build());
  return seeds;
}
