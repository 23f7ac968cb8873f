#include <gmock/gmock.h>

#include "tests/support/files.h"
#include "tests/support/layer3.h"
#include "tests/support/sound.h"
#include "tests/support/temporary_folder.h"
#include "tests/tools/run_command.h"

namespace ferrolink::cli {
namespace {

using namespace test;
using testing::HasSubstr;

constexpr size_t kFrames = 20;

// Found through the registrations by its name, described, and decoded.
TEST(Mp3Commands, DescribeAndExportAnMp3File) {
  const TemporaryFolder folder;
  Bytes tag = ByteWriter().Text("TAG").Text("Quiet").Zeros(125 - 5);
  const Bytes stream = Join(MakeLayer3Frames({}, kFrames));
  WriteFile(folder / "song.mp3", Join({stream, tag}));

  const Outcome info = RunCommand({"info", (folder / "song.mp3").string(), "--json"});
  ASSERT_EQ(info.status, kExitSuccess) << info.errors;
  EXPECT_THAT(info.out, HasSubstr(R"("©nam": "Quiet")"));
  EXPECT_THAT(info.out, HasSubstr(R"("codec": "ms\\x00U")"));
  EXPECT_THAT(info.out, HasSubstr(R"("rate": 44100)"));

  const Outcome exported =
      RunCommand({"export", (folder / "song.mp3").string(), "-o", (folder / "out").string()});
  ASSERT_EQ(exported.status, kExitSuccess) << exported.errors;
  const Bytes wav = ReadFile(folder / "out" / "sound.wav");
  ASSERT_GE(wav.size(), 44U);
  EXPECT_EQ(LoadLittle16(&wav[22]), 2);
  EXPECT_EQ(LoadLittle32(&wav[24]), 44100U);
  // The track claims the whole packets of 2 x 417 bytes that its frames fill, and a player decodes every
  // frame that ends within them.
  const size_t packets_end = stream.size() / 834 * 834;
  size_t frames = 0;
  for (size_t end = 0; const size_t length : WholeFrameLengths(stream)) {
    end += length;
    if (end <= packets_end) ++frames;
  }
  ASSERT_EQ(frames, kFrames - 1);  // 8359 bytes of frames, of which 10 packets take 8340.
  EXPECT_EQ(wav.size(), 44 + frames * 1152 * 4);
}

// A stream whose rate, version or channels change part-way is its first part: 8 frames of 1152 samples.
TEST(Mp3Commands, DescribeTheFirstPartOfAStreamWhoseFramesChange) {
  const TemporaryFolder folder;
  const std::pair<const char*, Layer3Change> kCases[] = {{"rate.mp3", Layer3Change::kRate},
                                                         {"version.mp3", Layer3Change::kVersion},
                                                         {"channels.mp3", Layer3Change::kChannels},
                                                         {"clean.mp3", Layer3Change::kNone}};
  for (const auto& [name, change] : kCases) {
    const std::string path = (folder / name).string();
    WriteFile(path, ChangingLayer3Stream(change));
    const Outcome info = RunCommand({"info", path, "--json"});
    ASSERT_EQ(info.status, kExitSuccess) << info.errors;
    const int frames = change == Layer3Change::kNone ? 13 : 8;
    EXPECT_THAT(info.out, HasSubstr(R"("codec": ".mp3")")) << name;
    EXPECT_THAT(info.out, HasSubstr(R"("rate": 44100)")) << name;
    EXPECT_THAT(info.out, HasSubstr("\"samples\": " + std::to_string(frames))) << name;
    EXPECT_THAT(info.out, HasSubstr("\"duration\": " + std::to_string(frames * 1152))) << name;
  }
}

}  // namespace
}  // namespace ferrolink::cli
