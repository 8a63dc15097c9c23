#pragma once

#include <cairo.h>

#include <vector>

namespace artwork {

// One still picture of the program: its resource number, its file name under resources/images
// and the size the windows draw it at.
struct Picture {
  int id;
  const char* file;
  int width;
  int height;
  void (*draw)(cairo_t* cr, int width, int height);
};

std::vector<Picture> MainWindowPictures();
std::vector<Picture> DialogPictures();
std::vector<Picture> SplashPictures();

}  // namespace artwork
