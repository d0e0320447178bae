#pragma once

// A PNG that washer --screenshot wrote, read back for checks: pixels by position (y from the
// top row), colours compared with a tolerance, and counts of colours. The test program
// defines STB_IMAGE_IMPLEMENTATION once before including this header.

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <string>

namespace engine::test {

using Rgb = std::array<int, 3>;

inline ::testing::AssertionResult Near(const Rgb& got, const Rgb& want, int tolerance) {
  for (size_t i = 0; i < 3; ++i) {
    if (std::abs(got[i] - want[i]) > tolerance) {
      return ::testing::AssertionFailure()
             << "got (" << got[0] << ", " << got[1] << ", " << got[2] << "), want (" << want[0]
             << ", " << want[1] << ", " << want[2] << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

class ScreenshotPicture {
 public:
  explicit ScreenshotPicture(const std::string& path)
      : _pixels(stbi_load(path.c_str(), &_width, &_height, &_channels, 3)) {}
  ~ScreenshotPicture() {
    if (_pixels) stbi_image_free(_pixels);
  }
  ScreenshotPicture(const ScreenshotPicture&) = delete;
  ScreenshotPicture& operator=(const ScreenshotPicture&) = delete;

  [[nodiscard]] bool Loaded() const { return _pixels != nullptr; }
  [[nodiscard]] int Width() const { return _width; }
  [[nodiscard]] int Height() const { return _height; }

  // The pixel at (x, y), y from the top; positions outside are clamped to the edge.
  [[nodiscard]] Rgb At(int x, int y) const {
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    const stbi_uc* p =
        _pixels +
        (static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 3;
    return {p[0], p[1], p[2]};
  }
  // Distinct colours on a grid of every step-th pixel: a blank picture has a handful.
  [[nodiscard]] size_t DistinctColours(int step = 3) const {
    std::set<int> colours;
    for (int y = 0; y < _height; y += step) {
      for (int x = 0; x < _width; x += step) {
        const Rgb c = At(x, y);
        colours.insert((c[0] << 16) | (c[1] << 8) | c[2]);
      }
    }
    return colours.size();
  }
  // Pixels within tolerance of a colour.
  [[nodiscard]] int PixelsNear(const Rgb& want, int tolerance) const {
    int count = 0;
    for (int y = 0; y < _height; ++y) {
      for (int x = 0; x < _width; ++x) {
        if (Near(At(x, y), want, tolerance)) ++count;
      }
    }
    return count;
  }

 private:
  int _width = 0;
  int _height = 0;
  int _channels = 0;
  stbi_uc* _pixels = nullptr;
};

}  // namespace engine::test
