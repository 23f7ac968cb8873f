/*
 * Builds, draws and disposes of the sprite world with its offscreen buffers, and runs the track's
 * idle. An idle loads the sample for the time, lets the engine draw or update, then sees to events
 * and image loads. A new port, size or screen depth disposes of the world, while a clip, mode or
 * hint is stored and passed to the standing one. A null world is a normal state, and the stored
 * settings are applied when one is built. The world draws through the buffers, so it is destroyed
 * before them.
 */
#include "media/sprite/world.h"

#include <algorithm>

#include "frame/component_calls.h"
#include "media/sprite/events.h"
#include "media/sprite/format.h"
#include "media/sprite/images.h"
#include "media/sprite/samples.h"

namespace ferrolink::sprite {
namespace {

constexpr FourCharTag kWiredIdle = "idle"_tag;

// The sprite engine's step modes and answers.
constexpr uint32_t kStepUpdate = 0, kStepDraw = 1, kStepCheck = 2;
constexpr uint32_t kStepChanged = 0x1, kStepNeedsDrawing = 0x2;

// The engine's world flags, and the hints that set them.
constexpr uint32_t kWorldHintA = 0x4, kWorldHintB = 0x8, kWorldHidden = 0x10;
constexpr uint32_t kHintDeferFrameEvents = 0x1, kHintA = 0x100, kHintB = 0x800;

constexpr uint16_t kOffscreenFlags = 0x1000;

// The modes that want an alpha channel to work with.
bool WantsAlpha(TransferMode mode) {
  const TransferMode plain = mode;
  return plain == kModeStraightAlpha || plain == kModePremulWhiteAlpha || plain == kModePremulBlackAlpha ||
         plain == kModeStraightAlphaBlend || plain == kModePremulColorAlpha;
}

// Each field is cleared as its buffer goes, so a second call does nothing and MakeOffscreen will
// make new ones.
void DisposeOffscreens(SpriteGlobals& globals) {
  for (GraphicsPort* world : {&globals.background, &globals.sprite_layer}) {
    if (*world) DisposeOffscreenWorld(std::exchange(*world, nullptr));
  }
}

ResultCode SetWorldFlags(SpriteGlobals& globals) {
  // The mask names all three flags, so those not set are cleared. With only hint_a on and the
  // track visible, the flags are 0x4 under a mask of 0x1C.
  const uint32_t flags = (globals.hint_a ? kWorldHintA : 0) | (globals.hint_b ? kWorldHintB : 0) |
                         (globals.visible ? 0 : kWorldHidden);
  return ChangeSpriteWorldFlags(globals.world, flags, kWorldHintA | kWorldHintB | kWorldHidden);
}

ResultCode MakeOffscreen(GraphicsPort& world, PixelFormat format, const Rect16& bounds, PaletteHandle table) {
  // A buffer that exists is kept whatever its format and bounds, so it must be disposed of before
  // one of another kind can be made.
  if (world) return ResultOK;
  if (CreateOffscreenWorld(&world, format, &bounds, table, nullptr, kOffscreenFlags) != ResultOK || !world) {
    world = nullptr;
    // Every failure is answered as lack of memory, which is what makes SpriteBuildWorld try again
    // with a smaller depth.
    return ErrOutOfMemory;
  }
  // The pixels stay locked for the life of the buffer.
  LockWorldPixels(world->pixel_map);
  return ResultOK;
}

ResultCode SpriteCreateWorldBuffers(SpriteGlobals& globals, PaletteHandle table, const Rect16& bounds,
                                    PixelFormat format) {
  // Both buffers must exist before the world that uses them. Without a background buffer the world
  // gets null for it and the plain background colour. A failure leaves what was made for
  // SpriteBuildWorld to dispose of.
  if (!globals.has_background) {
    if (globals.background) DisposeOffscreenWorld(std::exchange(globals.background, nullptr));
  } else if (const ResultCode error = MakeOffscreen(globals.background, format, bounds, table)) {
    return error;
  }
  if (const ResultCode error = MakeOffscreen(globals.sprite_layer, format, bounds, table)) return error;
  if (const ResultCode error = CreateSpriteWorld(&globals.world, globals.port, globals.sprite_layer,
                                                 &globals.background_color, globals.background)) {
    globals.world = nullptr;
    return error;
  }
  // A new world knows nothing of the mode and flags set earlier, so they are given to it here.
  SetSpriteWorldDrawMode(globals.world, globals.draw_mode.mode, &globals.draw_mode.color);
  return SetWorldFlags(globals);
}

void SpriteRecomposeMatrices(SpriteGlobals& globals) {
  for (size_t slot = 0; slot < globals.sprites.Count(); ++slot) {
    // Copied out, so that the bytes handed over do not lie in the slot being set.
    const Matrix3x3 own = globals.sprites[slot].matrix;
    SpriteApplyValue(globals, slot, kPropertyMatrix, {reinterpret_cast<const uint8_t*>(&own), sizeof own},
                     false);
  }
}

ResultCode SpriteAssignWorldMatrix(SpriteGlobals& globals) {
  // When sprites scale to the world, the track's matrix is already part of each sprite's matrix.
  // The world then gets only the shift to the layer's corner, such as 20 across and 10 down, and
  // the sprites are composed anew. Otherwise the world carries the track's matrix.
  if (globals.scale_to_world && globals.sprite_layer) {
    Matrix3x3 matrix;
    MakeIdentityMatrix(&matrix);
    const Rect16 bounds = globals.sprite_layer->bounds;
    TranslateMatrixBy(&matrix, IntegerToFixed(bounds.left), IntegerToFixed(bounds.top));
    const ResultCode error = AssignSpriteWorldMatrix(globals.world, &matrix);
    SpriteRecomposeMatrices(globals);
    return error;
  }
  return AssignSpriteWorldMatrix(globals.world, &globals.track_matrix);
}

TimeValue TimeOfStamp(SpriteGlobals& globals, const TimeStampRecord* now) {
  if (!now) return kNoTime;
  TimeStampRecord stamp = *now;
  ConvertTimeRecordScale(&stamp, MovieTimeScale(globals.movie));
  // One unit back, so that a stamp at the very end of a span still falls inside it: 600 becomes
  // 599. The clamp comes before the narrowing, which would otherwise wrap a large 64-bit time.
  const Wide64 value = std::clamp<Wide64>(stamp.value - 1, kNoTime, INT32_MAX);
  return MediaTimeForTrackTime(static_cast<TimeValue>(value), globals.track);
}

// Draws the sprite layer into the current port, in the track's mode and colour. A sprite that could not be
// drawn is answered; the others are still shown.
ResultCode DrawIntoPort(SpriteGlobals& globals, uint32_t& result) {
  GraphicsPort port = nullptr;
  GetCurrentWorld(&port, nullptr);
  // The flag is the high bit of the port's version, its byte 7 in the 32-bit record; where pointers are
  // wider the record moves it, so it is read through the field.
  const bool color_port = port && (port->version & GraphicsPortRecord::kColorPortFlag);
  // The mode decides which of the port's colours carries the track's: the background colour for
  // transparent, the operation colour for the rest. The old one is saved and put back after the
  // copy, since the port belongs to others.
  const bool transparent = WithoutDither(globals.draw_mode.mode) == kModeTransparent;
  ColorRGB16 saved = {};
  if (color_port) {
    if (transparent) {
      saved = port->background_color;
      SetBackgroundColor(&globals.draw_mode.color);
    } else {
      saved = **port->operation_color;
      SetOperationColor(&globals.draw_mode.color);
    }
  }
  // The whole world is marked, so the step draws the full layer before it is copied.
  InvalidateSpriteWorldArea(globals.world, nullptr);
  const ResultCode error = StepSpriteWorld(globals.world, kStepDraw, &result);
  const Rect16 bounds = globals.sprite_layer->bounds;
  // Scaled sprites already stand where they belong, so the layer is copied without a matrix;
  // otherwise the track's matrix is applied here.
  CopyPixelsBetweenMaps(globals.sprite_layer->pixel_map, &bounds,
                        globals.scale_to_world ? nullptr : &globals.track_matrix, globals.draw_mode.mode,
                        globals.clip, 0, 0, 0);
  if (color_port) {
    if (transparent) {
      SetBackgroundColor(&saved);
    } else {
      SetOperationColor(&saved);
    }
  }
  return error;
}

}  // namespace

ResultCode SpriteIdle(SpriteGlobals& globals, TimeValue time, uint32_t flags, uint32_t* flags_out,
                      const TimeStampRecord* now) {
  globals.last_error = ResultOK;
  uint32_t out = 0;
  // At the end, the time passed in is replaced by one worked out from `now`; without a stamp it
  // becomes kNoTime.
  if (flags & kIdleAtEnd) time = TimeOfStamp(globals, now);
  bool wired_idle = true;
  ResultCode draw_error = ResultOK;  // Answered after the idle's other work, which it does not stop.
  if (time == kNoTime) {
    // No time means nothing to show: sprites and samples go, but the world stays. The test skips
    // the work when an earlier idle has done it.
    if (globals.sprites.Count() > 0 || globals.key_number != 0) {
      SpriteDisposeSprites(globals);
      SpriteReleaseSamples(globals);
    }
  } else {
    bool frame_actions = false;
    // After a failed load the sprites may be half set, so the world goes and nothing is drawn.
    // This is where the caller's flags are set to 0 rather than added to.
    if (const ResultCode error = SpriteLoadSampleAtTime(globals, time, frame_actions)) {
      if (flags_out) *flags_out = 0;
      globals.last_error = error;
      SpriteDisposeWorld(globals);
      return error;
    }
    if (frame_actions) {
      if (globals.defer_frame_events) {
        // The event is held back by keeping the sample's number in place of queueing it.
        globals.deferred_frame_sample = globals.override_number;
      } else {
        SpriteQueueEvent(globals, 0, kFrameEvent);
      }
    }
    if (flags & kIdleLoadOnly) {
      // Loading alone skips the drawing and the wired idle, but events and image loads below still
      // take place.
      wired_idle = false;
    } else if (globals.world) {
      if (flags & kIdleRedrawAll) InvalidateSpriteWorldArea(globals.world, nullptr);
      // A check answers whether drawing is needed and leaves at once, without the wired idle, idle
      // events or image loads.
      if (flags & kIdleCheckOnly) {
        uint32_t result = 0;
        StepSpriteWorld(globals.world, kStepCheck, &result);
        if (flags_out && (result & kStepNeedsDrawing)) *flags_out |= kIdleNeedsDrawing;
        return ResultOK;
      }
      uint32_t result = 0;
      if (flags & kIdleDraw) {
        // Drawing also copies the layer into the port; an update only steps the engine.
        draw_error = DrawIntoPort(globals, result);
      } else {
        StepSpriteWorld(globals.world, kStepUpdate, &result);
      }
      if (result & kStepChanged) out |= kIdleChanged;
    }
  }
  if (wired_idle && globals.wired_world) {
    ActionEventRecord event = {};
    event.code = kWiredIdle;
    ComponentSendActionCall(globals.wired_world, 0, 0, &event, 0);
  }
  if (!(flags & kIdleNoEvents)) SpriteQueueIdleEvent(globals);
  if (globals.loads_pending) SpriteTaskImageLoads(globals);
  // Counted last, so that events queued during this idle are included.
  if (globals.events.Count() > 0 && !(flags & kIdleNoEvents)) out |= kIdleEventsQueued;
  // Added to the caller's flags, whose other bits are kept.
  if (flags_out) *flags_out |= out;
  if (draw_error) globals.last_error = draw_error;
  return draw_error;
}

ResultCode SpriteBuildWorld(SpriteGlobals& globals) {
  // Without a key frame there is nothing to build for.
  if (globals.key_number == 0) return ErrBadParameter;
  Rect16 bounds = {0, 0, RoundFixedToShort(globals.height), RoundFixedToShort(globals.width)};
  // The layer takes the size it will have on the port: a track of 320 by 240 under a doubling
  // matrix gets 640 by 480.
  if (globals.scale_to_world) TransformRectBy(&globals.track_matrix, &bounds, nullptr);

  GraphicsDevice device = nullptr;
  const int16_t screen_depth = TrackDisplayDepth(globals.movie, globals.track, &device);
  if (screen_depth <= 0 || !device || !*device) return ErrUnsupportedDestination;
  const PixelMapRecord& screen = **(*device)->pixel_map;
  // A screen that gives no pixel format is described by its depth, which is itself a format
  // number: depth 32 gives format 32.
  PixelFormat format = screen.pixel_format ? screen.pixel_format : static_cast<PixelFormat>(screen_depth);
  if (format == kFormatRGB || format == kFormatBGR) format = kFormatBGRA;

  globals.world_depth =
      globals.requested_depth ? static_cast<int16_t>(globals.requested_depth) : screen_depth;
  PaletteHandle movie_table = nullptr;
  // This table is a copy that belongs to this function and is freed below; the screen's table,
  // used further down, is borrowed and must not be freed.
  if (globals.requested_depth == 8 && screen_depth != 8) CopyMovieColorTable(globals.movie, &movie_table);
  PaletteHandle table = movie_table;
  if (globals.world_depth < 8) {
    globals.world_depth = 8;
    format = kFormatIndexed8;
    // A seed of 0 turns off the colour table comparison in SpriteMarkRegionStale.
    globals.device_seed = 0;
    table = nullptr;
  } else if (!movie_table && screen.color_table) {
    table = screen.color_table;
    globals.device_seed = *table ? (*table)->seed : 0;
  }
  // A requested depth can overrule the screen's format: 32 on a 16-bit screen gives ARGB, 16 on an
  // 8-bit screen gives 555. With no request, an alpha mode takes ARGB on any screen.
  const uint16_t requested = globals.requested_depth;
  if (requested == 32 && format != kFormatBGRA) format = kFormatARGB;
  if (requested == 16 && screen_depth < 16) format = kFormatB555;
  if (requested == 8 && screen_depth < 8) format = kFormatIndexed8;
  if (requested == 0 && WantsAlpha(globals.draw_mode.mode)) format = kFormatARGB;

  ResultCode error = SpriteCreateWorldBuffers(globals, table, bounds, format);
  // Short of memory, it tries once more with 8 bits. The buffers go first, because MakeOffscreen
  // would otherwise keep one that was made in the larger format.
  if (error == ErrOutOfMemory && globals.world_depth > 8) {
    globals.world_depth = 8;
    globals.device_seed = 0;
    DisposeOffscreens(globals);
    error = SpriteCreateWorldBuffers(globals, nullptr, bounds, kFormatIndexed8);
  }
  // Needs the layer, whose corner it may read, and so follows the buffers.
  if (!error) error = SpriteAssignWorldMatrix(globals);
  if (!error) error = SetSpriteWorldClipRegion(globals.world, globals.clip);
  if (movie_table) DestroyColorTable(movie_table);
  // A failure in any step leaves neither world nor buffers, with the world destroyed first.
  if (error) {
    if (globals.world) DestroySpriteWorld(std::exchange(globals.world, nullptr));
    DisposeOffscreens(globals);
  }
  return error;
}

// Sprites go before their world and the world before its buffers. The samples are not released
// here. Without a world, buffers that remain are still freed.
void SpriteDisposeWorld(SpriteGlobals& globals) {
  if (globals.world) {
    SpriteDisposeSprites(globals);
    DestroySpriteWorld(std::exchange(globals.world, nullptr));
  }
  DisposeOffscreens(globals);
}

void SpriteFillBackground(SpriteGlobals& globals, const Rect16* area) {
  if (!globals.background) return;
  GraphicsPort port = nullptr;
  GraphicsDevice device = nullptr;
  GetCurrentWorld(&port, &device);
  SetCurrentWorld(globals.background, nullptr);
  ColorRGB16 foreground = {};
  // The foreground colour is read and put back while the background is the current port, so that
  // the caller's port keeps its own.
  GetForegroundColor(&foreground);
  SetForegroundColor(&globals.background_color);
  const Rect16 all = globals.background->bounds;
  FillRectForeground(area ? area : &all);
  SetForegroundColor(&foreground);
  SetCurrentWorld(port, device);
}

ResultCode SpriteSetDrawingPort(SpriteGlobals& globals, GraphicsPort port, GraphicsDevice device) {
  globals.port = port;
  globals.device = device;
  // The world is tied to the port it was made with, so it cannot be carried over; it is not
  // rebuilt here.
  SpriteDisposeWorld(globals);
  return ResultOK;
}

ResultCode SpriteResizeDisplay(SpriteGlobals& globals, Fixed16 width, Fixed16 height) {
  globals.width = width;
  globals.height = height;
  // The layer's bounds come from the width and height, so a world with sprites has to be built
  // again at the new size.
  if (globals.sprites.Count() > 0) SpriteDisposeWorld(globals);
  return ResultOK;
}

ResultCode SpriteAssignClip(SpriteGlobals& globals, RegionHandle clip) {
  // The region now belongs to the track and is freed when the next one comes. The caller must
  // neither free it nor pass in the one already held.
  if (globals.clip) FreeRegion(globals.clip);
  globals.clip = clip;
  if (globals.world) SetSpriteWorldClipRegion(globals.world, clip);
  return ResultOK;
}

ResultCode SpriteAssignMatrix(SpriteGlobals& globals, const Matrix3x3* matrix) {
  const Matrix3x3 wanted = matrix ? *matrix : kIdentityMatrix;
  // An equal matrix causes no rebuild or redraw. Null counts as the identity.
  if (MatricesEqual(&wanted, &globals.track_matrix)) return ResultOK;
  globals.track_matrix = wanted;
  if (!globals.world) return ResultOK;
  if (globals.scale_to_world) {
    // The layer's size follows the track's matrix here, so the world is built anew. Otherwise
    // giving the world its new matrix is enough.
    SpriteDisposeWorld(globals);
    if (const ResultCode error = SpriteRebuildWorld(globals)) return error;
  }
  if (const ResultCode error = SpriteAssignWorldMatrix(globals)) return error;
  return InvalidateSpriteWorldArea(globals.world, nullptr);
}

ResultCode SpriteAssignDrawMode(SpriteGlobals& globals, TransferMode mode, const ColorRGB16* color) {
  MediaHandlerAssignDrawModeCall(globals.delegate, mode, color);
  globals.draw_mode.mode = mode;
  if (color) globals.draw_mode.color = *color;
  // The stored colour is passed, so that a null colour keeps the earlier one.
  if (globals.world) SetSpriteWorldDrawMode(globals.world, mode, &globals.draw_mode.color);
  return ResultOK;
}

ResultCode SpriteAssignHints(SpriteGlobals& globals, uint32_t hints) {
  const bool hint_a = hints & kHintA, hint_b = hints & kHintB;
  if (hint_a != globals.hint_a || hint_b != globals.hint_b) {
    globals.hint_a = hint_a;
    globals.hint_b = hint_b;
    // Without a world the hints are only stored, and SpriteCreateWorldBuffers applies them later.
    if (globals.world) SetWorldFlags(globals);
  }
  SpriteNoteFrameEventHint(globals, hints & kHintDeferFrameEvents);
  return ResultOK;
}

ResultCode SpriteMarkRegionStale(SpriteGlobals& globals, RegionHandle region) {
  // With no requested depth the world was made to suit the screen. If the screen's depth has
  // changed, say from 16 to 32, or its colour table has a new seed, the world no longer fits and
  // is disposed of.
  if (globals.requested_depth == 0 && globals.world) {
    GraphicsDevice device = nullptr;
    const int16_t depth = TrackDisplayDepth(globals.movie, globals.track, &device);
    const PaletteHandle table = device && *device ? (**(*device)->pixel_map).color_table : nullptr;
    const int32_t seed = table && *table ? (*table)->seed : 0;
    if (depth != globals.world_depth || (globals.device_seed != 0 && seed != globals.device_seed)) {
      SpriteDisposeWorld(globals);
    }
  }
  if (!globals.world) return ResultOK;
  if (!region || !*region) return InvalidateSpriteWorldArea(globals.world, nullptr);
  Rect16 area = (*region)->bounds;
  Matrix3x3 inverse;
  // The region is in the port's coordinates and is taken back through the track's matrix: under a
  // doubling matrix, 0 to 200 becomes 0 to 100. Its bounding box is used, so more than the region
  // may be redrawn.
  if (InvertMatrix(&globals.track_matrix, &inverse)) TransformRectBy(&inverse, &area, nullptr);
  return InvalidateSpriteWorldArea(globals.world, &area);
}

}  // namespace ferrolink::sprite
