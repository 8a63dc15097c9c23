#pragma once

// A plain area of one colour beneath every other window on the test display, standing for the
// desktop's picture (the bare Xvfb root is black, which hides black where it should not be).
// Another client's window (its own connection), not managed; gone with the object.
class Backdrop {
 public:
  // rgb: 0xRRGGBB.
  Backdrop(int x, int y, int width, int height, unsigned long rgb);
  ~Backdrop();
  Backdrop(const Backdrop&) = delete;
  Backdrop& operator=(const Backdrop&) = delete;

  // False without a display.
  bool ok() const { return display_ != nullptr; }

 private:
  struct _XDisplay* display_ = nullptr;
  unsigned long window_ = 0;
};
