// What a decompressor keeps of its colours from frame to frame.
#pragma once

#include "frame/records/image_codec.h"

namespace ferrolink {

// Starts zero-filled, within the instance's storage.
struct HeldColors {
  PaletteHandle table;
  ColorLookupHandle lookup;
  bool lookup_locked;

  // Takes a copy of the description's colour table, unless that is a standard one and held already.
  ResultCode TakeTable(ImageDescHandle description);

  // Makes the lookup for the current device, from the table or for any direct colour.
  ResultCode BuildIndexLookup(bool& needs_remap);
  ResultCode BuildInverseLookup();

  // Null without a lookup. Unless it is locked, this holds until the host is next called.
  const uint8_t* Entries() const { return lookup && *lookup ? (*lookup)->Entries() : nullptr; }

  // For the time that frames are queued.
  void LockColorLookup();
  void UnlockColorLookup();

  void Free();
};

}  // namespace ferrolink
