// The file: the signature, then chunks of {u32 size of the data, type, data, u32 CRC of type and data}:
// `IHDR` (width, height, bit depth, colour type, compression, filter and interlace methods), `IDAT` holding
// pieces of one zlib stream of the filtered rows, and an empty `IEND`. Each row is a filter type byte and
// the row's bytes less the filter's prediction, all numbers big-endian.
#include "tools/cli/png_file.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

#include "frame/records/byte_order.h"
#include "host/imaging/pixel_rows.h"
#include "tools/cli/console.h"

namespace ferrolink::cli {
namespace {

constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kBitsPerChannel = 8;
constexpr uint8_t kTrueColour = 2;
constexpr size_t kBytesPerPixel = 3;
constexpr size_t kMostChunkBytes = size_t{1} << 16;  // Of compressed data.
constexpr size_t kImageHeaderBytes = 13;

// The byte before a row that says how it is predicted: from nothing, the byte to the left, the byte above,
// their mean, or the one of left, above and above-left nearest to left + above - above-left.
enum Filter : uint8_t { kNone, kSub, kUp, kAverage, kPaeth };
constexpr size_t kFilters = 5;

void WriteChunk(OutputFile& file, FourCharTag type, std::span<const uint8_t> data) {
  uint8_t head[8], crc[4];
  StoreBig32(head, static_cast<uint32_t>(data.size()));
  StoreBig32(head + 4, type);
  uLong sum = crc32(0, head + 4, 4);
  // Asked about no data, which an empty span gives as a null pointer, zlib answers the starting value
  // rather than the sum so far.
  if (!data.empty()) sum = crc32(sum, data.data(), static_cast<uInt>(data.size()));
  StoreBig32(crc, static_cast<uint32_t>(sum));
  file.Write(head);
  file.Write(data);
  file.Write(crc);
}

int Paeth(int left, int above, int above_left) {
  const int guess = left + above - above_left;
  const int to_left = std::abs(guess - left), to_above = std::abs(guess - above);
  const int to_above_left = std::abs(guess - above_left);
  if (to_left <= to_above && to_left <= to_above_left) return left;
  return to_above <= to_above_left ? above : above_left;
}

template <Filter kFilter>
int Prediction(int left, int above, int above_left) {
  if constexpr (kFilter == kSub) return left;
  if constexpr (kFilter == kUp) return above;
  if constexpr (kFilter == kAverage) return (left + above) / 2;
  if constexpr (kFilter == kPaeth) return Paeth(left, above, above_left);
  return 0;
}

// A row's bytes less the filter's prediction, after the filter's byte; answers their sum as signed bytes.
// The first pixel has nothing to its left, and the rest of the row is one loop without a branch.
template <Filter kFilter>
size_t FilterRow(std::span<const uint8_t> row, std::span<const uint8_t> above, std::span<uint8_t> filtered) {
  filtered[0] = kFilter;
  size_t sum = 0;
  const auto take = [&](size_t i, int left, int above_left) {
    const auto difference = static_cast<uint8_t>(row[i] - Prediction<kFilter>(left, above[i], above_left));
    filtered[1 + i] = difference;
    sum += static_cast<size_t>(std::abs(static_cast<int8_t>(difference)));
  };
  const size_t first = std::min(row.size(), kBytesPerPixel);
  for (size_t i = 0; i < first; ++i) take(i, 0, 0);
  for (size_t i = first; i < row.size(); ++i) take(i, row[i - kBytesPerPixel], above[i - kBytesPerPixel]);
  return sum;
}

constexpr size_t (*kFilterRows[])(std::span<const uint8_t>, std::span<const uint8_t>, std::span<uint8_t>) = {
    FilterRow<kNone>, FilterRow<kSub>, FilterRow<kUp>, FilterRow<kAverage>, FilterRow<kPaeth>};

// Compresses the filtered rows into `IDAT` chunks as they fill.
class Deflater {
 public:
  explicit Deflater(OutputFile& file) : file_(file) {
    if (deflateInit(&stream_, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::bad_alloc();
    Empty();
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  ~Deflater() { deflateEnd(&stream_); }

  void Add(std::span<const uint8_t> bytes) { Run(bytes, Z_NO_FLUSH); }
  void Finish() { Run({}, Z_FINISH); }

 private:
  void Run(std::span<const uint8_t> bytes, int flush) {
    stream_.next_in = const_cast<Bytef*>(bytes.data());  // Only read.
    stream_.avail_in = static_cast<uInt>(bytes.size());
    for (;;) {
      const int status = deflate(&stream_, flush);
      if (status == Z_MEM_ERROR) throw std::bad_alloc();
      if (status != Z_OK && status != Z_STREAM_END) throw Failure("a picture could not be compressed");
      if (stream_.avail_out == 0 || status == Z_STREAM_END) {
        WriteChunk(file_, "IDAT"_tag, std::span(chunk_).first(chunk_.size() - stream_.avail_out));
        Empty();
      }
      if (status == Z_STREAM_END || (flush == Z_NO_FLUSH && stream_.avail_in == 0)) return;
    }
  }

  void Empty() {
    stream_.next_out = chunk_.data();
    stream_.avail_out = static_cast<uInt>(chunk_.size());
  }

  OutputFile& file_;
  z_stream stream_ = {};
  std::array<uint8_t, kMostChunkBytes> chunk_;
};

// Each row takes the filter whose differences are smallest in sum, read as signed bytes: a good guess at
// what compresses best.
class RowFilter {
 public:
  explicit RowFilter(size_t row_bytes) : above_(row_bytes) {
    for (std::vector<uint8_t>& filtered : filtered_) filtered.resize(1 + row_bytes);
  }

  std::span<const uint8_t> Filter(std::span<const uint8_t> row) {
    size_t best = 0, least = SIZE_MAX;
    for (size_t filter = 0; filter < kFilters; ++filter) {
      const size_t sum = kFilterRows[filter](row, above_, filtered_[filter]);
      if (sum < least) least = sum, best = filter;
    }
    std::ranges::copy(row, above_.begin());
    return filtered_[best];
  }

 private:
  std::vector<uint8_t> above_;  // Zeros above the first row.
  std::array<std::vector<uint8_t>, kFilters> filtered_;
};

}  // namespace

void WritePNG(const host::PixelView& picture, OutputFile& file) {
  const Rect16 bounds = picture.bounds;
  uint8_t header[kImageHeaderBytes] = {};
  StoreBig32(header, static_cast<uint32_t>(bounds.Width()));
  StoreBig32(header + 4, static_cast<uint32_t>(bounds.Height()));
  header[8] = kBitsPerChannel;
  header[9] = kTrueColour;
  file.Write(kSignature);
  WriteChunk(file, "IHDR"_tag, header);

  host::RGBRows rows(picture);
  RowFilter filter(kBytesPerPixel * static_cast<size_t>(bounds.Width()));
  Deflater deflater(file);
  for (int y = bounds.top; y < bounds.bottom; ++y) deflater.Add(filter.Filter(rows.Row(y)));
  deflater.Finish();
  WriteChunk(file, "IEND"_tag, {});
}

}  // namespace ferrolink::cli
