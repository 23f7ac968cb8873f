#include "host/text/encoding.h"

#include "host/owners.h"

namespace ferrolink::host {
namespace {

constexpr unsigned kFirstUpperCode = 0x80;

constexpr std::u16string_view kUpperHalf =
    u"ÄÅÇÉÑÖÜáàâäãåçéèêëíìîïñóòôöõúùûü"
    u"†°¢£§•¶ß®©™´¨≠ÆØ∞±≤≥¥µ∂∑∏π∫ªºΩæø"
    u"¿¡¬√ƒ≈∆«»…\u00A0ÀÃÕŒœ–—“”‘’÷◊ÿŸ⁄€‹›ﬁﬂ"
    u"‡·‚„‰ÂÊÁËÈÍÎÏÌÓÔ\uFFFDÒÚÛÙıˆ˜¯˘˙˚¸˝˛ˇ";
static_assert(kUpperHalf.size() == 128);

constexpr std::u16string_view kWindowsUpperHalf =
    u"€\x81‚ƒ„…†‡ˆ‰Š‹Œ\x8DŽ\x8F\x90‘’“”•–—˜™š›œ\x9DžŸ"
    u"\u00A0¡¢£¤¥¦§¨©ª«¬\u00AD®¯°±²³´µ¶·¸¹º»¼½¾¿"
    u"ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞß"
    u"àáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ";
static_assert(kWindowsUpperHalf.size() == 128);

constexpr uint8_t kMissingCharacter = '?';

// Empty for an unknown encoding.
std::u16string_view UpperHalfOf(uint32_t encoding) {
  if (encoding == kHostTextEncoding) return kUpperHalf;
  return encoding == kWindowsTextEncoding ? kWindowsUpperHalf : std::u16string_view();
}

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

ResultCode ConvertTextBlockEncoding(AnyHandle text, uint32_t from_encoding, uint32_t to_encoding) {
  const std::u16string_view from = UpperHalfOf(from_encoding), to = UpperHalfOf(to_encoding);
  if (from.empty() || to.empty()) return ErrBadParameter;
  const std::span<uint8_t> codes = BytesOf(text);
  if (!codes.data()) return ErrBadBlock;
  for (uint8_t& code : codes) {
    if (code < kFirstUpperCode) continue;
    const size_t found = to.find(from[code - kFirstUpperCode]);
    code = found < to.size() ? static_cast<uint8_t>(kFirstUpperCode + found) : kMissingCharacter;
  }
  return ResultOK;
}

}  // namespace ferrolink::host
