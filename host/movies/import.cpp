// Opening a movie through an importer, at once or over many idle calls.
#include <algorithm>

#include "host/memory/memory.h"
#include "host/movies/records.h"

namespace ferrolink::host {
namespace {

using namespace MovieImportCalls;

// A link opens its movie from within its own import, so one that leads back to itself ends here.
constexpr int kMaxNestedImports = 8;
int nested_imports = 0;

// A link's importer opens the movie that the link names and gives it to nobody. It waits here until the
// import returns, and then goes to the caller in place of the movie that was imported into.
std::vector<UniqueMovie>& LinkedMovies() {
  static auto& movies = *new std::vector<UniqueMovie>;  // None may close after its components are gone.
  return movies;
}

ResultCode Import(Component component, Handle reference, FourCharTag type, uint16_t flags,
                  UniqueMovie& result) {
  UniqueMovie movie = NewMovie();
  movie->active = flags & kOpenActive;
  UnfinishedImport import;
  if (const ResultCode error = DuplicateDataReference(reference, Out(import.reference))) return error;
  if (const ResultCode error = OpenComponentChecked(component, Out(import.importer))) return error;

  const size_t earlier_links = LinkedMovies().size();
  const uint32_t import_flags = flags & kOpenWithIdles ? uint32_t{kImportWithIdle} : 0;
  Track used = nullptr;
  TimeValue added = 0;
  uint32_t results = 0;
  const ResultCode error = Call(import.importer.get(), kImportFromReference, import.reference.get(), type,
                                movie.get(), nullptr, &used, 0, &added, import_flags, &results);
  if (LinkedMovies().size() > earlier_links) import.replaced_movie = std::exchange(movie, TakeLinkedMovie());
  if (error) return error;

  if (results & kImportNeedsIdles) {
    movie->imports.push_back(std::move(import));
  } else {
    import.importer.reset();
  }
  movie->changed = false;
  result = std::move(movie);
  return ResultOK;
}

ResultCode FindAndImport(Handle reference, FourCharTag type, uint16_t flags, UniqueMovie& movie) {
  // What is wrong with the file itself says more than any importer's refusal.
  DataLocation location;
  if (const ResultCode error = LocateData(reference, type, location)) return error;
  if (const ResultCode error = DataSource().Open(location)) return error;

  for (const Component importer : FindMovieImporters(reference, type, location)) {
    const ResultCode error = Import(importer, reference, type, flags, movie);
    if (error != ErrNoLinkedMovie) return error;  // Which is how whatever is no link is turned down.
  }
  return ErrCannotImport;
}

int32_t LoadStateOf(ComponentInstance importer) {
  int32_t state = kLoadStateLoading;
  TimeValue loaded = 0;
  Call(importer, kReportLoadState, &state);
  const bool nothing_to_play = !Call(importer, kLoadedDuration, &loaded) && loaded == 0;
  return std::min<int32_t>(state, nothing_to_play ? kLoadStateLoading : kLoadStatePlayable);
}

}  // namespace

ResultCode OpenMovieFromReference(Movie* movie, uint16_t flags, int16_t* resource_id, Handle reference,
                                  FourCharTag type) {
  StoreIfWanted(movie, nullptr);
  StoreIfWanted(resource_id, 0);
  if (!Given(movie, reference)) return ErrBadParameter;
  if (nested_imports == kMaxNestedImports) return ReportMovieStatus(ErrLinksTooDeep);
  if (!BeginAllocation()) return ReportMovieStatus(ErrOutOfMemory);

  UniqueMovie opened;
  ++nested_imports;
  const ResultCode error = FindAndImport(reference, type, flags, opened);
  --nested_imports;
  if (!error)
    *movie = flags & kOpenAsLinked ? LinkedMovies().emplace_back(std::move(opened)).get() : opened.release();
  return ReportMovieStatus(error);
}

ResultCode OpenMovieFile(const std::filesystem::path& path, UniqueMovie& movie, uint16_t flags) {
  const UniqueBlock<> reference = FileReference(path);
  if (!reference) return ErrOutOfMemory;
  return OpenMovieFromReference(Out(movie), flags & ~kOpenAsLinked, nullptr, reference.get(),
                                kFileReferenceType);
}

UniqueMovie TakeLinkedMovie() {
  if (LinkedMovies().empty()) return nullptr;
  UniqueMovie movie = std::move(LinkedMovies().back());
  LinkedMovies().pop_back();
  return movie;
}

int32_t MovieLoadProgress(Movie movie) {
  if (!Given(movie)) return 0;
  // A link that asks in its idle call waits for what it leads to, not for itself or the links before it.
  int32_t state = kLoadStateComplete;
  for (size_t index = 0; index < movie->idling_import.value_or(movie->imports.size()); ++index) {
    state = std::min(state, LoadStateOf(movie->imports[index].importer.get()));
  }
  return state;
}

ResultCode IdleImports(Movie movie) {
  if (movie->idling_import) return ResultOK;
  ResultCode first_error = ResultOK;
  for (size_t index = 0; index < movie->imports.size();) {
    UnfinishedImport& import = movie->imports[index];
    uint32_t results = 0;
    movie->idling_import = index;
    ResultCode error = Call(import.importer.get(), kIdle, kImportWithIdle, &results);
    movie->idling_import.reset();

    const bool complete = results & kImportComplete;
    if (error == ErrDataOutOfRange && !complete) error = ResultOK;  // The bytes are still on their way.
    if (!first_error) first_error = error;
    if (complete || error) {
      const UnfinishedImport finished = std::move(import);
      movie->imports.erase(movie->imports.begin() + static_cast<ptrdiff_t>(index));
    } else {
      ++index;
    }
  }
  return first_error;
}

}  // namespace ferrolink::host
