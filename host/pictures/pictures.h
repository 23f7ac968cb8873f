// Reading picture files through the graphics importers.
#pragma once

#include <filesystem>

#include "host/imaging/descriptions.h"
#include "host/imaging/world.h"

namespace ferrolink::host {

struct Picture {
  UniqueInstance importer;
  UniqueDescription description;
};

// Finds the importer and has it describe the picture. `ErrCannotImport` when the data are no picture.
ResultCode OpenPicture(Handle reference, FourCharTag type, Picture& picture);
ResultCode OpenPictureFile(const std::filesystem::path& path, Picture& picture);

// Draws into a new world of the picture's size. An indexed one has the picture's colours, and at the
// picture's own depth its indexes.
ResultCode DrawPicture(const Picture& picture, PixelFormat format, UniqueWorld& world);

}  // namespace ferrolink::host
