/*
 * Feeds known bytes through the sound source and SoundStream and compares what comes out. A stream
 * is opened on a sound description with a supply of byte pieces, or on a movie's media, then read
 * until it ends or fails. Expected output is worked out from the same bytes that went in, so a
 * test can tell dropped, repeated or wrongly split data from a wrong status.
 */
#include <gmock/gmock.h>

#include "host/data/references.h"
#include "host/movies/movies.h"
#include "host/sound/source.h"
#include "tests/support/files.h"
#include "tests/support/host.h"
#include "tests/support/layer3.h"
#include "tests/support/sound.h"

namespace ferrolink::host {
namespace {

using namespace test;

// Asked for a format, the source answers the one that it is fed, converted to nothing.
TEST(SoundSource, AnswersTheFormatThatItIsFed) {
  const UniqueInstance source = Open("ssrc"_tag, "feed"_tag);
  SoundFeed feed;
  feed.format = {.format = "QDMC"_tag, .channels = 2, .bits_per_sample = 16, .sample_rate = 22050u << 16};
  ASSERT_EQ(Call(source.get(), SoundComponentCalls::kFeedSourceBuffer, nullptr, &feed, 0u), ResultOK);

  // The request differs from the feed in format, channels and bits, so an answer that echoed it
  // would fail below.
  SoundDataRecord wanted = {.format = kSoundLittle16, .channels = 1, .bits_per_sample = 8};
  SoundDataRecord* given = nullptr;
  ASSERT_EQ(Call(source.get(), SoundComponentCalls::kChooseOutputFormat, &wanted, &given), ResultOK);
  ASSERT_NE(given, nullptr);
  EXPECT_EQ(given->format, "QDMC"_tag);
  EXPECT_EQ(given->channels, 2);
  EXPECT_EQ(given->bits_per_sample, 16);
  EXPECT_EQ(given->sample_rate, 22050u << 16);
  EXPECT_EQ(wanted.format, kSoundLittle16);
  EXPECT_EQ(Call(source.get(), SoundComponentCalls::kChooseOutputFormat, &wanted, nullptr), ErrBadParameter);
  EXPECT_EQ(Call(source.get(), SoundComponentCalls::kPullSourceData, nullptr), ErrBadParameter);
}

TEST(SoundStream, PassesUncompressedSoundOnInWholeFrames) {
  // The bits are what the description declares, bytes_per_sample what the data takes: the A-law
  // and mu-law rows declare 16 bits yet store one byte.
  const struct {
    FourCharTag format;
    int16_t channels, bits;
    int bytes_per_sample;
  } kCases[] = {{kSoundLittle16, 2, 16, 2},
                {kSoundLittle16, 2, 24, 3},
                {kSoundUnsigned8, 1, 8, 1},
                {kSoundALaw, 2, 16, 1},
                {kSoundMuLaw, 3, 16, 1}};
  const Bytes stored = Random().Noise(101);
  const auto pieces = CutIntoPieces(stored, 5);
  for (const auto& [format, channels, bits, bytes_per_sample] : kCases) {
    SoundStream stream;
    ASSERT_EQ(stream.Open(MakeSoundDescription(format, channels, bits, 8000), SupplyOf(pieces)), ResultOK);
    EXPECT_EQ(stream.Format(), (SampleFormat{format, channels, bytes_per_sample, 8000}));
    Bytes bytes;
    EXPECT_EQ(ReadToEnd(stream, bytes), ResultOK);
    // An incomplete last frame is dropped. Of 101 bytes, frames of 2 * 2 bytes leave 1 over and
    // give 100, and frames of 2 * 3 leave 5 and give 96.
    EXPECT_EQ(bytes, Bytes(stored.begin(), stored.end() - 101 % (channels * bytes_per_sample)));
  }
}

TEST(SoundStream, RefusesDescriptionsThatItCannotPlay) {
  Bytes unended = Layer3WaveAtoms({});
  // Without its last 8 bytes the atom list breaks off early, which must be reported as malformed.
  unended.resize(unended.size() - 8);
  const std::pair<Bytes, ResultCode> kCases[] = {
      {Bytes(35), ErrBadParameter},
      {MakeSoundDescription(kSoundLittle16, 0, 16, 8000), ErrWrongFormat},
      {MakeSoundDescription(kSoundLittle16, 1, 16, 0), ErrWrongFormat},
      {MakeSoundDescription("dvca"_tag, 2, 16, 48000), ErrNoSoundDecompressor},
      {MakeSoundDescription(0, 2, 16, 48000), ErrNoSoundDecompressor},
      {MakeSoundDescription(kSoundLayer3, 2, 16, 44100, unended), ErrMalformedAtom},
      {MakeSoundDescription(kSoundLayer3Variable, 2, 16, 44100, Layer3WaveAtoms({})), ErrWrongFormat},
  };
  for (const auto& [description, status] : kCases) {
    Samples samples;
    EXPECT_EQ(DecodeSound(description, {}, samples), status) << testing::PrintToString(description);
  }
}

TEST(SoundStream, AsksForDataOnlyAsItIsReadAndReportsTheSupplysFailure) {
  const Layer3Stream described = {.variable = true};
  const auto frames = MakeLayer3Frames(described, 2);
  size_t asked = 0;
  SoundStream stream;
  ASSERT_EQ(stream.Open(Layer3Description(described),
                        [&](Bytes& piece) {
                          // Each call hands over one frame and counts it, so the third call fails.
                          if (asked == frames.size()) return ErrFileUnreadable;
                          piece = frames[asked++];
                          return ResultOK;
                        }),
            ResultOK);
  std::span<const uint8_t> samples;
  for (const size_t frame : {1, 2}) {
    EXPECT_EQ(stream.Read(samples), ResultOK);
    // Opening and the first read together may take only one frame, so nothing is fetched ahead.
    EXPECT_EQ(asked, frame);
  }
  EXPECT_EQ(stream.Read(samples), ErrFileUnreadable);
}

TEST(SoundStream, ReadsAMediaRunByRunUntilItsDescriptionChanges) {
  const UniqueMovie movie = NewMovie();
  const Media media = NewHeldMedia(CreateMovieTrack(movie.get(), 0, 0, 0), "soun"_tag, 8000);
  const Bytes description = MakeSoundDescription(kSoundLittle16, 2, 16, 8000);
  // Frames are 4 bytes, and 150002 and 6 each leave 2 over. Joined they make 150008 bytes, or
  // 37502 frames, so one frame straddles both runs, and trimming each run by itself would lose 4
  // bytes.
  const std::vector<Bytes> runs = {Random(1).Noise(150002), Random(2).Noise(6)};
  for (const Bytes& run : runs) ASSERT_EQ(AddHeldSample(media, run, 1, description), ResultOK);
  // Each reading starts a new stream. Both runs are expected even when it ends in an error, as
  // sound before the change still counts.
  const auto read = [&](ResultCode status) {
    SoundStream stream;
    Bytes bytes;
    EXPECT_EQ(stream.Open(media), ResultOK);
    EXPECT_EQ(ReadToEnd(stream, bytes), status);
    EXPECT_EQ(bytes, Join(runs));
  };
  read(ResultOK);
  AddHeldSample(media, runs[1], 1, MakeSoundDescription(kSoundUnsigned8, 1, 8, 8000));
  read(ErrWrongFormat);
}

// A run of fixed packets is read as a platform reads a reference to them: by its sample count, the whole
// packets that it claims from its offset, whatever its size says. Two runs of 2 packets of 834 bytes, one
// saying it holds 100 bytes and one 9999, and a third of fewer samples than a packet, give the first 3336
// bytes of the file: the first 7 frames of 417 or 418 bytes, the eighth ending past them.
TEST(SoundStream, ReadsARunOfFixedPacketsByItsSampleCount) {
  const test::TemporaryFolder folder;
  const std::vector<Bytes> frames = MakeLayer3Frames({}, 12);
  WriteFile(folder / "frames.mp3", Join(frames));
  ASSERT_LE(Join({frames.begin(), frames.begin() + 7}).size(), 4 * 834U);
  // Eight frames of 417 bytes would fill the 3336 exactly, so this holds only if one of them has
  // 418.
  ASSERT_GT(Join({frames.begin(), frames.begin() + 8}).size(), 4 * 834U);
  const UniqueMovie movie = NewMovie();
  const Media media = CreateTrackMedia(CreateMovieTrack(movie.get(), 0, 0, 0), "soun"_tag, 44100,
                                       FileReference(folder / "frames.mp3").get(), kFileReferenceType);
  const UniqueBlock<> description = BlockOf(Layer3Description({}));
  // Whole packets are samples / 2304: 4608 and 4613 both give 2, or 1668 bytes. 2303 gives none,
  // although the file goes on past 3336 + 834 bytes.
  const struct {
    uint32_t offset, bytes;
    int32_t samples;
  } kRuns[] = {{0, 100, 2 * 2304}, {1668, 9999, 2 * 2304 + 5}, {3336, 834, 2303}};
  for (const auto& [offset, bytes, samples] : kRuns) {
    ASSERT_EQ(AppendMediaSampleReference(media, offset, bytes, 1, description.get(), samples, 0, nullptr),
              ResultOK);
  }
  SoundStream stream;
  ASSERT_EQ(stream.Open(media), ResultOK);
  Bytes bytes;
  EXPECT_EQ(ReadToEnd(stream, bytes), ResultOK);
  // The count includes the start of the eighth frame, which yields no samples.
  EXPECT_EQ(stream.BytesUsed(), 4 * 834U);
  // Each frame alone, as a variable packet.
  Samples expected;
  EXPECT_EQ(
      DecodeSound(Layer3Description({.variable = true}), {frames.begin(), frames.begin() + 7}, expected),
      ResultOK);
  EXPECT_EQ(SamplesOf(bytes), expected);
}

}  // namespace
}  // namespace ferrolink::host
