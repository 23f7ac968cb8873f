// fork-builder IMAGE OUTPUT SOURCE...
// Compiles the resource sources (src/resources/README.md) and writes IMAGE, with their fork, to OUTPUT.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>

#include "tools/fork/compiler.h"
#include "tools/fork/fork_writer.h"
#include "tools/fork/source.h"

namespace ferrolink::fork {
namespace {

namespace fs = std::filesystem;

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot be read");
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// By way of a second name, so that a failed write leaves nothing that looks up to date.
void WriteFile(const fs::path& path, const Bytes& bytes, fs::perms permissions) {
  const fs::path draft = fs::path(path).concat(".part");
  std::ofstream out(draft, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error(path.string() + ": cannot be written");
  fs::permissions(draft, permissions);
  fs::rename(draft, path);
}

// Sorts the sources, so that the order in which they are named has no bearing on the output.
std::vector<Statement> ParseSources(std::vector<fs::path> paths) {
  std::ranges::sort(paths, {}, [](const fs::path& path) { return std::pair(path.filename(), path); });
  std::vector<Statement> declarations;
  for (const fs::path& path : paths) {
    const Bytes text = ReadFile(path);
    std::ranges::move(ParseSource(path.string(), std::string(text.begin(), text.end())),
                      std::back_inserter(declarations));
  }
  return declarations;
}

void Build(const fs::path& image, const fs::path& output, const std::vector<fs::path>& sources) {
  const Bytes fork = WriteFork(CompileResources(ParseSources(sources)), TypeListOrder());
  WriteFile(output, WriteLibraryFile(ReadFile(image), fork), fs::status(image).permissions());
}

}  // namespace
}  // namespace ferrolink::fork

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: fork-builder IMAGE OUTPUT SOURCE...\n";
    return 2;
  }
  try {
    ferrolink::fork::Build(argv[1], argv[2], {argv + 3, argv + argc});
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 0;
}
