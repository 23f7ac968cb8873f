#pragma once

#include <string_view>

#include "host/services.h"

namespace ferrolink::host {

// Stores as much as fits a length-prefixed text.
inline ResultCode StoreCountedText(std::string_view text, uint8_t* destination) {
  if (!destination) return ErrBadParameter;
  const size_t length = text.copy(reinterpret_cast<char*>(destination + 1), kPascalTextBytes - 1);
  destination[0] = static_cast<uint8_t>(length);
  return ResultOK;
}

}  // namespace ferrolink::host
