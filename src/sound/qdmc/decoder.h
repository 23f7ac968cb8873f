// The decoder: one packet for each frame in, a subframe of samples at a time out. It knows nothing of the
// host, and its memory comes from the process heap, all of it when it is made.
#pragma once

#include "sound/qdmc/stream_layout.h"

namespace ferrolink::qdmc {

struct QDMCDecoder;

// Null when memory is short.
QDMCDecoder* QDMCNewDecoder();
void QDMCDisposeDecoder(QDMCDecoder*& decoder);

// Forgets all that went before.
void QDMCInitStream(QDMCDecoder& decoder, const StreamLayout& layout);

// Writes the layout's `bins` interleaved samples for each channel. The packet is read only at the start of a
// frame; a damaged one is concealed. `noise_seed` is the state of the random generator.
void QDMCDecodeSubframe(QDMCDecoder& decoder, const uint8_t* packet, int16_t* samples, uint32_t& noise_seed);

}  // namespace ferrolink::qdmc
