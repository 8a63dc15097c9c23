/*
 * Exercises the conversion between text/uri-list bytes and the CF_HDROP block in both directions.
 * Incoming URI lists become a block, are read back as wide paths and are compared with what the
 * clipboard layer stores for the same bytes; outgoing paths pass through a block and come out as
 * escaped URIs. The last test edits the bytes of a good block by hand, so it depends on the layout
 * of the block's header.
 */
#include "platform/com/clipboard_formats.h"
#include "platform/com/file_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The span borrows the string's memory, so the string has to outlive the call that receives it.
std::span<const uint8_t> Span(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(FileList, UriListsFromOutsideBecomeLocalPathsOrNothing) {
  struct Case {
    const char* name;
    std::string uri_list;
    std::vector<std::wstring> paths;  // empty: refused
  } cases[] = {
      {"two files, CRLF",
       "file:///tmp/a.png\r\nfile:///home/u/b%20c.txt\r\n",
       {L"/tmp/a.png", L"/home/u/b c.txt"}},
      {"comments and bare LF",
       "# from a file manager\nfile:///tmp/%E6%8A%95.png\n",
       {L"/tmp/投.png"}},
      {"localhost is local", "file://localhost/tmp/x", {L"/tmp/x"}},
      {"another host", "file://otherhost/tmp/x\r\n", {}},
      {"another scheme", "http://example.invalid/x.png\r\n", {}},
      {"one bad line spoils the offer", "file:///tmp/a\r\nsmb://h/x\r\n", {}},
      {"relative path", "file:tmp/x\r\n", {}},
      {"only comments", "# nothing\r\n", {}},
      {"not UTF-8", "file:///tmp/\xff\xfe\r\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto block = DropFilesFromUriList(Span(c.uri_list));
    // An empty path list in a case means refusal, so a list of comments alone gives no block
    // rather than an empty one.
    ASSERT_EQ(block.has_value(), !c.paths.empty());
    if (!block) continue;
    EXPECT_EQ(PathsFromDropFiles(*block), c.paths);
    // Through the clipboard layer by the target's name, the same.
    auto stored =
        ImportFormatBytes(FormatForTarget("text/uri-list"), "text/uri-list", Span(c.uri_list));
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, *block);
  }
}

TEST(FileList, PathsGoOutAsEscapedFileUris) {
  auto block = DropFilesFromPaths({L"/tmp/a b.png", L"/tmp/文件"});
  auto list = ExportFormatBytes(CF_HDROP, "text/uri-list", block);
  ASSERT_TRUE(list);
  EXPECT_EQ(std::string(list->begin(), list->end()),
            "file:///tmp/a%20b.png\r\nfile:///tmp/%E6%96%87%E4%BB%B6\r\n");
  EXPECT_EQ(TargetsForFormat(CF_HDROP), std::vector<std::string>{"text/uri-list"});
}

TEST(FileList, MalformedBlocksAreRefused) {
  auto good = DropFilesFromPaths({L"/tmp/a"});
  auto unterminated = good;
  // One zero ends the path and a second ends the list; without them nothing in the block marks
  // where reading stops.
  unterminated.resize(unterminated.size() - 2 * sizeof(wchar_t));  // cut both final zeros
  auto narrow = good;
  narrow[16] = 0;  // fWide off: narrow lists are not made here
  auto offset_past_end = good;
  uint32_t far = 4096;
  // The first four bytes of the header hold the offset of the path list, and 4096 lies far beyond
  // this small block.
  std::memcpy(offset_past_end.data(), &far, sizeof far);
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
  } cases[] = {
      {"too short for the header", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
      {"list without its end", unterminated},
      {"not wide", narrow},
      {"offset past the end", offset_past_end},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(PathsFromDropFiles(c.block));
    EXPECT_FALSE(UriListFromDropFiles(c.block));
  }
  // A block with no paths is well formed and reads back as an empty list, yet it gives no URI
  // list.
  EXPECT_EQ(PathsFromDropFiles(DropFilesFromPaths({})), std::vector<std::wstring>{});
  EXPECT_FALSE(UriListFromDropFiles(DropFilesFromPaths({})));
}

}  // namespace
