/*
 * Turns the attributes of an `embed` element into user data items, a reference to the movie and a
 * loop flag, all kept in the importer's storage. The element procedure looks up each attribute's
 * name in a table and calls the reader found there; a name without an entry is passed over. The
 * MIME type waits in the element's own record until the attributes are read, and is then joined to
 * the reference.
 */
#include "importers/medialink/attributes.h"

#include <algorithm>
#include <cstring>

#include "frame/guards.h"
#include "importers/medialink/format.h"
#include "importers/medialink/urls.h"

namespace ferrolink::medialink {
namespace {

constexpr size_t kMostTextBytes = kPascalTextBytes - 1;  // Of a length-prefixed text.
// This and the divisor carry the same 16-bit shift, so their ratio is just that of the two
// volumes.
constexpr int32_t kVolumeMultiplier = kFullVolume << 16;
constexpr int32_t kVolumeDivisor = kMostVolume << 16;

// One `embed` element as it is read.
struct Element {
  EatEmbedGlobals& globals;
  const char* mime_type = nullptr;  // Of the last `type` attribute.
};

// The whole text must match, case included: "True" is not "true".
bool Is(const char* value, std::string_view word) { return value == word; }

// A setting that may be given once: a repeated attribute keeps its last value.
template <class Data>
ResultCode Replace(const Element& element, FourCharTag type, const Data& data) {
  return WriteUserDataItem(element.globals.collected, &data, sizeof data, type, 1);
}

// A setting of which each attribute adds one more.
ResultCode Append(const Element& element, FourCharTag type, const void* data, size_t size) {
  OwnedBlock item;
  if (const ResultCode error = NewMovableBlockFromBytes(data, item.Out(), size)) return error;
  return AddUserDataItem(element.globals.collected, item.Get(), type);
}

template <FourCharTag kType>
ResultCode TrueOrFalse(Element& element, const char* value) {
  // Any value but "true" stores a 0. That is still an item, so it takes the place of the movie's
  // own setting, which an absent attribute would leave alone.
  const uint8_t on = Is(value, kTrue);
  return Replace(element, kType, on);
}

ResultCode Controller(Element& element, const char* value) {
  uint8_t controller[sizeof kStandardController];
  // Only "false" takes the controller away; any other value, known or not, asks for the standard
  // one.
  if (Is(value, "false")) {
    StoreBig32(controller, kNoController);
  } else {
    std::memcpy(controller, kStandardController, sizeof controller);
  }
  return Replace(element, kControllerItem, controller);
}

ResultCode FullScreen(Element& element, const char* value) {
  struct Named {
    std::string_view name;
    PresentationSize size;
  };
  constexpr Named kSizes[] = {
      {"double", kDoubleSize}, {"half", kHalfSize}, {"full", kFullScreen}, {"current", kCurrentSize}};
  const auto named = std::ranges::find(kSizes, std::string_view(value), &Named::name);
  uint8_t presentation[kPresentationBytes] = {};
  // A name that is not in the table gives the normal size, not an error. "double" makes the bytes
  // 0, 1, 0, 0, 0, 0, 0, 1.
  StoreBig16(presentation, named == std::end(kSizes) ? kNormalSize : named->size);
  presentation[kPresentationFlagByte] = 1;
  return Append(element, kPresentationItem, presentation, sizeof presentation);
}

template <FourCharTag kType>
ResultCode URLItem(Element& element, const char* value) {
  return EatEmbedAddURLUserData(element.globals, value, kType);
}

ResultCode KioskMode(Element& element, const char* value) {
  constexpr uint8_t kNoSaving = 1;
  // A value other than "true" writes nothing, because the item's presence alone sets the movie's
  // property later; what it holds is not read.
  return Is(value, kTrue) ? Replace(element, kNoSavingItem, kNoSaving) : ResultOK;
}

ResultCode Loop(Element& element, const char* value) {
  if (!Is(value, kTrue) && !Is(value, "palindrome")) {
    element.globals.loop_off = 1;
    return ResultOK;
  }
  uint8_t mode[sizeof(LoopMode)];
  StoreBig32(mode, Is(value, kTrue) ? kLoopForward : kLoopPalindrome);
  return Replace(element, kLoopItem, mode);
}

template <const std::string_view& kKey>
ResultCode PlugIn(Element& element, const char* value) {
  // The key ends in its equals sign and the value goes in without its terminating zero: `movieid`
  // of "7" makes the nine bytes "movieid=7". The settings code finds the item again by that same
  // key.
  OwnedBlock item;
  if (const ResultCode error = NewMovableBlockFromBytes(kKey.data(), item.Out(), kKey.size())) return error;
  if (const ResultCode error = AppendBytesToMovableBlock(value, item.Get(), std::strlen(value))) return error;
  return AddUserDataItem(element.globals.collected, item.Get(), kPlugInItem);
}

ResultCode Source(Element& element, const char* value) {
  // The first `src` that gives a reference wins. An empty one leaves the source null without an
  // error, which the import reports once the parse is over.
  return element.globals.source ? ResultOK
                                : EatEmbedResolveURL(element.globals, value, element.globals.source);
}

ResultCode MIMEType(Element& element, const char* value) {
  // Only the pointer is kept, so it must be used before the element procedure returns.
  element.mime_type = value;
  return ResultOK;
}

// A percentage, stored in 1/256.
ResultCode Volume(Element& element, const char* value) {
  uint8_t text[1 + kMostTextBytes];
  // The length has to fit the one byte before the text, so a longer value is cut.
  text[0] = static_cast<uint8_t>(std::min(std::strlen(value), kMostTextBytes));
  std::memcpy(text + 1, value, text[0]);
  int32_t percent = 0;
  TextToNumber(text, &percent);
  // The percentage is held to 0 through 100 before it is scaled, so "150" counts as 100 and "-5"
  // as 0. If full volume is 256, "50" gives 128, stored as the bytes 128, 0.
  const int32_t volume = ScaleByRatio(std::clamp(percent, 0, kMostVolume), kVolumeMultiplier, kVolumeDivisor);
  const uint8_t stored[] = {static_cast<uint8_t>(volume), static_cast<uint8_t>(volume >> 8)};
  return Replace(element, kVolumeItem, stored);
}

struct Attribute {
  std::string_view name;
  ResultCode (*read)(Element& element, const char* value);
  bool by_prefix = false;  // The name only begins with this.
};

// Names are compared in this order, case and all.
constexpr Attribute kAttributes[] = {
    {"autoplay", TrueOrFalse<kAutoplayItem>},
    {"controller", Controller},
    {"fullscreen", FullScreen},
    {"href", URLItem<kHrefItem>},
    {"kioskmode", KioskMode},
    {"loop", Loop},
    {"movieid", PlugIn<kMovieIDKey>},
    {"moviename", PlugIn<kMovieNameKey>},
    {"playeveryframe", TrueOrFalse<kEveryFrameItem>},
    {"lvnext", URLItem<kNextItem>, true},
    {"quitwhendone", TrueOrFalse<kQuitItem>},
    {"src", Source},
    {"type", MIMEType},
    {"volume", Volume},
};

const Attribute* FindAttribute(std::string_view name) {
  // The first entry that fits is taken. An entry by prefix lets numbered names share a reader:
  // "lvnext1" and "lvnext2" both come to `lvnext`.
  const auto found = std::ranges::find_if(kAttributes, [name](const Attribute& attribute) {
    return attribute.by_prefix ? name.starts_with(attribute.name) : name == attribute.name;
  });
  return found == std::end(kAttributes) ? nullptr : found;
}

// The extension that tells the source's MIME type: {big-endian u32 size, `mime`, length-prefixed text}.
ResultCode AppendMIMEType(Handle source, std::string_view mime_type) {
  const auto count = static_cast<uint8_t>(std::min(mime_type.size(), kMostTextBytes));
  uint8_t header[kReferenceExtensionHeaderBytes + 1];
  // The stated size covers the whole extension, itself included: "video/avi" has 9 characters, so
  // it is 4 + 4 + 1 + 9 = 18.
  StoreBig32(header, static_cast<uint32_t>(sizeof header + count));
  StoreBig32(header + sizeof(uint32_t), kMIMEReferenceExtension);
  header[kReferenceExtensionHeaderBytes] = count;
  if (const ResultCode error = AppendBytesToMovableBlock(header, source, sizeof header)) return error;
  return AppendBytesToMovableBlock(mime_type.data(), source, count);
}

}  // namespace

ResultCode EatEmbedStartElement(const char* name, const char** attributes, Slot context) {
  // Success lets the parser go on to the next element, so an `embed` may stand at any depth.
  if (!Is(name, kEmbedElement)) return ResultOK;
  Element element = {*FromSlot<EatEmbedGlobals*>(context)};
  // Names and values alternate, and a null name ends the array. A null array counts as one without
  // attributes.
  for (const char** pair = attributes; pair && pair[0]; pair += 2) {
    const Attribute* attribute = FindAttribute(pair[0]);
    if (!attribute) continue;
    if (const ResultCode error = attribute->read(element, pair[1])) return error;
  }
  const Handle source = element.globals.source;
  // The type can only be joined here, since `type` may come before `src`, when there is no
  // reference yet to append to.
  if (!source || !element.mime_type) return ErrParseStopped;
  const ResultCode error = AppendMIMEType(source, element.mime_type);
  // Even success answers with an error code, so that the parser stops and a second `embed` cannot
  // change what was collected.
  return error ? error : ErrParseStopped;
}

}  // namespace ferrolink::medialink
