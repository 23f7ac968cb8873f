// Every conversion goes through the hub: red, green and blue (or X, Y and Z), and alpha.
#include "codecs/curve/color_spaces.h"

#include <algorithm>
#include <optional>

#include "codecs/curve/color_models.h"

namespace ferrolink::curve {
namespace {

// A conversion has two halves. ToHub unpacks the colour, then looks up its index or applies its
// model's formula; ConvertColorSpace takes the hub colour on to the target's model or to the
// nearest entry of a set, settles the alpha and packs. ToHub and SetColor call each other, because
// a set's entries are colours in the set's own space. An empty optional carries a failed lookup
// back up.
constexpr int kComponentBits = 16;

constexpr uint32_t ModelOf(uint32_t space) { return space & kSpaceModelMask; }

constexpr int ModelComponents(uint32_t model) {
  if (model == kSpaceGray || model == kSpaceIndexed) return 1;
  return model == kSpaceNone || model == kSpaceCMYK || model > kSpaceIndexed ? 4 : 3;
}

// Which component is the i-th of a packed value.
int PackedComponent(uint32_t space, int i) {
  const int count = ComponentCount(space);
  // With alpha first, the packed order 0, 1, 2, 3 names components 3, 0, 1, 2, so alpha takes the
  // highest bits.
  return space & kSpaceAlphaFirst && space & kSpaceHasAlpha ? (i + count - 1) % count : i;
}

Components Unpack(uint32_t space, const Components& packed) {
  const int bits = PackedBits(space);
  if (bits == 0) return packed;
  Components components = {};
  auto value = std::bit_cast<uint64_t>(packed);
  for (int i = ComponentCount(space) - 1; i >= 0; --i, value >>= bits) {
    auto wide = static_cast<uint16_t>(value << (kComponentBits - bits));
    // Repeats the bits downward so that full stays full: five bits of 0x1F start as 0xF800, then
    // become 0xFFC0 and 0xFFFF.
    for (int filled = bits; filled < kComponentBits; filled *= 2) wide |= wide >> filled;
    components[PackedComponent(space, i)] = wide;
  }
  return components;
}

Components Pack(uint32_t space, const Components& components) {
  const int bits = PackedBits(space);
  if (bits == 0) return components;
  uint64_t value = 0;
  for (int i = 0; i < ComponentCount(space); ++i) {
    value = value << bits | components[PackedComponent(space, i)] >> (kComponentBits - bits);
  }
  return std::bit_cast<Components>(value);
}

std::optional<Components> ToHub(const ColorRecord& color);

// A set's own colours are never indexes.
std::optional<Components> SetColor(const ColorSet* set, int index) {
  if (!set || index < 1 || index > set->count) return std::nullopt;
  const auto* entries = reinterpret_cast<const uint8_t*>(set + 1);
  return ToHub({static_cast<uint32_t>(set->space & ColorSet::kSpaceMask), nullptr,
                LoadNative<Components>(entries + (index - 1) * sizeof(Components))});
}

std::optional<Components> NearestInSet(const ColorSet* set, const Components& hub) {
  std::optional<Components> nearest;
  int64_t least = INT64_MAX;
  // Ends at the first index that SetColor refuses. After 65535 the index wraps to 0, which is
  // refused too, so even the largest set ends the loop.
  for (uint16_t index = 1; const std::optional<Components> color = SetColor(set, index); ++index) {
    int64_t distance = 0;
    // Squares of 16-bit differences overflow 32 bits, hence the wide type. Alpha does not count.
    for (int i = 0; i < 3; ++i) distance += int64_t{(*color)[i] - hub[i]} * ((*color)[i] - hub[i]);
    // Of equally near entries the first wins.
    if (distance < least) nearest = Components{index};
    least = std::min(least, distance);
  }
  return nearest;
}

std::optional<Components> ToHub(const ColorRecord& color) {
  const uint32_t model = ModelOf(color.space);
  const Components own = Unpack(color.space, color.components);
  std::optional<Components> hub =
      model == kSpaceIndexed ? SetColor(color.set, own[0]) : ModelToHub(model, own);
  // Alpha follows the colour's own components, so gray has it in component 1.
  if (const int count = ModelComponents(model); hub && count < 4) {
    (*hub)[3] = color.space & kSpaceHasAlpha ? own[count] : kFullComponent;
  }
  return hub;
}

}  // namespace

int ComponentCount(uint32_t space) {
  // CMYK fills all four places, so its count stays four even with the alpha flag.
  return std::min(ModelComponents(ModelOf(space)) + (space & kSpaceHasAlpha ? 1 : 0), 4);
}

bool ConvertColorSpace(ColorRecord& color, uint32_t space, const ColorSet* set) {
  const uint32_t model = ModelOf(space);
  const std::optional<Components> hub = ToHub(color);
  if (!hub) return false;
  std::optional<Components> own = model == kSpaceIndexed ? NearestInSet(set, *hub) : HubToModel(model, *hub);
  if (!own) return false;
  if (const int count = ModelComponents(model); count < 4) {
    (*own)[3] = kFullComponent;
    // Alpha goes both after the colour and into the fourth place, where an unpacked record is
    // expected to have it.
    if (space & kSpaceHasAlpha) (*own)[count] = (*own)[3] = (*hub)[3];
  }
  color = {space, set, Pack(space, *own)};
  return true;
}

}  // namespace ferrolink::curve
