// The variable-length codes of a packet.
#pragma once

#include <optional>

#include "frame/bit_reader.h"

namespace ferrolink::qdmc {

using PacketBits = BitReader<BitOrder::kLeastSignificantFirst>;

enum class CodeTable {
  kNoiseLevel,
  kRun,
  kAmplitude,
  kFrequencyStep,
  kAmplitudeDifference,
  kPhaseDifference
};

// 0 to 255. Every string of bits begins with a code.
int QDMCReadCode(PacketBits& bits, CodeTable table);

// The code picks a range, and the bits after it the value within. Nothing when there is no such range.
std::optional<int> QDMCReadExtendedCode(PacketBits& bits, CodeTable table);

}  // namespace ferrolink::qdmc
