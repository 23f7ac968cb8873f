// The input is a byte of choices and then an MP3 file, which the importer reads whole or as it arrives.
#include <optional>

#include "frame/byte_reader.h"
#include "fuzz/harness.h"
#include "host/data/arrival.h"
#include "host/data/references.h"
#include "host/movies/movies.h"
#include "tests/support/host.h"
#include "tests/support/layer3.h"
#include "tests/support/sound.h"

namespace {

using namespace ferrolink;
using namespace MovieImportCalls;
using test::Bytes;
using test::ByteWriter;

constexpr uint8_t kWithIdles = 0x1;
constexpr uint8_t kArriving = 0x2;
constexpr int kPieceSizeShift = 2;
constexpr int kMostIdles = 64;
constexpr int kMostReads = 8;

Bytes Seed(uint8_t choices, const Bytes& file) { return ByteWriter().Byte(choices).Add(file); }

// A version 2.3 tag of text frames, the second of them compressed as one stored zlib block.
Bytes Version23Tag() {
  const Bytes title = ByteWriter().Tag("TIT2"_tag).Big32(6).Big16(0).Byte(0).Text("Title");
  const Bytes packed =
      ByteWriter().Byte(0x78).Byte(0x01).Byte(1).Little16(3).Little16(0xFFFC).Byte(0).Text("Al").Big32(
          0x00F100AE);
  const Bytes album =
      ByteWriter().Tag("TALB"_tag).Big32(4 + packed.size()).Byte(0).Byte(0x80).Big32(3).Add(packed);
  const Bytes comment =
      ByteWriter().Tag("COMM"_tag).Big32(9).Big16(0).Byte(0).Text("eng").Byte(0).Text("Hey");
  const Bytes frames = test::Join({title, album, comment});
  return ByteWriter()
      .Text("ID3")
      .Byte(3)
      .Byte(0)
      .Byte(0)
      .Big32(static_cast<uint32_t>(frames.size()))
      .Add(frames);
}

// A version 2.2 tag, of three-letter frames with three-byte sizes: a title and a comment without a
// description.
Bytes Version22Tag() {
  const Bytes frames = ByteWriter()
                           .Text("TT2")
                           .Byte(0)
                           .Big16(6)
                           .Byte(0)
                           .Text("Title")
                           .Text("COM")
                           .Byte(0)
                           .Big16(9)
                           .Byte(0)
                           .Text("eng")
                           .Byte(0)
                           .Text("Hey");
  return ByteWriter()
      .Text("ID3")
      .Byte(2)
      .Byte(0)
      .Byte(0)
      .Big32(static_cast<uint32_t>(frames.size()))
      .Add(frames);
}

// A version 2.4 tag with an extended header and a footer. Its sizes are kept 7 bits to a byte; its artist
// has a length indicator and was unsynchronised, so that a zero byte follows its 0xFF.
Bytes Version24Tag() {
  const Bytes artist = ByteWriter()
                           .Tag("TPE1"_tag)
                           .Big32(9)
                           .Byte(0)
                           .Byte(0x03)
                           .Big32(4)
                           .Byte(0)
                           .Text("A")
                           .Byte(0xFF)
                           .Byte(0)
                           .Text("B");
  const Bytes described =
      ByteWriter().Tag("TXXX"_tag).Big32(8).Big16(0).Byte(0).Text("Key").Byte(0).Text("Val");
  const Bytes body = test::Join({ByteWriter().Big32(6).Byte(1).Byte(0), artist, described});
  return test::Join(
      {ByteWriter().Text("ID3").Byte(4).Byte(0).Byte(0x50).Big32(static_cast<uint32_t>(body.size())), body,
       ByteWriter().Text("3DI").Byte(4).Byte(0).Byte(0x50).Big32(static_cast<uint32_t>(body.size()))});
}

// A version 2.3 tag that was unsynchronised as a whole, and padded past what the importer keeps at hand.
Bytes UnsynchronisedPaddedTag() {
  const Bytes title = ByteWriter().Tag("TIT2"_tag).Big32(3).Big16(0).Byte(0).Byte(0xFF).Byte(0).Text("T");
  constexpr uint32_t kPadding = 9000;
  const uint32_t size = static_cast<uint32_t>(title.size()) + kPadding;
  const uint32_t sync_safe =
      (size >> 21 & 0x7F) << 24 | (size >> 14 & 0x7F) << 16 | (size >> 7 & 0x7F) << 8 | (size & 0x7F);
  return ByteWriter().Text("ID3").Byte(3).Byte(0).Byte(0x80).Big32(sync_safe).Add(title).Zeros(kPadding);
}

// Version 1.1: the name, and track 3 after a zero.
Bytes Version1Tag() {
  Bytes tag = ByteWriter().Text("TAG").Text("Name").Zeros(128 - 7);
  tag[126] = 3;
  return tag;
}

}  // namespace

void FuzzOne(std::span<const uint8_t> input) {
  ByteReader in(input);
  const uint8_t choices = in.Byte();
  const size_t piece_size = 1 + 64 * static_cast<size_t>(choices >> kPieceSizeShift);
  const host::UniqueBlock<> data = host::BlockOf(in.Rest());
  std::optional<host::DataArrival> arrival;
  if (choices & kArriving) {
    arrival.emplace(data.get());
    arrival->available = piece_size * 16;
  }
  const host::UniqueBlock<> reference = host::BlockReference(data.get());
  const host::UniqueMovie movie = host::NewMovie();
  const host::UniqueInstance importer = test::Open(kMovieImporterType, "Mp3 "_tag);

  Track track = nullptr;
  uint32_t results = 0;
  const uint32_t flags = choices & kWithIdles ? uint32_t{kImportWithIdle} : 0;
  if (host::Call(importer.get(), kImportFromReference, reference.get(), kBlockReferenceType, movie.get(),
                 nullptr, &track, 0, nullptr, flags, &results)) {
    return;
  }
  for (int pass = 0; pass < kMostIdles && (results & kImportNeedsIdles) && !(results & kImportComplete);
       ++pass) {
    if (arrival) arrival->available += piece_size;
    uint32_t idle_results = 0;
    host::Call(importer.get(), kIdle, 0U, &idle_results);
    if (idle_results & kImportComplete) break;
  }
  host::SoundStream stream;
  if (!track || stream.Open(host::TrackMedia(track))) return;
  ByteSpan samples;
  for (int read = 0; read < kMostReads && !stream.Read(samples) && !samples.empty(); ++read) {
  }
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  const Bytes constant = test::Join(test::MakeLayer3Frames({}, 12));
  Bytes variable;
  for (const int bit_rate : {96000, 128000, 160000, 192000, 112000, 96000, 320000}) {
    variable = test::Join({variable, test::MakeLayer3Frames({.bit_rate = bit_rate}, 1)[0]});
  }
  Bytes announced = test::MakeLayer3Frames({}, 1)[0];
  const Bytes xing = ByteWriter().Tag("Xing"_tag).Big32(1).Big32(8);
  std::ranges::copy(xing, announced.begin() + 36);
  // Announced as of variable rate, longer than a piece that the importer reads at once, and arriving over
  // many idle passes.
  Bytes slow = announced;
  for (const int bit_rate :
       {320000, 256000, 256000, 320000, 224000, 320000, 256000, 224000, 224000, 320000}) {
    slow = test::Join({slow, test::MakeLayer3Frames({.bit_rate = bit_rate}, 1, bit_rate)[0]});
  }
  // Of variable rate, after 20 bytes of junk, its first 8 frames of two channels and the rest of one, which
  // end the stream. It arrives with the 8192 bytes that describe it but not the first piece of frames, so the
  // import hands out its track, and idle calls add the frames.
  Bytes mixed(20, 0);
  constexpr int kKilobits[] = {96, 128, 160, 192, 112};
  for (int frame = 0; frame < 60; ++frame) {
    const test::Layer3Stream stream = {.channels = frame < 8 ? 2 : 1,
                                       .bit_rate = kKilobits[(frame * 7 + frame / 5) % 5] * 1000};
    mixed = test::Join({mixed, test::MakeLayer3Frames(stream, 1, static_cast<uint64_t>(frame))[0]});
  }
  // Of constant rate, longer than the bytes that describe it, walked as it arrives.
  const Bytes long_constant = test::Join(test::MakeLayer3Frames({.channels = 1, .bit_rate = 64000}, 80));
  return {Seed(0, test::Join({Version23Tag(), constant, Version1Tag()})),
          Seed(kWithIdles | kArriving | 12 << kPieceSizeShift, long_constant),
          Seed(kWithIdles | kArriving | 8 << kPieceSizeShift, mixed),
          Seed(kWithIdles | kArriving | 4 << kPieceSizeShift, test::Join({announced, variable})),
          Seed(kWithIdles, test::Join({Version23Tag(), variable, Version1Tag()})),
          Seed(kWithIdles | kArriving | 6 << kPieceSizeShift, test::Join({Version22Tag(), slow})),
          Seed(0, test::Join({Version24Tag(), constant})),
          Seed(kWithIdles, test::Join({UnsynchronisedPaddedTag(), variable}))};
}
