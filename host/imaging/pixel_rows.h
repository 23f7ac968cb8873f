// Conversion between every pixel format and `Argb`, a piece of a row at a time. The piece lies within the
// view's bounds. 4:2:2 is at full range.
#pragma once

#include <array>
#include <optional>

#include "host/imaging/color_matcher.h"

namespace ferrolink::host {

class RowReader {
 public:
  explicit RowReader(const PixelView& view);

  void Read(int x, int y, std::span<Argb> colors) const;

 private:
  PixelView view_;
  std::array<Argb, kMaxColors> index_colors_;
};

class RowWriter {
 public:
  // Only an indexed format is ever dithered.
  explicit RowWriter(const PixelView& view, bool dither = false);

  void Write(int x, int y, std::span<const Argb> colors);

 private:
  void WriteIndexes(int column, int y, std::span<const Argb> colors);

  PixelView view_;
  bool dither_;
  std::optional<ColorMatcher> matcher_;
};

// A view's rows as red, green and blue bytes, one row at a time, so that nothing of the size of the picture
// is made for them.
class RGBRows {
 public:
  explicit RGBRows(const PixelView& view);

  // Three bytes a pixel, without gaps; until the next call.
  std::span<const uint8_t> Row(int y);

 private:
  Rect16 bounds_;
  RowReader reader_;
  std::vector<Argb> colors_;
  std::vector<uint8_t> rgb_;
  RowWriter writer_;
};

}  // namespace ferrolink::host
