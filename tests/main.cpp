#include <gtest/gtest.h>

#include "tests/support/host.h"

#ifdef _WIN32
// GoogleTest sends each failure to the debugger too, and that call can crash under an emulated Wine.
static void __stdcall Silent(const char*) {}
void(__stdcall* output_debug_string)(const char*) asm("__imp__OutputDebugStringA@4") = Silent;
#endif

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  ferrolink::test::StartHost();
  return RUN_ALL_TESTS();
}
