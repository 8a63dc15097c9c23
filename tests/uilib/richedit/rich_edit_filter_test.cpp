// The rich edit's character filter: ranges walked in key order, accept ranges winning.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uilib/richedit/rich_edit.h"

namespace {

// The key fixes a range's place in the walk, so a case can put an accept range before or after a
// refusing one by its number alone.
struct Range {
  uint32_t key;
  StCharRange range;
};

struct FilterCase {
  const char* name;
  std::vector<Range> ranges;
  std::wstring allowed;
  std::wstring refused;
};

class RichEditFilterTest : public ::testing::TestWithParam<FilterCase> {};

// Fills a control that was never created, so the answers come from the ranges alone. A failure
// prints the character as a number, since several of the tested ones have no visible form.
TEST_P(RichEditFilterTest, AllowsAndRefusesByItsRanges) {
  CxRichEdit edit;
  for (const Range& r : GetParam().ranges) edit.AddCharRange(r.key, r.range);
  for (const wchar_t ch : GetParam().allowed) EXPECT_TRUE(edit.IsCharAllowed(ch)) << int(ch);
  for (const wchar_t ch : GetParam().refused) EXPECT_FALSE(edit.IsCharAllowed(ch)) << int(ch);
}

// Together with the next range this leaves a gap of 48 to 57, which is exactly '0' to '9'. The
// upper range runs to the largest 32-bit value, so characters beyond the basic plane are refused
// too.
const StCharRange kRefuseBelowDigits{StCharRange::kRefuse, 0, 47};
const StCharRange kRefuseAboveDigits{StCharRange::kRefuse, 58, 0xFFFFFFFF};

// The first string needs its explicit length of 8 because it starts with a zero character, which
// would otherwise end it at once. Refused characters sit right next to the bounds where possible:
// '`' is 96 and '{' is 123, around the accepted 97 to 122. The case name becomes part of the test
// name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, RichEditFilterTest,
    ::testing::Values(FilterCase{"Empty", {}, std::wstring(L"\0\x01\x1F\t\r a\U0001F600", 8), L""},
                      FilterCase{"Digits",
                                 {{0, kRefuseBelowDigits}, {1, kRefuseAboveDigits}},
                                 L"0123456789",
                                 L"a/:\t \x4E2D\U0001F600"},
                      FilterCase{"DigitsAndLetters",
                                 {{0, kRefuseBelowDigits},
                                  {1, kRefuseAboveDigits},
                                  {2, {StCharRange::kAccept, 'a', 'z'}}},
                                 L"09az",
                                 L"AZ{`"},
                      // An accept range holding the character wins even behind a refusing one.
                      FilterCase{"AcceptAfterRefuse",
                                 {{5, {StCharRange::kRefuse, 'a', 'z'}},
                                  {9, {StCharRange::kAccept, 'm', 'm'}}},
                                 L"mA",
                                 L"alz"},
                      // Ranges of other types take no part; bounds are inclusive and unsigned.
                      FilterCase{"OtherTypeIgnored", {{0, {7, 0, 0xFFFFFFFF}}}, L"aZ\x4E2D", L""},
                      FilterCase{"HighPlane",
                                 {{0, {StCharRange::kRefuse, 0x10000, 0xFFFFFFFF}}},
                                 L"a\xFFFF",
                                 L"\U0001F600\U00010000"}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return info.param.name; });

// The second call with key 3 is ignored, not merged and not replacing: 'a' stays refused and 'b'
// is never covered.
TEST(RichEditFilter, AnExistingKeyKeepsItsRange) {
  CxRichEdit edit;
  edit.AddCharRange(3, StCharRange{StCharRange::kRefuse, 'a', 'a'});
  edit.AddCharRange(3, StCharRange{StCharRange::kRefuse, 'b', 'b'});
  EXPECT_FALSE(edit.IsCharAllowed(L'a'));
  EXPECT_TRUE(edit.IsCharAllowed(L'b'));
}

// The mode has to remove only what it added itself. While it is on, "a1b2x3" loses a, b and x;
// afterwards only x is still refused, through key 2.
TEST(RichEditFilter, DigitsOnlyModeComesAndGoes) {
  CxRichEdit edit;
  edit.AddCharRange(2, StCharRange{StCharRange::kRefuse, 'x', 'x'});
  edit.SetDigitsOnly(true);
  EXPECT_EQ(edit.FilterText(L"a1b2x3"), L"123");
  edit.SetDigitsOnly(false);
  EXPECT_EQ(edit.FilterText(L"a1b2x3"), L"a1b23");  // the owner's own range stays
}

}  // namespace
