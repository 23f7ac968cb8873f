/*
 * Decodes one file of packets into a sound file. `CheckUsage` comes first, since the description
 * is built from narrowed option values. The stream is then opened with a callback that pulls the
 * file piece by piece, and the file's size is checked against the packet size before `WriteSound`
 * takes over. The callback refers to the local `file`, which is declared before the stream and so
 * outlives it.
 */
#include <fstream>

#include "host/sound/descriptions.h"
#include "tools/cli/decompress.h"
#include "tools/cli/input.h"
#include "tools/cli/wav_file.h"

namespace ferrolink::cli {
namespace {

constexpr size_t kPieceBytes = 0x10000;
constexpr int kMostRate = UINT16_MAX;

void CheckUsage(const DecompressOptions& options) {
  const PacketOptions& sound = options.sound;
  // The casts in `DecompressSound` rely on these ranges: a rate of 65536 would wrap to 0.
  if (sound.rate < 1 || sound.rate > kMostRate || sound.bit_rate == 0 || sound.channels < 1 ||
      sound.channels > 2) {
    throw UsageError("QDMC takes --rate from 1 to 65535, --channels 1 or 2, and --bit-rate");
  }
  if (!options.size.empty() || options.depth != 0 || !options.palette.empty()) {
    throw UsageError("--size, --depth and --palette go with pictures");
  }
  if (options.files.size() != 1) throw UsageError("QDMC takes one file of packets");
}

ResultCode ReadPiece(std::ifstream& file, std::vector<uint8_t>& piece) {
  piece.resize(kPieceBytes);
  file.read(reinterpret_cast<char*>(piece.data()), std::ssize(piece));
  piece.resize(static_cast<size_t>(file.gcount()));
  // A short last piece sets both the end and the fail bit and still counts as success, with
  // `piece` cut to what was read. A file that did not open fails without reaching its end, so it
  // is unreadable.
  return file || file.eof() ? ResultOK : ErrFileUnreadable;
}

}  // namespace

void DecompressSound(const DecompressOptions& options, const Console& console) {
  CheckUsage(options);
  const auto& [rate, channels, bit_rate] = options.sound;
  const std::string& path = options.files.front();
  std::ifstream file(path, std::ios::binary);
  host::SoundStream stream;
  const ResultCode status = stream.Open(
      host::MakeQDesignDescription(static_cast<int16_t>(channels), static_cast<uint16_t>(rate), bit_rate),
      [&file](std::vector<uint8_t>& piece) { return ReadPiece(file, piece); });
  const std::string what = std::to_string(bit_rate) + " bits a second at " + std::to_string(rate) + " Hz";
  // The rate and the channels are in range, so what the codec refuses is a bit rate out of its range.
  if (status == ErrBadParameter) {
    throw UsageError(what + ": " + DescribeStatus(status, "a --bit-rate that QDMC does not take"));
  }
  Check(status, what);

  const uint64_t size = InputFileSize(path);
  if (size % stream.PacketBytes() != 0) {
    throw Failure(path + ": not a whole number of packets of " + std::to_string(stream.PacketBytes()) +
                  " bytes");
  }
  WriteSound(stream, size, path, options.output, console);
}

}  // namespace ferrolink::cli
