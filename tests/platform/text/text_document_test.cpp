/*
 * Checks the text store alone, with no engine, host or layout. Replace swaps a range for a
 * Fragment and returns what it took out as another Fragment, which can be put back to undo the
 * edit. The tests build fragments, apply them and then ask Consistent() whether runs, paragraphs
 * and objects still agree with the text.
 */
#include "platform/text/text_document.h"

#include <gtest/gtest.h>

namespace rtx {
namespace {

Fragment Plain(const std::wstring& text, int format = 0) {
  Fragment f;
  f.text = text;
  f.uniform_format = format;
  return f;
}

TEST(TextDocument, ReplaceKeepsRunsParagraphsAndObjectsInStep) {
  struct Case {
    const wchar_t* start;
    int from, to;
    const wchar_t* insert;
    const wchar_t* expect;
    int paragraphs;
  };
  // The expected paragraph count is one more than the number of marks in the result, so empty text
  // still has one. In the clamped case, -5 to 99 on "ab" becomes 0 to 2.
  const Case cases[] = {
      {L"", 0, 0, L"abc", L"abc", 1},       {L"abc", 1, 2, L"\rX\r", L"a\rX\rc", 3},
      {L"a\rb\rc", 1, 4, L"", L"ac", 1},    {L"a\rb\rc", 0, 5, L"", L"", 1},
      {L"a\rb", 2, 2, L"\r", L"a\r\rb", 3}, {L"ab", -5, 99, L"z", L"z", 1},  // clamped
      {L"a\r", 2, 2, L"b", L"a\rb", 2},
  };
  for (const auto& c : cases) {
    TextDocument doc;
    doc.Replace(0, 0, Plain(c.start), nullptr);
    ParagraphChange change;
    doc.Replace(c.from, c.to, Plain(c.insert), &change);
    EXPECT_EQ(doc.text(), c.expect) << "start " << testing::PrintToString(std::wstring(c.start));
    EXPECT_EQ(static_cast<int>(doc.paragraphs().size()), c.paragraphs);
    EXPECT_TRUE(doc.Consistent());
  }
}

TEST(TextDocument, RemovedFragmentRestoresFormatsAndParagraphFormats) {
  TextDocument doc;
  CharFormat bold;
  bold.mask = CFM_BOLD;
  bold.effects = CFE_BOLD;
  const int b = doc.Intern(bold);
  doc.Replace(0, 0, Plain(L"one\rtwo\rthree"), nullptr);
  // Formats positions 1 to 5, "ne", the mark and "tw", which leaves three runs: plain, bold,
  // plain.
  doc.Reformat(1, 6, [&](int) { return b; });
  ParaFormat centred;
  centred.alignment = PFA_CENTER;
  doc.SetParagraphFormat(1, centred);
  const std::vector<rtx::Run> runs_before = doc.runs();

  // Cuts through the bold run and the last plain one and takes out the centred paragraph whole, so
  // the fragment has to carry both run pieces and that paragraph's format.
  Fragment removed = doc.Replace(2, 9, Plain(L""), nullptr);
  EXPECT_EQ(doc.text(), L"onhree");
  ASSERT_EQ(doc.paragraphs().size(), 1u);
  doc.Replace(2, 2, removed, nullptr);

  EXPECT_EQ(doc.text(), L"one\rtwo\rthree");
  ASSERT_EQ(doc.paragraphs().size(), 3u);
  EXPECT_EQ(doc.paragraphs()[1].format.alignment, PFA_CENTER);
  EXPECT_EQ(doc.paragraphs()[0].format.alignment, PFA_LEFT);
  // Equal counts need the pieces to join again at the seams: unjoined, the three runs would come
  // back as five.
  ASSERT_EQ(doc.runs().size(), runs_before.size());
  for (size_t i = 0; i < runs_before.size(); ++i) {
    EXPECT_EQ(doc.runs()[i].length, runs_before[i].length);
    EXPECT_EQ(doc.runs()[i].format, runs_before[i].format);
  }
  EXPECT_TRUE(doc.Consistent());
}

TEST(TextDocument, ObjectsMoveWithTheirPlaceholdersAndLeaveWithThem) {
  TextDocument doc;
  Fragment with_object = Plain(std::wstring(L"a") + kObjectChar + L"b");
  with_object.objects.push_back(PlacedObject{1, std::make_shared<EmbeddedObject>()});
  doc.Replace(0, 0, with_object, nullptr);
  ASSERT_TRUE(doc.Consistent());
  doc.Replace(0, 0, Plain(L"xyz"), nullptr);
  // The object stood at 1, and three characters inserted before it move it to 4.
  ASSERT_NE(doc.ObjectAt(4), nullptr);
  EXPECT_EQ(doc.ObjectAt(1), nullptr);
  Fragment removed = doc.Replace(3, 5, Plain(L""), nullptr);
  EXPECT_TRUE(doc.objects().empty());
  ASSERT_EQ(removed.objects.size(), 1u);
  // Positions in a fragment count from its own start: 4 - 3 = 1.
  EXPECT_EQ(removed.objects[0].cp, 1);
  EXPECT_TRUE(doc.Consistent());
}

TEST(TextDocument, FragmentObjectOffPlaceholderIsDropped) {
  TextDocument doc;
  Fragment bad = Plain(L"ab");
  // Position 0 holds a letter instead of a placeholder, and 7 below lies past the end of the two
  // characters.
  bad.objects.push_back(PlacedObject{0, std::make_shared<EmbeddedObject>()});
  bad.objects.push_back(PlacedObject{7, std::make_shared<EmbeddedObject>()});
  doc.Replace(0, 0, bad, nullptr);
  EXPECT_TRUE(doc.objects().empty());
  EXPECT_TRUE(doc.Consistent());
}

}  // namespace
}  // namespace rtx
