// The test display's top-level windows as another client sees them, for windows the program
// opens without a title of their own (its dialogs, the toolkit's save dialog), and the ink of
// text in a screenshot.
#pragma once

#include <cairo.h>

#include <vector>

namespace program_testing {

struct TopLevel {
  unsigned long id = 0;  // 0: none
  int x = 0, y = 0, width = 0, height = 0;
};

// The viewable, managed children of the root window, bottom to top.
std::vector<TopLevel> ViewableTopLevels();

// The topmost viewable top-level window of exactly this size.
TopLevel ViewableOfSize(int width, int height);

// The topmost viewable top-level window at least this large.
TopLevel ViewableAtLeast(int width, int height);

// The first and last columns in rows [top, bottom) of an ARGB32 surface whose pixels differ
// from `background` (0xRRGGBB) by more than `threshold` on some channel; false when none do.
bool InkColumns(cairo_surface_t* surface, int top, int bottom, unsigned background, int threshold,
                int* left, int* right);

}  // namespace program_testing
