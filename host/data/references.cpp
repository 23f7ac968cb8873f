/*
 * Builds references as movable blocks of bytes and reads them back into a `DataLocation`. The
 * makers join their parts into one string, and `ReferenceOf` puts that into a block. `LocateData`
 * picks a reader by the reference's type, and the readers for blocks and URLs consume a view from
 * its front. Their steps must therefore follow the order in which the makers joined the parts: the
 * handle and the counted name, or the URL and its zero byte, then the extension with the MIME
 * type.
 */
#include "host/data/references.h"

#include "host/data/urls.h"
#include "host/memory/memory.h"

namespace ferrolink::host {
namespace {

// References are built and read as strings of bytes. That of a file is its absolute path in UTF-8.
UniqueBlock<> ReferenceOf(std::string_view bytes) {
  return BlockOf({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

std::string Counted(std::string_view text) {
  // The count byte takes one of the `kPascalTextBytes`, and the text is cut to the rest. The cut
  // goes by bytes and may split a UTF-8 character.
  text = text.substr(0, kPascalTextBytes - 1);
  return static_cast<char>(text.size()) + std::string(text);
}

std::string MIMEExtension(std::string_view mime_type) {
  if (mime_type.empty()) return {};
  std::string extension = std::string(kReferenceExtensionHeaderBytes, '\0') + Counted(mime_type);
  // The stored size includes the header: for "video/mp4" it is the header plus 10, one count byte
  // and nine letters.
  StoreBig32(extension.data(), static_cast<uint32_t>(extension.size()));
  StoreBig32(extension.data() + sizeof(uint32_t), kMIMEReferenceExtension);
  return extension;
}

// Answers the first `count` bytes, or all there are, and leaves the rest.
std::string_view Take(std::string_view& bytes, size_t count) {
  const std::string_view taken = bytes.substr(0, count);
  // `substr` has already limited the count to what is there; removing more than that from the view
  // would be undefined.
  bytes.remove_prefix(taken.size());
  return taken;
}

std::string_view TakeCounted(std::string_view& bytes) {
  const std::string_view count = Take(bytes, 1);
  // Without the cast, a count above 127 would turn negative where `char` is signed, and then into
  // a huge size. A count beyond the end gives just the bytes that remain.
  return count.empty() ? count : Take(bytes, static_cast<uint8_t>(count[0]));
}

std::string_view MIMETypeIn(std::string_view extensions) {
  // Every turn takes at least a header, so the loop ends whatever sizes are stored.
  while (extensions.size() >= kReferenceExtensionHeaderBytes) {
    const char* header = Take(extensions, kReferenceExtensionHeaderBytes).data();
    // A size below the header's would wrap around in the subtraction that follows.
    if (LoadBig32(header) < kReferenceExtensionHeaderBytes) break;
    std::string_view data = Take(extensions, LoadBig32(header) - kReferenceExtensionHeaderBytes);
    if (LoadBig32(header + sizeof(uint32_t)) == kMIMEReferenceExtension) return TakeCounted(data);
  }
  return {};
}

ResultCode LocateBlock(std::string_view bytes, DataLocation& location) {
  if (bytes.size() < sizeof(Handle)) return ErrBadParameter;
  const auto block = LoadNative<Handle>(Take(bytes, sizeof(Handle)).data());
  // The handle is only a number read from the bytes, so it is checked before it goes into the
  // location.
  if (!IsMovableBlock(block)) return ErrBadBlock;
  // `BlockReference` writes a count byte even for an empty name, so the extensions begin after it
  // in either case. In a reference that ends with the handle, the name and the type come out
  // empty.
  const std::string_view name = TakeCounted(bytes);
  location = {.block = block, .name = std::string(name), .mime_type = std::string(MIMETypeIn(bytes))};
  return ResultOK;
}

ResultCode LocateFile(std::string_view bytes, DataLocation& location) {
  const auto file = PathFromUTF8(bytes);
  if (!file || !file->is_absolute()) return ErrFileNotFound;
  location = {.file = *file, .name = PathToUTF8(file->filename())};
  return ResultOK;
}

ResultCode LocateURL(std::string_view bytes, const DataLocation* anchor, DataLocation& location) {
  if (anchor && anchor->block) return ErrBadParameter;  // A block lies in no folder.
  // Without a zero byte `find` answers `npos`, and the whole rest is the URL. The next `Take`
  // drops the zero byte, or nothing when the view is already empty.
  const std::string_view url = Take(bytes, bytes.find('\0'));
  Take(bytes, 1);
  // The slash in "./" matters: `FileOfURL` drops the last part of its base as a file name, and
  // would otherwise drop the current folder.
  const auto file = FileOfURL(url, anchor ? anchor->file : AbsolutePath("./"));
  if (!file) return ErrNoDataHandler;
  location = {.file = *file,
              .name = PathToUTF8(file->filename()),
              .mime_type = std::string(MIMETypeIn(bytes)),
              .url_tail = std::string(TailOfURL(url))};
  return ResultOK;
}

}  // namespace

UniqueBlock<> FileReference(const std::filesystem::path& path) {
  return ReferenceOf(PathToUTF8(AbsolutePath(path)));
}

UniqueBlock<> BlockReference(Handle block, std::string_view name, std::string_view mime_type) {
  std::string bytes(sizeof block, '\0');
  StoreNative(bytes.data(), block);
  return ReferenceOf(bytes + Counted(name) + MIMEExtension(mime_type));
}

UniqueBlock<> URLReference(std::string_view url, std::string_view mime_type) {
  return ReferenceOf(std::string(url) + '\0' + MIMEExtension(mime_type));
}

ResultCode LocateData(Handle reference, FourCharTag type, DataLocation& location,
                      const DataLocation* anchor) {
  if (!IsMovableBlock(reference)) return ErrBadParameter;
  // This is a view into the block itself, so the readers copy into strings and paths what the
  // location keeps.
  const std::span<const uint8_t> stored = BytesOf(reference);
  const std::string_view bytes(reinterpret_cast<const char*>(stored.data()), stored.size());
  switch (type) {
    case kBlockReferenceType: return LocateBlock(bytes, location);
    case kFileReferenceType: return LocateFile(bytes, location);
    case kURLReferenceType: return LocateURL(bytes, anchor, location);
    default: return ErrNoDataHandler;
  }
}

ResultCode MakeFileReference(const FileLocation* file, Handle* reference) {
  if (!file || !reference) return ErrBadParameter;
  *reference = FileReference(file->path).release();
  return *reference ? ResultOK : ErrOutOfMemory;
}

ResultCode DuplicateDataReference(Handle reference, Handle* copy) {
  if (!reference || !copy) return ErrBadParameter;
  // The call puts the copy's handle in the local parameter; the caller's own variable keeps the
  // original.
  const ResultCode error = DuplicateMovableBlock(&reference);
  *copy = error ? nullptr : reference;
  return error;
}

}  // namespace ferrolink::host
