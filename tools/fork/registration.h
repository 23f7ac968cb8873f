// The records from which the host registers the library and its components.
#pragma once

#include "tools/fork/cursor.h"
#include "tools/fork/resource.h"

namespace ferrolink::fork {

void EncodeComponent(Cursor& in, Resource& resource);
void EncodeAlias(Cursor& in, Resource& resource);
void EncodePublicMap(Cursor& in, Resource& resource);
void EncodeEntryPoint(Cursor& in, Resource& resource);
void EncodeInit(Cursor& in, Resource& resource);
void EncodeVersion(Cursor& in, Resource& resource);

// Writes a component description (type, subtype, manufacturer, flags, flags mask) from the fields of `in`.
void WriteDescription(Cursor& in, ByteWriter& out);

}  // namespace ferrolink::fork
