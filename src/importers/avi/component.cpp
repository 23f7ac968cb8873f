// The AVI movie importer: the component shell. The import itself is in import.cpp, its parts beside it.
#include "frame/guards.h"
#include "frame/instance.h"
#include "frame/movie_import.h"
#include "frame/selector_table.h"
#include "frame/shared_handlers.h"
#include "importers/avi/import.h"
#include "importers/avi/progressive.h"

namespace ferrolink::avi {
namespace {

constexpr int16_t kMIMEListResource = -19137;
constexpr size_t kSignatureBytes = 12;  // "RIFF", the size, "AVI ".

// Keeps `self` in the new storage because EatAVIGetMIMETypeList later loads its resource through
// it.
ResultCode EatAVIOpen(void*, ComponentInstance self) {
  auto* globals = NewInstanceStorage<EatAVIGlobals>(self);
  if (!globals) return LastMemoryError();
  globals->self = self;
  return ResultOK;
}

// Accepts null globals, which is what a failed allocation in EatAVIOpen leaves, and otherwise
// frees the storage last because the pointers to the pair blocks are read from it.
ResultCode EatAVIClose(EatAVIGlobals* globals) {
  if (!globals) return ResultOK;
  // A data handler still held here means an import has not been ended; AVIEndImport works on the
  // globals, so it runs before anything is freed.
  if (globals->data_handler) AVIEndImport(*globals);
  FreeBlock(globals->video_pairs);
  FreeBlock(globals->sound_pairs);
  FreeFixedBlock(globals);
  return ResultOK;
}

// Compares bytes 0 to 3 and 8 to 11 and skips the RIFF size between them, so `bytes` must hold at
// least 12.
bool IsAVISignature(const uint8_t* bytes) {
  return LoadBig32(bytes) == kRIFFId && LoadBig32(bytes + 8) == kAVIForm;
}

// The unnamed Track, which is the caller's target track, is not passed on to AVIImport. The flags
// are gathered in a local and stored even when the import fails, so the caller may pass null for
// them.
ResultCode EatAVIImportDataRef(EatAVIGlobals& globals, Handle reference, FourCharTag type, Movie movie, Track,
                               Track* used, TimeValue time, TimeValue* added, uint32_t flags,
                               uint32_t* result_flags) {
  uint32_t results = 0;
  const ResultCode result = AVIImport(globals, {reference, type, movie, used, time, added, flags}, results);
  if (result_flags) *result_flags = results;
  return result;
}

ResultCode EatAVIImportFile(EatAVIGlobals& globals, const FileLocation* file, Movie movie, Track target,
                            Track* used, TimeValue time, TimeValue* added, uint32_t flags,
                            uint32_t* result_flags) {
  // Cleared here because a failure in MakeFileReference returns before EatAVIImportDataRef can
  // write the flags.
  if (result_flags) *result_flags = 0;
  Handle reference = nullptr;
  if (const ResultCode error = MakeFileReference(file, &reference)) return error;
  const ResultCode result = EatAVIImportDataRef(globals, reference, kFileReferenceType, movie, target, used,
                                                time, added, flags, result_flags);
  // The reference belongs to this function, so it is freed whether or not the import succeeded.
  FreeMovableBlock(reference);
  return result;
}

// Never fails: a file that cannot be read is simply not said to be valid.
ResultCode EatAVIValidateFile(EatAVIGlobals&, const FileLocation* file, Handle, uint8_t* valid) {
  int16_t open_file = 0;
  uint8_t bytes[kSignatureBytes] = {};
  auto count = static_cast<int32_t>(sizeof bytes);
  // The tests run left to right, so nothing is read from a file that did not open, and a count
  // other than 12 is turned down before the signature is looked at.
  if (OpenSpecifiedFile(file, kReadPermission, &open_file) == ResultOK &&
      ReadFileBytes(open_file, &count, bytes) == ResultOK && count == sizeof bytes && IsAVISignature(bytes) &&
      valid) {
    *valid = 1;
  }
  if (open_file) CloseFileReference(open_file);
  return ResultOK;
}

ResultCode EatAVIValidateDataRef(EatAVIGlobals&, Handle reference, FourCharTag type, uint8_t* valid) {
  if (!valid) return ResultOK;
  *valid = 0;
  ComponentInstance handler = nullptr;
  uint8_t bytes[kSignatureBytes] = {};
  // Each step needs the one before it, and a failure in any of them leaves `valid` at the 0 stored
  // above.
  if (OpenDataHandlerForCheck(reference, type, handler) == ResultOK &&
      DataHandlerOpenReading(handler) == ResultOK &&
      DataHandlerQueueRead(handler, bytes, 0, sizeof bytes, 0, 0, nullptr) == ResultOK) {
    *valid = IsAVISignature(bytes);
  }
  ReleaseInstance(handler);
  return ResultOK;
}

ResultCode EatAVIGetMIMETypeList(EatAVIGlobals& globals, AtomContainer* types) {
  if (!types) return ErrBadParameter;
  return LoadComponentResource(globals.self, kMIMEResourceType, kMIMEListResource, types);
}

ResultCode EatAVIIdle(EatAVIGlobals& globals, uint32_t, uint32_t* result_flags) {
  uint32_t results = 0;
  const ResultCode result = AVIIdle(globals, results);
  if (result_flags) *result_flags = results;
  return result;
}

// Answers playable at all times, without looking at the import's progress.
ResultCode EatAVIGetLoadState(EatAVIGlobals&, int32_t* state) {
  if (state) *state = kLoadStatePlayable;
  return ResultOK;
}

ResultCode EatAVIGetMaxLoadedTime(EatAVIGlobals& globals, TimeValue* duration) {
  if (duration) *duration = AVIMaxLoadedTime(globals);
  return ResultOK;
}

ResultCode EatAVIEstimateCompletionTime(EatAVIGlobals& globals, TimeStampRecord* time) {
  if (time) *time = AVIRemainingImportTime(globals);
  return ResultOK;
}

// Declared ahead of the table because kSelectors refers to it while its body searches kSelectors.
bool EatAVICanDo(EatAVIGlobals& globals, int16_t selector);

constexpr auto EatAVIVersion = ComponentVersion<0x00020014>;

using namespace MovieImportCalls;

// clang-format off
constexpr auto kSelectors = MakeSelectorTable(
    Refuse(kAssignTarget, kRegister),
    Serve<EatAVIVersion>(kVersion),
    Serve<EatAVICanDo>(kSupportsSelector),
    Serve<EatAVIClose>(kClose),
    Serve<EatAVIOpen>(kOpen),

    Serve<EatAVIImportFile>(kImportFromFile),
    Serve<EatAVIValidateFile>(kCheckFile),
    Serve<EatAVIImportDataRef>(kImportFromReference),
    Serve<EatAVIGetMIMETypeList>(kListMIMETypes),
    Serve<EatAVIIdle>(kIdle),
    Serve<EatAVIValidateDataRef>(kCheckReference),
    Serve<EatAVIGetLoadState>(kReportLoadState),
    Serve<EatAVIGetMaxLoadedTime>(kLoadedDuration),
    Serve<EatAVIEstimateCompletionTime>(kRemainingImportTime));
// clang-format on

bool EatAVICanDo(EatAVIGlobals&, int16_t selector) { return Supports(kSelectors, selector); }

}  // namespace

// Finds the handler for the call's selector in kSelectors; `storage` is what the handlers receive
// as their globals.
FERROLINK_EXPORT Slot EatAVIComponentDispatch(ComponentCallBlock* call, void* storage) {
  return Dispatch(kSelectors, call, storage);
}

}  // namespace ferrolink::avi
