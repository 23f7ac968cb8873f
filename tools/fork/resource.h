#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/fork/byte_writer.h"
#include "tools/fork/host_text.h"
#include "tools/fork/source.h"

namespace ferrolink::fork {

inline constexpr std::uint8_t kLocked = 0x10;
inline constexpr std::uint8_t kPurgeable = 0x20;

struct ResourceKey {
  Tag type = 0;
  std::int16_t id = 0;

  auto operator<=>(const ResourceKey&) const = default;
};

// A place where one resource names another, kept until all are known and it can be checked.
struct Reference {
  ResourceKey target;
  Location location;
};

struct Resource {
  ResourceKey key;
  std::uint8_t attributes = 0;
  std::optional<std::string> name;
  ByteWriter data;
  Location location;
  std::vector<Reference> references;
};

}  // namespace ferrolink::fork
