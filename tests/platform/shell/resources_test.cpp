/*
 * Checks resource lookup by type and number, and the parsing of names such as #532 into numbers.
 * Found data is decoded as UTF-16 and searched for a known section, while bad lookups must give an
 * empty object with a null pointer.
 */
#include "platform/shell/resources.h"
#include "platform/shell/shell_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ShellResourcesTest, FindsTheLanguageResourceByTypeAndNumber) {
  const ResourceBytes bytes = FindResourceData(L"LANGS", 532);
  ASSERT_FALSE(bytes.empty());
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.data()[0], 0xFF);  // UTF-16LE byte-order mark
  EXPECT_EQ(bytes.data()[1], 0xFE);
  const std::wstring text = shell_text::FromUtf16Le(
      std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  EXPECT_NE(text.find(L"[assistant]"), std::wstring::npos);

  // A second lookup supplies the object to move from, so bytes stays intact for the size
  // comparison.
  ResourceBytes moved = FindResourceData(L"LANGS", 532);
  const ResourceBytes taken = std::move(moved);
  EXPECT_EQ(taken.size(), bytes.size());
}

struct MissingCase {
  const wchar_t* type;
  int id;
};

TEST(ShellResourcesTest, MissingOrInvalidResourcesGiveNoBytes) {
  // The rows vary one thing at a time around the valid pair LANGS and 532: an unknown number,
  // another type, lower case, path characters, a blank, and numbers that are zero, negative or
  // above 65535.
  const std::vector<MissingCase> cases = {
      {L"LANGS", 533}, {L"PNG", 532},      {L"langs", 532},   {L"LANGS", 0},     {L"LANGS", -532},
      {L"", 532},      {L"../LANGS", 532}, {L"LANGS/532", 0}, {L"LANGS", 70000}, {L"LA NGS", 532},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(std::string(c.type, c.type + wcslen(c.type)) + " " + std::to_string(c.id));
    const ResourceBytes bytes = FindResourceData(c.type, c.id);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(bytes.data(), nullptr);
  }
}

TEST(ShellResourcesTest, ParsesNumericResourceNames) {
  // 0 is the answer for a name that does not parse. 65535 is the largest number accepted, and
  // 99999999999, which does not fit in 32 bits, must also give 0 and not a wrapped value.
  const std::vector<std::pair<std::wstring, int>> cases = {
      {L"#532", 532}, {L"#1", 1}, {L"#65535", 65535}, {L"#65536", 0}, {L"#99999999999", 0},
      {L"532", 0},    {L"#", 0},  {L"#5a2", 0},       {L"# 53", 0},   {L"", 0},
  };
  for (const auto& [name, id] : cases) {
    EXPECT_EQ(ResourceIdFromName(name), id) << std::string(name.begin(), name.end());
  }
}

}  // namespace
