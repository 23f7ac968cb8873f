// The decoder is driven directly where noise is heard, because the component's generator cannot be set.
#include "sound/qdmc/decoder.h"

#include <gmock/gmock.h>

#include "sound/qdmc/codes.h"
#include "sound/qdmc/transform.h"
#include "tests/sound/qdmc/formulas.h"

namespace ferrolink::qdmc {
namespace {

using namespace test;
using Frames = std::vector<std::optional<QdmcFrame>>;

constexpr QdmcStream kSmall = kQdmcStreams[0];

std::optional<StreamLayout> LayoutOf(uint32_t rate, uint32_t channels, uint32_t bit_rate) {
  return LayOutStream({1, channels, rate, bit_rate});
}

// Each packet is handed over again for each of its 32 subframes, and the decoder keeps count of
// where it is. The seed starts at 0 for each run, which makes the noise repeatable, so it can be
// compared with the formulas.
Samples Decode(const QdmcStream& stream, const std::vector<Bytes>& packets) {
  QDMCDecoder* decoder = QDMCNewDecoder();
  QDMCInitStream(*decoder, LayoutOf(stream.rate, stream.channels, stream.bit_rate).value());
  Samples samples(packets.size() * stream.FrameSamples());
  uint32_t seed = 0;
  for (size_t subframe = 0; subframe < packets.size() * 32; ++subframe) {
    QDMCDecodeSubframe(*decoder, packets[subframe / 32].data(),
                       &samples[subframe * stream.bins * stream.channels], seed);
  }
  QDMCDisposeDecoder(decoder);
  return samples;
}

void ExpectFormulaSamples(const QdmcStream& stream, const Samples& samples, const Frames& frames) {
  const Samples expected = QdmcFormulaSamples(stream, frames);
  EXPECT_EQ(samples.size(), expected.size());
  EXPECT_LE(LargestDifference(samples, expected), 1);
  // Measured against silence, so that two silent results cannot pass as equal.
  EXPECT_GT(LargestDifference(samples, Samples(samples.size())), 1000) << "there is something to hear";
}

TEST(QdmcCodes, ReadEveryValueOfEveryTable) {
  for (int table = 0; table < 6; ++table) {
    // All 256 codes of a table stand one after another in the same bits, so a code that is read
    // too long or too short also spoils the one after it.
    QdmcBits written;
    for (int value = 0; value < 256; ++value) PutQdmcCode(written, table, value);
    QDMCReadBits bits(written.Get());
    for (int value = 0; value < 256; ++value) ASSERT_EQ(QDMCReadCode(bits, CodeTable{table}), value) << table;
  }
}

TEST(QdmcCodes, ExtendUpToTheLastRange) {
  const auto read = [](int range) {
    QdmcBits written;
    PutQdmcCode(written, 3, range);
    // The sixteen ones after the code fill whatever extra bits a range takes, which gives the
    // highest value of that range: range 45 adds 2047, or 11 bits, and range 64 adds 65535, or 16
    // bits.
    QDMCReadBits bits(written.Put(0xFFFF, 16).Get());
    return QDMCReadExtendedCode(bits, CodeTable::kFrequencyStep);
  };
  EXPECT_EQ(read(3), 3);
  EXPECT_EQ(read(16), 75);
  EXPECT_EQ(read(45), 10236 + 2047);
  EXPECT_EQ(read(64), 262140 + 65535);
  EXPECT_EQ(read(65), std::nullopt);
}

TEST(QdmcLayout, RefusesParametersThatCannotWork) {
  // 128 × 32 samples at 375 bit/s are 4096 × 375 / 31999 / 8 = 6.0002 bytes, just enough for a
  // packet of 6. One bit per second less gives 5.98, and the layout is refused.
  EXPECT_THAT(LayoutOf(31999, 2, 375), testing::Optional(testing::FieldsAre(2, 128, 4, 6)));
  EXPECT_FALSE(LayoutOf(31999, 2, 374));
  EXPECT_FALSE(LayoutOf(0, 2, 24000));
  EXPECT_FALSE(LayoutOf(44100, 0, 24000));
  EXPECT_FALSE(LayoutOf(44100, 3, 24000));
  EXPECT_FALSE(LayoutOf(32000, 2, 2048000));
  // Multiplied by the samples of a packet, this bit rate goes far beyond 32 bits, so the sizes
  // must not be figured in that width.
  EXPECT_FALSE(LayoutOf(0x7FFFFFFF, 2, 0x80000000));
}

TEST(QdmcDecoder, GivesTheSamplesOfTheFormulas) {
  Random random;
  for (const QdmcStream& stream : kQdmcStreams) {
    SCOPED_TRACE(stream.rate);
    Frames frames;
    std::vector<Bytes> packets;
    for (int i = 0; i < (stream.bins < 256 ? 4 : 2); ++i) {
      packets.push_back(QdmcPacket(stream, *frames.emplace_back(FullQdmcFrame(stream, random))));
    }
    ExpectFormulaSamples(stream, Decode(stream, packets), frames);
  }
}

TEST(QdmcDecoder, HandlesTheEndsOfTheSpectrumAndOfTheAmplitudes) {
  QdmcFrame frame;
  frame.bands[0] = {{1, {{15, 1}}}, {65, {{15, 65}}}, {47, {{15, 47}}}, {-50, {{15, -50}}}};
  frame.groups[0] = {{0, 1, 20, 1}, {0, 1007, 20, 2}, {0, 1008, 30, 3}, {1, 1022, 30, 4}};
  frame.groups[3] = {{2, 9, 46, 0}, {4, 9, 64, 0}, {6, 9, 64 + 21, 0}};
  frame.groups[4] = {{20, 62, 20, 5}, {31, 7, 32, 6}};  // The last is clipped.
  // The empty second packet lets what the first one leaves over sound to its end, so that is
  // compared too.
  const Samples samples = Decode(kSmall, {QdmcPacket(kSmall, frame), QdmcPacket(kSmall, QdmcFrame{})});
  ExpectFormulaSamples(kSmall, samples, {frame, QdmcFrame{}});
  // Both limits have to occur among the samples, or the clipping would not have been tried.
  EXPECT_THAT(samples, testing::IsSupersetOf({-32768, 32767}));
}

// Each sample is the two waves' overlap, which they hold at twice its size, taken to the nearest integer with
// ties to even and then clamped; what lies beyond 32 bits ends at the lowest sample.
TEST(QdmcTransform, RoundsEachSampleToTheNearestEvenOnATieAndClampsIt) {
  const struct {
    float sample;
    int16_t expected;
  } kCases[] = {{0.5F, 0},         {1.5F, 2},      {2.5F, 2},           {-0.5F, 0},
                {-1.5F, -2},       {0.49F, 0},     {0.51F, 1},          {-2.75F, -3},
                {32767.4F, 32767}, {40000, 32767}, {-40000, -32768},    {3e9F, -32768},
                {-3e9F, -32768},   {7, 7},         {-32768.4F, -32768}, {1, 1}};
  constexpr int kBins = 16;
  for (const int channels : {1, 2}) {
    const auto transform = std::make_unique<Transform>();
    const StreamLayout layout = {.channels = channels, .bins = kBins};
    // An odd subframe finds its own wave at index 1 and the earlier one at index 0.
    constexpr int kSubframe = 3;
    std::vector<int16_t> expected;
    for (int i = 0; i < kBins; ++i) {
      for (int channel = 0; channel < channels; ++channel) {
        // One channel of 16 samples goes through each case once, and two channels go through each
        // twice.
        const auto& each = kCases[(i * channels + channel) % std::size(kCases)];
        // The earlier wave's second half and this one's first add up to twice the sample.
        transform->waves[channel][kSubframe % 2][i] = each.sample * 0.75F;
        // The shares are unequal, 0.75 and 1.25, so both waves have to be added: a sample of 0.5
        // comes from 0.375 + 0.625 = 1, halved.
        transform->waves[channel][(kSubframe + 1) % 2][kBins + i] = each.sample * 1.25F;
        expected.push_back(each.expected);
      }
    }
    std::vector<int16_t> samples(kBins * channels);
    OverlapAdd(*transform, layout, kSubframe, samples.data());
    EXPECT_EQ(samples, expected) << channels;
  }
}

// A packet that stands in for a damaged one keeps its bands and its groups 0 and 1, but not the
// tones of the other three groups.
QdmcFrame AsReplayed(QdmcFrame frame) {
  for (const int group : {2, 3, 4}) frame.groups[group].clear();
  return frame;
}

TEST(QdmcDecoder, ReplaysTheLastGoodPacketOnceForAnyKindOfDamage) {
  Random random;
  const QdmcFrame first = FullQdmcFrame(kSmall, random), last = FullQdmcFrame(kSmall, random);
  Bytes wrong_sum = QdmcPacket(kSmall, last);
  // The checksum is changed and the content left whole, so nothing but the sum can give the damage
  // away.
  ++wrong_sum[0];
  QdmcFrame long_run = last, too_much = last;
  long_run.bands[0][3].runs = {{9, 4}, {7, 4}};
  too_much.groups[4].clear();
  for (int i = 0; i < 320; ++i) too_much.groups[4].push_back({i / 10, 1 + i % 10, 14, 0});
  QdmcBits far_escape;
  for (int band = 0; band < kSmall.bands; ++band)
    far_escape.Code("00").Code("1101000010").Put(2, 2).Code("00");
  // Range 65 is the first that QDMCReadExtendedCode refuses.
  PutQdmcCode(far_escape, 3, 65);

  // The entries follow the six packets decoded below. Damage before any good packet is silent,
  // damage after one replays it, and a second damaged packet in a row is silent again. A new good
  // packet allows one more replay.
  const Frames heard = {std::nullopt, first, AsReplayed(first), std::nullopt, last, AsReplayed(last)};
  const Samples expected = QdmcFormulaSamples(kSmall, heard);
  const std::pair<const char*, Bytes> kCases[] = {
      {"checksum", wrong_sum},
      {"run past the last slot", QdmcPacket(kSmall, long_run)},
      {"runs out", QdmcPacket(kSmall, too_much)},
      {"escape past the ranges", QdmcPacket(kSmall, far_escape.Get())}};
  for (const auto& [what, bad] : kCases) {
    const Samples samples =
        Decode(kSmall, {bad, QdmcPacket(kSmall, first), bad, bad, QdmcPacket(kSmall, last), bad});
    EXPECT_LE(LargestDifference(samples, expected), 1) << what;
  }
}

TEST(QdmcDecoder, TakesTenThousandTonesAndKeepsNoLargePacket) {
  constexpr QdmcStream kLarge = {8000, 2, 500000, 64, 19, 16000};
  QdmcFrame frame;
  // Four groups of 1250 tones, each in two channels, make the 10000. Group 0 spreads them over 2
  // slots of up to 640 and group 3 over 16 slots of up to 80.
  for (int group = 0; group < 4; ++group) {
    const int slots = 2 << group;
    for (int i = 0; i < 1250; ++i) {  // In both channels.
      frame.groups[group].push_back({i / (1280 / slots), 1 + i % (1280 / slots), 8, i % 8, 2});
    }
  }
  // One tone more silences the whole packet. The first packet does not stand in for it, because
  // its 16000 bytes are too many to be kept.
  QdmcFrame one_more = frame;
  one_more.groups[4] = {{0, 1, 8, 0}};
  ExpectFormulaSamples(kLarge, Decode(kLarge, {QdmcPacket(kLarge, frame), QdmcPacket(kLarge, one_more)}),
                       {frame, std::nullopt});
}

// The last good packet stands in for a damaged one only when it is smaller than 4096 bytes: 2048 samples of
// each channel at 8000 Hz are 4096 bytes at 128000 bit/s, and 4094 a little below.
TEST(QdmcDecoder, KeepsOnlyAPacketSmallerThan4096Bytes) {
  Random random;
  const std::pair<QdmcStream, bool> kCases[] = {{{8000, 2, 127940, 64, 19, 4094}, true},
                                                {{8000, 2, 128000, 64, 19, 4096}, false}};
  for (const auto& [stream, kept] : kCases) {
    const QdmcFrame frame = FullQdmcFrame(stream, random);
    Bytes damaged = QdmcPacket(stream, frame);
    // Makes sure that the packets really lie on either side of the limit: 2048 × 127940 / 8000 / 8
    // is 4094.08, which gives 4094 bytes.
    ASSERT_EQ(damaged.size(), stream.packet_bytes);
    ++damaged[0];
    // Where the packet was too large to keep, the damaged one that follows is silent.
    const std::optional<QdmcFrame> replayed = kept ? std::optional(AsReplayed(frame)) : std::nullopt;
    ExpectFormulaSamples(stream, Decode(stream, {QdmcPacket(stream, frame), damaged}), {frame, replayed});
  }
}

}  // namespace
}  // namespace ferrolink::qdmc
