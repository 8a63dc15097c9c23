#include <glib.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // The file chooser stores its view settings; keep them in memory, away from the user's.
  g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
