#include "platform/text/text_platform_hooks.h"

namespace rtx {
namespace {

short NoKeyHeld(int) { return 0; }

// No cursor layer: the engine leaves the cursor alone.
::HCURSOR__* NoCursor(TextCursor) { return nullptr; }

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
  static TextPlatformHooks hooks{NoKeyHeld, NoCursor, &clipboard};
  return hooks;
}

}  // namespace

void SetTextPlatformHooks(const TextPlatformHooks& hooks) {
  static ProcessClipboard clipboard;
  TextPlatformHooks& h = Hooks();
  h.key_state = hooks.key_state ? hooks.key_state : NoKeyHeld;
  h.cursor = hooks.cursor ? hooks.cursor : NoCursor;
  h.clipboard = hooks.clipboard ? hooks.clipboard : &clipboard;
}

const TextPlatformHooks& GetTextPlatformHooks() { return Hooks(); }

}  // namespace rtx
