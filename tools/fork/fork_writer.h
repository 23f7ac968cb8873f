// The container: the resource fork, and the file that carries it. All numbers are big-endian.
#pragma once

#include <span>

#include "tools/fork/resource.h"

namespace ferrolink::fork {

// Header, data area and map. The data lie in the order given; `type_order` lists every type in use.
// Throws std::runtime_error when there are no resources, or more than the map's offsets can reach.
Bytes WriteFork(std::span<const Resource> resources, std::span<const Tag> type_order);

// The image padded to a multiple of 512, the fork, zeros, and the trailer that ends on such a multiple.
Bytes WriteLibraryFile(std::span<const std::uint8_t> image, std::span<const std::uint8_t> fork);

}  // namespace ferrolink::fork
