// What holds for both sound decompressors.
#include <gmock/gmock.h>

#include "host/components/host_component.h"
#include "host/system/attributes.h"
#include "tests/support/host.h"
#include "tests/support/layer3.h"
#include "tests/support/sound.h"

namespace ferrolink::test {
namespace {

using namespace SoundComponentCalls;

// Each test runs once for each codec, with an instance opened for that test alone, so no state
// carries over from one to the next.
class SoundDecompressor : public testing::TestWithParam<FourCharTag> {
 protected:
  // Marks the places where the two codecs are meant to differ.
  bool IsQDesign() const { return GetParam() == kSoundQDesign; }
  ComponentInstance Codec() const { return codec_.get(); }

 private:
  host::UniqueInstance codec_ = Open(kSoundDecompressorType, GetParam());
};

// The names become part of the test names, which GoogleTest wants unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(, SoundDecompressor, testing::Values(kSoundQDesign, kSoundLayer3),
                         [](const auto& test) { return test.param == kSoundQDesign ? "Qdmc" : "Layer3"; });

TEST_P(SoundDecompressor, DeclinesToRegisterOnAnOldSoundSystem) {
  host::SystemProfile& system = host::TheSystemProfile();
  // The profile is shared by the whole process, so it is put back at the end. The checks between
  // are EXPECT, which goes on after a failure, so the last line is still reached.
  const host::SystemProfile saved = system;
  const uint32_t oldest = IsQDesign() ? 0x03000000 : 0x03030000;
  system.sound_version = oldest - 1;
  // A nonzero answer declines. One below the oldest version must decline, and the oldest itself
  // must not.
  EXPECT_TRUE(host::Call(Codec(), kRegister));
  system.sound_version = oldest;
  EXPECT_FALSE(host::Call(Codec(), kRegister));
  // Every bit but the one needed is set, so the codec has to test that very bit. An attribute that
  // is missing altogether, below, counts as a no too.
  system.attributes[kSoundAttribute] = ~kSoundHasComponents;
  EXPECT_TRUE(host::Call(Codec(), kRegister));
  system.attributes.erase(kSoundAttribute);
  EXPECT_TRUE(host::Call(Codec(), kRegister));
  system = saved;
}

TEST_P(SoundDecompressor, RefusesDamagedAndForeignAtoms) {
  // An unknown atom is passed over, but another format is refused. An atom's size counts its own
  // 8-byte header, so 4, 7 and -12 are all malformed, as is a format atom with nothing in it.
  const std::pair<Bytes, ResultCode> kCases[] = {
      {WaveAtomList(GetParam(), WaveAtom("misc"_tag, {1, 2, 3})), ResultOK},
      {WaveAtomList("twos"_tag, {}), ErrWrongFormat},
      {ByteWriter().Big32(4), ErrMalformedAtom},
      {WaveAtom("frma"_tag, {}), ErrMalformedAtom},
      {WaveAtomList(GetParam(), ByteWriter().Big32(7).Tag("misc"_tag)), ErrMalformedAtom},
      {WaveAtomList(GetParam(), ByteWriter().Big32(-12).Tag("misc"_tag)), ErrMalformedAtom},
  };
  for (const auto& [list, status] : kCases) {
    EXPECT_EQ(WriteWaveAtoms(Codec(), list), status) << testing::PrintToString(list);
  }
}

TEST_P(SoundDecompressor, GivesOnlySixteenBitSamples) {
  SoundDataRecord wanted = {.format = kSoundLittle16, .bits_per_sample = 8};
  SoundDataRecord* given = nullptr;
  // The request for 8 bits fails, yet the codec still points to the format that it can give, which
  // the next lines read. ASSERT stops the test before a null pointer is followed.
  ASSERT_EQ(host::Call(Codec(), kChooseOutputFormat, &wanted, &given), ErrBadParameter);
  EXPECT_EQ(given->format, kSoundLittle16);
  EXPECT_EQ(given->bits_per_sample, 16);
  wanted.bits_per_sample = 16;
  EXPECT_EQ(host::Call(Codec(), kChooseOutputFormat, &wanted, &given), ResultOK);
  EXPECT_EQ(wanted.sample_count, IsQDesign() ? 0 : 4608);
}

TEST_P(SoundDecompressor, FillsNoMoreOfThePacketInfoThanItKnows) {
  // The caller claims room for 40 bytes. The codec fills 20 and says so in the size, and the field
  // past them keeps its 77.
  SoundPacketInfo info = {.size = 40, .reserved = 77};
  EXPECT_EQ(host::Call(Codec(), kReadStreamInfo, nullptr, kPacketInfoSelector, &info), ResultOK);
  EXPECT_EQ(info.size, 20);
  EXPECT_EQ(info.reserved, 77);
}

// Each record goes out once, so a caller that reads to the end gets there.
TEST_P(SoundDecompressor, PassesPlainSamplesThroughOnceEach) {
  ASSERT_EQ(host::AttachSoundSource(Codec()), ResultOK);
  // Both codecs are given the Layer 3 list, so its status is not checked; plain samples must pass
  // either way.
  WriteWaveAtoms(Codec(), Layer3WaveAtoms({}));
  Bytes two = {1, 0, 2, 0};
  Bytes three = {3, 0, 4, 0, 5, 0};
  FeedRecords(Codec(), {{0, kSoundLittle16, 1, 16, 8000U << 16, 2, two.data()},
                        {0, kSoundLittle16, 1, 16, 8000U << 16, 3, three.data()}});
  // One pull gives one record: the two are neither joined nor split.
  EXPECT_EQ(PullSamples(Codec()), (Samples{1, 2}));
  EXPECT_EQ(PullSamples(Codec()), (Samples{3, 4, 5}));
  // The end is a successful call whose record has no buffer, not an error.
  SoundDataRecord* end = nullptr;
  ASSERT_EQ(host::Call(Codec(), kPullSourceData, &end), ResultOK);
  EXPECT_EQ(end->buffer, nullptr);
}

// Answers every call with its selector, and so has no record to give.
struct EchoingSource : host::HostComponent {
  static constexpr auto Methods() { return std::array{host::Method<&EchoingSource::Pull>(kPullSourceData)}; }
  // Reports success but leaves the caller's record pointer as it was.
  ResultCode Pull() { return ResultOK; }
  Slot Unserved(ComponentCallBlock& call) { return call.selector; }
};

TEST_P(SoundDecompressor, LeavesOtherCallsToItsSource) {
  // Static, because this test runs once for each codec and the component needs registering only
  // once.
  static const Component echo = host::RegisterHostComponent<EchoingSource>("test"_tag, "echo"_tag, "Echo");
  ComponentInstance source = nullptr;
  ASSERT_EQ(host::OpenComponentChecked(echo, &source), ResultOK);
  // The answer is the selector of the format call, so attaching a source asks it for its format
  // and hands back what it says.
  EXPECT_EQ(host::Call(Codec(), kAttachSource, nullptr, source), kChooseOutputFormat.selector);

  const auto refused = static_cast<uint32_t>(ErrBadSelector);
  EXPECT_EQ(Send(Codec(), 0), refused);
  // The codecs differ in which selectors they keep: 3 reaches the source only through Layer 3, and
  // 0x100 only through the other. An echoed number shows that the call got there.
  EXPECT_EQ(Send(Codec(), 3), IsQDesign() ? refused : 3);
  EXPECT_EQ(Send(Codec(), 0x100), IsQDesign() ? 0x100 : refused);
  EXPECT_EQ(Send(Codec(), 0x105), 0x105U);
  EXPECT_EQ(host::Call(Codec(), kReadStreamInfo, nullptr, "volu"_tag, nullptr), kReadStreamInfo.selector);
  EXPECT_EQ(host::Call(Codec(), kWriteStreamInfo, nullptr, "volu"_tag, nullptr), kWriteStreamInfo.selector);
  EXPECT_EQ(host::Call(Codec(), kSupportsSelector, kAssignTarget), !IsQDesign());

  SoundDataRecord* record = nullptr;
  // The source's pull succeeded but gave no record, and the codec must turn that into an error
  // instead of reading through a null pointer.
  EXPECT_EQ(host::Call(Codec(), kPullSourceData, &record), ErrBadParameter);
}

}  // namespace
}  // namespace ferrolink::test
