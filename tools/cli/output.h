// The files that commands write. A file gets its name only once it is whole.
#pragma once

#include <filesystem>
#include <span>

#include "frame/records/numbers.h"

namespace ferrolink::host {
class World;
}  // namespace ferrolink::host

namespace ferrolink::cli {

struct OutputOptions {
  std::string folder;
  bool force = false;
};

// Throws a `Failure`, here and below, when something cannot be written.
void MakeFolder(const OutputOptions& output);

// Makes the folder when it is missing. The bytes go to a file of another name that this run makes new, and
// never one that is there already or a link's, so that nothing outside the folder is written through it;
// it takes the file's name once it is whole.
class OutputFile {
 public:
  OutputFile(const OutputOptions& output, const std::string& name);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // Discards a file that was not finished.

  void Write(std::span<const uint8_t> bytes);
  // With bytes that take the place of the file's first ones, such as a header that counts what followed.
  void Finish(std::span<const uint8_t> start = {});

 private:
  [[noreturn]] void Fail() const;

  std::filesystem::path path_;
  std::filesystem::path unfinished_path_;
  int descriptor_ = -1;
};

inline constexpr char kPictureExtension[] = ".png";

// "00012.png"
std::string NumberedName(int number, const std::string& extension);

void WriteWholeFile(const OutputOptions& output, const std::string& name, std::span<const uint8_t> bytes);

// The numbered files of one run, "00001.png" and onward. A run touches no file but those it writes: files
// of the same pattern beyond its last one stay, for they may be anyone's.
class NumberedFiles {
 public:
  NumberedFiles(OutputOptions output, std::string extension);

  int Count() const { return count_; }
  void Add(std::span<const uint8_t> bytes);
  // As a PNG file.
  void AddPicture(const host::World& picture);

 private:
  OutputOptions output_;
  std::string extension_;
  int count_ = 0;
};

}  // namespace ferrolink::cli
