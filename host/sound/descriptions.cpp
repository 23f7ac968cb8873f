/*
 * Builds sound descriptions in memory: a fixed record in native byte order, then an optional
 * extension of big-endian atoms. The QDesign variant first writes its atom list and then has the
 * general function wrap it.
 */
#include "host/sound/descriptions.h"

#include <initializer_list>

namespace ferrolink::host {
namespace {

void AppendWord(std::vector<uint8_t>& bytes, uint32_t word) {
  bytes.resize(bytes.size() + sizeof word);
  StoreBig32(&bytes[bytes.size() - sizeof word], word);
}

void AppendAtom(std::vector<uint8_t>& list, FourCharTag type, std::initializer_list<uint32_t> words) {
  // The stored length includes the header, so an atom without words, like the one that ends the
  // list, still has the length kWaveAtomHeaderBytes.
  AppendWord(list, static_cast<uint32_t>(kWaveAtomHeaderBytes + words.size() * sizeof(uint32_t)));
  AppendWord(list, type);
  for (const uint32_t word : words) AppendWord(list, word);
}

}  // namespace

std::vector<uint8_t> MakeSoundDescription(FourCharTag format, int16_t channels, int16_t bits_per_sample,
                                          uint16_t rate, std::span<const uint8_t> wave_atoms) {
  std::vector<uint8_t> description(SoundDescRecord::kVersion0Bytes);
  if (!wave_atoms.empty()) {
    // The extension has the same length and type header as the atoms inside it, and its length
    // covers them all.
    AppendWord(description, static_cast<uint32_t>(kWaveAtomHeaderBytes + wave_atoms.size()));
    AppendWord(description, kWaveAtomsSelector);
    description.insert(description.end(), wave_atoms.begin(), wave_atoms.end());
  }
  // Filled in last because the size counts the extension too. The rate becomes fixed-point: 44100
  // is stored as 44100 times kFixedOne.
  const SoundDescRecord fields = {.size = static_cast<int32_t>(description.size()),
                                  .format = format,
                                  .data_reference_index = 1,
                                  .channels = channels,
                                  .bits_per_sample = bits_per_sample,
                                  .sample_rate = UFixed16{rate} * kFixedOne};
  std::memcpy(description.data(), &fields, SoundDescRecord::kVersion0Bytes);
  return description;
}

std::vector<uint8_t> MakeQDesignDescription(int16_t channels, uint16_t rate, uint32_t bit_rate) {
  constexpr uint32_t kStreamVersion = 1;
  constexpr int16_t kDecodedBits = 16;
  std::vector<uint8_t> list;
  AppendAtom(list, kWaveFormatAtom, {kSoundQDesign});
  // Seven words, so the atom is 28 bytes longer than its header.
  AppendAtom(list, kQDesignParametersAtom,
             {kStreamVersion, static_cast<uint32_t>(channels), rate, bit_rate, 0, 0, 0});
  AppendAtom(list, kWaveEndAtom, {});
  return MakeSoundDescription(kSoundQDesign, channels, kDecodedBits, rate, list);
}

}  // namespace ferrolink::host
