/*
 * Owns the manager and the controller and forwards the program's calls to them. The constructor
 * makes the manager, and CreateController then builds the controller over it.
 */
#include "app/engine/projection_engine.h"

#include "app/engine/conductor.h"
#include "app/engine/group_talk_manager.h"
#include "webrtc/gst_log_route.h"

ProjectionEngine::ProjectionEngine() : manager_(std::make_unique<GroupTalkManager>()) {}

// Defined here because deleting the manager needs its full type, which the header only
// forward-declares.
ProjectionEngine::~ProjectionEngine() { Stop(); }

void ProjectionEngine::RouteMediaLog() { RouteGStreamerLogToRtcLog(); }

MainWndCallback* ProjectionEngine::CreateController(MainWindow* window) {
  conductor_ = new rtc::RefCountedObject<Conductor>(manager_.get(), window);
  return conductor_.get();
}

MainWndCallback* ProjectionEngine::controller() { return conductor_.get(); }

void ProjectionEngine::InitializePeerConnectionFactory() {
  if (conductor_ != nullptr) conductor_->InitializePeerConnectionFactory();
}

std::string ProjectionEngine::CurrentGuid() const {
  return conductor_ != nullptr ? conductor_->current_guid() : std::string();
}

void ProjectionEngine::Stop() {
  manager_->Stop();
  conductor_ = nullptr;
}

// The request must come before the manager's stop, which sends it. Unlike Stop, this keeps
// conductor_.
void ProjectionEngine::EndShareWithoutUi() {
  if (conductor_ != nullptr) conductor_->SendEndRequestNow();
  manager_->Stop();
}
