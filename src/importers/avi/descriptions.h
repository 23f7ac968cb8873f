// The video and sound descriptions that a stream's format chunk becomes, and the colour changes that the
// `movi` list may make to the video description later.
#pragma once

#include "importers/avi/globals.h"

namespace ferrolink::avi {

// The `strf` handler of the stream list walk: describes the stream of the track's media.
ResultCode AVIReadStreamFormat(EatAVIGlobals& globals, uint32_t size, FourCharTag id, Movie movie,
                               Track track);

// How the four bytes of a colour entry are ordered.
enum class ColourOrder : bool {
  kPaletteChange,
  kBitmap
};  // {red, green, blue, flags}, {blue, green, red, 0}

// Replaces the description's colour table by `count` entries.
ResultCode AVISetPaletteFromChunk(int32_t count, const uint8_t* entries, ImageDescHandle description,
                                  ColourOrder order);

// Changes entries first .. first + count - 1 of the description's colour table and keeps the others.
ResultCode AVIChangePaletteEntries(int32_t first, int32_t count, const uint8_t* entries,
                                   ImageDescHandle description);

// The subtype of the first component of the description's type whose `avvd` resource lists the AVI
// compression code; 0 when none does.
FourCharTag AVIFindDecompressorForFourCC(ComponentDescription wanted, FourCharTag compression);

}  // namespace ferrolink::avi
