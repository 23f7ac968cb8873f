// The flat resources that describe a component: strings, icons and codec information.
#pragma once

#include "tools/fork/cursor.h"
#include "tools/fork/resource.h"

namespace ferrolink::fork {

void EncodeString(Cursor& in, Resource& resource);
void EncodeStringList(Cursor& in, Resource& resource);
void EncodeIcon(Cursor& in, Resource& resource);
void EncodeCodecInfo(Cursor& in, Resource& resource);
void EncodeAviCodes(Cursor& in, Resource& resource);

}  // namespace ferrolink::fork
