// Made-up Indeo Video 3 tables, and a coder of random frames for them.
#pragma once

#include "codecs/video/indeo3/planes.h"
#include "codecs/video/indeo3/tables.h"
#include "tests/support/bytes.h"

namespace ferrolink::test {

// These come from a formula and decode no real file. Bytes from 248 up are the escapes; below, every third is
// a dyad. Delta i of code c in book b is (c / 3^i + b) mod 9 - 4, except that code 1 is all zeros. Table n
// requantises down to a multiple of n + 2.
const indeo3::Tables& MadeUpIndeoTables();

// Writes a plane's data: tree codes in the bytes that they share, and whole bytes between.
class IndeoPlaneWriter {
 public:
  explicit IndeoPlaneWriter(const std::vector<indeo3::MotionVector>& vectors = {});

  IndeoPlaneWriter& Tree(std::initializer_list<int> codes);
  IndeoPlaneWriter& Add(std::initializer_list<int> bytes);
  operator Bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  size_t tree_byte_ = 0;
  int tree_bits_ = 0;
};

struct IndeoFrameParts {
  Bytes y, u, v;
  uint16_t flags = 0;
  int8_t book_offset = 0;
  indeo3::AlternateBooks alternates = {};
};

Bytes IndeoFrame(const IndeoFrameParts& parts);

// A decoder's planes with their memory.
class IndeoPlanes {
 public:
  IndeoPlanes(int width, int height)
      : memory_(indeo3::PlaneSetsBytes(width, height)),
        sets(indeo3::MakePlaneSets(memory_.data(), width, height)) {}
  IndeoPlanes(const IndeoPlanes&) = delete;
  IndeoPlanes& operator=(const IndeoPlanes&) = delete;

  const Bytes& Memory() const { return memory_; }

 private:
  Bytes memory_;

 public:
  indeo3::PlaneSets sets;
};

// Codes a frame of random cells, in all modes and with all escapes, and works out sample by sample what that
// does to `planes`. Frames take turns at the sets; frame 0 has no inter cells.
Bytes RandomIndeoFrame(Random& random, int number, IndeoPlanes& planes);

}  // namespace ferrolink::test
