#pragma once

// Real input for tests under Xvfb, through the XTest extension: the X server makes the events,
// so they reach windows exactly as a user's would. Any thread, but the caller then lets its UI
// loop run so the events arrive (PumpUntil below). All coordinates are screen pixels.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace test_input {

// Whether $DISPLAY is reachable and has XTest.
bool Available();

// Moves the pointer to (x, y) (motion events along the way are the server's).
bool MoveTo(int x, int y);
// Presses / releases a button (1 left, 2 middle, 3 right).
bool Press(int button = 1);
bool Release(int button = 1);
// Move, press, release.
bool Click(int x, int y, int button = 1);
// Two clicks at (x, y) well inside the double-click time.
bool DoubleClick(int x, int y, int button = 1);
// Press at from, move to `to` in `steps` moves, release there.
bool Drag(int fromX, int fromY, int toX, int toY, int steps = 8, int button = 1);
// Wheel notches at the pointer: positive = up (button 4), negative = down (button 5).
bool Wheel(int notches);
// Presses and releases a key by X keysym name ("Return", "Tab", "a", "BackSpace").
bool Key(const std::string& keysymName);
// Holds the keys of `held` (keysym names, "Control_L", "Shift_L"...) down in order, presses and
// releases `key`, then lets them go in reverse order.
bool KeyChord(const std::vector<std::string>& held, const std::string& key);
// Types UTF-8 text, one key per character; characters without a key on the keyboard map get a
// spare keycode mapped for the moment.
bool Type(const std::string& utf8);

}  // namespace test_input

// Turns the calling thread's UI loop (PeekMessage / DispatchMessage and the GLib context) until
// done() answers true or `limit` has passed; answers done()'s last answer.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10));
// Turns the loop for about `duration`.
void PumpFor(std::chrono::milliseconds duration);
