#pragma once

namespace ferrolink::test {

// The title and the text of the init procedure's warning, as a line.
inline constexpr char kLoadFailure[] =
    "Cinevoxel: Cinevoxel Ferrolink failed to load because the versions of Cinevoxel and Cinevoxel Ferrolink "
    "do not match.\n";

}  // namespace ferrolink::test
