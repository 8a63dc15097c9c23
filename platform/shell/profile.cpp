#include "platform/shell/profile.h"
#include "platform/shell/file_bytes.h"
#include "platform/shell/ini_document.h"
#include "platform/shell/scoped_fd.h"
#include "platform/shell/shell_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string>
#include <string_view>

namespace {

// Far above any profile the program writes; a larger file is taken as unreadable.
constexpr size_t kMaxProfileBytes = 1 << 20;

enum class Encoding { kUtf8, kUtf8Bom, kUtf16Le };

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

std::mutex& WriteLock() {
  static std::mutex lock;
  return lock;
}

// A byte that is not part of valid UTF-8 is carried through the wide text as one of these
// (they are lone surrogates, which no valid text holds), so a rewrite puts back exactly the
// bytes it read in lines it does not change.
constexpr wchar_t kEscapedByteBase = 0xDC00;

bool IsEscapedByte(wchar_t c) {
  return c >= kEscapedByteBase + 0x80 && c <= kEscapedByteBase + 0xFF;
}

std::wstring FromUtf8KeepingBadBytes(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out += static_cast<wchar_t>(lead);
      ++i;
      continue;
    }
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const std::string_view sequence = bytes.substr(i, length);
    const std::wstring decoded = shell_text::FromUtf8(sequence);
    // Valid only when it is one character that converts back to the same bytes.
    if (decoded.size() == 1 && shell_text::ToUtf8(decoded) == sequence) {
      out += decoded;
      i += length;
    } else {
      out += static_cast<wchar_t>(kEscapedByteBase + lead);
      ++i;
    }
  }
  return out;
}

std::string ToUtf8PuttingBackBadBytes(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !IsEscapedByte(text[i])) continue;
    out += shell_text::ToUtf8(text.substr(start, i - start));
    if (i < text.size()) out += static_cast<char>(text[i] - kEscapedByteBase);
    start = i + 1;
  }
  return out;
}

// What a reader of a value sees of an escaped byte: the usual replacement character.
std::wstring WithoutEscapedBytes(std::wstring text) {
  for (wchar_t& c : text) {
    if (IsEscapedByte(c)) c = 0xFFFD;
  }
  return text;
}

std::wstring Decode(std::string_view bytes, Encoding& encoding) {
  if (bytes.starts_with(kUtf16LeBom)) {
    encoding = Encoding::kUtf16Le;
    return shell_text::FromUtf16Le(bytes.substr(kUtf16LeBom.size()));
  }
  if (bytes.starts_with(kUtf8Bom)) {
    encoding = Encoding::kUtf8Bom;
    return FromUtf8KeepingBadBytes(bytes.substr(kUtf8Bom.size()));
  }
  encoding = Encoding::kUtf8;
  return FromUtf8KeepingBadBytes(bytes);
}

std::string Encode(std::wstring_view text, Encoding encoding) {
  switch (encoding) {
    case Encoding::kUtf16Le:
      return std::string(kUtf16LeBom) + shell_text::ToUtf16Le(text);
    case Encoding::kUtf8Bom:
      return std::string(kUtf8Bom) + ToUtf8PuttingBackBadBytes(text);
    case Encoding::kUtf8:
      break;
  }
  return ToUtf8PuttingBackBadBytes(text);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

// Writes to a temporary file beside the target, flushes it and renames it over the target.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, mode_t mode) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = folder + (folder.ends_with('/') ? "" : "/") + "." + name + ".XXXXXX";
  shell::ScopedFd fd(mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) return false;
  const bool written =
      fchmod(fd.get(), mode) == 0 && WriteAll(fd.get(), bytes) && fsync(fd.get()) == 0;
  const bool closed = fd.Close();
  if (!written || !closed || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  // The rename itself must survive a crash too.
  shell::ScopedFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) fsync(dir.get());
  return true;
}

bool IsStorable(std::wstring_view text) {
  return text.find_first_of(std::wstring_view(L"\r\n\0", 3)) == std::wstring_view::npos;
}

std::wstring_view TrimTrailingBlanks(std::wstring_view text) {
  const size_t last = text.find_last_not_of(L" \t");
  return last == std::wstring_view::npos ? std::wstring_view() : text.substr(0, last + 1);
}

}  // namespace

uint32_t GetPrivateProfileStringW(const wchar_t* app_name, const wchar_t* key_name,
                                  const wchar_t* default_value, wchar_t* returned, uint32_t size,
                                  const wchar_t* file_name) {
  if (!returned || size == 0) return 0;
  std::wstring value(TrimTrailingBlanks(default_value ? default_value : L""));
  if (app_name && key_name && file_name) {
    std::string bytes;
    if (ReadFileBytes(file_name, kMaxProfileBytes, bytes)) {
      Encoding encoding;
      const IniDocument document = IniDocument::Parse(Decode(bytes, encoding));
      if (auto found = document.Get(app_name, key_name)) value = WithoutEscapedBytes(*found);
    }
  }
  const size_t count = std::min<size_t>(value.size(), size - 1);
  std::copy_n(value.data(), count, returned);
  returned[count] = L'\0';
  return static_cast<uint32_t>(count);
}

bool WritePrivateProfileStringW(const wchar_t* app_name, const wchar_t* key_name,
                                const wchar_t* value, const wchar_t* file_name) {
  if (!app_name || !key_name || !value || !file_name || !file_name[0]) return false;
  if (!IsStorable(app_name) || !IsStorable(key_name) || !IsStorable(value)) return false;
  const std::string path = shell_text::ToUtf8(file_name);

  std::lock_guard<std::mutex> guard(WriteLock());
  std::string bytes;
  bool missing = false;
  // An unreadable file is left alone rather than replaced by one holding only this key.
  if (!ReadFileBytes(file_name, kMaxProfileBytes, bytes, &missing) && !missing) return false;
  mode_t mode = 0600;
  if (struct stat info{}; !missing && stat(path.c_str(), &info) == 0) mode = info.st_mode & 07777;

  Encoding encoding = Encoding::kUtf8;
  IniDocument document = IniDocument::Parse(Decode(bytes, encoding));
  document.Set(app_name, key_name, value);
  return ReplaceFileAtomically(path, Encode(document.Serialize(), encoding), mode);
}
