#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "frame/records/byte_order.h"
#include "tests/support/avi_files.h"
#include "tests/support/files.h"
#include "tests/support/png.h"
#include "tests/tools/run_command.h"

namespace ferrolink::cli {
namespace {

using test::AVIFile;
using test::AVIStream;
using test::Bytes;
using test::ByteWriter;

// Two run-length frames of 5 x 2 pixels, red under green and then all blue, and two chunks of 8-bit sound.
AVIFile Clip() {
  AVIFile file;
  file.width = 5;
  file.height = 2;
  file.streams = {
      AVIStream{"vids"_tag, 0, 1, 25, 2,
                test::VideoFormat(5, 2, 8, 0x01000000, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF})},
      AVIStream{"auds"_tag, 0, 1, 11025, 6, test::SoundFormat(1, 1, 11025, 8, 11025, 1)},
  };
  // Runs of {count, index}; {0, 0} ends a line, {0, 1} the picture. The bottom line comes first.
  file.chunks = {{"00dc"_tag, {5, 1, 0, 0, 5, 2, 0, 1}},
                 {"01wb"_tag, {1, 2, 3}},
                 {"00dc"_tag, {5, 3, 0, 0, 5, 3, 0, 1}},
                 {"01wb"_tag, {4, 5, 6}}};
  file.info = {{"INAM"_tag, "Clip"}};
  return file;
}

class AVICommands : public testing::Test {
 protected:
  AVICommands() { test::WriteFile(folder / "clip.avi", Clip().Build()); }

  std::string File() const { return (folder / "clip.avi").string(); }

  test::TemporaryFolder folder;
};

TEST_F(AVICommands, InfoDescribesTheTracksAndTexts) {
  const Outcome outcome = RunCommand({"info", File(), "--json"});
  ASSERT_EQ(outcome.status, kExitSuccess) << outcome.errors;
  const nlohmann::json expected = nlohmann::json::parse(R"({
    "kind": "movie", "time_scale": 600, "duration": 48, "user_data": {"©nam": "Clip"},
    "tracks": [
      {"type": "vide", "codec": "WRLE", "time_scale": 600, "duration": 48, "samples": 2,
       "width": 5, "height": 2, "depth": 8, "key_samples": 2},
      {"type": "soun", "codec": "raw ", "time_scale": 11025, "duration": 6, "samples": 6,
       "channels": 1, "rate": 11025}]})");
  EXPECT_EQ(nlohmann::json::parse(outcome.out), expected);
}

TEST_F(AVICommands, ExportDrawsEachFrameAndWritesTheSoundAsItIs) {
  const Outcome outcome = RunCommand({"export", File(), "-o", (folder / "out").string()});
  ASSERT_EQ(outcome.status, kExitSuccess) << outcome.errors;
  const auto rows = [](std::vector<uint32_t> colours) {
    Bytes rgb;
    for (const uint32_t colour : colours) {
      for (int x = 0; x < 5; ++x)
        rgb.insert(rgb.end(), {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)});
    }
    return rgb;
  };
  EXPECT_EQ(test::ReadPNG(folder / "out/00001.png"), rows({0x00FF00, 0xFF0000}));
  EXPECT_EQ(test::ReadPNG(folder / "out/00002.png"), rows({0x0000FF, 0x0000FF}));
  const Bytes wav = test::ReadFile(folder / "out/sound.wav");
  ASSERT_GE(wav.size(), 6u);
  EXPECT_EQ(Bytes(wav.end() - 6, wav.end()), (Bytes{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(LoadLittle16(wav.data() + 34), 8u);  // Bits of a sample.
}

// A clip cut between its header list and the end of its first frame holds nothing to describe or export:
// both commands say so in one line and fail. Cut after that frame, it still exports the frame.
TEST_F(AVICommands, SayThatAClipCutBeforeItsFirstFrameEndsTooSoon) {
  const Bytes whole = Clip().Build();
  const std::string_view text(reinterpret_cast<const char*>(whole.data()), whole.size());
  const size_t header_end = 12 + 8 + LoadLittle32(whole.data() + 16);
  const size_t first_end = text.find("movi") + 4 + 8 + 8;  // The first frame's 8 bytes.
  const std::string cut = (folder / "cut.avi").string();
  for (const size_t size : {header_end, text.find("movi") + 4, first_end - 1}) {
    test::WriteFile(cut, Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(size)));
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"info", cut}, {"export", cut, "-o", (folder / "out").string()}}) {
      const Outcome outcome = RunCommand(command);
      EXPECT_EQ(outcome.status, kExitFailure) << size << " " << command[0];
      EXPECT_EQ(outcome.errors, "ferrolink: " + cut + ": unexpected end of file (ErrEndOfFile, -39)\n")
          << size << " " << command[0];
      EXPECT_EQ(outcome.out, "") << size << " " << command[0];
    }
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "out"));

  test::WriteFile(cut, Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(first_end)));
  const Outcome exported = RunCommand({"export", cut, "-o", (folder / "out").string()});
  ASSERT_EQ(exported.status, kExitSuccess) << exported.errors;
  EXPECT_TRUE(std::filesystem::exists(folder / "out/00001.png"));
  EXPECT_FALSE(std::filesystem::exists(folder / "out/00002.png"));
}

// --force replaces the files that this export writes and no others: the numbered files beyond its last may
// be a user's own, or of an earlier export that nothing records, and it cannot tell which.
TEST_F(AVICommands, ForceReplacesOnlyThePicturesOfThisExport) {
  const std::string out = (folder / "out").string();
  std::filesystem::create_directory(out);
  const std::vector<std::string> replaced = {"00001.png", "00002.png", "sound.wav"};
  const std::vector<std::string> others = {"00003.png", "00012.png", "00004.frame", "000005.png",
                                           "00007.png.txt"};
  for (const auto& names : {replaced, others}) {
    for (const std::string& name : names) test::WriteFile(folder / "out" / name, Bytes{1});
  }

  EXPECT_EQ(RunCommand({"export", File(), "-o", out}).status, kExitFailure);
  EXPECT_EQ(test::ReadFile(folder / "out/00001.png"), Bytes{1}) << "replaced without --force";

  ASSERT_EQ(RunCommand({"export", File(), "-o", out, "--force"}).status, kExitSuccess);
  std::set<std::string> kept;
  for (const auto& entry : std::filesystem::directory_iterator(out))
    kept.insert(entry.path().filename().string());
  std::set<std::string> expected(others.begin(), others.end());
  expected.insert(replaced.begin(), replaced.end());
  EXPECT_EQ(kept, expected);
  for (const std::string& name : others) EXPECT_EQ(test::ReadFile(folder / "out" / name), Bytes{1}) << name;
  EXPECT_EQ(test::ReadPNG(folder / "out/00001.png").size(), 5u * 2 * 3);
  EXPECT_EQ(test::ReadPNG(folder / "out/00002.png").size(), 5u * 2 * 3);
}

// Narrow run-length frames can be exactly as long as their rows would be uncompressed, and are still runs.
TEST(AVIExport, DrawsNarrowRunLengthFramesWithTheirPalette) {
  const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
  for (const int bits : {4, 8}) {
    // A run's value holds one index, or at 4 bits two that alternate.
    const auto value = [&](uint8_t index) { return uint8_t(bits == 4 ? index * 0x11 : index); };
    for (int width = 1; width <= 8; ++width) {
      // The bottom row is one run of index 1; the top row a run of one pixel for each index x % 5.
      Bytes runs = {uint8_t(width), value(1), 0, 0};
      std::vector<uint8_t> top;
      for (int x = 0; x < width; ++x) {
        top.push_back(static_cast<uint8_t>(x % 5));
        runs.insert(runs.end(), {1, value(top.back())});
      }
      runs.insert(runs.end(), {0, 1});
      for (const Bytes& frame : {Bytes{uint8_t(width), value(1), 0, 1}, runs}) {
        const int height = frame.size() == 4 ? 1 : 2;
        AVIFile file;
        file.width = uint32_t(width);
        file.height = uint32_t(height);
        file.streams = {
            AVIStream{"vids"_tag, 0, 1, 25, 1, test::VideoFormat(width, height, bits, 0x01000000, palette)}};
        file.chunks = {{"00dc"_tag, frame}};
        test::TemporaryFolder folder;
        test::WriteFile(folder / "narrow.avi", file.Build());
        const Outcome outcome =
            RunCommand({"export", (folder / "narrow.avi").string(), "-o", (folder / "out").string()});
        ASSERT_EQ(outcome.status, kExitSuccess) << outcome.errors;
        Bytes expected;
        const auto add = [&](uint8_t index) {
          const uint32_t colour = palette[index];
          expected.insert(expected.end(), {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)});
        };
        if (height == 2) {
          for (const uint8_t index : top) add(index);
        }
        for (int x = 0; x < width; ++x) add(1);
        EXPECT_EQ(test::ReadPNG(folder / "out/00001.png"), expected)
            << bits << " bits, width " << width << ", height " << height;
      }
    }
  }
}

}  // namespace
}  // namespace ferrolink::cli
