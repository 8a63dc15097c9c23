#pragma once

// An Xvfb of the test's own, so that what a test draws on the screen is all there is on it.
// Sets DISPLAY to it for the capturers under test; stopped when the object goes.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <memory>
#include <string>

namespace capture_test {

class PrivateXServer {
 public:
  PrivateXServer(int width, int height);
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  bool ok() const { return display_ != nullptr; }
  // The test's own connection, for drawing.
  Display* display() const { return display_.get(); }
  Window root() const { return DefaultRootWindow(display_.get()); }

  // Fills a rectangle of the root window with 0xRRGGBB and waits until the server did it.
  void Fill(int x, int y, int width, int height, unsigned long rgb);
  // Gives the root window a solid cursor of size x size in rgb, hot spot at its top left.
  void SetSolidCursor(int size, unsigned long rgb);
  // Moves the pointer as a mouse does (through an input device) / as a program does, which
  // no input device sees.
  void MovePointer(int x, int y);
  void WarpPointer(int x, int y);

 private:
  struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
  };

  pid_t pid_ = -1;
  std::unique_ptr<Display, DisplayCloser> display_;
};

}  // namespace capture_test
