// The calls of the tween media handler that follow the movie's time, and the sample that they keep loaded.
#pragma once

#include "media/tween/globals.h"

namespace ferrolink::tween {

ResultCode TweenIdle(TweenGlobals& globals, TimeValue time, uint32_t flags);
ResultCode TweenChangeActiveState(TweenGlobals& globals, bool active);
ResultCode TweenNoteTrackReferences(TweenGlobals& globals);

// Steps through the media thirty times a second, and answers `kNoTime` where it can go no further.
ResultCode TweenNextInterestingTime(TweenGlobals& globals, int16_t flags, TimeValue time, TimeValue* next,
                                    Fixed16 rate);

}  // namespace ferrolink::tween
