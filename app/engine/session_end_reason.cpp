/*
 * Turns numeric end reasons into message boxes, and the device's own end codes into those reasons.
 * A device end passes through ReasonForDeviceEnd first, and its result can then be given to
 * FailureMessageFor. Both answer nullopt for values they don't list.
 */
#include "app/engine/session_end_reason.h"

namespace {

constexpr wchar_t kTitleKey[] = L"ZAL_TXT_BT_TITLE";

// Only the title is looked up here; text is shown as given. Untitled does the reverse and looks
// its text up by key.
FailureMessage Titled(const LanguageLookup& texts, const wchar_t* text) {
  return {texts(kTitleKey), text, 1};
}

FailureMessage Untitled(const LanguageLookup& texts, const wchar_t* key) {
  return {std::wstring(), texts(key), 0};
}

}  // namespace

std::optional<FailureMessage> FailureMessageFor(int reason, const LanguageLookup& texts) {
  switch (reason) {
    case kReasonUnknownDevice:
    case kReasonInvalidSession:
      return Titled(texts, L"无法投屏,请重试");
    case kReasonDeviceBusy:
      return Titled(texts, L"您投屏的设备正忙，请稍候");
    case kReasonDeviceForbidden:
      return Titled(texts, L"您投屏的设备被禁止共享，无法投屏");
    case kReasonNoAnswer:
      return Titled(texts, L"无法投屏，请重试");
    case kReasonDeviceClosed:
      return Untitled(texts, L"ZAL_TXT_HANDUP");
    case kReasonDeviceRefused:
      return Untitled(texts, L"ZAL_TXT_FORBID");
    case kReasonTakenOver:
      return Untitled(texts, L"ZAL_TXT_KICKOUT");
    // Reasons such as kReasonStopped and kReasonConnectionLost land here and show no box.
    default:
      return std::nullopt;
  }
}

// The two numberings differ: device code 2 becomes reason 6 and code 3 becomes reason 5, so a code
// must not be cast directly.
std::optional<SessionEndReason> ReasonForDeviceEnd(int device_reason) {
  switch (device_reason) {
    case 1:
      return kReasonDeviceClosed;
    case 2:
      return kReasonTakenOver;
    case 3:
      return kReasonDeviceRefused;
    default:
      return std::nullopt;
  }
}
