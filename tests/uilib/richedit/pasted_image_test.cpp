/*
 * Checks how a picture source string becomes either bytes read from a local file or a reference to
 * one of the program's own resources. The fixture gives each test a temporary folder, where it
 * writes files and passes their paths to LoadPastedImage in several spellings. Refusals are
 * checked as an empty result, and an inotify watch counts how often the file is opened. Percent
 * decoding is tested separately, without the folder.
 */
#include "uilib/richedit/image_source_uri.h"
#include "uilib/richedit/pasted_image.h"

#include "platform/shell/module_file.h"
#include "platform/shell/resources.h"
#include "uilib/base/text_convert.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

class PastedImageTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/pasted-image-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  std::wstring Write(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the path is returned.
    std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
    return Utf8ToWide(folder_ + "/" + name);
  }

  // A real picture: one of the program's own PNG resources.
  static std::string ResourcePng() {
    const ResourceBytes png = FindResourceData(L"PNG", 104);
    return std::string(reinterpret_cast<const char*>(png.data()), png.size());
  }

  std::string folder_;
};

TEST_F(PastedImageTest, LocalImageFileLoadsFromFileSource) {
  const std::wstring path = Write("a b.png", ResourcePng());
  for (const std::wstring& source :
       std::vector<std::wstring>{L"file://" + path, L"file://localhost" + path, path}) {
    const auto image = LoadPastedImage(source);
    ASSERT_TRUE(image.has_value()) << WideToUtf8(source);
    EXPECT_EQ(image->path, path);
    EXPECT_FALSE(image->resource.has_value());
    EXPECT_EQ(image->bytes, ResourcePng());
  }
}

TEST_F(PastedImageTest, RefusesWhatIsNotALocalRegularImage) {
  const std::wstring png = Write("a.png", ResourcePng());
  const std::wstring text = Write("a.txt", "not a picture");
  const std::string link = folder_ + "/link.png";
  // The link's target is a picture that would load by its own path, so the refusal is due to the
  // link itself.
  ASSERT_EQ(symlink(WideToUtf8(png).c_str(), link.c_str()), 0);
  const std::string fifo = folder_ + "/fifo.png";
  // A plain blocking open for reading would hang here, since nothing ever opens the other end to
  // write.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::wstring huge = Write("huge.png", std::string(kMaxPastedImageBytes + 1, 'x'));
  for (const std::wstring& source : std::vector<std::wstring>{
           text, Utf8ToWide(link), Utf8ToWide(fifo), huge, Utf8ToWide(folder_),
           L"file://" + Utf8ToWide(folder_) + L"/missing.png", L"http://example.invalid/a.png",
           L"file://otherhost" + png, L"a.png", L"//server/share/a.png", L"javascript:x", L""}) {
    EXPECT_FALSE(LoadPastedImage(source).has_value()) << WideToUtf8(source);
  }
}

// A pasted picture's file is opened once, with the checks, and its bytes come from that one
// read: nothing opens it again to insert it.
TEST_F(PastedImageTest, ALocalPictureIsOpenedOnce) {
  const std::wstring path = Write("once.png", ResourcePng());
  // Non-blocking, so the read loop below ends with -1 once the queue is drained instead of waiting
  // for more events.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // Added after Write, so the open that created the file is not counted.
  ASSERT_GE(inotify_add_watch(watch, WideToUtf8(path).c_str(), IN_OPEN), 0);
  EXPECT_TRUE(LoadPastedImage(L"file://" + path).has_value());
  int opens = 0;
  alignas(inotify_event) char events[4096];
  for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;) {
    for (char* at = events; at < events + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      opens += (event->mask & IN_OPEN) != 0 ? 1 : 0;
      // Records vary in length: len counts the name bytes that follow the fixed header.
      at += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  EXPECT_EQ(opens, 1);
}

TEST_F(PastedImageTest, ResourceSourcesNameOurOwnResourcesOnly) {
  const std::wstring program = GetModuleFileName();
  // Without a slash rfind gives npos, and adding 1 wraps to 0, which keeps the whole string.
  const std::wstring name = program.substr(program.rfind(L'/') + 1);
  const auto own = LoadPastedImage(L"res://" + name + L"/PNG/#104");
  ASSERT_TRUE(own.has_value());
  EXPECT_TRUE(own->path.empty());
  // A resource source is only named in the result; its bytes are not loaded here.
  EXPECT_TRUE(own->bytes.empty());
  ASSERT_TRUE(own->resource.has_value());
  EXPECT_EQ(own->resource->id, 104);
  EXPECT_EQ(own->resource->type, L"PNG");
  // Another module is never opened, nor looked into.
  EXPECT_FALSE(LoadPastedImage(L"res://" + Write("lib.so", "x") + L"/PNG/#104").has_value());
  EXPECT_FALSE(LoadPastedImage(L"res://other.dll/PNG/#104").has_value());
}

TEST(ImageSourceUri, PercentDecodingIsSingleAndSafe) {
  // "%2520" becomes "%20" because the decoded percent sign is not read again; "%zz" and "%4" lack
  // two hex digits and stay as written.
  EXPECT_EQ(PercentDecodeOnce(L"a%20b%2520%zz%4"), L"a b%20%zz%4");
  EXPECT_EQ(PercentDecodeOnce(L"%00x"), L"%00x");
  // E4 B8 AD is one UTF-8 character, U+4E2D, while FF can't occur in UTF-8 and becomes the
  // replacement character.
  EXPECT_EQ(PercentDecodeOnce(L"%E4%B8%AD%FF"), L"\u4E2D\uFFFD");
}

}  // namespace
