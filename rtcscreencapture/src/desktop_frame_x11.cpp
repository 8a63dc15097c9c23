/*
 * Reads X drawables into frames whose pixels lie in shared memory, so the server writes them there
 * and the connection carries just a short reply. Create allocates the segment, wraps it in an
 * XImage, checks the pixel layout and attaches the server. A capture is then StartRead followed by
 * FinishRead; the pixels can be relied on once FinishRead has returned true, and other requests
 * may be sent in between.
 */
#include "rtcscreencapture/include/desktop_frame_x11.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <xcb/shm.h>

#include <cerrno>
#include <utility>

#include "rtcscreencapture/include/desktop_frame_allocation.h"
#include "rtcscreencapture/include/x_error_trap.h"
#include "webrtc/base/logging.h"

namespace webrtc {

// The segment and the server's attachment to it; both go when the frame goes.
struct DesktopFrameX11::ShmSegment {
  // Zero is a valid segment id, so -1 stands for none.
  explicit ShmSegment(Display* display) : display(display) { info.shmid = -1; }
  ShmSegment(const ShmSegment&) = delete;
  ShmSegment& operator=(const ShmSegment&) = delete;
  ~ShmSegment() {
    if (attached) {
      XShmDetach(display, &info);
      // Waits until the server has handled the detach before the memory is unmapped here.
      XSync(display, False);
    }
    if (info.shmaddr) shmdt(info.shmaddr);
    if (info.shmid != -1 && !removed) shmctl(info.shmid, IPC_RMID, nullptr);
  }

  // info is filled in after both calls have succeeded, so a failed attempt leaves the object as it
  // was and AllocateWithRetries can call again.
  bool Allocate(size_t bytes, int* error) {
    int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id == -1) {
      *error = errno;
      return false;
    }
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
      *error = errno;
      // Without this each failed attempt would leave a segment behind, even after the process
      // ends.
      shmctl(id, IPC_RMID, nullptr);
      return false;
    }
    // The pages in one call now rather than a fault per page in the first read, which is on
    // the way to a share's first frame (best effort: an older kernel faults them in as before).
    madvise(address, bytes, MADV_POPULATE_WRITE);
    info.shmid = id;
    info.shmaddr = static_cast<char*>(address);
    // The server has to write into the segment.
    info.readOnly = False;
    return true;
  }

  Display* display;
  XShmSegmentInfo info{};
  bool attached = false;
  bool removed = false;
};

void DesktopFrameX11::ImageDestroyer::operator()(XImage* image) const {
  // The pixels belong to the segment, not to the image.
  image->data = nullptr;
  XDestroyImage(image);
}

std::unique_ptr<DesktopFrameX11> DesktopFrameX11::Create(std::shared_ptr<SharedXDisplay> x_display,
                                                         DesktopSize size) {
  if (!x_display || size.is_empty()) return nullptr;
  Display* display = x_display->display();
  if (!XShmQueryExtension(display)) {
    RTC_LOG(LS_ERROR) << "X server has no MIT-SHM extension";
    return nullptr;
  }
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);

  auto segment = std::make_unique<ShmSegment>(display);
  // The cast comes first so that the product is computed in size_t: 1920 x 1080 gives 8294400
  // bytes.
  const size_t bytes = static_cast<size_t>(size.width) * kBytesPerPixel * size.height;
  int error = 0;
  if (!AllocateWithRetries(
          [&segment, bytes](int* attempt_error) { return segment->Allocate(bytes, attempt_error); },
          &error)) {
    RTC_LOG(LS_ERROR) << "Failed to allocate new window frame " << error;
    return nullptr;
  }

  std::unique_ptr<XImage, ImageDestroyer> image(
      XShmCreateImage(display, visual, DefaultDepth(display, screen), ZPixmap,
                      segment->info.shmaddr, &segment->info, size.width, size.height));
  // Frame users count on four bytes a pixel in the order blue, green, red, and on rows without
  // padding. The masks and LSBFirst together guarantee that order.
  if (!image || image->bits_per_pixel != 32 || image->byte_order != LSBFirst ||
      image->bytes_per_line != size.width * kBytesPerPixel || visual->red_mask != 0xff0000 ||
      visual->green_mask != 0xff00 || visual->blue_mask != 0xff) {
    RTC_LOG(LS_ERROR) << "Unsupported screen pixel format";
    return nullptr;
  }
  {
    XErrorTrap trap(display);
    const bool attached = XShmAttach(display, &segment->info);
    // A server that cannot reach the segment, such as one on another machine, answers with an X
    // error while XShmAttach itself returns true, so both are checked.
    if (!attached || trap.GetLastError() != 0) {
      RTC_LOG(LS_ERROR) << "Failed to attach shared memory to the X server";
      return nullptr;
    }
  }
  // Set after success alone, since the destructor detaches on this flag.
  segment->attached = true;
  // Marked for removal now so that the segment cannot outlive this process.
  shmctl(segment->info.shmid, IPC_RMID, nullptr);
  // The segment stays usable until both sides have let go of it; the flag keeps the destructor
  // from removing it twice.
  segment->removed = true;

  return std::unique_ptr<DesktopFrameX11>(
      new DesktopFrameX11(std::move(x_display), std::move(segment), std::move(image), size));
}

DesktopFrameX11::DesktopFrameX11(std::shared_ptr<SharedXDisplay> x_display,
                                 std::unique_ptr<ShmSegment> segment,
                                 std::unique_ptr<XImage, ImageDestroyer> image, DesktopSize size)
    : DesktopFrame(size, image->bytes_per_line, reinterpret_cast<uint8_t*>(image->data)),
      x_display_(std::move(x_display)),
      segment_(std::move(segment)),
      image_(std::move(image)) {}

DesktopFrameX11::~DesktopFrameX11() = default;

// Sends the request without waiting. The area starts at (0, 0) and has the frame's size, so a
// drawable that has become smaller makes the server answer with an error, which FinishRead turns
// into false.
XcbPendingReply DesktopFrameX11::StartRead(Drawable drawable) {
  xcb_connection_t* connection = XGetXCBConnection(x_display_->display());
  xcb_shm_get_image_cookie_t cookie = xcb_shm_get_image(
      connection, static_cast<xcb_drawable_t>(drawable), 0, 0, static_cast<uint16_t>(size().width),
      static_cast<uint16_t>(size().height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
      static_cast<xcb_shm_seg_t>(segment_->info.shmseg), 0);
  return XcbPendingReply(connection, cookie.sequence);
}

bool DesktopFrameX11::FinishRead(XcbPendingReply read) {
  // An error comes back in place of the reply, not to the process's error handler.
  return read.Take(&xcb_shm_get_image_reply) != nullptr;
}

}  // namespace webrtc
