#pragma once

#include "tools/fork/cursor.h"
#include "tools/fork/resource.h"

namespace ferrolink::fork {

// An atom container in the text form in which the host learns an effect's parameters.
void EncodeEffectParameters(Cursor& in, Resource& resource);

}  // namespace ferrolink::fork
