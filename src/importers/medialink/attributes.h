// Reading a link's settings from its first `embed` element.
#pragma once

#include "importers/medialink/globals.h"

namespace ferrolink::medialink {

// The XML parser's procedure for each element; the context is the storage. It collects the settings into
// `collected` and the movie into `source`. Once it has read the first `embed` element it stops the parse
// with `ErrParseStopped`, or with the first failure.
ResultCode EatEmbedStartElement(const char* name, const char** attributes, Slot context);

}  // namespace ferrolink::medialink
