// AVI files, written chunk by chunk as the format lays them out.
#pragma once

#include <string>

#include "host/movies/movies.h"
#include "tests/support/bytes.h"

namespace ferrolink::test {

struct AVIStream {
  FourCharTag type = "vids"_tag;
  FourCharTag handler = 0;
  uint32_t scale = 1;
  uint32_t rate = 25;
  uint32_t length = 0;
  Bytes format;  // The `strf` chunk.
  uint32_t sample_size = 0;
};

// A chunk of the movie list: `id` is its stream's two digits and a kind, as in "00dc".
struct AVIChunk {
  FourCharTag id;
  Bytes data;
  bool key_frame = true;
};

struct AVIFile {
  enum Index : uint8_t { kNoIndex = 0, kIdx1 = 1, kOpenDML = 2 };

  uint32_t microseconds_per_frame = 40000;
  uint32_t main_flags = 0x10;
  uint32_t width = 0;
  uint32_t height = 0;
  Bytes header_lists;  // Chunks of the header list that come before the stream lists.
  std::vector<AVIStream> streams;
  std::vector<AVIChunk> chunks;
  uint8_t index = kIdx1;          // `Index` flags.
  bool relative_offsets = false;  // In `idx1`: from the movie list's type rather than the file.
  std::vector<std::pair<FourCharTag, std::string>> info;  // `INFO` texts, each written with its zero.

  Bytes Build() const;
};

// A bitmap header, then {blue, green, red, 0} for each colour.
Bytes VideoFormat(int32_t width, int32_t height, int bits, FourCharTag compression,
                  const std::vector<uint32_t>& colours_rgb = {});
// A wave format with its extra size, then `extra`.
Bytes SoundFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t average_bytes,
                  uint16_t block_alignment, const Bytes& extra = {});

// A DV frame: ten DIF sequences in the 525-line system, twelve in the 625-line one, each a header, two
// subcode and three video auxiliary blocks, then nine groups of an audio block and fifteen video blocks.
// Its audio source pack, in the third audio block of the second sequence, has the television system in bit
// 5 of its fourth byte and the sampling frequency code in bits 3 to 5 of its fifth.
Bytes DVFrame(bool is_625_line = true, uint8_t frequency = 0);

// An audio-only AVI that carries a Layer III stream as writers lay one out, with its wave format made from
// the first frame's header. At a constant rate the stream is cut into chunks of `chunk_bytes` wherever they
// fall (block alignment 1, sample size 1, the scale a byte); at a variable rate each frame is a chunk (the
// scale and block alignment a frame's samples, sample size 0), and bytes that are no whole frame one more.
enum class Layer3Layout : uint8_t { kConstantRate, kVariableRate };
AVIFile Layer3AVI(const Bytes& stream, Layer3Layout layout, size_t chunk_bytes = 0);

// A file in memory, imported whole into a new movie by the AVI importer.
struct ImportedAVI {
  host::UniqueMovie movie;
  ResultCode status;

  // The tracks' media, or null.
  Media Video() const;
  Media Sound() const;
};
ImportedAVI ImportAVI(const Bytes& file);

}  // namespace ferrolink::test
