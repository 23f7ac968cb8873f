/*
 * Loads modules with dlopen and tells one story in one process: the library finds no host, then
 * one without the entries, then a whole one. The order matters, since a host once loaded may stay.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "tests/binding/modules.h"
#include "tests/support/load_failure.h"
#include "tests/support/temporary_folder.h"

namespace ferrolink::test {

Module::Module(const std::filesystem::path& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (!handle_) throw std::runtime_error(dlerror());
}

Module::~Module() { dlclose(handle_); }

Module::Entry Module::Find(const char* name) const { return reinterpret_cast<Entry>(dlsym(handle_, name)); }

namespace {

// One story, because this system need not unload the host again.
TEST(Binding, TriesAtEveryCallUntilAWholeHostIsInTheProcess) {
  const Module library(program_folder / kLibraryName);
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunInitProcedure(library), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), kLoadFailure);
  EXPECT_EQ(AskVersion(library), ErrHostLibraryMissing);
  {
    // Declared before the module, so that the module is closed before the folder goes.
    const TemporaryFolder folder;
    const Module without_entries(InstallAsHost(folder / "false", kLibraryName));
    EXPECT_EQ(AskVersion(library), ErrHostLibraryMissing);
  }
  const Module host(program_folder / kHostName);
  EXPECT_EQ(AskVersion(library), kFeaturedVersion);
}

}  // namespace
}  // namespace ferrolink::test
