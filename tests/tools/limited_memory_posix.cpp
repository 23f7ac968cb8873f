// The program itself, run with little memory, as a machine that has no more would run it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "frame/records/byte_order.h"
#include "tests/support/bmp_files.h"
#include "tests/support/canvas.h"
#include "tests/support/files.h"
#include "tests/tools/run_command.h"

namespace ferrolink::cli {
namespace {

constexpr rlim_t kMemoryBytes = rlim_t{256} << 20;  // Of address space, the program's own code included.

// The program beside the tests, with its standard error.
Outcome RunWithLittleMemory(const std::vector<std::string>& arguments) {
  const std::string program = (test::LibraryPath().parent_path() / "ferrolink").string();
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {kExitFailure, "", "no pipe"};
  const pid_t child = fork();
  if (child == 0) {
    const rlimit limit = {kMemoryBytes, kMemoryBytes};
    setrlimit(RLIMIT_AS, &limit);
    dup2(pipe_ends[1], STDERR_FILENO);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipe_ends[1]);
  std::string errors;
  char piece[256];
  for (ssize_t count; (count = read(pipe_ends[0], piece, sizeof piece)) > 0;) errors.append(piece, count);
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {static_cast<ExitStatus>(WIFEXITED(status) ? WEXITSTATUS(status) : -1), "", errors};
}

// A picture is refused only when its pixels cannot be held, and then at once: writing it out takes no copy
// of it. An 8000 x 8000 picture of indexes holds 64 MB, and would be 192 MB more as red, green and blue.
TEST(LimitedMemory, APictureIsRefusedOnlyWhenItsPixelsCannotBeHeld) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit";
#endif
  const test::TemporaryFolder folder;
  const auto blank = [&](int width, int height) {
    const std::filesystem::path file = folder / ("blank-" + std::to_string(width) + ".bmp");
    test::WriteFile(file, test::BMPFile{.width = width,
                                        .height = height,
                                        .bits = 8,
                                        .compression = 1,
                                        .palette = test::DistinctColors(256),
                                        .data = {0, 1}}
                              .Build());
    return file.string();
  };
  const std::string held = blank(8000, 8000), too_big = blank(20000, 20000);

  const Outcome exported = RunWithLittleMemory({"export", held, "-o", (folder / "held").string()});
  ASSERT_EQ(exported.status, kExitSuccess) << exported.errors;
  const test::Bytes png = test::ReadFile(folder / "held/00001.png");
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(std::pair(LoadBig32(&png[16]), LoadBig32(&png[20])), std::pair(8000u, 8000u));

  const Outcome refused = RunWithLittleMemory({"export", too_big, "-o", (folder / "refused").string()});
  EXPECT_EQ(refused.status, kExitFailure);
  EXPECT_EQ(refused.errors, "ferrolink: " + too_big + ": not enough memory (ErrOutOfMemory, -108)\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "refused/00001.png"));
}

}  // namespace
}  // namespace ferrolink::cli
