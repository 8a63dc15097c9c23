#include <gtest/gtest.h>

#include <cstdlib>

#include "app/shell/log_setup.h"
#include "app/shell/single_instance.h"
#include "tests/app/shell/shell_test_folders.h"

int main(int argc, char** argv) {
  // Started again by the single-instance test as a later start of the program: exit 0 when it
  // found the first instance, as the program does.
  if (std::getenv(shell_testing::kSecondStartVariable)) return CheckSingleInstance() ? 0 : 1;
  // Started again by the log test as a program that crashes right after a burst of lines.
  if (const char* folder = std::getenv(shell_testing::kCrashingLogVariable)) {
    StartLogSink(kProgramLogSeverityKey, folder, kRunLogBytes);
    for (int i = 0; i < shell_testing::kCrashingLogLines; ++i)
      RTC_LOG(LS_INFO) << "queued line " << i;
    std::abort();
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
