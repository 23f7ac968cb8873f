// Reads the resource fork that a component file carries behind its executable image.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ferrolink::host {

struct Resource {
  std::uint32_t type;
  std::int16_t id;
  std::uint8_t attributes;
  std::string name;  // In the host's 8-bit character set; empty when there is none.
  std::vector<std::uint8_t> data;
};

struct ResourceFork {
  std::vector<Resource> resources;  // In the order of the map: those of one type follow one another.

  // Null when there is none.
  const Resource* Find(std::uint32_t type, std::int16_t id) const;
};

// Reads the fork that the trailer of `file` points at. On a cut or damaged file answers nothing and says why
// in `problem`.
std::optional<ResourceFork> ReadResourceFork(std::span<const std::uint8_t> file, std::string& problem);

}  // namespace ferrolink::host
