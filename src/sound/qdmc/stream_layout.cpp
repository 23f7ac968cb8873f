/*
 * Checks a stream's parameters and derives the sizes that decoding needs. The sample rate selects
 * the number of bins, the bit rate selects the band set, and both together fix the packet size.
 * The sizes given in the parameters themselves are ignored.
 */
#include "sound/qdmc/stream_layout.h"

#include <algorithm>
#include <cmath>

#include "sound/qdmc/noise.h"

namespace ferrolink::qdmc {
namespace {

struct RateClass {
  uint32_t lowest_rate;
  int bins;
  int base_bit_rate;  // For one channel.
};

// Searched in order, so the rates must fall. The final 0 matches every rate, which lets the search
// result be dereferenced unchecked.
constexpr RateClass kRateClasses[] = {{32000, 256, 28000}, {16000, 128, 20000}, {0, 64, 16000}};

// Each third of the base bit rate buys the next set, with more and narrower bands. Set 0 has the most.
int ChooseBandSet(const RateClass& rate_class, const QDMCStreamParams& params) {
  // Stereo at 24000 bits in the top class has a base of 42000; 72000 / 42000 rounds to 2, which
  // gives set 2.
  const int base = params.channels == 2 ? rate_class.base_bit_rate * 3 / 2 : rate_class.base_bit_rate;
  const auto thirds = static_cast<int>(std::lround(3.0 * params.bit_rate / base));
  return std::max(kBandSetCount - 1 - thirds, 0);
}

}  // namespace

std::optional<StreamLayout> LayOutStream(const QDMCStreamParams& params) {
  if (params.channels < 1 || params.channels > kMaxChannels) return std::nullopt;
  if (params.sample_rate == 0 || params.bit_rate > INT32_MAX) return std::nullopt;
  const RateClass& rate_class = *std::ranges::find_if(
      kRateClasses, [&](const RateClass& candidate) { return params.sample_rate >= candidate.lowest_rate; });

  // Packets are whole 16-bit words.
  const uint64_t frame_size = rate_class.bins * kSubframesPerFrame;
  // The product needs 64 bits, and dividing by 16 before doubling drops any partial word.
  const uint64_t packet_bytes = frame_size * params.bit_rate / params.sample_rate / 16 * 2;
  if (packet_bytes < kPacketHeaderBytes || packet_bytes > UINT16_MAX) return std::nullopt;
  return StreamLayout{.channels = static_cast<int>(params.channels),
                      .bins = rate_class.bins,
                      .band_set = ChooseBandSet(rate_class, params),
                      .packet_bytes = static_cast<int>(packet_bytes)};
}

}  // namespace ferrolink::qdmc
