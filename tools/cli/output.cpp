#include "tools/cli/output.h"

#include <stb_image_write.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include "tools/cli/console.h"

namespace ferrolink::cli {
namespace {

constexpr size_t kNumberDigits = 5;
constexpr int kBytesPerPixel = 3;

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
    : path_(std::filesystem::path(output.folder) / name), unfinished_path_(path_.string() + ".unfinished") {
  MakeFolder(output);
  std::error_code error;
  if (!output.force && std::filesystem::exists(path_, error)) {
    throw Failure(path_.string() + ": the file exists (--force replaces it)");
  }
  stream_.open(unfinished_path_, std::ios::binary);
  CheckStream();
}

OutputFile::~OutputFile() {
  stream_.close();
  std::error_code ignored;
  std::filesystem::remove(unfinished_path_, ignored);
}

void OutputFile::Write(std::span<const uint8_t> bytes) {
  stream_.write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
  CheckStream();
}

void OutputFile::RewriteStart(std::span<const uint8_t> bytes) {
  stream_.seekp(0);
  Write(bytes);
  stream_.seekp(0, std::ios::end);
}

void OutputFile::Finish() {
  stream_.close();
  CheckStream();
  std::error_code error;
  std::filesystem::rename(unfinished_path_, path_, error);
  if (error) throw Failure(path_.string() + ": cannot write: " + error.message());
}

void OutputFile::CheckStream() const {
  if (!stream_) throw Failure(path_.string() + ": cannot write: " + std::strerror(errno));
}

std::string NumberedName(int number, const std::string& extension) {
  const std::string digits = std::to_string(number);
  return std::string(kNumberDigits - std::min(digits.size(), kNumberDigits), '0') + digits + extension;
}

void WriteWholeFile(const OutputOptions& output, const std::string& name, std::span<const uint8_t> bytes) {
  OutputFile file(output, name);
  file.Write(bytes);
  file.Finish();
}

NumberedFiles::NumberedFiles(OutputOptions output, std::string extension)
    : output_(std::move(output)), extension_(std::move(extension)) {}

NumberedFiles::~NumberedFiles() {
  if (output_.force) RemoveStale();
}

void NumberedFiles::Add(std::span<const uint8_t> bytes) {
  WriteWholeFile(output_, NumberedName(count_ + 1, extension_), bytes);
  ++count_;
}

void NumberedFiles::AddPicture(int width, int height, std::span<const uint8_t> rgb) {
  std::vector<uint8_t> png;
  const auto keep = [](void* context, void* data, int size) {
    static_cast<std::vector<uint8_t>*>(context)->assign(static_cast<uint8_t*>(data),
                                                        static_cast<uint8_t*>(data) + size);
  };
  if (!stbi_write_png_to_func(keep, &png, width, height, kBytesPerPixel, rgb.data(),
                              width * kBytesPerPixel)) {
    throw Failure(NumberedName(count_ + 1, extension_) + ": out of memory");
  }
  Add(png);
}

// Only names that this run would have written further on: "00007.png" but not "7.png", "000007.png" or
// "00007.png.txt". What cannot be removed stays; the files of this run are whole either way.
void NumberedFiles::RemoveStale() const {
  std::vector<std::filesystem::path> stale;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(output_.folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (!name.ends_with(extension_)) continue;
    const std::string_view digits(name.data(), name.size() - extension_.size());
    int number = 0;
    const char* digits_end = digits.data() + digits.size();
    if (std::from_chars(digits.data(), digits_end, number).ptr == digits_end && number > count_ &&
        NumberedName(number, extension_) == name && entry->is_regular_file(error)) {
      stale.push_back(entry->path());
    }
  }
  for (const std::filesystem::path& path : stale) std::filesystem::remove(path, error);
}

}  // namespace ferrolink::cli
