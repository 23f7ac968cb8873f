#include "tools/cli/imported_file.h"

#include <filesystem>

#include "host/imaging/color_tables.h"
#include "tools/cli/console.h"

namespace ferrolink::cli {
namespace {

// What the importers would tell less plainly: a folder in place of a file, or a file with nothing in it.
void CheckImportable(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) throw Failure(path + ": a folder, not a file");
  if (std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) == 0) {
    throw Failure(path + ": the file is empty");
  }
}

}  // namespace

ImportedFile ImportFile(const std::string& path) {
  CheckImportable(path);
  ImportedFile file;
  const ResultCode error = host::OpenMovieFile(path, file.movie);
  // The file is there, so what is missing is a file that it links to.
  if (error == ErrFileNotFound && std::filesystem::exists(path)) {
    throw Failure(path + ": " + DescribeStatus(error, "names a file that is missing"));
  }
  if (error == ErrCannotImport) {
    const ResultCode picture_error = host::OpenPictureFile(path, file.picture);
    if (picture_error != ErrCannotImport) Check(picture_error, path);
    if (!picture_error) return file;
  }
  Check(error, path);
  return file;
}

host::Picture OpenPicture(const std::string& path) {
  CheckImportable(path);
  host::Picture picture;
  const ResultCode error = host::OpenPictureFile(path, picture);
  // A movie or a text file would otherwise be "not a file that can be imported", which `info` belies.
  if (error == ErrCannotImport)
    throw Failure(path + ": " + DescribeStatus(error, "not a picture that can be imported"));
  Check(error, path);
  return picture;
}

host::UniqueWorld DrawImportedPicture(const host::Picture& picture, const std::string& path) {
  const int depth = (*picture.description)->depth;
  host::UniqueWorld world;
  Check(host::DrawPicture(picture, host::IsIndexed(depth) ? depth : kFormatARGB, world), path);
  return world;
}

}  // namespace ferrolink::cli
