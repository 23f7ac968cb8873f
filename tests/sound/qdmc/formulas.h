// What frames should sound like, straight from the format's formulas: in double precision, without an FFT.
#pragma once

#include <optional>

#include "tests/support/qdmc_packets.h"
#include "tests/support/sound.h"

namespace ferrolink::test {

// The noise generator starts from 0. A missing frame adds nothing and draws nothing.
Samples QdmcFormulaSamples(const QdmcStream& stream, const std::vector<std::optional<QdmcFrame>>& frames);

}  // namespace ferrolink::test
