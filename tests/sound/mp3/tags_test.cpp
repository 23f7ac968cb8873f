/*
 * Builds ID3 tags byte by byte, puts them around a few generated Layer III frames, opens the
 * result as a movie file and compares the texts in the movie's user data with those expected. The
 * frame writers differ by tag version; Tag wraps their output in a version 2 header, and Version1
 * makes the tag that goes at the end of the file. TextsOf is the path that most tests take: it
 * writes the file, opens it and gathers the user data into a map, so a missing, surplus or altered
 * text shows as one inequality. Only the measuring of a tag's size works on the header bytes
 * alone, without a movie.
 */
#include "sound/mp3/tags.h"

#include <gmock/gmock.h>

#include "host/movies/movies.h"
#include "tests/support/files.h"
#include "tests/support/host.h"
#include "tests/support/layer3.h"
#include "tests/support/sound.h"

namespace ferrolink::mp3 {
namespace {

using test::Bytes;
using test::ByteWriter;
using testing::Optional;
namespace types = user_data;

using Texts = std::map<FourCharTag, std::string>;

// A version 2 text starts with a byte that names its encoding, and 0 is ISO 8859-1. No zero byte
// ends the text; its length follows from the size of its frame.
Bytes Latin1(std::string_view text) { return ByteWriter().Byte(0).Text(text); }

// Four groups of 7 bits.
ByteWriter& SyncSafe(ByteWriter& writer, uint32_t value) {
  // The top bit of each byte stays clear, so a size can never look like a frame sync. For example
  // 383 is 2 × 128 + 127 and becomes 00 00 02 7F. Bits above the lowest 28 are lost.
  return writer.Byte(value >> 21 & 0x7F).Byte(value >> 14 & 0x7F).Byte(value >> 7 & 0x7F).Byte(value & 0x7F);
}

// In version 2.2 a frame header is six bytes: three letters and a 24-bit size, written here as its
// high byte and then its low 16 bits. There are no flag bytes, so a single frame cannot be marked
// as compressed or encrypted.
Bytes Frame22(std::string_view id, const Bytes& data) {
  return ByteWriter().Text(id).Byte(data.size() >> 16).Big16(data.size()).Add(data);
}

// The size is a plain 32-bit number that leaves out the ten header bytes. The flags go into the
// second of the two flag bytes, where version 2.3 marks compression (0x80), encryption (0x40) and
// grouping (0x20).
Bytes Frame23(FourCharTag id, const Bytes& data, uint8_t flags = 0) {
  return ByteWriter().Tag(id).Big32(data.size()).Byte(0).Byte(flags).Add(data);
}

// Unlike version 2.3 the size is sync-safe, which makes a difference from 128 bytes on. The bits
// of the second flag byte have moved too: here 0x40 is grouping, 0x04 encryption, 0x02
// unsynchronisation and 0x01 a length in front of the data.
Bytes Frame24(FourCharTag id, const Bytes& data, uint8_t flags = 0) {
  ByteWriter frame;
  frame.Tag(id);
  return SyncSafe(frame, data.size()).Byte(0).Byte(flags).Add(data);
}

// The size in the header counts the body alone, neither the ten bytes of the header nor a footer.
// An extended header is part of the body, so callers put it in front of the frames.
Bytes Tag(uint8_t version, const Bytes& body, uint8_t flags = 0) {
  ByteWriter tag;
  tag.Text("ID3").Byte(version).Byte(0).Byte(flags);
  return SyncSafe(tag, body.size()).Add(body);
}

// A version 2.4 tag may end with a copy of its header, marked "3DI".
Bytes WithFooter(const Bytes& tag) {
  // The ten header bytes are copied as they stand, so the footer repeats the tag's flags and size.
  // The caller has to set flag 0x10 in the tag itself; nothing here does it.
  Bytes footer(tag.begin(), tag.begin() + 10);
  std::ranges::copy(std::string_view("3DI"), footer.begin());
  return test::Join({tag, footer});
}

// The fields add up to the fixed 128 bytes of a version 1 tag: 3 + 30 + 30 + 30 + 4 + 28 + 3.
struct Version1 {
  std::string title, artist, album, year, comment;
  // A zero mark says that the byte after it is a track number. With any other value both bytes
  // belong to the comment, as in tags without a track.
  uint8_t track_mark = 0, track = 0;

  Bytes Build() const {
    // Pads the text with zero bytes. The text must not be longer than the field, because the copy
    // does not check where the field ends.
    const auto field = [](const std::string& text, size_t length) {
      Bytes bytes(length, 0);
      std::ranges::copy(text, bytes.begin());
      return bytes;
    };
    // The last byte is the genre, and no expected map has an item for it.
    return test::Join({ByteWriter().Text("TAG"),
                       field(title, 30),
                       field(artist, 30),
                       field(album, 30),
                       field(year, 4),
                       field(comment, 28),
                       {track_mark, track, 12}});
  }
};

// Puts a zero byte after every 0xFF, so that nothing in the tag looks like a frame sync.
Bytes Unsynchronised(const Bytes& bytes) {
  // For example 00 61 FF 62 becomes 00 61 FF 00 62. The frame or tag made from the result has to
  // count the longer length, which is why this is applied before the header is written.
  Bytes written;
  for (const uint8_t byte : bytes) {
    written.push_back(byte);
    if (byte == 0xFF) written.push_back(0);
  }
  return written;
}

// The texts of the movie made from the tags around a few frames.
Texts TextsOf(const Bytes& before, const Bytes& after = {}) {
  // Declared before the movie and so destroyed after it: the movie is let go before the folder
  // that holds its file.
  const test::TemporaryFolder folder;
  test::WriteFile(folder / "tagged.mp3",
                  test::Join({before, test::Join(test::MakeLayer3Frames({}, 8)), after}));
  host::UniqueMovie movie;
  // A failure is recorded here, and the function then returns an empty map. A case that expects no
  // texts therefore still fails if its file does not open.
  EXPECT_EQ(host::OpenMovieFile(folder / "tagged.mp3", movie), ResultOK);
  Texts texts;
  if (!movie) return texts;
  const UserData list = MovieUserData(movie.get());
  // Type 0 starts the walk, and a 0 that comes back ends it.
  for (FourCharTag type = 0; (type = NextUserDataType(list, type));) {
    // The map keeps one text for each type, so a second item of the same type would go unseen
    // without this check.
    EXPECT_EQ(CountUserDataItems(list, type), 1);
    // An item that cannot be read as text still gets an entry, so that it upsets the comparison
    // and is not passed over.
    texts[type] = host::UserDataText(list, type).value_or("(not text)");
  }
  return texts;
}

// A result of 0 means that the bytes are not the header of a version 2 tag; otherwise the size
// covers the header, the body and the footer, if there is one.
TEST(Mp3Tags, MeasuresTheVersion2Tag) {
  const auto size = [](Bytes header) { return ID3v2TagSize(header); };
  // The body of 383 bytes needs two groups of 7 bits. Its size bytes 00 00 02 7F would give 639 if
  // they were read as a plain number, so 393 proves the sync-safe reading.
  EXPECT_EQ(size(Tag(4, Bytes(383))), 393U);
  EXPECT_EQ(size(Tag(4, Bytes(383), 0x10)), 403U);  // The footer.
  // In version 2.3 the bit 0x10 does not announce a footer, so no ten bytes are added.
  EXPECT_EQ(size(Tag(3, Bytes(383), 0x10)), 393U);
  Bytes header = Tag(3, {});
  EXPECT_EQ(size(header), 10U);
  // A size byte with its top bit set cannot be sync-safe, so the header is refused as a whole.
  header[8] = 0x80;
  EXPECT_EQ(size(header), 0U);
  header = Tag(0xFF, {});
  EXPECT_EQ(size(header), 0U);
  header = Tag(3, {});
  header[4] = 0xFF;  // The revision.
  EXPECT_EQ(size(header), 0U);
  EXPECT_EQ(size(ByteWriter().Text("ID4").Zeros(7)), 0U);
}

TEST(Mp3Tags, TakesTheTextsOfVersion2Frames) {
  const Bytes ff_text = {0, 'a', 0xFF, 'b'};
  // The literal is in two pieces because a hexadecimal escape takes in every hexadecimal digit
  // that follows, and the letter b is one.
  const std::string ff_read =
      "a\xC3\xBF"
      "b";  // 0xFF is y with diaeresis in ISO 8859-1.
  // Compressed frames open with their inflated size in four bytes, the encoding byte included: 7
  // is the 0 and the six letters of "Packed". The length in front of "Disc" counts the same way, 1
  // + 4 = 5.
  const struct {
    const char* what;
    Bytes tag;
    // This is all the user data that the movie may have, so an empty map says that nothing was
    // taken from the tag.
    Texts expected;
  } kCases[] = {
      {"2.3, without trailing spaces",
       Tag(3, test::Join({Frame23("TIT2"_tag, Latin1("Name  ")), Frame23("TDRC"_tag, Latin1("2004"))})),
       {{types::kName, "Name"}, {types::kDay, "2004"}}},
      {"UTF-16 is not taken", Tag(3, Frame23("TPE1"_tag, {1, 0xFF, 0xFE, 'a', 0})), {}},
      {"a comment with a description is a program's",
       Tag(3, Frame23("COMM"_tag, ByteWriter().Byte(0).Text("eng").Text("iTunes").Byte(0).Text("value"))),
       {}},
      {"a comment without one is the file's",
       Tag(3, Frame23("COMM"_tag, ByteWriter().Byte(0).Text("eng").Byte(0).Text("Hello"))),
       {{types::kComment, "Hello"}}},
      {"user texts and links lose their descriptions",
       Tag(3, test::Join({Frame23("TXXX"_tag, ByteWriter().Byte(0).Text("key").Byte(0).Text("note")),
                          Frame23("WXXX"_tag, ByteWriter().Byte(0).Byte(0).Text("http://x"))})),
       {{types::kComment, "note"}, {types::kURL, "http://x"}}},
      {"a user text whose description does not end",
       Tag(3, Frame23("TXXX"_tag, ByteWriter().Byte(0).Text("key"))),
       {}},
      {"2.2",
       Tag(2, test::Join({Frame22("TT2", Latin1("Old")), Frame22("TP1", Latin1("Band"))})),
       {{types::kName, "Old"}, {types::kArtist, "Band"}}},
      {"2.4 frames with their own unsynchronisation and length",
       Tag(4, test::Join({Frame24("TIT2"_tag, Unsynchronised(ff_text), 0x02),
                          Frame24("TALB"_tag, test::Join({{0, 0, 0, 5}, Latin1("Disc")}), 0x01)})),
       {{types::kName, ff_read}, {types::kAlbum, "Disc"}}},
      {"2.3 unsynchronised as a whole",
       Tag(3, Unsynchronised(Frame23("TIT2"_tag, ff_text)), 0x80),
       {{types::kName, ff_read}}},
      {"2.3 with an extended header",
       Tag(3, test::Join({ByteWriter().Big32(6).Zeros(6), Frame23("TIT2"_tag, Latin1("Far"))}), 0x40),
       {{types::kName, "Far"}}},
      {"compressed",
       Tag(3, Frame23("TIT2"_tag, test::Join({ByteWriter().Big32(7), test::StoredZlib(Latin1("Packed"))}),
                      0x80)),
       {{types::kName, "Packed"}}},
      {"encrypted and grouped frames are passed over",
       Tag(3, test::Join({Frame23("TIT2"_tag, Latin1("Secret"), 0x40),
                          Frame23("TALB"_tag, Latin1("Group"), 0x20), Frame23("TPE1"_tag, Latin1("Open"))})),
       {{types::kArtist, "Open"}}},
      {"so are they in 2.4, by its own flags",
       Tag(4, test::Join({Frame24("TIT2"_tag, Latin1("Secret"), 0x04),
                          Frame24("TALB"_tag, Latin1("Group"), 0x40),
                          Frame24("TPE1"_tag, Latin1("Open"), 0x20)})),
       {{types::kArtist, "Open"}}},
      {"2.2 with its compression flag is not read", Tag(2, Frame22("TT2", Latin1("Old")), 0x40), {}},
      {"a frame past the tag's end stops the reading",
       Tag(3, test::Join(
                  {Frame23("TIT2"_tag, Latin1("Kept")), ByteWriter().Tag("TALB"_tag).Big32(500).Zeros(2)})),
       {{types::kName, "Kept"}}},
      // 10 + (11 + 8158) + 14 bytes: the title's last byte is one past the importer's buffer of 8192.
      {"one byte larger than the importer's own buffer",
       Tag(3, test::Join(
                  {Frame23("TENC"_tag, Latin1(std::string(8158, 'x'))), Frame23("TIT2"_tag, Latin1("End"))})),
       {{types::kEncodedBy, std::string(8158, 'x')}, {types::kName, "End"}}},
      {"larger than the importer's own buffer",
       Tag(3, test::Join({Frame23("TENC"_tag, Latin1(std::string(20000, 'x'))),
                          Frame23("TIT2"_tag, Latin1("End"))})),
       {{types::kEncodedBy, std::string(20000, 'x')}, {types::kName, "End"}}},
      {"unknown header flags", Tag(3, Frame23("TIT2"_tag, Latin1("No")), 0x20), {}},
      {"a frame of size 0 ends the frames",
       Tag(3, test::Join({Frame23("TALB"_tag, {}), Frame23("TIT2"_tag, Latin1("After"))})),
       {}},
      // Its frames carry their own mark; the tag's is not undone over them, so the text ends at the 0x00.
      {"2.4 is not resynchronised as a whole",
       Tag(4, Frame24("TIT2"_tag, Unsynchronised(ff_text)), 0x80),
       {{types::kName, "a\xC3\xBF"}}},
      {"a comment with no room for a description",
       Tag(3, Frame23("COMM"_tag, ByteWriter().Byte(0).Text("eng"))),
       {}},
      {"2.4 with a footer",
       WithFooter(Tag(4, Frame24("TIT2"_tag, Latin1("Foot")), 0x10)),
       {{types::kName, "Foot"}}},
      // Texts are inflated only when they are smaller than 32768 bytes.
      {"compressed, just under the limit",
       Tag(3,
           Frame23("TIT2"_tag,
                   test::Join({ByteWriter().Big32(32767), test::StoredZlib(Latin1(std::string(32766, 'y')))}),
                   0x80)),
       {{types::kName, std::string(32766, 'y')}}},
      {"compressed, at the limit",
       Tag(3,
           Frame23("TIT2"_tag,
                   test::Join({ByteWriter().Big32(32768), test::StoredZlib(Latin1(std::string(32767, 'y')))}),
                   0x80)),
       {}},
  };
  for (const auto& [what, tag, expected] : kCases) EXPECT_EQ(TextsOf(tag), expected) << what;

  // Of the header flags, 2.4 knows 0x80, 0x40 and its footer 0x10; with any other the tag is not read. The
  // footer flag means nothing to 2.3, which is not read with it.
  for (const uint8_t flag : {0x20, 0x08, 0x04, 0x02, 0x01}) {
    // The flag is widened to int for the message, because a uint8_t would be printed as a
    // character.
    EXPECT_EQ(TextsOf(Tag(4, Frame24("TIT2"_tag, Latin1("No")), flag)), Texts{}) << int{flag};
  }
  EXPECT_EQ(TextsOf(Tag(3, Frame23("TIT2"_tag, Latin1("No")), 0x10)), Texts{});
}

// Each flag of the tag header that a version does not define stops the reading of its frames: in 2.3 all but
// unsynchronisation and the extended header, in 2.4 all but those and the footer. The defined ones are read.
TEST(Mp3Tags, ReadsNoTagWithAHeaderFlagOfItsVersionUndefined) {
  for (const uint8_t version : {3, 4}) {
    // The two versions need their own frame writers, though at 8 bytes of data both write the same
    // size bytes.
    const Bytes frame =
        version == 3 ? Frame23("TIT2"_tag, Latin1("Flagged")) : Frame24("TIT2"_tag, Latin1("Flagged"));
    for (int bit = 0; bit < 8; ++bit) {
      const auto flag = static_cast<uint8_t>(1 << bit);
      const bool defined = flag == 0x80 || flag == 0x40 || (version == 4 && flag == 0x10);
      Bytes body = frame;
      if (flag == 0x40) {
        // An extended header of 6 bytes after its size; in 2.4 the size counts itself.
        ByteWriter extended;
        // Version 2.3 leaves the four size bytes out of the count, so it writes 6 where version
        // 2.4 writes 10. Six zero bytes follow in both.
        version == 3 ? extended.Big32(6) : SyncSafe(extended, 10);
        body = test::Join({extended.Zeros(6).Get(), frame});
      }
      Bytes tag = Tag(version, body, flag);
      // The footer has to come last, since it copies the finished header and is not part of the
      // size that Tag wrote.
      if (flag == 0x10 && version == 4) tag = WithFooter(tag);
      const Texts expected = defined ? Texts{{types::kName, "Flagged"}} : Texts{};
      EXPECT_EQ(TextsOf(tag), expected) << "version " << int{version} << ", flag " << std::hex << int{flag};
    }
  }
}

// Each text frame of both spellings becomes the item of its own type: 0xA9 and three letters.
TEST(Mp3Tags, GivesEachTextFrameItsType) {
  // Each type is four characters read as a big-endian number: 0xA9616C62 is 0xA9 followed by
  // "alb".
  const struct {
    const char* short_id;
    FourCharTag id;
    FourCharTag type;
  } kFrames[] = {
      {"TAL", "TALB"_tag, 0xA9616C62}, {"TCM", "TCOM"_tag, 0xA9636F6D}, {"TCR", "TCOP"_tag, 0xA9637079},
      {"TYE", "TYER"_tag, 0xA9646179}, {"TT1", "TIT1"_tag, 0xA9646573}, {"TEN", "TENC"_tag, 0xA9656E63},
      {"TXT", "TEXT"_tag, 0xA9777274}, {"TT2", "TIT2"_tag, 0xA96E616D}, {"TT3", "TIT3"_tag, 0xA9696E66},
      {"TOA", "TOPE"_tag, 0xA96F7065}, {"TP1", "TPE1"_tag, 0xA9415254}, {"TP2", "TPE2"_tag, 0xA9707266},
      {"TRK", "TRCK"_tag, 0xA974726B},
  };
  std::vector<Bytes> frames22, frames23;
  Texts expected;
  for (const auto& [short_id, id, type] : kFrames) {
    // The short name of the frame serves as its text in both versions, so a text that lands under
    // the wrong type shows which frame it came from, and one expected map does for both tags.
    frames22.push_back(Frame22(short_id, Latin1(short_id)));
    frames23.push_back(Frame23(id, Latin1(short_id)));
    expected[type] = short_id;
  }
  EXPECT_EQ(TextsOf(Tag(2, test::Join(frames22))), expected);
  EXPECT_EQ(TextsOf(Tag(3, test::Join(frames23))), expected);
}

TEST(Mp3Tags, TakesTheVersion1TagAfterTheVersion2Tag) {
  // The two values at the end are the mark and the number of the track. The spaces after "Quiet"
  // are there to be dropped.
  const Version1 tag = {"Silence", "piman", "Quod Libet Test Data", "2004", "Quiet  ", 0, 7};
  EXPECT_EQ(TextsOf({}, tag.Build()), (Texts{{types::kName, "Silence"},
                                             {types::kArtist, "piman"},
                                             {types::kAlbum, "Quod Libet Test Data"},
                                             {types::kDay, "2004"},
                                             {types::kComment, "Quiet"},
                                             {types::kTrack, "Track #7"}}));
  // The mark is not zero, so the 7 must not be taken as a track. The comment field begins with
  // zeros and is therefore empty, and what stands in its last two bytes gives no comment either.
  Version1 without_track = {.title = "T", .track_mark = 'x', .track = 7};
  EXPECT_EQ(TextsOf({}, without_track.Build()), (Texts{{types::kName, "T"}}));
  without_track.track = 123;
  without_track.track_mark = 0;
  EXPECT_EQ(TextsOf({}, without_track.Build()), (Texts{{types::kName, "T"}, {types::kTrack, "Track #123"}}));
  // Where both tags have a text, that of version 2 wins; the year, which only the version 1 tag
  // has, fills the gap.
  EXPECT_EQ(TextsOf(Tag(3, Frame23("TIT2"_tag, Latin1("Second"))),
                    Version1{.title = "First", .year = "1999"}.Build()),
            (Texts{{types::kName, "Second"}, {types::kDay, "1999"}}));
}

// The texts of both tags are ISO 8859-1, and read as they were written, in the host's own characters.
TEST(Mp3Tags, ReadsTheLettersOfISO8859_1) {
  // Each letter above 0x7F becomes two bytes of UTF-8: 0xE9 turns into C3 A9, and 0xA9 into C2 A9.
  // The title comes from the version 2 tag, the artist and the year from the version 1 tag.
  EXPECT_EQ(TextsOf(Tag(3, Frame23("TIT2"_tag, Latin1("Caf\xE9 No\xEBl"))),
                    Version1{.title = "First", .artist = "Gr\xFC\xDF", .year = "\xA9 99"}.Build()),
            (Texts{{types::kName, "Caf\xC3\xA9 No\xC3\xABl"},
                   {types::kArtist, "Gr\xC3\xBC\xC3\x9F"},
                   {types::kDay, "\xC2\xA9 99"}}));
}

TEST(Mp3Tags, GivesTheTextsOfTheTaggedSamples) {
  FERROLINK_SAMPLE_OR_SKIP(folder, "mp3/tagged");
  for (const char* name : {"silence-44-s.mp3", "silence-44-s-v1.mp3"}) {
    host::UniqueMovie movie;
    // The check ends the test on a failure, because the lines below need a movie to read from.
    ASSERT_EQ(host::OpenMovieFile(folder / name, movie), ResultOK) << name;
    const UserData list = MovieUserData(movie.get());
    EXPECT_THAT(host::UserDataText(list, types::kName), Optional(std::string("Silence"))) << name;
    EXPECT_THAT(host::UserDataText(list, types::kArtist), Optional(std::string("piman"))) << name;
    EXPECT_THAT(host::UserDataText(list, types::kAlbum), Optional(std::string("Quod Libet Test Data")))
        << name;
    EXPECT_THAT(host::UserDataText(list, types::kDay), Optional(std::string("2004"))) << name;
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    host::UniqueMovie movie;
    const ResultCode error = host::OpenMovieFile(entry.path(), movie);
    // The result code and the movie have to agree for every file in the folder: an error leaves no
    // movie, and success gives one with exactly one track.
    EXPECT_TRUE(error ? !movie : movie && host::MovieTracks(movie.get()).size() == 1) << entry.path();
  }
}

}  // namespace
}  // namespace ferrolink::mp3
