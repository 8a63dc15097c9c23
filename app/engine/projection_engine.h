#pragma once

#include <memory>
#include <string>

#include "app/engine/last_capturer_control.h"
#include "webrtc/base/ref_count.h"

class Conductor;
class GroupTalkManager;
class MainWindow;
class MainWndCallback;

// The engine as the program holds it: the engine manager and the session controller, ended in
// the order shut-down needs. UI thread unless marked.
class ProjectionEngine {
 public:
  ProjectionEngine();
  // Stops the engine first when Stop() has not run.
  ~ProjectionEngine();
  ProjectionEngine(const ProjectionEngine&) = delete;
  ProjectionEngine& operator=(const ProjectionEngine&) = delete;

  // GStreamer's warnings and errors go to the program's log from now on. Any thread.
  void RouteMediaLog();
  // Makes the session controller over the main window (it registers itself as the window's
  // observer and with the manager) and keeps the one counted reference to it. Once.
  MainWndCallback* CreateController(MainWindow* window);
  // The controller made above, or null before.
  MainWndCallback* controller();
  // Starts the manager's threads and the peer-connection factory; failures are handled inside.
  void InitializePeerConnectionFactory();
  // The device of the running share; empty when none runs. Any thread.
  std::string CurrentGuid() const;
  // The manager's threads stop, then the controller is released, so no engine thread calls
  // a controller that is gone. The manager itself goes with this object.
  void Stop();
  // Any thread, once the UI thread can run no more (the display is gone): the device of a
  // running share is told it has ended, and the manager's stop sends that before it returns.
  void EndShareWithoutUi();
  // The share's screen capture, as the main window stops it. Any thread.
  ShareCapture& capture() { return capture_; }

 private:
  std::unique_ptr<GroupTalkManager> manager_;
  rtc::scoped_refptr<Conductor> conductor_;
  LastCapturerControl capture_;
};
