#pragma once

#include "tools/fork/cursor.h"
#include "tools/fork/resource.h"

namespace ferrolink::fork {

// The record that ties an importer to a kind of file and to its MIME types.
void EncodeMimeConfig(Cursor& in, Resource& resource);

}  // namespace ferrolink::fork
