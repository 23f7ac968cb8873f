// Deciding, block by block, which run a block belongs to.
#pragma once

#include "codecs/graphics/run_writer.h"

namespace ferrolink::graphics {

// Lines of indexes, from the first one of a block row.
struct SourceLines {
  const uint8_t* first;
  ptrdiff_t row_bytes;
};

struct SourceRow {
  SourceLines pixels;
  SourceLines previous;  // Without pixels for a key frame.
  int width;
  int present_rows;  // Fewer than four where the picture ends.
};

// What the rows of a frame hand on to one another.
struct FrameTally {
  uint32_t header_flags;
  uint32_t skipped_blocks;

  // Of the last block counted. Its spare bytes are older colours, or the zeros that a frame starts with.
  ColorList block_colors;
};

// Appends at most `WorstCaseRowBytes`, and reads no pixel outside the picture.
void CompressRow(const SourceRow& row, FrameTally& tally, RunOutput& output);

}  // namespace ferrolink::graphics
