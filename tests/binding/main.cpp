/*
 * Runs the tests once the folder of the built modules is known.
 */
#include <gtest/gtest.h>

#include "tests/binding/modules.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  ferrolink::test::program_folder = std::filesystem::absolute(argv[0]).parent_path();
  return RUN_ALL_TESTS();
}
