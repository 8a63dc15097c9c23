/*
 * Checks the rules that rewrite an IPv4 address while it is being entered, and the clean-up of a
 * confirmed one. A helper plays the edit control: it turns keys, pastes and backspaces into a full
 * new text with a caret, hands that to ApplyAddressChange and keeps the field and state that come
 * back for the next edit. The order of edits therefore matters, and each check starts from a fresh
 * field or state.
 */
#include "app/shell/address_field_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A field the checks run on, typed into and pasted into as a user would.
class FieldUnderTest {
 public:
  // Replaces the selection with text in one change (a paste, or one typed character).
  void Insert(const std::wstring& text) {
    std::wstring now = field_.text;
    now.replace(field_.selection_start, field_.selection_end - field_.selection_start, text);
    // The caret lands after the inserted text, measured from the start of the replaced selection:
    // "168" put in at 4 gives 7, before the rules run.
    const int caret = field_.selection_start + static_cast<int>(text.size());
    Change(AddressFieldText{now, caret, caret});
  }
  void Type(const std::wstring& keys) {
    // Each key is a change of its own, so the rules run between keys. Typing "192.2" gives "192."
    // at the third key, then the typed dot makes "192..", which collapses to "192." before the 2
    // arrives.
    for (wchar_t key : keys) Insert(std::wstring(1, key));
  }
  void Backspace() {
    if (field_.selection_start == 0) return;
    std::wstring now = field_.text;
    now.erase(field_.selection_start - 1, 1);
    const int caret = field_.selection_start - 1;
    Change(AddressFieldText{now, caret, caret});
  }
  // Runs one edit through the rules. state_ is carried from edit to edit, so the hint and confirm
  // left by one edit are what the next starts from.
  void Change(AddressFieldText edited) {
    const AddressChangeOutcome outcome = ApplyAddressChange(state_, edited);
    field_ = outcome.field;
    // When the rules neither rewrote the text nor set a selection, the caret stays where the edit
    // put it; otherwise the outcome's own selection counts.
    if (!outcome.selection_set && !outcome.rewritten) {
      field_.selection_start = edited.selection_start;
      field_.selection_end = edited.selection_end;
    }
    last_ = outcome;
  }

  const std::wstring& text() const { return field_.text; }
  int caret() const { return field_.selection_start; }
  const AddressFieldState& state() const { return state_; }
  const AddressChangeOutcome& last() const { return last_; }

 private:
  AddressFieldState state_;
  AddressFieldText field_;
  AddressChangeOutcome last_;
};

struct InputCase {
  const char* what;
  const wchar_t* typed;   // typed key by key
  const wchar_t* pasted;  // then pasted in one change
  const wchar_t* text;
  bool hint;
  const wchar_t* hint_text;  // when hint
  bool confirm;
};

// clang-format off
const InputCase kInputCases[] = {
  {"three digits get their dot",        L"192",           L"",               L"192.",          false, L"", false},
  {"zero first octet",                  L"0",             L"",               L"223.",          true,  kHintFirstOctet, false},
  {"first octet above 223",             L"300",           L"",               L"223.",          true,  kHintFirstOctet, false},
  {"second octet 256",                  L"192.256",       L"",               L"192.255.",      true,  kHintOtherOctet, false},
  {"third octet 999",                   L"10.1.999",      L"",               L"10.1.255.",     true,  kHintOtherOctet, false},
  {"fourth octet 0 becomes 255",        L"192.168.1.0",   L"",               L"192.168.1.255", true,  kHintOtherOctet, true},
  {"fourth dot goes",                   L"192.168.1.1.",  L"",               L"192.168.1.1",   false, L"", true},
  {"letter typed goes",                 L"19x2",          L"",               L"192.",          false, L"", false},
  {"whole valid address",               L"10.0.0.5",      L"",               L"10.0.0.5",      false, L"", true},
  {"leading space pasted",              L"",              L" 192.168.1.1",   L"192.168.1.1",   false, L"", true},
  {"a1b pasted",                        L"",              L"a1b",            L"1",             false, L"", false},
  {"port pasted overflows octet",       L"",              L"10.0.0.5:8080",  L"10.0.0.255",    true,  kHintOtherOctet, true},
  {"short port pasted joins octet",     L"",              L"10.0.0.5:8",     L"10.0.0.58",     false, L"", true},
  {"leading zeros kept while typing",   L"192.008.000.1", L"",               L"192.008.000.1", false, L"", true},
  {"leading dot leaves three octets",   L".1.2.3",        L"",               L".1.2.3",        false, L"", false},
  {"two dots at the end collapse",      L"12..",          L"",               L"12.",           false, L"", false},
  {"digit run beyond 32 bits",          L"",              L"1.2.3.99999999999", L"1.2.3.255",  true,  kHintOtherOctet, true},
  {"leading-zero octet over 3 cut",     L"",              L"1.0123.4.5",     L"1.012.4.5",     false, L"", true},
};
// clang-format on

TEST(AddressFieldRules, InputsAreRewrittenAsTheFieldAllows) {
  for (const InputCase& c : kInputCases) {
    SCOPED_TRACE(c.what);
    FieldUnderTest field;
    field.Type(c.typed);
    // An empty paste is skipped, since inserting nothing would still run the rules once more on
    // the finished text.
    if (*c.pasted) field.Insert(c.pasted);
    EXPECT_EQ(field.text(), c.text);
    EXPECT_EQ(field.state().hint_visible, c.hint);
    if (c.hint) {
      EXPECT_EQ(field.state().hint_text, c.hint_text);
    }
    EXPECT_EQ(field.state().confirm_enabled, c.confirm);
  }
}

TEST(AddressFieldRules, CaretFollowsTheAddedDot) {
  FieldUnderTest field;
  field.Type(L"192");
  // Three characters were typed, yet the caret is at 4, behind the added dot. Were it left at 3,
  // the next digits would go in before the dot.
  EXPECT_EQ(field.caret(), 4);
  field.Type(L"168");
  EXPECT_EQ(field.text(), L"192.168.");
  EXPECT_EQ(field.caret(), 8);
}

TEST(AddressFieldRules, HintGoesOnceTheNextOctetIsTyped) {
  FieldUnderTest field;
  field.Type(L"192.300");
  ASSERT_TRUE(field.state().hint_visible);
  // The field now holds "192.255.", so this digit opens the third octet and is the edit that must
  // clear the hint.
  field.Type(L"1");
  EXPECT_EQ(field.text(), L"192.255.1");
  EXPECT_FALSE(field.state().hint_visible);
}

TEST(AddressFieldRules, ConfirmFollowsTheOctetCount) {
  FieldUnderTest field;
  field.Type(L"10.0.0.5");
  ASSERT_TRUE(field.state().confirm_enabled);
  field.Backspace();
  field.Backspace();
  EXPECT_EQ(field.text(), L"10.0.0");
  EXPECT_FALSE(field.state().confirm_enabled);
}

TEST(AddressFieldRules, PlaceholderKeepsConfirmOffAndIsLeftAlone) {
  AddressFieldState state;
  // Set beforehand so that the false below can only come from the call.
  state.confirm_enabled = true;
  const AddressChangeOutcome outcome =
      ApplyAddressChange(state, AddressFieldText{kAddressPlaceholder, 0, 0});
  EXPECT_FALSE(outcome.rewritten);
  EXPECT_EQ(outcome.field.text, kAddressPlaceholder);
  EXPECT_FALSE(state.confirm_enabled);
}

// A clipboard full of junk is cut to the field's size and cleaned in one change: no deep
// nesting, and the work stays bounded by the field's size.
TEST(AddressFieldRules, HugePasteIsCutAndCleanedWithoutNesting) {
  struct Paste {
    const char* what;
    std::wstring text;
    const wchar_t* result;
  };
  const Paste pastes[] = {
      {"junk", std::wstring(4'000'000, L'x'), L""},
      {"junk then address", std::wstring(20, L'#') + L"10.1.2.3" + std::wstring(100000, L'#'),
       L"10.1.2.3"},
      {"digits", std::wstring(1'000'000, L'7'), L"223."},
  };
  for (const Paste& p : pastes) {
    SCOPED_TRACE(p.what);
    FieldUnderTest field;
    field.Insert(p.text);
    EXPECT_EQ(field.text(), p.result);
    // The log may grow with the field's limit but not with the paste, which is up to four million
    // characters here.
    EXPECT_LE(field.last().hint_log.size(), kAddressFieldLimit + 2);
  }
}

TEST(AddressFieldRules, ConfirmedAddressLosesLeadingZerosOfTheMiddleOctets) {
  // An octet of zeros keeps one: "000" becomes "0", not nothing, while "010" becomes "10".
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"192.008.000.1", L"192.8.0.1"},
      {L"10.0.0.5", L"10.0.0.5"},
      {L"10.00.010.255", L"10.0.10.255"},
  };
  for (const auto& [typed, confirmed] : cases) {
    EXPECT_EQ(NormaliseConfirmedAddress(typed), confirmed) << typed;
  }
}

}  // namespace
