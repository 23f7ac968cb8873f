/*
 * Starts the host before GoogleTest runs; a failed test makes the exit status nonzero.
 */
#include <gtest/gtest.h>

#include "tests/support/host.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  ferrolink::test::StartHost();
  return RUN_ALL_TESTS();
}
