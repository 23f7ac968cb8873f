/*
 * Draws a source picture onto a destination by walking the destination's pixels and finding the
 * source pixel under each centre. `Compose` first narrows the work to the area where source,
 * destination and clip can meet, then picks one of three ways by what the matrix does: move, scale
 * or more. Each way reads source colours and hands stretches of them to a `Painter`, which applies
 * the clip's shape and the transfer mode before writing. Plain moves may skip all that and copy
 * bytes.
 */
#include "host/imaging/compositor.h"

#include "host/arithmetic/real_matrix.h"
#include "host/arithmetic/rounding.h"
#include "host/imaging/pixel_rows.h"
#include "host/imaging/transfer.h"

namespace ferrolink::host {
namespace {

// Calls `use(from, to)` for each longest stretch between `first` and `end` of which `holds` is true.
template <class Holds, class Use>
void ForEachRun(int first, int end, Holds holds, Use use) {
  for (int from = first; from < end; ++from) {
    int to = from;
    while (to < end && holds(to)) ++to;
    if (to > from) use(from, to);
    // `to` is either the end or an index that `holds` has just refused, so the loop's own step may
    // pass it. `holds` thus runs once for each index, which suits `ComposeWarped`, whose test also
    // reads the pixel.
    from = to;
  }
}

struct Position {
  int x, y;
};

// Finds the source pixel under a destination pixel's centre.
class Locator {
 public:
  // The adjugate is the inverse times the determinant, and such a common factor cancels out in
  // homogeneous coordinates, so no division by the determinant is needed.
  explicit Locator(const Matrix3x3& matrix) : backward_(RealMatrix::Of(matrix).Adjugate()) {}

  // A centre on the edge between two pixels takes the first, in keeping with how rectangles are rounded.
  Position operator()(int x, int y) const {
    const RealPoint point = backward_.Map({x + 0.5, y + 0.5});
    return {PixelOf(point.x), PixelOf(point.y)};
  }

 private:
  static int PixelOf(double coordinate) {
    // Lies well outside 16-bit coordinates, so a bounded value still misses every rectangle, while
    // the cast to `int` below cannot overflow.
    constexpr double kBeyondAll = 0x20000;
    const double bounded = std::clamp(coordinate, -kBeyondAll, kBeyondAll);
    const int whole = static_cast<int>(bounded);
    // This is the ceiling less one: 2.5 gives 2, 3.0 gives 2, and -0.5, which the cast turns into
    // 0, gives -1.
    return whole < bounded ? whole : whole - 1;
  }

  RealMatrix backward_;
};

bool IsSingular(const Matrix3x3& matrix) { return RealMatrix::Of(matrix).Determinant() == 0; }

// Puts stretches of source colours into the destination, under the clip and in the transfer mode.
class Painter {
 public:
  // A rectangular clip needs no test for each pixel, since `Compose` has already cut the area to
  // the clip's bounds.
  Painter(const PixelView& destination, const Composition& how, PixelFormat source_format)
      : mask_(how.clip && !how.clip->IsRectangle() ? how.clip : nullptr),
        transfer_(how.mode, how.color, source_format),
        reader_(destination),
        writer_(destination, how.mode & kModeDitherFlag) {}

  void Paint(int left, int y, std::span<const Argb> colors) {
    if (!mask_ && !transfer_.Skips()) return Put(left, y, colors);
    const auto shows = [&](int i) {
      return (!mask_ || mask_->Contains(left + i, y)) && !(transfer_.Skips() && transfer_.Skips(colors[i]));
    };
    ForEachRun(0, static_cast<int>(colors.size()), shows,
               [&](int from, int to) { Put(left + from, y, colors.subspan(from, to - from)); });
  }

 private:
  void Put(int x, int y, std::span<const Argb> colors) {
    if (!transfer_.Mixes()) return writer_.Write(x, y, colors);
    mixed_.resize(colors.size());
    reader_.Read(x, y, mixed_);
    // `mixed_` goes in with the destination's colours and comes out with the results to write.
    transfer_.Mix(colors, mixed_);
    writer_.Write(x, y, mixed_);
  }

  const Region* mask_;
  Transfer transfer_;
  RowReader reader_;
  RowWriter writer_;
  std::vector<Argb> mixed_;
};

// One call of `Compose`.
struct Job {
  const PixelView& source;
  const PixelView& destination;
  const Composition& how;
  Rect16 from;  // Within the source.
  Rect16 area;  // Within the destination and the clip's bounds; not all of it need be covered.
  Locator locate;
};

// The bit at which a column starts in its row.
int BitOf(const PixelView& view, int x) { return (x - view.bounds.left) * PixelSizeOfFormat(view.format); }

// Indexes can be moved as they are where both tables give the same colours. An opaque 32-bit
// source is refused, because a byte copy would carry its fourth byte over unchanged.
bool SameBitsSameColors(const PixelView& source, const PixelView& destination) {
  if (IsIndexed(source.format)) return source.IndexColors() == destination.IndexColors();
  return source.format == destination.format && !(source.opaque && PixelSizeOfFormat(source.format) == 32);
}

// Whether rows that are merely moved can go as bytes, which is quicker and keeps indexes and chroma exactly.
bool CanCopyBytes(const Job& job, int source_left) {
  const bool pairs = IsPacked422(job.source.format);
  // Packed 4:2:2 pixels share chroma in pairs of 32 bits, so a copy must begin and end between
  // pairs: at 16 bits a pixel, column 3 starts at bit 48 and does not qualify.
  const int alignment = pairs ? 32 : 8;
  return Transfer(job.how.mode, {}, job.source.format).Copies() &&
         (!job.how.clip || job.how.clip->IsRectangle()) && BitOf(job.source, source_left) % alignment == 0 &&
         BitOf(job.destination, job.area.left) % alignment == 0 && (!pairs || job.area.Width() % 2 == 0) &&
         SameBitsSameColors(job.source, job.destination);
}

void CopyBytesOfRows(const Job& job, Position first) {
  const int bits = job.area.Width() * PixelSizeOfFormat(job.source.format);
  const int whole_bytes = bits / 8;
  // A 1-bit row of 5 pixels has no whole byte and keeps 0xFF >> 5 = 0x07, the low three bits; the
  // upper five come from the source.
  const uint8_t kept_bits = 0xFF >> bits % 8;  // Of the byte in which a row ends.
  for (int row = 0; row < job.area.Height(); ++row) {
    const uint8_t* from = job.source.Row(first.y + row) + BitOf(job.source, first.x) / 8;
    uint8_t* to = job.destination.Row(job.area.top + row) + BitOf(job.destination, job.area.left) / 8;
    std::memcpy(to, from, whole_bytes);
    if (bits % 8 != 0) to[whole_bytes] = (to[whole_bytes] & kept_bits) | (from[whole_bytes] & ~kept_bits);
  }
}

void ComposeMoved(const Job& job) {
  // One corner is enough, since each step in the destination is the same step in the source. The
  // area is exact for a move, so no pixel is tested against `from`.
  const Position first = job.locate(job.area.left, job.area.top);
  if (CanCopyBytes(job, first.x)) return CopyBytesOfRows(job, first);
  const RowReader reader(job.source);
  Painter painter(job.destination, job.how, job.source.format);
  std::vector<Argb> colors(job.area.Width());
  for (int row = 0; row < job.area.Height(); ++row) {
    reader.Read(first.x, first.y + row, colors);
    painter.Paint(job.area.left, job.area.top + row, colors);
  }
}

// Without rotation, every row takes the same columns.
void ComposeScaled(const Job& job) {
  std::vector<int> columns;
  int left = 0;
  for (int x = job.area.left; x < job.area.right; ++x) {
    const int column = job.locate(x, 0).x;
    if (!Contains(job.from, column, job.from.top)) continue;
    // Scaling keeps or reverses the order of columns, so those inside the source lie side by side,
    // and `left` with a count describes them.
    if (columns.empty()) left = x;
    columns.push_back(column - job.from.left);
  }
  const RowReader reader(job.source);
  Painter painter(job.destination, job.how, job.source.format);
  std::vector<Argb> source_row(job.from.Width()), colors(columns.size());
  std::optional<int> last_row;
  for (int y = job.area.top; y < job.area.bottom && !columns.empty(); ++y) {
    const int row = job.locate(0, y).y;
    if (!Contains(job.from, job.from.left, row)) continue;
    // When enlarging, neighbouring rows often share a source row that `colors` still holds; at
    // three times the height, each is read once for three rows.
    if (std::exchange(last_row, row) != row) {
      reader.Read(job.from.left, row, source_row);
      for (size_t i = 0; i < columns.size(); ++i) colors[i] = source_row[columns[i]];
    }
    painter.Paint(left, y, colors);
  }
}

void ComposeWarped(const Job& job) {
  const RowReader reader(job.source);
  Painter painter(job.destination, job.how, job.source.format);
  std::vector<Argb> colors(job.area.Width());
  for (int y = job.area.top; y < job.area.bottom; ++y) {
    // Stores the colour as well as answering, so a run's colours are complete by the time it is
    // painted. The area is just a box around the turned picture, hence a test at each pixel.
    const auto sample = [&](int i) {
      const Position at = job.locate(job.area.left + i, y);
      if (!Contains(job.from, at.x, at.y)) return false;
      reader.Read(at.x, at.y, {&colors[i], 1});
      return true;
    };
    ForEachRun(0, job.area.Width(), sample, [&](int from, int to) {
      painter.Paint(job.area.left + from, y, std::span(colors).subspan(from, to - from));
    });
  }
}

// Exact for a moved rectangle. Otherwise rounding may leave out a pixel on each side, which is added.
Rect16 CoveredArea(const Matrix3x3& matrix, Rect16 rect) {
  TransformRectBy(&matrix, &rect, nullptr);
  if (ClassifyMatrix(&matrix) <= kMatrixTranslate) return rect;
  return {Saturate<int16_t>(rect.top - 1), Saturate<int16_t>(rect.left - 1),
          Saturate<int16_t>(rect.bottom + 1), Saturate<int16_t>(rect.right + 1)};
}

}  // namespace

void Compose(const PixelView& source, const PixelView& destination, const Composition& how) {
  const Rect16 from = Intersection(how.source_rect.value_or(source.bounds), source.bounds);
  // Without an inverse there is no way from a destination pixel back to a source pixel, so nothing
  // is drawn.
  if (from.Empty() || IsSingular(how.matrix)) return;
  Rect16 area = Intersection(CoveredArea(how.matrix, from), destination.bounds);
  if (how.clip) area = Intersection(area, how.clip->Bounds());
  if (area.Empty()) return;

  const Job job = {source, destination, how, from, area, Locator(how.matrix)};
  const MatrixClass kind = ClassifyMatrix(&how.matrix);
  if (kind <= kMatrixTranslate) return ComposeMoved(job);
  if (kind <= kMatrixScaleTranslate) return ComposeScaled(job);
  ComposeWarped(job);
}

std::optional<Point16> SourcePixelAt(const Matrix3x3& matrix, Rect16 source_rect, Point16 point) {
  if (IsSingular(matrix)) return std::nullopt;
  const Position at = Locator(matrix)(point.h, point.v);
  if (!Contains(source_rect, at.x, at.y)) return std::nullopt;
  // `Point16` takes the vertical coordinate first. The casts lose nothing, as both values lie
  // within a 16-bit rectangle.
  return Point16{static_cast<int16_t>(at.y), static_cast<int16_t>(at.x)};
}

void Fill(const PixelView& destination, Rect16 rect, Argb color) {
  const Rect16 area = Intersection(rect, destination.bounds);
  const std::vector<Argb> colors(area.Width(), color);
  RowWriter writer(destination);
  for (int y = area.top; y < area.bottom; ++y) writer.Write(area.left, y, colors);
}

}  // namespace ferrolink::host
