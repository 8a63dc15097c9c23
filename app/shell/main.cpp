#include <cstdio>

int main() {
  std::puts("projection-sender: the main window is not built yet; nothing to show.");
  return 0;
}
