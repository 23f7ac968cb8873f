/*
 * Loads a component file in two guises, as a resource fork and as a native library, and runs the
 * init procedure that one of its resources names. The fork is parsed before the library is opened,
 * so a file with a bad fork is never loaded. `LoadComponentFile` drives the steps, and the first
 * that fails ends them.
 */
#include "host/loader/loader.h"

#include <fstream>

#include "host/resources/resource_files.h"

namespace ferrolink::host {
namespace {

constexpr char kLibraryName[] = "CinevoxelFerrolink.lvx";

// A u32, then the reference to the init procedure's name.
constexpr ResourceReference kInitResource = {"nini"_tag, 1};
constexpr size_t kInitNameAt = 4;

using InitProcedure = int16_t (*)();

std::optional<ResourceFork> ReadForkOfFile(const std::filesystem::path& path, std::string& problem) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  std::vector<uint8_t> bytes(error ? 0 : static_cast<size_t>(size));
  std::ifstream file(path, std::ios::binary);
  // `error` is tested first, as the buffer is then empty and a read of 0 bytes could pass. A file
  // shorter than its reported size fails the read.
  if (error ||
      !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    problem = "cannot read the file";
    return std::nullopt;
  }
  return ReadResourceFork(bytes, problem);
}

InitProcedure FindInitProcedure(ResourceFile file) {
  const Resource* init = FindResource(file, kInitResource);
  // The reference starts after the first 4 bytes, and the resource must hold it whole before
  // `Load` reads it.
  if (!init || init->data.size() < kInitNameAt + ResourceReference::kStoredBytes) return nullptr;
  return reinterpret_cast<InitProcedure>(FindExport(file, ResourceReference::Load(&init->data[kInitNameAt])));
}

}  // namespace

std::filesystem::path DefaultLibraryPath() { return os::ProgramFolder() / kLibraryName; }

bool LoadComponentFile(const std::filesystem::path& path, std::string& problem) {
  std::optional<ResourceFork> fork = ReadForkOfFile(path, problem);
  if (!fork) return false;
  const os::Library library = os::OpenLibrary(path, problem);
  if (!library) return false;

  const ResourceFile file = AddResourceFile(std::move(*fork), library);
  const InitProcedure init = FindInitProcedure(file);
  if (!init) {
    problem = "the file has no init procedure";
    return false;
  }
  // Noted so that the caller's selection can be put back once the init procedure has run, whether
  // it succeeds or not.
  const ResourceFile previous = CurrentResourceFile();
  OpenResourceFile(file);
  const int16_t status = init();
  CloseResourceFile(file);
  SelectResourceFile(previous);
  if (status != ResultOK) problem = "the init procedure failed with status " + std::to_string(status);
  return status == ResultOK;
}

}  // namespace ferrolink::host
