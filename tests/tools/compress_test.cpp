/*
 * Runs the compress command on small BMP pictures and judges it by its exit status, its messages
 * and the .frame files that it leaves. The fixture writes the pictures to a temporary folder,
 * compresses them into one output folder there, and draws the frames back through a decompression
 * sequence to compare them with pixels computed from the same formula. Calls within one test share
 * that folder, so later checks can depend on what an earlier call left in it.
 */
#include <gtest/gtest.h>

#include "host/imaging/decompression.h"
#include "tests/support/avi_files.h"
#include "tests/support/bmp_files.h"
#include "tests/support/files.h"
#include "tests/tools/run_command.h"

namespace ferrolink::cli {
namespace {

using test::Bytes;

// Five pixels are no multiple of four, so 8-bit rows carry padding in the file, and a check that
// forgot the width would notice it.
constexpr int kWidth = 5, kHeight = 3;

// GoogleTest constructs this fixture anew for each test, so frames are shared between the calls of
// one test but not between tests.
class CompressCommand : public testing::Test {
 protected:
  // An 8-bit picture whose pixel at (x, y) has index x * y + shift, bottom row first. Its colour table may
  // be cut short.
  std::string Picture(const std::string& name, int shift, int bits = 8, bool greys = false,
                      uint32_t colors = 0) {
    // The 4-bit pictures serve only cases that are refused, so the pixel bytes below are laid out
    // for 8 bits whatever the depth.
    test::BMPFile bmp = {.width = kWidth, .height = kHeight, .bits = bits};
    for (int i = 0; i < 256; ++i) {
      // The coloured table gives a different colour to each index: index 10 is (10, 245, 5). Both
      // kinds of table differ from index to index, so a picture's table tells whether two pictures
      // mean the same colours.
      bmp.palette.push_back(greys ? ColorRGB16::FromBytes(i, i, i)
                                  : ColorRGB16::FromBytes(i, 255 - i, i / 2));
    }
    // BMP rows are padded to a multiple of 4 bytes, so the 5 indexes of a row are followed by 3
    // zeros.
    for (int y = kHeight - 1; y >= 0; --y) {
      for (int x = 0; x < 8; ++x) bmp.data.push_back(static_cast<uint8_t>(x < kWidth ? x * y + shift : 0));
    }
    if (bits == 4) bmp.palette.resize(16);
    // The assignment inside the call sets the count in the header and the length of the table
    // together, so the two cannot disagree. With colors at 0, the header field keeps its default.
    if (colors != 0) bmp.palette.resize(bmp.colors_used = colors);
    test::WriteFile(folder_ / name, bmp.Build());
    return (folder_ / name).string();
  }

  Outcome Compress(std::vector<std::string> arguments) {
    // The fixed arguments go in front, so callers pass just options and pictures. --force lets a
    // test compress several times into the same folder; a test that needs an earlier frame has to
    // copy it before the next call.
    arguments.insert(arguments.begin(), {"compress", "-o", (folder_ / "out").string(), "--force"});
    return RunCommand(arguments);
  }

  Bytes Frame(int number) const {
    // Four zeros and the number make the five-digit name only for numbers 1 to 9.
    return test::ReadFile(folder_ / "out" / ("0000" + std::to_string(number) + ".frame"));
  }

  // The indexes that the frames draw, one after the other, in one sequence.
  std::vector<Bytes> Decompress(FourCharTag codec, int count) const {
    // One world and one sequence serve all the frames. A difference frame holds just what changed
    // since the picture before it, so the frames have to be drawn from the first on, without gaps.
    const host::UniqueDescription description = host::NewDescription(codec, kWidth, kHeight, 8);
    const host::UniqueWorld world = host::World::Make(8, kWidth, kHeight);
    host::DecompressionSequence sequence(description.get(), *world);
    std::vector<Bytes> pictures;
    for (int number = 1; number <= count; ++number) {
      // The check is an EXPECT because GoogleTest's ASSERT macros return without a value, which
      // does not compile in a function that returns the pictures.
      EXPECT_EQ(sequence.Draw(Frame(number)), ResultOK) << number;
      Bytes& indexes = pictures.emplace_back();
      for (int y = 0; y < kHeight; ++y) {
        // Only the first kWidth bytes of a row are pixels that the test knows; a row may be longer
        // than the picture is wide.
        indexes.insert(indexes.end(), world->Row(y).begin(), world->Row(y).begin() + kWidth);
      }
    }
    return pictures;
  }

  // The same formula as Picture, but top row first, as a world is read. With shift 1 the rows are
  // 1 1 1 1 1, then 1 2 3 4 5, then 1 3 5 7 9.
  static Bytes Indexes(int shift) {
    Bytes indexes;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) indexes.push_back(static_cast<uint8_t>(x * y + shift));
    }
    return indexes;
  }

  const test::TemporaryFolder folder_;
};

// The largest x * y is 4 * 2 = 8, so the highest indexes are 9 in a, 48 in b and 10 in fewer, all
// below 64. Returning to a after b makes the sequence change pixels back as well as forth.
TEST_F(CompressCommand, KeepsTheIndexesOfEachPicture) {
  // One has only the first 64 of the others' colours, and the indexes of all of them lie among those, so
  // they mean the same colours whichever picture comes first.
  const std::string a = Picture("a.bmp", 1), b = Picture("b.bmp", 40);
  const std::string fewer = Picture("fewer.bmp", 2, 8, false, 64);
  for (const char* codec : {"rle", "smc"}) {
    ASSERT_EQ(Compress({"--codec", codec, "--depth", "8", a, b, a, fewer}).status, kExitSuccess) << codec;
    EXPECT_EQ(Decompress(ParseTag(codec), 4), (std::vector{Indexes(1), Indexes(40), Indexes(1), Indexes(2)}))
        << codec;
    // Now the short table comes first and sets the colours of the sequence. The picture a has 256
    // colours, but it uses none past index 9 and its first 64 agree, so it is accepted.
    const Outcome outcome = Compress({"--codec", codec, "--depth", "8", fewer, a});
    ASSERT_EQ(outcome.status, kExitSuccess) << codec << outcome.errors;
    EXPECT_EQ(Decompress(ParseTag(codec), 2), (std::vector{Indexes(2), Indexes(1)})) << codec;
  }
}

// The source stays an 8-bit picture; the depth asked for decides how its colours are coded. Greys
// are used because depth 40 holds 8-bit greys, so one expectation fits that depth too.
TEST_F(CompressCommand, CodesTheColoursOfPicturesAtDeeperDepths) {
  const std::string greys = Picture("greys.bmp", 3, 8, /*greys=*/true);
  for (const int depth : {16, 24, 32, 40}) {
    ASSERT_EQ(Compress({"--codec", "rle", "--depth", std::to_string(depth), greys}).status, kExitSuccess);
    const host::UniqueDescription description = host::NewDescription("rle "_tag, kWidth, kHeight, depth);
    // A direct-colour world makes the decompressor turn whatever the frame holds into colours, so
    // the depths can be compared in the same form.
    const host::UniqueWorld world = host::World::Make(kFormatARGB, kWidth, kHeight);
    host::DecompressionSequence sequence(description.get(), *world);
    ASSERT_EQ(sequence.Draw(Frame(1)), ResultOK) << depth;
    Bytes expected;
    // At depth 16 the five kept bits are widened again by repeating their top bits below: 31 gives
    // 31 * 8 + 31 / 4 = 255. Here the greys run from 3 to 11, so 3 to 7 become 0, while 9 and 11
    // become 8.
    for (const uint8_t grey : Indexes(3)) {
      // Five bits a channel keep the top five of each grey.
      const int kept = depth == 16 ? (grey >> 3) * 8 + (grey >> 3) / 4 : grey;
      expected.insert(expected.end(), 3, static_cast<uint8_t>(kept));
    }
    EXPECT_EQ(world->ToRGB(), expected) << depth;
  }
}

// The pictures of a sequence are all the same one, so a difference frame has nothing to say and
// its size alone tells it from a key frame.
TEST_F(CompressCommand, MakesKeyFramesWhereAskedAtEveryQuality) {
  const std::string a = Picture("a.bmp", 1);
  // A difference frame that changes nothing is much smaller than the picture; a key frame is the picture.
  // The lowest quality still codes differences: key frames are the choice of --key-every alone.
  for (const char* quality : {"1024", "0"}) {
    const std::vector<std::string> options = {"--codec", "rle", "--depth", "8", "--quality", quality};
    // Takes its list by value and puts the common options before it; the pictures have to follow
    // every option's value.
    const auto compress = [&](std::vector<std::string> more) {
      more.insert(more.begin(), options.begin(), options.end());
      return Compress(more).status;
    };
    ASSERT_EQ(compress({a, a, a}), kExitSuccess);
    EXPECT_LT(Frame(2).size(), Frame(1).size() / 2) << quality;
    // Two frames that both say that nothing changed are byte for byte alike, so the third is a
    // difference frame too.
    EXPECT_EQ(Frame(3), Frame(2)) << quality;
    // With an interval of 2, frames 1 and 3 are key frames and frame 2 is a difference.
    ASSERT_EQ(compress({"--key-every", "2", a, a, a}), kExitSuccess);
    EXPECT_LT(Frame(2).size(), Frame(1).size() / 2) << quality;
    // A key frame depends on its picture alone, so the same picture gives the same bytes as the
    // first frame.
    EXPECT_EQ(Frame(3), Frame(1)) << quality;
    ASSERT_EQ(compress({"--key-every", "1", a, a}), kExitSuccess);
    EXPECT_EQ(Frame(2), Frame(1)) << quality;
  }
}

TEST_F(CompressCommand, RefusesPicturesThatDoNotFit) {
  const std::string a = Picture("a.bmp", 1), four = Picture("four.bmp", 1, 4);
  const std::string greys = Picture("greys.bmp", 1, 8, /*greys=*/true);
  // Of the first's colours, and more: index 64 is past the end of the first's 64.
  const std::string fewer = Picture("fewer.bmp", 1, 8, false, 64), past = Picture("past.bmp", 56);
  // A row of 6 pixels at 24 bits takes 18 bytes and 2 of padding, so three rows take 6 * 3 * 3 + 2
  // * 3 = 60 bytes. The picture is well formed and differs from the first in width only.
  test::BMPFile wide = {.width = 6, .height = kHeight, .bits = 24, .data = Bytes(6 * 3 * 3 + 2 * 3)};
  test::WriteFile(folder_ / "wide.bmp", wide.Build());
  const std::string wide_file = (folder_ / "wide.bmp").string();
  // The status parts pictures or codecs that cannot be used, kExitFailure, from option values that
  // are not accepted, kExitUsage. An empty error means that only the status is checked. The
  // picture past reaches 8 + 56 = 64, one more than the last index of fewer.
  const struct {
    std::vector<std::string> arguments;
    ExitStatus status;
    std::string error;
  } kCases[] = {
      {{"--codec", "rle", "--depth", "8", a, four}, kExitFailure, four + ": a picture of depth 4, not 8"},
      {{"--codec", "smc", "--depth", "8", a, greys},
       kExitFailure,
       greys + ": a picture of other colours than the first"},
      {{"--codec", "rle", "--depth", "8", fewer, past},
       kExitFailure,
       past + ": a picture of other colours than the first"},
      {{"--codec", "rle", "--depth", "24", a, wide_file},
       kExitFailure,
       wide_file + ": the pictures of a sequence have one size, here 5x3"},
      {{"--codec", "xyz", "--depth", "8", a},
       kExitFailure,
       "codec 'xyz ': no codec for this format (ErrNoCodec, -8961)"},
      // The Graphics codec codes 8-bit indexes, or 8-bit greys.
      {{"--codec", "smc", "--depth", "24", a},
       kExitUsage,
       "codec 'smc ' takes --depth 8 or 40, not 24 (see --help)"},
      {{"--codec", "smc", "--depth", "4", four},
       kExitUsage,
       "codec 'smc ' takes --depth 8 or 40, not 4 (see --help)"},
      {{"--codec", "rle", "--depth", "8", "--quality", "1025", a},
       kExitUsage,
       "--quality takes 0 to 1024 (see --help)"},
      {{"--codec", "rle", "--depth", "12", a}, kExitUsage, ""},
  };
  // arguments[1] is the codec's name, which labels a failed check. The message is compared whole,
  // with its prefix and line end, so a second line of output would fail as well.
  for (const auto& [arguments, status, error] : kCases) {
    const Outcome outcome = Compress(arguments);
    EXPECT_EQ(outcome.status, status) << arguments[1];
    if (!error.empty()) {
      EXPECT_EQ(outcome.errors, "ferrolink: " + error + "\n") << arguments[1];
    }
  }
  // The frames before a failure stay.
  EXPECT_EQ(Compress({"--codec", "rle", "--depth", "8", a, four}).status, kExitFailure);
  EXPECT_FALSE(Frame(1).empty());
  // The folder is shared with the cases above, so this holds only while none of them leaves a
  // second frame either.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "out" / "00002.frame"));
}

// Within a row the greys differ by 1 in the middle row and by 2 in the last, so exact coding finds
// runs in the first row only.
TEST_F(CompressCommand, LetsGreysThatAreCloseShareARunBelowFullQuality) {
  // Neighbours a few steps of grey apart, which only full quality keeps apart.
  const std::string a = Picture("a.bmp", 3, 8, /*greys=*/true);
  ASSERT_EQ(Compress({"--codec", "rle", "--depth", "24", a}).status, kExitSuccess);
  // A copy, because the next call writes its frame over this one.
  const Bytes exact = Frame(1);
  ASSERT_EQ(Compress({"--codec", "rle", "--depth", "24", "--quality", "512", a}).status, kExitSuccess);
  EXPECT_LT(Frame(1).size(), exact.size());
}

// These cases call RunCommand directly, since Compress would add its own -o and --force, and some
// of them depend on another output path or on --force being absent.
TEST_F(CompressCommand, SaysWhatIsWrongWithItsFiles) {
  const std::string a = Picture("a.bmp", 1), out = (folder_ / "out").string();
  test::WriteFile(folder_ / "empty.bmp", {});
  test::WriteFile(folder_ / "notes.txt", Bytes{'a', '\n'});
  const std::string empty = (folder_ / "empty.bmp").string(), missing = (folder_ / "missing.bmp").string();
  const std::string text = (folder_ / "notes.txt").string(), clip = (folder_ / "clip.avi").string();
  // A movie file without streams: it gets the same error as plain text, since the command imports
  // pictures only.
  test::WriteFile(clip, test::AVIFile{.width = 1, .height = 1}.Build());
  // This has to succeed before the cases run: it makes the folder that one case passes as a
  // picture, and the 00001.frame that another finds in its way. The cases about input files pass
  // --force so that this frame does not decide their outcome.
  ASSERT_EQ(Compress({"--codec", "rle", "--depth", "8", a}).status, kExitSuccess);
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } kCases[] = {
      {{missing, "-o", out, "--force"}, missing + ": no such file (ErrFileNotFound, -43)"},
      {{empty, "-o", out, "--force"}, empty + ": the file is empty"},
      {{text, "-o", out, "--force"}, text + ": not a picture that can be imported (ErrCannotImport, -2048)"},
      {{clip, "-o", out, "--force"}, clip + ": not a picture that can be imported (ErrCannotImport, -2048)"},
      {{out, "-o", out, "--force"}, out + ": a folder, not a file"},
      {{a, "-o", out},
       (std::filesystem::path(out) / "00001.frame").string() + ": the file exists (--force replaces it)"},
      {{a, "-o", a + "/out"}, a + "/out: cannot make the folder: "},
      {{a, "-o", a}, a + ": a file, not a folder"},
  };
  for (const auto& [arguments, error] : kCases) {
    std::vector<std::string> command = {"compress", "--codec", "rle", "--depth", "8"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const Outcome outcome = RunCommand(command);
    EXPECT_EQ(outcome.status, kExitFailure) << error;
    // Only the start is compared, because the message about a folder that cannot be made goes on
    // after its colon with a reason that the test leaves open.
    EXPECT_TRUE(outcome.errors.starts_with("ferrolink: " + error)) << outcome.errors;
  }
}

}  // namespace
}  // namespace ferrolink::cli
