// Sound descriptions for packets that come without one.
#pragma once

#include <span>
#include <vector>

#include "frame/records/sound.h"

namespace ferrolink::host {

// Version 0, with the list as its `wave` extension unless it is empty.
std::vector<uint8_t> MakeSoundDescription(FourCharTag format, int16_t channels, int16_t bits_per_sample,
                                          uint16_t rate, std::span<const uint8_t> wave_atoms = {});

// The decompressor derives the sizes of frames and packets itself.
std::vector<uint8_t> MakeQDesignDescription(int16_t channels, uint16_t rate, uint32_t bit_rate);

}  // namespace ferrolink::host
