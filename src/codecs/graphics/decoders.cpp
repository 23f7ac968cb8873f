// The one reader of ops, and the family of routines that its painters make of it.
#include "codecs/graphics/decoders.h"

#include "codecs/graphics/painters.h"

namespace ferrolink::graphics {
namespace {

// Decodes one block row. An op is checked against the row and the data before any of it is drawn, so the
// painters check nothing themselves.
template <class Painter>
struct RowDecoder {
  // A block row is 4 destination rows high, or 8 when doubled. `ParseOnly` has a scale of 0, which
  // puts every row at the same place.
  static constexpr int kRows = kBlockSide * Painter::kScale;

  Painter painter;
  ByteReader in;
  Place row;
  int blocks;
  int x = 0;  // In blocks.

  bool Decode(DecoderCaches& caches) {
    // An op that is accepted claims at least one block, so the loop ends, and a sound row ends
    // with x exactly at `blocks`.
    while (x < blocks) {
      if (!DecodeOp(in.Byte(), caches)) return false;
    }
    return true;
  }

  bool DecodeOp(uint8_t op, DecoderCaches& caches) {
    switch (KindOf(op)) {
      case RunKind::kSkip: return Claim(ReadCount(op));
      case RunKind::kRepeat: return Repeat<1>(ReadCount(op));
      case RunKind::kPairRepeat: return Repeat<2>(ReadCount(op));
      case RunKind::kFill: return Fill(ReadCount(op));
      case RunKind::kTwoColor: return Numbered(op, caches.pairs);
      case RunKind::kFourColor: return Numbered(op, caches.quads);
      case RunKind::kEightColor: return Numbered(op, caches.octets);
      default: return Literal(ShortCountOf(op));
    }
  }

  // Has to run before the op's other bytes are read, as a long count comes straight after the op.
  // 0x62 is a fill of 3 blocks; 0x70 followed by 0xFF is one of 256.
  int ReadCount(uint8_t op) { return op & kOpLongCount ? in.Byte() + 1 : ShortCountOf(op); }

  // Takes the next blocks for an op that has been read. False when it has left the row or the data.
  bool Claim(int count) {
    // A caller takes all its bytes first, so that the test below covers them, and afterwards finds
    // the start of its run with `Back`. x passes `blocks` only when the row is given up.
    x += count;
    return x <= blocks && !in.RanShort();
  }

  // The block `count` back from the next op's.
  Place Back(int count) const { return {row.first + (x - count) * Painter::kBlockBytes, row.row_bytes}; }

  template <int kBlocks>
  bool Repeat(int count) {
    // The first test needs x as it was before the claim: the number of blocks to the left. At x =
    // 2 a pair count of 3 claims 6 blocks, x becomes 8, and the copying starts at block 2.
    if (x < kBlocks || !Claim(kBlocks * count)) return false;
    RepeatLeft<kBlocks * Painter::kBlockBytes, kRows>(Back(kBlocks * count), count);
    return true;
  }

  bool Fill(int count) {
    const uint8_t index = in.Byte();
    if (!Claim(count)) return false;
    painter.Fill(Back(count), index);
    // Only the first block is painted and the rest are copied from it, so a count of 1 copies
    // nothing.
    RepeatLeft<Painter::kBlockBytes, kRows>(Back(count - 1), count - 1);
    return true;
  }

  template <int kColors>
  bool Numbered(uint8_t op, DecoderCache<kColors>& cache) {
    const int count = ShortCountOf(op);
    // A four-colour op for 2 blocks takes 4 + 2 * 4 = 12 bytes with its set inline, and 1 + 2 * 4
    // = 9 with a cached one.
    const size_t set_bytes = op & kOpCachedSet ? 1 : kColors;
    const uint8_t* data = in.Take(set_bytes + count * ColorNumbers<kColors>::kBytes).data();
    // Until this has passed, the data is not looked at and the cache is not changed, so a damaged
    // op leaves no entry behind.
    if (!Claim(count)) return false;
    // Any byte names one of the 256 entries, so the number needs no check.
    const uint32_t* set = op & kOpCachedSet ? cache.sets[*data] : Insert(data, cache);
    painter.template Numbered<kColors>(Back(count), set, data + set_bytes, count);
    return true;
  }

  template <int kColors>
  const uint32_t* Insert(const uint8_t* indexes, DecoderCache<kColors>& cache) const {
    // The position is a byte and wraps from 255 to 0, so the 257th set replaces the first. The
    // compressor numbers its entries the same way, and the two must stay in step.
    uint32_t* set = cache.sets[cache.position++];
    for (int i = 0; i < kColors; ++i) set[i] = painter.Cached(indexes[i]);
    return set;
  }

  bool Literal(int count) {
    const uint8_t* indexes = in.Take(count * kBlockPixels).data();
    if (!Claim(count)) return false;
    // As the count falls, `Back(count)` moves right: 3 blocks are drawn at x - 3, x - 2 and x - 1.
    for (; count > 0; --count, indexes += kBlockPixels) painter.Literal(Back(count), indexes);
    return true;
  }
};

// Flattened, so that the decoder stays in registers while the painter writes bytes.
template <class Painter>
[[gnu::flatten]] ResultCode DecodeRows(const BlockRows& view, ByteReader& data) {
  for (int y = 0; y < view.rows; ++y) {
    const Place row = {view.destination + y * RowDecoder<Painter>::kRows * view.row_bytes, view.row_bytes};
    RowDecoder<Painter> decoder = {{view.lookup}, data, row, view.blocks_per_row};
    if (!decoder.Decode(*view.caches)) return ErrBadCompressedData;
    // The decoder reads from a copy, and only a sound row moves the caller's reader on.
    data = decoder.in;
  }
  return ResultOK;
}

// clang-format off
constexpr SMCDecoderRoutine SMCDecode8       = DecodeRows<Direct<AsStored, kNormal>>;
constexpr SMCDecoderRoutine SMCDecode8Mapped = DecodeRows<Mapped<kNormal>>;
constexpr SMCDecoderRoutine SMCDecode16      = DecodeRows<Direct<To16, kNormal>>;
constexpr SMCDecoderRoutine SMCDecodeL555    = DecodeRows<Direct<ToL555, kNormal>>;
constexpr SMCDecoderRoutine SMCDecodeL565    = DecodeRows<Direct<ToL565, kNormal>>;
constexpr SMCDecoderRoutine SMCDecode32      = DecodeRows<Direct<To32, kNormal>>;
constexpr SMCDecoderRoutine SMCDecodeABGR    = DecodeRows<Direct<ToABGR, kNormal>>;
constexpr SMCDecoderRoutine SMCDecodeBGRA    = DecodeRows<Direct<ToBGRA, kNormal>>;
constexpr SMCDecoderRoutine SMCDecodeRGBA    = DecodeRows<Direct<ToRGBA, kNormal>>;

constexpr SMCDecoderRoutine SMCDecode8Double       = DecodeRows<Direct<AsStored, kDoubled>>;
constexpr SMCDecoderRoutine SMCDecode8MappedDouble = DecodeRows<Mapped<kDoubled>>;
constexpr SMCDecoderRoutine SMCDecode16Double      = DecodeRows<Direct<To16, kDoubled>>;
constexpr SMCDecoderRoutine SMCDecodeL555Double    = DecodeRows<Direct<ToL555, kDoubled>>;
constexpr SMCDecoderRoutine SMCDecodeL565Double    = DecodeRows<Direct<ToL565, kDoubled>>;
constexpr SMCDecoderRoutine SMCDecode32Double      = DecodeRows<Direct<To32, kDoubled>>;
constexpr SMCDecoderRoutine SMCDecodeABGRDouble    = DecodeRows<Direct<ToABGR, kDoubled>>;
constexpr SMCDecoderRoutine SMCDecodeBGRADouble    = DecodeRows<Direct<ToBGRA, kDoubled>>;
constexpr SMCDecoderRoutine SMCDecodeRGBADouble    = DecodeRows<Direct<ToRGBA, kDoubled>>;

constexpr SMCDecoderRoutine SMCSkip8    = DecodeRows<ParseOnly<AsStored>>;
constexpr SMCDecoderRoutine SMCSkip16   = DecodeRows<ParseOnly<To16>>;
// The caches keep a 16-bit colour as x-5-5-5 whatever the destination, so one parser fills them
// for all three formats.
constexpr SMCDecoderRoutine SMCSkipL555 = SMCSkip16;
constexpr SMCDecoderRoutine SMCSkipL565 = SMCSkip16;
constexpr SMCDecoderRoutine SMCSkip32   = DecodeRows<ParseOnly<To32>>;
constexpr SMCDecoderRoutine SMCSkipABGR = DecodeRows<ParseOnly<ToABGR>>;
constexpr SMCDecoderRoutine SMCSkipBGRA = DecodeRows<ParseOnly<ToBGRA>>;
constexpr SMCDecoderRoutine SMCSkipRGBA = DecodeRows<ParseOnly<ToRGBA>>;
// clang-format on

}  // namespace

Decoder PickDecoder(PixelFormat format, bool translate, bool double_size) {
  // Both sizes share a parser, since the caches hold single pixels and doubling waits until
  // drawing. The mapped painters share one with the unmapped, as both cache the plain index.
  const auto pick = [double_size](SMCDecoderRoutine normal, SMCDecoderRoutine doubled,
                                  SMCDecoderRoutine parse) {
    return Decoder{double_size ? doubled : normal, parse};
  };
  switch (format) {
    case kFormatIndexed8:
      return translate ? pick(SMCDecode8Mapped, SMCDecode8MappedDouble, SMCSkip8)
                       : pick(SMCDecode8, SMCDecode8Double, SMCSkip8);
    case kFormatB555: return pick(SMCDecode16, SMCDecode16Double, SMCSkip16);
    case kFormatL555: return pick(SMCDecodeL555, SMCDecodeL555Double, SMCSkipL555);
    case kFormatL565: return pick(SMCDecodeL565, SMCDecodeL565Double, SMCSkipL565);
    case kFormatARGB: return pick(SMCDecode32, SMCDecode32Double, SMCSkip32);
    case kFormatABGR: return pick(SMCDecodeABGR, SMCDecodeABGRDouble, SMCSkipABGR);
    case kFormatBGRA: return pick(SMCDecodeBGRA, SMCDecodeBGRADouble, SMCSkipBGRA);
    case kFormatRGBA: return pick(SMCDecodeRGBA, SMCDecodeRGBADouble, SMCSkipRGBA);
    // Both routines are null, so a caller has to test before it calls.
    default: return {};
  }
}

}  // namespace ferrolink::graphics
