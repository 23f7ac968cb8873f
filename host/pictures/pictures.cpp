#include "host/pictures/pictures.h"

#include "host/data/importer_names.h"

namespace ferrolink::host {

using namespace GraphicsImporterCalls;

// A name only decides who is asked first. The generic importer has no check, so it accepts nothing.
ResultCode FindGraphicsImporterForReference(Handle reference, FourCharTag type, ComponentInstance* importer,
                                            uint32_t) {
  if (!importer) return ErrBadParameter;
  *importer = nullptr;
  DataLocation location;
  if (const ResultCode error = LocateData(reference, type, location)) return error;

  for (const ImporterCandidate& candidate : ImportersByName(kGraphicsImporterType, location)) {
    UniqueInstance opened;
    if (const ResultCode error = OpenComponentChecked(candidate.component, Out(opened))) return error;
    if (const ResultCode error = Call(opened.get(), kAssignReference, reference, type)) return error;
    bool valid = false;
    if (Call(opened.get(), kCheckImageData, &valid) == ResultOK && valid) {
      *importer = opened.release();
      return ResultOK;
    }
  }
  return ErrCannotImport;
}

ResultCode OpenPicture(Handle reference, FourCharTag type, Picture& picture) {
  if (const ResultCode error = FindGraphicsImporterForReference(reference, type, Out(picture.importer), 0)) {
    return error;
  }
  return Call(picture.importer.get(), kDescribeImage, Out(picture.description));
}

ResultCode OpenPictureFile(const std::filesystem::path& path, Picture& picture) {
  const UniqueBlock<> reference = FileReference(path);
  return reference ? OpenPicture(reference.get(), kFileReferenceType, picture) : ErrOutOfMemory;
}

ResultCode DrawPicture(const Picture& picture, PixelFormat format, UniqueWorld& world) {
  const ImageDescHandle description = picture.description.get();
  const Colors colors = IsIndexed(format) ? DescriptionColors(description) : Colors();
  world = World::Make(format, PictureOf(description), colors);
  return world ? Call(picture.importer.get(), kDrawImage, world->Port()) : ErrOutOfMemory;
}

}  // namespace ferrolink::host
