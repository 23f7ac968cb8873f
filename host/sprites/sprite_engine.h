// The sprite engine: a world of sprites, each an image under a matrix, drawn from the back layer forwards
// into a sprite layer. Sprites on the background layer are drawn into the background world, which keeps
// them until one of them changes, and which is copied into the sprite layer before the others are drawn.
#pragma once

#include <memory>
#include <vector>

#include "host/imaging/decompression.h"

namespace ferrolink {

// A sprite's place in its world's list is its creation order; the list owns the sprites.
struct SpriteEngineRecord {
  SpriteWorldRecord* world = nullptr;
  host::UniqueDescription description;  // Null for a sprite that shows nothing.
  const uint8_t* data = nullptr;        // The owner's; it must stay in place.
  int32_t size = 0;                     // 0 has the codec go by the data.
  Matrix3x3 matrix = kIdentityMatrix;
  bool visible = false;
  int16_t layer = 0;
  DrawModeRecord mode = {kModeCopy | kModeDitherFlag, {}};

  // Kept while the description, the mode and the world it draws into stay the same.
  std::unique_ptr<host::DecompressionSequence> sequence;
  GraphicsPort sequence_port = nullptr;

  bool OnBackground() const;
};

struct SpriteWorldRecord {
  GraphicsPort destination = nullptr;
  GraphicsPort sprite_layer = nullptr;
  GraphicsPort background = nullptr;  // Null: the layer starts each drawing from the background colour.
  ColorRGB16 background_color = {};
  Matrix3x3 matrix = kIdentityMatrix;  // After each sprite's own.
  DrawModeRecord mode = {kModeCopy | kModeDitherFlag, {}};
  uint32_t flags = 0;  // `SpriteWorldFlags`
  std::optional<host::Region> clip;
  std::vector<std::unique_ptr<SpriteEngineRecord>> sprites;
  bool stale = true;             // The layer no longer shows the sprites.
  bool background_stale = true;  // Nor the background world its sprites.
};

}  // namespace ferrolink

namespace ferrolink::host {

inline constexpr int16_t kBackgroundLayer = 32767;

enum SpriteWorldFlags : uint32_t {
  kWorldHintA = 0x4,  // Hints the engine may ignore.
  kWorldHintB = 0x8,
  kWorldHidden = 0x10,  // The sprites are not drawn; the background is.
};

enum SpriteProperty : int32_t {
  kSpriteMatrix = 1,       // `Matrix3x3*`
  kSpriteDescription = 2,  // `ImageDescHandle`, copied; null for none
  kSpriteData = 3,         // `const uint8_t*`
  kSpriteVisible = 4,      // a number; read as u16
  kSpriteLayer = 5,        // a number; read as s16
  kSpriteDrawMode = 6,     // `DrawModeRecord*`
  kSpriteDataSize = 7,     // a number; read as s32
};

enum StepMode : uint32_t { kStepUpdate = 0, kStepDraw = 1, kStepCheck = 2 };
enum StepResult : uint32_t { kStepChanged = 0x1, kStepNeedsDrawing = 0x2 };

// The full matrix of a sprite, from its image to the sprite layer.
Matrix3x3 PlacementOf(const SpriteEngineRecord& sprite);

}  // namespace ferrolink::host
