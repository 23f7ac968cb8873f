// The files that commands write. A file gets its name only once it is whole.
#pragma once

#include <filesystem>
#include <fstream>
#include <span>

#include "frame/records/numbers.h"

namespace ferrolink::cli {

struct OutputOptions {
  std::string folder;
  bool force = false;
};

// Throws a `Failure`, here and below, when something cannot be written.
void MakeFolder(const OutputOptions& output);

// Makes the folder when it is missing.
class OutputFile {
 public:
  OutputFile(const OutputOptions& output, const std::string& name);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // Discards a file that was not finished.

  void Write(std::span<const uint8_t> bytes);
  void RewriteStart(std::span<const uint8_t> bytes);
  void Finish();

 private:
  void CheckStream() const;

  std::filesystem::path path_;
  std::filesystem::path unfinished_path_;
  std::ofstream stream_;
};

// "00012.png"
std::string NumberedName(int number, const std::string& extension);

void WriteWholeFile(const OutputOptions& output, const std::string& name, std::span<const uint8_t> bytes);

// Rows of red, green and blue bytes without gaps.
void WritePicture(const OutputOptions& output, int number, int width, int height,
                  std::span<const uint8_t> rgb);

}  // namespace ferrolink::cli
