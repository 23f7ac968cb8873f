// The host's sound source: the component at the head of a chain, from which a decompressor pulls its data.
#pragma once

#include <functional>

#include "host/owners.h"

namespace ferrolink::host {

// What FeedSourceBuffer carries to the source, which keeps a copy.
struct SoundFeed {
  SoundDataRecord format = {};  // Each record starts as this one, with no buffer and nothing in it.
  // Puts the next data into the record, to stay there until the next call; at the end it leaves it as it is.
  std::function<ResultCode(SoundDataRecord& record)> fill;
};

// Opens a source and attaches it to the decompressor, which closes it. Until it is fed, and once it is
// halted, it gives records without a buffer.
ResultCode AttachSoundSource(ComponentInstance decompressor);

}  // namespace ferrolink::host
