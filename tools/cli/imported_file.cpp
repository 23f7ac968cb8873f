#include "tools/cli/imported_file.h"

#include "host/imaging/color_tables.h"
#include "tools/cli/console.h"

namespace ferrolink::cli {

ImportedFile ImportFile(const std::string& path) {
  ImportedFile file;
  const ResultCode error = host::OpenMovieFile(path, file.movie);
  if (error == ErrCannotImport) {
    const ResultCode picture_error = host::OpenPictureFile(path, file.picture);
    if (picture_error != ErrCannotImport) Check(picture_error, path);
    if (!picture_error) return file;
  }
  Check(error, path);
  return file;
}

host::UniqueWorld DrawImportedPicture(const host::Picture& picture, const std::string& path) {
  const int depth = (*picture.description)->depth;
  host::UniqueWorld world;
  Check(host::DrawPicture(picture, host::IsIndexed(depth) ? depth : kFormatARGB, world), path);
  return world;
}

}  // namespace ferrolink::cli
