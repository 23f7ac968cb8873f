// The typical Huffman tables of the JPEG standard, for Motion-JPEG frames that leave them out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ferrolink::avi {

// The body of a define-Huffman-table segment without its marker: its 2-byte length, then the DC luminance,
// DC chrominance, AC luminance and AC chrominance tables, each {class and id, 16 code-length counts,
// symbols}.
inline constexpr size_t kTypicalHuffmanSegmentBytes = 418;
extern const std::array<uint8_t, kTypicalHuffmanSegmentBytes> kTypicalHuffmanSegment;

}  // namespace ferrolink::avi
