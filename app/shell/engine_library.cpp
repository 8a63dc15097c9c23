/*
 * Turns a folder into a live engine: loads the pinned library, finds its factory function and
 * calls it.
 */
#include "app/shell/engine_library.h"

#include "platform/win/code_library.h"
#include "uilib/base/files.h"
#include "uilib/base/text_convert.h"

std::unique_ptr<ProjectionEngine> LoadProjectionEngine(std::string folder, std::string* error) {
  if (folder.empty()) folder = WideToUtf8(GetModuleFolder());
  // The file name is appended as plain text, so "/opt/app" must first become "/opt/app/".
  if (!folder.empty() && folder.back() != '/') folder += '/';
  // Pinned: the engine's threads run the library's code until the process ends.
  std::unique_ptr<CodeLibrary> library =
      CodeLibrary::LoadPinned(folder + kEngineLibraryName, error);
  if (!library) return nullptr;
  auto* create = library->Find<CreateProjectionEngineFunction>(kCreateProjectionEngineName);
  if (create == nullptr) {
    *error = std::string("the engine's library has no ") + kCreateProjectionEngineName;
    return nullptr;
  }
  return std::unique_ptr<ProjectionEngine>(create());
}
