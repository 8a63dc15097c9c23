// Draws every picture of the program into the folder given on the command line.
#include "tools/artwork/art_animated.h"
#include "tools/artwork/art_canvas.h"
#include "tools/artwork/art_pictures.h"

#include <cstdio>
#include <filesystem>

// Returns 2 for wrong arguments, 1 if anything could not be written and 0 otherwise. A failure is
// counted and the rest is still drawn, so one run reports every picture that failed.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  int failures = 0;
  for (const auto& list :
       {artwork::MainWindowPictures(), artwork::DialogPictures(), artwork::SplashPictures()}) {
    for (const artwork::Picture& picture : list) {
      // Each picture gets its own canvas, so line caps, widths and colours left by one drawing
      // cannot affect the next.
      artwork::ArtCanvas canvas(picture.width, picture.height);
      picture.draw(canvas.cr(), picture.width, picture.height);
      if (!canvas.WritePng(folder / picture.file)) {
        std::fprintf(stderr, "cannot write %s\n", picture.file);
        ++failures;
      }
    }
  }
  if (!artwork::WriteSpinner(folder / "loading_132.gif")) ++failures;
  if (!artwork::WriteProgramIcon(folder / "app_108.ico")) ++failures;
  return failures == 0 ? 0 : 1;
}
