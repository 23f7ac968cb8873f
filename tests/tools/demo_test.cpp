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
}

}  // namespace
}  // namespace ferrolink::cli
