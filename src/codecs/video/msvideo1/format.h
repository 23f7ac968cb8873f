// A frame is a little-endian code word for each block of 4 x 4 pixels, from the bottom left of the picture
// to the right and then upward. Colours follow their code word: palette indexes, or x-5-5-5 words.
//
// A code word that is followed by colours holds a flag for each pixel, bit 0 for the bottom left, which
// chooses the first colour of a pair when set. One pair serves the block; four serve its quadrants in the
// order bottom left, bottom right, top left, top right.
#pragma once

#include <cstdint>

namespace ferrolink::msvideo1 {

inline constexpr int kBlockSide = 4;

// Blocks along a side; a started one counts.
constexpr int BlocksOf(int pixels) { return (pixels + kBlockSide - 1) / kBlockSide; }

// The top bit sets skips and fills apart from flags.
inline constexpr uint16_t kCommandBit = 0x8000;

inline constexpr uint16_t kSkipCode = 0x8400;
inline constexpr uint16_t kSkipCountMask = 0x03FF;
constexpr bool IsSkip(uint16_t code) { return (code & ~kSkipCountMask) == kSkipCode; }

// Eight colours are announced by the code word in 8-bit frames, by the first colour in 16-bit ones.
inline constexpr uint16_t kFirstEightIndexesCode = 0x9000;
inline constexpr uint16_t kEightColorsBit = 0x8000;

inline constexpr int kLongestBlockBytes = 18;

}  // namespace ferrolink::msvideo1
