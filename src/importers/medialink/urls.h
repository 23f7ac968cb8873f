// The URLs of a link, which count from the link file.
#pragma once

#include "importers/medialink/globals.h"

namespace ferrolink::medialink {

// Makes a `url ` reference of the zero-terminated text, resolved by the link file's data handler when it can;
// one that begins with "#" stays as it is. An empty text makes none and leaves `reference` alone.
ResultCode EatEmbedResolveURL(const EatEmbedGlobals& globals, const char* url, Handle& reference);

// Adds the resolved URL, when there is one, to the collected items.
ResultCode EatEmbedAddURLUserData(const EatEmbedGlobals& globals, const char* url, FourCharTag type);

}  // namespace ferrolink::medialink
