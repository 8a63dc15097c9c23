#pragma once

#include <memory>
#include <vector>

// Top-level windows of another client on the test display (its own connection), each taking
// WM_DELETE_WINDOW, as another program's window would. Records which of them were asked to
// close; destroys them when it goes. Window ids are X window ids.
class ForeignClient {
 public:
  ForeignClient();
  ~ForeignClient();
  ForeignClient(const ForeignClient&) = delete;
  ForeignClient& operator=(const ForeignClient&) = delete;

  // False without a display.
  bool ok() const;
  // A mapped window with that WM_CLASS class and title (none when empty).
  unsigned long Make(const char* window_class, const char* title);
  // The windows asked to close so far, in order.
  const std::vector<unsigned long>& Asked();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
