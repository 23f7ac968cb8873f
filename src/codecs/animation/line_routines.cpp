/*
 * Chooses the routine that draws line data for a given transfer mode, destination format, depth
 * and set of options, and marks in a bitmap which pixels the lines write. Each routine is one
 * instance of `DrawLines`, and the tables arrange them by source (rows) and destination format
 * (columns). `RLEPickLineRoutine` finds the row first, then `MemberFor` finds the column; a null
 * entry means that the combination cannot be drawn. Marking does not use the tables:
 * `ChangeMarker` is a visitor that `WalkLines` calls for each literal and run.
 */
#include "codecs/animation/line_routines.h"

#include "codecs/animation/painters.h"

namespace ferrolink::animation {
namespace {

// These three fix the blend mode and leave the format open, so that the alpha rows below can name
// their painters by format alone.
template <class Format>
using Straight = Blended<kModeStraightAlpha, Format>;
template <class Format>
using OverWhite = Blended<kModePremulWhiteAlpha, Format>;
template <class Format>
using OverBlack = Blended<kModePremulBlackAlpha, Format>;

// A row of the family has a member for each of these formats, then the dithering one for 8 bits.
constexpr PixelFormat kColumns[] = {kFormatB555, kFormatL555, kFormatL565, kFormatARGB,
                                    kFormatBGRA, kFormatABGR, kFormatRGBA, kFormatIndexed8};
// The column behind the last format, here 8. It has no entry in `kColumns`, so a search by format
// cannot lead to it.
constexpr size_t kDitherColumn = std::size(kColumns);
using Row = std::array<RLELineRoutine, kDitherColumn + 1>;

// clang-format off
constexpr RLELineRoutine RLEDecode1         = DrawLines<Unit1, AsStored, Trimmed>;
// Serves the depths 2 and 4 as well as 8, whenever the indexes are neither turned into colours nor
// remapped.
constexpr RLELineRoutine RLEDecodeSameDepth = DrawLines<Unit8, AsStored, Trimmed>;
constexpr RLELineRoutine RLEDecode8Remap    = DrawLines<Unit8, Remapped, Trimmed>;

constexpr RLELineRoutine RLEDraw8To16   = DrawLines<Unit8, To16, Trimmed>;
constexpr RLELineRoutine RLEDraw8ToL555 = DrawLines<Unit8, ToL555, Trimmed>;
constexpr RLELineRoutine RLEDraw8ToL565 = DrawLines<Unit8, ToL565, Trimmed>;
constexpr RLELineRoutine RLEDraw8To32   = DrawLines<Unit8, To32, Trimmed>;
constexpr RLELineRoutine RLEDraw8ToBGRA = DrawLines<Unit8, ToBGRA, Trimmed>;
constexpr RLELineRoutine RLEDraw8ToABGR = DrawLines<Unit8, ToABGR, Trimmed>;
constexpr RLELineRoutine RLEDraw8ToRGBA = DrawLines<Unit8, ToRGBA, Trimmed>;
// The last two columns are left out and so are null. `PickForIndexes` relies on that: a null for
// `kFormatIndexed8` sends it on to the routines that write indexes.
constexpr Row kFrom8 = {
    RLEDraw8To16, RLEDraw8ToL555, RLEDraw8ToL565, RLEDraw8To32, RLEDraw8ToBGRA, RLEDraw8ToABGR,
    RLEDraw8ToRGBA};

constexpr RLELineRoutine RLEDraw16To16      = DrawLines<Unit16, To16, Plain>;
constexpr RLELineRoutine RLEDraw16ToL555    = DrawLines<Unit16, ToL555, Plain>;
constexpr RLELineRoutine RLEDraw16ToL565    = DrawLines<Unit16, ToL565, Plain>;
constexpr RLELineRoutine RLEDraw16To32      = DrawLines<Unit16, To32, Plain>;
constexpr RLELineRoutine RLEDraw16ToBGRA    = DrawLines<Unit16, ToBGRA, Plain>;
constexpr RLELineRoutine RLEDraw16ToABGR    = DrawLines<Unit16, ToABGR, Plain>;
constexpr RLELineRoutine RLEDraw16ToRGBA    = DrawLines<Unit16, ToRGBA, Plain>;
constexpr RLELineRoutine RLEDraw16To8       = DrawLines<Unit16, To8, Plain>;
constexpr RLELineRoutine RLEDraw16To8Dither = DrawLines<Unit16, To8Dithered, Plain>;
// The order must be that of `kColumns`, with the dithering member last. All entries have the same
// type, so the compiler would accept two that are swapped, and the picture would come out in the
// wrong format.
constexpr Row kFrom16 = {
    RLEDraw16To16, RLEDraw16ToL555, RLEDraw16ToL565, RLEDraw16To32, RLEDraw16ToBGRA, RLEDraw16ToABGR,
    RLEDraw16ToRGBA, RLEDraw16To8, RLEDraw16To8Dither};

constexpr RLELineRoutine RLEDraw16To16Double      = DrawLines<Unit16, To16, Doubled>;
constexpr RLELineRoutine RLEDraw16ToL555Double    = DrawLines<Unit16, ToL555, Doubled>;
constexpr RLELineRoutine RLEDraw16ToL565Double    = DrawLines<Unit16, ToL565, Doubled>;
constexpr RLELineRoutine RLEDraw16To32Double      = DrawLines<Unit16, To32, Doubled>;
constexpr RLELineRoutine RLEDraw16ToBGRADouble    = DrawLines<Unit16, ToBGRA, Doubled>;
constexpr RLELineRoutine RLEDraw16ToABGRDouble    = DrawLines<Unit16, ToABGR, Doubled>;
constexpr RLELineRoutine RLEDraw16ToRGBADouble    = DrawLines<Unit16, ToRGBA, Doubled>;
constexpr RLELineRoutine RLEDraw16To8Double       = DrawLines<Unit16, To8, Doubled>;
constexpr RLELineRoutine RLEDraw16To8DoubleDither = DrawLines<Unit16, To8Dithered, Doubled>;
// The members draw at double size, so `RLEPickLineRoutine` has to report a scale of 2 whenever it
// takes one from here.
constexpr Row kFrom16Double = {
    RLEDraw16To16Double, RLEDraw16ToL555Double, RLEDraw16ToL565Double, RLEDraw16To32Double,
    RLEDraw16ToBGRADouble, RLEDraw16ToABGRDouble, RLEDraw16ToRGBADouble, RLEDraw16To8Double,
    RLEDraw16To8DoubleDither};

constexpr RLELineRoutine RLEDraw16To16Mask      = DrawLines<Unit16, To16, Masked>;
constexpr RLELineRoutine RLEDraw16ToL555Mask    = DrawLines<Unit16, ToL555, Masked>;
constexpr RLELineRoutine RLEDraw16ToL565Mask    = DrawLines<Unit16, ToL565, Masked>;
constexpr RLELineRoutine RLEDraw16To32Mask      = DrawLines<Unit16, To32, Masked>;
constexpr RLELineRoutine RLEDraw16ToBGRAMask    = DrawLines<Unit16, ToBGRA, Masked>;
constexpr RLELineRoutine RLEDraw16ToABGRMask    = DrawLines<Unit16, ToABGR, Masked>;
constexpr RLELineRoutine RLEDraw16ToRGBAMask    = DrawLines<Unit16, ToRGBA, Masked>;
constexpr RLELineRoutine RLEDraw16To8Mask       = DrawLines<Unit16, To8, Masked>;
constexpr RLELineRoutine RLEDraw16To8MaskDither = DrawLines<Unit16, To8Dithered, Masked>;
// The only masked row: `ColorRow` uses it for depth 16 at single size and nowhere else.
constexpr Row kFrom16Mask = {
    RLEDraw16To16Mask, RLEDraw16ToL555Mask, RLEDraw16ToL565Mask, RLEDraw16To32Mask, RLEDraw16ToBGRAMask,
    RLEDraw16ToABGRMask, RLEDraw16ToRGBAMask, RLEDraw16To8Mask, RLEDraw16To8MaskDither};

constexpr RLELineRoutine RLEDraw24To16      = DrawLines<Unit24, To16, Plain>;
constexpr RLELineRoutine RLEDraw24ToL555    = DrawLines<Unit24, ToL555, Plain>;
constexpr RLELineRoutine RLEDraw24ToL565    = DrawLines<Unit24, ToL565, Plain>;
constexpr RLELineRoutine RLEDraw24To32      = DrawLines<Unit24, To32, Plain>;
constexpr RLELineRoutine RLEDraw24ToBGRA    = DrawLines<Unit24, ToBGRA, Plain>;
constexpr RLELineRoutine RLEDraw24ToABGR    = DrawLines<Unit24, ToABGR, Plain>;
constexpr RLELineRoutine RLEDraw24ToRGBA    = DrawLines<Unit24, ToRGBA, Plain>;
constexpr RLELineRoutine RLEDraw24To8       = DrawLines<Unit24, To8, Plain>;
constexpr RLELineRoutine RLEDraw24To8Dither = DrawLines<Unit24, To8Dithered, Plain>;
// Has an entry in each column, like the row for 16, so every format in `kColumns` can be reached
// from depth 24 too.
constexpr Row kFrom24 = {
    RLEDraw24To16, RLEDraw24ToL555, RLEDraw24ToL565, RLEDraw24To32, RLEDraw24ToBGRA, RLEDraw24ToABGR,
    RLEDraw24ToRGBA, RLEDraw24To8, RLEDraw24To8Dither};

constexpr RLELineRoutine RLEDraw24To16Double      = DrawLines<Unit24, To16, Doubled>;
constexpr RLELineRoutine RLEDraw24ToL555Double    = DrawLines<Unit24, ToL555, Doubled>;
constexpr RLELineRoutine RLEDraw24ToL565Double    = DrawLines<Unit24, ToL565, Doubled>;
constexpr RLELineRoutine RLEDraw24To32Double      = DrawLines<Unit24, To32, Doubled>;
constexpr RLELineRoutine RLEDraw24ToBGRADouble    = DrawLines<Unit24, ToBGRA, Doubled>;
constexpr RLELineRoutine RLEDraw24ToABGRDouble    = DrawLines<Unit24, ToABGR, Doubled>;
constexpr RLELineRoutine RLEDraw24ToRGBADouble    = DrawLines<Unit24, ToRGBA, Doubled>;
constexpr RLELineRoutine RLEDraw24To8Double       = DrawLines<Unit24, To8, Doubled>;
constexpr RLELineRoutine RLEDraw24To8DoubleDither = DrawLines<Unit24, To8Dithered, Doubled>;
constexpr Row kFrom24Double = {
    RLEDraw24To16Double, RLEDraw24ToL555Double, RLEDraw24ToL565Double, RLEDraw24To32Double,
    RLEDraw24ToBGRADouble, RLEDraw24ToABGRDouble, RLEDraw24ToRGBADouble, RLEDraw24To8Double,
    RLEDraw24To8DoubleDither};

constexpr RLELineRoutine RLEDraw32To32   = DrawLines<Unit32, To32, Plain>;
constexpr RLELineRoutine RLEDraw32ToBGRA = DrawLines<Unit32, ToBGRA, Plain>;
constexpr RLELineRoutine RLEDraw32ToABGR = DrawLines<Unit32, ToABGR, Plain>;
constexpr RLELineRoutine RLEDraw32ToRGBA = DrawLines<Unit32, ToRGBA, Plain>;
// The nulls hold the places of the 16-bit formats, so that `kFormatARGB` stays at index 3. The two
// columns for 8 bits are null as well because they are left out.
constexpr Row kFrom32 = {
    nullptr, nullptr, nullptr, RLEDraw32To32, RLEDraw32ToBGRA, RLEDraw32ToABGR, RLEDraw32ToRGBA};

constexpr RLELineRoutine RLEDraw32To32Double   = DrawLines<Unit32, To32, Doubled>;
constexpr RLELineRoutine RLEDraw32ToBGRADouble = DrawLines<Unit32, ToBGRA, Doubled>;
constexpr RLELineRoutine RLEDraw32ToABGRDouble = DrawLines<Unit32, ToABGR, Doubled>;
constexpr RLELineRoutine RLEDraw32ToRGBADouble = DrawLines<Unit32, ToRGBA, Doubled>;
constexpr Row kFrom32Double = {
    nullptr, nullptr, nullptr, RLEDraw32To32Double, RLEDraw32ToBGRADouble, RLEDraw32ToABGRDouble,
    RLEDraw32ToRGBADouble};

constexpr RLELineRoutine RLEDrawStraightAlphaTo16   = DrawLines<Unit32, Straight<To16>, Plain>;
constexpr RLELineRoutine RLEDrawStraightAlphaToL555 = DrawLines<Unit32, Straight<ToL555>, Plain>;
constexpr RLELineRoutine RLEDrawStraightAlphaToL565 = DrawLines<Unit32, Straight<ToL565>, Plain>;
constexpr RLELineRoutine RLEDrawStraightAlphaTo32   = DrawLines<Unit32, Straight<To32>, Plain>;
constexpr RLELineRoutine RLEDrawStraightAlphaToBGRA = DrawLines<Unit32, Straight<ToBGRA>, Plain>;
constexpr RLELineRoutine RLEDrawStraightAlphaToABGR = DrawLines<Unit32, Straight<ToABGR>, Plain>;
constexpr RLELineRoutine RLEDrawStraightAlphaToRGBA = DrawLines<Unit32, Straight<ToRGBA>, Plain>;
// Unlike the premultiplied modes, straight alpha can also be drawn to the three 16-bit formats.
// The columns for 8 bits are null.
constexpr Row kStraightAlpha = {
    RLEDrawStraightAlphaTo16, RLEDrawStraightAlphaToL555, RLEDrawStraightAlphaToL565,
    RLEDrawStraightAlphaTo32, RLEDrawStraightAlphaToBGRA, RLEDrawStraightAlphaToABGR,
    RLEDrawStraightAlphaToRGBA};

constexpr RLELineRoutine RLEDrawPremulWhiteTo32   = DrawLines<Unit32, OverWhite<To32>, Plain>;
constexpr RLELineRoutine RLEDrawPremulWhiteToBGRA = DrawLines<Unit32, OverWhite<ToBGRA>, Plain>;
constexpr RLELineRoutine RLEDrawPremulWhiteToABGR = DrawLines<Unit32, OverWhite<ToABGR>, Plain>;
constexpr RLELineRoutine RLEDrawPremulWhiteToRGBA = DrawLines<Unit32, OverWhite<ToRGBA>, Plain>;
// Both premultiplied rows draw to 32-bit destinations only; for all other formats the caller gets
// a null routine.
constexpr Row kPremulWhite = {
    nullptr, nullptr, nullptr, RLEDrawPremulWhiteTo32, RLEDrawPremulWhiteToBGRA, RLEDrawPremulWhiteToABGR,
    RLEDrawPremulWhiteToRGBA};

constexpr RLELineRoutine RLEDrawPremulBlackTo32   = DrawLines<Unit32, OverBlack<To32>, Plain>;
constexpr RLELineRoutine RLEDrawPremulBlackToBGRA = DrawLines<Unit32, OverBlack<ToBGRA>, Plain>;
constexpr RLELineRoutine RLEDrawPremulBlackToABGR = DrawLines<Unit32, OverBlack<ToABGR>, Plain>;
constexpr RLELineRoutine RLEDrawPremulBlackToRGBA = DrawLines<Unit32, OverBlack<ToRGBA>, Plain>;
constexpr Row kPremulBlack = {
    nullptr, nullptr, nullptr, RLEDrawPremulBlackTo32, RLEDrawPremulBlackToBGRA, RLEDrawPremulBlackToABGR,
    RLEDrawPremulBlackToRGBA};
// clang-format on

RLELineRoutine MemberFor(const Row& row, PixelFormat format, bool dither = false) {
  // Dithering matters for 8-bit destinations only; for other formats the flag is ignored. Rows
  // without a dithering member answer null here.
  if (format == kFormatIndexed8 && dither) return row[kDitherColumn];
  // An unknown format gives the column 8, which is a valid index of the row but belongs to the
  // dithering routine. The check against the size of `kColumns` turns it into null instead.
  const size_t column = std::ranges::find(kColumns, format) - kColumns;
  return column < std::size(kColumns) ? row[column] : nullptr;
}

// Null means that the mode is not an alpha mode and the ordinary rows apply. The dither flag is
// taken off first, since it would keep the cases from matching.
const Row* AlphaRow(TransferMode mode) {
  switch (WithoutDither(mode)) {
    case kModeStraightAlpha: return &kStraightAlpha;
    case kModePremulWhiteAlpha: return &kPremulWhite;
    case kModePremulBlackAlpha: return &kPremulBlack;
    default: return nullptr;
  }
}

// Double size wins over a mask when both are set. The last line takes every depth other than 16
// and 24, so the index depths must have been dealt with before the call.
const Row& ColorRow(int depth, DrawOptions options) {
  if (depth == 16) return options.double_size ? kFrom16Double : options.mask ? kFrom16Mask : kFrom16;
  if (depth == 24) return options.double_size ? kFrom24Double : kFrom24;
  return options.double_size ? kFrom32Double : kFrom32;
}

LineRoutineChoice PickForIndexes(PixelFormat format, int depth, bool remap) {
  if (depth == 1) return {RLEDecode1, 1, false};
  if (depth == 8) {
    // Colours come first, so `remap` counts only when the format has no entry in the row, as with
    // `kFormatIndexed8`.
    if (const RLELineRoutine to_colors = MemberFor(kFrom8, format)) return {to_colors, 1, true};
    if (remap) return {RLEDecode8Remap, 1, true};
  }
  return {RLEDecodeSameDepth, 1, false};
}

// Sets the bits of a row that lie within the mask's own bounds.
class ChangeMarker {
 public:
  ChangeMarker(const MaskBitmapRecord& changes, int first_line)
      : changes_(changes), first_line_(first_line) {}

  // Has to run before the codes of a line, as `WalkLines` does it, because `Run` takes its row
  // from `y_`.
  void BeginLine(int line) { y_ = first_line_ + line; }
  void Run(int x, const uint8_t*, int count) const {
    if (y_ >= changes_.bounds.Height()) return;
    uint8_t* row = changes_.bits + y_ * changes_.row_bytes;
    // Clips to the width and to the bits that a row can hold. With x = 5, a count of 6, a width of
    // 10 and 2 bytes in a row, the end is 10, which sets 0x07 in the first byte and 0xC0 in the
    // second.
    const int end = std::min({x + count, changes_.bounds.Width(), changes_.row_bytes * 8});
    // The highest bit is the leftmost pixel. Bits are only ever added, so marks from earlier calls
    // remain and the changes of several frames can be gathered in one mask.
    for (; x < end; ++x) row[x / 8] |= 0x80 >> x % 8;
  }
  // Only the position counts, not the colours, so a literal marks the same bits as a run.
  void Literal(int x, const uint8_t* units, int count) const { Run(x, units, count); }

 private:
  MaskBitmapRecord changes_;
  int first_line_;
  int y_ = 0;
};

}  // namespace

LineRoutineChoice RLEPickLineRoutine(TransferMode mode, PixelFormat format, int depth, DrawOptions options) {
  if (!IsCodedDepth(depth)) return {};
  // An alpha mode at any depth but 32 gives a null routine, not an opaque one. This comes before
  // the index depths for that reason, and the scale is 1 even when double size was asked for.
  if (const Row* alpha = AlphaRow(mode)) return {depth == 32 ? MemberFor(*alpha, format) : nullptr, 1, false};
  if (depth <= 8) return PickForIndexes(format, depth, options.remap);
  // The scale tells the caller whether the doubling took place. Only 8-bit destinations need the
  // lookup here, as the source units hold colours and not indexes.
  return {MemberFor(ColorRow(depth, options), format, options.dither), options.double_size ? 2 : 1,
          format == kFormatIndexed8};
}

// Takes the reader by value, so the caller's own stays in front of the lines and can still be used
// to draw them. After an error the bits that were already set remain.
ResultCode RLEMarkChanged(const MaskBitmapRecord& changes, LineShape shape, int first_line, int lines,
                          ByteReader data) {
  ChangeMarker marker(changes, first_line);
  return WalkLines(data, lines, shape, marker);
}

}  // namespace ferrolink::animation
