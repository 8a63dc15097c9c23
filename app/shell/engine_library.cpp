#include "app/shell/engine_library.h"

#include "uilib/base/files.h"
#include "uilib/base/text_convert.h"

EngineLibrary::EngineLibrary(std::string folder) {
  if (folder.empty()) folder = WideToUtf8(GetModuleFolder());
  if (!folder.empty() && folder.back() != '/') folder += '/';
  loader_ = std::thread(
      [this, path = folder + kFileName] { library_ = CodeLibrary::LoadPinned(path, &error_); });
}

EngineLibrary::~EngineLibrary() { Wait(); }

void EngineLibrary::Wait() {
  if (loader_.joinable()) loader_.join();
}

std::unique_ptr<ProjectionEngine> EngineLibrary::CreateEngine() {
  Wait();
  if (!library_) return nullptr;
  auto* create = library_->Find<CreateProjectionEngineFunction>(kCreateProjectionEngineName);
  if (create == nullptr) {
    error_ = std::string("the engine library has no ") + kCreateProjectionEngineName;
    return nullptr;
  }
  return std::unique_ptr<ProjectionEngine>(create());
}
