/*
 * Writes small link files whose `embed` element names a movie, imports them with the `embd`
 * importer and checks the movie that results. The linked files are fakes, read by an importer
 * registered here under the same component type, which adds known user data for the link's
 * settings to replace or leave. The linked movie does not come back through the import call: it is
 * fetched with TakeLinkedMovie right afterwards and kept in the fixture. With idles, the linked
 * movie has to finish its own import before an idle call of the link applies the settings.
 */
#include <gtest/gtest.h>

#include "host/components/host_component.h"
#include "host/data/data_source.h"
#include "host/data/urls.h"
#include "host/movies/movies.h"
#include "host/movies/playback.h"
#include "tests/support/files.h"
#include "tests/support/host.h"
#include "tests/support/temporary_folder.h"

namespace ferrolink::host {
namespace {

using namespace MovieImportCalls;
using test::Bytes;

constexpr std::string_view kFakeMark = "FAKEMOVI";
constexpr FourCharTag kNameItem = "fnam"_tag;
constexpr FourCharTag kLoop = "LOOP"_tag;
constexpr FourCharTag kPlugIn = "plug"_tag;

Bytes BytesOfText(std::string_view text) { return {text.begin(), text.end()}; }

// The reference that the fake importer was last given, as the link made it.
Bytes& LastSource() {
  static Bytes source;
  return source;
}

// A fake movie file is the mark and a name. Its movie comes with user data of its own: its name, two `LOOP`
// items and two `plug` items. Imported with idles, it can play only after its first idle call.
class FakeMovieImporter : public HostComponent {
 public:
  static constexpr auto Methods() {
    using Self = FakeMovieImporter;
    return std::array{Method<&Self::Check>(kCheckReference), Method<&Self::Import>(kImportFromReference),
                      Method<&Self::Idle>(kIdle), Method<&Self::ReportLoadState>(kReportLoadState)};
  }

 private:
  // Gives the name behind the mark, or nothing if the data cannot be found, opened or read, or
  // lack the mark: "FAKEMOVIclip" gives "clip". Check and Import both rest on it, so they agree on
  // what a fake movie is.
  static std::optional<std::string> Read(Handle reference, FourCharTag type) {
    DataLocation location;
    DataSource source;
    if (LocateData(reference, type, location) || source.Open(location)) return std::nullopt;
    std::string bytes(source.Size(), '\0');
    if (source.Read(0, {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()})) return std::nullopt;
    // Also turns away data shorter than the mark, which keeps the substring below within bounds.
    if (!bytes.starts_with(kFakeMark)) return std::nullopt;
    return bytes.substr(kFakeMark.size());
  }

  // Unknown data are no error: the call succeeds and the answer is in `valid`.
  ResultCode Check(Handle reference, FourCharTag type, uint8_t* valid) {
    *valid = Read(reference, type) ? 1 : 0;
    return ResultOK;
  }

  ResultCode Import(Handle reference, FourCharTag type, Movie movie, Track, Track*, TimeValue, TimeValue*,
                    uint32_t flags, uint32_t* results) {
    const std::optional<std::string> name = Read(reference, type);
    if (!name) return ErrCannotImport;
    const std::span<const uint8_t> bytes = BytesOf(reference);
    // Recorded after the file was recognized, so a refused source leaves the earlier record
    // standing.
    LastSource().assign(bytes.begin(), bytes.end());
    const UserData data = MovieUserData(movie);
    // Having two items of a type shows whether a setting replaces all of them or just the first.
    // The two `LOOP` items differ in their last byte, and the two `plug` items in their key.
    for (const auto& [item, text] : {std::pair{kNameItem, *name},
                                     {kLoop, std::string(4, '\0')},
                                     {kLoop, std::string(3, '\0') + '\1'},
                                     {kPlugIn, "other=1"},
                                     {kPlugIn, "moviename=old"}}) {
      AddUserDataItem(data, BlockOf(BytesOfText(text)).get(), item);
    }
    // Remembered for ReportLoadState. Without idles the movie is complete as soon as the import
    // returns.
    loading_ = flags & kImportWithIdle;
    *results = loading_ ? uint32_t{kImportNeedsIdles} : 0;
    return ResultOK;
  }

  // One call is enough to finish, whatever flags it is given.
  ResultCode Idle(uint32_t, uint32_t* results) {
    loading_ = false;
    *results = kImportComplete;
    return ResultOK;
  }

  ResultCode ReportLoadState(int32_t* state) {
    *state = loading_ ? kLoadStateLoading : kLoadStateComplete;
    return ResultOK;
  }

  bool loading_ = false;
};

// Registered while the program's static objects are set up, so the host knows it before the first
// test. The variable exists just for that call.
[[maybe_unused]] const Component kFake =
    RegisterHostComponent<FakeMovieImporter>(kMovieImporterType, "fmov"_tag, "Fake movie");

class MediaLinkImporter : public testing::Test {
 protected:
  // Each file holds its own name behind the mark, so the name item of a movie tells which file was
  // opened.
  MediaLinkImporter() {
    for (const char* name : {"clip", "other"}) {
      test::WriteFile(folder_ / name, BytesOfText(std::string(kFakeMark) + name));
    }
  }

  // Writing the same name again replaces the link, which lets one test try many texts at one path.
  std::filesystem::path Write(const std::string& name, const std::string& text) const {
    test::WriteFile(folder_ / name, BytesOfText(text));
    return folder_ / name;
  }

  // Imports the link directly, and takes the movie that it opened.
  ResultCode Import(const std::filesystem::path& link, uint32_t flags = 0, uint32_t* results = nullptr,
                    Movie caller = nullptr) {
    // Stands in when the test does not want the results, because the importer refuses a null
    // pointer for them.
    uint32_t own_results = 0;
    const UniqueBlock<> reference = FileReference(link);
    const ResultCode error =
        Call(importer_.get(), kImportFromReference, reference.get(), kFileReferenceType, caller, nullptr,
             nullptr, 0, nullptr, flags, results ? results : &own_results);
    // Taken after failures as well, so that movie_ becomes empty instead of keeping the movie of
    // an earlier import. Assigning it also frees that earlier movie.
    movie_ = TakeLinkedMovie();
    return error;
  }

  // The movie that a link with these attributes gives.
  UserData Settings(const std::string& attributes) {
    // The user data belong to movie_, so they are good until the next import replaces it. Null
    // tells the caller that no movie came.
    EXPECT_EQ(Import(Write("link.xml", "<embed src=\"clip\" " + attributes + "/>")), ResultOK) << attributes;
    return movie_ ? MovieUserData(movie_.get()) : nullptr;
  }

  std::vector<std::string> Items(FourCharTag type) const {
    // Items are numbered from 1, and the loop ends at the first number that has none. Needs a
    // movie in movie_.
    std::vector<std::string> items;
    for (int32_t index = 1; const auto bytes = UserDataBytes(MovieUserData(movie_.get()), type, index);
         ++index) {
      items.emplace_back(bytes->begin(), bytes->end());
    }
    return items;
  }

  const test::TemporaryFolder folder_;
  // One instance serves a whole test, so settings left over from an earlier import would show in a
  // later one.
  const UniqueInstance importer_ = test::Open(kMovieImporterType, "embd"_tag);
  UniqueMovie movie_;
};

TEST_F(MediaLinkImporter, TurnsEachAttributeIntoItsItem) {
  using namespace std::string_literals;
  // The suffix keeps the leading zero byte: as a plain literal the text would end there and be
  // empty.
  const std::string kStandard = "\0std"s;
  // Names and values must match in case, and a value other than the expected word counts as false
  // or as the default. Volume becomes a number with 256 as full, low byte first: 50 gives 128, or
  // 80 00 in hex, while 250 is held at 256 and -5 at 0. Relative URLs are resolved against the
  // link's folder with any fragment kept, one that is just a fragment stays as it is, and all end
  // in a zero byte.
  const struct {
    const char* attributes;
    FourCharTag type;
    std::string expected;  // Of the movie's first item of that type.
  } kCases[] = {
      {"autoplay='true'", "play"_tag, "\1"},
      {"autoplay='TRUE'", "play"_tag, "\0"s},
      {"controller='false'", "ctyp"_tag, "none"},
      {"controller='true'", "ctyp"_tag, kStandard},
      {"controller='none'", "ctyp"_tag, kStandard},
      {"fullscreen='double'", "ptv "_tag, "\0\1\0\0\0\0\0\1"s},
      {"fullscreen='half'", "ptv "_tag, "\0\2\0\0\0\0\0\1"s},
      {"fullscreen='full'", "ptv "_tag, "\0\3\0\0\0\0\0\1"s},
      {"fullscreen='current'", "ptv "_tag, "\0\4\0\0\0\0\0\1"s},
      {"fullscreen='huge'", "ptv "_tag, "\0\0\0\0\0\0\0\1"s},
      {"volume='50'", "volu"_tag, "\x80\0"s},
      {"volume='250'", "volu"_tag, "\0\1"s},
      {"volume='-5'", "volu"_tag, "\0\0"s},
      {"volume=' 25'", "volu"_tag, "\x40\0"s},
      {"playeveryframe='true'", "AllF"_tag, "\1"},
      {"quitwhendone='true'", "aqui"_tag, "\1"},
      {"quitwhendone='1'", "aqui"_tag, "\0"s},
      {"loop='palindrome'", kLoop, "\0\0\0\1"s},
      {"loop='true'", kLoop, "\0\0\0\0"s},
      {"href='#chapter'", "href"_tag, "#chapter\0"s},
      {"href='other'", "href"_tag, URLOfFile(folder_ / "other") + '\0'},
      {"lvnext2='other#start'", "next"_tag, URLOfFile(folder_ / "other") + "#start\0"s},
      {"Autoplay='true' movieID='2'", "play"_tag, ""},
  };
  for (const auto& [attributes, type, expected] : kCases) {
    const UserData data = Settings(attributes);
    ASSERT_TRUE(data) << attributes;
    const auto bytes = UserDataBytes(data, type);
    // A missing item reads as empty text. That is what the last case expects, since `Autoplay`
    // with a capital is not the attribute.
    EXPECT_EQ(bytes ? std::string(bytes->begin(), bytes->end()) : "", expected) << attributes;
    // Whatever the link sets, the name that the movie brought along must remain.
    EXPECT_EQ(Items(kNameItem), std::vector<std::string>{"clip"}) << attributes;
  }
}

TEST_F(MediaLinkImporter, ReplacesTheMovieItemsOfEachTypeItSets) {
  Settings("loop='palindrome'");
  // One item is left of the movie's two, with the link's value.
  EXPECT_EQ(Items(kLoop), std::vector<std::string>{std::string("\0\0\0\1", 4)});
  Settings("loop='false'");
  // "false" sets nothing, so both of the movie's own items stay.
  EXPECT_EQ(Items(kLoop).size(), 2u);
  Settings("loop='true'");  // An earlier import's "false" does not hold for this one.
  EXPECT_EQ(Items(kLoop), std::vector<std::string>{std::string(4, '\0')});

  Settings("moviename='first' movieid='7'");
  // `plug` items are replaced by key, not as a type. "other=1" stays, the new moviename takes the
  // place of the old one, and movieid, which the movie lacked, is added.
  EXPECT_EQ(Items(kPlugIn), (std::vector<std::string>{"other=1", "moviename=first", "movieid=7"}));
  Settings("movieid='7'");
  EXPECT_EQ(Items(kPlugIn), (std::vector<std::string>{"other=1", "moviename=old", "movieid=7"}));
  Settings("moviename=''");  // An item of the key alone still replaces the movie's.
  EXPECT_EQ(Items(kPlugIn), (std::vector<std::string>{"other=1", "moviename="}));

  Settings("kioskmode='true'");
  // Kiosk mode is kept as a property of the movie and leaves no `nsav` item in its user data.
  EXPECT_EQ(MoviePropertyValue(movie_.get(), kMovieNoSavingProperty), 1u);
  EXPECT_TRUE(Items("nsav"_tag).empty());
  Settings("kioskmode='false'");
  EXPECT_EQ(MoviePropertyValue(movie_.get(), kMovieNoSavingProperty), 0u);

  // The link file becomes the movie's home, and what the link set is no change of the movie.
  const UniqueBlock<> link = FileReference(folder_ / "link.xml");
  // This is the last link that Settings wrote, still at the same path, so a new reference to it
  // must have the same bytes as the movie's default one.
  const std::span<const uint8_t> link_bytes = BytesOf(link.get());
  EXPECT_EQ(MovieDefaultReference(movie_.get()).bytes, Bytes(link_bytes.begin(), link_bytes.end()));
  EXPECT_EQ(MovieDefaultReference(movie_.get()).type, kFileReferenceType);
  EXPECT_FALSE(MovieChangedFlag(movie_.get()));
}

// Only "true" makes the movie unsavable; any other value adds nothing.
TEST_F(MediaLinkImporter, OnlyAKioskModeOfTrueMakesTheMovieUnsavable) {
  const struct {
    const char* attributes;
    uint32_t no_saving;
  } kCases[] = {
      {"kioskmode='true'", 1}, {"kioskmode='yes'", 0}, {"kioskmode='1'", 0},
      {"kioskmode='TRUE'", 0}, {"kioskmode=''", 0},    {"kioskmode='false'", 0},
  };
  for (const auto& [attributes, no_saving] : kCases) {
    Settings(attributes);
    // Without a movie there would be no property to ask for, so the test stops here.
    ASSERT_TRUE(movie_) << attributes;
    EXPECT_EQ(MoviePropertyValue(movie_.get(), kMovieNoSavingProperty), no_saving) << attributes;
  }
}

TEST_F(MediaLinkImporter, GivesTheSourceItsMIMEType) {
  const std::string url = URLOfFile(folder_ / "clip");
  Settings("type='video/mpeg'");
  // The URL ends with a zero byte. Then comes an atom with a big-endian size of 0x13, or 19: four
  // bytes of size, four of type, one for the length 10 and ten of text. With the URL's zero that
  // makes the 20 bytes given here, a count needed because the text has zeros inside.
  EXPECT_EQ(LastSource(), BytesOfText(url + std::string("\0\0\0\0\x13mime\x0Avideo/mpeg", 20)));
  Settings("");
  // Without a type nothing follows the URL's zero, even right after an import that had one.
  EXPECT_EQ(LastSource(), BytesOfText(url + '\0'));
}

TEST_F(MediaLinkImporter, ReadsOnlyTheFirstEmbedElement) {
  EXPECT_EQ(
      Import(Write("link.xml", "<links><embed src='clip' autoplay='true'/><embed src='other'/></links>")),
      ResultOK);
  EXPECT_EQ(Items(kNameItem), std::vector<std::string>{"clip"});
  EXPECT_EQ(Items("play"_tag), std::vector<std::string>{"\1"});
}

TEST_F(MediaLinkImporter, EachImportOpensItsOwnSource) {
  // Going back to "clip" after "other" shows that the importer holds on to neither the first
  // source nor the last.
  for (const char* name : {"clip", "other", "clip"}) {
    ASSERT_EQ(Import(Write(std::string(name) + ".xml", std::string("<embed src='") + name + "'/>")),
              ResultOK);
    EXPECT_EQ(Items(kNameItem), std::vector<std::string>{name});
  }
}

TEST_F(MediaLinkImporter, RefusesWhatNamesNoMovie) {
  // The first `embed` decides, even when it has no source and a later one does. An element in
  // capitals or one left open does not count, nor does a fake movie given as the link. A source
  // that cannot be found keeps its own error, and a link that names itself ends with
  // ErrLinksTooDeep instead of going round for ever.
  const struct {
    const char* link;
    ResultCode expected;
  } kCases[] = {
      {"<embed autoplay='true'/>", ErrNoLinkedMovie},
      {"<embed src=''/>", ErrNoLinkedMovie},
      {"<EMBED src='clip'/>", ErrNoLinkedMovie},
      {"<a><embed/><embed src='clip'/></a>", ErrNoLinkedMovie},
      {"<embed src='clip'", ErrNoLinkedMovie},
      {"", ErrNoLinkedMovie},
      {"FAKEMOVI", ErrNoLinkedMovie},
      {"<embed src='missing'/>", ErrFileNotFound},
      {"<embed src='link.xml'/>", ErrLinksTooDeep},
  };
  for (const auto& [link, expected] : kCases) {
    EXPECT_EQ(Import(Write("link.xml", link)), expected) << link;
    EXPECT_FALSE(movie_) << link;
  }

  const std::filesystem::path good = Write("good.xml", "<embed src='clip'/>");
  // The linked movie is one of its own, so an import into a track of the caller's is refused even
  // for a good link.
  for (const uint32_t flags : {kImportCreateTrack, kImportIntoTrack})
    EXPECT_EQ(Import(good, flags), ErrBadParameter);
  const UniqueBlock<> reference = FileReference(good);
  // Called directly, because the fixture's Import would put a variable in place of the null
  // results.
  EXPECT_EQ(Call(importer_.get(), kImportFromReference, reference.get(), kFileReferenceType, nullptr, nullptr,
                 nullptr, 0, nullptr, 0, nullptr),
            ErrBadParameter);
}

TEST_F(MediaLinkImporter, WaitsForItsMovieInIdleCalls) {
  const std::filesystem::path link = Write("link.xml", "<embed src='clip' autoplay='true'/>");
  uint32_t results = 0;
  ASSERT_EQ(Import(link, kImportWithIdle, &results), ResultOK);
  EXPECT_EQ(results, uint32_t{kImportNeedsIdles});
  // The movie is already there to be taken, but the link's settings wait until it has loaded.
  EXPECT_TRUE(Items("play"_tag).empty());
  int32_t state = 0;
  EXPECT_EQ(Call(importer_.get(), kReportLoadState, &state), ResultOK);
  EXPECT_EQ(state, kLoadStateLoading);

  // The movie has not finished, so the link has nothing to do yet: it reports neither completion
  // nor an error.
  EXPECT_EQ(Call(importer_.get(), kIdle, kImportWithIdle, &results), ResultOK);
  EXPECT_EQ(results, 0u);
  EXPECT_EQ(IdleMovie(movie_.get()), ResultOK);  // The movie's own import completes.
  // Making and removing a track leaves the movie as it was but marks it as changed. The second
  // idle call has to clear that mark.
  DestroyMovieTrack(CreateMovieTrack(movie_.get(), 0, 0, 0));
  ASSERT_TRUE(MovieChangedFlag(movie_.get()));
  // The movie is complete now, so this call applies the settings and reports the end.
  EXPECT_EQ(Call(importer_.get(), kIdle, kImportWithIdle, &results), ResultOK);
  EXPECT_EQ(results, uint32_t{kImportComplete});
  EXPECT_EQ(Items("play"_tag), std::vector<std::string>{"\1"});
  // The movie as the link sets it up is the movie as it was saved, even when it changed while it loaded.
  EXPECT_FALSE(MovieChangedFlag(movie_.get()));
}

// The linked movie plays in place of the caller's, so it is as active as that one.
TEST_F(MediaLinkImporter, OpensItsMovieActiveWhenTheCallersIs) {
  const std::filesystem::path link = Write("link.xml", "<embed src='clip'/>");
  // Active, inactive and active again, so that neither a fixed answer nor one left from the import
  // before could pass.
  for (const bool active : {true, false, true}) {
    const UniqueMovie caller = NewMovie();
    SetMovieActive(caller.get(), active);
    ASSERT_EQ(Import(link, 0, nullptr, caller.get()), ResultOK);
    ASSERT_TRUE(movie_);
    EXPECT_EQ(IsMovieActive(movie_.get()), active);
  }
  // With no caller's movie to follow, the linked one stays inactive, although the same importer
  // last opened an active one.
  ASSERT_EQ(Import(link), ResultOK);
  EXPECT_FALSE(IsMovieActive(movie_.get())) << "without a movie of the caller's";
}

// The link counts as playable only while a call of its own works on its movie, never once a call returns.
TEST_F(MediaLinkImporter, IsNotPlayableOnceItsCallsReturn) {
  // Asks the link's importer, not the movie, how far it has loaded.
  const auto state = [&] {
    int32_t answer = 0;
    EXPECT_EQ(Call(importer_.get(), kReportLoadState, &answer), ResultOK);
    return answer;
  };
  const std::filesystem::path link = Write("link.xml", "<embed src='clip'/>");
  ASSERT_EQ(Import(link), ResultOK);
  // The import is complete, yet the answer is still loading.
  EXPECT_EQ(state(), kLoadStateLoading) << "after an import that applied its settings";
  uint32_t results = 0;
  ASSERT_EQ(Import(link, kImportWithIdle, &results), ResultOK);
  // The movie's own import has to end first, or the link's idle call would not complete.
  ASSERT_EQ(IdleMovie(movie_.get()), ResultOK);
  ASSERT_EQ(Call(importer_.get(), kIdle, kImportWithIdle, &results), ResultOK);
  EXPECT_EQ(results, uint32_t{kImportComplete});
  EXPECT_EQ(state(), kLoadStateLoading) << "after the idle call that applied them";
}

TEST_F(MediaLinkImporter, OpensThroughTheHostWithItsSettings) {
  const std::filesystem::path link = Write("link.xml", "<embed src='clip' quitwhendone='true'/>");
  // Opened at once or with idles, the movie must have the link's settings by the time its progress
  // is complete. The loop below idles it until then.
  for (const uint16_t flags : {uint16_t{kOpenActive}, uint16_t{kOpenWithIdles}}) {
    ASSERT_EQ(OpenMovieFile(link, movie_, flags), ResultOK);
    while (MovieLoadProgress(movie_.get()) < kLoadStateComplete) ASSERT_EQ(IdleMovie(movie_.get()), ResultOK);
    EXPECT_EQ(Items(kNameItem), std::vector<std::string>{"clip"});
    EXPECT_EQ(Items("aqui"_tag), std::vector<std::string>{"\1"});
  }
}

TEST_F(MediaLinkImporter, ServesItsSelectorsAndLeavesNothingBehind) {
  std::vector<int> supported;
  for (int16_t selector = -8; selector < 0x40; ++selector) {
    if (Call(importer_.get(), kSupportsSelector, selector)) {
      supported.push_back(selector);
    } else {
      // A selector that the importer denies must also be refused when sent, so the list below is
      // what it truly serves.
      EXPECT_EQ(test::Send(importer_.get(), selector), 0x80008002) << selector;
    }
  }
  EXPECT_EQ(supported, (std::vector{-4, -3, -2, -1, 1, 2, 0x10, 0x12, 0x17, 0x19}));
  UniqueBlock<> types;
  EXPECT_EQ(Call(importer_.get(), kListMIMETypes, Out(types)), ResultOK);
  EXPECT_EQ(CountChildAtoms(types.get(), kRootAtom, "mime"_tag), 1);
  EXPECT_EQ(Call(importer_.get(), kListMIMETypes, nullptr), ErrBadParameter);
  EXPECT_EQ(test::Send(importer_.get(), kVersion), 0x00010001u);

  // A link in a block lies in no folder, so its URLs are whole.
  const std::string source = "<embed src='" + URLOfFile(folder_ / "clip") + "' ";
  const std::filesystem::path link = Write("link.xml", source + "href='other' moviename='x' type='a/b'/>");
  const Bytes text = BytesOfText(source + "href='other' lvnext='#x' volume='9'/>");
  EXPECT_EQ(
      test::CheckMemoryDiscipline([&] {
        const UniqueInstance importer = test::Open(kMovieImporterType, "embd"_tag);
        // If the instance cannot be opened, the memory error is the run's result.
        if (!importer) return LastMemoryError();
        const FileLocation file = {link};
        const UniqueBlock<> block = BlockOf(text);
        uint32_t results = 0;
        ResultCode error =
            Call(importer.get(), kImportFromFile, &file, nullptr, nullptr, nullptr, 0, nullptr, 0u, &results);
        // Taken whether or not the import failed, so that no linked movie stays behind with the
        // host to be counted as a leak.
        const UniqueMovie linked = TakeLinkedMovie();
        if (!error) {
          const auto href = UserDataBytes(MovieUserData(linked.get()), "href"_tag);
          EXPECT_EQ(href ? std::string(href->begin(), href->end()) : "", URLOfFile(folder_ / "other") + '\0');
        }
        if (!error) {
          // The second way in: the link's text comes in a block instead of a file. It is tried
          // when the first import went well, so the first error is the one returned.
          error = Call(importer.get(), kImportFromBlock, block.get(), nullptr, nullptr, nullptr, 0, nullptr,
                       0u, &results);
          // The returned movie is dropped at once, which frees it before the run ends.
          TakeLinkedMovie();
        }
        return error;
      }),
      "");
}

}  // namespace
}  // namespace ferrolink::host
