/*
 * Compares the sound file that WavFile writes with one built by hand, byte for byte. The data goes
 * in as two pieces, so the sizes in the header must be those of both together.
 */
#include "tools/cli/wav_file.h"

#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/temporary_folder.h"

namespace ferrolink::cli {
namespace {

using test::Bytes;
using test::ByteWriter;

Bytes Written(const host::SampleFormat& format, const Bytes& first, const Bytes& second) {
  const test::TemporaryFolder folder;
  WavFile file({(folder / "out").string()}, format);
  file.Write(first);
  file.Write(second);
  file.Finish();
  return test::ReadFile(folder / "out/sound.wav");
}

// The RIFF size of 44 is 4 for the form's name, 8 + 16 for the format and 8 + 8 for the data;
// 88200 is 22050 frames of 4 bytes.
TEST(WavFile, WritesPcmWithThePlainHeader) {
  ByteWriter expected;
  expected.Text("RIFF").Little32(44).Text("WAVEfmt ").Little32(16).Little16(1).Little16(2);
  expected.Little32(22050).Little32(88200).Little16(4).Little16(16);
  expected.Text("data").Little32(8).Add({1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(Written({kSoundLittle16, 2, 2, 22050}, {1, 2, 3, 4}, {5, 6, 7, 8}), expected.Get());
}

// Three bytes of data get one of padding, which the RIFF size counts and the data size does not: 4
// + (8 + 18) + (8 + 4) + (8 + 3 + 1) = 54.
TEST(WavFile, GivesTheLawsTheirFrameCountAndPadsOddData) {
  for (const auto& [encoding, tag] : {std::pair(kSoundALaw, 6), std::pair(kSoundMuLaw, 7)}) {
    ByteWriter expected;
    expected.Text("RIFF").Little32(54).Text("WAVEfmt ").Little32(18).Little16(tag).Little16(1);
    expected.Little32(8000).Little32(8000).Little16(1).Little16(8).Little16(0);
    expected.Text("fact").Little32(4).Little32(3).Text("data").Little32(3).Add({1, 2, 3, 0});
    EXPECT_EQ(Written({encoding, 1, 1, 8000}, {1}, {2, 3}), expected.Get());
  }
}

}  // namespace
}  // namespace ferrolink::cli
