// The sprite engine's services.
#include "host/sprites/sprite_engine.h"

#include <algorithm>
#include <cmath>

#include "host/arithmetic/real_matrix.h"
#include "host/imaging/world.h"

namespace ferrolink {

bool SpriteEngineRecord::OnBackground() const { return world->background && layer == host::kBackgroundLayer; }

}  // namespace ferrolink

namespace ferrolink::host {
namespace {

// A change to a sprite shows at the next drawing, of the background too when the sprite lies there.
void MarkStale(SpriteEngineRecord& sprite) {
  sprite.world->stale = true;
  if (sprite.OnBackground()) sprite.world->background_stale = true;
}

// From the back forwards: the higher layer first, and within a layer the order of creation.
std::vector<SpriteEngineRecord*> DrawingOrder(const SpriteWorldRecord& world) {
  std::vector<SpriteEngineRecord*> order;
  order.reserve(world.sprites.size());
  for (const auto& sprite : world.sprites) order.push_back(sprite.get());
  std::ranges::stable_sort(order, std::greater{}, &SpriteEngineRecord::layer);
  return order;
}

// The sequence was made for the old description or mode.
void Forget(SpriteEngineRecord& sprite) {
  sprite.sequence.reset();
  sprite.sequence_port = nullptr;
}

// A sprite that fails to draw is left out of the picture and answers why; the others still draw. A sequence
// that could not start is not kept, so that the next drawing starts one afresh.
ResultCode DrawSprite(SpriteEngineRecord& sprite, World& into, const std::optional<Region>& clip) {
  if (!sprite.visible || !sprite.description || !sprite.data) return ResultOK;
  if (!sprite.sequence || sprite.sequence_port != into.Port()) {
    DecompressionOptions options = {.mode = sprite.mode.mode, .color = sprite.mode.color, .mask = clip};
    options.matrix = PlacementOf(sprite);
    sprite.sequence = std::make_unique<DecompressionSequence>(sprite.description.get(), into, options);
    sprite.sequence_port = into.Port();
  } else {
    sprite.sequence->SetMatrix(PlacementOf(sprite));
  }
  const ResultCode error = sprite.size > 0
                               ? sprite.sequence->Draw({sprite.data, static_cast<size_t>(sprite.size)})
                               : sprite.sequence->DrawUnsized(sprite.data);
  if (sprite.sequence->Status()) Forget(sprite);
  return error;
}

void FillWith(World& world, ColorRGB16 color) { Fill(world.View(), world.Bounds(), ToArgb(color)); }

// Answers the first sprite's failure.
ResultCode DrawWorld(SpriteWorldRecord& world) {
  ResultCode result = ResultOK;
  const auto draw = [&](SpriteEngineRecord& sprite, World& into) {
    const ResultCode error = DrawSprite(sprite, into, world.clip);
    if (!result) result = error;
  };
  World& layer = World::Of(world.sprite_layer);
  const std::vector<SpriteEngineRecord*> order = DrawingOrder(world);
  if (world.background) {
    World& background = World::Of(world.background);
    if (world.background_stale) {
      FillWith(background, world.background_color);
      for (SpriteEngineRecord* sprite : order) {
        if (sprite->OnBackground()) draw(*sprite, background);
      }
      world.background_stale = result != ResultOK;  // What is missing there is drawn again next time.
    }
    Compose(background.View(), layer.View());
  } else {
    FillWith(layer, world.background_color);
  }
  if (!(world.flags & kWorldHidden)) {
    for (SpriteEngineRecord* sprite : order) {
      if (!sprite->OnBackground()) draw(*sprite, layer);
    }
  }
  world.stale = false;
  return result;
}

}  // namespace

Matrix3x3 PlacementOf(const SpriteEngineRecord& sprite) {
  return (RealMatrix::Of(sprite.matrix) * RealMatrix::Of(sprite.world->matrix)).Rounded();
}

ResultCode CreateSpriteWorld(SpriteWorld* world, GraphicsPort destination, GraphicsPort sprite_layer,
                             const ColorRGB16* background_color, GraphicsPort background) {
  if (!world) return ErrBadParameter;
  *world = nullptr;
  if (!sprite_layer || sprite_layer == background) return ErrBadParameter;
  auto* made = new SpriteWorldRecord{
      .destination = destination, .sprite_layer = sprite_layer, .background = background};
  if (background_color) made->background_color = *background_color;
  *world = made;
  return ResultOK;
}

void DestroySpriteWorld(SpriteWorld world) { delete world; }

ResultCode SetSpriteWorldClipRegion(SpriteWorld world, RegionHandle clip) {
  if (!world) return ErrBadParameter;
  world->clip.reset();
  if (clip) world->clip = Region::Of(clip);
  for (const auto& sprite : world->sprites) Forget(*sprite);
  world->stale = world->background_stale = true;
  return ResultOK;
}

ResultCode AssignSpriteWorldMatrix(SpriteWorld world, const Matrix3x3* matrix) {
  if (!world) return ErrBadParameter;
  world->matrix = matrix ? *matrix : kIdentityMatrix;
  world->stale = world->background_stale = true;
  return ResultOK;
}

ResultCode SetSpriteWorldDrawMode(SpriteWorld world, TransferMode mode, const ColorRGB16* color) {
  if (!world) return ErrBadParameter;
  world->mode.mode = mode;
  if (color) world->mode.color = *color;
  return ResultOK;
}

ResultCode ChangeSpriteWorldFlags(SpriteWorld world, uint32_t flags, uint32_t mask) {
  if (!world) return ErrBadParameter;
  const uint32_t changed = (world->flags ^ flags) & mask;
  world->flags ^= changed;
  if (changed & kWorldHidden) world->stale = true;
  return ResultOK;
}

ResultCode StepSpriteWorld(SpriteWorld world, uint32_t mode, uint32_t* result_flags) {
  if (!world || mode > kStepCheck) return ErrBadParameter;
  uint32_t result = 0;
  ResultCode error = ResultOK;
  switch (mode) {
    case kStepUpdate:
      if (world->stale) result = kStepChanged;
      break;
    case kStepDraw:
      if (world->stale) {
        error = DrawWorld(*world);
        result = kStepChanged;
      }
      break;
    case kStepCheck:
      if (world->stale) result = kStepNeedsDrawing;
      break;
  }
  if (result_flags) *result_flags = result;
  return error;
}

// The next drawing draws everything again, so the area only says that one is due.
ResultCode InvalidateSpriteWorldArea(SpriteWorld world, const Rect16* area) {
  if (!world) return ErrBadParameter;
  if (area && area->Empty()) return ResultOK;
  world->stale = true;
  if (!area) world->background_stale = true;
  return ResultOK;
}

ResultCode SpriteAtPoint(SpriteWorld world, uint32_t flags, Point16 point, Sprite* sprite) {
  if (!world || !sprite) return ErrBadParameter;
  *sprite = nullptr;
  const std::vector<SpriteEngineRecord*> order = DrawingOrder(*world);
  for (auto front = order.rbegin(); front != order.rend(); ++front) {
    bool hit = false;
    SpriteContainsPoint(*front, flags, point, &hit);
    if (hit) {
      *sprite = *front;
      break;
    }
  }
  return ResultOK;
}

void DestroyAllSprites(SpriteWorld world) {
  if (!world) return;
  world->sprites.clear();
  world->stale = world->background_stale = true;
}

ResultCode CreateSprite(Sprite* sprite, SpriteWorld world, ImageDescHandle description, const uint8_t* data,
                        const Matrix3x3* matrix, bool visible, int16_t layer) {
  if (!sprite) return ErrBadParameter;
  *sprite = nullptr;
  if (!world) return ErrBadParameter;
  auto made = std::make_unique<SpriteEngineRecord>();
  made->world = world;
  if (description) {
    made->description = CopyDescription(description);
    if (!made->description) return ErrOutOfMemory;
  }
  made->data = data;
  if (matrix) made->matrix = *matrix;
  made->visible = visible;
  made->layer = layer;
  *sprite = made.get();
  world->sprites.push_back(std::move(made));
  MarkStale(**sprite);
  return ResultOK;
}

void DestroySprite(Sprite sprite) {
  if (!sprite) return;
  MarkStale(*sprite);
  std::erase_if(sprite->world->sprites, [sprite](const auto& each) { return each.get() == sprite; });
}

void MarkSpriteForRedraw(Sprite sprite) {
  if (sprite) MarkStale(*sprite);
}

ResultCode AssignSpriteProperty(Sprite sprite, int32_t property, Slot value) {
  if (!sprite) return ErrBadParameter;
  MarkStale(*sprite);  // The old place and the old look must go.
  switch (property) {
    case kSpriteMatrix: {
      const auto* matrix = reinterpret_cast<const Matrix3x3*>(value);
      sprite->matrix = matrix ? *matrix : kIdentityMatrix;
      break;
    }
    case kSpriteDescription: {
      const auto description = reinterpret_cast<ImageDescHandle>(value);
      UniqueDescription copy;
      if (description) {
        copy = CopyDescription(description);
        if (!copy) return ErrOutOfMemory;
      }
      sprite->description = std::move(copy);
      Forget(*sprite);
      break;
    }
    case kSpriteData: sprite->data = reinterpret_cast<const uint8_t*>(value); break;
    case kSpriteVisible: sprite->visible = value != 0; break;
    case kSpriteLayer: sprite->layer = static_cast<int16_t>(value); break;
    case kSpriteDrawMode: {
      const auto* mode = reinterpret_cast<const DrawModeRecord*>(value);
      if (!mode) return ErrBadParameter;
      sprite->mode = *mode;
      Forget(*sprite);
      break;
    }
    case kSpriteDataSize: sprite->size = static_cast<int32_t>(value); break;
    default: return ErrBadParameter;
  }
  MarkStale(*sprite);  // A sprite that moves onto or off the background.
  return ResultOK;
}

ResultCode ReadSpriteProperty(Sprite sprite, int32_t property, void* value) {
  if (!sprite || !value) return ErrBadParameter;
  switch (property) {
    case kSpriteMatrix: *static_cast<Matrix3x3*>(value) = sprite->matrix; break;
    case kSpriteDescription: *static_cast<ImageDescHandle*>(value) = sprite->description.get(); break;
    case kSpriteData: *static_cast<const uint8_t**>(value) = sprite->data; break;
    case kSpriteVisible: *static_cast<uint16_t*>(value) = sprite->visible; break;
    case kSpriteLayer: *static_cast<int16_t*>(value) = sprite->layer; break;
    case kSpriteDrawMode: *static_cast<DrawModeRecord*>(value) = sprite->mode; break;
    case kSpriteDataSize: *static_cast<int32_t*>(value) = sprite->size; break;
    default: return ErrBadParameter;
  }
  return ResultOK;
}

// A hidden sprite, or one without an image, is never hit. The point's pixel is hit when its centre falls
// within the image's rectangle.
ResultCode SpriteContainsPoint(Sprite sprite, uint32_t, Point16 point, bool* hit) {
  if (!sprite || !hit) return ErrBadParameter;
  *hit = false;
  if (!sprite->visible || !sprite->description) return ResultOK;
  const RealMatrix placement = RealMatrix::Of(PlacementOf(*sprite));
  const double determinant = placement.Determinant();
  if (determinant == 0) return ResultOK;
  const RealMatrix inverse = placement.Adjugate() / determinant;
  const RealPoint centre = {point.h + 0.5, point.v + 0.5};
  if (inverse.Weight(centre) == 0) return ResultOK;
  const RealPoint at = inverse.Map(centre);
  const Rect16 picture = PictureOf(sprite->description.get());
  *hit = at.x >= picture.left && at.x < picture.right && at.y >= picture.top && at.y < picture.bottom;
  return ResultOK;
}

}  // namespace ferrolink::host
