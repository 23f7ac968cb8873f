/*
 * Puts the codec's tables into the library when the build names a file of their bytes, and
 * otherwise answers null. The bytes are converted and checked during compilation, so bad tables
 * stop the build and need no test at run time.
 */
#include "codecs/video/indeo3/tables.h"

#include <algorithm>
#include <bit>

namespace ferrolink::indeo3 {

#ifdef FERROLINK_INDEO3_TABLE_BYTES

namespace {

constexpr uint8_t kFileBytes[] = {
#include FERROLINK_INDEO3_TABLE_BYTES
};
static_assert(sizeof kFileBytes == sizeof(Tables), "The tables file has the wrong size");

// The bytes are taken as they lie, so the deltas must be in the target's own byte order.
constexpr auto kTables = std::bit_cast<Tables>(kFileBytes);
static_assert(std::ranges::all_of(kTables.books,
                                  [](const auto& book) {
                                    return std::ranges::max(book.types) <= kFillBlock;
                                  }),
              "The tables file has an unknown code type");
// The output step doubles samples by shifting whole words, which needs the top bit of each byte
// clear.
static_assert(std::ranges::all_of(kTables.requantisers,
                                  [](const auto& table) { return std::ranges::max(table) <= kSampleMask; }),
              "The tables file requantises to more than seven bits");

}  // namespace

const Tables* BuiltInTables() { return &kTables; }

#else

const Tables* BuiltInTables() { return nullptr; }

#endif

}  // namespace ferrolink::indeo3
