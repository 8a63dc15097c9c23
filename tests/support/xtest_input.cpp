/*
 * Makes pointer and keyboard input through one X connection per process, and turns the message
 * loop so that the input can arrive. The input functions lock the connection, open it on first
 * use, send XTest events and let Settle flush them and pause. Key input passes through CodeFor,
 * which finds or maps a keycode, and TypeKeysym, which presses and releases it. Without a usable
 * display no event is made. PumpUntil and PumpFor leave the connection alone and serve the calling
 * thread's messages.
 */
#include "tests/support/xtest_input.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <glib.h>

#include <map>
#include <mutex>
#include <thread>

#include "platform/win/dialog.h"
#include "platform/win/message_loop.h"
#include "platform/win/message_queue.h"
#include "platform/win/win_messages.h"

namespace test_input {
namespace {

// One connection for the test process; XTest events from it reach the server in order.
struct Connection {
  // Held while the display or the fields below are used, as calls may come from several threads.
  // It is not recursive, so code that holds it calls the helpers here and not the public
  // functions.
  std::mutex mutex;
  Display* display = nullptr;
  // Set on the first attempt, so a failed open is remembered and not repeated.
  bool tried = false;
  std::map<KeySym, KeyCode> spare_codes;  // keysyms mapped onto unused keycodes
};

Connection& Get() {
  // Never deleted, so the connection outlives static destruction and threads still running at exit
  // can use it.
  static Connection& connection = *new Connection;
  return connection;
}

// The caller holds the mutex.
Display* Open(Connection& c) {
  if (!c.tried) {
    c.tried = true;
    c.display = XOpenDisplay(nullptr);
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (c.display != nullptr &&
        !XTestQueryExtension(c.display, &event_base, &error_base, &major, &minor)) {
      // A display without XTest is of no use here and is treated like no display at all.
      XCloseDisplay(c.display);
      c.display = nullptr;
    }
  }
  return c.display;
}

// Lets the clients read what was sent before the next event is made.
void Settle(Display* display) {
  // XSync returns once the server has handled the requests; the pause is for the receiving
  // clients, which XSync does not wait for.
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(15));
}

// A keycode typing `keysym`, and whether Shift is needed for it; maps a spare keycode when the
// keyboard has none.
bool CodeFor(Connection& c, KeySym keysym, KeyCode* code, bool* shift) {
  // The caller holds the mutex and has opened the display. Three sources are tried in turn: the
  // keyboard's own map, the codes mapped earlier, and a free code found by scanning the map.
  Display* display = c.display;
  *shift = false;
  KeyCode found = XKeysymToKeycode(display, keysym);
  if (found != 0) {
    // Shift is asked for when the keysym sits in the second column only: "A" shares its key with
    // "a", so column 0 differs and column 1 matches.
    if (XkbKeycodeToKeysym(display, found, 0, 0) != keysym &&
        XkbKeycodeToKeysym(display, found, 0, 1) == keysym) {
      *shift = true;
    }
    *code = found;
    return true;
  }
  // A character typed again reuses its code, so repeats do not use up the free ones.
  auto known = c.spare_codes.find(keysym);
  if (known != c.spare_codes.end()) {
    *code = known->second;
    return true;
  }
  int min_code = 0;
  int max_code = 0;
  XDisplayKeycodes(display, &min_code, &max_code);
  int per_code = 0;
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(min_code),
                                    max_code - min_code + 1, &per_code);
  if (map == nullptr) return false;
  int spare = 0;
  // Searches from the highest code down and stops at the first that is free.
  for (int k = max_code; k >= min_code && spare == 0; --k) {
    bool empty = true;
    for (int i = 0; i < per_code; ++i) {
      // The map is one flat array with per_code entries for each keycode: with min_code 8 and
      // per_code 7, code 10 owns entries 14 to 20.
      if (map[(k - min_code) * per_code + i] != NoSymbol) empty = false;
    }
    bool used = false;
    for (const auto& entry : c.spare_codes) used = used || entry.second == k;
    if (empty && !used) spare = k;
  }
  XFree(map);
  if (spare == 0) return false;
  // The same keysym fills the plain and the shifted column, so the result does not depend on
  // Shift.
  KeySym symbols[2] = {keysym, keysym};
  XChangeKeyboardMapping(display, spare, 2, symbols, 1);
  XSync(display, False);
  // Clients learn of the new map through an event and need a moment to take it in before the first
  // key press with this code.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // The entry is kept, and the code stays mapped on the server after the character is typed.
  c.spare_codes[keysym] = static_cast<KeyCode>(spare);
  *code = static_cast<KeyCode>(spare);
  return true;
}

bool TypeKeysym(Connection& c, KeySym keysym) {
  KeyCode code = 0;
  bool shift = false;
  if (!CodeFor(c, keysym, &code, &shift)) return false;
  Display* display = c.display;
  const KeyCode shift_code = XKeysymToKeycode(display, XK_Shift_L);
  // Shift has to go down before the key and come up after it, or the plain symbol would be typed.
  if (shift) XTestFakeKeyEvent(display, shift_code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(display, shift_code, False, CurrentTime);
  Settle(display);
  return true;
}

}  // namespace

bool Available() {
  Connection& c = Get();
  std::lock_guard lock(c.mutex);
  return Open(c) != nullptr;
}

bool MoveTo(int x, int y) {
  Connection& c = Get();
  std::lock_guard lock(c.mutex);
  Display* display = Open(c);
  if (display == nullptr) return false;
  // Screen -1 stands for the screen the pointer is on.
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  Settle(display);
  return true;
}

bool Press(int button) {
  Connection& c = Get();
  std::lock_guard lock(c.mutex);
  Display* display = Open(c);
  if (display == nullptr) return false;
  XTestFakeButtonEvent(display, static_cast<unsigned>(button), True, CurrentTime);
  Settle(display);
  return true;
}

bool Release(int button) {
  Connection& c = Get();
  std::lock_guard lock(c.mutex);
  Display* display = Open(c);
  if (display == nullptr) return false;
  XTestFakeButtonEvent(display, static_cast<unsigned>(button), False, CurrentTime);
  Settle(display);
  return true;
}

// Each part takes the lock for itself, so input from another thread can fall between them. The
// first failure stops the rest.
bool Click(int x, int y, int button) { return MoveTo(x, y) && Press(button) && Release(button); }

bool DoubleClick(int x, int y, int button) {
  // Settle follows each event, so the second press comes at least 30 ms after the first.
  return MoveTo(x, y) && Press(button) && Release(button) && Press(button) && Release(button);
}

bool Drag(int fromX, int fromY, int toX, int toY, int steps, int button) {
  if (steps < 1) steps = 1;
  if (!MoveTo(fromX, fromY) || !Press(button)) return false;
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing keeps the path even and the end exact: 0 to 100 in 8 steps gives
    // 12, 25, 37, 50 and so on up to 100.
    if (!MoveTo(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps)) {
      return false;
    }
  }
  return Release(button);
}

bool Wheel(int notches) {
  // X reports wheel turns as button clicks, one press and release per notch; -3 clicks button 5
  // three times.
  const int button = notches > 0 ? 4 : 5;
  for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
    if (!Press(button) || !Release(button)) return false;
  }
  return true;
}

bool Key(const std::string& keysymName) {
  Connection& c = Get();
  std::lock_guard lock(c.mutex);
  if (Open(c) == nullptr) return false;
  const KeySym keysym = XStringToKeysym(keysymName.c_str());
  return keysym != NoSymbol && TypeKeysym(c, keysym);
}

bool KeyChord(const std::vector<std::string>& held, const std::string& key) {
  Connection& c = Get();
  std::lock_guard lock(c.mutex);
  Display* display = Open(c);
  if (display == nullptr) return false;
  std::vector<KeyCode> down;
  for (const std::string& name : held) {
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name.c_str()));
    // An unknown name or a keysym without a key ends the loop. The size check below then keeps the
    // main key from being typed, while the keys already down are still released.
    if (code == 0) break;
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    Settle(display);
    down.push_back(code);
  }
  const KeySym keysym = XStringToKeysym(key.c_str());
  const bool typed = down.size() == held.size() && keysym != NoSymbol && TypeKeysym(c, keysym);
  for (auto it = down.rbegin(); it != down.rend(); ++it) {
    XTestFakeKeyEvent(display, *it, False, CurrentTime);
    Settle(display);
  }
  return typed;
}

// The lock is held for the whole text, so other threads cannot mix input into it. Typing stops at
// the first character that cannot be typed; the ones before it have already been sent.
bool Type(const std::string& utf8) {
  Connection& c = Get();
  std::lock_guard lock(c.mutex);
  if (Open(c) == nullptr || !g_utf8_validate(utf8.c_str(), -1, nullptr)) return false;
  for (const char* p = utf8.c_str(); *p != '\0'; p = g_utf8_next_char(p)) {
    const gunichar code = g_utf8_get_char(p);
    // Latin-1 characters are their own keysyms; others are the code point plus 0x01000000, so
    // U+20AC becomes 0x010020AC.
    KeySym keysym = code < 0x100 ? code : (0x01000000 | code);
    // Newline and tab have no character keysym and are typed as the keys that produce them.
    if (code == '\n') keysym = XK_Return;
    if (code == '\t') keysym = XK_Tab;
    if (!TypeKeysym(c, keysym)) return false;
  }
  return true;
}

}  // namespace test_input

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    MSG msg;
    // The queue is emptied before done() is asked, so the condition sees the effect of the
    // messages that were waiting. Even a limit of zero gives one full round.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The quit message has been taken off the queue here; posting it again lets an outer loop
        // still see it.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return done();
      }
      // A message the hook has consumed must not be dispatched a second time.
      if (!RunPreTranslateHook(&msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void PumpFor(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  // The condition itself ends the wait; the doubled limit is only a backstop. For 100 ms the loop
  // stops at the first check after 100 ms, well before 200.
  PumpUntil([&] { return std::chrono::steady_clock::now() >= end; }, duration * 2);
}
