// Choosing the importer for some data: by what they are called, and by asking.
#include "host/data/importer_names.h"
#include "host/movies/records.h"
#include "host/registry/registry.h"

namespace ferrolink::host {
namespace {

using namespace MovieImportCalls;

enum class Verdict { kAccepts, kRejects, kCannotTell };

Verdict Ask(Component component, Handle reference, FourCharTag type, const DataLocation& location) {
  UniqueInstance importer;
  if (OpenComponentChecked(component, Out(importer))) return Verdict::kRejects;
  uint8_t valid = 0;
  ResultCode error = Call(importer.get(), kCheckReference, reference, type, &valid);
  if (IsBadSelector(error)) {
    const FileLocation file = {location.file};
    error = Call(importer.get(), kCheckFile, location.block ? nullptr : &file, location.block, &valid);
  }
  if (IsBadSelector(error)) return Verdict::kCannotTell;
  return valid && !error ? Verdict::kAccepts : Verdict::kRejects;
}

}  // namespace

std::vector<Component> FindMovieImporters(Handle reference, FourCharTag type, const DataLocation& location) {
  // An importer without a check may still know the data. After it, one that the name points to has its turn
  // even if its check, which reads little, said no; its failure is also the most telling.
  std::vector<Component> guesses;
  std::vector<Component> refusers;
  for (const auto& [importer, is_named] : ImportersByName(kMovieImporterType, location)) {
    const Verdict verdict = Ask(importer, reference, type, location);
    if (verdict == Verdict::kAccepts || (verdict == Verdict::kCannotTell && is_named)) return {importer};
    if (verdict == Verdict::kCannotTell) guesses.push_back(importer);
    if (verdict == Verdict::kRejects && is_named) refusers.push_back(importer);
  }
  guesses.insert(guesses.end(), refusers.begin(), refusers.end());
  return guesses;
}

}  // namespace ferrolink::host
