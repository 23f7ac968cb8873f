/*
 * Drives the QDMC decompressor through component calls and compares the samples it gives with
 * those of the formulas, or with an earlier decoding of the same packets. Parameters go in as wave
 * atoms, packets as records fed through an attached source, and samples are pulled out a piece at
 * a time. The order matters: a pull fails while the codec has no parameters, and new ones take
 * effect only when it starts or after a halt. The noise differs from one decoding to the next, so
 * tests that compare samples ask FullQdmcFrame for frames without it.
 */
#include <gmock/gmock.h>

#include "tests/sound/qdmc/formulas.h"
#include "tests/support/host.h"

namespace ferrolink::test {
namespace {

using namespace SoundComponentCalls;
using testing::FieldsAre;

constexpr QdmcStream kSmallStereo = kQdmcStreams[1];
// The parameters 2, 44100 and 24000 in the tests below describe this stream. Each of its packets
// gives 8192 samples of each channel.
constexpr QdmcStream kUsual = kQdmcStreams[5];

// The words after the first are the channels, the rate, the bit rate, the samples of a packet,
// those of a subframe and the bytes of a packet. The last three are the sizes that the codec
// derives.
Bytes AtomsOf(std::initializer_list<uint32_t> parameters) {
  ByteWriter data;
  for (const uint32_t parameter : parameters) data.Big32(parameter);
  return WaveAtomList("QDMC"_tag, WaveAtom("QDCA"_tag, data));
}

host::UniqueInstance OpenWithSource() {
  host::UniqueInstance codec = Open(kSoundDecompressorType, kSoundQDesign);
  EXPECT_EQ(host::AttachSoundSource(codec.get()), ResultOK);
  return codec;
}

SoundDataRecord RecordOf(Bytes& data, int32_t sample_count) {
  return {0, kSoundQDesign, 2, 16, 44100U << 16, sample_count, data.data()};
}

TEST(QdmcComponent, GivesTheSamplesOfTheFormulasHoweverThePacketsAreCut) {
  Random random;
  for (const QdmcStream& stream : kQdmcStreams) {
    std::vector<std::optional<QdmcFrame>> frames;
    std::vector<Bytes> packets;
    for (int i = 0; i < (stream.bins < 256 ? 3 : 2); ++i) {
      // The frame is kept for the formulas and packed from the same place, so both sides work from
      // the same values.
      packets.push_back(QdmcPacket(stream, *frames.emplace_back(FullQdmcFrame(stream, random, false))));
    }
    const Samples expected = QdmcFormulaSamples(stream, frames);
    // Pieces of 77 bytes end inside packets, so the codec has to put them together again; a packet
    // of 556 bytes, for example, spans at least eight of them.
    for (const size_t piece_bytes : {77, 10000}) {
      Samples samples;
      EXPECT_EQ(DecodeSound(stream.Description(), CutIntoPieces(Join(packets), piece_bytes), samples),
                ResultOK);
      EXPECT_EQ(samples.size(), expected.size()) << stream.rate;
      EXPECT_LE(LargestDifference(samples, expected), 1) << stream.rate;
    }
  }
}

TEST(QdmcComponent, NoiseRunsOnFromInstanceToInstance) {
  Random random;
  const Bytes packet = QdmcPacket(kSmallStereo, FullQdmcFrame(kSmallStereo, random));
  Samples first, second;
  DecodeSound(kSmallStereo.Description(), {packet}, first);
  DecodeSound(kSmallStereo.Description(), {packet}, second);
  // The packet is the same both times, so a generator that started afresh with each instance would
  // give no difference at all.
  EXPECT_GT(LargestDifference(first, second), 10);
}

TEST(QdmcComponent, TakesParametersAtOnceAndDerivesTheSizesWhenItIsFed) {
  const host::UniqueInstance codec = OpenWithSource();
  EXPECT_EQ(ReadWaveAtoms(codec.get()), AtomsOf({1, 2, 44100, 24000, 8192, 256, 556}));
  // The 278 bytes are the share of one channel: 556 / 2.
  EXPECT_THAT(ReadPacketInfo(codec.get()), FieldsAre(20, "QDMC"_tag, -1, 8192, 278, 556, 2, 0));

  // The sizes 4, 5 and 6 fit no stream, but are kept and read back as written. Of the two writes
  // that follow, one has no channels and the other lacks a word; neither changes what is stored.
  EXPECT_EQ(WriteWaveAtoms(codec.get(), AtomsOf({7, 1, 22050, 8000, 4, 5, 6})), ResultOK);
  EXPECT_EQ(WriteWaveAtoms(codec.get(), AtomsOf({1, 0, 22050, 8000, 0, 0, 0})), ErrBadParameter);
  EXPECT_EQ(WriteWaveAtoms(codec.get(), AtomsOf({1, 2, 22050, 8000, 0, 0})), ErrMalformedAtom);
  EXPECT_EQ(ReadWaveAtoms(codec.get()), AtomsOf({7, 1, 22050, 8000, 4, 5, 6}));

  // Even a feed without records makes the codec work out its sizes: 32 subframes of 128 samples
  // are 4096, and 4096 × 8000 / 22050 / 8 is 185.8, for which the packet has the even 184 bytes.
  FeedRecords(codec.get(), {});
  EXPECT_EQ(ReadWaveAtoms(codec.get()), AtomsOf({7, 1, 22050, 8000, 4096, 128, 184}));
  EXPECT_THAT(ReadPacketInfo(codec.get()), FieldsAre(20, "QDMC"_tag, -1, 4096, 184, 184, 2, 0));
}

TEST(QdmcComponent, KeepsItsPlaceAcrossFeedsAndStartsAfreshAfterAHalt) {
  Random random;
  Bytes packet = QdmcPacket(kUsual, FullQdmcFrame(kUsual, random, false));
  Samples whole;
  ASSERT_EQ(DecodeSound(kUsual.Description(), {packet}, whole), ResultOK);
  // Positions and counts are in samples of one channel; they are doubled because the two channels
  // alternate.
  const auto part = [&](int from, int count) {
    return Samples(&whole[2 * from], &whole[2 * (from + count)]);
  };

  const host::UniqueInstance codec = OpenWithSource();
  FeedRecords(codec.get(), {RecordOf(packet, 8192)});
  SoundDataRecord* record = nullptr;
  EXPECT_EQ(host::Call(codec.get(), kPullSourceData, &record), ErrBadParameter) << "it has no parameters yet";

  WriteWaveAtoms(codec.get(), AtomsOf({1, 2, 44100, 24000, 0, 0, 0}));
  FeedRecords(codec.get(), {RecordOf(packet, 1536)});
  EXPECT_EQ(PullSamples(codec.get()), part(0, 1024));
  EXPECT_EQ(PullSamples(codec.get()), part(1024, 512));

  WriteWaveAtoms(codec.get(), AtomsOf({1, 1, 8000, 3000, 1, 1, 1}));  // Not in force before a halt.
  // The record points at the start of the packet again, yet the samples go on from 1536, where the
  // last feed stopped.
  FeedRecords(codec.get(), {RecordOf(packet, 300)});
  EXPECT_EQ(PullSamples(codec.get()), part(1536, 300));
  EXPECT_EQ(PullSamples(codec.get()), Samples());

  WriteWaveAtoms(codec.get(), AtomsOf({1, 2, 44100, 24000, 0, 0, 0}));
  EXPECT_EQ(host::Call(codec.get(), kHaltSource, 0, nullptr), ResultOK);
  // After the halt the same bytes are decoded from their beginning, with the parameters written
  // just before it.
  FeedRecords(codec.get(), {RecordOf(packet, 8192)});
  EXPECT_EQ(PullSamples(codec.get()), part(0, 1024));
}

// A record that ends inside a subframe still moves on to its next packet once its first is spent.
TEST(QdmcComponent, MovesToTheNextPacketOfARecordThatEndsInsideASubframe) {
  Random random;
  Bytes packets = Join({QdmcPacket(kUsual, FullQdmcFrame(kUsual, random, false)),
                        QdmcPacket(kUsual, FullQdmcFrame(kUsual, random, false))});
  Samples whole;
  ASSERT_EQ(DecodeSound(kUsual.Description(), {packets}, whole), ResultOK);
  ASSERT_EQ(whole.size(), 2U * 2 * 8192);

  const host::UniqueInstance codec = OpenWithSource();
  WriteWaveAtoms(codec.get(), AtomsOf({1, 2, 44100, 24000, 0, 0, 0}));
  // The record ends at 16284 samples, which is 63 subframes of 256 and 156 samples of the last
  // one.
  constexpr int32_t kSamples = 2 * 8192 - 100;
  FeedRecords(codec.get(), {RecordOf(packets, kSamples)});
  Samples pulled;
  for (Samples more; !(more = PullSamples(codec.get())).empty();)
    pulled.insert(pulled.end(), more.begin(), more.end());
  EXPECT_EQ(pulled, Samples(whole.begin(), whole.begin() + 2 * kSamples));
}

TEST(QdmcComponent, KeepsMemoryDiscipline) {
  Random random;
  const Bytes packet = QdmcPacket(kSmallStereo, FullQdmcFrame(kSmallStereo, random, false));
  Samples expected;
  DecodeSound(kSmallStereo.Description(), {packet}, expected);
  EXPECT_EQ(CheckMemoryDiscipline([&] {
              Samples samples;
              const ResultCode error = DecodeSound(kSmallStereo.Description(), {packet}, samples);
              // A run may end with an error, but one that reports success has to give the right
              // samples.
              EXPECT_TRUE(error || samples == expected);
              return error;
            }),
            "");

  // Plain samples go through once, and then the end.
  Bytes plain = {1, 0, 2, 0};
  EXPECT_EQ(CheckMemoryDiscipline([&] {
              const host::UniqueInstance codec = Open(kSoundDecompressorType, kSoundQDesign);
              if (!codec) return ErrOutOfMemory;
              ResultCode error = host::AttachSoundSource(codec.get());
              if (!error)
                error = FeedRecords(codec.get(), {{0, kSoundLittle16, 1, 16, 8000U << 16, 2, plain.data()}});
              SoundDataRecord* record = nullptr;
              // The first pull passes the two samples on, and the second finds the end, which
              // shows as a record without a buffer.
              for (int pull = 0; pull < 2 && !error; ++pull)
                error = host::Call(codec.get(), kPullSourceData, &record);
              if (error) return error;
              EXPECT_EQ(record->buffer, nullptr);
              return ResultOK;
            }),
            "");
}

}  // namespace
}  // namespace ferrolink::test
