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
  os::Library kept;  // Our own reference to the library of the entries, when nobody else had loaded it.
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
bool Resolve(os::Library library, const char* name, Entry& entry) {
  const auto found = reinterpret_cast<Entry>(os::FindEntry(library, name));
  if (found) entry = found;
  return found != nullptr;
}

// Resolves in order and stops at the first entry that is missing, which keeps what it had; those found
// before it take their new values.
ResultCode ResolveHostEntries(os::Library library) {
  binding.complete = Resolve(library, "_CallComponentFunctionWithStorage", binding.call_with_storage) &&
                     Resolve(library, "_CallComponent", binding.call_component) &&
                     Resolve(library, "theCinevoxelDispatcher", binding.dispatcher);
  return binding.complete ? ResultOK : ErrHostEntryMissing;
}

// Every attempt gives back the reference that it took, so that the next one searches anew: a complete host
// may have come into the process since. The entries found in a library that the process holds stay in use,
// as the process keeps it loaded. A library that nobody else had loaded is kept when it gives every entry;
// when it lacks one, the attempt leaves the entries as they were, as nothing would hold their code.
[[gnu::cold, gnu::noinline]] void BindHostLibrary() {
  bool was_in_process = false;
  const os::Library library = LoadHostLibrary(was_in_process);
  if (!library) return;
  const auto before = binding;
  ResolveHostEntries(library);
  if (!was_in_process && binding.complete) {
    binding.kept = library;
    return;
  }
  if (!was_in_process) binding = before;
  os::CloseLibrary(library);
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
