#include "tools/fork/host_text.h"

namespace ferrolink::fork {
namespace {

struct Character {
  std::string_view utf8;
  char code;
};

// The lower half of the set is ASCII. Of the upper half, these are the ones that we use.
constexpr Character kUpperHalf[] = {{"©", '\xA9'}, {"™", '\xAA'}, {"…", '\xC9'}};

std::optional<Character> FirstCharacter(std::string_view utf8) {
  if (static_cast<std::uint8_t>(utf8.front()) < 0x80) return Character{utf8.substr(0, 1), utf8.front()};
  for (const Character& character : kUpperHalf) {
    if (utf8.starts_with(character.utf8)) return character;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ToHostText(std::string_view utf8) {
  std::string text;
  while (!utf8.empty()) {
    const auto character = FirstCharacter(utf8);
    if (!character) return std::nullopt;
    text += character->code;
    utf8.remove_prefix(character->utf8.size());
  }
  return text;
}

}  // namespace ferrolink::fork
