#include "frame/host_binding.h"

#include <cstring>

#include "frame/os.h"

namespace ferrolink {
namespace {

constexpr char kHostLibraryName[] = "Cinevoxel.lvs";
constexpr char kRegistryKey[] = "Software\\Korvane Computer, Inc.\\Cinevoxel";
constexpr char kRegistryValue[] = "Cinevoxel.lvs folder";

// Written without a lock: the init procedure binds before any component is opened.
struct {
  bool complete;
  os::Library library;  // Our own reference, kept when nobody else had loaded the host.
  DispatcherEntry dispatcher;
  CallComponentEntry call_component;
  CallWithStorageEntry call_with_storage;
} binding;

// Null also when the folder leaves no room for the file's name.
os::Library LoadFromFolder(os::Path& path) {
  size_t length = std::strlen(path.data());
  if (length == 0) return nullptr;
  const bool has_separator = path[length - 1] == '\\' || path[length - 1] == '/';
  if (length + !has_separator + sizeof kHostLibraryName > path.size()) return nullptr;
  if (!has_separator) path[length++] = os::kPathSeparator;
  std::memcpy(&path[length], kHostLibraryName, sizeof kHostLibraryName);
  return os::OpenLibrary(path.data());
}

os::Library LoadHostLibrary(bool& was_in_process) {
  os::Path path;
  was_in_process = os::FindLoadedLibrary(kHostLibraryName, path);
  if (was_in_process) return os::OpenLibrary(path.data());

  for (const os::RegistryRoot root : {os::RegistryRoot::kMachine, os::RegistryRoot::kUser}) {
    if (!os::ReadRegistryText(root, kRegistryKey, kRegistryValue, path)) continue;
    if (const os::Library library = LoadFromFolder(path)) return library;
  }
  return os::FindSystemFolder(path) ? LoadFromFolder(path) : nullptr;
}

template <class Entry>
bool Resolve(const char* name, Entry& entry) {
  entry = reinterpret_cast<Entry>(os::FindEntry(binding.library, name));
  return entry != nullptr;
}

ResultCode ResolveHostEntries() {
  binding.complete = Resolve("_CallComponentFunctionWithStorage", binding.call_with_storage) &&
                     Resolve("_CallComponent", binding.call_component) &&
                     Resolve("theCinevoxelDispatcher", binding.dispatcher);
  return binding.complete ? ResultOK : ErrHostEntryMissing;
}

[[gnu::cold, gnu::noinline]] void BindHostLibrary() {
  bool was_in_process = false;
  if (!binding.library) binding.library = LoadHostLibrary(was_in_process);
  if (!binding.library) return;
  ResolveHostEntries();
  // A library that gave no entry at all must go too, or it would stand in the way of every later search.
  if (was_in_process || !binding.call_with_storage) os::CloseLibrary(std::exchange(binding.library, nullptr));
}

constexpr Slot HostLibraryNotLoaded() { return ErrHostLibraryMissing; }

}  // namespace

Slot CallHostDispatcher(uint32_t selector, const Slot* arguments, ResultCode unbound_answer) {
  if (!binding.complete) BindHostLibrary();
  return binding.dispatcher ? binding.dispatcher(selector, arguments) : Slot{unbound_answer};
}

Slot CallHostWithStorage(void* storage, ComponentCallBlock* call, ComponentHandler handler) {
  if (!binding.complete) BindHostLibrary();
  return binding.call_with_storage ? binding.call_with_storage(storage, call, handler)
                                   : HostLibraryNotLoaded();
}

}  // namespace ferrolink
