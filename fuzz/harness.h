// What each fuzz/NAME_fuzzer.cpp defines. Both are called with the host started and the library loaded.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Gives one input to the reader under test, and leaves nothing open or allocated.
void FuzzOne(std::span<const uint8_t> input);

// Valid inputs that reach deep into the format, from which the fuzzer starts.
std::vector<std::vector<uint8_t>> FuzzSeeds();
