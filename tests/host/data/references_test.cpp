/*
 * Checks the way from a name to its data: URLs to local paths and back, data references to a
 * location, and from there to a handler or the importers that suit it. The URL cases are resolved
 * against a fixed anchor and need no files. The reference tests build the stored bytes by hand,
 * cut them short or fill them with nonsense, and the last test reads a real file through a file
 * number.
 */
#include "host/data/references.h"

#include <gtest/gtest.h>

#include "host/data/importer_names.h"
#include "host/data/urls.h"
#include "host/registry/registry.h"
#include "tests/support/files.h"

namespace ferrolink::host {
namespace {

using test::Bytes, test::ByteWriter;

TEST(URLs, NameLocalFilesOnly) {
  const struct {
    const char* url;
    const char* file;
  } kCases[] = {
      {"clip.avi", "/films/old/clip.avi"},
      {"../new/./a%20b.avi?x=1#y", "/films/new/a b.avi"},
      {"../../../../top", "/top"},
      {"100%.avi%2", "/films/old/100%.avi%2"},
      {"./a:b", "/films/old/a:b"},
      {"#chapter", "/films/old/link.xml"},
      {"", "/films/old/link.xml"},
      {"/other/%C3%A9.mp3", "/other/\xC3\xA9.mp3"},
      {"FILE:///other/clip.avi", "/other/clip.avi"},
      {"file://localhost/other/clip.avi", "/other/clip.avi"},
      {"http://example.org/clip.avi", nullptr},
      {"file://server/share/clip.avi", nullptr},
      {"//server/share/clip.avi", nullptr},
      {"file:////server/share/clip.avi", nullptr},
      {"%5C%5Cserver%5Cshare", nullptr},
      {"clip.avi%00.txt", nullptr},
  };
  // A null `file` means that the URL must be refused, and both sides then read "none". What counts
  // is the path after decoding: "%5C%5C" becomes two backslashes, the start of a server's name,
  // and "%00" would end the name early. Broken escapes such as "%.a" stay as they are, and ".."
  // stops at the root.
  for (const auto& [url, file] : kCases) {
    const auto found = FileOfURL(url, "/films/old/link.xml");
    EXPECT_EQ(found ? PathToUTF8(*found) : "none", file ? file : "none") << url;
  }
}

TEST(URLs, APathSurvivesBeingAURL) {
  // The name holds characters that mean something in a URL; "%", "#" and "?" have to be escaped,
  // or the way back would cut or change the path.
  const auto path = AbsolutePath(*PathFromUTF8("50% #1?\xC3\xA9.avi")).lexically_normal();
  EXPECT_TRUE(URLOfFile(path).ends_with("/50%25%20%231%3F%C3%A9.avi"));
  EXPECT_EQ(FileOfURL(URLOfFile(path), "/elsewhere/"), path);
}

TEST(DataReferences, AreReadWithinTheirBlocksHoweverTheyAreCut) {
  const UniqueBlock<> block = BlockOf(Bytes{1});
  Bytes handle(sizeof(Handle));
  StoreNative(handle.data(), block.get());
  // Each extension starts with a size that counts itself: 4 + 5 = 9, then 4 + 4 + 1 + 3 = 12. The
  // odd 9 isn't padded, so the second starts right after it, and the first has to be skipped by
  // its size.
  const Bytes extensions = ByteWriter().Big32(9).Text("junkx").Big32(12).Text("mime").Byte(3).Text("a/b");
  const Bytes of_block = ByteWriter().Add(handle).Byte(5).Text("p.bmp").Add(extensions);
  const Bytes of_url = ByteWriter().Text("d/p.bmp").Byte(0).Add(extensions);

  for (const auto& [type, bytes] : {std::pair{kBlockReferenceType, of_block}, {kURLReferenceType, of_url}}) {
    DataLocation location;
    // Tries every length from empty to whole. Only a block reference too short for its handle is
    // an error; any other cut merely loses the name or type. The whole one comes last, so
    // `location` holds its values afterwards.
    for (size_t size = 0; size <= bytes.size(); ++size) {
      const ResultCode error = LocateData(BlockOf({bytes.data(), size}).get(), type, location);
      EXPECT_EQ(error != ResultOK, type == kBlockReferenceType && size < handle.size()) << size;
    }
    EXPECT_EQ(location.name, "p.bmp");
    EXPECT_EQ(location.mime_type, "a/b");
  }
}

TEST(DataReferences, ThoseThatLeadNowhereHaveNoHandler) {
  // Read as a handle, these bytes are an address that belongs to no block, so it must be turned
  // down without being followed.
  const UniqueBlock<> forged = BlockOf(Bytes(16, 0x41));
  for (const FourCharTag type : {kBlockReferenceType, kFileReferenceType, "null"_tag, FourCharTag{0}}) {
    EXPECT_EQ(FindDataHandler(forged.get(), type, kDataHandlerCanRead), Component::kNone);
  }
  EXPECT_EQ(FindDataHandler(URLReference("http://a/b").get(), kURLReferenceType, kDataHandlerCanRead),
            Component::kNone);
}

TEST(DataReferences, NamesAndTypesPointToTheRegisteredImporters) {
  const struct {
    const char* name;
    const char* mime_type;
    std::vector<FourCharTag> named;
  } kCases[] = {
      {"a.b.AVI", "", {"VfW "_tag}},
      {"a.swa", "", {"Mp3 "_tag}},  // Only an alias says so.
      {"a.avi", "Audio/MPEG", {"Mp3 "_tag, "VfW "_tag}},
      {"a", "application/x-cinevoxel-media-link", {"embd"_tag}},
      {"a.play", "", {}},  // An alias whose subtype is no extension.
      {"avi", "", {}},
  };
  for (const auto& [name, mime_type, expected] : kCases) {
    std::vector<FourCharTag> named;
    for (const auto& [component, is_named] :
         ImportersByName(kMovieImporterType, {.name = name, .mime_type = mime_type})) {
      // Keeps only the importers that the name or type points to. Their order is compared too: for
      // "a.avi" with an MPEG type, "Mp3 " comes before "VfW ".
      if (is_named) named.push_back(RegistrationOf(component)->description.subtype);
    }
    EXPECT_EQ(named, expected) << name;
  }
}

TEST(OpenFiles, AreReadInOrderToTheirEnd) {
  const test::TemporaryFolder folder;
  const FileLocation location = {folder / "file"};
  int16_t file = 0;
  EXPECT_EQ(OpenSpecifiedFile(&location, 1, &file), ErrFileNotFound);
  test::WriteFile(location.path, Bytes{1, 2, 3});
  ASSERT_EQ(OpenSpecifiedFile(&location, 1, &file), ResultOK);
  Bytes read(2);
  int32_t count = 2;
  EXPECT_EQ(ReadFileBytes(file, &count, read.data()), ResultOK);
  // Two bytes are asked for and one is left, so the count drops to 1 and only the first byte of
  // the buffer changes: 3 from this read, 2 from the one before.
  EXPECT_EQ(ReadFileBytes(file, &count, read.data()), ErrEndOfFile);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(read, (Bytes{3, 2}));
  EXPECT_EQ(CloseFileReference(file), ResultOK);
  EXPECT_EQ(ReadFileBytes(file, &count, read.data()), ErrBadParameter);
}

}  // namespace
}  // namespace ferrolink::host
