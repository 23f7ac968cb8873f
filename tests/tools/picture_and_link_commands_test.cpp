#include <gtest/gtest.h>
#include <stb_image.h>

#include "tests/support/bmp_files.h"
#include "tests/support/files.h"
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

TEST_F(PictureAndLinkCommands, SayWhatIsWrongWithAFile) {
  test::BMPFile cut = {.width = 4000, .height = 4000, .bits = 24};  // With no pixels.
  const struct {
    std::string file;
    std::string error;
  } kCases[] = {
      {Write("cut.bmp", cut.Build()), "damaged data (ErrBadCompressedData, -8969)"},
      {Write("dangling.xml",
             {'<', 'e', 'm', 'b', 'e', 'd', ' ', 's', 'r', 'c', '=', '"', 'x', '"', '/', '>'}),
       "no such file (ErrFileNotFound, -43)"},
      {Write("text", {'h', 'i'}), "not a file that can be imported (ErrCannotImport, -2048)"},
  };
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
