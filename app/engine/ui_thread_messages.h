#pragma once

#include <cstdint>

// Thread and window message numbers through which the engine reaches the UI thread.
inline constexpr uint32_t WM_UI_THREAD_CALLBACK = 0x8001;  // thread message: wParam id, lParam data
inline constexpr uint32_t WM_DEVICE_FOUND = 0x8005;        // lParam: the guid's UTF-8 text
inline constexpr uint32_t WM_DEVICE_SESSION_ENDED = 0x8006;  // lParam: the guid's UTF-8 text
inline constexpr uint32_t WM_NETWORK_CHANGED = 0x8007;
inline constexpr uint32_t WM_SHOW_MAIN_WINDOW = 0x8008;   // handled, never sent
inline constexpr uint32_t WM_DEVICE_REMOVED = 0x8009;     // lParam: the guid's UTF-8 text
inline constexpr uint32_t WM_ACTIVATE_INSTANCE = 0x1401;  // thread message from the second start

// The ids carried by WM_UI_THREAD_CALLBACK, run by MainWndCallback::UIThreadCallback in posting
// order. The data column says what the lParam points to; the UI thread takes ownership.
enum UiThreadMessageId : int {
  PEER_CONNECTION_CLOSED = 2,  // new int: the reason code (SessionEndReason)
  PEER_CALL_ACCEPTED = 3,      // none
  SEND_MESSAGE_TO_PEER = 4,    // new PendingMessage, or none
  TRACK_ADDED = 5,             // a media track, one reference
  TRACK_REMOVED = 6,           // a media track, one reference
  SERVER_MESSAGE = 7,          // never posted
  CONNECTION_LOST = 8,         // new int holding 8
  CONNECTION_ESTABLISHED = 9,  // none
};
