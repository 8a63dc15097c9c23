/*
 * Implements the engine interface and exports a factory function that creates it. The object owns
 * the manager, the controller and the capture control and forwards calls to them. Before
 * CreateController runs, calls that need the controller do nothing or return an empty result.
 */
#include <string_view>

#include "app/engine/conductor.h"
#include "app/engine/group_talk_manager.h"
#include "app/engine/last_capturer_control.h"
#include "app/engine/projection_engine.h"
#include "webrtc/base/ref_count.h"
#include "webrtc/gst_log_route.h"

namespace {

class LoadedEngine final : public ProjectionEngine {
 public:
  // Members are destroyed in reverse order, which would release conductor_ ahead of manager_;
  // calling Stop here ends the manager first. It may follow an earlier Stop, so both of its steps
  // must tolerate repetition.
  ~LoadedEngine() override { Stop(); }

  void RouteMediaLog() override { RouteGStreamerLogToRtcLog(); }

  MainWndCallback* CreateController(MainWindow* window) override {
    conductor_ = new rtc::RefCountedObject<Conductor>(&manager_, window);
    return conductor_.get();
  }

  MainWndCallback* controller() override { return conductor_.get(); }

  void InitializePeerConnectionFactory() override {
    if (conductor_ != nullptr) conductor_->InitializePeerConnectionFactory();
  }

  std::string CurrentGuid() const override {
    return conductor_ != nullptr ? conductor_->current_guid() : std::string();
  }

  void Stop() override {
    manager_.Stop();
    conductor_ = nullptr;
  }

  bool IsCapturing() override { return capture_.IsCapturing(); }
  void StopCapturing(std::chrono::milliseconds bound) override { capture_.StopCapturing(bound); }

 private:
  GroupTalkManager manager_;
  rtc::scoped_refptr<Conductor> conductor_;
  LastCapturerControl capture_;
};

}  // namespace

// C linkage keeps the symbol name unmangled, so a lookup by plain text finds it. Nothing here
// keeps the pointer, so deleting the object is up to the caller.
extern "C" __attribute__((visibility("default"))) ProjectionEngine* CreateProjectionEngine() {
  return new LoadedEngine();
}

// The shell finds the entry point by the name it shares with this file.
static_assert(std::string_view(kCreateProjectionEngineName) == "CreateProjectionEngine");
