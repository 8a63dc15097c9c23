#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The checks of the add-device dialog's address field, apart from any window: every change of
// the field's text runs them; they keep digits and dots only, add a dot after a complete
// three-digit octet, rewrite an octet out of range to its maximum with a red hint, and enable
// the confirm button only while four valid octets stand.
//
// A rewrite of the field is itself a change that the checks see again (the field reports it
// like any other); those follow-up runs are carried out here, in a loop, so a long paste costs
// one pass per removed character and never deepens the stack.

inline constexpr wchar_t kAddressPlaceholder[] = L"输入终端IP地址";
inline constexpr wchar_t kHintFirstOctet[] = L"请输入1-223之间的值";
inline constexpr wchar_t kHintOtherOctet[] = L"请输入1-255之间的值";
// The most the field holds; a longer paste is cut here, as the field's width cut it where the
// field could not scroll.
inline constexpr size_t kAddressFieldLimit = 32;

// What the dialog keeps between changes.
struct AddressFieldState {
  std::wstring current;  // the text as the checks last read it
  std::wstring previous;
  bool hint_shown = false;
  bool last_octet_replaced = false;
  bool hint_visible = false;
  std::wstring hint_text = kHintFirstOctet;
  bool confirm_enabled = false;
};

// The field as a change left it.
struct AddressFieldText {
  std::wstring text;
  int selection_start = 0;
  int selection_end = 0;
};

struct AddressChangeOutcome {
  // The field after the checks (text and selection); rewritten is false when the checks left
  // the text as it was.
  AddressFieldText field;
  bool rewritten = false;
  bool selection_set = false;
  // One entry per run that reached the hint's display step: whether it showed the hint.
  std::vector<bool> hint_log;
};

// Runs the checks for one change of the field (and every rewrite they cause), updating state.
AddressChangeOutcome ApplyAddressChange(AddressFieldState& state, AddressFieldText field);

// The confirmed address: the octets joined by dots, the leading zeros of the second and third
// octets removed ("192.008.000.1" -> "192.8.0.1").
std::wstring NormaliseConfirmedAddress(const std::wstring& text);
