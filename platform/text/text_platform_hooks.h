#pragma once

// What the engine needs from the window layer besides its host: the key state (Shift, Ctrl)
// of the message being handled, the cursor handles it hands to TxSetCursor, and the clipboard.
// The defaults are the window layer's GetKeyState and standard cursors and a clipboard inside
// the process; tests (and a real clipboard) install their own.

#include "platform/text/text_ole.h"

#include <string>

namespace rtx {

enum class TextCursor { kIBeam, kArrow, kHand };

class TextClipboard {
 public:
  virtual ~TextClipboard() = default;
  // Puts a data object the rich edit made (copied as it stands) on the clipboard.
  virtual bool SetData(IDataObject* data) = 0;
  virtual bool SetText(const std::wstring& text) = 0;
  virtual bool GetText(std::wstring* text) = 0;
  // The clipboard's current data for QueryAcceptData, one reference for the caller; null when
  // there is none.
  virtual IDataObject* Peek() = 0;
};

struct TextPlatformHooks {
  short (*key_state)(int virtual_key) = nullptr;  // high bit set while held
  HCURSOR (*cursor)(TextCursor cursor) = nullptr;
  TextClipboard* clipboard = nullptr;
};

// Unset members fall back to the defaults. UI thread.
void SetTextPlatformHooks(const TextPlatformHooks& hooks);
const TextPlatformHooks& GetTextPlatformHooks();

}  // namespace rtx
