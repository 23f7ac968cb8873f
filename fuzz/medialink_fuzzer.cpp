// Input: a media link file. It lies in a folder with one movie, which its relative URLs can name.
#include "fuzz/harness.h"
#include "host/components/host_component.h"
#include "host/data/references.h"
#include "host/movies/movies.h"
#include "tests/support/files.h"
#include "tests/support/host.h"

namespace {

using namespace ferrolink;
using namespace ferrolink::host;
using namespace MovieImportCalls;

// Makes an empty movie, with a user data item to replace, of any file named "movie".
class MovieImporter : public HostComponent {
 public:
  static constexpr auto Methods() {
    return std::array{Method<&MovieImporter::Check>(kCheckReference),
                      Method<&MovieImporter::Import>(kImportFromReference)};
  }

 private:
  // A reference that can't be located is reported through valid, and the call itself still
  // succeeds.
  ResultCode Check(Handle reference, FourCharTag type, uint8_t* valid) {
    DataLocation location;
    *valid = !LocateData(reference, type, location) && location.name == "movie";
    return ResultOK;
  }

  // The check is repeated here, so an import that was not preceded by one still refuses other
  // files. The item is four zero bytes under LOOP, at index 1.
  ResultCode Import(Handle reference, FourCharTag type, Movie movie, Track, Track*, TimeValue, TimeValue*,
                    uint32_t, uint32_t*) {
    uint8_t valid = 0;
    Check(reference, type, &valid);
    constexpr uint8_t kLoop[4] = {};
    return valid ? WriteUserDataItem(MovieUserData(movie), kLoop, sizeof kLoop, "LOOP"_tag, 1)
                 : ErrCannotImport;
  }
};

// Registration happens as this constant is initialised, and nothing reads it afterwards.
[[maybe_unused]] const Component kMovieImporter =
    RegisterHostComponent<MovieImporter>(kMovieImporterType, "fzmv"_tag, "Fuzzed link's movie");

// The folder is made at the first call and shared by all inputs. It is never destroyed, so it
// doesn't depend on the order in which static objects end.
const test::TemporaryFolder& Folder() {
  static const auto& folder = *new test::TemporaryFolder;
  return folder;
}

}  // namespace

// Both files are rewritten for each input before the reference to the link is made. The movie file
// can stay empty, because MovieImporter goes by its name and never reads its contents.
void FuzzOne(std::span<const uint8_t> input) {
  test::WriteFile(Folder() / "movie", {});
  test::WriteFile(Folder() / "link", input);
  const host::UniqueInstance importer = test::Open(kMovieImporterType, "embd"_tag);
  const UniqueBlock<> reference = FileReference(Folder() / "link");
  // The same importer instance runs the link twice, first without idling and then with it allowed.
  for (const uint32_t flags : {0u, uint32_t{kImportWithIdle}}) {
    uint32_t results = 0;
    Call(importer.get(), kImportFromReference, reference.get(), kFileReferenceType, nullptr, nullptr, nullptr,
         0, nullptr, flags, &results);
    // The linked movie is taken in each round and released at its end. It is still held during the
    // idle call, which is made only if the import asked for one.
    const UniqueMovie movie = TakeLinkedMovie();
    if (results & kImportNeedsIdles) Call(importer.get(), kIdle, flags, &results);
  }
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  // The first seed sets many attributes at once. The second names "link", the file that FuzzOne
  // stores the input in, so it refers to itself. The third tries a query, a fragment, a parent
  // folder and a file URL.
  const std::string kLinks[] = {
      "<embed src='movie' type='video/x-msvideo' autoplay='true' controller='false' fullscreen='half' "
      "href='#top' kioskmode='true' loop='palindrome' movieid='1' moviename='a' playeveryframe='true' "
      "lvnext1='movie' quitwhendone='true' volume='50'/>",
      "<?xml version='1.0'?><links><embed src='link' loop='false'/></links>",
      "<embed src='movie?x#y' href='../movie' lvnext='file:///movie'/>",
  };
  std::vector<std::vector<uint8_t>> seeds;
  for (const std::string& link : kLinks) seeds.emplace_back(link.begin(), link.end());
  return seeds;
}
