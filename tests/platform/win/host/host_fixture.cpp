/*
 * Records each message that reaches the test window class and lets tests wait for entries or pick
 * them out. RecordingProc logs first, then offers the message to the answering hook, and falls
 * back to DefWindowProc. Log and hook are shared by the whole process, so HostTest resets both
 * around each test.
 */
#include "tests/platform/win/host/host_fixture.h"

#include <algorithm>

namespace hosttest {

std::vector<Recorded>& Log() {
  static std::vector<Recorded> log;
  return log;
}

Answer& Answering() {
  static Answer answer;
  return answer;
}

namespace {

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Log().push_back(Recorded{hwnd, message, wParam, lParam});
  if (Answering()) {
    // A copy: the hook may replace itself.
    Answer answer = Answering();
    // A result of 0 is still an answer; just an empty optional passes the message on.
    if (std::optional<LRESULT> result = answer(hwnd, message, wParam, lParam)) return *result;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

LPCWSTR RecordingClass() {
  // Registers once per process; after a failure later calls return null without trying again.
  static const bool registered = [] {
    WNDCLASSEXW wc;
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &RecordingProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"HostTestRecording";
    return RegisterClassExW(&wc) != 0;
  }();
  return registered ? L"HostTestRecording" : nullptr;
}

HWND ShowWindowAt(int x, int y, int w, int h, DWORD style, DWORD exStyle, HWND owner) {
  const HWND hwnd = CreateWindowExW(exStyle, RecordingClass(), L"test", style, x, y, w, h, owner,
                                    nullptr, nullptr, nullptr);
  if (hwnd == nullptr) return nullptr;
  // Counted before showing, so the wait asks for one paint more than creation may have caused.
  const size_t painted = Logged(WM_PAINT, hwnd).size();
  ShowWindow(hwnd, SW_SHOW);
  // Layered windows may get their content without any WM_PAINT, so waiting for one could run into
  // the limit.
  if ((exStyle & WS_EX_LAYERED) == 0) WaitForMessage(WM_PAINT, hwnd, painted + 1);
  // Let the server settle the mapping before input is sent at it.
  PumpFor(std::chrono::milliseconds(100));
  return hwnd;
}

std::vector<Recorded> Logged(UINT message, HWND hwnd) {
  std::vector<Recorded> found;
  for (const Recorded& r : Log()) {
    if (r.message == message && (hwnd == nullptr || r.hwnd == hwnd)) found.push_back(r);
  }
  return found;
}

bool WaitForMessage(UINT message, HWND hwnd, size_t count, std::chrono::milliseconds limit) {
  return PumpUntil([&] { return Logged(message, hwnd).size() >= count; }, limit);
}

std::vector<UINT> Sequence(HWND hwnd, const std::vector<UINT>& wanted) {
  std::vector<UINT> seen;
  for (const Recorded& r : Log()) {
    if (r.hwnd == hwnd && std::find(wanted.begin(), wanted.end(), r.message) != wanted.end()) {
      seen.push_back(r.message);
    }
  }
  return seen;
}

void HostTest::SetUp() {
  ASSERT_TRUE(test_input::Available()) << "needs an X display with XTest";
  Log().clear();
  Answering() = nullptr;
  // Park the pointer away from where the tests place windows.
  test_input::MoveTo(1900, 1060);
  PumpFor(std::chrono::milliseconds(50));
}

void HostTest::TearDown() {
  // Goes first, because destroying windows sends messages and the hook may refer to locals of a
  // finished test.
  Answering() = nullptr;
  if (GetCapture() != nullptr) ReleaseCapture();
  for (HWND hwnd : windows_) {
    // A test may have destroyed the window itself, or it went together with its owner.
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  }
  // Late messages are drained before the log is cleared, so they do not show up in the next test.
  PumpFor(std::chrono::milliseconds(50));
  Log().clear();
}

}  // namespace hosttest
