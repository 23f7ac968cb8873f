/*
 * Writes a finished run of blocks as one op at the end of the output buffer, then moves the length
 * past it. The kind of the run picks the layout: a count alone, a count and a colour, a colour set
 * with packed pixel numbers, or whole pixels. Sets are first looked up in the caches that travel
 * with the output, so a known set costs one byte.
 */
#include "codecs/graphics/run_writer.h"

#include <algorithm>

#include "frame/pixel_rows.h"

namespace ferrolink::graphics {
namespace {

// These return the end of what they wrote.
uint8_t* WriteCount(const Run& run, uint8_t* out) {
  // The long form stores the count less one, so its byte reaches from 1 to 256: a run of 256 goes
  // out as 255.
  if (run.count <= kMaxShortCount) {
    *out++ = OpByte(run.kind, run.count);
  } else {
    *out++ = OpByte(run.kind) | kOpLongCount;
    *out++ = run.count - 1;
  }
  return out;
}

// Rows below the picture get the number 0.
template <int kColors>
ColorNumbers<kColors> NumberPixels(BlockPixels pixels, const ColorList& set, int present_rows) {
  __m128i numbers = _mm_setzero_si128();
  // Colour 0 needs no comparison, since a pixel that matches nothing keeps the number 0.
  for (int i = 1; i < kColors; ++i) {
    const __m128i matches = _mm_cmpeq_epi8(pixels, Replicate(set.colors[i]));
    // Spare entries count as 0, so an old colour left there cannot disturb a number. The live
    // colours must differ, as a pixel that matched entries 1 and 2 would get 3.
    numbers = _mm_or_si128(numbers, _mm_and_si128(matches, Replicate<uint8_t>(i < set.count ? i : 0)));
  }
  // Neighbours join into pairs, and pairs into rows, the left one above the right.
  constexpr int kBits = ColorNumbers<kColors>::kBits;
  const __m128i left = _mm_and_si128(numbers, Replicate<uint16_t>(0xFF));
  const __m128i pairs = _mm_or_si128(_mm_slli_epi16(left, kBits), _mm_srli_epi16(numbers, 8));
  // With two bits a number, the pixels 1, 2, 3, 0 make the pairs 6 and 12, and the row 6 * 16 + 12
  // = 108.
  const __m128i rows = _mm_madd_epi16(pairs, Replicate<uint32_t>(1 << 16 | 1 << 2 * kBits));
  const __m128i present = _mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), Replicate(present_rows));
  return std::bit_cast<ColorNumbers<kColors>>(_mm_and_si128(rows, present));
}

template <int kColors, auto kFind>
uint8_t* WriteNumbered(const Run& run, int present_rows, const RunOutput& output) {
  uint8_t* out = output.buffer + output.length;
  ColorList set = run.set;
  // The position passed is where the colours land on a miss, just behind the op byte.
  if (const auto entry = kFind(*output.caches, set, output.buffer, output.length + 1)) {
    *out++ = OpByte(run.kind, run.count) | kOpCachedSet;
    *out++ = *entry;
  } else {
    *out++ = OpByte(run.kind, run.count);
    out = std::copy_n(set.colors.begin(), kColors, out);
  }
  for (int i = 0; i < run.count; ++i, out += ColorNumbers<kColors>::kBytes) {
    NumberPixels<kColors>(run.blocks[i], set, present_rows).Store(out);
  }
  return out;
}

uint8_t* WriteRun(const Run& run, int present_rows, const RunOutput& output) {
  uint8_t* out = output.buffer + output.length;
  switch (run.kind) {
    case RunKind::kSkip:
    case RunKind::kRepeat:
    case RunKind::kPairRepeat: return WriteCount(run, out);
    case RunKind::kFill:
      out = WriteCount(run, out);
      *out++ = run.set.colors[0];
      return out;
    case RunKind::kTwoColor: return WriteNumbered<2, SMCFindPair>(run, present_rows, output);
    case RunKind::kFourColor: return WriteNumbered<4, SMCFindQuad>(run, present_rows, output);
    case RunKind::kEightColor: return WriteNumbered<8, SMCFindOctet>(run, present_rows, output);
    case RunKind::kSixteenColor:
      out = WriteCount(run, out);
      // Rows below the picture are not blanked here, but written as the block holds them.
      for (int i = 0; i < run.count; ++i, out += kBlockPixels) StoreVector(out, run.blocks[i]);
      return out;
    // Nothing is written, so the length stays as it was.
    case RunKind::kNone: break;
  }
  return out;
}

}  // namespace

void SMCFlushRun(const Run& run, int present_rows, RunOutput& output) {
  output.length = static_cast<uint32_t>(WriteRun(run, present_rows, output) - output.buffer);
}

}  // namespace ferrolink::graphics
