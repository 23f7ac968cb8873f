/*
 * Draws hand-made frames with the decompress command and reads the pixels back from the PNG files
 * that it writes. The fixture wraps one line of run-length codes in a frame, runs the command into
 * a fixed folder and picks out the colours. The tests cover sequences, colour tables, vector
 * transfers and refused arguments. Since the output folder stays for the whole test, a second run
 * meets the files of the first unless it passes --force.
 */
#include <gtest/gtest.h>

#include "tests/support/bmp_files.h"
#include "tests/support/files.h"
#include "tests/support/png.h"
#include "tests/tools/run_command.h"
#include "tools/drawing/vector_stream.h"

namespace ferrolink::cli {
namespace {

using test::Bytes;

class DecompressCommand : public testing::Test {
 protected:
  // An Animation frame of one line without a header.
  std::string FrameFile(const std::string& name, const Bytes& line) {
    // The leading size counts the whole frame: 4 bytes of its own, 2 of flags, the line and a
    // closing zero, so 7 more than the line. A line of 7 bytes gives 14.
    test::WriteFile(folder / name,
                    test::ByteWriter().Big32(7 + line.size()).Big16(0).Add(line).Byte(0).Get());
    return (folder / name).string();
  }

  Outcome Decompress(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"decompress", "-o", (folder / "out").string()});
    return RunCommand(arguments);
  }

  // Red, green and blue of each pixel, top row first.
  Bytes Colors(const std::string& name) { return test::ReadPNG(folder / "out" / name); }

  // One channel is enough where the three are equal, as in greys, or where only red varies, as in
  // the colour table below.
  Bytes Reds(const std::string& name) {
    const Bytes colors = Colors(name);
    Bytes reds;
    for (size_t i = 0; i < colors.size(); i += 3) reds.push_back(colors[i]);
    return reds;
  }

  test::TemporaryFolder folder;
};

TEST_F(DecompressCommand, DrawsOneSequenceInGreysUntilAFrameFails) {
  // At 8 bits a skip or run counts groups of four pixels, and the skip byte is one more than the
  // groups skipped: 2 passes over four pixels, 1 draws the next four as they are, and 0xFF ends
  // the line.
  const std::string first = FrameFile("a", {2, 1, 10, 20, 30, 40, 0xFF});
  const std::string second = FrameFile("b", {1, 1, 1, 2, 3, 4, 0xFF});
  // Read as a signed byte, 0xF0 is -16: repeat the next four pixels 16 times. That makes 64 pixels
  // in a line of 8.
  const std::string too_long = FrameFile("c", {1, 0xF0, 1, 2, 3, 4, 0xFF});
  const Outcome outcome =
      Decompress({"--codec", "rle", "--size", "8x1", "--depth", "8", first, second, too_long});
  EXPECT_EQ(outcome.status, kExitFailure);
  EXPECT_EQ(outcome.errors, "ferrolink: " + too_long + ": damaged data (ErrBadCompressedData, -8969)\n");
  EXPECT_EQ(Reds("00001.png"), (Bytes{0, 0, 0, 0, 10, 20, 30, 40}));
  // The second frame draws only the left four pixels; the right four are still those of the first,
  // which shows that both are drawn into one picture.
  EXPECT_EQ(Reds("00002.png"), (Bytes{1, 2, 3, 4, 10, 20, 30, 40}));
  EXPECT_FALSE(std::filesystem::exists(folder / "out" / "00003.png"));

  // At 4 bits the bytes 0x1F and 0x20 hold the indexes 1, 15 and 2, and a grey is the index times
  // 17: 17, 255 and 34. The group of four bytes covers 8 pixels, more than the 3 of the picture,
  // and is still accepted.
  std::vector<std::string> again = {
      "--codec", "rle", "--size", "3x1", "--depth", "4", FrameFile("d", {1, 1, 0x1F, 0x20, 0, 0, 0xFF})};
  // Fails because 00001.png is there from the first sequence; the same arguments pass once --force
  // is added.
  EXPECT_EQ(Decompress(again).status, kExitFailure);
  again.emplace_back("--force");
  EXPECT_EQ(Decompress(again).status, kExitSuccess);
  EXPECT_EQ(Reds("00001.png"), (Bytes{17, 255, 34}));
}

TEST_F(DecompressCommand, GivesIndexesTheColoursOfAPicture) {
  test::BMPFile indexed = {.bits = 8, .data = {0, 0, 0, 0}};
  // Red is 255 less the index, so 10, 20, 30 and 40 become 245, 235, 225 and 215. Index 0 would be
  // full red, which sets a pixel drawn with index 0 apart from one that was skipped.
  for (int i = 0; i < 256; ++i) indexed.palette.push_back(ColorRGB16::FromBytes(255 - i, 0, 0));
  test::WriteFile(folder / "palette.bmp", indexed.Build());
  test::WriteFile(folder / "plain.bmp", test::BMPFile{.data = {1, 2, 3, 0}}.Build());
  const std::string frame = FrameFile("a", {2, 1, 10, 20, 30, 40, 0xFF});

  std::vector<std::string> arguments = {"--codec", "rle", "--size",    "8x1",
                                        "--depth", "8",   "--palette", (folder / "palette.bmp").string(),
                                        frame};
  ASSERT_EQ(Decompress(arguments).status, kExitSuccess);
  EXPECT_EQ(Reds("00001.png"), (Bytes{0, 0, 0, 0, 245, 235, 225, 215}));  // Skipped pixels stay black.

  // Element 7 is the path after --palette, so a change to the order of the list has to change this
  // number too. The picture of the first run still exists and --force is absent, yet the palette
  // is the error reported.
  arguments[7] = (folder / "plain.bmp").string();
  const Outcome outcome = Decompress(arguments);
  EXPECT_EQ(outcome.status, kExitFailure);
  EXPECT_EQ(outcome.errors, "ferrolink: " + arguments[7] + ": the picture has no colour table\n");
}

// A colour treated as one component is judged and combined in its first component alone; the others keep
// the destination's. A record that does no more than copy does not transfer at all.
TEST_F(DecompressCommand, DrawsCurvesThroughTransfersOfOneComponent) {
  using namespace drawing;
  using Change = void (*)(TransferRecord&);
  // The destination is 0x10, 0x20, 0x30 and the source 0x40 in all three. Adding in the first
  // component gives 0x10 + 0x40 = 0x50 and leaves 0x20 and 0x30; a plain copy gives the source in
  // all three.
  const struct {
    const char* what;
    ComponentMode mode;  // Of every component, before the change.
    Change change;
    Bytes color;
  } cases[] = {
      {"the first adds",
       kCombineKeep,
       [](TransferRecord& r) { r.components[0].mode = kCombineAdd; },
       {0x50, 0x20, 0x30}},
      {"all add", kCombineAdd, [](TransferRecord&) {}, {0x50, 0x20, 0x30}},
      {"a second source range that the source is outside",
       kCombineAdd,
       [](TransferRecord& r) {
         // The source's second component lies outside this range, so a transfer that judged it
         // would not add. The expected 0x50 shows that the first alone decides.
         r.components[1].source = {0, 0x1000};
       },
       {0x50, 0x20, 0x30}},
      {"a destination matrix that moves the second alone",
       kCombineAdd,
       [](TransferRecord& r) { r.destination_matrix.at[4][1] = kFixedOne / 2; },
       {0x50, 0x20, 0x30}},
      {"copies with a source matrix that halves the second",
       kCombineCopy,
       [](TransferRecord& r) { r.source_matrix.at[1][1] = kFixedOne / 2; },
       {0x40, 0x40, 0x40}},
  };
  const Path all = Path().Rectangle(0, 0, 1, 1);
  for (const auto& [what, mode, change, color] : cases) {
    // The change comes last, as it adjusts single fields of a record that is already filled in.
    TransferRecord record = UniformTransfer(mode);
    record.flags = TransferRecord::kOneComponent;
    change(record);
    // The order matters: the first Draw lays down the destination before any transfer is set, and
    // the second combines with it. Without anti-aliasing the rectangle covers its one pixel fully.
    const VectorStream stream = VectorStream()
                                    .AntiAliasing(false)
                                    .Color(0xFF102030)
                                    .Draw(all)
                                    .Transfer(record)
                                    .Color(0xFF404040)
                                    .Draw(all);
    test::WriteFile(folder / "curve", stream.Bytes());
    // Every case writes the same 00001.png, hence --force.
    const Outcome outcome = Decompress(
        {"--codec", "path", "--size", "1x1", "--depth", "32", "--force", (folder / "curve").string()});
    ASSERT_EQ(outcome.status, kExitSuccess) << outcome.errors;
    EXPECT_EQ(Colors("00001.png"), color) << what;
  }
}

// missing.frame does not exist, so the cases before the last also show that their fault is
// reported ahead of the missing file. 65544 is 65536 + 8, which would pass for 8 if cut to 16
// bits. 32767x32767 is an accepted size, but needs about 1 GiB at 8 bits.
TEST_F(DecompressCommand, TellsBadUsageFromBadInput) {
  const struct {
    const char *codec, *size, *depth;
    ExitStatus status;
    const char* message;
  } cases[] = {
      {"rle", "8", "8", kExitUsage, "--size"},
      {"rle", "8x0", "8", kExitUsage, "--size"},
      {"rle", "65544x1", "8", kExitUsage, "--size"},
      {"rle", "8x1x", "8", kExitUsage, "--size"},
      {"rle", "8x1", "3", kExitUsage, "--depth"},
      {"none", "8x1", "8", kExitFailure, "ErrNoCodec"},
      {"rle", "32767x32767", "8", kExitFailure, "ErrOutOfMemory"},
      {"rle", "8x1", "8", kExitFailure, "missing.frame: no such file (ErrFileNotFound, -43)"},
  };
  for (const auto& [codec, size, depth, status, message] : cases) {
    const Outcome outcome = Decompress({"--codec", codec, "--size", size, "--depth", depth, "missing.frame"});
    EXPECT_EQ(outcome.status, status) << outcome.errors;
    EXPECT_NE(outcome.errors.find(message), std::string::npos) << outcome.errors;
  }
}

}  // namespace
}  // namespace ferrolink::cli
