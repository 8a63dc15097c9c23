// Real keys and mouse on the demo window through XTest: typing, caret keys and selecting with the
// mouse reach the control as a user's would.

#include <string>
#include <vector>

#include "tests/uilib/richedit/demo/e2e/demo_fixture.h"

namespace {

using DemoInputTest = RichEditDemoTest;

// One step of input: UTF-8 text typed key by key, or one key by its keysym name.
struct Input {
  enum Kind { kType, kKey } kind;
  std::string what;
};

TEST_F(DemoInputTest, TypedTextAndEditingKeysChangeTheTextAtTheCaret) {
  const std::wstring base = L"First line\rSome selected words in the last line.";
  const LONG selected = static_cast<LONG>(base.find(L"selected words"));
  struct Case {
    const char* name;
    bool atSelection;  // else at the end of the text
    std::vector<Input> inputs;
    std::wstring expected;  // the text from the caret's start (the end) or the selection's on
  } cases[] = {
      {"letters", false, {{Input::kType, "Hello, 1+2"}}, L"Hello, 1+2"},
      {"backspace", false, {{Input::kType, "abc"}, {Input::kKey, "BackSpace"}}, L"ab"},
      {"return",
       false,
       {{Input::kType, "a"}, {Input::kKey, "Return"}, {Input::kType, "b"}},
       L"a\rb"},
      {"chinese", false, {{Input::kType, "你好"}}, L"你好"},
      {"replaces the selection", true, {{Input::kType, "X"}}, L"X in the last line."},
      {"delete after the caret",
       true,
       {{Input::kKey, "Left"}, {Input::kKey, "Delete"}},
       L"elected words in the last line."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    edit().SetText(base, false);
    const LONG start = c.atSelection ? selected : static_cast<LONG>(base.size());
    edit().SetSel(start, c.atSelection ? selected + 14 : start);
    const std::wstring expected = base.substr(0, start) + c.expected;
    for (const Input& input : c.inputs) {
      ASSERT_TRUE(input.kind == Input::kType ? test_input::Type(input.what)
                                             : test_input::Key(input.what));
    }
    EXPECT_TRUE(WaitFor([&] { return edit().GetText() == expected; }))
        << "text: " << Utf8(edit().GetText());
  }
}

TEST_F(DemoInputTest, CaretKeysMoveAndShiftExtendsTheSelection) {
  const LONG bold = content().bold.cpMin;  // "Bold" starts its line
  const LONG line = edit().LineFromChar(bold);
  const LONG lineEnd = bold + edit().LineLength(bold);
  struct Case {
    const char* name;
    LONG from;
    std::vector<std::string> held;
    std::string key;
    rtx::CHARRANGE expected;
  } cases[] = {
      {"right", bold, {}, "Right", {bold + 1, bold + 1}},
      {"left", bold + 2, {}, "Left", {bold + 1, bold + 1}},
      {"end", bold + 2, {}, "End", {lineEnd, lineEnd}},
      {"home", bold + 2, {}, "Home", {bold, bold}},
      {"shift right", bold, {"Shift_L"}, "Right", {bold, bold + 1}},
      {"shift end", bold, {"Shift_L"}, "End", {bold, lineEnd}},
      {"ctrl end", bold, {"Control_L"}, "End", {edit().GetTextLength(), edit().GetTextLength()}},
      {"ctrl home", bold, {"Control_L"}, "Home", {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    edit().SetSel(c.from, c.from);
    ASSERT_TRUE(test_input::KeyChord(c.held, c.key));
    EXPECT_TRUE(WaitFor([&] {
      const rtx::CHARRANGE now = Selection();
      return now.cpMin == c.expected.cpMin && now.cpMax == c.expected.cpMax;
    })) << "selection "
        << Selection().cpMin << "-" << Selection().cpMax;
  }
  // Down and Up change the line and come back to the same place.
  edit().SetSel(bold + 2, bold + 2);
  ASSERT_TRUE(test_input::Key("Down"));
  EXPECT_TRUE(WaitFor([&] { return edit().LineFromChar(Selection().cpMin) == line + 1; }));
  ASSERT_TRUE(test_input::Key("Up"));
  EXPECT_TRUE(WaitFor([&] { return Selection().cpMin == bold + 2; }));
}

TEST_F(DemoInputTest, MouseClickPlacesTheCaretAndADragSelects) {
  const rtx::CHARRANGE italic = content().italic;  // "italic", on one line
  const POINT inside = ScreenPointAt(italic.cpMin + 2, 1);
  ASSERT_TRUE(test_input::Click(inside.x, inside.y));
  EXPECT_TRUE(WaitFor([&] {
    const rtx::CHARRANGE now = Selection();
    return now.cpMin == italic.cpMin + 2 && now.cpMax == italic.cpMin + 2;
  })) << "selection "
      << Selection().cpMin << "-" << Selection().cpMax;

  // From just inside the first letter to just inside the end of the last one.
  const POINT from = ScreenPointAt(italic.cpMin, 1);
  const POINT to = ScreenPointAt(italic.cpMax, -1);
  ASSERT_TRUE(test_input::Drag(from.x, from.y, to.x, to.y));
  EXPECT_TRUE(WaitFor([&] { return edit().GetSelText() == L"italic"; }))
      << "selection " << Selection().cpMin << "-" << Selection().cpMax;
}

}  // namespace
