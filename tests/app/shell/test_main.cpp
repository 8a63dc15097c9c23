#include <gtest/gtest.h>

#include <cstdlib>

#include "app/shell/single_instance.h"
#include "tests/app/shell/shell_test_folders.h"

int main(int argc, char** argv) {
  // Started again by the single-instance test as a later start of the program: exit 0 when it
  // found the first instance, as the program does.
  if (std::getenv(shell_testing::kSecondStartVariable)) return CheckSingleInstance() ? 0 : 1;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
