// Driving the sound decompressors.
#pragma once

#include "host/sound/descriptions.h"
#include "host/sound/sound_stream.h"
#include "host/sound/source.h"
#include "tests/support/bytes.h"

namespace ferrolink::test {

using Samples = std::vector<int16_t>;

Samples SamplesOf(std::span<const uint8_t> bytes);

// The largest difference over the length of the shorter.
int LargestDifference(const Samples& first, const Samples& second);

// The pieces must outlive the supply.
host::SoundSupply SupplyOf(const std::vector<Bytes>& pieces);
std::vector<Bytes> CutIntoPieces(std::span<const uint8_t> bytes, size_t piece_bytes);
Bytes Join(const std::vector<Bytes>& pieces);

ResultCode ReadToEnd(host::SoundStream& stream, Bytes& bytes);
ResultCode DecodeSound(const Bytes& description, const std::vector<Bytes>& pieces, Samples& samples);

// `frma`, the atoms and the terminator.
Bytes WaveAtom(FourCharTag type, const Bytes& data);
Bytes WaveAtomList(FourCharTag format, const Bytes& atoms);

ResultCode WriteWaveAtoms(ComponentInstance codec, Bytes list);
// Empty when it is refused.
Bytes ReadWaveAtoms(ComponentInstance codec);
SoundPacketInfo ReadPacketInfo(ComponentInstance codec);

// Has the decompressor's source give these records, and after them records without a buffer.
ResultCode FeedRecords(ComponentInstance codec, std::vector<SoundDataRecord> records);

// The samples of one pull, or nothing when it fails.
Samples PullSamples(ComponentInstance codec);

}  // namespace ferrolink::test
