// The storage of the sprite media handler, and the records that it keeps lists of.
#pragma once

#include "frame/byte_reader.h"
#include "frame/records/service_types.h"
#include "media/sprite/table.h"

namespace ferrolink::sprite {

// The properties that samples, inputs and callers set, by their atom types and numbers.
enum SpriteProperty : uint32_t {
  kPropertyMatrix = 1,
  kPropertyVisible = 4,
  kPropertyLayer = 5,
  kPropertyDrawMode = 6,
  kPropertyActionHandler = 8,
  kPropertyImage = 100,
};

// The engine's own properties of a sprite, which it numbers among those above: what the sprite shows. A data
// size of 0 has the image's codec go by the data or by the description's own size.
enum SpriteEngineProperty : uint32_t {
  kEngineDescription = 2,
  kEngineData = 3,
  kEngineDataSize = 7,
};

// Two bits of the override mask for each property: its value came from an override sample, or it is held
// by an outside setter, whose value samples must not overwrite.
struct PropertyBits {
  uint32_t from_sample;
  uint32_t held;
};
constexpr PropertyBits BitsOf(uint32_t property) {
  switch (property) {
    case kPropertyMatrix: return {0x1, 0x40};
    case kPropertyImage: return {0x2, 0x80};
    case kPropertyVisible: return {0x4, 0x100};
    case kPropertyLayer: return {0x8, 0x200};
    case kPropertyDrawMode: return {0x10, 0x400};
    case kPropertyActionHandler: return {0x20, 0x800};
    default: return {0, 0};
  }
}

// One sprite; the n-th of the list is the sprite with index n + 1.
struct SpriteSlot {
  Sprite sprite;  // The engine's.
  uint32_t id;
  uint16_t image;  // 0 for none.
  bool has_behaviours;
  uint32_t override_mask;
  bool image_from_video;
  bool pressed;
  bool inside;
  FourCharTag last_input_event;
  uint32_t action_handler;  // 0: the sprite answers its own events.
  Matrix3x3 matrix;         // Its own, before the registration point and the world.
};

// The state of an image that is loaded by reference.
struct SpriteImageLoad {
  uint8_t unused;
  uint8_t size_failed;
  int16_t size_error;
  int32_t image;
  struct SpriteGlobals* globals;
  uint32_t data_size;
  uint32_t zero;
};

// One image of the key frame; the n-th of the list is image n, and image 0 is none.
struct SpriteImage {
  ImageDescHandle description;  // Own; null while the image has no data.
  int32_t video_input;          // The input, from 1, whose frames take its place; 0 for none.
  int32_t data_size;
  uint32_t group;
  FixedXY registration;
  const uint8_t* data;  // In the key frame, or in `loaded`.
  bool ready;
  uint16_t fallback;
  SpriteImageLoad load;
  Handle loaded;  // The data of an image loaded by reference.
  Handle file_name;
  ComponentInstance data_handler;
  void* read_context;  // Of the read under way, which a closed handler never completes.
  bool read_pending;
  bool load_pending;
};

// One modifier input; the n-th of the list is input n + 1.
struct SpriteInputSlot {
  uint32_t type;    // 0 until its first value.
  uint32_t object;  // The sprite's ID, or for a video input the image index.
  uint32_t seed;
  GraphicsPort video_world;
  SequenceId sequence;
  ImageDescHandle world_description;
  bool active;
};

// The values set from outside the samples, which the samples must not overwrite, in a container of its own:
// a "sprt" atom for each sprite (ID = sprite ID) holding property atoms (type = property number, ID =
// `kTweenSetter` or `kCallerSetter`), their values in native order. It lasts until the next key frame.
using SpriteOverrideStore = AtomContainer;

struct SpriteGlobals {
  ComponentInstance self;
  ComponentInstance target;
  ComponentInstance delegate;

  Fixed16 width, height;
  Matrix3x3 track_matrix;
  Movie movie;
  Media media;
  Track track;
  GraphicsPort port;
  GraphicsDevice device;

  TimeValue override_time;  // `kNoTime` and 0 when none.
  int32_t override_number;
  TimeValue key_time;
  int32_t key_number;
  uint8_t* key_data;  // From the delegate, or an unpacked copy in a fixed block.
  uint8_t* override_data;
  bool key_unpacked, override_unpacked;
  bool key_held, override_held;
  int32_t key_sample_held;  // The numbers that the delegate has lent.
  int32_t override_sample_held;
  AtomContainer KeyFrame() { return key_data ? &key_data : nullptr; }
  AtomContainer Override() { return override_data ? &override_data : nullptr; }

  AtomContainer properties;
  Table<SpriteSlot> sprites;
  Table<SpriteInputSlot> inputs;
  Table<SpriteImage> images;
  int16_t world_depth;
  uint16_t requested_depth;
  SpriteWorld world;
  GraphicsPort background, sprite_layer;
  ColorRGB16 background_color;
  RegionHandle clip;
  bool has_background;
  int32_t device_seed;
  uint32_t sample_format;
  AtomContainer input_map;  // The host's.
  AtomContainer input_values;
  SpriteOverrideStore override_store;
  FourCharTag decompressor_type;
  ComponentInstance decompressor;
  int32_t description_index;
  Handle description;
  bool scale_to_world, hint_a, hint_b, visible, has_actions, defer_frame_events;
  uint32_t idle_frequency, next_idle_tick;
  ActionsCallbackProc actions_callback;
  Slot callback_reference;
  int32_t deferred_frame_sample;
  AtomContainer variables;
  DrawModeRecord draw_mode;
  bool idle_guard;
  bool loads_pending;
  ComponentInstance wired_world;
  ResultCode last_error;
  Table<SpriteEventRecord> events;
  Table<NewSpriteRecord> added_sprites;
  uint32_t pressed_sprite;  // Its ID, or 0.
};

// The sprite of an ID, or null.
inline SpriteSlot* FindSlot(SpriteGlobals& globals, uint32_t id) {
  for (size_t i = 0; i < globals.sprites.Count(); ++i) {
    if (globals.sprites[i].id == id) return &globals.sprites[i];
  }
  return nullptr;
}

}  // namespace ferrolink::sprite
