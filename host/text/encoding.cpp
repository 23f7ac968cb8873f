#include "host/text/encoding.h"

namespace ferrolink::host {
namespace {

constexpr unsigned kFirstUpperCode = 0x80;

constexpr std::u16string_view kUpperHalf =
    u"ÄÅÇÉÑÖÜáàâäãåçéèêëíìîïñóòôöõúùûü"
    u"†°¢£§•¶ß®©™´¨≠ÆØ∞±≤≥¥µ∂∑∏π∫ªºΩæø"
    u"¿¡¬√ƒ≈∆«»…\u00A0ÀÃÕŒœ–—“”‘’÷◊ÿŸ⁄€‹›ﬁﬂ"
    u"‡·‚„‰ÂÊÁËÈÍÎÏÌÓÔ\uFFFDÒÚÛÙıˆ˜¯˘˙˚¸˝˛ˇ";
static_assert(kUpperHalf.size() == 128);

void AppendUTF8(std::string& text, unsigned character) {
  const auto continuation = [](unsigned bits) { return static_cast<char>(0x80 | (bits & 0x3F)); };
  if (character < 0x80) {
    text += static_cast<char>(character);
  } else if (character < 0x800) {
    text += {static_cast<char>(0xC0 | character >> 6), continuation(character)};
  } else {
    text +=
        {static_cast<char>(0xE0 | character >> 12), continuation(character >> 6), continuation(character)};
  }
}

}  // namespace

std::string HostTextToUTF8(std::string_view text) {
  std::string converted;
  for (const unsigned char code : text) {
    AppendUTF8(converted, code < kFirstUpperCode ? code : kUpperHalf[code - kFirstUpperCode]);
  }
  return converted;
}

}  // namespace ferrolink::host
