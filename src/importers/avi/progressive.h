// The import of a file that is still arriving: the movie list is walked as far as its bytes are there, in
// the import call and then in idle calls, while a placeholder track stands for the time not yet loaded.
#pragma once

#include "importers/avi/globals.h"

namespace ferrolink::avi {

// Walks what is there of the movie list. `complete` when that was all of it; otherwise the tracks play
// what was walked, the placeholder stands for the rest, and the idle calls go on from there.
ResultCode AVIStartProgressiveImport(EatAVIGlobals& globals, bool& complete);

// One idle pass, at most every 12 ticks. Result flag `kImportComplete` when the import has ended, whether
// it completed or failed.
ResultCode AVIIdle(EatAVIGlobals& globals, uint32_t& result_flags);

// How long the rest of the import should take, at the pace so far; 0 when no import is going on.
TimeStampRecord AVIRemainingImportTime(const EatAVIGlobals& globals);

}  // namespace ferrolink::avi
