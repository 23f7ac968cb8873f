// Texts and four-character tags in the host's 8-bit character set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ferrolink::fork {

using Tag = std::uint32_t;

// `characters` are four, in the host's set.
constexpr Tag MakeTag(std::string_view characters) {
  Tag tag = 0;
  for (const char character : characters) tag = tag << 8 | static_cast<std::uint8_t>(character);
  return tag;
}

// Answers nothing when the text holds a character whose code in the host's set is unknown.
std::optional<std::string> ToHostText(std::string_view utf8);

}  // namespace ferrolink::fork
