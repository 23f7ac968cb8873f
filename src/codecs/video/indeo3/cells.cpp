/*
 * Rebuilds one cell of a plane, either by copying its predictor or by decoding vector-quantised
 * blocks. DecodeVQCell reads the descriptor, chooses the codebooks and a block decoder, and may
 * first requantise the predictor row. DecodeBlocks then walks the cell from left to right and top
 * to bottom, carrying a BlockRun from block to block. That order matters, because intra blocks
 * predict from rows already stored above them.
 */
#include "codecs/video/indeo3/cells.h"

#include "codecs/video/indeo3/blocks.h"
#include "frame/pixel_rows.h"

namespace ferrolink::indeo3 {
namespace {

// For a block's even and odd codes.
using BookPair = std::array<const Codebook*, 2>;

// Whole blocks that an escape code has spoken for. They may go on into the next block row.
struct BlockRun {
  enum Action : uint8_t { kCopy, kSkip, kFill };

  // Blocks still to be done; 0 means that the next block reads its own codes.
  int count = 0;
  Action action = kCopy;
  uint8_t sample = 0;
};

// Counts above kLongestCopyRun mean skipping: kLongestCopyRun + 3 skips three blocks. A byte of 0
// gives an empty run, which FinishBlock refuses.
BlockRun Indeo3ReadCodeByte(ByteReader& in) {
  const int count = in.Byte();
  return count <= kLongestCopyRun ? BlockRun{count, BlockRun::kCopy}
                                  : BlockRun{count - kLongestCopyRun, BlockRun::kSkip};
}

BlockRun ReadFill(ByteReader& in) {
  const uint8_t value = in.Byte();
  return {value & kFillNextToo ? 2 : 1, BlockRun::kFill, static_cast<uint8_t>(value & kSampleMask)};
}

// Does the run's next block.
template <class Block>
CellResult Continue(BlockRun& run, const Block& block) {
  --run.count;
  // An intra block that is skipped keeps whatever its samples were, and the caller learns that the
  // cell is partly left. For an inter block, skipping is the same as copying from the reference.
  if (run.action == BlockRun::kSkip && !Block::kIsInter) return CellResult::kPartlyLeft;
  if (run.action == BlockRun::kFill) {
    block.Indeo3FillCell(run.sample);
  } else {
    block.Copy(0, kCodesPerBlock);
  }
  return CellResult::kDone;
}

// An escape that finishes the block from the place of its code, and may begin a run.
template <class Block>
CellResult FinishBlock(CodeType type, int place, const Block& block, ByteReader& in, BlockRun& run) {
  if (type == kCopyRestAndNext || (type == kBlockRun && place > 0)) {
    // Here the run's byte counts the present block too, which is finished by the copy below. A
    // byte of 4 leaves three more blocks, 1 leaves none, and 0 gives -1, which is damage.
    run = {type == kBlockRun ? in.Byte() - 1 : 1, BlockRun::kCopy};
    block.Copy(place, kCodesPerBlock);
    return run.count < 0 ? CellResult::kDamaged : CellResult::kDone;
  }
  if (type == kCopyRest && place < kCodesPerBlock - 1) {
    block.Copy(place, kCodesPerBlock);
    return CellResult::kDone;
  }
  // The escapes that remain are valid only as a block's first code. kCopyRest at the last place
  // ends up here too.
  if (place > 0) return CellResult::kEndOfPlane;

  switch (type) {
    case kSkipBlock: run = {1, BlockRun::kSkip}; break;
    case kSkipTwoBlocks: run = {2, BlockRun::kSkip}; break;
    case kBlockRun: run = Indeo3ReadCodeByte(in); break;
    case kFillBlock: run = ReadFill(in); break;
    default: return CellResult::kEndOfPlane;
  }
  // At the first place the count still includes this block, and Continue takes it off. An empty
  // run has to stop here, or the count would go to -1.
  return run.count == 0 ? CellResult::kDamaged : Continue(run, block);
}

template <class Block>
CellResult DecodeBlock(Block block, BookPair books, ByteReader& in, BlockRun& run) {
  for (int place = 0; place < kCodesPerBlock;) {
    const Codebook& book = *books[place % 2];
    const uint8_t code = in.Byte();
    const CodeType type = book.types[code];
    if (type == kQuad) {
      block.Indeo3AddDeltaPair(place++, Block::Quad(book, code));
    } else if (type == kDyad) {
      // The first byte of a dyad pair is the right half and the byte after it the left. Both use
      // the book of this place.
      block.Indeo3AddDeltaPair(place++, Block::Dyads(book, in.Byte(), code));
    } else if ((type == kCopyFirstTwo && place == 0) || (type == kCopyUpToLast && place <= 1)) {
      // kCopyUpToLast at place 1 copies codes 1 and 2 and goes on at 3, so one code is left to
      // read. At a later place these escapes go to FinishBlock, which ends the plane.
      const int end = type == kCopyFirstTwo ? 2 : kCodesPerBlock - 1;
      block.Copy(place, end);
      place = end;
    } else {
      return FinishBlock(type, place, block, in, run);
    }
  }
  return CellResult::kDone;
}

// Working on copies tells the compiler that storing samples does not change them.
template <class Block>
[[gnu::flatten]] CellResult DecodeBlocks(const CellSamples cell, BookPair books, ByteReader& data) {
  // Blocks are stored whole, so a cell that is not a multiple of their size would be overrun: 12
  // samples across do not suit blocks of 8.
  if (cell.width % Block::kWidth != 0 || cell.height % Block::kHeight != 0) return CellResult::kDamaged;
  ByteReader in = data;
  BlockRun run;
  CellResult result = CellResult::kDone;
  for (int y = 0; y < cell.height; y += Block::kHeight) {
    for (int x = 0; x < cell.width; x += Block::kWidth) {
      // Built after the previous blocks are stored, since an intra block loads the row above it
      // here.
      const Block block(cell, x, y);
      const CellResult step = run.count > 0 ? Continue(run, block) : DecodeBlock(block, books, in, run);
      // Tested once per block, after its samples are stored, so a damaged cell may already be
      // partly overwritten.
      if (in.RanShort()) return CellResult::kDamaged;
      if (step == CellResult::kDone) continue;
      if (step != CellResult::kPartlyLeft) return step;
      result = step;
    }
  }
  // The caller's reader moves on only once the whole cell has been walked. A run still open then
  // is damage, as it cannot pass into another cell.
  data = in;
  return run.count > 0 ? CellResult::kDamaged : result;
}

using BlockDecoder = CellResult (*)(CellSamples, BookPair, ByteReader&);

// Null for a mode that this kind of cell does not have.
BlockDecoder PickDecoder(Mode mode, bool inter) {
  // A block has four codes, so one row per code makes it 4 high and two make it 8. Modes with two
  // books share the decoders of those with one, which get the same book twice.
  switch (mode) {
    case kMode4x4:
    case kMode4x4TwoBooks:
      return inter ? DecodeBlocks<InterBlock<Narrow, 1>> : DecodeBlocks<IntraBlock<Narrow, 1>>;
    case kMode4x8Intra:
    case kMode4x8IntraTwoBooks: return inter ? nullptr : DecodeBlocks<IntraBlock<Narrow, 2>>;
    case kMode8x8: return inter ? DecodeBlocks<InterBlock<Wide, 2>> : DecodeBlocks<IntraBlock<Wide, 2>>;
    case kMode4x8Inter: return inter ? DecodeBlocks<InterBlock<Narrow, 2>> : nullptr;
    default: return nullptr;
  }
}

// The row is changed where it lies: in the cell above, or in the reference.
void RequantisePredictor(const CellSamples& cell, const Tables& tables, int book) {
  const int index = book - kFirstRequantisingBook;
  if (index < 0 || index >= kRequantiserCount) return;
  for (uint8_t& sample : std::span(cell.PredictorRow(), cell.width)) {
    // The mask drops any bit above the seven of a sample, so the table index stays below 128.
    sample = tables.requantisers[index][sample & kSampleMask];
  }
}

constexpr bool IsBook(int number) { return number >= 0 && number < kBookCount; }

}  // namespace

void CopyCell(const CellSamples& cell) {
  const uint8_t* const predictor = cell.PredictorRow();
  // Without a reference the step is 0, which repeats the row above through the whole cell.
  const ptrdiff_t step = cell.reference ? cell.pitch : 0;
  for (int y = 0; y < cell.height; ++y)
    CopyPixels(cell.first + y * cell.pitch, predictor + y * step, cell.width);
}

CellResult DecodeVQCell(const CellSamples& cell, const BookChoice& choice, ByteReader& in) {
  const uint8_t descriptor = in.Byte();
  const auto mode = static_cast<Mode>(descriptor >> 4);
  const int number = descriptor & 0xF;
  const BlockDecoder decode = PickDecoder(mode, cell.reference != nullptr);
  if (!decode) return CellResult::kEndOfPlane;

  const bool two_books = mode == kMode4x4TwoBooks || mode == kMode4x8IntraTwoBooks;
  // With two books the number selects a byte of alternates, low half for even codes and high half
  // for odd. A byte of 0x52 gives offset + 2 and offset + 5.
  const int even = choice.offset + (two_books ? choice.alternates[number] & 0xF : number);
  const int odd = choice.offset + (two_books ? choice.alternates[number] >> 4 : number);
  if (!IsBook(even) || !IsBook(odd)) return CellResult::kDamaged;
  if (!choice.tables) return CellResult::kNeedsTables;

  // This must come before decoding, which predicts from the changed row. With one book, even and
  // odd are equal, so either would serve.
  if (!two_books && mode != kMode4x8Inter) RequantisePredictor(cell, *choice.tables, even);
  return decode(cell, {&choice.tables->books[even], &choice.tables->books[odd]}, in);
}

}  // namespace ferrolink::indeo3
