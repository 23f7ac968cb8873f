#include "tools/cli/output.h"

#include <stb_image_write.h>

#include <cerrno>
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

}  // namespace ferrolink::cli
