// A codec for testing the host's side of the protocol. A frame is one byte for each line: the line's grey, 0
// to leave the line, or `kDamagedStripe`. Like the codecs, it draws an odd width of 4:2:2 as a whole pair.
#pragma once

#include <functional>
#include <string>

#include "host/services.h"
#include "tests/support/bytes.h"

namespace ferrolink::test {

inline constexpr FourCharTag kStripeCodec = "strp"_tag;
inline constexpr uint8_t kDamagedStripe = 0xEE;

// How the codec behaves while this lives, and what it notes.
struct StripeScript {
  StripeScript();
  StripeScript(const StripeScript&) = delete;
  StripeScript& operator=(const StripeScript&) = delete;
  ~StripeScript();

  // Answers the calls so far, as a letter each, and forgets them.
  std::string TakeCalls() { return std::exchange(calls, {}); }

  CodecCapsRecord capabilities = {.wanted_pixel_size = 32, .band_minimum = 2, .band_increment = 2};
  std::vector<PixelFormat> wanted_formats;  // Listed ahead of the wanted pixel size, when there are any.
  std::function<ResultCode(DecompressParamBlock&)> on_prepare;

  std::string calls;  // Negotiate, Initialize, Prepare, Render, Finish, Lock, Unlock.
  std::vector<DecompressParamBlock> bands;
  std::vector<CompressParamBlock> compressed_bands;
};

}  // namespace ferrolink::test
