#include "codecs/graphics/row_encoder.h"

#include <algorithm>

#include "frame/pixel_rows.h"

namespace ferrolink::graphics {
namespace {

constexpr unsigned kAllPixels = 0xFFFF;

// One bit for each pixel.
unsigned EqualPixels(BlockPixels a, BlockPixels b) { return _mm_movemask_epi8(_mm_cmpeq_epi8(a, b)); }

// What lies outside the picture becomes the block's first pixel, and so adds no colour.
BlockPixels LoadBlock(SourceLines lines, int x, int columns, int rows) {
  const auto line = [&](int y) { return lines.first + y * lines.row_bytes + x; };
  if (columns == kBlockSide && rows == kBlockSide) [[likely]] {
    const auto word = [&](int y) { return LoadNative<int32_t>(line(y)); };
    return _mm_setr_epi32(word(0), word(1), word(2), word(3));
  }
  uint8_t pixels[kBlockSide][kBlockSide];
  StoreVector(pixels, Replicate(*line(0)));
  for (int y = 0; y < rows; ++y) std::copy_n(line(y), columns, pixels[y]);
  return LoadVector(pixels);
}

// Lists the block's colours in the order of their first pixels, as far as a set can hold them, and answers
// the kind that codes so many.
RunKind CountColors(BlockPixels block, ColorList& list) {
  const auto pixels = std::bit_cast<std::array<uint8_t, kBlockPixels>>(block);
  int count = 0;
  unsigned unlisted = kAllPixels;
  for (; unlisted != 0 && count < kMaxSetColors; ++count) {
    const uint8_t color = pixels[std::countr_zero(unlisted)];
    list.colors[count] = color;
    unlisted &= ~EqualPixels(block, Replicate(color));
  }
  list.count = count;
  if (unlisted != 0) return RunKind::kSixteenColor;
  if (count <= 2) return count == 1 ? RunKind::kFill : RunKind::kTwoColor;
  return count <= 4 ? RunKind::kFourColor : RunKind::kEightColor;
}

// Adds the colours that the set lacks. When they pass the limit the answer is false, and none is counted.
bool SMCMergeColors(ColorList& set, const ColorList& added, int limit) {
  const __m128i held = Replicate(set.colors);
  const unsigned counted = (1u << set.count) - 1;
  int count = set.count;
  for (int i = 0; i < added.count; ++i) {
    if (EqualPixels(held, Replicate(added.colors[i])) & counted) continue;
    if (count == limit) return false;
    set.colors[count++] = added.colors[i];
  }
  set.count = count;
  return true;
}

// Whether a run can have a block of its own kind with these colours.
bool TakesColors(Run& run, const ColorList& colors) {
  switch (run.kind) {
    case RunKind::kFill: return run.set.colors[0] == colors.colors[0];
    case RunKind::kTwoColor: return SMCMergeColors(run.set, colors, 2);
    case RunKind::kFourColor: return SMCMergeColors(run.set, colors, 4);
    case RunKind::kEightColor: return SMCMergeColors(run.set, colors, 8);
    default: return true;
  }
}

struct RowEncoder {
  const SourceRow& row;
  FrameTally& tally;
  RunOutput& output;
  size_t limit;  // The length of output that the row must not pass.
  Run run;
  BlockPixels left_block;

  void Encode() {
    run.kind = RunKind::kNone;
    int x = 0;
    for (; x + kBlockSide <= row.width; x += kBlockSide) AddBlock(x, kBlockSide);
    if (x < row.width) AddBlock(x, row.width - x);
    SMCFlushRun(run, row.present_rows, output);
  }

  // A block that the picture's right edge cuts is a run of its own.
  void AddBlock(int x, int columns) {
    const BlockPixels block = LoadBlock(row.pixels, x, columns, row.present_rows);
    const bool whole = columns == kBlockSide;
    const RunKind kind = Unchanged(block, x, columns) ? Skipped() : Classify(block, whole);
    const bool joins = kind == run.kind && run.count < MaxCount(kind) &&
                       (whole ? TakesColors(run, tally.block_colors) : NoRoomForAnotherOp());
    if (!joins) StartRun(kind);
    if (kind >= RunKind::kTwoColor) run.blocks[run.count] = block;
    ++run.count;
    left_block = block;
  }

  bool Unchanged(BlockPixels block, int x, int columns) const {
    return row.previous.first &&
           EqualPixels(block, LoadBlock(row.previous, x, columns, row.present_rows)) == kAllPixels;
  }

  RunKind Skipped() {
    tally.header_flags &= ~kHeaderNoSkips;
    ++tally.skipped_blocks;
    return RunKind::kSkip;
  }

  // A skipped block is never repeated: the destination may show something else there.
  RunKind Classify(BlockPixels block, bool whole) {
    const RunKind kind = CountColors(block, tally.block_colors);
    const bool may_repeat =
        whole && kind != RunKind::kFill && run.kind != RunKind::kNone && run.kind != RunKind::kSkip;
    if (!may_repeat || EqualPixels(block, left_block) != kAllPixels) return kind;
    tally.header_flags &= ~kHeaderNoRepeats;
    return RunKind::kRepeat;
  }

  // The worst case allows no op byte for the cut block of a row that is sixteen-colour blocks throughout.
  bool NoRoomForAnotherOp() const {
    return run.kind == RunKind::kSixteenColor &&
           output.length + 1 + run.count * kBlockPixels + kMaxBlockBytes > limit;
  }

  void StartRun(RunKind kind) {
    SMCFlushRun(run, row.present_rows, output);
    run.kind = kind;
    run.count = 0;
    run.set = tally.block_colors;
  }
};

}  // namespace

void CompressRow(const SourceRow& row, FrameTally& tally, RunOutput& output) {
  RowEncoder{row, tally, output, output.length + WorstCaseRowBytes(BlocksFor(row.width))}.Encode();
}

}  // namespace ferrolink::graphics
