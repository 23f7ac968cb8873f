/*
 * Carries test sound through the decompressors by two routes. One cuts a stream into pieces,
 * supplies them to a `SoundStream` and gathers what it decodes; the other calls a codec component
 * directly to set atoms, feed records and pull samples. Both end in 16-bit samples in native byte
 * order.
 */
#include "tests/support/sound.h"

#include <algorithm>
#include <cstdlib>

namespace ferrolink::test {

using namespace SoundComponentCalls;

// An odd last byte is dropped: 5 bytes give 2 samples.
Samples SamplesOf(std::span<const uint8_t> bytes) {
  Samples samples(bytes.size() / sizeof(int16_t));
  std::copy_n(bytes.data(), samples.size() * sizeof(int16_t), reinterpret_cast<uint8_t*>(samples.data()));
  return samples;
}

int LargestDifference(const Samples& first, const Samples& second) {
  int largest = 0;
  for (size_t i = 0; i < std::min(first.size(), second.size()); ++i) {
    largest = std::max(largest, std::abs(first[i] - second[i]));
  }
  return largest;
}

// The supply keeps a reference to the pieces. After the last one it still succeeds but leaves
// `piece` untouched.
host::SoundSupply SupplyOf(const std::vector<Bytes>& pieces) {
  return [&pieces, next = size_t{0}](Bytes& piece) mutable {
    if (next < pieces.size()) piece = pieces[next++];
    return ResultOK;
  };
}

// Cuts 10 bytes by 4 into 4, 4 and 2. A piece size of 0 would never end the loop.
std::vector<Bytes> CutIntoPieces(std::span<const uint8_t> bytes, size_t piece_bytes) {
  std::vector<Bytes> pieces;
  for (; !bytes.empty(); bytes = bytes.subspan(pieces.back().size())) {
    const auto piece = bytes.first(std::min(piece_bytes, bytes.size()));
    pieces.emplace_back(piece.begin(), piece.end());
  }
  return pieces;
}

Bytes Join(const std::vector<Bytes>& pieces) {
  Bytes joined;
  for (const Bytes& piece : pieces) joined.insert(joined.end(), piece.begin(), piece.end());
  return joined;
}

// An empty read without an error is the end. On an error, the bytes read before it stay in
// `bytes`.
ResultCode ReadToEnd(host::SoundStream& stream, Bytes& bytes) {
  for (std::span<const uint8_t> samples;;) {
    if (const ResultCode error = stream.Read(samples); error || samples.empty()) return error;
    bytes.insert(bytes.end(), samples.begin(), samples.end());
  }
}

ResultCode DecodeSound(const Bytes& description, const std::vector<Bytes>& pieces, Samples& samples) {
  host::SoundStream stream;
  if (const ResultCode error = stream.Open(description, SupplyOf(pieces))) return error;
  Bytes bytes;
  const ResultCode error = ReadToEnd(stream, bytes);
  // Set even after a failed read, so that a test can look at what came before the error; a failed
  // `Open` leaves `samples` alone.
  samples = SamplesOf(bytes);
  return error;
}

Bytes WaveAtom(FourCharTag type, const Bytes& data) {
  // The size counts its own 4 bytes and the type's, so 4 bytes of data give 12.
  return ByteWriter().Big32(8 + data.size()).Tag(type).Add(data);
}

Bytes WaveAtomList(FourCharTag format, const Bytes& atoms) {
  return Join({WaveAtom("frma"_tag, ByteWriter().Tag(format)), atoms, WaveAtom(0, {})});
}

// Taken by value because the call needs bytes it may write to.
ResultCode WriteWaveAtoms(ComponentInstance codec, Bytes list) {
  return host::Call(codec, kWriteStreamInfo, nullptr, kWaveAtomsSelector, list.data());
}

Bytes ReadWaveAtoms(ComponentInstance codec) {
  Handle answer = nullptr;
  if (host::Call(codec, kReadStreamInfo, nullptr, kWaveAtomsSelector, &answer)) return {};
  // Releases the block on return, after the bytes have been copied out.
  const host::UniqueBlock<> owner(answer);
  const auto bytes = host::BytesOf(answer);
  return {bytes.begin(), bytes.end()};
}

SoundPacketInfo ReadPacketInfo(ComponentInstance codec) {
  SoundPacketInfo info = {.size = sizeof info};
  return host::Call(codec, kReadStreamInfo, nullptr, kPacketInfoSelector, &info) ? SoundPacketInfo{} : info;
}

ResultCode FeedRecords(ComponentInstance codec, std::vector<SoundDataRecord> records) {
  host::SoundFeed feed;
  // The records move into the callback, which outlives this function's parameter.
  feed.fill = [records = std::move(records), next = size_t{0}](SoundDataRecord& record) mutable {
    if (next < records.size()) record = records[next++];
    return ResultOK;
  };
  return host::Call(codec, kFeedSourceBuffer, nullptr, &feed, 0);
}

Samples PullSamples(ComponentInstance codec) {
  SoundDataRecord* record = nullptr;
  if (host::Call(codec, kPullSourceData, &record) || !record->buffer) return {};
  return SamplesOf({record->buffer, sizeof(int16_t) * record->sample_count * record->channels});
}

}  // namespace ferrolink::test
