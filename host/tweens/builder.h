// Writes tweens, and tracks of them that drive other tracks:
//
//   const StoredAtom flight = Tween(1, kPathToTranslationTween, stream);
//   const Track tweens = NewTweenTrack(movie, {{StoredContainer({flight}), 600}});
//   DriveTrack(sprites, tweens, {{.type = matrix_input, .object = sprite_id, .tween = 1}});
#pragma once

#include <array>

#include "host/atoms/builder.h"

namespace ferrolink::host {

using UniqueTweenRunner = Unique<TweenRunner, DestroyTweenRunner>;

// A tween whose data are a leaf. The options are further children, such as its duration or flags.
StoredAtom Tween(uint32_t id, uint32_t kind, const std::vector<uint8_t>& data,
                 const std::vector<StoredAtom>& options = {});

// Values are given as stored.
StoredAtom TweenBetween(uint32_t id, TweenValueType type, std::vector<uint8_t> start,
                        const std::vector<uint8_t>& end, const std::vector<StoredAtom>& options = {});
StoredAtom ListTween(uint32_t id, TweenValueType type, const std::vector<std::vector<uint8_t>>& values);

StoredAtom MultiMatrixTween(uint32_t id, const std::vector<StoredAtom>& tweens);
StoredAtom SpinTween(uint32_t id, Fixed16 start, Fixed16 turns);

using TweenFigure = std::array<FixedXY, 4>;
StoredAtom PolygonTween(uint32_t id, const TweenFigure& source, const TweenFigure& start,
                        const TweenFigure& end);

// A tween that stands for its child of that ID.
StoredAtom SequenceTween(uint32_t id, uint32_t child_id, std::vector<StoredAtom> children);

// An option that is one 32-bit word:  TweenOption(kTweenDurationAtom, 300).
StoredAtom TweenOption(FourCharTag type, int64_t value);

struct TweenSample {
  std::vector<uint8_t> data;  // A `StoredContainer` of tweens, unless it is compressed.
  TimeValue duration;
  FourCharTag compression = 0;
};

// A track that plays the samples from the movie time `start` on, in the movie's time scale. Null on failure.
Track NewTweenTrack(Movie movie, const std::vector<TweenSample>& samples, TimeValue start = 0);

struct TweenInput {
  uint32_t type;    // What the driven track's handler is to do with the values,
  uint32_t object;  // and to which of its objects.
  uint32_t tween;   // The ID of the tween in each sample.
};

// Gives a track these inputs from a tween track, after the inputs that it has.
ResultCode DriveTrack(Track driven, Track tweens, const std::vector<TweenInput>& inputs);

}  // namespace ferrolink::host
