// The header chunks: the main header and the stream lists of `hdrl`, the OpenDML index that a stream list
// names, and the `INFO` texts that become the movie's user data.
#pragma once

#include "importers/avi/globals.h"

namespace ferrolink::avi {

// Walks the `hdrl` list whose "LIST" id is at the read position: makes a track for each stream list, and
// media and descriptions for the streams that the importer takes.
ResultCode AVIReadHeaderList(EatAVIGlobals& globals, Movie movie);

// Adds the texts of the first `INFO` list in [start, start + length) to the movie's user data. Texts that
// cannot be read are left out.
void AVIReadInfoList(EatAVIGlobals& globals, Wide64 start, uint32_t length);

// The user data type of an `INFO` text: 0xA9 and three letters.
FourCharTag AVIInfoUserDataType(FourCharTag id);

}  // namespace ferrolink::avi
