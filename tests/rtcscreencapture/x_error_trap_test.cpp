// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "rtcscreencapture/include/x_error_trap.h"

#include <X11/Xutil.h>

#include <functional>
#include <string>
#include <vector>

#include "private_x_server.h"

namespace webrtc {
namespace {

int g_outside_errors = 0;
int CountOutsideError(Display*, XErrorEvent*) {
  ++g_outside_errors;
  return 0;
}

// A pixmap id the server never gave out: freeing it is a BadPixmap that comes back with no
// reply to wait for.
void FreeBogusPixmap(Display* display) { XFreePixmap(display, 0x1fffff0); }

class XErrorTrapTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ok()) << "could not start Xvfb";
    g_outside_errors = 0;
    previous_ = XSetErrorHandler(&CountOutsideError);
  }
  void TearDown() override { XSetErrorHandler(previous_); }

  Display* display() const { return server_.display(); }

  capture_test::PrivateXServer server_{64, 64};
  XErrorHandler previous_ = nullptr;
};

// Who gets an error: the trap for what was sent under it, whoever handled errors before for
// what was sent earlier, whether or not the trap was asked.
TEST_F(XErrorTrapTest, CatchesTheErrorsOfItsOwnRequestsOnly) {
  struct Case {
    std::string name;
    std::function<void(Display*)> before;  // sent before the trap, not yet answered
    std::function<void(Display*)> under;   // sent under the trap
    bool ask;                              // GetLastError before the trap goes
    int trap_error;
    int outside_errors;
  };
  auto nothing = [](Display*) {};
  auto answered = [](Display* d) { XGetAtomName(d, 0x1fffff0); };  // BadAtom, as a reply
  const std::vector<Case> cases = {
      {"bad request under the trap, asked", nothing, FreeBogusPixmap, true, BadPixmap, 0},
      {"bad request under the trap, not asked", nothing, FreeBogusPixmap, false, -1, 0},
      {"bad request with a reply under the trap", nothing, answered, true, BadAtom, 0},
      {"bad request before the trap", FreeBogusPixmap, nothing, true, 0, 1},
      {"bad requests before and under", FreeBogusPixmap, FreeBogusPixmap, true, BadPixmap, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_outside_errors = 0;
    c.before(display());
    int error = -1;
    {
      XErrorTrap trap(display());
      c.under(display());
      if (c.ask) error = trap.GetLastError();
    }
    XSync(display(), False);
    EXPECT_EQ(error, c.trap_error);
    EXPECT_EQ(g_outside_errors, c.outside_errors);
  }
}

// A request whose reply has been read needs no round trip to know its error: the capture asks
// for the screen 30 times a second, and each needless round trip wakes both sides.
TEST_F(XErrorTrapTest, AnsweredRequestsCostNoRoundTrip) {
  Display* d = display();
  XSync(d, False);
  XErrorTrap trap(d);
  const unsigned long before = NextRequest(d);
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(d, server_.root(), &attributes));
  const unsigned long sent = NextRequest(d) - before;
  EXPECT_EQ(trap.GetLastError(), 0);
  EXPECT_EQ(NextRequest(d) - before, sent) << "GetLastError sent a request";
}

}  // namespace
}  // namespace webrtc
