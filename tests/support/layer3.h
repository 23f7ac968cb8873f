// Layer III streams and their descriptions, made without an encoder.
#pragma once

#include "tests/support/bytes.h"

namespace ferrolink::test {

struct Layer3Stream {
  int channels = 2;
  int rate = 44100;
  int bit_rate = 128000;
  bool variable = false;
  int block_size = 1;
  int frames_per_block = 1;

  FourCharTag Format() const { return variable ? ".mp3"_tag : "ms\0U"_tag; }
};

Bytes Layer3WaveFormat(const Layer3Stream& stream);
Bytes Layer3WaveAtoms(const Layer3Stream& stream);
Bytes Layer3Description(const Layer3Stream& stream);

// Valid MPEG-1 frames at the stream's bit rate, padded as an encoder would. Their codes are random bits,
// which sound as noise and keep every stage of a decoder busy.
std::vector<Bytes> MakeLayer3Frames(const Layer3Stream& stream, int count, uint64_t seed = 1);

// The lengths of the whole Layer III frames from the first byte on, header after header, up to the first
// bytes that are no frame or a frame cut short.
std::vector<size_t> WholeFrameLengths(std::span<const uint8_t> stream);

// A variable-rate stream of 13 frames at 44100 Hz in stereo, or one whose last 5 frames change part-way.
enum class Layer3Change { kNone, kRate, kChannels, kVersion };
Bytes ChangingLayer3Stream(Layer3Change change);

}  // namespace ferrolink::test
