// The graphics importer for bitmap files. It knows the format; reading and drawing are its delegate's.
#include "frame/instance.h"
#include "frame/selector_table.h"
#include "frame/shared_handlers.h"
#include "importers/bmp/description.h"

namespace ferrolink::bmp_importer {
namespace {

constexpr int16_t kMIMEListResource = -19084;
constexpr int16_t kUnusedSelector = 0;

// `target` is the instance that file reads go through, and starts out as `self`. `delegate` is the
// generic importer opened with this one and released in `ImportBMPClose`.
struct BMPImporterStorage {
  ComponentInstance self;
  ComponentInstance target;
  ComponentInstance delegate;
};

ResultCode ImportBMPOpen(void*, ComponentInstance self) {
  auto* storage = NewInstanceStorage<BMPImporterStorage>(self);
  if (!storage) return LastMemoryError();
  *storage = {self, self, OpenFirstComponent(kGraphicsImporterType, kGenericGraphicsImporterSubtype)};
  // The delegate gets this instance as its target, so calls it makes on its target arrive here
  // first.
  return storage->delegate ? ComponentAssignTargetCall(storage->delegate, self) : ErrNoBaseComponent;
}

ResultCode ImportBMPClose(BMPImporterStorage* storage) {
  // Without storage there is no delegate to release, so closing still succeeds.
  if (!storage) return ResultOK;
  ReleaseInstance(storage->delegate);
  FreeFixedBlock(storage);
  return ResultOK;
}

// Takes effect from the next call, since each call builds its file reader from `storage.target`.
ResultCode ImportBMPSetTarget(BMPImporterStorage& storage, ComponentInstance target) {
  storage.target = target;
  return ResultOK;
}

// Every call reads afresh, since the delegate may have been given another file.
ResultCode ReadHeaders(const BMPImporterStorage& storage, BitmapHeaders& headers) {
  // The delegate says where the bitmap lies in its data, while the bytes are read through the
  // target, so an importer that has taken over as target can supply them.
  BitmapFile file = {.reader = storage.target};
  if (const ResultCode error = ImporterDataOffsetAndSizeCall(storage.delegate, &file.start, &file.size)) {
    return error;
  }
  return ImportBMPReadHeader(file, headers);
}

ResultCode ImportBMPGetImageDescription(BMPImporterStorage& storage, ImageDescHandle* description) {
  if (!description) return ErrBadParameter;
  *description = nullptr;
  BitmapHeaders headers;
  if (const ResultCode error = ReadHeaders(storage, headers)) return error;
  return DescribeBitmap(headers, *description);
}

ResultCode ImportBMPGetDataOffsetAndSize(BMPImporterStorage& storage, uint32_t* offset, uint32_t* size) {
  // The headers start as zeros because both outputs are written even when reading fails. Either
  // pointer may be null if the caller does not want that value.
  BitmapHeaders headers = {};
  const ResultCode result = ReadHeaders(storage, headers);
  if (offset) *offset = headers.data_offset;
  if (size) *size = headers.data_size;
  return result;
}

// Compares the signature and nothing more. A file with another signature is a successful call with
// `valid` false; an error means that the data could not be located or read.
ResultCode ImportBMPValidate(BMPImporterStorage& storage, bool* valid) {
  if (!valid) return ErrBadParameter;
  *valid = false;
  BitmapFile file = {.reader = storage.target};
  if (const ResultCode error = ImporterDataOffsetAndSizeCall(storage.delegate, &file.start, nullptr)) {
    return error;
  }
  uint16_t signature = 0;
  if (const ResultCode error = file.Read(0, &signature, sizeof signature)) return error;
  *valid = signature == kSignature;
  return ResultOK;
}

ResultCode ImportBMPGetMIMETypeList(BMPImporterStorage& storage, AtomContainer* types) {
  if (!types) return ErrBadParameter;
  return LoadComponentResource(storage.self, kMIMEResourceType, kMIMEListResource, types);
}

// Declared ahead of the table because the two need each other: the table lists this function, and
// the function looks selectors up in the table.
bool ImportBMPCanDo(BMPImporterStorage& storage, int16_t selector);

using namespace GraphicsImporterCalls;

// clang-format off
constexpr auto kSelectors = MakeSelectorTable(
    Serve<ImportBMPSetTarget>(kAssignTarget),
    Refuse(kRegister),
    Serve<ComponentVersion3000B>(kVersion),
    Serve<ImportBMPCanDo>(kSupportsSelector),
    Serve<ImportBMPClose>(kClose),
    Serve<ImportBMPOpen>(kOpen),

    Refuse(kUnusedSelector),
    Serve<ImportBMPGetImageDescription>(kDescribeImage),
    Serve<ImportBMPGetDataOffsetAndSize>(kLocateImageData),
    Serve<ImportBMPValidate>(kCheckImageData),
    Serve<ImportBMPGetMIMETypeList>(kListMIMETypes));
// clang-format on

bool ImportBMPCanDo(BMPImporterStorage& storage, int16_t selector) {
  return Supports(kSelectors, selector, storage.delegate);
}

}  // namespace

// The delegate member is passed along so that calls the table does not list can go on to the
// delegate.
FERROLINK_EXPORT Slot ImportBMPComponentDispatch(ComponentCallBlock* call, void* storage) {
  return Dispatch(kSelectors, call, storage, &BMPImporterStorage::delegate);
}

}  // namespace ferrolink::bmp_importer
