// Offscreen worlds. A world is a port to the components, and has a device of its own.
#pragma once

#include "host/imaging/pixel_view.h"

namespace ferrolink::host {

class World;
using UniqueWorld = std::unique_ptr<World>;

// Nothing of a world ever moves: its pixels, its pixel map or its colour table.
class World : private GraphicsPortRecord {
 public:
  // Starts black, with alpha 0; rows are whole 32-bit words. Without colours an indexed format has the
  // standard ones. Null for an unknown format, empty bounds, or pixels that the memory cannot hold.
  static UniqueWorld Make(PixelFormat format, Rect16 bounds, const Colors& colors = {});
  static UniqueWorld Make(PixelFormat format, int width, int height, const Colors& colors = {});

  // The same with the bounds of a picture and the margin that a codec asks for.
  static UniqueWorld MakeWithMargin(PixelFormat format, Rect16 picture, const CodecCapsRecord& capabilities,
                                    const Colors& colors);

  // Every port is a world's.
  static World& Of(GraphicsPort port) { return static_cast<World&>(*port); }

  // Until another is selected, this is a 32-bit world without pixels.
  static World& Current();

  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  GraphicsPort Port() { return this; }
  GraphicsDevice Device() { return &device_address_; }
  const PixelMapRecord& Map() const { return map_; }
  const PixelView& View() const { return view_; }

  Rect16 Bounds() const { return bounds; }
  PixelFormat Format() const { return view_.format; }
  ptrdiff_t RowBytes() const { return view_.row_bytes; }
  std::span<uint8_t> Row(int y) const { return {view_.Row(y), static_cast<size_t>(RowBytes())}; }
  std::span<uint8_t> Bytes() const { return {view_.base, static_cast<size_t>(RowBytes() * bounds.Height())}; }
  std::vector<uint8_t> ToRGB() const { return view_.ToRGB(); }

  // The port's colour that a transfer mode works with.
  ColorRGB16 ColorForMode(TransferMode mode) const;

  ColorRGB16 foreground_color = {};

 private:
  World(const PixelView& pixels, Colors colors);
  static World& Default();

  PixelView view_;
  PixelMapRecord map_;
  GraphicsDeviceRecord device_ = {};
  std::vector<uint8_t> table_;
  ColorRGB16 operation_color_ = {};

  // What the handles of the port, the device and the map point to.
  PixelMapRecord* map_address_ = &map_;
  GraphicsDeviceRecord* device_address_ = &device_;
  PaletteRecord* table_address_;
  ColorRGB16* operation_color_address_ = &operation_color_;
};

// Makes a world and its device current while it lives.
class WorldScope {
 public:
  explicit WorldScope(World& world) {
    GetCurrentWorld(&port_, &device_);
    SetCurrentWorld(world.Port(), world.Device());
  }
  WorldScope(const WorldScope&) = delete;
  WorldScope& operator=(const WorldScope&) = delete;
  ~WorldScope() { SetCurrentWorld(port_, device_); }

 private:
  GraphicsPort port_;
  GraphicsDevice device_;
};

}  // namespace ferrolink::host
