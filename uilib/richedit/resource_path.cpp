/*
 * Takes a resource path apart from the back: the part behind the last "/" gives the id, and what
 * precedes it is the module alone or a module and a type. The module-only reading is tried first,
 * and a type is looked for when that fails.
 */
#include "uilib/richedit/resource_path.h"

#include <climits>
#include <cwchar>

#include "platform/shell/module_file.h"
#include "uilib/base/text_convert.h"

namespace {

constexpr size_t kSchemeLength = 6;  // "res://"

std::wstring BaseName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Both names are cut to their last component, so a module given with a directory matches too. When
// the program's name is unknown, only an empty module passes.
bool IsOwnModule(const std::wstring& module) {
  if (module.empty()) return true;
  const std::wstring program = BaseName(GetModuleFileName());
  return !program.empty() && ToLowerWide(BaseName(module)) == ToLowerWide(program);
}

// The decimal number at the start of the text, 0 when there is none or it is out of range.
int LeadingNumber(const std::wstring& text) {
  // Conversion stops at the first character that is not a digit, so "12x" gives 12.
  const long value = std::wcstol(text.c_str(), nullptr, 10);
  return value > INT_MAX || value < 0 ? 0 : static_cast<int>(value);
}

// Resource types are names: letters, digits and '_'.
bool IsTypeName(const std::wstring& type) {
  for (const wchar_t ch : type) {
    const bool letter = (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z');
    if (!letter && !(ch >= L'0' && ch <= L'9') && ch != L'_') return false;
  }
  return true;
}

}  // namespace

bool IsResourcePath(const std::wstring& path) {
  return ToLowerWide(path.substr(0, kSchemeLength)) == L"res://";
}

std::optional<StResourcePath> ParseOwnResourcePath(const std::wstring& path) {
  if (!IsResourcePath(path)) return std::nullopt;
  const std::wstring rest = path.substr(kSchemeLength);
  const size_t last = rest.rfind(L'/');
  if (last == std::wstring::npos) return std::nullopt;
  StResourcePath resource;
  // The character behind the slash is skipped unseen: "app/#101" has its last slash at 3, so the
  // number is read from 5 and gives 101. The length test keeps last + 2 within the range substr
  // accepts.
  resource.id = last + 1 < rest.size() ? LeadingNumber(rest.substr(last + 2)) : 0;
  if (resource.id <= 0) return std::nullopt;
  const std::wstring head = rest.substr(0, last);
  // For the head "app/PNG" this compares "PNG" with the program's name, so the form with a type
  // normally goes on below.
  if (IsOwnModule(head)) return resource;
  // "<module>/<TYPE>": the last part of the head is the resource type.
  const size_t typeStart = head.rfind(L'/');
  if (typeStart == std::wstring::npos || !IsOwnModule(head.substr(0, typeStart))) {
    return std::nullopt;
  }
  resource.type = head.substr(typeStart + 1);
  if (resource.type.empty() || !IsTypeName(resource.type)) return std::nullopt;
  return resource;
}
