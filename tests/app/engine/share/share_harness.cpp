/*
 * Runs the two ends of a share test and lets the test watch them. An Xvfb server paints a known
 * picture, an engine runs on a UI thread of its own inside one namespace, and a receiver process
 * runs in the side it is given, reporting through files. Control reaches the engine as calls
 * queued on its GLib context; results come back as timestamped window events, and from the
 * receiver as a log and a status file that are polled. Start functions return null and fill the
 * error text on failure. The screen has to outlive whatever draws on it, and the engine is used
 * only after its start has reported ready.
 */
#include "tests/app/engine/share/share_harness.h"

#include <X11/Xlib.h>
// Xlib's Status macro would rename the receiver's status record.
#undef Status
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "app/engine/conductor.h"
#include "app/engine/group_talk_manager.h"
#include "app/engine/json_fields.h"
#include "app/base/language_table.h"
#include "webrtc/base/thread.h"

namespace sharetest {
namespace {

using std::chrono::milliseconds;
namespace fs = std::filesystem;

constexpr char kXvfb[] = "/usr/bin/Xvfb";

// unique_ptr skips its deleter on null, so a failed XOpenDisplay needs no special care, and early
// returns still close the connection.
struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// A GdkPixbuf is a reference-counted GObject, so it is released by dropping the reference, not by
// delete.
struct PixbufUnref {
  void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};

// The condition is tested before the clock, so it runs at least once even with a zero timeout. The
// time limit is looked at only between tests: a slow condition or the last sleep can carry the
// call past it.
template <class Condition>
bool Poll(Condition condition, milliseconds timeout, milliseconds step = milliseconds(50)) {
  auto until = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}

// A file that does not exist yet gives an empty string, which callers treat like unreadable
// content and try again.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Centres of the four quadrants with their colours. The order matters: tests pass the centres to
// the receiver in this order and compare the samples by index. Scaled to a 1280x720 picture, the
// first centre (480, 270) of a 1920x1080 screen becomes (320, 180).
const std::vector<XvfbScreen::Region>& XvfbScreen::Regions() {
  static const std::vector<Region> regions = {{480, 270, 230, 30, 30},
                                              {1440, 270, 30, 200, 40},
                                              {480, 810, 40, 60, 220},
                                              {1440, 810, 240, 240, 240}};
  return regions;
}

// Picks a display number, starts the server, proves by connecting that it is ours and up, then
// paints the quadrants. The extra options go to the Xvfb command line.
std::unique_ptr<XvfbScreen> XvfbScreen::Start(const testsupport::NetnsPair& pair,
                                              testsupport::NetnsPair::Side side, std::string* error,
                                              const std::vector<std::string>& options) {
  std::unique_ptr<XvfbScreen> screen(new XvfbScreen());
  DisplayPtr display;
  // A display number seen free can be taken by another server before ours binds it; ours then
  // exits at once, and the next free number is tried.
  for (int n = 91; n < 400 && !display; ++n) {
    std::string suffix = std::to_string(n);
    if (fs::exists("/tmp/.X11-unix/X" + suffix) || fs::exists("/tmp/.X" + suffix + "-lock"))
      continue;
    screen->display_ = ":" + suffix;
    // Without -noreset the server would reset when its last client leaves and lose the picture,
    // since each Fill opens and closes a connection of its own.
    std::vector<std::string> argv = {kXvfb,          screen->display_, "-screen", "0",
                                     "1920x1080x24", "-nolisten",      "tcp",     "-noreset"};
    argv.insert(argv.end(), options.begin(), options.end());
    screen->server_ = pair.Spawn(side, argv, error);
    if (!screen->server_) return nullptr;
    bool exited = false;
    // The server's exit is checked before each connection attempt, so a lost race for the number
    // ends the wait at once instead of using up the ten seconds.
    Poll(
        [&] {
          exited = screen->server_->Wait(0);
          if (!exited) display.reset(XOpenDisplay(screen->display_.c_str()));
          return exited || display != nullptr;
        },
        milliseconds(10000), milliseconds(100));
    // Connected, yet our server ended: the display is somebody else's.
    if (display && screen->server_->Wait(300)) exited = true;
    // A connection made to somebody else's server must be dropped here, or the loop would stop
    // with it and the quadrants would be painted on that display.
    if (exited) {
      display.reset();
      continue;
    }
    if (!display) {
      *error = "Xvfb " + screen->display_ + " did not come up";
      return nullptr;
    }
  }
  if (!display) {
    *error = "no free display number";
    return nullptr;
  }
  display.reset();
  for (size_t i = 0; i < Regions().size(); ++i) {
    // Each rectangle is half the screen wide and high around its centre. On 1920x1080 the centre
    // (1440, 270) gives a corner of (960, 0) and a size of 960x540, so the four meet without gaps.
    const Region& region = Regions()[i];
    if (!screen->Fill(region.x - kWidth / 4, region.y - kHeight / 4, kWidth / 2, kHeight / 2,
                      region.r, region.g, region.b)) {
      *error = "cannot draw on " + screen->display_;
      return nullptr;
    }
  }
  return screen;
}

XvfbScreen::~XvfbScreen() = default;

bool XvfbScreen::Fill(int x, int y, int width, int height, int r, int g, int b) {
  DisplayPtr display(XOpenDisplay(display_.c_str()));
  if (!display) return false;
  Window root = DefaultRootWindow(display.get());
  GC gc = XCreateGC(display.get(), root, 0, nullptr);
  // Packs the colour as 0xRRGGBB, the layout of the 24-bit screen: 230, 30, 30 becomes 0xE61E1E.
  // The values must lie in 0 to 255, or they spill into the neighbouring channel.
  XSetForeground(display.get(), gc,
                 (static_cast<unsigned long>(r) << 16) | (static_cast<unsigned long>(g) << 8) |
                     static_cast<unsigned long>(b));
  XFillRectangle(display.get(), root, gc, x, y, width, height);
  XFreeGC(display.get(), gc);
  // Waits until the server has handled the drawing, so the picture is there when Fill returns.
  XSync(display.get(), False);
  return true;
}

// ---- ScreenMotion ----

ScreenMotion::ScreenMotion(XvfbScreen* screen, int width, int height)
    : thread_([this, display_name = screen->display(), width, height] {
        // The thread has its own connection, because an Xlib connection may not be shared between
        // threads without further setup. The display name was copied into the lambda, so the
        // screen object itself is not touched from here.
        DisplayPtr display(XOpenDisplay(display_name.c_str()));
        if (!display) return;
        Window root = DefaultRootWindow(display.get());
        GC gc = XCreateGC(display.get(), root, 0, nullptr);
        // Blocks of changing grey at changing places: content an encoder cannot predict.
        uint32_t seed = 12345;
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (int step = 0; running_; ++step) {
          // The number of blocks grows with the area: 96x96 gives 9216 / 4096 = 2 per step, and an
          // area under 4096 pixels draws none.
          for (int block = 0; block < width * height / 4096; ++block) {
            XSetForeground(display.get(), gc, (next() >> 8) & 0xffffff);
            // The shift drops the generator's low bits, which repeat after short periods. The
            // modulo keeps only the block's corner inside the area: a corner at 95 of 96 paints up
            // to pixel 110.
            XFillRectangle(display.get(), root, gc, (next() >> 8) % width, (next() >> 8) % height,
                           16, 16);
          }
          XSync(display.get(), False);
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        XFreeGC(display.get(), gc);
      }) {}

// The flag is read once per step, so the join normally waits about 100 ms at most. This must
// happen while the X server still runs: Xlib's default handling of a lost connection ends the
// whole process.
ScreenMotion::~ScreenMotion() {
  running_ = false;
  thread_.join();
}

// ---- TestMainWindow ----

void TestMainWindow::Add(std::string what) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The time is taken under the lock, so the events stay in time order even when several threads
    // add them.
    events_.push_back({Clock::now(), std::move(what)});
  }
  changed_.notify_all();
}

// Returns a copy of the first event at or after index from whose text starts with the prefix, or
// nothing on timeout. Pass an earlier EventCount() as from to ignore what had already happened.
std::optional<TestMainWindow::Event> TestMainWindow::WaitFor(const std::string& prefix,
                                                             milliseconds timeout, size_t from) {
  std::unique_lock<std::mutex> lock(mutex_);
  std::optional<Event> found;
  // The predicate runs before the first wait, so events already recorded count, and a zero timeout
  // simply looks at the present list.
  changed_.wait_for(lock, timeout, [&] {
    for (size_t i = from; i < events_.size(); ++i) {
      if (events_[i].what.rfind(prefix, 0) == 0) {
        found = events_[i];
        return true;
      }
    }
    return false;
  });
  return found;
}

std::vector<TestMainWindow::Event> TestMainWindow::Events() {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

size_t TestMainWindow::EventCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_.size();
}

// Records the text and answers 0 at once, so a message box does not hold up the engine as a real
// dialog would.
int TestMainWindow::ShowMessage(const std::wstring&, const std::wstring& text, int, bool,
                                const MsgBoxButton*) {
  std::string utf8;
  for (wchar_t c : text) {
    char buffer[8] = {};
    // The converter writes no terminating zero, so the returned length decides how many bytes are
    // appended. One wchar_t is taken as one code point, as on Linux.
    gint length = g_unichar_to_utf8(static_cast<gunichar>(c), buffer);
    utf8.append(buffer, length);
  }
  Add("box " + utf8);
  return 0;
}

void TestMainWindow::OnDeviceFound(const std::string& guid, bool is_new, bool) {
  if (is_new) Add("found " + guid);
}

// The callback runs later as a task on the UI thread, not inside this call. The poster must have
// been set before the controller can get here; Loop does that before it creates the controller.
bool TestMainWindow::QueueUIThreadCallback(int msg_id, void* data) {
  post_([this, msg_id, data] { callback_->UIThreadCallback(msg_id, data); });
  return true;
}

// ---- EngineHost ----

std::unique_ptr<EngineHost> EngineHost::Start(const testsupport::NetnsPair& pair,
                                              testsupport::NetnsPair::Side side,
                                              std::string* error) {
  std::unique_ptr<EngineHost> host(new EngineHost());
  // The thread uses the pair only to enter the namespace, before it reports ready or failed.
  // Waiting below for that report keeps the reference valid.
  host->thread_ = std::thread([raw = host.get(), &pair, side] { raw->Loop(&pair, side); });
  std::unique_lock<std::mutex> lock(host->mutex_);
  host->started_.wait(lock, [&] { return host->ready_ || host->failed_; });
  if (host->failed_) {
    lock.unlock();
    // Joined here so that the destructor finds no joinable thread and does not try to quit a loop
    // that was never published.
    host->thread_.join();
    *error = "the engine did not start";
    return nullptr;
  }
  return host;
}

// The wait covers all events from the first one, so a receiver found earlier also counts.
bool EngineHost::FindReceiver() {
  RunOnUi([](Conductor& conductor) { conductor.StartSearch(); });
  return window_.WaitFor(std::string("found ") + kReceiverGuid, std::chrono::seconds(15))
      .has_value();
}

// Body of the UI thread: sets up, reports the outcome to Start, runs the loop until the destructor
// quits it, then takes everything down on the same thread.
void EngineHost::Loop(const testsupport::NetnsPair* pair, testsupport::NetnsPair::Side side) {
  auto fail = [this] {
    std::lock_guard<std::mutex> lock(mutex_);
    failed_ = true;
    started_.notify_all();
  };
  // Comes first because a namespace belongs to a thread and is inherited by the threads it
  // creates; sockets and threads made earlier would stay outside.
  if (!pair->EnterOnThisThread(side)) return fail();
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  std::unique_ptr<rtc::Thread> ui = rtc::Thread::WrapCurrent();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  rtc::Thread* ui_thread = ui.get();
  window_.set_post([ui_thread](std::function<void()> task) { ui_thread->PostTask(task); });
  {
    // The controller holds a plain pointer to the manager, so the manager is declared in this
    // block and goes only after the controller and the thread's queue have been released.
    auto manager = std::make_unique<GroupTalkManager>();
    conductor_ = new rtc::RefCountedObject<Conductor>(manager.get(), &window_);
    if (!conductor_->InitializePeerConnectionFactory()) {
      conductor_ = nullptr;
      ui.reset();
      fail();
    } else {
      {
        // The loop and context are stored before ready_ under the same mutex, so once Start has
        // seen ready_, its caller sees them and the controller too.
        std::lock_guard<std::mutex> lock(mutex_);
        loop_ = loop;
        context_ = context;
        ready_ = true;
      }
      started_.notify_all();
      g_main_loop_run(loop);
      conductor_->Close();
      // Runs what closing has posted, without blocking, until nothing is ready, while the
      // controller still exists.
      while (g_main_context_iteration(context, FALSE)) {
      }
      conductor_ = nullptr;
      // Posted tasks still hold the controller; they go with the thread's queue.
      ui.reset();
    }
  }
  g_main_loop_unref(loop);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
}

// Runs fn on the UI thread and returns when it has finished. There is no time limit, so a stuck UI
// thread blocks the caller too; RunOnUiWithin is for that case.
void EngineHost::RunOnUi(const std::function<void(Conductor&)>& fn) {
  std::promise<void> done;
  GMainContext* context = context_;
  struct Call {
    const std::function<void(Conductor&)>* fn;
    Conductor* conductor;
    std::promise<void>* done;
  };
  // The call may live on this stack only because the wait below outlasts its use on the UI thread.
  Call call{&fn, conductor_.get(), &done};
  g_main_context_invoke(
      context,
      [](gpointer data) -> gboolean {
        auto* call = static_cast<Call*>(data);
        (*call->fn)(*call->conductor);
        call->done->set_value();
        return G_SOURCE_REMOVE;
      },
      &call);
  done.get_future().wait();
}

// Returns false if fn has not finished in time, but does not cancel it: fn may still run later, so
// whatever it captures must live long enough. A timeout of 0 ms posts it without really waiting.
bool EngineHost::RunOnUiWithin(std::function<void(Conductor&)> fn,
                               std::chrono::milliseconds timeout) {
  struct Call {
    std::function<void(Conductor&)> fn;
    rtc::scoped_refptr<Conductor> conductor;
    std::promise<void> done;
  };
  // Shared between caller and UI thread, since either may be done with it first; it also holds a
  // reference to the controller.
  auto call = std::make_shared<Call>();
  call->fn = std::move(fn);
  call->conductor = conductor_;
  std::future<void> done = call->done.get_future();
  g_main_context_invoke_full(
      context_, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto& call = *static_cast<std::shared_ptr<Call>*>(data);
        call->fn(*call->conductor);
        call->done.set_value();
        return G_SOURCE_REMOVE;
      },
      new std::shared_ptr<Call>(call),
      [](gpointer data) { delete static_cast<std::shared_ptr<Call>*>(data); });
  return done.wait_for(timeout) == std::future_status::ready;
}

// Disconnects from a separate thread, neither the UI thread nor the caller's. The join covers just
// that call; tests wait for the "ended" event to know the share is over.
void EngineHost::Stop() {
  Conductor* conductor = conductor_.get();
  std::thread stop([conductor] { conductor->DisconnectFromCurrentPeer(); });
  stop.join();
}

EngineHost::~EngineHost() {
  if (thread_.joinable()) {
    GMainLoop* loop = loop_;
    // The quit is queued on the context instead of called from here. Called directly before
    // g_main_loop_run had begun, it would be lost, and the join would wait for ever.
    g_main_context_invoke(
        context_,
        [](gpointer data) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(data));
          return G_SOURCE_REMOVE;
        },
        loop);
    thread_.join();
  }
}

// ---- ReceiverProcess ----

std::unique_ptr<ReceiverProcess> ReceiverProcess::Start(const testsupport::NetnsPair& pair,
                                                        testsupport::NetnsPair::Side side,
                                                        const std::string& bind_ip,
                                                        const std::vector<std::string>& options,
                                                        std::string* error) {
  std::unique_ptr<ReceiverProcess> receiver(new ReceiverProcess());
  char folder[] = "/tmp/share-e2e-XXXXXX";
  if (!mkdtemp(folder)) {
    *error = "mkdtemp failed";
    return nullptr;
  }
  receiver->folder_ = folder;
  receiver->log_path_ = receiver->folder_ + "/datagrams.jsonl";
  receiver->status_path_ = receiver->folder_ + "/status.json";
  receiver->frame_path_ = receiver->folder_ + "/frame.png";
  std::vector<std::string> argv = {SHARE_RECEIVER_PATH,
                                   "--bind-ip",
                                   bind_ip,
                                   "--log",
                                   receiver->log_path_,
                                   "--status",
                                   receiver->status_path_,
                                   "--frame-png",
                                   receiver->frame_path_};
  argv.insert(argv.end(), options.begin(), options.end());
  receiver->process_ = pair.Spawn(side, argv, error);
  if (!receiver->process_) return nullptr;
  // The process counts as started once its log has a "start" record. On failure the receiver's
  // destructor stops the process and removes the folder.
  if (!receiver->WaitForRecord("start", "", milliseconds(10000))) {
    *error = "share-receiver did not start";
    return nullptr;
  }
  return receiver;
}

ReceiverProcess::~ReceiverProcess() {
  // The process is stopped before its folder is removed, so it does not write there during the
  // removal.
  if (process_) process_->Terminate();
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

// A missing or half-written file gives a Status with its initial values, so polling callers just
// read again.
ReceiverProcess::Status ReceiverProcess::ReadStatus() const {
  Status status;
  std::optional<Json::Value> value = ParseJsonText(ReadFile(status_path_));
  if (!value || !value->isObject()) return status;
  status.frames = ReadIntField(*value, "frames");
  status.sessions = ReadIntField(*value, "sessions");
  status.first_frame_ms = (*value)["first_frame_ms"].asInt64();
  status.width = ReadIntField(*value, "width");
  status.height = ReadIntField(*value, "height");
  status.key_frame_requests = ReadIntField(*value, "key_frame_requests");
  status.packets_lost = ReadIntField(*value, "packets_lost");
  status.packets_recovered = ReadIntField(*value, "packets_recovered");
  status.pictures_changed = ReadIntField(*value, "pictures_changed");
  status.key_frames = ReadIntField(*value, "key_frames");
  status.packets_resent = ReadIntField(*value, "packets_resent");
  for (const Json::Value& sample : (*value)["samples"]) {
    std::vector<int> yuv;
    for (const Json::Value& part : sample) yuv.push_back(part.asInt());
    status.samples.push_back(yuv);
  }
  return status;
}

// Reads the whole log anew, one JSON object per line. A last line still being written does not
// parse and is skipped, then appears in a later read; the size of one result thus serves as the
// from index of a later wait.
std::vector<ReceiverProcess::Record> ReceiverProcess::ReadLog() const {
  std::vector<Record> records;
  std::ifstream in(log_path_);
  std::string line;
  double start_ms = 0;  // the log's zero on the steady clock
  while (std::getline(in, line)) {
    std::optional<Json::Value> value = ParseJsonText(line);
    if (!value || !value->isObject()) continue;
    Record record;
    record.time_ms = (*value)["time_ms"].asDouble();
    record.dir = ReadTextField(*value, "dir");
    if (record.dir == "start") start_ms = (*value)["steady_ms"].asDouble();
    // Record times count from the log's start, so the start record's steady time is added: 50000
    // ms there and a time_ms of 2000 give 52000 ms, comparable with the engine's event times.
    record.at = Clock::time_point(std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(start_ms + record.time_ms)));
    record.cmd = ReadTextField(*value, "cmd");
    record.msgid = ReadTextField(*value, "msgid");
    record.sid = ReadTextField(*value, "sid");
    records.push_back(record);
  }
  return records;
}

// Returns the last status read, whether or not the condition was met, so the caller must check it
// again.
ReceiverProcess::Status ReceiverProcess::WaitForStatus(
    const std::function<bool(const Status&)>& done, milliseconds timeout, milliseconds step) const {
  Status status;
  Poll(
      [&] {
        status = ReadStatus();
        return done(status);
      },
      timeout, step);
  return status;
}

void ReceiverProcess::ToggleStorm() { kill(process_->pid(), SIGUSR2); }

std::string ReceiverProcess::SaveFrame(milliseconds timeout) {
  std::error_code ignored;
  // The old picture goes first, so that a file found afterwards must come from this request. The
  // returned path lasts until the next SaveFrame or the receiver's end.
  fs::remove(frame_path_, ignored);
  kill(process_->pid(), SIGUSR1);
  bool saved = Poll([&] { return fs::exists(frame_path_) && fs::file_size(frame_path_) > 0; },
                    timeout, milliseconds(100));
  // Let the writer finish the file it has begun.
  std::this_thread::sleep_for(milliseconds(300));
  return saved ? frame_path_ : std::string();
}

// Finds the first record at or after index from with this direction; an empty cmd matches any
// command. Nothing is returned on timeout.
std::optional<ReceiverProcess::Record> ReceiverProcess::WaitForRecord(const std::string& dir,
                                                                      const std::string& cmd,
                                                                      milliseconds timeout,
                                                                      size_t from) const {
  std::optional<Record> found;
  Poll(
      [&] {
        std::vector<Record> records = ReadLog();
        for (size_t i = from; i < records.size(); ++i) {
          if (records[i].dir == dir && (cmd.empty() || records[i].cmd == cmd)) {
            found = records[i];
            return true;
          }
        }
        return false;
      },
      timeout, milliseconds(100));
  return found;
}

// ---- Helpers ----

void YuvToRgb(int y, int u, int v, int* r, int* g, int* b) {
  // Limited-range video: luma 16 is black and 235 is white, while chroma is centred on 128. With
  // 235, 128, 128, c is about 254.9 and all three channels become 254, as the cast cuts off the
  // fraction.
  double c = 1.164 * (y - 16);
  double d = u - 128;
  double e = v - 128;
  *r = std::clamp(static_cast<int>(c + 1.596 * e), 0, 255);
  *g = std::clamp(static_cast<int>(c - 0.392 * d - 0.813 * e), 0, 255);
  *b = std::clamp(static_cast<int>(c + 2.017 * d), 0, 255);
}

// Each channel is compared by itself, bounds included: with a tolerance of 60, a red of 170 still
// matches 230, but 169 does not.
bool Near(int r1, int g1, int b1, int r2, int g2, int b2, int tolerance) {
  return std::abs(r1 - r2) <= tolerance && std::abs(g1 - g2) <= tolerance &&
         std::abs(b1 - b2) <= tolerance;
}

// The size is filled in as soon as the file loads, even if the point lies outside and false is
// returned; the colours are set only on success.
bool PngPixel(const std::string& path, int x, int y, int* r, int* g, int* b, int* width,
              int* height) {
  std::unique_ptr<GdkPixbuf, PixbufUnref> pixbuf(gdk_pixbuf_new_from_file(path.c_str(), nullptr));
  if (!pixbuf) return false;
  *width = gdk_pixbuf_get_width(pixbuf.get());
  *height = gdk_pixbuf_get_height(pixbuf.get());
  if (x < 0 || y < 0 || x >= *width || y >= *height) return false;
  // Rows may be padded and pixels may carry alpha, so both steps come from the pixbuf. With 3
  // channels and a stride of 3840, the point (10, 2) is at byte 7710.
  const guchar* pixel = gdk_pixbuf_get_pixels(pixbuf.get()) +
                        y * gdk_pixbuf_get_rowstride(pixbuf.get()) +
                        x * gdk_pixbuf_get_n_channels(pixbuf.get());
  *r = pixel[0];
  *g = pixel[1];
  *b = pixel[2];
  return true;
}

// An empty string means the tests can run; otherwise the fixture skips them with this text.
std::string ShareUnavailableReason() {
  std::string reason = testsupport::NetnsUnavailableReason();
  if (!reason.empty()) return "network namespaces: " + reason;
  if (access(SHARE_RECEIVER_PATH, X_OK) != 0) return "share-receiver is not built";
  if (access(kXvfb, X_OK) != 0) return "Xvfb is not installed";
  return "";
}

}  // namespace sharetest
