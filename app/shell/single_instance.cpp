#include "app/shell/single_instance.h"

#include <memory>

#include "platform/shell/activation_socket.h"
#include "platform/shell/instance_lock.h"
#include "platform/shell/private_runtime_folder.h"
#include "platform/shell/user_name.h"
#include "uilib/base/text_convert.h"
#include "webrtc/base/logging.h"

namespace {

constexpr char kFolderName[] = "OrvaneTessaro";
constexpr char kLockName[] = "OrvaneTessaro_Mutex_HANDLE";
constexpr wchar_t kEventPrefix[] = L"TE_MAINUI-";

std::string InFolder(const std::string& name) {
  const std::string folder = PrivateRuntimeFolder(kFolderName);
  return folder.empty() ? std::string() : folder + "/" + name;
}

}  // namespace

std::wstring GetInstanceEventName() {
  wchar_t name[256] = {};
  uint32_t size = 256;
  if (!GetUserNameW(name, &size)) name[0] = L'\0';
  return kEventPrefix + std::wstring(name);
}

std::string GetInstanceLockPath() { return InFolder(kLockName); }

std::string GetInstanceSocketPath() {
  const std::string name = WideToUtf8(GetInstanceEventName());
  // A user name is one path element; one with a '/' would name another folder.
  if (name.find('/') != std::string::npos) return {};
  return InFolder(name);
}

bool CheckSingleInstance() {
  const std::string lock_path = GetInstanceLockPath();
  if (lock_path.empty()) return false;
  // Kept until the process ends, like the first instance's mutex.
  static std::unique_ptr<InstanceLock> lock;
  lock = std::make_unique<InstanceLock>(lock_path);
  if (lock->replaced_foreign())
    RTC_LOG(LS_WARNING) << "a lock file not of this user stood at " << lock_path << "; replaced";
  if (lock->result() != InstanceLock::Result::kHeldElsewhere) return false;
  lock.reset();
  // The first instance may still be starting and not listen yet; it runs all the same.
  SendActivation(GetInstanceSocketPath());
  return true;
}
