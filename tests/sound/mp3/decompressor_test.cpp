#include <gmock/gmock.h>

#include "tests/support/files.h"
#include "tests/support/host.h"
#include "tests/support/layer3.h"
#include "tests/support/sound.h"

namespace ferrolink::test {
namespace {

using namespace SoundComponentCalls;
using testing::Each;
using testing::FieldsAre;

constexpr size_t kFrameSamples = 1152;

host::UniqueInstance OpenFor(const Layer3Stream& stream) {
  host::UniqueInstance codec = Open(kSoundDecompressorType, stream.Format());
  EXPECT_EQ(host::AttachSoundSource(codec.get()), ResultOK);
  EXPECT_EQ(WriteWaveAtoms(codec.get(), Layer3WaveAtoms(stream)), ResultOK);
  return codec;
}

Samples Decode(const Layer3Stream& stream, const std::vector<Bytes>& pieces) {
  Samples samples;
  EXPECT_EQ(DecodeSound(Layer3Description(stream), pieces, samples), ResultOK);
  return samples;
}

SoundDataRecord RecordOf(Bytes& data, int32_t sample_count, uint32_t flags = 0) {
  return {flags, kSoundLayer3, 1, 16, 48000U << 16, sample_count, data.data()};
}

// An importer describes each stream in one way. These are the others, under which no frame may be lost.
TEST(Layer3Decompressor, MatchesTheReferenceHoweverTheStreamIsCut) {
  FERROLINK_SAMPLE_OR_SKIP(folder, "mp3/conformance");
  const Bytes stream = ReadFile(folder / "l3-he_32khz.mp3");  // 150 frames of 144 to 1440 bytes.
  const Samples reference = SamplesOf(ReadFile(folder / "l3-he_32khz.pcm"));
  const struct {
    const char* what;
    Layer3Stream stream;
    size_t piece_bytes;
  } kCases[] = {
      {"variable packets larger than the ring", {1, 32000, 0, true}, 20000},
      {"fixed packets smaller than a frame", {1, 32000, 0, false, 80}, 1000},
      {"fixed packets larger than the ring and the output", {1, 32000, 0, false, 15960, 40}, 7001},
  };
  for (const auto& [what, described, piece_bytes] : kCases) {
    const Samples samples = Decode(described, CutIntoPieces(stream, piece_bytes));
    EXPECT_EQ(samples.size(), 150 * kFrameSamples) << what;
    EXPECT_LE(LargestDifference(samples, reference), 1) << what;
  }
}

TEST(Layer3Decompressor, GivesEachVariablePacketItsFrameAtOnce) {
  const Layer3Stream stream = {.variable = true};
  const auto frames = MakeLayer3Frames(stream, 1);
  const Samples samples = Decode(stream, frames);
  EXPECT_EQ(samples.size(), 2 * kFrameSamples);
  EXPECT_GT(LargestDifference(samples, Samples(samples.size())), 100);
}

TEST(Layer3Decompressor, PassesOverJunkAndEnds) {
  const Layer3Stream stream = {.variable = true};
  auto frames = MakeLayer3Frames(stream, 6);
  const Samples clean = Decode(stream, frames);
  frames.insert(frames.begin() + 3, Bytes(30000, 0xFF));
  frames.insert(frames.begin(), Random().Noise(5000));
  EXPECT_EQ(Decode(stream, frames), clean);
  EXPECT_EQ(Decode({}, {Random().Noise(50000)}), Samples());
}

TEST(Layer3Decompressor, KeepsToTheChannelsThatWereAnnounced) {
  const auto frames = MakeLayer3Frames({.channels = 1}, 3);
  const Samples mono = Decode({.channels = 1, .variable = true}, frames);
  Samples doubled;
  for (const int16_t sample : mono) doubled.insert(doubled.end(), 2, sample);
  EXPECT_EQ(Decode({.channels = 2, .variable = true}, frames), doubled);
  EXPECT_EQ(Decode({.channels = 1, .variable = true}, MakeLayer3Frames({}, 3)).size(), 3 * kFrameSamples);
}

TEST(Layer3Decompressor, TurnsAPlaceholderIntoABlockOfSilence) {
  const Bytes placeholder = ByteWriter().Text("ACM").Byte(0).Text("crc").Byte(0).Add(Random().Noise(376));
  EXPECT_EQ(Decode({1, 22050, 0, false, 384, 3}, {placeholder, placeholder}), Samples(2 * 3 * 576));
  Bytes marked_otherwise = placeholder;
  marked_otherwise[7] = 1;  // All eight bytes of the mark count; this packet is noise, and no frame.
  EXPECT_EQ(Decode({1, 22050, 0, false, 384, 3}, {marked_otherwise, marked_otherwise}), Samples());

  const Layer3Stream stream = {1, 48000, 64000, false, 384, 2};
  const Bytes frames = Join(MakeLayer3Frames(stream, 2));
  Samples expected(2 * kFrameSamples);
  for (const int16_t sample : Decode(stream, {frames})) expected.push_back(sample);
  const Samples samples = Decode(stream, {placeholder, frames});
  EXPECT_EQ(samples.size(), 4 * kFrameSamples);
  EXPECT_LE(LargestDifference(samples, expected), 1);
}

TEST(Layer3Decompressor, TakesPacketsInPlaceFromTheEndAndForgetsAllAtAHalt) {
  const Layer3Stream stream = {1, 48000, 64000};
  const auto frames = MakeLayer3Frames(stream, 2);
  const host::UniqueInstance codec = OpenFor(stream);
  const auto pull_two = [&](Bytes data, uint32_t flags) {
    FeedRecords(codec.get(), {RecordOf(data, 2 * kFrameSamples + 5, flags)});
    const std::vector<Samples> pulls = {PullSamples(codec.get()), PullSamples(codec.get())};
    SoundDataRecord* end = nullptr;
    EXPECT_EQ(host::Call(codec.get(), kPullSourceData, &end), ResultOK);
    EXPECT_EQ(end->buffer, nullptr) << "what is less than a packet does not hold the stream up";
    EXPECT_EQ(host::Call(codec.get(), kHaltSource, 0, nullptr), ResultOK);
    return pulls;
  };
  const auto forwards = pull_two(Join(frames), 0);
  EXPECT_THAT(forwards, Each(testing::SizeIs(kFrameSamples)));
  EXPECT_EQ(pull_two(Join({frames[1], frames[0]}), SoundDataRecord::kPacketsInPlace), forwards);
}

// A record of fixed packets holds as many as its samples claim, and its byte count, when it tells one, is not
// read: 4 packets of 834 bytes hold the first 7 of 9 frames of 417 or 418 bytes, the eighth ending past them,
// whether the record says it holds fewer bytes or more, and whether or not it says that they are whole
// packets: only variable packets are read by their bytes.
TEST(Layer3Decompressor, TakesFixedPacketsByTheirSamplesWhateverTheirBytesSay) {
  const std::vector<Bytes> frames = MakeLayer3Frames({}, 9);
  Bytes data = Join(frames);
  ASSERT_LE(Join({frames.begin(), frames.begin() + 7}).size(), 4 * 834U);
  ASSERT_GT(Join({frames.begin(), frames.begin() + 8}).size(), 4 * 834U);
  const Samples expected = Decode({.variable = true}, {frames.begin(), frames.begin() + 7});
  for (const uint32_t extended_flags : {0U, uint32_t{SoundDataRecord::kWholePackets}}) {
    for (const int32_t bytes : {0, 421, 4 * 834, static_cast<int32_t>(data.size())}) {
      const host::UniqueInstance codec = OpenFor({});
      SoundDataRecord record = RecordOf(data, 4 * 2304, SoundDataRecord::kExtended);
      record.channels = 2;
      record.sample_rate = 44100U << 16;
      record.record_size = sizeof record;
      record.extended_flags = extended_flags;
      record.buffer_bytes = bytes;
      SoundDataRecord* taken = nullptr;
      host::SoundFeed feed;
      feed.fill = [&](SoundDataRecord& into) {
        if (!taken) into = record;
        taken = &into;
        return ResultOK;
      };
      ASSERT_EQ(host::Call(codec.get(), kFeedSourceBuffer, nullptr, &feed, 0), ResultOK);
      Samples samples;
      for (Samples pulled; !(pulled = PullSamples(codec.get())).empty();)
        samples.insert(samples.end(), pulled.begin(), pulled.end());
      EXPECT_EQ(samples, expected) << extended_flags << " " << bytes;
    }
  }
}

// A variable-rate record is measured in bytes only in packet mode, when it tells them and its extended flags
// say that it holds whole packets; otherwise in samples, as a fixed one is, packets of the bytes per frame
// that the description gives. Here its bytes tell one frame of 192 and its samples two.
TEST(Layer3Decompressor, MeasuresAVariableRateRecordInBytesOnlyInPacketMode) {
  const Layer3Stream stream = {1, 48000, 64000, true};
  Bytes data = Join(MakeLayer3Frames(stream, 2));
  ASSERT_EQ(data.size(), 2 * 192U);
  const struct {
    uint32_t flags, extended_flags;
    size_t frames;
  } kCases[] = {
      {0, 0, 2},
      {SoundDataRecord::kExtended, 0, 2},
      {SoundDataRecord::kExtended, SoundDataRecord::kWholePackets, 1},
  };
  for (const auto& [flags, extended_flags, frames] : kCases) {
    const host::UniqueInstance codec = OpenFor(stream);
    SoundDataRecord record = RecordOf(data, 2 * kFrameSamples, flags);
    record.record_size = sizeof record;
    record.extended_flags = extended_flags;
    record.buffer_bytes = 192;
    FeedRecords(codec.get(), {record});
    size_t samples = 0;
    for (Samples pulled; !(pulled = PullSamples(codec.get())).empty();) samples += pulled.size();
    EXPECT_EQ(samples, frames * kFrameSamples) << flags << " " << extended_flags;
  }
}

// The kit is kept a second ahead of the frames that come out, or as near as its ring of 8192 bytes allows,
// so a new buffer from the source follows the frames of the old one that the kit already holds. Each block
// here is larger than the ring, and mono, so that a pull fills the output area with 15 frames; in that time
// the kit takes the rest of the block. A kit topped up only below a smaller part of a second, or not at all,
// would hold no more than the ring's first 8192 bytes and lose the rest at the new buffer.
TEST(Layer3Decompressor, PlaysWhatTheKitHoldsBeforeANewBuffer) {
  constexpr int kPulled = 15;
  const struct {
    int bit_rate, frames_per_block, frame_bytes;
  } kCases[] = {
      {128000, 30, 384},  // A second is more than the ring holds.
      {64000, 50, 192},   // A second, 8000 bytes, is less.
      // After the first frame the kit takes 384 bytes (two frames) at every second frame, so the 10752 bytes
      // of a block of 56 are in it by the fourteenth of the 15 frames pulled: a kit topped up only below a
      // second less 2048 bytes would not hold them all.
      {64000, 56, 192},
      {80000, 40, 240},
      {96000, 30, 288},
  };
  for (const auto& [bit_rate, frames_per_block, frame_bytes] : kCases) {
    const int block_bytes = frames_per_block * frame_bytes;
    ASSERT_GT(block_bytes, 8192);
    const Layer3Stream stream = {1, 48000, bit_rate, false, block_bytes, frames_per_block};
    const auto frames = MakeLayer3Frames(stream, 2 * frames_per_block);
    Bytes old_block = Join({frames.begin(), frames.begin() + frames_per_block});
    Bytes new_block = Join({frames.begin() + frames_per_block, frames.end()});
    ASSERT_EQ(old_block.size(), static_cast<size_t>(block_bytes)) << bit_rate;
    const Samples whole = Decode(stream, {old_block, new_block});
    ASSERT_EQ(whole.size(), 2 * frames_per_block * kFrameSamples) << bit_rate;

    const host::UniqueInstance codec = OpenFor(stream);
    const auto block_samples = static_cast<int32_t>(frames_per_block * kFrameSamples);
    FeedRecords(codec.get(), {RecordOf(old_block, block_samples)});
    SoundDataRecord* first = nullptr;
    ASSERT_EQ(host::Call(codec.get(), kPullSourceData, &first), ResultOK);
    EXPECT_EQ(first->sample_count, static_cast<int32_t>(kPulled * kFrameSamples)) << bit_rate;
    FeedRecords(codec.get(), {RecordOf(new_block, block_samples)});
    EXPECT_EQ(first->sample_count, 0) << "the samples that were handed out are withdrawn";
    Samples after;
    for (Samples pulled; !(pulled = PullSamples(codec.get())).empty();)
      after.insert(after.end(), pulled.begin(), pulled.end());
    EXPECT_EQ(after.size(), (2 * frames_per_block - kPulled) * kFrameSamples) << bit_rate;
    EXPECT_LE(LargestDifference(after, Samples(whole.begin() + kPulled * kFrameSamples, whole.end())), 1)
        << bit_rate;
  }
  // A placeholder stands for a block of 30 silent frames, which go into the kit one at a time, and far fewer
  // bytes than a second's: the 15 not yet pulled are in the kit before the new buffer's 30.
  const Layer3Stream stream = {1, 48000, 128000, false, 30 * 384, 30};
  Bytes placeholder = ByteWriter().Text("ACM").Byte(0).Text("crc").Byte(0).Add(Random().Noise(376));
  Bytes frames = Join(MakeLayer3Frames(stream, 30));
  const host::UniqueInstance codec = OpenFor(stream);
  FeedRecords(codec.get(), {RecordOf(placeholder, 30 * kFrameSamples)});
  SoundDataRecord* first = nullptr;
  ASSERT_EQ(host::Call(codec.get(), kPullSourceData, &first), ResultOK);
  EXPECT_EQ(first->sample_count, static_cast<int32_t>(15 * kFrameSamples));
  FeedRecords(codec.get(), {RecordOf(frames, 30 * kFrameSamples)});
  size_t after = 0;
  for (Samples pulled; !(pulled = PullSamples(codec.get())).empty();) after += pulled.size();
  EXPECT_EQ(after, 45 * kFrameSamples);
}

// The samples of a record that is being decoded keep its rate and channels, whatever is asked for meanwhile.
TEST(Layer3Decompressor, KeepsTheOutputOfTheRecordThatItDecodes) {
  const Layer3Stream stream = {1, 48000, 64000};
  Bytes data = Join(MakeLayer3Frames(stream, 2));
  const host::UniqueInstance codec = OpenFor(stream);
  // The samples keep the source's flags, except that they have no extended fields.
  FeedRecords(codec.get(), {RecordOf(data, 2 * kFrameSamples,
                                     SoundDataRecord::kExtended | SoundDataRecord::kPacketsInPlace)});
  SoundDataRecord* first = nullptr;
  ASSERT_EQ(host::Call(codec.get(), kPullSourceData, &first), ResultOK);
  EXPECT_EQ(first->flags, SoundDataRecord::kPacketsInPlace);
  EXPECT_EQ(first->sample_count, static_cast<int32_t>(kFrameSamples));

  SoundDataRecord wanted = {
      .format = kSoundLittle16, .channels = 2, .bits_per_sample = 16, .sample_rate = 22050U << 16};
  SoundDataRecord* given = nullptr;
  ASSERT_EQ(host::Call(codec.get(), kChooseOutputFormat, &wanted, &given), ResultOK);
  SoundDataRecord* record = nullptr;
  ASSERT_EQ(host::Call(codec.get(), kPullSourceData, &record), ResultOK);
  EXPECT_EQ(record->channels, 1);
  EXPECT_EQ(record->sample_rate, 48000U << 16);
  EXPECT_EQ(record->sample_count, static_cast<int32_t>(kFrameSamples));
}

TEST(Layer3Decompressor, DescribesItsPackets) {
  const auto described = [](const Layer3Stream& stream) { return ReadPacketInfo(OpenFor(stream).get()); };
  EXPECT_THAT(described({.rate = 0}), FieldsAre(20, kSoundLayer3, -1, 2304, 417, 834, 2, 0));
  EXPECT_THAT(described({}), FieldsAre(20, kSoundLayer3, -1, 2304, 417, 834, 2, 0));
  EXPECT_THAT(described({.variable = true}), FieldsAre(20, ".mp3"_tag, -2, 1152, 417, 834, 2, 0));
  // A variable rate needs no average, as its packets are its frames.
  EXPECT_THAT(described({.bit_rate = 0, .variable = true}), FieldsAre(20, ".mp3"_tag, -2, 1152, 0, 0, 2, 0));
  EXPECT_THAT(described({1, 22050, 32000, false, 1, 3}),
              FieldsAre(20, kSoundLayer3, -1, 1728, 312, 312, 2, 0));
  EXPECT_THAT(described({2, 48000, 64000, false, 400, 2}),
              FieldsAre(20, kSoundLayer3, -1, 4608, 400, 800, 2, 0));
}

TEST(Layer3Decompressor, AnswersTheAtomsThatItWasGiven) {
  const Layer3Stream stream = {1, 24000, 56000, true, 336, 2};
  EXPECT_EQ(Layer3WaveAtoms(stream).size(), 68U);
  const host::UniqueInstance codec = OpenFor(stream);
  EXPECT_EQ(ReadWaveAtoms(codec.get()), Layer3WaveAtoms(stream));
  // A packet description is the decompressor's own to give: one that it is told changes nothing.
  SoundPacketInfo told = {.size = 20, .compression = -1, .samples_per_packet = 1, .bytes_per_packet = 1};
  EXPECT_EQ(host::Call(codec.get(), kWriteStreamInfo, nullptr, "cmfa"_tag, &told), ResultOK);
  EXPECT_THAT(ReadPacketInfo(codec.get()), FieldsAre(20, ".mp3"_tag, -2, 576, 336, 336, 2, 0));
}

TEST(Layer3Decompressor, RefusesAtomsThatItCannotUse) {
  const auto with_format = [](const Bytes& format) {
    return WaveAtomList(kSoundLayer3, WaveAtom(kSoundLayer3, format));
  };
  Bytes other_tag = Layer3WaveFormat({});
  other_tag[0] = 0x50;
  const std::pair<Bytes, ResultCode> kCases[] = {
      {with_format(other_tag), ErrBadParameter},
      {with_format(Bytes(17)), ErrMalformedAtom},
      {WaveAtomList(kSoundLayer3, WaveAtom("enda"_tag, {0, 1})), ErrBadParameter},
      {WaveAtomList(kSoundLayer3, WaveAtom("enda"_tag, {})), ErrMalformedAtom},
      {Layer3WaveAtoms({.channels = 0}), ErrBadParameter},
      {Layer3WaveAtoms({.channels = 3}), ErrBadParameter},
      {Layer3WaveAtoms({.bit_rate = 0}), ErrBadParameter},
      {Layer3WaveAtoms({.block_size = 40000}), ErrBadParameter},
      {Layer3WaveAtoms({.frames_per_block = 29}), ErrBadParameter},
  };
  const host::UniqueInstance codec = OpenFor({.rate = 0});
  for (const auto& [list, status] : kCases) {
    EXPECT_EQ(WriteWaveAtoms(codec.get(), list), status) << testing::PrintToString(list);
  }
  SoundDataRecord* record = nullptr;
  EXPECT_EQ(host::Call(codec.get(), kPullSourceData, &record), ErrBadParameter);
  EXPECT_EQ(ReadWaveAtoms(codec.get()), Bytes());

  Bytes plain = Layer3WaveFormat({.bit_rate = 64000});
  plain.resize(sizeof(WaveFormatRecord));
  EXPECT_EQ(WriteWaveAtoms(codec.get(), with_format(plain)), ResultOK);
  EXPECT_EQ(ReadPacketInfo(codec.get()).bytes_per_packet, 208);
}

TEST(Layer3Decompressor, HasNoAnswersForASourceThatIsMissing) {
  const host::UniqueInstance codec = Open(kSoundDecompressorType, kSoundLayer3);
  EXPECT_EQ(host::Call(codec.get(), kReadStreamInfo, nullptr, "volu"_tag, nullptr), ErrNoSource);
  EXPECT_EQ(host::Call(codec.get(), kWriteStreamInfo, nullptr, "volu"_tag, nullptr), ErrNoSource);
  EXPECT_FALSE(host::Call(codec.get(), kSupportsSelector, 0x105));
  EXPECT_NE(host::Call(codec.get(), kHaltSource, 0, nullptr), ResultOK);
}

TEST(Layer3Decompressor, KeepsMemoryDiscipline) {
  const std::vector<Bytes> frames = MakeLayer3Frames({}, 5);
  const Samples expected = Decode({}, frames);
  // The frames within the 2 whole packets of 834 bytes: the fourth ends past them.
  ASSERT_LE(Join({frames.begin(), frames.begin() + 3}).size(), 2 * 834U);
  ASSERT_GT(Join({frames.begin(), frames.begin() + 4}).size(), 2 * 834U);
  ASSERT_EQ(expected.size(), 3 * 2 * kFrameSamples);
  EXPECT_EQ(CheckMemoryDiscipline([&] {
              Samples samples;
              const ResultCode error = DecodeSound(Layer3Description({}), frames, samples);
              EXPECT_TRUE(error || samples == expected);
              return error;
            }),
            "");
}

}  // namespace
}  // namespace ferrolink::test
