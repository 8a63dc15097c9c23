#pragma once

#include <string>

#include "app/engine/share_capture.h"

class MainWindow;
class MainWndCallback;

// The engine as the program holds it: the engine manager and the session controller, made in
// the engine's own library and ended in the order shut-down needs. UI thread unless marked.
class ProjectionEngine : public ShareCapture {
 public:
  // Stops the engine first when Stop() has not run.
  virtual ~ProjectionEngine() = default;

  // GStreamer's warnings and errors go to the program's log from now on. Any thread.
  virtual void RouteMediaLog() = 0;
  // Makes the session controller over the main window (it registers itself as the window's
  // observer and with the manager) and keeps the one counted reference to it. Once.
  virtual MainWndCallback* CreateController(MainWindow* window) = 0;
  // The controller made above, or null before.
  virtual MainWndCallback* controller() = 0;
  // Starts the manager's threads and the peer-connection factory; failures are handled inside.
  virtual void InitializePeerConnectionFactory() = 0;
  // The device of the running share; empty when none runs. Any thread.
  virtual std::string CurrentGuid() const = 0;
  // The manager's threads stop, then the controller is released, so no engine thread calls
  // a controller that is gone. The manager itself goes with this object.
  virtual void Stop() = 0;
};

// The engine library's one entry point, by this name: makes the engine manager; the caller owns
// the engine and keeps the library loaded while it lives.
inline constexpr char kCreateProjectionEngineName[] = "CreateProjectionEngine";
using CreateProjectionEngineFunction = ProjectionEngine*();
