#pragma once

#include <span>
#include <vector>

#include "tools/fork/resource.h"
#include "tools/fork/source.h"

namespace ferrolink::fork {

// Makes one resource of each declaration, in order. Throws SourceError, also when a resource is declared
// twice or names one that does not exist.
std::vector<Resource> CompileResources(std::span<const Statement> declarations);

// Every type that can be declared, in the order of the fork's type list.
std::vector<Tag> TypeListOrder();

}  // namespace ferrolink::fork
