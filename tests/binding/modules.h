// The built library and host, loaded by hand.
#pragma once

#include <filesystem>

#include "frame/records/interfaces.h"

namespace ferrolink::test {

inline constexpr char kHostName[] = "Cinevoxel.lvs";
inline constexpr char kLibraryName[] = "CinevoxelFerrolink.lvx";

inline std::filesystem::path program_folder;

// Puts a built file into a folder, which it makes, under the host's name.
inline std::filesystem::path InstallAsHost(const std::filesystem::path& folder,
                                           const char* built = kHostName) {
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(program_folder / built, folder / kHostName);
  return folder / kHostName;
}

// A shared library, loaded for the length of a scope.
class Module {
 public:
  explicit Module(const std::filesystem::path& path);
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  ~Module();

  void* Base() const { return handle_; }

  template <class Function>
  Function Export(const char* name) const {
    return reinterpret_cast<Function>(Find(name));
  }

 private:
  using Entry = void (*)();
  Entry Find(const char* name) const;

  void* handle_;
};

inline constexpr int32_t kFeaturedVersion = 0x10001;

// A component's handlers are reached through the host, so this answers `kFeaturedVersion` only when bound.
inline int32_t AskVersion(const Module& library) {
  ComponentCallBlock call = kVersion.Block();
  return static_cast<int32_t>(library.Export<ComponentEntry>("MarquelleComponentDispatch")(&call, nullptr));
}

inline int16_t RunInitProcedure(const Module& library) {
  return library.Export<int16_t (*)()>("NINI_Proc")();
}

}  // namespace ferrolink::test
