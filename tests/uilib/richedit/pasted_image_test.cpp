#include "uilib/richedit/image_source_uri.h"
#include "uilib/richedit/pasted_image.h"

#include "platform/shell/module_file.h"
#include "platform/shell/resources.h"
#include "uilib/base/text_convert.h"

#include <gtest/gtest.h>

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
    char pattern[] = "/tmp/pasted-image-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  std::wstring Write(const std::string& name, const std::string& bytes) {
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
    EXPECT_GT(image->width, 0);
    EXPECT_GT(image->height, 0);
    EXPECT_EQ(image->bytes, ResourcePng());
  }
}

TEST_F(PastedImageTest, RefusesWhatIsNotALocalRegularImage) {
  const std::wstring png = Write("a.png", ResourcePng());
  const std::wstring text = Write("a.txt", "not a picture");
  const std::string link = folder_ + "/link.png";
  ASSERT_EQ(symlink(WideToUtf8(png).c_str(), link.c_str()), 0);
  const std::string fifo = folder_ + "/fifo.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::wstring truncated = Write("cut.png", ResourcePng().substr(0, 40));
  const std::wstring huge = Write("huge.png", std::string(kMaxPastedImageBytes + 1, 'x'));
  for (const std::wstring& source : std::vector<std::wstring>{
           text, Utf8ToWide(link), Utf8ToWide(fifo), truncated, huge, Utf8ToWide(folder_),
           L"file://" + Utf8ToWide(folder_) + L"/missing.png", L"http://example.invalid/a.png",
           L"file://otherhost" + png, L"a.png", L"//server/share/a.png", L"javascript:x", L""}) {
    EXPECT_FALSE(LoadPastedImage(source).has_value()) << WideToUtf8(source);
  }
}

TEST_F(PastedImageTest, ResourceSourcesComeFromOurOwnResourcesOnly) {
  const std::wstring program = GetModuleFileName();
  const std::wstring name = program.substr(program.rfind(L'/') + 1);
  for (const std::wstring& source : std::vector<std::wstring>{
           L"res://" + name + L"/PNG/#104", L"res://C:\\Program Files\\" + name + L"/PNG/#104",
           L"res://" + program + L"/PNG/#104"}) {
    const auto own = LoadPastedImage(source);
    ASSERT_TRUE(own.has_value()) << WideToUtf8(source);
    EXPECT_TRUE(own->path.empty());
    EXPECT_EQ(own->bytes, ResourcePng());
  }
  // Another module's resources are never looked at, nor is the module opened.
  const std::wstring library = Write("lib.so", "x");
  for (const std::wstring& source :
       std::vector<std::wstring>{L"res://other.dll/PNG/#104", L"res://" + library + L"/PNG/#104",
                                 L"res://" + name + L"/PNG/#999999", L"res://" + name + L"/#104",
                                 L"res://" + name + L"/../PNG/#104",
                                 L"res://" + name + L"/PNG/#104x", L"res:///PNG/#104"}) {
    EXPECT_FALSE(LoadPastedImage(source).has_value()) << WideToUtf8(source);
  }
}

TEST(ImageSourceUri, PercentDecodingIsSingleAndSafe) {
  EXPECT_EQ(PercentDecodeOnce(L"a%20b%2520%zz%4"), L"a b%20%zz%4");
  EXPECT_EQ(PercentDecodeOnce(L"%00x"), L"%00x");
  EXPECT_EQ(PercentDecodeOnce(L"%E4%B8%AD%FF"), L"\u4E2D\uFFFD");
}

}  // namespace
