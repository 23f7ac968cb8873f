/*
 * Runs whole commands inside the test process and compares their status and both output streams
 * with what is expected. The first test parses the JSON listing; the others cover help and bad
 * usage, an output that takes nothing, and the exact error lines. Most go through RunCommand, but
 * where the output stream has to fail, Run is called directly with a stream of the test's own.
 */
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "tests/tools/run_command.h"

namespace ferrolink::cli {
namespace {

using nlohmann::json;

TEST(ListCommand, ShowsTheRegistrationsWithReadableCodesAndNames) {
  const Outcome outcome = RunCommand({"list", "--json"});
  ASSERT_EQ(outcome.status, kExitSuccess);
  const json list = json::parse(outcome.out);
  EXPECT_EQ(list.size(), 37u + 15u);
  for (
      const char* expected : {
          R"({"type":"sdec","subtype":"ms\\x00U","manufacturer":"FhG ","name":"MPEG Layer-3 Audio","alias":false})",
          R"({"type":"imdc","subtype":"IV32","manufacturer":"intl","name":"Indeo™ Video R3.2 Decompressor","alias":false})",
          R"({"type":"grip","subtype":"DIB ","manufacturer":"krvn","name":"BMP","alias":true})",
      }) {
    // Comparing parsed values ignores the order of keys and the spacing, and a count of 1 catches
    // a registration that is listed twice as well as one that is missing.
    EXPECT_EQ(std::count(list.begin(), list.end(), json::parse(expected)), 1) << expected;
  }
}

TEST(CommandLine, HelpSucceedsAndBadUsageExitsWithTwo) {
  EXPECT_THAT(RunCommand({"list", "--help"}).out, testing::HasSubstr("--json"));
  EXPECT_EQ(RunCommand({"--help"}).status, kExitSuccess);
  EXPECT_EQ(RunCommand({}).status, kExitUsage);
  EXPECT_EQ(RunCommand({"list", "--no-such-option"}).status, kExitUsage);
}

// As a full disk answers: no byte is taken.
struct RefusingBuffer : std::streambuf {
  // The buffer sets up no space of its own, so the first character written already comes here; the
  // end-of-file answer turns the stream bad, which Run finds when it flushes.
  int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST(CommandLine, FailsWhenWhatItShowsCannotBeWritten) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"export", "--help"}, {"list"}, {"list", "--json"}}) {
    RefusingBuffer full;
    std::ostream out(&full);
    std::ostringstream errors;
    EXPECT_EQ(cli::Run(arguments, {out, errors}), kExitFailure) << arguments[0];
    EXPECT_EQ(errors.str(), "ferrolink: cannot write to standard output\n") << arguments[0];
  }
}

TEST(CommandLine, NamesAMistypedCommandAndTakesPathsThatBeginWithASlash) {
  const struct {
    std::vector<std::string> arguments;
    ExitStatus status;
    std::string error;
  } kCases[] = {
      {{}, kExitUsage, "name a command: list, info, export, compress, decompress, demo (see --help)"},
      {{"lsit"},
       kExitUsage,
       "lsit is not a command; the commands are list, info, export, compress, decompress, demo (see --help)"},
      // On Windows too, where a slash could begin an option.
      {{"info", "/no/such.bmp"}, kExitFailure, "/no/such.bmp: no such file (ErrFileNotFound, -43)"},
  };
  for (const auto& [arguments, status, error] : kCases) {
    const Outcome outcome = RunCommand(arguments);
    EXPECT_EQ(outcome.status, status) << error;
    EXPECT_EQ(outcome.errors, "ferrolink: " + error + "\n");
  }
}

}  // namespace
}  // namespace ferrolink::cli
