// The input is a byte for the channels, the length of the atom list, the list, and then packets. Their
// checksums are repaired, except where a packet's first byte is 0.
#include <cstdlib>

#include "frame/byte_reader.h"
#include "fuzz/harness.h"
#include "host/movies/movies.h"
#include "tests/support/qdmc_packets.h"
#include "tests/support/sound.h"

namespace {

using namespace ferrolink;
using test::Bytes;

constexpr size_t kMostPackets = 4;

}  // namespace

void FuzzOne(std::span<const uint8_t> input) {
  ByteReader in(input);
  const int16_t channels = in.Byte();
  const ByteSpan atoms = in.Take(in.Byte());
  std::vector<Bytes> packets;
  host::SoundStream stream;
  if (stream.Open(host::MakeSoundDescription(kSoundQDesign, channels, 16, 44100, atoms),
                  test::SupplyOf(packets))) {
    return;
  }
  // The last packet is filled up by repeating it, so that a short input can make a long one.
  for (ByteSpan rest = in.Rest(); !rest.empty() && packets.size() < kMostPackets;) {
    Bytes& packet = packets.emplace_back(stream.PacketBytes());
    for (size_t i = 0; i < packet.size(); ++i) packet[i] = rest[i % rest.size()];
    if (packet[0] != 0) test::RepairQdmcChecksum(packet);
    rest = rest.subspan(std::min(rest.size(), packet.size()));
  }
  Bytes samples;
  const ResultCode error = test::ReadToEnd(stream, samples);
  if (error && error != ErrWrongFormat) std::abort();  // Only the two counts of channels may disagree.
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  std::vector<Bytes> seeds;
  test::Random random;
  for (const test::QdmcStream& stream : test::kQdmcStreams) {
    const Bytes description = stream.Description();
    const ByteSpan atoms = host::SoundDescriptionExtension(description, kWaveAtomsSelector);
    test::ByteWriter seed;
    seed.Byte(stream.channels).Byte(atoms.size()).Add(atoms);
    seeds.push_back(seed.Add(QdmcPacket(stream, FullQdmcFrame(stream, random))).Byte(0));
  }
  return seeds;
}
