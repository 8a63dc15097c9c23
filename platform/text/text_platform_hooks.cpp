/*
 * Keeps one process-wide table of the key-state, cursor and clipboard hooks used by the text
 * engine, filled with defaults on first use. Installing hooks overwrites that same table member by
 * member, so a reference obtained earlier from the getter shows the new values too.
 */
#include "platform/text/text_platform_hooks.h"

#include "platform/win/window_input.h"

namespace rtx {
namespace {

short WindowKeyState(int key) { return GetKeyState(key); }

HCURSOR StandardCursor(TextCursor cursor) {
  switch (cursor) {
    case TextCursor::kArrow:
      return LoadCursorW(nullptr, IDC_ARROW);
    case TextCursor::kHand:
      return LoadCursorW(nullptr, IDC_HAND);
    case TextCursor::kIBeam:
      break;
  }
  return LoadCursorW(nullptr, IDC_IBEAM);
}

// Plain text is all this holds: data objects are refused, and Peek has none to give.
class ProcessClipboard : public TextClipboard {
 public:
  bool SetData(IDataObject*) override { return false; }
  bool SetText(const std::wstring& text) override {
    text_ = text;
    return true;
  }
  bool GetText(std::wstring* text) override {
    *text = text_;
    // Empty text counts as nothing to paste, though the caller's string is still overwritten.
    return !text_.empty();
  }
  IDataObject* Peek() override { return nullptr; }

 private:
  std::wstring text_;
};

TextPlatformHooks& Hooks() {
  static ProcessClipboard clipboard;
  static TextPlatformHooks hooks{WindowKeyState, StandardCursor, &clipboard};
  return hooks;
}

}  // namespace

void SetTextPlatformHooks(const TextPlatformHooks& hooks) {
  static ProcessClipboard clipboard;
  TextPlatformHooks& h = Hooks();
  h.key_state = hooks.key_state ? hooks.key_state : WindowKeyState;
  h.cursor = hooks.cursor ? hooks.cursor : StandardCursor;
  h.clipboard = hooks.clipboard ? hooks.clipboard : &clipboard;
}

const TextPlatformHooks& GetTextPlatformHooks() { return Hooks(); }

}  // namespace rtx
