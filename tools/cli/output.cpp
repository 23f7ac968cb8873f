/*
 * Writes output files under a temporary name and renames each when it is complete. An `OutputFile`
 * is constructed, written to and finished, in that order; if an exception comes before the end of
 * `Finish`, its destructor removes the partial file. The numbered files build on this and count a
 * file only after it is finished, so a failed one does not use up its number.
 */
#include "tools/cli/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "host/imaging/world.h"
#include "tools/cli/console.h"
#include "tools/cli/png_file.h"

namespace ferrolink::cli {
namespace {

constexpr size_t kNumberDigits = 5;

constexpr int kUnfinishedNameAttempts = 100;
constexpr unsigned kUnfinishedNameChoices = 1000000;
// Small enough for an `unsigned` count and for a signed 32-bit result.
constexpr size_t kMostBytesAWrite = size_t{1} << 30;
constexpr mode_t kNewFileMode = 0666;  // As the mask of the process allows.
#ifdef O_BINARY
constexpr int kBinary = O_BINARY;
#else
// Zero adds nothing to the flags where the platform has no separate binary mode.
constexpr int kBinary = 0;
#endif

}  // namespace

void MakeFolder(const OutputOptions& output) {
  std::error_code error;
  if (std::filesystem::exists(output.folder, error) && !std::filesystem::is_directory(output.folder, error)) {
    throw Failure(output.folder + ": a file, not a folder");
  }
  std::filesystem::create_directories(output.folder, error);
  if (error) throw Failure(output.folder + ": cannot make the folder: " + error.message());
}

OutputFile::OutputFile(const OutputOptions& output, const std::string& name)
    : path_(std::filesystem::path(output.folder) / name) {
  MakeFolder(output);
  std::error_code error;
  // A link counts as a file, even one that leads nowhere.
  if (!output.force && std::filesystem::exists(std::filesystem::symlink_status(path_, error))) {
    throw Failure(path_.string() + ": the file exists (--force replaces it)");
  }
  // Another name is tried only when one is taken, so a name left by a run that was stopped or one planted
  // there is passed over, and never written or removed.
  std::random_device random;
  for (int attempt = 0; attempt < kUnfinishedNameAttempts; ++attempt) {
    // The first try for "00001.png" is "00001.png.unfinished"; later ones put a random number in
    // between, as in "00001.png.4711.unfinished".
    std::string unfinished = path_.string();
    if (attempt > 0) unfinished += '.' + std::to_string(random() % kUnfinishedNameChoices);
    unfinished += ".unfinished";
    // With `O_EXCL` the call fails on a name that is taken, even by a link, so an open descriptor
    // means a new file.
    descriptor_ = open(unfinished.c_str(), O_WRONLY | O_CREAT | O_EXCL | kBinary, kNewFileMode);
    if (descriptor_ >= 0) {
      // Set only now, because the destructor removes whatever this names.
      unfinished_path_ = unfinished;
      return;
    }
    // Another name would not help against any other error, such as a missing permission.
    if (errno != EEXIST) break;
  }
  Fail();
}

OutputFile::~OutputFile() {
  if (descriptor_ >= 0) close(descriptor_);
  std::error_code ignored;
  if (!unfinished_path_.empty()) std::filesystem::remove(unfinished_path_, ignored);
}

void OutputFile::Write(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const auto count = static_cast<unsigned>(std::min(bytes.size(), kMostBytesAWrite));
    const auto written = write(descriptor_, bytes.data(), count);
    // Interrupted before a byte was written, so the same bytes are tried again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail();
    // A write may take fewer bytes than it was given: if 4 of 10 are taken, the loop goes on with
    // the other 6.
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
}

void OutputFile::Finish(std::span<const uint8_t> start) {
  if (!start.empty()) {
    // Only the first `start.size()` bytes are overwritten; what follows them stays.
    if (lseek(descriptor_, 0, SEEK_SET) != 0) Fail();
    Write(start);
  }
  // The descriptor is given up before the result is known, so the destructor cannot close it a
  // second time. Closing can report a late write error, so it comes before the rename.
  if (close(std::exchange(descriptor_, -1)) != 0) Fail();
  std::error_code error;
  std::filesystem::rename(unfinished_path_, path_, error);
  if (error) throw Failure(path_.string() + ": cannot write: " + error.message());
  // Nothing is left under the old name, so the destructor has nothing to remove.
  unfinished_path_.clear();
}

void OutputFile::Fail() const { throw Failure(path_.string() + ": cannot write: " + std::strerror(errno)); }

std::string NumberedName(int number, const std::string& extension) {
  const std::string digits = std::to_string(number);
  // 12 gets three zeros. The minimum keeps the unsigned subtraction from wrapping: 123456 has six
  // digits, gets no zeros and is written in full.
  return std::string(kNumberDigits - std::min(digits.size(), kNumberDigits), '0') + digits + extension;
}

void WriteWholeFile(const OutputOptions& output, const std::string& name, std::span<const uint8_t> bytes) {
  OutputFile file(output, name);
  file.Write(bytes);
  file.Finish();
}

NumberedFiles::NumberedFiles(OutputOptions output, std::string extension)
    : output_(std::move(output)), extension_(std::move(extension)) {}

void NumberedFiles::Add(std::span<const uint8_t> bytes) {
  WriteWholeFile(output_, NumberedName(count_ + 1, extension_), bytes);
  ++count_;
}

void NumberedFiles::AddPicture(const host::World& picture) {
  OutputFile file(output_, NumberedName(count_ + 1, extension_));
  WritePNG(picture.View(), file);
  file.Finish();
  ++count_;
}

}  // namespace ferrolink::cli
