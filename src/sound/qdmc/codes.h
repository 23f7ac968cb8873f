// The variable-length codes of a packet.
#pragma once

#include <optional>

#include "frame/bit_reader.h"

namespace ferrolink::qdmc {

// The bit reader of a packet: each byte's lowest bit first, and zeros after the packet's end.
using QDMCReadBits = BitReader<BitOrder::kLeastSignificantFirst>;

enum class CodeTable {
  kNoiseLevel,
  kRun,
  kAmplitude,
  kFrequencyStep,
  kAmplitudeDifference,
  kPhaseDifference
};

// 0 to 255. Every string of bits begins with a code.
int QDMCReadCode(QDMCReadBits& bits, CodeTable table);

// The code picks a range, and the bits after it the value within. Nothing when there is no such range.
std::optional<int> QDMCReadExtendedCode(QDMCReadBits& bits, CodeTable table);

}  // namespace ferrolink::qdmc
