#pragma once

#include <functional>
#include <optional>
#include <string>

// Why a session ended; carried as the data of UI-thread message PEER_CONNECTION_CLOSED.
enum SessionEndReason : int {
  kReasonUnknownDevice = 1,          // share request for a device not in the table
  kReasonDeviceBusy = 2,             // reply "busy", busyReason other than "2"
  kReasonDeviceForbidden = 3,        // reply "busy", busyReason "2"
  kReasonDeviceClosed = 4,           // device ended with Reason 1
  kReasonDeviceRefused = 5,          // device ended with Reason 3
  kReasonTakenOver = 6,              // device ended with Reason 2
  kReasonNoAnswer = 7,               // device silent for over 15 s during a first request
  kReasonConnectionLost = 8,         // data of CONNECTION_LOST; never a session end
  kReasonFactoryFailed = 9,          // peer-connection factory could not be made
  kReasonPeerConnectionFailed = 10,  // peer connection could not be made
  kReasonInvalidSession = 11,        // device sent "InvalideSession"
  kReasonStopped = 12,               // user stop, or the device's "ScreenSharedEndRS"
  kReasonRetryTooSoon = 13,          // never posted: a retry that soon is skipped instead
};

// The message box a reason shows.
struct FailureMessage {
  std::wstring title;
  std::wstring text;
  int kind = 0;  // 1 with a title, 0 without
};

// Looks a language key ("ZAL_...") up; the program passes the language table's GetText.
using LanguageLookup = std::function<std::wstring(const std::wstring& key)>;

// The box for a reason, with texts from the language table; nullopt for reasons that end
// silently or are unknown.
std::optional<FailureMessage> FailureMessageFor(int reason, const LanguageLookup& texts);

// The device's end "Reason" (1 closed, 2 taken over, 3 refused) as a session end reason; nullopt
// for any other value, which ends nothing.
std::optional<SessionEndReason> ReasonForDeviceEnd(int device_reason);
