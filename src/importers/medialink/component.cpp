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
void ForgetLink(EatEmbedGlobals& globals) {
  // The pointer is cleared as the list is destroyed, so that closing after an import that failed
  // early does not destroy it twice.
  if (globals.collected) DestroyUserDataList(std::exchange(globals.collected, nullptr));
  FreeBlock(globals.source);
  FreeBlock(globals.link);
  globals.loop_off = 0;
}

ResultCode EatEmbedOpen(void*, ComponentInstance self) {
  // The first import calls `ForgetLink` before it has set any field, so the storage must begin as
  // zeros.
  auto* globals = NewInstanceStorage<EatEmbedGlobals>(self);
  if (!globals) return LastMemoryError();
  globals->self = self;
  return ResultOK;
}

ResultCode EatEmbedClose(EatEmbedGlobals* globals) {
  // There is no storage when opening failed, and then nothing to release.
  if (!globals) return ResultOK;
  ForgetLink(*globals);
  FreeFixedBlock(globals);
  return ResultOK;
}

ResultCode EatEmbedListMIMETypes(EatEmbedGlobals& globals, AtomContainer* types) {
  if (!types) return ErrBadParameter;
  return LoadComponentResource(globals.self, kMIMEResourceType, kMIMEListResource, types);
}

// Reads the link's first `embed` element. The link's reference is kept, since the settings may be applied
// in an idle call long after the caller's reference is gone.
ResultCode EatEmbedParse(EatEmbedGlobals& globals, Handle reference, FourCharTag type) {
  // What the element procedure needs must be in place before the parse: it writes items into
  // `collected`, and resolves relative URLs against `link` and `link_type`.
  ForgetLink(globals);
  if (const ResultCode error = CreateUserDataList(&globals.collected)) return error;
  if (const ResultCode error = DuplicateDataReference(reference, &globals.link)) return error;
  globals.link_type = type;

  ComponentInstance parser = nullptr;
  if (const ResultCode error = OpenFirstComponentChecked(kXMLParserType, kXMLParserSubtype, &parser)) {
    return error;
  }
  XMLParserSetCallbackContextCall(parser, ToSlot(&globals));
  XMLParserAssignStartElementHandlerCall(parser, EatEmbedStartElement);
  ResultCode error = DecompressOrParseCall(parser, reference, type, XMLParserCalls::kParseNamesAsWritten, 0);
  // The parser is released before its answer is looked at, so that no outcome leaves it open.
  ReleaseInstance(parser);
  // This is how the element procedure ends a reading that went well.
  if (error == ErrParseStopped) error = ResultOK;
  // A missing movie outweighs the parser's own error: a file that breaks off before its `embed`
  // element gives `ErrNoLinkedMovie`. An error that comes once the source is known is passed on as
  // it is.
  return globals.source ? error : ErrNoLinkedMovie;
}

ResultCode EatEmbedImportFromReference(EatEmbedGlobals& globals, Handle reference, FourCharTag type,
                                       Movie movie, Track, Track*, TimeValue, TimeValue*, uint32_t flags,
                                       uint32_t* results) {
  // The linked movie is opened active just when the movie that receives the import is.
  uint16_t open_flags = kOpenAsLinked | (IsMovieActive(movie) ? kOpenActive : 0);
  // Requests to make or fill a track are refused, as this importer has none to offer. `results` is
  // required because it alone tells the caller that idle calls must follow.
  if (flags & (kImportCreateTrack | kImportIntoTrack) || !results) return ErrBadParameter;
  *results = 0;
  if (const ResultCode error = EatEmbedParse(globals, reference, type)) return error;
  if (flags & kImportWithIdle) open_flags |= kOpenUnfinished | kOpenWithIdles;

  if (const ResultCode error = OpenMovieFromReference(&globals.linked_movie, open_flags, nullptr,
                                                      globals.source, kURLReferenceType)) {
    return error;
  }
  // From here until it is cleared, `EatEmbedReportLoadState` answers playable, also to a question
  // that comes while the calls below are at work.
  globals.busy = 1;
  // Too early for the settings: the import succeeds without them, and `EatEmbedIdle` applies them
  // later from what the storage keeps. A caller that offers no idle calls gets them applied at
  // once, however far the movie has loaded.
  if (flags & kImportWithIdle && MovieLoadProgress(globals.linked_movie) < kLoadStatePlayable) {
    *results |= kImportNeedsIdles;
    globals.busy = 0;
    return ResultOK;
  }
  const ResultCode error = EatEmbedSetSettings(globals);
  if (!error) globals.busy = 0;
  return error;
}

ResultCode EatEmbedImportFromFile(EatEmbedGlobals& globals, const FileLocation* file, Movie movie,
                                  Track target, Track* used, TimeValue time, TimeValue* added, uint32_t flags,
                                  uint32_t* results) {
  OwnedBlock reference;
  if (const ResultCode error = MakeFileReference(file, reference.Out())) return error;
  // The reference made here goes away on return. That is harmless to later idle calls, which use
  // the duplicate that `EatEmbedParse` makes.
  return EatEmbedImportFromReference(globals, reference.Get(), kFileReferenceType, movie, target, used, time,
                                     added, flags, results);
}

ResultCode EatEmbedImportFromBlock(EatEmbedGlobals& globals, Handle data, Movie movie, Track target,
                                   Track* used, TimeValue time, TimeValue* added, uint32_t flags,
                                   uint32_t* results) {
  OwnedBlock reference;
  // The reference holds the handle itself, not the bytes of the link, hence the address of `data`
  // and the size of a handle.
  if (const ResultCode error = NewMovableBlockFromBytes(&data, reference.Out(), sizeof data)) return error;
  return EatEmbedImportFromReference(globals, reference.Get(), kBlockReferenceType, movie, target, used, time,
                                     added, flags, results);
}

ResultCode EatEmbedIdle(EatEmbedGlobals& globals, uint32_t, uint32_t* results) {
  if (!results) return ErrBadParameter;
  *results = 0;
  globals.busy = 1;
  ResultCode error = ResultOK;
  // Until the movie can play, the call succeeds with no result flags, and the caller is to try
  // again. Once it can, completion is reported even if a setting failed, with the error as the
  // answer.
  if (MovieLoadProgress(globals.linked_movie) >= kLoadStatePlayable) {
    error = EatEmbedSetSettings(globals);
    *results |= kImportComplete;
  }
  globals.busy = 0;
  return error;
}

// The link itself is never playable; only while it works on its movie does it let that movie's state count.
ResultCode EatEmbedReportLoadState(EatEmbedGlobals& globals, int32_t* state) {
  if (!state) return ErrBadParameter;
  *state = globals.busy ? kLoadStatePlayable : kLoadStateLoading;
  return ResultOK;
}

// Declared ahead because the table names this procedure, while its body needs the finished table.
bool EatEmbedSupportsSelector(EatEmbedGlobals& globals, int16_t selector);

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

// The host's calls all enter here, and the table picks the procedure by selector. `storage` is
// what `EatEmbedOpen` made, or null before that.
FERROLINK_EXPORT Slot EatEmbedComponentDispatch(ComponentCallBlock* call, void* storage) {
  return Dispatch(kSelectors, call, storage);
}

}  // namespace ferrolink::medialink
