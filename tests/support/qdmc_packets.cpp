/*
 * Turns levels and tones into the bits of a packet, with prefix codes from fixed tables. The
 * payload holds the bands of each channel first, then the five groups of tones; the packet puts a
 * header with a checksum before it. Random frames are filled by coding them repeatedly to measure
 * the room that is left, so filling relies on the same coder as the packets.
 */
#include "tests/support/qdmc_packets.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace ferrolink::test {
namespace {

// Indexes `kCodeLists`, so both must keep the same order.
enum Table { kLevel, kRun, kAmplitude, kStep, kAmplitudeDifference, kPhaseDifference };

// A value is the index of its code. An empty string, as in the unfilled end of a list, means that
// the value must be escaped.
struct CodeList {
  std::string_view escape;
  std::string_view values[47];
};

// Written out, where the decoder derives them from weights.
constexpr CodeList kCodeLists[] = {
    {"010111100011", {"00",         "100",        "11",
                      "101",        "011",        "01001",
                      "01010",      "010001",     "0101100",
                      "0100000",    "010111110",  "0101110",
                      "0101101011", "010000111",  "01011110000",
                      "010111111",  "",           "010111101",
                      "",           "010110110",  "",
                      "010000101",  "",           "010000110",
                      "",           "010000100",  "",
                      "010110111",  "",           "010110100",
                      "",           "0101101010", "",
                      "0101111001", "",           "010111100010"}},
    {"1101000011",
     {"0", "10", "1100", "1110", "1111", "110101", "1101001", "110100000", "1101000010", "", "", "",
      "11010001", "", "", "", "11011"}},
    {"0110001101111",
     {"0110000",    "01000011",  "010000101", "0100001001",  "0110001001",   "0110001100",   "0110001000",
      "0100001000", "011000101", "01000101",  "0100011",     "011001",       "01101",        "0111",
      "101",        "001",       "11",        "000",         "100",          "0101",         "01001",
      "0100000",    "01000100",  "011000111", "01100011010", "011000110110", "0110001101110"}},
    {"011000101011010101",
     {"10",
      "0000",
      "1100",
      "00110",
      "0101",
      "1110",
      "00011",
      "01001",
      "0111",
      "00100",
      "01101",
      "11110",
      "00111",
      "000100",
      "010001",
      "011001",
      "010000",
      "110111",
      "0010110",
      "0010111",
      "111110",
      "0010100",
      "110101",
      "110110",
      "111111",
      "0001010",
      "0010101",
      "0110000",
      "1101001",
      "1101000",
      "00010110",
      "000101110",
      "011000100",
      "01100011",
      "000101111",
      "01100010100",
      "01100010110",
      "011000101010",
      "011000101110",
      "0110001010111",
      "011000101111",
      "01100010101100",
      "011000101011011",
      "011000101011010100",
      "",
      "0110001010110100",
      "01100010101101011"}},
    {"01111111", {"00", "1", "010", "0110", "01110", "011110", "0111110", "01111110"}},
    {"101011", {"01", "00", "1000", "1011", "101010", "10100", "1001", "11"}},
};

constexpr size_t kHeaderBytes = 6;
constexpr int kLastSlot = 15;

int SlotCount(int group) { return 2 << group; }
// With 64 bins, a slot of group 0 has 1022 positions and one of group 4 has 62.
int PositionsInSlot(const QdmcStream& stream, int group) { return (stream.bins << (4 - group)) - 2; }

// Folds the sign into the code number: 0 stays 0, 3 becomes 5 and -3 becomes 6.
void PutLevelChange(QdmcBits& bits, int change) {
  PutQdmcCode(bits, kLevel, change > 0 ? 2 * change - 1 : -2 * change);
}

// Each level goes out as the difference from the one before, the first as its difference from
// zero, and each run as its length less one.
void PutBand(QdmcBits& bits, const QdmcBand& band) {
  int level = band.first_level;
  PutLevelChange(bits, level);
  for (const auto& [slots, next_level] : band.runs) {
    PutQdmcExtendedCode(bits, kRun, slots - 1);
    PutLevelChange(bits, next_level - std::exchange(level, next_level));
  }
}

// Tones must be sorted by place without duplicates, or a step would be negative. In mono the mode
// is not written, so it has to stay below 2.
void PutGroup(QdmcBits& bits, const QdmcStream& stream, int group, const std::vector<QdmcTone>& tones) {
  const int positions = PositionsInSlot(stream, group);
  int next = 1;  // Counted on through the slots.
  for (const QdmcTone& tone : tones) {
    const int place = tone.slot * positions + tone.position;
    // With 1022 positions, slot 1 and position 3 make place 1025: a step of 1024 from the start,
    // after which the next tone counts from 1026.
    PutQdmcExtendedCode(bits, kStep, place - std::exchange(next, place + 1));
    if (stream.channels == 2) bits.Put(tone.mode, 2);
    PutQdmcCode(bits, kAmplitude, tone.amplitude);
    bits.Put(tone.phase, 3);
    if (tone.mode < 2) continue;
    PutQdmcCode(bits, kAmplitudeDifference, tone.amplitude_difference);
    PutQdmcCode(bits, kPhaseDifference, tone.phase_difference);
  }
  // The closing step lands one past the last place, where no tone can be.
  PutQdmcExtendedCode(bits, kStep, SlotCount(group) * positions + 1 - next);
}

QdmcBand RandomBand(Random& random) {
  // The empty braces drop the default run of 15 slots; the random runs then add up to exactly 15.
  QdmcBand band = {random.Between(-1, 12), {}};
  for (int slot = 0; slot < kLastSlot; slot += band.runs.back().slots) {
    band.runs.push_back({random.Between(1, kLastSlot - slot), random.Between(-1, 12)});
  }
  return band;
}

// A tone on a place that is taken is left out.
void AddRandomTone(QdmcFrame& frame, const QdmcStream& stream, Random& random) {
  const int group = random.Below(5);
  const QdmcTone tone = {.slot = random.Below(SlotCount(group)),
                         .position = random.Between(1, PositionsInSlot(stream, group)),
                         .amplitude = random.Below(8) == 0 ? random.Below(4) : random.Between(12, 19),
                         .phase = random.Below(8),
                         .mode = stream.channels == 2 ? random.Below(4) : 0,
                         .amplitude_difference = random.Below(5),
                         .phase_difference = random.Below(8)};
  const auto place = [](const QdmcTone& any) { return std::pair(any.slot, any.position); };
  auto& tones = frame.groups[group];
  // Keeps the order by slot and position on which the steps in `PutGroup` depend.
  const auto after = std::ranges::lower_bound(tones, place(tone), {}, place);
  if (after == tones.end() || place(*after) != place(tone)) tones.insert(after, tone);
}

}  // namespace

// An escape is followed by the bit length less one in 3 bits, then the value, so it reaches 255.
// Level value 16 has no code: it goes out as the escape, 4 in 3 bits and 16 in 5 bits. Values must
// not be negative.
void PutQdmcCode(QdmcBits& bits, int table, int value) {
  const CodeList& list = kCodeLists[table];
  if (value < std::ssize(list.values) && !list.values[value].empty()) {
    bits.Code(list.values[value]);
    return;
  }
  int length = 1;
  while (value >> length) ++length;
  bits.Code(list.escape).Put(length - 1, 3).Put(value, length);
}

// Ranges 0 to 3 hold one value each, 4 to 7 two each, 8 to 11 four each, and so on. Value 14 loses
// 4, then 8, which leaves 2 in range 8: code 8, then 2 in two bits.
void PutQdmcExtendedCode(QdmcBits& bits, int table, int value) {
  int range = 0;
  while (value >= 1 << range / 4) value -= 1 << range++ / 4;
  PutQdmcCode(bits, table, range);
  bits.Put(value, range / 4);
}

Bytes QdmcPayload(const QdmcStream& stream, const QdmcFrame& frame) {
  QdmcBits bits;
  for (int channel = 0; channel < stream.channels; ++channel) {
    const auto& bands = frame.bands[channel];
    for (int band = 0; band < stream.bands; ++band)
      PutBand(bits, band < std::ssize(bands) ? bands[band] : QdmcBand{});
  }
  for (int group = 0; group < 5; ++group) PutGroup(bits, stream, group, frame.groups[group]);
  return bits.Get();
}

void RepairQdmcChecksum(std::span<uint8_t> packet) {
  // The sum covers the whole packet, so the old checksum must be zeroed first. Only its low 16
  // bits are kept.
  StoreLittle16(&packet[4], 0);
  StoreLittle16(&packet[4], static_cast<uint16_t>(std::accumulate(packet.begin(), packet.end(), 0U)));
}

Bytes QdmcPacket(const QdmcStream& stream, const Bytes& payload) {
  Bytes packet = ByteWriter().Text("head").Little16(0).Add(payload);
  // Comes before the checksum, which must count just the bytes that stay.
  packet.resize(stream.packet_bytes);
  RepairQdmcChecksum(packet);
  return packet;
}

QdmcFrame FullQdmcFrame(const QdmcStream& stream, Random& random, bool with_noise) {
  constexpr size_t kMostBytesForTone = 12;
  QdmcFrame frame;
  for (int channel = 0; with_noise && channel < stream.channels; ++channel) {
    for (int band = 0; band < stream.bands; ++band) frame.bands[channel].push_back(RandomBand(random));
  }
  while (true) {
    const size_t used = kHeaderBytes + QdmcPayload(stream, frame).size();
    if (used + kMostBytesForTone > stream.packet_bytes) return frame;
    // Allows 12 bytes for each tone: 240 free bytes give 20 tries. Shorter or dropped tones leave
    // room, which the next round measures and fills.
    for (size_t i = (stream.packet_bytes - used) / kMostBytesForTone; i > 0; --i)
      AddRandomTone(frame, stream, random);
  }
}

}  // namespace ferrolink::test
