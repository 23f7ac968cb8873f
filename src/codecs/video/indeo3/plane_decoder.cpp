#include "codecs/video/indeo3/plane_decoder.h"

#include <algorithm>

namespace ferrolink::indeo3 {
namespace {

// Halving both sides of the largest plane down to the smallest cell takes fewer.
constexpr int kMaxPendingCells = 32;

enum class Prediction : uint8_t { kUndecided, kFromAbove, kFromReference };

struct Cell {
  int x, y, width, height;
  Prediction prediction;  // Undecided in the motion tree.
  MotionVector vector;
};

struct Walk {
  const Plane& plane;
  const Plane& reference;
  const BookChoice& books;
  Ancestry& ancestry;
  ByteReader in;
  ByteSpan vectors;
  int last_strip;  // Where it starts.

  uint8_t tree_byte = 0;
  int tree_bits = 0;  // Those not yet used.

  Cell pending[kMaxPendingCells];  // The second parts of splits.
  int pending_count = 0;
};

uint8_t ReadTreeCode(Walk& walk) {
  if (walk.tree_bits == 0) {
    walk.tree_byte = walk.in.Byte();
    walk.tree_bits = 8;
  }
  walk.tree_bits -= 2;
  return walk.tree_byte >> walk.tree_bits & 3;
}

// Near the middle, on a multiple of 8 where there is one.
constexpr int FirstPartOf(int side) { return side <= 8 ? 4 : (side + 8) / 16 * 8; }

// Makes `cell` its own first part. False when it is too small to have two.
bool Split(Walk& walk, Cell& cell, bool vertically) {
  const auto side = vertically ? &Cell::width : &Cell::height;
  if (cell.*side <= kCellUnit || walk.pending_count == kMaxPendingCells) return false;
  Cell& second = walk.pending[walk.pending_count++] = cell;
  cell.*side = FirstPartOf(cell.*side);
  second.*side -= cell.*side;
  (vertically ? second.x : second.y) += cell.*side;
  if (vertically && second.x >= walk.last_strip)
    second.width = std::min(second.width, walk.plane.width - second.x);
  return true;
}

bool ChoosePredictor(Walk& walk, Cell& cell, uint8_t code) {
  cell.prediction = code == kIntra ? Prediction::kFromAbove : Prediction::kFromReference;
  if (code == kIntra) return true;
  const size_t offset = walk.in.Byte() * sizeof(MotionVector);
  if (offset >= walk.vectors.size()) return false;
  cell.vector = LoadNative<MotionVector>(&walk.vectors[offset]);
  return true;
}

// The root is wider than most planes, so a leaf may reach past the right edge, or lie beyond it. False when
// its vector leads outside the reference and its border row.
bool FindSamples(const Walk& walk, const Cell& cell, CellSamples& samples) {
  const Plane& plane = walk.plane;
  const int left = std::min(cell.x, plane.width);
  const int width = std::clamp(cell.width, 0, plane.width - left);
  samples = {plane.At(left, cell.y), nullptr, plane.width, width, cell.height, cell.y == 0};
  if (cell.prediction == Prediction::kFromAbove) return true;

  const int x = left + cell.vector.horizontal, y = cell.y + cell.vector.vertical;
  if (x < 0 || x + width > plane.width || y < -1 || y + cell.height > plane.height) return false;
  samples.reference = walk.reference.At(x, y);
  walk.ancestry.reference = true;
  return true;
}

CellResult DecodeLeaf(Walk& walk, const Cell& cell, uint8_t code) {
  const uint8_t null_code = code == kNullCell ? ReadTreeCode(walk) : 0;
  if (null_code > kNullSkip) return CellResult::kEndOfPlane;
  CellSamples samples;
  if (!FindSamples(walk, cell, samples)) return CellResult::kDamaged;
  if (code == kVQCell) return DecodeVQCell(samples, walk.books, walk.in);
  if (null_code == kNullSkip && !samples.reference) return CellResult::kPartlyLeft;
  CopyCell(samples);
  return CellResult::kDone;
}

// Follows first parts down to a leaf.
CellResult DecodeFirstLeaf(Walk& walk, Cell cell) {
  for (;;) {
    const uint8_t code = ReadTreeCode(walk);
    if (code <= kSplitVertically) {
      if (!Split(walk, cell, code == kSplitVertically)) return CellResult::kDamaged;
    } else if (cell.prediction == Prediction::kUndecided) {
      if (!ChoosePredictor(walk, cell, code)) return CellResult::kDamaged;
    } else {
      return DecodeLeaf(walk, cell, code);
    }
  }
}

}  // namespace

ResultCode Indeo3DecodePlane(const Plane& plane, const Plane& reference, int strip_width, ByteSpan data,
                             const BookChoice& books, Ancestry& ancestry) {
  Walk walk = {plane, reference, books, ancestry, ByteReader(data)};
  const uint32_t vector_count = walk.in.Little32();
  if (vector_count > walk.in.Remaining() / sizeof(MotionVector)) return ErrBadCompressedData;
  walk.vectors = walk.in.Take(vector_count * sizeof(MotionVector));
  walk.last_strip = (plane.width - 1) / strip_width * strip_width;

  Cell& root = walk.pending[walk.pending_count++] = {0, 0, strip_width, plane.height};
  while (root.width < plane.width) root.width *= 2;

  while (walk.pending_count > 0) {
    const CellResult result = DecodeFirstLeaf(walk, walk.pending[--walk.pending_count]);
    if (result == CellResult::kDamaged || walk.in.RanShort()) return ErrBadCompressedData;
    if (result == CellResult::kNeedsTables) return ErrNotImplemented;
    if (result != CellResult::kDone) ancestry.own = true;
    if (result == CellResult::kEndOfPlane) break;
  }
  return ResultOK;
}

}  // namespace ferrolink::indeo3
