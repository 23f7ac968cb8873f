#include <gmock/gmock.h>
#include <stb_image.h>

#include "tests/support/files.h"
#include "tests/tools/run_command.h"

namespace ferrolink::cli {
namespace {

TEST(DemoCommand, WritesAFolderOfPicturesForEachScene) {
  const test::TemporaryFolder folder;
  const Outcome outcome = RunCommand({"demo", "-o", (folder / "demo").string()});
  ASSERT_EQ(outcome.status, kExitSuccess) << outcome.errors;

  const test::Bytes png = test::ReadFile(folder / "demo" / "curves" / "00001.png");
  int width = 0, height = 0;
  uint8_t* rgb = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, nullptr, 3);
  ASSERT_EQ(std::pair(width, height), std::pair(1200, 675));
  const uint8_t* sun = rgb + 3 * (338 * width + 742);
  EXPECT_EQ(test::Bytes(sun, sun + 3), (test::Bytes{0xFF, 0xF4, 0xD0}));
  stbi_image_free(rgb);

  // Every other scene has its five pictures. The middle of a push shows the day on the left, the night on
  // the right.
  for (const char* scene : {"sprites", "crossfade", "push", "slide"}) {
    for (const char* picture : {"00001.png", "00005.png"}) {
      EXPECT_TRUE(std::filesystem::is_regular_file(folder / "demo" / scene / picture)) << scene << picture;
    }
  }
  const test::Bytes push = test::ReadFile(folder / "demo" / "push" / "00003.png");
  rgb = stbi_load_from_memory(push.data(), static_cast<int>(push.size()), &width, &height, nullptr, 3);
  ASSERT_EQ(std::pair(width, height), std::pair(640, 360));
  EXPECT_GT(rgb[3 * 10 + 2], 0xC0);            // Blue day sky.
  EXPECT_LT(rgb[3 * (width - 10) + 2], 0x60);  // Dark night sky.
  stbi_image_free(rgb);
}

}  // namespace
}  // namespace ferrolink::cli
