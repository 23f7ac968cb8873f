// The tags that more than one part of the sprite media reads: the atoms of a sample, the input types of a
// track and the wired events.
#pragma once

#include "frame/records/numbers.h"

namespace ferrolink::sprite {

// A sample: sprites with their names, the defaults, the images and the behaviours.
inline constexpr FourCharTag kSpriteAtom = "sprt"_tag;
inline constexpr FourCharTag kNameAtom = "name"_tag;
inline constexpr FourCharTag kDefaultsAtom = "dflt"_tag;
inline constexpr FourCharTag kImagesAtom = "imct"_tag;
inline constexpr FourCharTag kImageAtom = "imag"_tag;
inline constexpr FourCharTag kBehavioursAtom = "beha"_tag;

// What an input that another track sends gives the sprites.
inline constexpr FourCharTag kEventInput = "evnt"_tag;
inline constexpr FourCharTag kVideoInput = "vide"_tag;

// Wired events that the sprites are sent.
inline constexpr FourCharTag kFrameEvent = "fram"_tag;
inline constexpr FourCharTag kWiredClose = "clos"_tag;

}  // namespace ferrolink::sprite
