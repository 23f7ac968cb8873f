// Handing a link's settings to the movie that it names.
#pragma once

#include "importers/medialink/globals.h"

namespace ferrolink::medialink {

// Once the linked movie can play: copies the collected items into its user data, and makes the link file
// its default data reference. A movie without user data is let be.
ResultCode EatEmbedSetSettings(const EatEmbedGlobals& globals);

}  // namespace ferrolink::medialink
