#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

#include "tests/binding/modules.h"
#include "tests/support/load_failure.h"
#include "tests/support/temporary_folder.h"

namespace ferrolink::test {

Module::Module(const std::filesystem::path& path) : handle_(LoadLibraryW(path.c_str())) {
  if (!handle_) throw std::runtime_error("cannot load " + path.string());
}

Module::~Module() { FreeLibrary(static_cast<HMODULE>(handle_)); }

Module::Entry Module::Find(const char* name) const {
  return reinterpret_cast<Entry>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

namespace {

constexpr char kHostKey[] = "Software\\Korvane Computer, Inc.\\Cinevoxel";
constexpr char kScratchKey[] = "Software\\FerrolinkBindingTests";

// Sends the module's calls of a system function to another.
template <class Function>
void Redirect(const Module& module, std::string_view name, Function* replacement) {
  auto* base = static_cast<char*>(module.Base());
  const auto* headers =
      reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const DWORD imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
  for (auto* dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports); dll->Name; ++dll) {
    auto* slot = reinterpret_cast<Function**>(base + dll->FirstThunk);
    for (auto* entry = reinterpret_cast<DWORD*>(base + dll->OriginalFirstThunk); *entry; ++entry, ++slot) {
      if (IMAGE_SNAP_BY_ORDINAL(*entry)) continue;
      if (name != base + *entry + offsetof(IMAGE_IMPORT_BY_NAME, Name)) continue;
      DWORD protection = 0;
      VirtualProtect(slot, sizeof *slot, PAGE_EXECUTE_READWRITE, &protection);
      *slot = replacement;
      return;
    }
  }
  throw std::runtime_error(std::string(name) + " is not imported");
}

// What the library has asked of the system, and what it is told.
struct SystemCalls {
  std::string boxes;
  UINT box_style = 0;
  int keys_opened = 0;
  std::string system_folder;
  std::string partial_folder;
  std::string dispatcher_folder;  // Where the dispatcher was found last.
} calls;

int WINAPI NoteMessageBox(HWND, const char* text, const char* title, UINT style) {
  calls.boxes += std::string(title) + ": " + text + "\n";
  calls.box_style = style;
  return IDOK;
}

UINT WINAPI GiveSystemFolder(char* path, UINT size) {
  return static_cast<UINT>(std::snprintf(path, size, "%s", calls.system_folder.c_str()));
}

// The last name in the path of the folder that a module was loaded from.
std::string FolderOf(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  if (module) GetModuleFileNameW(module, path, MAX_PATH);
  return std::filesystem::path(path).parent_path().filename().string();
}

// Hides the dispatcher of the hosts in the folder named `calls.partial_folder`, or of every host.
FARPROC WINAPI FindAllButTheDispatcher(HMODULE module, const char* name) {
  if (std::string_view(name) != "theCinevoxelDispatcher") return GetProcAddress(module, name);
  if (calls.partial_folder.empty() || FolderOf(module) == calls.partial_folder) return nullptr;
  calls.dispatcher_folder = FolderOf(module);
  return GetProcAddress(module, name);
}

// The real registry, but below a scratch key, so that what is installed on the machine plays no part.
std::string ScratchKey(HKEY root, const char* key) {
  return std::string(kScratchKey) + (root == HKEY_LOCAL_MACHINE ? "\\machine\\" : "\\user\\") + key;
}

LSTATUS WINAPI OpenScratchKey(HKEY root, const char* key, DWORD options, REGSAM access, HKEY* opened) {
  ++calls.keys_opened;
  EXPECT_TRUE(root == HKEY_LOCAL_MACHINE || root == HKEY_CURRENT_USER);
  return RegOpenKeyExA(HKEY_CURRENT_USER, ScratchKey(root, key).c_str(), options, access, opened);
}

void SetHostFolder(HKEY root, const std::string& folder) {
  ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, ScratchKey(root, kHostKey).c_str(), "Cinevoxel.lvs folder",
                            REG_SZ, folder.c_str(), folder.size() + 1),
            ERROR_SUCCESS);
}

// The folder from which the host was loaded; empty when it was not.
std::string LoadedHostFolder() { return FolderOf(GetModuleHandleA(kHostName)); }

class Binding : public testing::Test {
 protected:
  void SetUp() override { Restart(); }
  void TearDown() override { Unload(); }

  // A library that has not looked for the host yet, in a process that has none.
  void Restart() {
    Unload();
    calls = {.system_folder = (folder_ / "system").string()};
    library_.emplace(program_folder / kLibraryName);
    Redirect(*library_, "MessageBoxA", NoteMessageBox);
    Redirect(*library_, "GetSystemDirectoryA", GiveSystemFolder);
    Redirect(*library_, "RegOpenKeyExA", OpenScratchKey);
  }

  void Unload() {
    library_.reset();
    if (const HMODULE host = GetModuleHandleA(kHostName)) FreeLibrary(host);  // The library's reference.
    RegDeleteTreeA(HKEY_CURRENT_USER, kScratchKey);
    ASSERT_EQ(LoadedHostFolder(), "");
  }

  std::string Install(const char* name, const char* built = kHostName) {
    return InstallAsHost(folder_ / name, built).parent_path().string();
  }

  TemporaryFolder folder_;
  std::optional<Module> library_;
};

TEST_F(Binding, WithoutAHostTheUserIsToldAndEveryCallTriesAgain) {
  EXPECT_EQ(RunInitProcedure(*library_), 0);
  EXPECT_EQ(calls.boxes, kLoadFailure);
  EXPECT_EQ(calls.box_style, 0x30u);
  EXPECT_EQ(AskVersion(*library_), ErrHostLibraryMissing);

  Install("system");
  EXPECT_EQ(AskVersion(*library_), kFeaturedVersion);
  calls.keys_opened = 0;
  EXPECT_EQ(AskVersion(*library_), kFeaturedVersion);
  EXPECT_EQ(calls.keys_opened, 0);
}

TEST_F(Binding, AHostInTheProcessComesBeforeTheRegistry) {
  SetHostFolder(HKEY_LOCAL_MACHINE, Install("machine"));
  {
    const Module host(InstallAsHost(folder_ / "process"));
    EXPECT_EQ(AskVersion(*library_), kFeaturedVersion);
    EXPECT_EQ(calls.keys_opened, 0);
  }
  EXPECT_EQ(LoadedHostFolder(), "");  // The library kept no reference.
}

TEST_F(Binding, TheMachineComesBeforeTheUserAndBothBeforeTheSystemFolder) {
  const std::string machine = Install("machine"), user = Install("user");
  Install("system");
  // The same folder, spelt with more separators.
  const auto stretched = [&](size_t length) {
    return std::string(machine).insert(machine.rfind('\\'), length - machine.size(), '\\');
  };
  constexpr size_t kLongestFolder = MAX_PATH - sizeof "\\Cinevoxel.lvs";
  const struct {
    std::optional<std::string> machine, user;
    const char* bound;
  } cases[] = {
      {machine, user, "machine"},
      {machine + '/', user, "machine"},
      {std::nullopt, user + '\\', "user"},
      {machine + "\\gone", user, "user"},
      {stretched(kLongestFolder), user, "machine"},
      {stretched(kLongestFolder) + '\\', user, "machine"},
      {stretched(kLongestFolder) + '/', user, "machine"},
      {stretched(kLongestFolder + 1), user, "user"},
      {stretched(1000), "", "system"},
  };
  for (const auto& c : cases) {
    Restart();
    if (c.machine) SetHostFolder(HKEY_LOCAL_MACHINE, *c.machine);
    if (c.user) SetHostFolder(HKEY_CURRENT_USER, *c.user);
    EXPECT_EQ(AskVersion(*library_), kFeaturedVersion) << &c - cases;
    EXPECT_EQ(LoadedHostFolder(), c.bound) << &c - cases;
  }
}

TEST_F(Binding, ALibraryWithoutTheEntriesDoesNotHideALaterHost) {
  SetHostFolder(HKEY_CURRENT_USER, Install("false", kLibraryName));
  EXPECT_EQ(AskVersion(*library_), ErrHostLibraryMissing);
  SetHostFolder(HKEY_CURRENT_USER, Install("user"));
  EXPECT_EQ(AskVersion(*library_), kFeaturedVersion);
}

TEST_F(Binding, EntriesFoundInAHostOfTheProcessServeWhileAnotherIsMissing) {
  Redirect(*library_, "GetProcAddress", FindAllButTheDispatcher);
  const Module host(InstallAsHost(folder_ / "process"));
  EXPECT_EQ(AskVersion(*library_), kFeaturedVersion);
  RunInitProcedure(*library_);
  EXPECT_EQ(calls.boxes, kLoadFailure);
}

// Nothing else holds a host found through the registry, so one that lacks an entry is given back with the
// entries found in it, and the search goes on at the next call.
TEST_F(Binding, AHostOutsideTheProcessThatLacksAnEntryGivesWayToAWholeOne) {
  calls.partial_folder = "user";
  Redirect(*library_, "GetProcAddress", FindAllButTheDispatcher);
  SetHostFolder(HKEY_CURRENT_USER, Install("user"));
  EXPECT_EQ(AskVersion(*library_), ErrHostLibraryMissing);
  EXPECT_EQ(LoadedHostFolder(), "");
  {
    const Module host(InstallAsHost(folder_ / "process"));
    EXPECT_EQ(AskVersion(*library_), kFeaturedVersion);
    EXPECT_EQ(calls.dispatcher_folder, "process");
  }
  EXPECT_EQ(LoadedHostFolder(), "");  // No reference was kept to the one in the process.
}

}  // namespace
}  // namespace ferrolink::test
