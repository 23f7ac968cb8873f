/*
 * Makes up codebooks and codes random Indeo 3 frames while working out the samples that a decoder
 * should get from them. RandomIndeoFrame runs a PlaneCoder over each plane; the coder splits the
 * plane into cells, picks a predictor and a mode, and for every code it writes it also changes the
 * plane. Output and samples must therefore advance together, since later predictions read earlier
 * results. IndeoPlaneWriter collects the bytes, and IndeoFrame puts the headers before the three
 * planes.
 */
#include "tests/support/indeo3.h"

#include <algorithm>
#include <memory>

namespace ferrolink::test {
namespace {

using indeo3::MotionVector;
using indeo3::Plane;
using Deltas = std::array<int, 4>;

constexpr int kFirstEscape = 248;
constexpr int kZeroCode = 1;

// Each delta lies between -4 and 4. Code 100 in book 2 gives -1, 4, 0 and 1.
Deltas DeltasOf(int book, int code) {
  if (code == kZeroCode) return {};
  return {(code + book) % 9 - 4, (code / 3 + book) % 9 - 4, (code / 9 + book) % 9 - 4,
          (code / 27 + book) % 9 - 4};
}

// The first delta is in the lowest byte. Parts are added, not joined bitwise, so a negative one
// borrows from the next: -1 and 1 make 255, and adding that to samples of 0x40 each gives 0x3F and
// 0x41.
int Pack(const Deltas& d) { return d[0] + 256 * (d[1] + 256 * (d[2] + 256 * d[3])); }
int Requantised(int table, int sample) { return sample - sample % (table + 2); }

struct Area {
  int x, y, width, height;
};

// Codes one plane, once per object, as the output only grows. A cell's settings live in members
// that the block methods read, so they hold for one cell at a time.
class PlaneCoder {
 public:
  PlaneCoder(Random& random, const Plane& plane, const Plane* reference, const IndeoFrameParts& frame,
             int strip)
      : random_(random), plane_(plane), reference_(reference), frame_(frame), strip_(strip) {}

  Bytes Code() {
    // The row above the plane is what intra cells in the first row are predicted from.
    std::fill_n(plane_.At(0, -1), plane_.width, 0x40);
    // The tree's root is the strip width doubled until it covers the plane: strips of 40 and a
    // plane of 100 give 160. The overhang goes in the splits.
    int width = strip_;
    while (width < plane_.width) width *= 2;
    Cell({0, 0, width, plane_.height}, false);
    return out_;
  }

 private:
  // A predictor chosen for a cell holds for all its parts, which then choose none themselves, so
  // vector_ and inter_ stay valid throughout. An overhanging cell cannot choose one and must be
  // split.
  void Cell(Area cell, bool has_predictor) {
    const bool overhangs = cell.x + cell.width > plane_.width;
    if (!has_predictor && !overhangs && random_.Below(3) == 0) has_predictor = ChoosePredictor(cell);
    const bool vertically = overhangs || cell.width > cell.height;
    const int side = vertically ? cell.width : cell.height;
    // Sides above 40 must be split and sides of 4 never are. Between them the odds grow with the
    // size: a side of 40 splits in 20 of 40 cases, one of 8 in 4.
    if (overhangs || side > 40 || (side > 4 && random_.Below(40) < side / 2)) {
      return Split(cell, vertically, has_predictor);
    }
    if (!has_predictor) ChoosePredictor(cell);
    cell_ = cell;
    random_.Below(6) == 0 ? NullCell() : VQCell();
  }

  void Split(Area first, bool vertically, bool has_predictor) {
    out_.Tree({vertically});
    // Copied before `side` changes the first part, so that the second still has the full size to
    // subtract from.
    Area second = first;
    int& side = vertically ? first.width : first.height;
    // The first part gets half, rounded up to a multiple of 8: 40 becomes 24 and 16, while 8
    // becomes 4 and 4.
    side = side < 9 ? 4 : (side + 8) / 2 / 8 * 8;
    (vertically ? second.x : second.y) += side;
    (vertically ? second.width : second.height) -= side;
    // A part that starts in the last strip is cut to the plane. With a width of 100 and strips of
    // 40, the part at 80 shrinks from 80 to 20.
    if (vertically && second.x >= (plane_.width - 1) / strip_ * strip_) {
      second.width = std::min(second.width, plane_.width - second.x);
    }
    Cell(first, has_predictor);
    Cell(second, has_predictor);
  }

  bool ChoosePredictor(Area cell) {
    const int index = random_.Below(static_cast<int>(vectors_.size()));
    vector_ = vectors_[index];
    const int x = cell.x + vector_.horizontal, y = cell.y + vector_.vertical;
    // Inter needs the whole displaced cell inside the reference plane, which then holds for every
    // part of the cell too.
    inter_ = reference_ && random_.Below(4) != 0 && x >= 0 && y >= 0 && x + cell.width <= plane_.width &&
             y + cell.height <= plane_.height;
    inter_ ? out_.Tree({3}).Add({index}) : out_.Tree({2});
    return true;
  }

  // Answers a reference, because VQCell changes predicting samples in place. The intra case reads
  // the row above, so rows must be done from the top down.
  uint8_t& Predictor(int x, int y) const {
    return inter_ ? *reference_->At(x + vector_.horizontal, y + vector_.vertical) : *plane_.At(x, y - 1);
  }

  void NullCell() {
    const bool skip = random_.Below(2);
    out_.Tree({2, skip});
    // A skipped intra cell keeps the samples that its plane already has; a skipped inter cell is
    // still copied.
    for (int y = cell_.y; y < cell_.y + cell_.height && (inter_ || !skip); ++y) {
      for (int x = cell_.x; x < cell_.x + cell_.width; ++x) *plane_.At(x, y) = Predictor(x, y);
    }
  }

  void VQCell() {
    const int modes[] = {0, 1, inter_ ? 11 : 3, inter_ ? 11 : 4, 10};
    // Modes 0 and 1 have blocks of 4 rows, the others of 8, and mode 10 is also 8 wide; the cell's
    // size limits the choice so that whole blocks fill it.
    const int mode = modes[random_.Below(cell_.height % 8 ? 2 : cell_.width % 8 ? 4 : 5)];
    const int number = random_.Below(16);
    out_.Tree({3}).Add({mode << 4 | number});
    // Two books alternate between lines. An alternate byte of 0x52 with offset 3 gives book 5 for
    // even lines and book 8 for odd ones.
    const bool two_books = mode == 1 || mode == 4;
    books_[0] = frame_.book_offset + (two_books ? frame_.alternates[number] % 16 : number);
    books_[1] = frame_.book_offset + (two_books ? frame_.alternates[number] / 16 : number);
    // Books 8 to 15 requantise the row that predicts the cell's first line, before any block reads
    // it. Book 11 uses table 3, so 64 becomes 60. This changes the plane above the cell, or the
    // reference plane.
    if ((mode == 0 || mode == 3 || mode == 10) && books_[0] / 8 == 1) {
      for (int x = cell_.x; x < cell_.x + cell_.width; ++x) {
        Predictor(x, cell_.y) = Requantised(books_[0] - 8, Predictor(x, cell_.y));
      }
    }
    block_width_ = mode == 10 ? 8 : 4;
    rows_ = mode < 2 ? 1 : 2;
    blocks_ = cell_.width / block_width_ * cell_.height / (4 * rows_);
    for (block_ = 0; block_ < blocks_; ++block_) Block();
  }

  int BlockX() const { return cell_.x + block_ % (cell_.width / block_width_) * block_width_; }
  int BlockY() const { return cell_.y + block_ / (cell_.width / block_width_) * 4 * rows_; }
  uint8_t& Sample(int i, int row) const { return *plane_.At(BlockX() + i, BlockY() + row); }

  // What sample i of a row that the code at `place` gives is predicted from.
  int Predicted(int place, int i, int row) const {
    if (inter_) return Predictor(BlockX() + i, BlockY() + row);
    // In the cell's first row of wide intra blocks, two samples share the left one's prediction:
    // sample 5 reads sample 4.
    const bool widened = block_width_ == 8 && place == 0 && BlockY() == cell_.y;
    return Sample(widened ? i / 2 * 2 : i, place * rows_ - 1);
  }

  void Copy(int place, int end) {
    for (int row = place * rows_; row < end * rows_; ++row) {
      for (int i = 0; i < block_width_; ++i) Sample(i, row) = Predicted(place, i, row);
    }
  }

  void Fill(int value) {
    for (int row = 0; row < 4 * rows_; ++row) std::fill_n(&Sample(0, row), block_width_, value);
  }

  // False when a sample leaves its seven bits.
  bool Apply(int place, const Deltas& deltas) {
    bool fits = true;
    for (int i = 0; i < block_width_; ++i) {
      for (int row = place * rows_; row < (place + 1) * rows_; ++row) {
        const int sample = Predicted(place, i, row) + deltas[i * 4 / block_width_];
        fits = fits && sample >= 0 && sample < 128;
        Sample(i, row) = sample;
      }
      // The upper row of a doubled intra line is the mean of the row above and the lower row: 60
      // above and a delta of 5 give 65 below and 62 between. The plane's first line has no mean.
      if (!inter_ && rows_ == 2 && BlockY() + place > 0) {
        Sample(i, 2 * place) = (Predicted(place, i, 0) + Sample(i, 2 * place + 1)) / 2;
      }
    }
    return fits;
  }

  // A code divisible by 3 covers only the right two samples, and the byte after it covers the left
  // two. Deltas that do not fit are overwritten by the zero code, which repeats the prediction and
  // so always fits.
  void CodeDeltas(int place) {
    const int book = books_[place % 2], code = random_.Below(kFirstEscape), left = 3 * random_.Below(80);
    const Deltas own = DeltasOf(book, code), second = DeltasOf(book, left);
    const bool dyad = code % 3 == 0;
    if (Apply(place, dyad ? Deltas{second[0], second[1], own[0], own[1]} : own)) {
      dyad ? out_.Add({code, left}) : out_.Add({code});
    } else {
      Apply(place, {});
      out_.Add({kZeroCode});
    }
  }

  // Does this block and `count - 1` after it.
  template <class Action>
  void Repeat(int count, Action action) {
    // Leaves block_ on the last block done, because the loop in VQCell takes the next step.
    for (action(); --count > 0; action()) ++block_;
  }

  void CodeWholeBlocks() {
    const int left = blocks_ - block_, two = std::min(left, random_.Between(1, 2));
    const int run = random_.Between(1, std::min(left, 6)), value = random_.Below(128);
    const auto copy = [&] { Copy(0, 4); };
    const auto skip = [&] { inter_ ? Copy(0, 4) : void(); };
    switch (random_.Below(4)) {
      case 0: out_.Add({two == 2 ? 249 : 250}); return Repeat(two, skip);
      case 1: out_.Add({251, run}); return Repeat(run, copy);
      case 2: out_.Add({251, 32 + run}); return Repeat(run, skip);
      // The value needs seven bits, so the top bit can ask for a second block: 90 for two blocks
      // is written as 218.
      default: out_.Add({248, two == 2 ? value + 128 : value}); return Repeat(two, [&] { Fill(value); });
    }
  }

  void CodeRest(int place) {
    // Counts blocks after this one, at most two and never beyond the cell.
    const int further = random_.Below(std::min(blocks_ - block_, 3));
    if (further == 1) {
      out_.Add({252});
    } else {
      further == 0 && place < 3 ? out_.Add({253}) : out_.Add({251, further + 1});
    }
    Copy(place, 4);
    for (int i = 0; i < further; ++i) {
      ++block_;
      Copy(0, 4);
    }
  }

  void Block() {
    if (random_.Below(12) == 0) return CodeWholeBlocks();
    for (int place = 0; place < 4;) {
      const int kind = random_.Below(24);
      if (kind == 0) return CodeRest(place);
      if ((kind == 1 && place == 0) || (kind == 2 && place < 2)) {
        out_.Add({256 - kind});
        Copy(place, kind + 1);
        place = kind + 1;
      } else {
        CodeDeltas(place++);
      }
    }
  }

  Random& random_;
  const Plane& plane_;
  const Plane* reference_;
  const IndeoFrameParts& frame_;
  int strip_;
  // Must stay declared before out_, whose initialiser writes these vectors at the start of the
  // plane.
  std::vector<MotionVector> vectors_ = {{0, 0}, {-3, 5}, {2, -7}, {1, 1}};
  IndeoPlaneWriter out_{vectors_};

  // Of the cell that is being coded.
  Area cell_ = {};
  bool inter_ = false;
  MotionVector vector_ = {};
  int books_[2] = {};
  int block_width_ = 0, rows_ = 0;  // Rows to a code.
  int blocks_ = 0, block_ = 0;
};

indeo3::Codebook MadeUpBook(int number) {
  constexpr uint8_t kEscapeTypes[] = {9, 7, 6, 8, 5, 4, 3, 2};
  indeo3::Codebook book = {};
  for (int code = 0; code < kFirstEscape; ++code) {
    const Deltas d = DeltasOf(number, code);
    // A dyad has two deltas, which the wide form doubles to fill the left four samples; the right
    // four stay zero.
    const bool dyad = code % 3 == 0;
    book.types[code] = dyad ? indeo3::kDyad : indeo3::kQuad;
    book.deltas[code] = dyad ? Pack({d[0], d[1]}) : Pack(d);
    book.wide_left[code] = Pack({d[0], d[0], d[1], d[1]});
    book.wide_right[code] = dyad ? 0 : Pack({d[2], d[2], d[3], d[3]});
  }
  for (int i = 0; i < 8; ++i) book.types[kFirstEscape + i] = indeo3::CodeType{kEscapeTypes[i]};
  return book;
}

}  // namespace

const indeo3::Tables& MadeUpIndeoTables() {
  static const auto tables = [] {
    auto made = std::make_unique<indeo3::Tables>();
    for (int book = 0; book < indeo3::kBookCount; ++book) made->books[book] = MadeUpBook(book);
    for (int table = 0; table < indeo3::kRequantiserCount; ++table) {
      for (int sample = 0; sample < 128; ++sample)
        made->requantisers[table][sample] = Requantised(table, sample);
    }
    return made;
  }();
  return *tables;
}

IndeoPlaneWriter::IndeoPlaneWriter(const std::vector<MotionVector>& vectors)
    : bytes_(ByteWriter().Little32(vectors.size()).Get()) {
  for (const MotionVector vector : vectors) Add({vector.vertical, vector.horizontal});
}

// Four codes share a byte, from the top bits down, even when whole bytes come between.
// Tree({1}).Add({5}).Tree({2}) gives 0x60 and 5. The byte is kept as an index because the vector
// may move as it grows.
IndeoPlaneWriter& IndeoPlaneWriter::Tree(std::initializer_list<int> codes) {
  for (const int code : codes) {
    if (tree_bits_ == 0) {
      tree_byte_ = bytes_.size();
      tree_bits_ = 8;
      bytes_.push_back(0);
    }
    tree_bits_ -= 2;
    bytes_[tree_byte_] |= code << tree_bits_;
  }
  return *this;
}

IndeoPlaneWriter& IndeoPlaneWriter::Add(std::initializer_list<int> bytes) {
  for (const int byte : bytes) bytes_.push_back(static_cast<uint8_t>(byte));
  return *this;
}

Bytes IndeoFrame(const IndeoFrameParts& parts) {
  // Offsets count from byte 16, after the first four words, so the first plane lies at byte 64 of
  // the frame. The third word is the exclusive or of the other three and a constant.
  const uint32_t u = 48, v = u + parts.u.size(), y = v + parts.v.size(), size = y + parts.y.size();
  ByteWriter out;
  out.Little32(7).Little32(0x100).Little32(7 ^ 0x100 ^ size ^ 0x46524D48).Little32(size);
  out.Little16(32).Little16(parts.flags).Little32(8 * size).Byte(parts.book_offset).Zeros(7);
  out.Little32(y).Little32(v).Little32(u).Zeros(4).Add(parts.alternates);
  return out.Add(parts.u).Add(parts.v).Add(parts.y);
}

Bytes RandomIndeoFrame(Random& random, int number, IndeoPlanes& planes) {
  // Odd frames go to set a and predict from set b, even ones the reverse. Frames must be coded in
  // order on the same planes.
  IndeoFrameParts parts = {.flags = static_cast<uint16_t>(number % 2 ? 0x200 : 0),
                           .book_offset = static_cast<int8_t>(random.Below(9))};
  // The coders read the alternates through a reference to `parts`, so these must be filled before
  // any plane is coded.
  std::ranges::copy(random.Noise(16), parts.alternates.begin());
  const indeo3::PlaneSet& current = number % 2 ? planes.sets.a : planes.sets.b;
  const indeo3::PlaneSet& reference = number % 2 ? planes.sets.b : planes.sets.a;
  const auto code = [&](Plane indeo3::PlaneSet::*which, int strip) {
    return PlaneCoder(random, current.*which, number > 0 ? &(reference.*which) : nullptr, parts, strip)
        .Code();
  };
  parts.u = code(&indeo3::PlaneSet::u, 40);
  parts.v = code(&indeo3::PlaneSet::v, 40);
  parts.y = code(&indeo3::PlaneSet::y, 160);
  return IndeoFrame(parts);
}

}  // namespace ferrolink::test
