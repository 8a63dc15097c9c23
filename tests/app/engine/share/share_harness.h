#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/engine/main_window.h"
#include "tests/support/netns.h"
#include "webrtc/base/ref_count.h"

typedef struct _GMainLoop GMainLoop;
typedef struct _GMainContext GMainContext;

class Conductor;
class GroupTalkManager;

// The pieces of an end-to-end share: a screen of the test's own, the engine in one network
// namespace driven like the main window drives it, and the simulated receiver in the other.
namespace sharetest {

using Clock = std::chrono::steady_clock;

// The device id the simulated receiver reports.
inline constexpr char kReceiverGuid[] = "receiver-sim-0001";

// An Xvfb of 1920x1080 showing four coloured quadrants (red, green / blue, white).
class XvfbScreen {
 public:
  static constexpr int kWidth = 1920;
  static constexpr int kHeight = 1080;
  struct Region {
    int x, y;     // the centre of the quadrant
    int r, g, b;  // its colour
  };
  static const std::vector<Region>& Regions();

  // Starts the server inside the namespace, with these options besides its own, and draws the
  // picture. Null with *error on failure.
  static std::unique_ptr<XvfbScreen> Start(const testsupport::NetnsPair& pair,
                                           testsupport::NetnsPair::Side side, std::string* error,
                                           const std::vector<std::string>& options = {});
  ~XvfbScreen();

  // ":N"
  const std::string& display() const { return display_; }
  // The server's process, whose CPU benchmarks count beside their own.
  pid_t server_pid() const { return server_->pid(); }
  // Fills a rectangle of the root window with a colour and waits until the server has it.
  bool Fill(int x, int y, int width, int height, int r, int g, int b);

 private:
  XvfbScreen() = default;
  std::string display_;
  std::unique_ptr<testsupport::ChildProcess> server_;
};

// Blocks changing ten times a second in a width x height area at the screen's top-left corner,
// as a working desktop changes: a still screen sends about one frame a second. The default
// area stays away from the quadrant centres.
class ScreenMotion {
 public:
  explicit ScreenMotion(XvfbScreen* screen, int width = 96, int height = 96);
  ~ScreenMotion();

 private:
  std::atomic<bool> running_{true};
  std::thread thread_;
};

// The engine's view of the main window: records what the engine tells it, with times, and
// runs posted UI-thread messages on the engine's UI thread.
class TestMainWindow : public MainWindow {
 public:
  struct Event {
    Clock::time_point at;
    std::string what;  // "found <guid>", "streaming <guid>", "ended <guid>", "box <text>",
                       // "reconnect <code>", "notice-closed"
  };

  // Any thread: waits until an event starting with prefix exists (counting from index from),
  // returns it.
  std::optional<Event> WaitFor(const std::string& prefix, std::chrono::milliseconds timeout,
                               size_t from = 0);
  std::vector<Event> Events();
  size_t EventCount();

  void set_post(std::function<void(std::function<void()>)> post) { post_ = std::move(post); }
  MainWndCallback* callback() const { return callback_; }

  void RegisterObserver(MainWndCallback* callback) override { callback_ = callback; }
  bool IsWindow() override { return true; }
  int ShowMessage(const std::wstring& title, const std::wstring& text, int kind, bool modal,
                  const MsgBoxButton* button) override;
  int GetViewState() override { return 0; }
  void NotifyPeerConnected() override {}
  void OnDeviceFound(const std::string& guid, bool is_new, bool name_changed) override;
  void OnDeviceRemoved(const std::string& guid) override { Add("removed " + guid); }
  void SwitchToStreamingUI(const std::string& guid) override { Add("streaming " + guid); }
  void OnSessionEnded(const std::string& guid) override { Add("ended " + guid); }
  void OnNetworkChanged() override {}
  void StopSharingUI() override {}
  void StartLocalVideo(webrtc::VideoTrackInterface*) override {}
  void StopLocalVideo() override {}
  void StartRemoteVideo(webrtc::VideoTrackInterface*) override {}
  void StopRemoteVideo() override {}
  bool QueueUIThreadCallback(int msg_id, void* data) override;
  HWND GetHandle() override { return reinterpret_cast<HWND>(this); }
  void ShowReconnectNotice(int* code) override { Add("reconnect " + std::to_string(*code)); }
  void CloseReconnectNotice() override { Add("notice-closed"); }
  bool IsReconnecting() override { return false; }

 private:
  void Add(std::string what);

  MainWndCallback* callback_ = nullptr;
  std::function<void(std::function<void()>)> post_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
};

// The engine (device table, sockets, session controller, webrtcbin) on a UI thread of its own
// inside a namespace, as the program runs it.
class EngineHost {
 public:
  // Starts the UI thread and the engine on it; null with *error when the namespace could not
  // be entered or the engine failed to start. The display must be set in DISPLAY before.
  static std::unique_ptr<EngineHost> Start(const testsupport::NetnsPair& pair,
                                           testsupport::NetnsPair::Side side, std::string* error);
  // Ends any share, then stops the engine and its thread.
  ~EngineHost();

  TestMainWindow& window() { return window_; }
  // Starts the search and waits up to 15 s until the simulated receiver is found.
  bool FindReceiver();
  // Runs fn on the UI thread and waits for it.
  void RunOnUi(const std::function<void(Conductor&)>& fn);
  // Runs fn on the UI thread; false when it has not run and returned within timeout (a UI
  // thread stuck elsewhere). fn must not refer to the caller's stack.
  bool RunOnUiWithin(std::function<void(Conductor&)> fn, std::chrono::milliseconds timeout);
  // The user's stop, from a short-lived thread as the shell does it.
  void Stop();

 private:
  EngineHost() = default;
  void Loop(const testsupport::NetnsPair* pair, testsupport::NetnsPair::Side side);

  TestMainWindow window_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable started_;
  bool ready_ = false;
  bool failed_ = false;
  GMainLoop* loop_ = nullptr;  // owned by the UI thread
  GMainContext* context_ = nullptr;
  rtc::scoped_refptr<Conductor> conductor_;
};

// share-receiver in a namespace: its status and its datagram log.
class ReceiverProcess {
 public:
  struct Status {
    int frames = 0;              // decoded in the current session
    int sessions = 0;            // sessions whose video has begun
    int64_t first_frame_ms = 0;  // when the last one began, steady clock milliseconds
    int width = 0;
    int height = 0;
    int key_frame_requests = 0;             // in the current session
    int packets_lost = 0;                   // given up as lost, not recovered by a resend
    int packets_recovered = 0;              // recovered by a resend
    int pictures_changed = 0;               // decoded frames that differ from the one before
    int key_frames = 0;                     // received in the current session
    int packets_resent = 0;                 // came on the sender's retransmission stream
    std::vector<std::vector<int>> samples;  // Y, U, V per --sample point
  };
  struct Record {
    double time_ms = 0;
    Clock::time_point at;  // time_ms on this machine's steady clock
    std::string dir;       // "in", "out", "drop", "start"
    std::string cmd;
    std::string msgid;
    std::string sid;
  };

  // Starts it in the namespace with the given receiver-sim options (besides the log, status,
  // frame file and the bind address). Null with *error on failure.
  static std::unique_ptr<ReceiverProcess> Start(const testsupport::NetnsPair& pair,
                                                testsupport::NetnsPair::Side side,
                                                const std::string& bind_ip,
                                                const std::vector<std::string>& options,
                                                std::string* error);
  ~ReceiverProcess();

  Status ReadStatus() const;
  std::vector<Record> ReadLog() const;
  // Waits until the status satisfies done; the last status read.
  Status WaitForStatus(const std::function<bool(const Status&)>& done,
                       std::chrono::milliseconds timeout,
                       std::chrono::milliseconds step = std::chrono::milliseconds(100)) const;
  // Pauses or resumes a --pli-storm / --nack-storm (started paused with --storm-paused).
  void ToggleStorm();
  // Asks for the last decoded frame as PNG and waits for the file; its path, or "".
  std::string SaveFrame(std::chrono::milliseconds timeout);
  // Waits until a log record of this direction and command exists (from index from on).
  std::optional<Record> WaitForRecord(const std::string& dir, const std::string& cmd,
                                      std::chrono::milliseconds timeout, size_t from = 0) const;

 private:
  ReceiverProcess() = default;
  std::string folder_;
  std::string log_path_;
  std::string status_path_;
  std::string frame_path_;
  std::unique_ptr<testsupport::ChildProcess> process_;
};

// The coarse colour of a Y'CbCr sample as RGB (BT.601, limited range).
void YuvToRgb(int y, int u, int v, int* r, int* g, int* b);
// Whether two colours are within tolerance on each channel.
bool Near(int r1, int g1, int b1, int r2, int g2, int b2, int tolerance);
// An RGB pixel of a PNG file; false when the file cannot be read.
bool PngPixel(const std::string& path, int x, int y, int* r, int* g, int* b, int* width,
              int* height);
// Whether the current process may run the share tests; the reason it may not, else "".
std::string ShareUnavailableReason();

}  // namespace sharetest
