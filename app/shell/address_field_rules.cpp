/*
 * Settles one edit of the address field into a final text, caret, hint and confirm flag.
 * ApplyAddressChange builds an AddressChange, whose Run cuts overlong text and calls Change, which
 * repeats RunOnce until a run ends without a closing rewrite; a rewrite in mid-run is checked by a
 * nested Change before the run goes on. The caller's AddressFieldState links one change to the
 * next, so a field must keep passing the same one. NormaliseConfirmedAddress works apart from
 * this, on the text finally accepted.
 */
#include "app/shell/address_field_rules.h"

#include <algorithm>
#include <cstdint>

namespace {

// Rewrites inside a rewrite settle after two or three levels; deeper means a fault here.
constexpr int kMaxNesting = 8;

std::vector<std::wstring> SplitOctets(const std::wstring& text) {
  std::vector<std::wstring> octets;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t dot = text.find(L'.', start);
    const size_t end = dot == std::wstring::npos ? text.size() : dot;
    // Empty pieces are dropped, so "1..2" gives two octets and "192." gives one. The octet count
    // therefore says nothing about dots; callers test for a trailing dot separately.
    if (end > start) octets.push_back(text.substr(start, end - start));
    if (dot == std::wstring::npos) break;
    start = dot + 1;
  }
  return octets;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The octet's value when it is all digits and fits 32 bits.
std::optional<int64_t> OctetValue(const std::wstring& octet) {
  if (octet.empty()) return std::nullopt;
  int64_t value = 0;
  for (wchar_t c : octet) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - L'0');
    // Tested after each digit, so value cannot overflow int64_t even when the field holds 32
    // digits.
    if (value > INT32_MAX) return std::nullopt;
  }
  return value;
}

bool ValidOctet(const std::wstring& octet, int64_t low, int64_t high, bool zero_first) {
  // Without zero_first the octet must begin with 1 to 9: "010" passes as a second octet but not as
  // a first or fourth.
  if (octet.empty() || !(zero_first ? IsDigit(octet[0]) : (octet[0] >= L'1' && octet[0] <= L'9')))
    return false;
  const std::optional<int64_t> value = OctetValue(octet);
  return value && *value >= low && *value <= high;
}

std::wstring Join(const std::vector<std::wstring>& octets, size_t count, bool trailing_dot) {
  std::wstring text;
  for (size_t i = 0; i < count && i < octets.size(); ++i) {
    if (i > 0) text += L'.';
    text += octets[i];
  }
  if (trailing_dot) text += L'.';
  return text;
}

// The field and every run of the checks over it during one change.
class AddressChange {
 public:
  AddressChange(AddressFieldState& state, AddressFieldText field)
      : state_(state), field_(std::move(field)) {}

  AddressChangeOutcome Run() {
    if (field_.text.size() > kAddressFieldLimit) {
      field_.text.resize(kAddressFieldLimit);
      field_.selection_start = std::min<int>(field_.selection_start, kAddressFieldLimit);
      field_.selection_end = std::min<int>(field_.selection_end, kAddressFieldLimit);
      outcome_.rewritten = true;
    }
    Change(0);
    outcome_.field = field_;
    return std::move(outcome_);
  }

 private:
  struct Selection {
    int start, end;
  };
  enum class RunEnd { kDone, kRewritten };

  // One change notice: a run whose last act is a rewrite would see that rewrite at once, then
  // set its caret; the runs are looped and their carets set innermost first.
  void Change(int nesting) {
    // Bounds recursion only; the rewrites that end a run are handled by the loop below and do not
    // count as nesting.
    if (nesting > kMaxNesting) return;
    std::vector<Selection> carets;
    Selection caret{};
    while (RunOnce(nesting, caret) == RunEnd::kRewritten) carets.push_back(caret);
    // The first run's caret is applied last and so wins. With "1a2" and the caret at 2, the first
    // run removes the letter and the second reads a caret of 0; the final caret comes from the
    // first read, 2 + 1 clamped to the length of "12", which is 2.
    for (auto it = carets.rbegin(); it != carets.rend(); ++it) SetCaret(*it);
  }

  // A rewrite seen by a nested run before this run goes on.
  void WriteNested(const std::wstring& text, int nesting) {
    Write(text);
    Change(nesting + 1);
  }

  void Write(const std::wstring& text) {
    field_.text = text;
    field_.selection_start = field_.selection_end = 0;
    outcome_.rewritten = true;
  }

  // Makes a rewrite count as already read, so the next run does not take it for a deletion.
  // Without it, pasting "1ab2" would leave "1b2", shorter than the previous text, and the
  // character filter would be skipped with b still there.
  void Store(const std::wstring& text) { state_.current = text; }

  // One past the selection read at the start of the run, clamped to the text.
  void SetCaret(Selection read) {
    const int length = static_cast<int>(field_.text.size());
    field_.selection_start = std::min(read.start + 1, length);
    field_.selection_end = std::min(read.end + 1, length);
    outcome_.selection_set = true;
  }

  void ShowHint(const wchar_t* text) {
    state_.hint_text = text;
    state_.hint_shown = true;
  }

  void ResetHintIfDone() {
    // The hint outlives the rewrite that raised it: "224" becomes "223." and the hint stays while
    // the text ends in a dot, then goes once "223.1" is typed.
    if (state_.hint_shown && !state_.current.empty() && state_.current.back() != L'.' &&
        !state_.last_octet_replaced) {
      state_.hint_text = kHintOtherOctet;
      state_.hint_shown = false;
    }
  }

  RunEnd RunOnce(int nesting, Selection& caret) {
    const Selection read{field_.selection_start, field_.selection_end};
    caret = read;
    state_.previous = state_.current;
    state_.current = field_.text;
    // A reference, so it follows Store and nested runs. The values shorter, octets and
    // ends_with_dot are fixed when computed and keep describing the text this run began with.
    const std::wstring& current = state_.current;
    // The prompt holds no digit or dot, so the filter below would strip it to nothing.
    if (current == kAddressPlaceholder) {
      state_.confirm_enabled = false;
      return RunEnd::kDone;
    }
    // Deleting the dot of "192." leaves "192", which is shorter, so no dot is added back and the
    // user can go on deleting.
    const bool shorter = current.size() < state_.previous.size();

    // At most three dots: the fourth goes.
    int dots = 0;
    for (size_t i = 0; i < current.size(); ++i) {
      if (current[i] == L'.' && ++dots == 4) {
        Write(current.substr(0, i) + current.substr(i + 1));
        return RunEnd::kRewritten;
      }
    }

    // Digits and dots only, one character per run.
    if (!shorter) {
      const auto bad = std::find_if(current.begin(), current.end(),
                                    [](wchar_t c) { return c != L'.' && !IsDigit(c); });
      if (bad != current.end()) {
        std::wstring kept = current;
        kept.erase(static_cast<size_t>(bad - current.begin()), 1);
        Store(kept);
        Write(kept);
        return RunEnd::kRewritten;
      }
    }

    const std::vector<std::wstring> octets = SplitOctets(current);
    const bool ends_with_dot = !current.empty() && current.back() == L'.';

    if (!octets.empty()) {
      ResetHintIfDone();
      const std::wstring& first = octets[0];
      if (!ValidOctet(first, 1, 223, false)) {
        ShowHint(kHintFirstOctet);
        // Set here because this run returns before the display step near its end.
        state_.hint_visible = true;
        Write(L"223.");
        return RunEnd::kRewritten;
      }
      // "192" typed with the caret at 3 becomes "192."; the nested run resets nothing more, and
      // the caret ends at 4.
      if (octets.size() == 1 && first.size() == 3 && !ends_with_dot && !shorter) {
        const std::wstring text = first + L".";
        Store(text);
        WriteNested(text, nesting);
        SetCaret(read);
      }
    }

    // Second and third octets: 0 to 255, leading zeros allowed.
    for (size_t index = 1; index <= 2 && index < octets.size(); ++index) {
      ResetHintIfDone();
      if (!ValidOctet(octets[index], 0, 255, true)) {
        ShowHint(kHintOtherOctet);
        state_.hint_visible = true;
        const std::wstring text = Join(octets, index, true) + L"255.";
        Store(text);
        Write(text);
        return RunEnd::kRewritten;
      }
      if (octets[index].size() == 3 && !ends_with_dot && octets.size() <= index + 1 && !shorter) {
        const std::wstring text = Join(octets, index + 1, true);
        Store(text);
        WriteNested(text, nesting);
        SetCaret(read);
      }
      // Cuts a zero-led octet to three digits, so "10.0001" becomes "10.000.". Here the caret is
      // restored as it was, not moved one on.
      if (octets[index][0] == L'0' && octets[index].size() > 3) {
        std::vector<std::wstring> cut = octets;
        cut[index].resize(3);
        const std::wstring text = Join(cut, cut.size(), cut.size() < 4);
        const Selection kept{field_.selection_start, field_.selection_end};
        Store(text);
        WriteNested(text, nesting);
        field_.selection_start = std::min<int>(kept.start, static_cast<int>(field_.text.size()));
        field_.selection_end = std::min<int>(kept.end, static_cast<int>(field_.text.size()));
        outcome_.selection_set = true;
      }
    }

    if (octets.size() == 4) {
      if (ValidOctet(octets[3], 1, 255, false)) {
        if (state_.hint_shown && !state_.last_octet_replaced) {
          state_.hint_text = kHintOtherOctet;
          state_.hint_shown = false;
        }
        state_.last_octet_replaced = false;
        state_.confirm_enabled = true;
        SetCaret(read);
      } else {
        ShowHint(kHintOtherOctet);
        state_.last_octet_replaced = true;
        const std::wstring text = Join(octets, 3, true) + L"255";
        Store(text);
        WriteNested(text, nesting);
        SetCaret(read);
      }
    } else {
      state_.confirm_enabled = false;
    }

    state_.hint_visible = state_.hint_shown;
    outcome_.hint_log.push_back(state_.hint_shown);

    // Two dots in a row at the end: the last goes.
    if (state_.current.size() >= 2 &&
        state_.current.compare(state_.current.size() - 2, 2, L"..") == 0) {
      // Reads state_.current, since nested runs may have changed the text since this run began.
      WriteNested(state_.current.substr(0, state_.current.size() - 1), nesting);
      SetCaret(read);
    }
    return RunEnd::kDone;
  }

  AddressFieldState& state_;
  AddressFieldText field_;
  AddressChangeOutcome outcome_;
};

}  // namespace

AddressChangeOutcome ApplyAddressChange(AddressFieldState& state, AddressFieldText field) {
  return AddressChange(state, std::move(field)).Run();
}

std::wstring NormaliseConfirmedAddress(const std::wstring& text) {
  std::vector<std::wstring> octets = SplitOctets(text);
  for (size_t index = 1; index <= 2 && index < octets.size(); ++index) {
    std::wstring& octet = octets[index];
    const size_t first = octet.find_first_not_of(L'0');
    // An octet of zeros only, such as "000", has no other digit to start from and becomes a single
    // "0". The first and fourth octets need no such step, as the checks make them start with 1 to
    // 9.
    octet = first == std::wstring::npos ? L"0" : octet.substr(first);
  }
  return Join(octets, octets.size(), false);
}
