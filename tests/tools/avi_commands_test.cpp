#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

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

}  // namespace
}  // namespace ferrolink::cli
