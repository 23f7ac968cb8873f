// Events and actions: the actions that samples hold for an event, button behaviours, and the events that
// the track queues for the host.
#pragma once

#include "media/sprite/globals.h"

namespace ferrolink::sprite {

ResultCode SpriteQueueEvent(SpriteGlobals& globals, uint32_t target, FourCharTag type);

// The actions for an event on the track ("fram", "list") or on a sprite, with its button's actions.
// The caller owns the container.
ResultCode SpriteFindEventActions(SpriteGlobals& globals, SpriteEventRecord* event, uint32_t sprite,
                                  AtomContainer* container, AtomRef* atom);
ResultCode SpriteGetActionsForEvent(SpriteGlobals& globals, SpriteEventRecord* event, uint32_t sprite,
                                    AtomContainer* container, AtomRef* atom);

ResultCode SpriteAssignActionsCallback(SpriteGlobals& globals, ActionsCallbackProc procedure, Slot reference);
ResultCode SpriteRunQueuedEvents(SpriteGlobals& globals);
ResultCode SpriteResolveTarget(SpriteGlobals& globals, AtomContainer container, AtomRef atom,
                               uint32_t* target);

ResultCode SpriteReadPublicInfo(SpriteGlobals& globals, FourCharTag tag, void* data, uint32_t* size);
ResultCode SpriteWritePublicInfo(SpriteGlobals& globals, FourCharTag tag, const void* data, uint32_t size);

ResultCode SpriteSetFocus(SpriteGlobals& globals, uint32_t, uint32_t property, uint32_t value);
ResultCode SpriteHasFocusTargets(SpriteGlobals& globals, uint32_t, uint32_t property, bool* answer);
ResultCode SpriteNextFocus(SpriteGlobals& globals, uint32_t direction, uint32_t* target);

// A change of hint 0x1 defers frame events, or lets a deferred one go.
void SpriteNoteFrameEventHint(SpriteGlobals& globals, bool defer);

// Queues the idle event when it is due.
void SpriteQueueIdleEvent(SpriteGlobals& globals);

}  // namespace ferrolink::sprite
