// Modifier inputs: values that other tracks send, held against the samples; events; video frames that take
// the place of an image.
#pragma once

#include "media/sprite/globals.h"

namespace ferrolink::sprite {

ResultCode SpriteSetInputValue(SpriteGlobals& globals, uint32_t input, uint32_t seed,
                               ImageDescHandle description, const void* data, uint32_t size,
                               const CompletionProcRecord* completion, Slot further_word1,
                               Slot further_word2);
ResultCode SpriteNoteTrackReferences(SpriteGlobals& globals);
ResultCode SpriteSetInputMap(SpriteGlobals& globals, AtomContainer input_map);

// Frees every input with its video world, and forgets their values.
void SpriteReleaseInputs(SpriteGlobals& globals);

}  // namespace ferrolink::sprite
