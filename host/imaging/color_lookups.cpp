// Colours as the current device shows them. `ColorLookupRecord` gives the layouts.
#include <algorithm>
#include <optional>

#include "frame/records/byte_order.h"
#include "host/imaging/color_matcher.h"
#include "host/imaging/world.h"

namespace ferrolink::host {
namespace {

using Entries = std::vector<uint32_t>;

const PixelMapRecord& DeviceMap() { return **(*CurrentGraphicsDevice())->pixel_map; }

uint32_t MixtureEntry(ColorMatcher& matcher, Argb color) {
  // The four indexes are loaded in memory order, so the nearest one is the first byte of the
  // stored entry on any machine.
  return LoadNative<uint32_t>(matcher.Mix(color).data());
}

// Searching for them all is slow, and sequences mostly follow one another on one device.
const Entries& InverseEntries(const Colors& device_colors) {
  // Starts empty, which equals no device's colours, as the caller handles a device without any
  // before it comes here. Only the latest device's entries are kept, and the returned reference
  // shows new contents once the colours change.
  static Colors colors;
  static Entries entries;
  if (colors == device_colors) return entries;
  ColorMatcher matcher(device_colors);
  entries.resize(ColorLookupRecord::kInverseEntries);
  for (uint32_t key = 0; key < entries.size(); ++key) {
    const uint32_t lowest_blue_bit = key >> 3 & 1;  // A copy of the highest, so that blue reaches both ends.
    // The key has four bits of blue where a 555 colour has five: 1111 becomes 11111 and 1000
    // becomes 10001, while a bare shift would leave full blue at 11110.
    entries[key] = MixtureEntry(matcher, From555(key << 1 | lowest_blue_bit));
  }
  colors = device_colors;
  return entries;
}

// Nothing when the device shows every colour at the colour's own index.
std::optional<Entries> RemappingEntries(const Colors& colors, const Colors& device_colors) {
  const auto same = [](ColorRGB16 a, ColorRGB16 b) { return ToArgb(a) == ToArgb(b); };
  // Reaching the table's end means that each of its colours stands at the same index on the
  // device. A table longer than the device's fails this, and an empty one passes.
  if (std::ranges::mismatch(colors, device_colors, same).in1 == colors.end()) return std::nullopt;
  ColorMatcher matcher(device_colors);
  // Indexes past the table's end show as black.
  Entries entries(ColorLookupRecord::kIndexEntries, MixtureEntry(matcher, kOpaque));
  for (size_t i = 0; i < colors.size(); ++i) entries[i] = MixtureEntry(matcher, ToArgb(colors[i]));
  return entries;
}

Entries IdentityEntries() {
  Entries entries(ColorLookupRecord::kIndexEntries);
  // Repeats the index in all four bytes, as a mixture of one colour would: 0x2A gives 0x2A2A2A2A.
  for (uint32_t i = 0; i < entries.size(); ++i) entries[i] = i * 0x01010101;
  return entries;
}

Entries DirectEntries(Colors colors, int pixel_size) {
  // Fills a short table up with default colours, so that every index has an entry. The list is a
  // copy, and the caller's keeps its size.
  colors.resize(ColorLookupRecord::kIndexEntries);
  Entries entries;
  for (const ColorRGB16 color : colors) {
    // At 16 bits an entry holds the pixel twice: 0x1234 becomes 0x12341234.
    entries.push_back(pixel_size == 16 ? To555(ToArgb(color)) * 0x10001U : ToArgb(color));
  }
  return entries;
}

ResultCode StoreEntries(const Entries& entries, ColorLookupHandle* lookup) {
  const size_t entry_bytes = entries.size() * ColorLookupRecord::kEntryBytes;
  const size_t size = sizeof(ColorLookupRecord) + entry_bytes;
  // An existing lookup is resized under the same handle; otherwise the caller receives a new one.
  if (*lookup) {
    ReallocateMovableBlock(*lookup, size);
  } else {
    *lookup = HandleOf<ColorLookupRecord>(NewMovableBlock(size));
  }
  // Covers both branches, and must come before the header is written, since a failed allocation
  // leaves nothing to write to.
  if (const ResultCode error = LastMemoryError()) return error;
  ***lookup = {};
  CopyBytes(entries.data(), (**lookup)->Entries(), entry_bytes);
  return ResultOK;
}

}  // namespace

ResultCode BuildColorLookup(PaletteHandle table, Slot, ColorLookupHandle* lookup, Slot, uint32_t* flags) {
  if (!lookup) return ErrBadParameter;
  if (flags) *flags = 0;
  const Colors device_colors = PixelView::Of(DeviceMap()).IndexColors();
  // A device without index colours shows colours directly. It needs a table to translate from, as
  // there are no indexes to search for.
  if (device_colors.empty()) {
    return table ? StoreEntries(DirectEntries(ColorsOf(table), DeviceMap().pixel_size), lookup)
                 : ErrBadParameter;
  }
  if (!table) return StoreEntries(InverseEntries(device_colors), lookup);

  const std::optional<Entries> remapping = RemappingEntries(ColorsOf(table), device_colors);
  // An identity lookup is stored as well, but without the flag, so a caller can tell that the
  // indexes stay as they are.
  if (flags && remapping) *flags = kLookupNeedsRemap;
  return StoreEntries(remapping ? *remapping : IdentityEntries(), lookup);
}

ResultCode SetLookupTableLocked(ColorLookupHandle lookup, bool locked) {
  if (!lookup) return ErrBadParameter;
  (locked ? LockMovableBlock : UnlockMovableBlock)(lookup);
  return LastMemoryError();
}

void DestroyColorLookup(ColorLookupHandle lookup) { FreeMovableBlock(lookup); }

uint32_t ColorToDeviceIndex(const ColorRGB16* color) {
  const Argb argb = ToArgb(*color);
  const PixelMapRecord& map = DeviceMap();
  // Builds a matcher for this one colour, sorting included; for many colours one matcher should be
  // kept.
  if (IsIndexed(map.Format())) return ColorMatcher(PixelView::Of(map).IndexColors()).Nearest(argb);
  return map.pixel_size == 16 ? To555(argb) : argb & ~kOpaque;
}

}  // namespace ferrolink::host
