/*
 * Lays out AVI files in memory and runs them through the importer. The builder writes the header
 * lists, texts, movie list and the chosen indexes from plain fields, which a test fills in itself
 * or gets filled from a Layer III stream. The import helper wraps the finished bytes in a
 * reference, hands them to the importer and returns the movie with the result code; the media are
 * then looked up in that movie by type.
 */
#include "tests/support/avi_files.h"

#include <map>

#include "frame/layer3_header.h"
#include "host/data/references.h"
#include "tests/support/host.h"
#include "tests/support/layer3.h"

namespace ferrolink::test {
namespace {

constexpr uint32_t kChunkHeaderBytes = 8;

// The size leaves out the pad byte that keeps chunks on even offsets: 5 bytes of data are written
// as 14, with a size of 5.
Bytes Chunk(FourCharTag id, const Bytes& data) {
  ByteWriter out;
  out.Tag(id).Little32(static_cast<uint32_t>(data.size())).Add(data);
  if (data.size() % 2) out.Byte(0);
  return out;
}

// The size counts the list's type but not the eight bytes before it. No pad byte is added, so the
// body must have an even length, as whole chunks give it.
Bytes List(FourCharTag type, const Bytes& body) {
  return ByteWriter().Tag("LIST"_tag).Little32(static_cast<uint32_t>(body.size() + 4)).Tag(type).Add(body);
}

// The first two characters of the id, to compare with the `digits` of a stream: "01wb" gives
// 0x3031.
uint16_t StreamOf(FourCharTag id) { return static_cast<uint16_t>(id >> 16); }

// A super index of one entry, which points at the standard index of the stream.
Bytes SuperIndex(uint32_t standard_index_offset) {
  // An entry is 4 words of 32 bits: the offset in two, then size and duration, both left zero
  // here.
  return Chunk("indx"_tag, ByteWriter()
                               .Little16(4)
                               .Byte(1)  // The importer takes only this subtype.
                               .Byte(0)
                               .Little32(1)
                               .Zeros(4 + 12)
                               .Little64(standard_index_offset)
                               .Little32(0)
                               .Little32(0));
}

}  // namespace

Bytes AVIFile::Build() const {
  // The super indexes need the offsets of the standard indexes after the movie list, so the file is laid
  // out twice: the second time with the offsets that the first one found.
  std::map<uint16_t, uint32_t> standard_index_offsets;
  Bytes file;
  // In the first pass the map yields zero offsets. They take as many bytes as the real ones, so
  // nothing moves in the second pass and the offsets found stay right.
  for (int pass = 0; pass < 2; ++pass) {
    ByteWriter header;
    // Ten fields of 4 bytes and 16 zeros make the 56; a field added or removed must change it.
    header.Tag("avih"_tag).Little32(56);
    header.Little32(microseconds_per_frame).Little32(0).Little32(0).Little32(main_flags);
    header.Little32(static_cast<uint32_t>(chunks.size()))
        .Little32(0)
        .Little32(static_cast<uint32_t>(streams.size()));
    header.Little32(0).Little32(width).Little32(height).Zeros(16);
    header.Add(header_lists);
    for (size_t number = 0; number < streams.size(); ++number) {
      const AVIStream& stream = streams[number];
      ByteWriter body;
      body.Add(Chunk("strh"_tag, ByteWriter()
                                     .Tag(stream.type)
                                     .Tag(stream.handler)
                                     .Zeros(4 + 4 + 4)
                                     .Little32(stream.scale)
                                     .Little32(stream.rate)
                                     .Little32(0)
                                     .Little32(stream.length)
                                     .Zeros(8)
                                     .Little32(stream.sample_size)
                                     .Zeros(8)));
      body.Add(Chunk("strf"_tag, stream.format));
      // Stream 12 becomes '1', '2', or 0x3132. Two digits carry numbers up to 99.
      const auto digits = static_cast<uint16_t>(('0' + number / 10) << 8 | ('0' + number % 10));
      if (index & kOpenDML) body.Add(SuperIndex(standard_index_offsets[digits]));
      header.Add(List("strl"_tag, body));
    }

    ByteWriter out;
    // The zero holds the place of the file's size, which is filled in after the last pass.
    out.Tag("RIFF"_tag).Little32(0).Tag("AVI "_tag);
    out.Add(List("hdrl"_tag, header));
    if (!info.empty()) {
      ByteWriter texts;
      for (const auto& [id, text] : info) texts.Add(Chunk(id, ByteWriter().Text(text).Byte(0)));
      out.Add(List("INFO"_tag, texts));
    }
    const size_t movie_list = out.Size();
    const size_t movie_base = movie_list + kChunkHeaderBytes;
    ByteWriter movie;
    std::vector<size_t> positions;
    for (const AVIChunk& chunk : chunks) {
      // Taken before the chunk is added, so it is where the chunk's header starts; the 12 bytes
      // are the list's id, size and type.
      positions.push_back(movie_list + 12 + movie.Size());
      movie.Add(Chunk(chunk.id, chunk.data));
    }
    out.Add(List("movi"_tag, movie));
    if (index & kIdx1) {
      ByteWriter entries;
      for (size_t i = 0; i < chunks.size(); ++i) {
        // Relative offsets count from the list's type, 8 bytes into the list, so the first chunk
        // is at 12 - 8 = 4.
        const size_t offset = relative_offsets ? positions[i] - movie_base : positions[i];
        entries.Tag(chunks[i].id)
            .Little32(chunks[i].key_frame ? 0x10 : 0)
            .Little32(static_cast<uint32_t>(offset));
        entries.Little32(static_cast<uint32_t>(chunks[i].data.size()));
      }
      out.Add(Chunk("idx1"_tag, entries));
    }
    if (index & kOpenDML) {
      for (size_t number = 0; number < streams.size(); ++number) {
        const auto digits = static_cast<uint16_t>(('0' + number / 10) << 8 | ('0' + number % 10));
        ByteWriter entries;
        uint32_t count = 0;
        for (size_t i = 0; i < chunks.size(); ++i) {
          if (StreamOf(chunks[i].id) != digits) continue;
          // The top bit marks a chunk that is not a key frame, so sizes must stay below 2^31.
          const uint32_t size =
              static_cast<uint32_t>(chunks[i].data.size()) | (chunks[i].key_frame ? 0 : 0x80000000);
          // Offsets of the data from the base, which is the movie list.
          entries.Little32(static_cast<uint32_t>(positions[i] + kChunkHeaderBytes - movie_list))
              .Little32(size);
          ++count;
        }
        // Must be read before the index is added, to point at its header. The next pass writes it
        // into the stream's super index.
        standard_index_offsets[digits] = static_cast<uint32_t>(out.Size());
        // The digits fill the two zero characters, as in "ix01".
        const FourCharTag id = "ix\0\0"_tag | digits;
        out.Add(Chunk(id, ByteWriter()
                              .Little16(2)
                              .Byte(0)
                              .Byte(1)
                              .Little32(count)
                              .Tag(digits << 16 | 0x6463)
                              .Little32(static_cast<uint32_t>(movie_list))
                              .Little32(0)
                              .Little32(0)
                              .Add(entries.Get())));
      }
    }
    file = out;
  }
  // The size leaves out the id and the size field itself. It is stored low byte first: 1000 bytes
  // give 992, written E0 03 00 00.
  const auto riff_size = static_cast<uint32_t>(file.size() - kChunkHeaderBytes);
  for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8_t>(riff_size >> 8 * i);
  return file;
}

Bytes VideoFormat(int32_t width, int32_t height, int bits, FourCharTag compression,
                  const std::vector<uint32_t>& colours_rgb) {
  ByteWriter out;
  // The 40 is the header alone, without the colours. The casts keep the bits of a negative width
  // or height.
  out.Little32(40).Little32(static_cast<uint32_t>(width)).Little32(static_cast<uint32_t>(height));
  out.Little16(1).Little16(static_cast<uint32_t>(bits)).Tag(compression).Little32(0).Little32(0).Little32(0);
  out.Little32(static_cast<uint32_t>(colours_rgb.size())).Little32(0);
  for (const uint32_t rgb : colours_rgb) out.Byte(rgb).Byte(rgb >> 8).Byte(rgb >> 16).Byte(0);
  return out;
}

// The fields are not written in the order of the parameters: average bytes and block alignment
// come before the bits. The extra size is written even when it is 0, so the format takes at least
// 18 bytes.
Bytes SoundFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t average_bytes,
                  uint16_t block_alignment, const Bytes& extra) {
  return ByteWriter()
      .Little16(tag)
      .Little16(channels)
      .Little32(rate)
      .Little32(average_bytes)
      .Little16(block_alignment)
      .Little16(bits)
      .Little16(static_cast<uint32_t>(extra.size()))
      .Add(extra);
}

// Gives an `AVIFile` without streams or chunks when the stream does not start with a frame header
// that parses.
AVIFile Layer3AVI(const Bytes& stream, Layer3Layout layout, size_t chunk_bytes) {
  const std::vector<size_t> frames = WholeFrameLengths(stream);
  const auto first = mp3::ParseFrameHeader(frames.empty() ? 0 : LoadBig32(stream.data()));
  if (!first) return {};
  const auto rate = static_cast<uint32_t>(first->sample_rate);
  const auto frame_samples = static_cast<uint16_t>(mp3::SamplesPerFrame(rate));
  const auto bytes_per_second = static_cast<uint32_t>(first->bit_rate / 8);
  const bool variable = layout == Layer3Layout::kVariableRate;
  // Id 1, the padding as the standard has it, the length of a frame without padding, one frame a block.
  const auto block_bytes = static_cast<uint16_t>(frame_samples / 8 * bytes_per_second * 8 / rate);
  const Bytes extra = ByteWriter().Little16(1).Little32(0).Little16(block_bytes).Little16(1).Little16(0);
  const Bytes format = SoundFormat(0x55, static_cast<uint16_t>(first->channels), rate, 0, bytes_per_second,
                                   variable ? frame_samples : 1, extra);

  AVIFile file;
  std::vector<size_t> cuts;  // Where each chunk ends.
  if (variable) {
    file.streams = {
        AVIStream{"auds"_tag, 0, frame_samples, rate, static_cast<uint32_t>(frames.size()), format}};
    for (const size_t length : frames) cuts.push_back((cuts.empty() ? 0 : cuts.back()) + length);
    // `frames` cannot be empty here, since its first header was parsed, so `back` is valid. The
    // stream's length still counts whole frames only, without this extra chunk.
    if (cuts.back() < stream.size()) cuts.push_back(stream.size());
  } else {
    file.streams = {
        AVIStream{"auds"_tag, 0, 1, bytes_per_second, static_cast<uint32_t>(stream.size()), format, 1}};
    // `end - chunk_bytes` is where a chunk starts, so 1000 bytes in chunks of 400 are cut at 400,
    // 800 and 1000. `chunk_bytes` must be above zero, or the loop does not advance; the default is
    // for the variable rate.
    for (size_t end = chunk_bytes; end - chunk_bytes < stream.size(); end += chunk_bytes) {
      cuts.push_back(std::min(end, stream.size()));
    }
  }
  size_t start = 0;
  for (const size_t end : cuts) {
    file.chunks.push_back({"00wb"_tag, Bytes(stream.begin() + static_cast<ptrdiff_t>(start),
                                             stream.begin() + static_cast<ptrdiff_t>(end))});
    start = end;
  }
  return file;
}

Bytes DVFrame(bool is_625_line, uint8_t frequency) {
  const uint32_t sequences = is_625_line ? 12 : 10;
  // A sequence is 150 blocks of 80 bytes.
  Bytes frame(sequences * 12000, 0);
  for (uint32_t sequence = 0; sequence < sequences; ++sequence) {
    uint8_t* blocks = frame.data() + sequence * 12000;
    for (uint32_t block = 0; block < 150; ++block) {
      // From block 6 on, every sixteenth block is audio: 6, 22, 38 and so on to 134. The type goes
      // into the top three bits of the block's first byte.
      const uint8_t type = block == 0 ? 0 : block < 3 ? 1 : block < 6 ? 2 : (block - 6) % 16 == 0 ? 3 : 4;
      blocks[block * 80] = static_cast<uint8_t>(type << 5);
      blocks[block * 80 + 1] = static_cast<uint8_t>(sequence << 4);
    }
    blocks[3] = is_625_line ? 0x80 : 0;
  }
  // Past the first sequence, the six leading blocks (480 bytes) and two groups of 16 blocks (1280
  // bytes each) lies block 38, the third audio block; its pack follows a 3-byte block id.
  uint8_t* pack = frame.data() + 12000 + 480 + 2 * 1280 + 3;
  pack[0] = 0x50;
  pack[3] = is_625_line ? 0x20 : 0;
  pack[4] = static_cast<uint8_t>(frequency << 3);
  return frame;
}

namespace {

// The first track that matches wins; tracks without media are passed over.
Media MediaOfType(Movie movie, FourCharTag type) {
  for (const Track track : host::MovieTracks(movie)) {
    const Media media = host::TrackMedia(track);
    if (media && host::MediaType(media) == type) return media;
  }
  return nullptr;
}

}  // namespace

Media ImportedAVI::Video() const { return MediaOfType(movie.get(), kVideoMediaType); }
Media ImportedAVI::Sound() const { return MediaOfType(movie.get(), kSoundMediaType); }

// A failed import still returns the movie, with the failure in `status`, so a test must look at
// `status` before it relies on the media.
ImportedAVI ImportAVI(const Bytes& file) {
  // The host has to run before the blocks, the movie and the importer are made.
  StartHost();
  const host::UniqueBlock<> block = host::BlockOf(file);
  const host::UniqueBlock<> reference = host::BlockReference(block.get(), "clip.avi");
  ImportedAVI imported = {host::NewMovie(), ResultOK};
  const host::UniqueInstance importer = Open(kMovieImporterType, "VfW "_tag);
  uint32_t results = 0;
  imported.status =
      host::Call(importer.get(), MovieImportCalls::kImportFromReference, reference.get(), kBlockReferenceType,
                 imported.movie.get(), nullptr, nullptr, 0, nullptr, 0u, &results);
  return imported;
}

}  // namespace ferrolink::test
