// The outputs of a tween track: finding them, giving them runners, and sending them values.
#pragma once

#include "media/tween/globals.h"

namespace ferrolink::tween {

// Replaces the outputs with those that the other tracks now ask for. A failure keeps those found before it.
ResultCode FindOutputs(TweenGlobals& globals);
void FreeOutputs(TweenGlobals& globals);

// For the loaded sample. A failure leaves the later outputs without runners. A tween that the host cannot
// run silences only its own output, but running out of memory is answered.
ResultCode BuildRunners(TweenGlobals& globals);
void DestroyRunners(TweenGlobals& globals);

// The offset counts from the start of the loaded sample. Every output is sent its value; answers
// `ErrOutOfMemory` when that kept a value from being computed or taken.
ResultCode SendValues(TweenGlobals& globals, TimeValue offset);

// Lets the targets return to their own values.
void WithdrawValues(TweenGlobals& globals);

}  // namespace ferrolink::tween
