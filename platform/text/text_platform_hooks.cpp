#include "platform/text/text_platform_hooks.h"

namespace rtx {
namespace {

short NoKeyHeld(int) { return 0; }

// Distinct non-null handles per kind, so that a host can tell them apart without a cursor layer.
::HCURSOR__* PlaceholderCursor(TextCursor cursor) {
  static char handles[3];
  return reinterpret_cast<::HCURSOR__*>(&handles[static_cast<int>(cursor)]);
}

class ProcessClipboard : public TextClipboard {
 public:
  bool SetData(IDataObject*) override { return false; }
  bool SetText(const std::wstring& text) override {
    text_ = text;
    return true;
  }
  bool GetText(std::wstring* text) override {
    *text = text_;
    return !text_.empty();
  }
  IDataObject* Peek() override { return nullptr; }

 private:
  std::wstring text_;
};

TextPlatformHooks& Hooks() {
  static ProcessClipboard clipboard;
  static TextPlatformHooks hooks{NoKeyHeld, PlaceholderCursor, &clipboard};
  return hooks;
}

}  // namespace

void SetTextPlatformHooks(const TextPlatformHooks& hooks) {
  static ProcessClipboard clipboard;
  TextPlatformHooks& h = Hooks();
  h.key_state = hooks.key_state ? hooks.key_state : NoKeyHeld;
  h.cursor = hooks.cursor ? hooks.cursor : PlaceholderCursor;
  h.clipboard = hooks.clipboard ? hooks.clipboard : &clipboard;
}

const TextPlatformHooks& GetTextPlatformHooks() { return Hooks(); }

}  // namespace rtx
