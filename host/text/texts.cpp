// Length-prefixed texts, and edits of the bytes in a block.
#include <algorithm>
#include <charconv>
#include <string_view>

#include "host/arithmetic/rounding.h"
#include "host/memory/memory.h"

namespace ferrolink::host {
namespace {

constexpr size_t kLongestText = kPascalTextBytes - 1;

std::string_view Characters(const uint8_t* text) {
  return {reinterpret_cast<const char*>(text + 1), text[0]};
}

}  // namespace

ResultCode ReplaceBytesInBlock(AnyHandle block, size_t offset, size_t old_size, const void* bytes,
                               size_t size) {
  return SpliceMovableBlock(block, offset, old_size, {{bytes, size}});
}

void CToPascalTextInPlace(uint8_t* text) {
  size_t length = 0;
  while (length < kLongestText && text[length] != 0) ++length;
  std::memmove(text + 1, text, length);
  text[0] = static_cast<uint8_t>(length);
}

void PascalToCTextInPlace(uint8_t* text) {
  const size_t length = text[0];
  std::memmove(text, text + 1, length);
  text[length] = 0;
}

void IntegerToText(int32_t value, uint8_t* text) {
  char digits[sizeof "-2147483648"];
  const char* end = std::to_chars(digits, std::end(digits), value).ptr;
  text[0] = static_cast<uint8_t>(end - digits);
  std::memcpy(text + 1, digits, text[0]);
}

void TextToNumber(const uint8_t* text, int32_t* value) {
  std::string_view rest = Characters(text);
  rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
  const int sign = rest.starts_with('-') ? -1 : 1;
  if (sign < 0 || rest.starts_with('+')) rest.remove_prefix(1);
  *value = 0;
  for (const char digit : rest.substr(0, rest.find_first_not_of("0123456789"))) {
    *value = Saturate<int32_t>(int64_t{*value} * 10 + sign * (digit - '0'));
  }
}

int16_t TextDifference(const uint8_t* a, const uint8_t* b) {
  return static_cast<int16_t>(std::clamp(Characters(a).compare(Characters(b)), -1, 1));
}

}  // namespace ferrolink::host
