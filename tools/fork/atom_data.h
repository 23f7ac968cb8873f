// Resources that are written as nested atoms over plain data.
#pragma once

#include "tools/fork/cursor.h"
#include "tools/fork/resource.h"

namespace ferrolink::fork {

// An atom container in its stored form; the block holds the children of its root.
void EncodeContainer(Cursor& in, Resource& resource);

// A movie file; the block holds its top-level atoms.
void EncodeMovie(Cursor& in, Resource& resource);

}  // namespace ferrolink::fork
