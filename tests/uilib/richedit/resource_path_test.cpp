// The one reading of "res://" picture paths, shared by pasted HTML and picture insertion.

#include "uilib/richedit/resource_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shell/module_file.h"
#include "uilib/base/text_convert.h"

namespace {

TEST(ResourcePath, BothFormsNameTheProgramsOwnResources) {
  const std::wstring program = GetModuleFileName();
  const std::wstring name = program.substr(program.rfind(L'/') + 1);
  std::wstring upper = name;
  for (wchar_t& ch : upper) ch = static_cast<wchar_t>(towupper(ch));
  const struct {
    std::wstring path;
    bool taken;
    std::wstring type;
    int id;
  } cases[] = {
      // The insertion's form and the form other programs write for a resource of a type.
      {L"res://" + name + L"/#132", true, L"", 132},
      {L"res://" + name + L"/PNG/#104", true, L"PNG", 104},
      {L"RES://" + upper + L"/PNG/#104", true, L"PNG", 104},
      {L"res://" + program + L"/PNG/#104", true, L"PNG", 104},
      {L"res://C:\\Program Files\\" + name + L"/#7", true, L"", 7},
      {L"res:///#9", true, L"", 9},
      {L"res://" + name + L"/#12abc", true, L"", 12},  // the number at the start counts
      {L"res://other.dll/#132", false, L"", 0},
      {L"res://other.dll/PNG/#104", false, L"", 0},
      {L"res://" + name + L"/../#104", false, L"", 0},
      {L"res://" + name + L"/P.N/#104", false, L"", 0},
      {L"res://" + name + L"/#0", false, L"", 0},
      {L"res://" + name + L"/#x", false, L"", 0},
      {L"res://" + name + L"/#-3", false, L"", 0},
      {L"res://" + name, false, L"", 0},
      {L"file:///res://" + name + L"/#1", false, L"", 0},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseOwnResourcePath(c.path);
    ASSERT_EQ(parsed.has_value(), c.taken) << WideToUtf8(c.path);
    if (!parsed) continue;
    EXPECT_EQ(parsed->type, c.type) << WideToUtf8(c.path);
    EXPECT_EQ(parsed->id, c.id) << WideToUtf8(c.path);
  }
}

}  // namespace
