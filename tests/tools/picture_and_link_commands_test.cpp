#include <gtest/gtest.h>
#include <stb_image.h>

#include <nlohmann/json.hpp>

#include "tests/support/avi_files.h"
#include "tests/support/bmp_files.h"
#include "tests/support/canvas.h"
#include "tests/support/files.h"
#include "tests/support/png.h"
#include "tests/tools/run_command.h"

namespace ferrolink::cli {
namespace {

using test::Bytes;

class PictureAndLinkCommands : public testing::Test {
 protected:
  std::string Write(const std::string& name, const Bytes& bytes) const {
    test::WriteFile(folder_ / name, bytes);
    return (folder_ / name).string();
  }

  const test::TemporaryFolder folder_;
};

TEST_F(PictureAndLinkCommands, DescribeAndExportABitmap) {
  // Three pixels of a 24-bit file, bottom row first, each row padded to four bytes.
  test::BMPFile bmp = {.width = 3, .height = 2, .bits = 24};
  bmp.data = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0};
  const std::string file = Write("small.bmp", bmp.Build());

  const Outcome info = RunCommand({"info", "--json", file});
  EXPECT_EQ(info.status, kExitSuccess);
  EXPECT_EQ(info.out,
            "{\n  \"kind\": \"picture\",\n  \"codec\": \"WRLE\",\n  \"width\": 3,\n  \"height\": 2,\n"
            "  \"depth\": 24\n}\n");

  ASSERT_EQ(RunCommand({"export", file, "-o", (folder_ / "out").string()}).status, kExitSuccess);
  const Bytes png = test::ReadFile(folder_ / "out" / "00001.png");
  int width = 0, height = 0;
  uint8_t* rgb = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, nullptr, 3);
  ASSERT_TRUE(rgb);
  const Bytes pixels(rgb, rgb + width * height * 3);
  stbi_image_free(rgb);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(pixels, (Bytes{3, 2, 1, 6, 5, 4, 9, 8, 7, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
}

// Noise, which no filter predicts, is as long compressed as it was, and takes more than one piece of the
// PNG file's compressed data.
TEST_F(PictureAndLinkCommands, ExportsEveryPixelOfAPictureOfNoise) {
  constexpr int kWidth = 301, kHeight = 200, kRowBytes = (kWidth * 3 + 3) / 4 * 4;
  test::Random random(7);
  const test::BMPFile bmp = test::RandomBMPFile(random, 24, kWidth, kHeight);
  const std::string file = Write("noise.bmp", bmp.Build());
  ASSERT_EQ(RunCommand({"export", file, "-o", (folder_ / "out").string()}).status, kExitSuccess);
  Bytes expected;
  for (int y = kHeight - 1; y >= 0; --y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* bgr = &bmp.data[static_cast<size_t>(y * kRowBytes + x * 3)];
      expected.insert(expected.end(), {bgr[2], bgr[1], bgr[0]});
    }
  }
  EXPECT_TRUE(test::ReadPNG(folder_ / "out/00001.png") == expected);
}

// No picture is refused for its size, only for data that could not fill it or memory that cannot hold it,
// and that before any of it is drawn. A picture of rows stored whole whose data could not fill it is damaged
// before any memory is spent on it, and said so by `info` too, however large it claims to be.
TEST_F(PictureAndLinkCommands, TakePicturesOfAnySizeThatMemoryHolds) {
  const test::BMPFile blank = {.width = 6000,
                               .height = 4000,
                               .bits = 8,
                               .compression = 1,
                               .palette = test::DistinctColors(256),
                               .data = {0, 1}};
  const std::string file = Write("blank.bmp", blank.Build());
  const Outcome info = RunCommand({"info", "--json", file});
  ASSERT_EQ(info.status, kExitSuccess) << info.errors;
  EXPECT_EQ(std::tuple(nlohmann::json::parse(info.out)["width"], nlohmann::json::parse(info.out)["height"]),
            std::tuple(6000, 4000));
  const Outcome exported = RunCommand({"export", file, "-o", (folder_ / "blank").string()});
  ASSERT_EQ(exported.status, kExitSuccess) << exported.errors;
  // Nothing is coded, so every pixel keeps one colour.
  const Bytes rgb = test::ReadPNG(folder_ / "blank/00001.png");
  ASSERT_EQ(rgb.size(), size_t{6000} * 4000 * 3);
  size_t others = 0;
  for (size_t i = 3; i < rgb.size(); ++i) others += rgb[i] != rgb[i % 3];
  EXPECT_EQ(others, 0u);

  // Drawn in 32 bits, the larger would be more than the host's memory.
  for (const int side : {4000, 20000}) {
    const std::string cut = Write("cut.bmp", test::BMPFile{.width = side, .height = side}.Build());
    const std::string damaged = "ferrolink: " + cut + ": damaged data (ErrBadCompressedData, -8969)\n";
    EXPECT_EQ(RunCommand({"info", cut}).errors, damaged) << side;
    const Outcome refused = RunCommand({"export", cut, "-o", (folder_ / "cut").string()});
    EXPECT_EQ(refused.status, kExitFailure) << side;
    EXPECT_EQ(refused.errors, damaged) << side;
    EXPECT_FALSE(std::filesystem::exists(folder_ / "cut/00001.png")) << side;
  }
}

// A link names an AVI movie of two run-length frames of 8 x 1 pixels: all red, then four green and four blue.
TEST_F(PictureAndLinkCommands, DescribeAndExportTheMovieOfALinkWithItsSettings) {
  test::AVIFile clip = {.width = 8, .height = 1};
  clip.streams = {
      {.length = 2,
       .format = test::VideoFormat(8, 1, 8, 0x01000000, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF})}};
  clip.chunks = {{"00dc"_tag, {8, 1, 0, 1}}, {"00dc"_tag, {4, 2, 4, 3, 0, 1}}};  // Runs of {count, index}.
  clip.info = {{"INAM"_tag, "Clip"}};
  Write("clip.avi", clip.Build());
  const std::string link =
      "<embed src='clip.avi' autoplay='true' controller='false' loop='palindrome' "
      "volume='50' moviename='Two' type='video/x-msvideo'/>";
  const std::string file = Write("clip.xml", Bytes(link.begin(), link.end()));

  const Outcome info = RunCommand({"info", "--json", file});
  ASSERT_EQ(info.status, kExitSuccess) << info.errors;
  const nlohmann::json expected = nlohmann::json::parse(R"({
    "kind": "movie", "time_scale": 600, "duration": 48,
    "user_data": {"©nam": "Clip", "play": "\\x01", "ctyp": "none", "LOOP": "\\x00\\x00\\x00\\x01",
                  "volu": "\\x80\\x00", "plug": "moviename=Two"},
    "tracks": [{"type": "vide", "codec": "WRLE", "time_scale": 600, "duration": 48, "samples": 2,
                "width": 8, "height": 1, "depth": 8, "key_samples": 2}]})");
  EXPECT_EQ(nlohmann::json::parse(info.out), expected);

  const Outcome exported = RunCommand({"export", file, "-o", (folder_ / "out").string()});
  ASSERT_EQ(exported.status, kExitSuccess) << exported.errors;
  const auto pixels = [](std::initializer_list<std::pair<int, Bytes>> runs) {
    Bytes rgb;
    for (const auto& [count, colour] : runs) {
      for (int pixel = 0; pixel < count; ++pixel) rgb.insert(rgb.end(), colour.begin(), colour.end());
    }
    return rgb;
  };
  EXPECT_EQ(test::ReadPNG(folder_ / "out/00001.png"), pixels({{8, {255, 0, 0}}}));
  EXPECT_EQ(test::ReadPNG(folder_ / "out/00002.png"), pixels({{4, {0, 255, 0}}, {4, {0, 0, 255}}}));
}

// Links planted in the folder where a picture is to go: where it is written before it is whole, or at its
// name. Nothing is written through them, and the picture is a file of its own.
TEST_F(PictureAndLinkCommands, WriteThroughNoLinkInTheFolder) {
  const std::string picture = Write("small.bmp", test::BMPFile{.data = {1, 2, 3, 0}}.Build());
  const std::filesystem::path out = folder_ / "out", victim = folder_ / "victim",
                              nowhere = folder_ / "nowhere";
  const struct {
    std::string link;
    std::filesystem::path target;
  } kCases[] = {{"00001.png.unfinished", victim}, {"00001.png.unfinished", nowhere}, {"00001.png", victim}};
  for (const auto& [link, target] : kCases) {
    std::filesystem::remove_all(out);
    std::filesystem::create_directory(out);
    Write("victim", {'m', 'i', 'n', 'e'});
    std::error_code error;
    std::filesystem::create_symlink(target, out / link, error);
    if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();

    const Outcome outcome = RunCommand({"export", picture, "-o", out.string(), "--force"});
    ASSERT_EQ(outcome.status, kExitSuccess) << outcome.errors;
    EXPECT_EQ(test::ReadFile(victim), (Bytes{'m', 'i', 'n', 'e'})) << link;
    EXPECT_FALSE(std::filesystem::exists(nowhere)) << link;
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(out / "00001.png"))) << link;
    EXPECT_EQ(test::ReadPNG(out / "00001.png"), (Bytes{3, 2, 1})) << link;
  }
}

TEST_F(PictureAndLinkCommands, SayWhatIsWrongWithAFile) {
  test::BMPFile past_end = {.data_offset = 100, .data = {1, 2, 3, 0}};
  const struct {
    std::string file;
    std::string error;
  } kCases[] = {
      {Write("past_end.bmp", past_end.Build()), "damaged data (ErrBadCompressedData, -8969)"},
      {Write("dangling.xml",
             {'<', 'e', 'm', 'b', 'e', 'd', ' ', 's', 'r', 'c', '=', '"', 'x', '"', '/', '>'}),
       "names a file that is missing (ErrFileNotFound, -43)"},
      {Write("text", {'h', 'i'}), "not a file that can be imported (ErrCannotImport, -2048)"},
      {Write("empty.avi", {}), "the file is empty"},
      {(folder_ / "folder.avi").string(), "a folder, not a file"},
  };
  std::filesystem::create_directory(folder_ / "folder.avi");
  for (const auto& [file, error] : kCases) {
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"info", file}, {"export", file, "-o", (folder_ / "out").string()}}) {
      const Outcome outcome = RunCommand(command);
      EXPECT_EQ(outcome.status, kExitFailure) << command[0];
      EXPECT_EQ(outcome.errors, "ferrolink: " + file + ": " + error + "\n") << command[0];
    }
  }
}

}  // namespace
}  // namespace ferrolink::cli
