#include "fuzz/harness.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "tests/support/host.h"

namespace {

void WriteSeeds(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  int number = 0;
  for (const auto& seed : FuzzSeeds()) {
    std::ofstream file;
    file.exceptions(std::ios::failbit | std::ios::badbit);
    file.open(folder / ("seed-" + std::to_string(++number)), std::ios::binary);
    file.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
  }
}

}  // namespace

// The library is loaded here because libFuzzer only counts the coverage of code that is present when it
// starts. With `--write-seeds FOLDER` the program does that and ends.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  ferrolink::test::StartHost();
  if (*argc == 3 && std::string_view((*argv)[1]) == "--write-seeds") {
    WriteSeeds((*argv)[2]);
    std::exit(EXIT_SUCCESS);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzOne({data, size});
  return 0;
}
