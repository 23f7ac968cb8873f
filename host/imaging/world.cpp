// Worlds, and the services that work on the current one.
#include "host/imaging/world.h"

#include <algorithm>

#include "host/imaging/compositor.h"
#include "host/imaging/descriptions.h"

namespace ferrolink::host {
namespace {

// In bytes: 5 bytes of pixels take a row of 8.
constexpr int kRowAlignment = 4;

// Null for the default world, and for the device of the current world.
World* current_world = nullptr;
GraphicsDevice current_device = nullptr;

// For memory that has been cleared.
void MakeBlack(const World& world) {
  Rect16 first_row = world.Bounds();
  // There is a first row to fill, because `Make` refuses empty bounds before it gets here.
  first_row.bottom = static_cast<int16_t>(first_row.top + 1);
  Fill(world.View(), first_row, 0);
  const std::span<uint8_t> black = world.Row(first_row.top);
  // Black need not be index 0 in an indexed format. Where it is all zero bytes, the cleared memory
  // is right already; otherwise this row serves as the pattern for the others.
  if (std::ranges::all_of(black, [](uint8_t byte) { return byte == 0; })) return;
  for (int y = first_row.bottom; y < world.Bounds().bottom; ++y)
    std::ranges::copy(black, world.Row(y).begin());
}

}  // namespace

// Ties the port, device, map and colour table together through the address fields, so that
// components can follow them as handles. Those addresses point into this object, so it must stay
// where it was made.
World::World(const PixelView& pixels, Colors colors)
    : GraphicsPortRecord(), view_(pixels), map_(PixelMapOf(pixels)) {
  // Components look up any index in a device's table, and read the seed of a direct device's too.
  const bool standard = colors.empty() || !IsIndexed(view_.format);
  if (standard) colors = StandardColors(view_.format);
  // Brings the table to one entry for every possible index: 3 colours for 4-bit pixels become 16
  // entries, so no pixel value lies outside it.
  if (IsIndexed(view_.format)) colors.resize(size_t{1} << map_.pixel_size);
  const int32_t standard_seed =
      IsIndexed(view_.format) ? static_cast<int32_t>(view_.format) : map_.pixel_size;
  // Standard colours get a seed that follows from the format alone, so two such worlds of one
  // format agree. Other colours get a new seed.
  table_ = ColorTableBytes(colors, standard ? standard_seed : NewColorTableSeed());
  // The view and the handle both point into the vector's storage, so `table_` must not be resized
  // after this.
  view_.table = table_address_ = reinterpret_cast<PaletteRecord*>(table_.data());

  map_.color_table = &table_address_;
  device_.pixel_map = pixel_map = &map_address_;
  version = kColorPortFlag;
  operation_color = &operation_color_address_;
  bounds = view_.bounds;
  background_color = ColorRGB16::FromBytes(0xFF, 0xFF, 0xFF);
}

World::~World() {
  // A world that is deleted while current must not stay selected. Clearing both pointers makes
  // later calls fall back on the default world and on the device of the current one.
  if (current_world == this) current_world = nullptr;
  if (current_device == Device()) current_device = nullptr;
  FreeFixedBlock(view_.base);
}

// Null stands for every kind of failure here, so a caller that must tell a bad argument from short
// memory checks the arguments first.
UniqueWorld World::Make(PixelFormat format, Rect16 bounds, const Colors& colors) {
  if (PixelSizeOfFormat(format) == 0 || bounds.Empty()) return nullptr;
  const int row_bytes = RoundUp(PackedRowBytes(format, bounds.Width()), kRowAlignment);
  // Multiplied in 64 bits: 131,068 bytes by 32,767 rows is 4,294,705,156, more than an `int`
  // holds. The next line matters where `size_t` has 32 bits.
  const uint64_t size = static_cast<uint64_t>(row_bytes) * bounds.Height();
  if (size > SIZE_MAX) return nullptr;
  auto* pixels = static_cast<uint8_t*>(NewClearedFixedBlock(static_cast<size_t>(size)));
  if (!pixels) return nullptr;
  // From here the world owns the pixels, and its destructor frees them.
  UniqueWorld world(new World({pixels, row_bytes, bounds, format}, colors));
  MakeBlack(*world);
  return world;
}

UniqueWorld World::Make(PixelFormat format, int width, int height, const Colors& colors) {
  // Checked while the sizes are still `int`, since a rectangle's coordinates have 16 bits: 32,768
  // is refused rather than wrapped.
  if (std::min(width, height) <= 0 || std::max(width, height) > INT16_MAX) return nullptr;
  return Make(format, Rect16::OfSize(width, height), colors);
}

UniqueWorld World::MakeWithMargin(PixelFormat format, Rect16 picture, const CodecCapsRecord& capabilities,
                                  const Colors& colors) {
  // A negative margin counts as none: a picture 100 wide with 12 to extend gives 112. Only the
  // picture's size is used, not its position, and a sum beyond 32,767 gives null.
  return Make(format, picture.Width() + std::max<int>(capabilities.extend_width, 0),
              picture.Height() + std::max<int>(capabilities.extend_height, 0), colors);
}

World& World::Default() {
  static World& world = *new World({.format = kFormatBGRA}, {});  // Outlives every component.
  return world;
}

World& World::Current() { return current_world ? *current_world : Default(); }

// Only the transparent mode, with or without dither, takes the background colour; every other mode
// gets the operation colour.
ColorRGB16 World::ColorForMode(TransferMode mode) const {
  return WithoutDither(mode) == kModeTransparent ? background_color : operation_color_;
}

ResultCode CreateOffscreenWorld(GraphicsPort* world, PixelFormat format, const Rect16* bounds,
                                PaletteHandle table, GraphicsDevice, uint32_t) {
  if (!world) return ErrBadParameter;
  *world = nullptr;
  // Weeds out bad arguments before `Make`, whose null can then be reported as short memory.
  if (!bounds || bounds->Empty() || PixelSizeOfFormat(format) == 0) return ErrBadParameter;
  UniqueWorld made = World::Make(format, *bounds, ColorsOf(table));
  if (!made) return ErrOutOfMemory;
  // The same colours keep their seed, by which components tell that a device has not changed.
  if (table && *table && IsIndexed(format)) (*made->Map().color_table)->seed = (*table)->seed;
  *world = made.release()->Port();
  return ResultOK;
}

// The format comes from the description's depth, and the bounds and colours from the description
// too. The caller owns the world until `DisposeOffscreenWorld`.
ResultCode NewWorldForDescription(GraphicsPort* world, ImageDescHandle description, uint32_t) {
  if (!world) return ErrBadParameter;
  *world = nullptr;
  if (!IsDescription(description) || PictureOf(description).Empty()) return ErrBadParameter;
  UniqueWorld made = World::Make(FormatOfDepth((*description)->depth), PictureOf(description),
                                 DescriptionColors(description));
  if (!made) return ErrOutOfMemory;
  *world = made.release()->Port();
  return ResultOK;
}

void DisposeOffscreenWorld(GraphicsPort world) {
  if (world) delete &World::Of(world);
}

// Nothing is locked, because a world's pixels lie in a fixed block. The answer only tells whether
// there are pixels.
bool LockWorldPixels(PixelMapHandle pixel_map) { return PixelDataAddress(pixel_map) != nullptr; }

uint8_t* PixelDataAddress(PixelMapHandle pixel_map) { return pixel_map ? (*pixel_map)->base : nullptr; }

void GetCurrentWorld(GraphicsPort* port, GraphicsDevice* device) {
  if (port) *port = World::Current().Port();
  if (device) *device = CurrentGraphicsDevice();
}

// Selects without taking ownership. A null port selects the default world, and a null device
// leaves the choice to the current world.
void SetCurrentWorld(GraphicsPort port, GraphicsDevice device) {
  current_world = port ? &World::Of(port) : nullptr;
  current_device = device;
}

GraphicsDevice CurrentGraphicsDevice() { return current_device ? current_device : World::Current().Device(); }

void GetForegroundColor(ColorRGB16* color) { *color = World::Current().foreground_color; }
void SetForegroundColor(const ColorRGB16* color) { World::Current().foreground_color = *color; }
// The port record is a private base of `World`, so its own fields are reached through `Port`,
// unlike `foreground_color`.
void SetBackgroundColor(const ColorRGB16* color) { World::Current().Port()->background_color = *color; }
// The port holds a handle, hence two dereferences. They end at `operation_color_`, which
// `ColorForMode` reads.
void SetOperationColor(const ColorRGB16* color) { **World::Current().Port()->operation_color = *color; }

void FillRectForeground(const Rect16* rect) {
  const World& world = World::Current();
  Fill(world.View(), *rect, ToArgb(world.foreground_color));
}

// The destination is the current world, and so are the colours of the mode.
ResultCode CopyPixelsBetweenMaps(PixelMapHandle source, const Rect16* source_rect, const Matrix3x3* matrix,
                                 TransferMode mode, RegionHandle clip, Slot, Slot, Slot) {
  if (!PixelDataAddress(source) || PixelSizeOfFormat((*source)->Format()) == 0) return ErrBadParameter;
  const World& world = World::Current();
  // A world is not copied onto itself: the same base address means the same pixels.
  if ((*source)->base == world.View().base) return ErrBadParameter;
  // A local that outlives the `Compose` call, which gets a pointer to it. Without a clip the whole
  // world may be drawn on.
  const Region region = clip ? Region::Of(clip) : Region(world.Bounds());
  Compose(PixelView::Of(**source), world.View(),
          {source_rect ? *source_rect : (*source)->bounds, matrix ? *matrix : kIdentityMatrix, mode,
           world.ColorForMode(mode), &region});
  return ResultOK;
}

}  // namespace ferrolink::host
