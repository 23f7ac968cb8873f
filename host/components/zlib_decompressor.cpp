// The data decompressor for zlib streams (RFC 1950).
#include <zlib.h>

#include "host/components/host_component.h"

namespace ferrolink::host {
namespace {

class ZlibDecompressor : public HostComponent {
 public:
  static constexpr auto Methods() {
    return std::array{Method<&ZlibDecompressor::DecompressBlock>(DataDecompressorCalls::kDecompressBlock)};
  }

 private:
  // Bytes after the stream's end are padding.
  ResultCode DecompressBlock(const void* source, uint32_t source_size, void* destination,
                             uint32_t destination_size) {
    if (!source || (!destination && destination_size > 0)) return ErrBadParameter;
    Bytef nothing = 0;  // The library wants a place to write, even for no bytes.
    z_stream stream = {.next_in = static_cast<Bytef*>(const_cast<void*>(source)),
                       .avail_in = source_size,
                       .next_out = destination ? static_cast<Bytef*>(destination) : &nothing,
                       .avail_out = destination_size};
    if (inflateInit(&stream) != Z_OK) return ErrOutOfMemory;
    const int status = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if (status == Z_MEM_ERROR) return ErrOutOfMemory;
    return status == Z_STREAM_END && stream.avail_out == 0 ? ResultOK : ErrBadCompressedData;
  }
};

[[maybe_unused]] const Component kZlibDecompressor =
    RegisterHostComponent<ZlibDecompressor>(kDataDecompressorType, "zlib"_tag, "zlib data decompressor");

}  // namespace
}  // namespace ferrolink::host
