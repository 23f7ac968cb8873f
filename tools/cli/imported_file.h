// A file as the importers see it: a movie, or else a picture.
#pragma once

#include "host/movies/movies.h"
#include "host/pictures/pictures.h"

namespace ferrolink::cli {

struct ImportedFile {
  host::UniqueMovie movie;
  host::Picture picture;  // When no movie importer knows the file.
};

// Throws a `Failure` that names the file when no importer of either kind can read it.
ImportedFile ImportFile(const std::string& path);

// A file that a picture importer reads, such as a BMP file. Throws a `Failure` that names the file.
host::Picture OpenPicture(const std::string& path);

// Draws the picture into a new world: an indexed one at its own depth, any other in 32 bits.
host::UniqueWorld DrawImportedPicture(const host::Picture& picture, const std::string& path);

}  // namespace ferrolink::cli
