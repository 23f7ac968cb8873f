// The movie importer for media link files. It opens the movie that a link names, and gives that movie the
// link's settings once it can play. It makes no tracks of its own.
#include "frame/guards.h"
#include "frame/instance.h"
#include "frame/selector_table.h"
#include "frame/shared_handlers.h"
#include "importers/medialink/attributes.h"
#include "importers/medialink/settings.h"

namespace ferrolink::medialink {
namespace {

using namespace MovieImportCalls;

constexpr int16_t kMIMEListResource = -18471;

// What one import read, which the next replaces.
void ForgetLink(EatEmbedGlobals& storage) {
  if (storage.collected) DestroyUserDataList(std::exchange(storage.collected, nullptr));
  FreeBlock(storage.source);
  FreeBlock(storage.link);
  storage.loop_off = 0;
}

ResultCode EatEmbedOpen(void*, ComponentInstance self) {
  auto* storage = NewInstanceStorage<EatEmbedGlobals>(self);
  if (!storage) return LastMemoryError();
  storage->self = self;
  return ResultOK;
}

ResultCode EatEmbedClose(EatEmbedGlobals* storage) {
  if (!storage) return ResultOK;
  ForgetLink(*storage);
  FreeFixedBlock(storage);
  return ResultOK;
}

ResultCode EatEmbedListMIMETypes(EatEmbedGlobals& storage, AtomContainer* types) {
  if (!types) return ErrBadParameter;
  return LoadComponentResource(storage.self, kMIMEResourceType, kMIMEListResource, types);
}

// Reads the link's first `embed` element. The link's reference is kept, since the settings may be applied
// in an idle call long after the caller's reference is gone.
ResultCode EatEmbedParse(EatEmbedGlobals& storage, Handle reference, FourCharTag type) {
  ForgetLink(storage);
  if (const ResultCode error = CreateUserDataList(&storage.collected)) return error;
  if (const ResultCode error = DuplicateDataReference(reference, &storage.link)) return error;
  storage.link_type = type;

  ComponentInstance parser = nullptr;
  if (const ResultCode error = OpenFirstComponentChecked(kXMLParserType, kXMLParserSubtype, &parser)) {
    return error;
  }
  XMLParserSetCallbackContextCall(parser, ToSlot(&storage));
  XMLParserAssignStartElementHandlerCall(parser, EatEmbedStartElement);
  ResultCode error = DecompressOrParseCall(parser, reference, type, XMLParserCalls::kParseNamesAsWritten, 0);
  ReleaseInstance(parser);
  if (error == ErrParseStopped) error = ResultOK;
  return storage.source ? error : ErrNoLinkedMovie;
}

ResultCode EatEmbedImportFromReference(EatEmbedGlobals& storage, Handle reference, FourCharTag type,
                                       Movie movie, Track, Track*, TimeValue, TimeValue*, uint32_t flags,
                                       uint32_t* results) {
  uint16_t open_flags = kOpenAsLinked | (IsMovieActive(movie) ? kOpenActive : 0);
  if (flags & (kImportCreateTrack | kImportIntoTrack) || !results) return ErrBadParameter;
  *results = 0;
  if (const ResultCode error = EatEmbedParse(storage, reference, type)) return error;
  if (flags & kImportWithIdle) open_flags |= kOpenUnfinished | kOpenWithIdles;

  if (const ResultCode error = OpenMovieFromReference(&storage.linked_movie, open_flags, nullptr,
                                                      storage.source, kURLReferenceType)) {
    return error;
  }
  storage.busy = 1;
  if (flags & kImportWithIdle && MovieLoadProgress(storage.linked_movie) < kLoadStatePlayable) {
    *results |= kImportNeedsIdles;
    storage.busy = 0;
    return ResultOK;
  }
  const ResultCode error = EatEmbedSetSettings(storage);
  if (!error) storage.busy = 0;
  return error;
}

ResultCode EatEmbedImportFromFile(EatEmbedGlobals& storage, const FileLocation* file, Movie movie,
                                  Track target, Track* used, TimeValue time, TimeValue* added, uint32_t flags,
                                  uint32_t* results) {
  OwnedBlock reference;
  if (const ResultCode error = MakeFileReference(file, reference.Out())) return error;
  return EatEmbedImportFromReference(storage, reference.Get(), kFileReferenceType, movie, target, used, time,
                                     added, flags, results);
}

ResultCode EatEmbedImportFromBlock(EatEmbedGlobals& storage, Handle data, Movie movie, Track target,
                                   Track* used, TimeValue time, TimeValue* added, uint32_t flags,
                                   uint32_t* results) {
  OwnedBlock reference;
  if (const ResultCode error = NewMovableBlockFromBytes(&data, reference.Out(), sizeof data)) return error;
  return EatEmbedImportFromReference(storage, reference.Get(), kBlockReferenceType, movie, target, used, time,
                                     added, flags, results);
}

ResultCode EatEmbedIdle(EatEmbedGlobals& storage, uint32_t, uint32_t* results) {
  if (!results) return ErrBadParameter;
  *results = 0;
  storage.busy = 1;
  ResultCode error = ResultOK;
  if (MovieLoadProgress(storage.linked_movie) >= kLoadStatePlayable) {
    error = EatEmbedSetSettings(storage);
    *results |= kImportComplete;
  }
  storage.busy = 0;
  return error;
}

// The link itself is never playable; only while it works on its movie does it let that movie's state count.
ResultCode EatEmbedReportLoadState(EatEmbedGlobals& storage, int32_t* state) {
  if (!state) return ErrBadParameter;
  *state = storage.busy ? kLoadStatePlayable : kLoadStateLoading;
  return ResultOK;
}

bool EatEmbedSupportsSelector(EatEmbedGlobals& storage, int16_t selector);

// clang-format off
constexpr auto kSelectors = MakeSelectorTable(
    Refuse(kAssignTarget, kRegister),
    Serve<ComponentVersion10001>(kVersion),
    Serve<EatEmbedSupportsSelector>(kSupportsSelector),
    Serve<EatEmbedClose>(kClose),
    Serve<EatEmbedOpen>(kOpen),

    Serve<EatEmbedImportFromBlock>(kImportFromBlock),
    Serve<EatEmbedImportFromFile>(kImportFromFile),
    Serve<EatEmbedImportFromReference>(kImportFromReference),
    Serve<EatEmbedListMIMETypes>(kListMIMETypes),
    Serve<EatEmbedIdle>(kIdle),
    Serve<EatEmbedReportLoadState>(kReportLoadState));
// clang-format on

bool EatEmbedSupportsSelector(EatEmbedGlobals&, int16_t selector) { return Supports(kSelectors, selector); }

}  // namespace

FERROLINK_EXPORT Slot EatEmbedComponentDispatch(ComponentCallBlock* call, void* storage) {
  return Dispatch(kSelectors, call, storage);
}

}  // namespace ferrolink::medialink
