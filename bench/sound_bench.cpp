// Sixty seconds of 44100 Hz stereo at 128 kbit/s, against libmpg123 called directly on as much Layer III.
#include <mpg123.h>

#include "bench/harness.h"
#include "host/movies/movies.h"
#include "tests/support/files.h"
#include "tests/support/host.h"
#include "tests/support/layer3.h"
#include "tests/support/qdmc_packets.h"
#include "tests/support/sound.h"

namespace ferrolink::bench {
namespace {

using test::Bytes;

// Counted per channel: 2646000 samples, which at 4 bytes for a stereo pair of 16-bit values make
// 10584000 bytes.
constexpr size_t kSamples = 60 * 44100;
constexpr size_t kBytesPerSample = 4;
constexpr size_t kPieceBytes = 30 * 834;  // As the MP3 importer cuts a file.
constexpr test::QdmcStream kQdmcStream = {44100, 2, 128000, 256, 19, 2972};

const std::vector<Bytes>& Layer3Pieces() {
  // A Layer III frame here holds 1152 samples. The division rounds 2296.9 down to 2296, and three
  // more frames give 2648448 samples, so the stream lasts longer than the minute that
  // RequireAllSamples asks for.
  static const auto pieces =
      test::CutIntoPieces(test::Join(test::MakeLayer3Frames({}, kSamples / 1152 + 3)), kPieceBytes);
  return pieces;
}

const std::vector<Bytes>& QdmcPieces() {
  static const auto pieces = [] {
    test::Random random;
    // At 8192 samples a packet, 322 + 1 packets give 2646016 samples, just over the minute.
    std::vector<Bytes> packets(kSamples / 8192 + 1);
    for (Bytes& packet : packets) packet = QdmcPacket(kQdmcStream, FullQdmcFrame(kQdmcStream, random));
    return test::CutIntoPieces(test::Join(packets), kPieceBytes);
  }();
  return pieces;
}

// As long as the others, at bit rates that average 128 kbit/s in a pattern too long to count as constant.
const std::filesystem::path& VariableRateFile() {
  // Declared before path, whose initialiser writes into the folder. Both are static, so the file
  // is made once and stays for later rounds.
  static const test::TemporaryFolder folder;
  static const std::filesystem::path path = [] {
    // The five rates add up to 640000, hence the average of 128000.
    constexpr int kBitRates[] = {96000, 160000, 112000, 160000, 112000};
    std::vector<Bytes> frames;
    for (size_t frame = 0; frame < kSamples / 1152 + 3; ++frame) {
      frames.push_back(test::MakeLayer3Frames({.bit_rate = kBitRates[frame % 5]}, 1, frame)[0]);
    }
    test::WriteFile(folder / "variable.mp3", test::Join(frames));
    return folder / "variable.mp3";
  }();
  return path;
}

// Guards the ratio on either side: a decoder that stopped early would otherwise pass for a fast
// one.
void RequireAllSamples(benchmark::State& state, size_t bytes) {
  if (bytes < kSamples * kBytesPerSample) state.SkipWithError("samples are missing");
}

void DecodeDirectly(benchmark::State& state) {
  const auto& pieces = Layer3Pieces();
  for (auto _ : state) {
    // A new handle for each iteration puts set-up into the time, as DecodeThroughHost opens a new
    // stream inside its loop.
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    mpg123_open_feed(handle);
    size_t total = 0;
    for (const Bytes& piece : pieces) {
      mpg123_feed(handle, piece.data(), piece.size());
      // One piece holds many frames, so decoding goes on until the library wants more input or
      // fails. MPG123_NEW_FORMAT only announces the format and must not end the loop.
      for (int result = MPG123_OK; result == MPG123_OK || result == MPG123_NEW_FORMAT;) {
        unsigned char* samples = nullptr;
        size_t bytes = 0;
        result = mpg123_decode_frame(handle, nullptr, &samples, &bytes);
        total += bytes;
      }
    }
    mpg123_delete(handle);
    RequireAllSamples(state, total);
  }
}

void DecodeThroughHost(benchmark::State& state, const Bytes& description, const std::vector<Bytes>& pieces) {
  for (auto _ : state) {
    host::SoundStream stream;
    stream.Open(description, test::SupplyOf(pieces));
    size_t total = 0;
    // Ends at an error or at an empty read. An error part of the way through shows up as missing
    // samples.
    for (std::span<const uint8_t> samples; !stream.Read(samples) && !samples.empty();)
      total += samples.size();
    RequireAllSamples(state, total);
  }
}

void DecodeLayer3(benchmark::State& state) {
  DecodeThroughHost(state, test::Layer3Description({}), Layer3Pieces());
}
void DecodeQdmc(benchmark::State& state) {
  DecodeThroughHost(state, kQdmcStream.Description(), QdmcPieces());
}

void ImportVariableRate(benchmark::State& state) {
  const std::filesystem::path& path = VariableRateFile();
  for (auto _ : state) {
    host::UniqueMovie movie;
    if (host::OpenMovieFile(path, movie)) state.SkipWithError("the import failed");
    const std::vector<Track> tracks = host::MovieTracks(movie.get());
    // At least 2296 frames must be counted, three fewer than were written.
    if (tracks.empty() ||
        host::MediaSampleCount(host::TrackMedia(tracks[0])) < static_cast<int32_t>(kSamples / 1152)) {
      state.SkipWithError("frames are missing");
    }
  }
}

const Case kLayer3("mp3/decode", 1.1, DecodeLayer3, DecodeDirectly);
const Case kQdmc("qdmc/decode", 2, DecodeQdmc, DecodeDirectly);
// The yardstick is still the decoding of a minute of sound, so the import may take a fiftieth of
// that time.
const Case kImportVariable("mp3/import-vbr", 0.02, ImportVariableRate, DecodeDirectly);

}  // namespace
}  // namespace ferrolink::bench
