// What a media link importer instance keeps between its calls.
#pragma once

#include "frame/records/components.h"
#include "frame/records/movies.h"

namespace ferrolink::medialink {

struct EatEmbedGlobals {
  ComponentInstance self;
  Handle link;  // The link file's reference: a copy, kept until the settings are applied.
  FourCharTag link_type;
  UserData collected;  // The settings read from the link, made by each import.
  Handle source;       // A `url ` reference, owned: the movie that the link names. Each import reads its own.
  Movie linked_movie;  // The host keeps it; the importer never disposes of it.
  uint8_t busy;        // While an import or an idle call works on the linked movie.
  uint8_t loop_off;    // A `loop` attribute asked for no looping.
};

}  // namespace ferrolink::medialink
