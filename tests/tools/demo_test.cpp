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

  // Three quarters of its way, the ball of the sprites scene flies back to its start high over the hill,
  // whose top is at row 192: it does not come back through it. Only the ball is so much redder than green
  // and blue.
  const test::Bytes sprites = test::ReadFile(folder / "demo" / "sprites" / "00004.png");
  rgb = stbi_load_from_memory(sprites.data(), static_cast<int>(sprites.size()), &width, &height, nullptr, 3);
  ASSERT_EQ(std::pair(width, height), std::pair(480, 270));
  int ball = 0, lowest = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* pixel = rgb + 3 * (y * width + x);
      if (pixel[0] <= 2 * pixel[1] || pixel[0] <= 2 * pixel[2]) continue;
      ++ball;
      lowest = y;
    }
  }
  stbi_image_free(rgb);
  EXPECT_GT(ball, 1000);  // A disc of radius 22 covers some 1500 pixels.
  EXPECT_LT(lowest, 192);
}

}  // namespace
}  // namespace ferrolink::cli
