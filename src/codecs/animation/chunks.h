// Finding the line data in a frame that is there whole or arrives in pieces.
#pragma once

#include "codecs/animation/format.h"
#include "frame/frame_data.h"

namespace ferrolink::animation {

// Consumes bytes whether they have been loaded or not.
inline ResultCode RLELoadData(FrameData& data, size_t count) { return data.Skip(count); }

struct ImageHeader {
  RLEChunkWord word;
  int first_line;
  int line_count;  // As the frame says it, which may be more than the picture has.
  int map_width;
};

// Checks the length of the chunk that comes next, and consumes nothing.
ResultCode PeekChunkWord(FrameData& data, RLEChunkWord& word);

// Leaves `data` as the line data of the image chunk, after any auxiliary chunks.
ResultCode ReadImageHeader(FrameData& data, int height, ImageHeader& header);

// Leaves `data` as the contents of the first image map atom, or else at the image chunk.
ResultCode FindImageMap(FrameData& data, bool& found);

}  // namespace ferrolink::animation
