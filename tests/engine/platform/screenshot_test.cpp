// PNG screenshots: written as given, top row first; failures say which file and why.

#include "engine/platform/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace engine::test {
namespace {

// Checks WritePng from both sides: a tiny picture is written and decoded again with stb_image, and
// two impossible requests must return errors that contain the path.
TEST(ScreenshotTest, WritesRowsTopFirst) {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / "washer_screenshot_test" / "shot.png";
  std::vector<uint8_t> rgba = {255, 0, 0,   255, 0,   255, 0,   255,   // top row: red, green
                               0,   0, 255, 255, 255, 255, 255, 255};  // bottom row: blue, white
  // Nothing here creates the folder, so WritePng has to make it when it is absent.
  ASSERT_TRUE(WritePng(path, 2, 2, rgba).ok());
  int width = 0, height = 0, channels = 0;
  stbi_uc* read = stbi_load(path.string().c_str(), &width, &height, &channels, 4);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 2);
  // 2 x 2 pixels of 4 channels make 16 bytes; four distinct colours expose swapped rows or
  // columns.
  EXPECT_EQ(std::vector<uint8_t>(read, read + 16), rgba);
  stbi_image_free(read);
  std::filesystem::remove_all(path.parent_path());
}

TEST(ScreenshotTest, FailuresNameTheFile) {
  auto empty = WritePng("/tmp/never.png", 0, 0, {});
  ASSERT_FALSE(empty.ok());
  EXPECT_NE(empty.error().find("/tmp/never.png"), std::string::npos);
  // Folders cannot be created under /proc, even by root.
  auto unwritable = WritePng("/proc/no/such/dir/shot.png", 1, 1, {0, 0, 0, 255});
  ASSERT_FALSE(unwritable.ok());
  EXPECT_NE(unwritable.error().find("shot.png"), std::string::npos);
}

}  // namespace
}  // namespace engine::test
