/*
 * Decodes raw sound packets with the decompress command and checks the WAV file that comes out, or
 * the message when the options or the packets are refused. Good packets are built from a known
 * frame, so the samples can be compared with those that a formula gives for the same frame.
 */
#include <gmock/gmock.h>

#include "tests/sound/qdmc/formulas.h"
#include "tests/support/files.h"
#include "tests/support/temporary_folder.h"
#include "tests/tools/run_command.h"

namespace ferrolink::cli {
namespace {

using namespace test;

class DecompressSoundCommand : public testing::Test {
 protected:
  // The options are split at white space, so no single argument can contain a space. The packets
  // are written first, since the command reads them from a file.
  Outcome Decompress(const std::string& options, const Bytes& packets) {
    WriteFile(folder / "packets", packets);
    std::vector<std::string> arguments = {"decompress", (folder / "packets").string(), "-o",
                                          (folder / "out").string()};
    std::istringstream words(options);
    for (std::string word; words >> word;) arguments.push_back(word);
    return RunCommand(arguments);
  }

  TemporaryFolder folder;
};

TEST_F(DecompressSoundCommand, WritesThePacketsAsAWavFile) {
  // The options given below have to describe this same stream, or the packets would be read
  // wrongly.
  constexpr QdmcStream kStream = kQdmcStreams[1];
  Random random;
  const QdmcFrame frame = FullQdmcFrame(kStream, random, false);
  const Bytes packet = QdmcPacket(kStream, frame);
  // The packet is sent twice so that the second is decoded after another; the formula below
  // likewise gets the frame twice.
  const Outcome outcome =
      Decompress("--codec QDMC --rate 8000 --channels 2 --bit-rate 3000", Join({packet, packet}));
  ASSERT_EQ(outcome.status, kExitSuccess) << outcome.errors;

  const Bytes wav = ReadFile(folder / "out" / "sound.wav");
  // A 44-byte header, then two packets of 2048 samples for each of two channels at 16 bits: 44 + 2
  // * 2048 * 4 = 16428 bytes.
  ASSERT_EQ(wav.size(), 44 + 2 * 2048 * 4U);
  EXPECT_EQ(LoadLittle16(&wav[22]), 2);
  EXPECT_EQ(LoadLittle32(&wav[24]), 8000U);
  // Rounding may move a sample by one step, no more.
  EXPECT_LE(
      LargestDifference(SamplesOf(std::span(wav).subspan(44)), QdmcFormulaSamples(kStream, {frame, frame})),
      1);
}

TEST_F(DecompressSoundCommand, TellsBadUsageFromBadInput) {
  const struct {
    const char* options;
    ExitStatus status;
    const char* message;
  } kCases[] = {
      {"--codec QDMC --rate 8000 --channels 2", kExitUsage, "--bit-rate"},
      {"--codec QDMC --rate 96000 --channels 2 --bit-rate 3000", kExitUsage, "--rate from 1 to 65535"},
      {"--codec QDMC --rate 8000 --channels 3 --bit-rate 3000", kExitUsage, "--channels"},
      {"--codec QDMC --rate 8000 --channels 2 --bit-rate 3000 --depth 8", kExitUsage, "--depth"},
      {"--codec rle --size 8x8 --depth 8 --rate 8000", kExitUsage, "--rate"},
      {"--codec QDMC --rate 8000 --channels 2 --bit-rate 100", kExitUsage,
       "100 bits a second at 8000 Hz: a --bit-rate that QDMC does not take (ErrBadParameter, -50)"},
      {"--codec QDMC --rate 8000 --channels 2 --bit-rate 4000000000", kExitUsage, "ErrBadParameter"},
      {"--codec QDMC --rate 8000 --channels 2 --bit-rate 3000", kExitFailure, "packets of 96 bytes"},
  };
  for (const auto& [options, status, message] : kCases) {
    // The 100 zero bytes matter only to the last case, whose options are accepted: 100 is no
    // multiple of 96, so the input fails.
    const Outcome outcome = Decompress(options, Bytes(100));
    EXPECT_EQ(outcome.status, status) << options;
    EXPECT_THAT(outcome.errors, testing::HasSubstr(message));
  }
  // No refused case may leave even an empty output folder.
  EXPECT_FALSE(std::filesystem::exists(folder / "out"));
}

}  // namespace
}  // namespace ferrolink::cli
