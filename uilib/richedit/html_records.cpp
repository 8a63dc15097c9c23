#include "uilib/richedit/html_records.h"

#include "platform/win/code_library.h"
#include "uilib/base/debug_output.h"
#include "uilib/base/text_convert.h"
#include "uilib/richedit/html_entities.h"
#include "uilib/richedit/html_tag_tree.h"
#include "uilib/richedit/image_source_uri.h"

#include <libxml/HTMLparser.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

// libxml2 is loaded with the first pasted HTML, not at start-up: it brings ICU along.
struct XmlCalls {
  decltype(&htmlReadMemory) read_html;
  decltype(&xmlFreeDoc) free_doc;
  decltype(&xmlNodeGetContent) node_content;
  // xmlFree is a variable holding the allocator's free function, read at each call.
  decltype(&xmlFree) free;
};

std::optional<XmlCalls> LoadXml() {
  std::string error;
  // Pinned, so the calls stay valid for threads still parsing while the process exits.
  const std::unique_ptr<CodeLibrary> library = CodeLibrary::LoadPinned("libxml2.so.2", &error);
  if (library) {
    const XmlCalls calls{library->Find<decltype(htmlReadMemory)>("htmlReadMemory"),
                         library->Find<decltype(xmlFreeDoc)>("xmlFreeDoc"),
                         library->Find<decltype(xmlNodeGetContent)>("xmlNodeGetContent"),
                         library->Find<decltype(xmlFree)>("xmlFree")};
    if (calls.read_html && calls.free_doc && calls.node_content && calls.free) return calls;
    error = "libxml2.so.2 lacks a call the HTML parser needs";
  }
  OutputDebugText("pasted HTML is not parsed: " + error + "\n");
  return std::nullopt;
}

// Null when libxml2 or one of its calls is missing. Any thread; loaded (or reported) once.
const XmlCalls* Xml() {
  static const std::optional<XmlCalls> calls = LoadXml();
  return calls ? &*calls : nullptr;
}

struct DocFree {
  const XmlCalls* xml;
  void operator()(xmlDoc* doc) const { xml->free_doc(doc); }
};
struct XmlCharFree {
  const XmlCalls* xml;
  void operator()(xmlChar* text) const { (*xml->free)(text); }
};

constexpr int kParseOptions =
    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;

// Nested elements each gather the text below them again, so what reading produces could grow
// with the input's size times its depth. Everything produced, and every node a gathering
// visits, is counted against a budget of a small multiple of the input: reading stays linear
// in its input, and stops with the records it has when the budget is spent.
constexpr size_t kBudgetPerInputByte = 2;
constexpr size_t kBudgetFloor = 64 * 1024;

const char* NameOf(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }
const char* ContentOf(const xmlNode* node) {
  return node->content ? reinterpret_cast<const char*>(node->content) : "";
}

bool IsNamed(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && node->name && strcasecmp(NameOf(node), name) == 0;
}

// Script and style bodies are not text a user sees.
bool HasHiddenContent(const xmlNode* node) {
  return IsNamed(node, "script") || IsNamed(node, "style");
}

// Preorder successor of `node` that stays inside `root` (never `root` itself). Only elements
// are descended into: other nodes' children (a DTD's declarations) lead elsewhere.
const xmlNode* NextInside(const xmlNode* node, const xmlNode* root, bool descend) {
  if (descend && node->type == XML_ELEMENT_NODE && node->children) return node->children;
  while (node && node != root) {
    if (node->next) return node->next;
    node = node->parent;
  }
  return nullptr;
}

std::wstring UpperAscii(const char* name) {
  std::wstring upper = Utf8ToWide(name ? name : "");
  for (wchar_t& ch : upper) {
    if (ch >= L'a' && ch <= L'z') ch = ch - L'a' + L'A';
  }
  return upper;
}

// What reading may still do: `work` counts every node a gathering visits and every byte it
// produces; `text` the characters the records may still take before reading has enough.
struct Allowance {
  size_t work;
  size_t text;
};

enum class Gathered { kWhole, kEnoughText, kWorkSpent };

// Appends `produced` to `text`, at most `allowance.text` characters of it (UTF-8 lead bytes).
Gathered AppendProduced(const char* produced, std::string& text, Allowance& allowance) {
  size_t length = 0;
  size_t chars = 0;
  for (; produced[length] != '\0'; ++length) {
    const bool starts_char = (static_cast<unsigned char>(produced[length]) & 0xC0) != 0x80;
    if (starts_char && chars++ == allowance.text) break;
  }
  if (length > allowance.work) return Gathered::kWorkSpent;
  allowance.work -= length;
  text.append(produced, length);
  if (chars > allowance.text) {
    allowance.text = 0;
    return Gathered::kEnoughText;
  }
  allowance.text -= chars;
  return Gathered::kWhole;
}

// Inner text: the text below the element with <BR> as CR LF, script and style left out; cut
// short when the allowance runs out first.
Gathered AppendInnerText(const xmlNode* element, std::string& text, Allowance& allowance) {
  for (const xmlNode* node = element->children; node != nullptr;) {
    if (allowance.work == 0) return Gathered::kWorkSpent;
    --allowance.work;
    bool descend = true;
    const char* produced = nullptr;
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      produced = ContentOf(node);
    } else if (IsNamed(node, "br")) {
      produced = "\r\n";
    } else if (HasHiddenContent(node)) {
      descend = false;
    }
    if (produced != nullptr) {
      const Gathered gathered = AppendProduced(produced, text, allowance);
      if (gathered != Gathered::kWhole) return gathered;
    }
    node = NextInside(node, element, descend);
  }
  return Gathered::kWhole;
}

// Inner text equals inner HTML exactly when the element holds nothing but text that its HTML
// form would write unchanged: the serializer escapes "&", "<", ">" and U+00A0.
bool HoldsPlainTextOnly(const xmlNode* element) {
  if (element->children && HasHiddenContent(element)) return false;
  for (const xmlNode* child = element->children; child; child = child->next) {
    if (child->type != XML_TEXT_NODE) return false;
    const char* text = ContentOf(child);
    if (strpbrk(text, "&<>") || strstr(text, "\xC2\xA0")) return false;
  }
  return true;
}

// Outer HTML of an image element: its start tag with every attribute value in double quotes,
// "&" and both quotes escaped (a lone apostrophe would hide the tag's end from the scanner).
std::wstring ImageOuterHtml(const XmlCalls& xml, const xmlNode* element) {
  std::wstring html = L"<IMG";
  for (const xmlAttr* attr = element->properties; attr; attr = attr->next) {
    std::unique_ptr<xmlChar, XmlCharFree> value(
        xml.node_content(reinterpret_cast<const xmlNode*>(attr)), XmlCharFree{&xml});
    std::wstring text = Utf8ToWide(value ? reinterpret_cast<const char*>(value.get()) : "");
    text = ReplaceAllText(ReplaceAllText(text, L"&", L"&amp;"), L"\"", L"&quot;");
    text = ReplaceAllText(text, L"'", L"&#39;");
    html += L" " + Utf8ToWide(reinterpret_cast<const char*>(attr->name)) + L"=\"" + text + L"\"";
  }
  return html + L">";
}

std::wstring ImageSource(const XmlCalls& xml, const xmlNode* element) {
  std::wstring source = FindHtmlImageSource(ImageOuterHtml(xml, element));
  source = ReplaceAllText(ReplaceAllText(source, L"&quot;", L"\""), L"&#39;", L"'");
  source = ReplaceAllText(source, L"&amp;", L"&");
  return PercentDecodeOnce(source);
}

}  // namespace

void ParseHtmlRecords(std::string_view bytes, HtmlRecords& records, size_t max_chars) {
  if (bytes.empty() || bytes.size() > kMaxPastedHtmlBytes) return;
  const XmlCalls* xml = Xml();
  if (!xml) return;
  const std::unique_ptr<xmlDoc, DocFree> doc(
      xml->read_html(bytes.data(), static_cast<int>(bytes.size()), nullptr, "UTF-8", kParseOptions),
      DocFree{xml});
  if (!doc) return;
  const xmlNode* root = reinterpret_cast<const xmlNode*>(doc.get());
  Allowance allowance{bytes.size() * kBudgetPerInputByte + kBudgetFloor,
                      max_chars == SIZE_MAX ? max_chars : max_chars + 1};
  bool enough_text = false;
  for (const xmlNode* node = doc->children; node; node = NextInside(node, root, true)) {
    if (node->type != XML_ELEMENT_NODE) continue;
    std::wstring tag = UpperAscii(NameOf(node));
    if (tag != L"A" && !HoldsPlainTextOnly(node)) continue;
    // Past enough text only whether a picture follows still matters.
    if (enough_text && tag != L"IMG") continue;
    std::wstring value;
    Gathered gathered = Gathered::kWhole;
    if (tag == L"IMG") {
      value = ImageSource(*xml, node);
    } else {
      std::string text;
      gathered = AppendInnerText(node, text, allowance);
      if (gathered == Gathered::kWorkSpent) return;
      value = ReplaceAllText(Utf8ToWide(text), L"\u00A0", L" ");
    }
    const bool picture_after_enough = enough_text;
    enough_text = enough_text || gathered == Gathered::kEnoughText;
    if (value.empty()) continue;
    records.push_back(HtmlRecord{std::move(tag), std::move(value)});
    if (picture_after_enough) return;
  }
}

void ParseHtmlRecords(const std::wstring& html, HtmlRecords& records) {
  ParseHtmlRecords(WideToUtf8(html), records);
}

bool MayHoldImage(std::string_view html) {
  for (size_t at = html.find('<'); at != std::string_view::npos && html.size() - at > 3;
       at = html.find('<', at + 1)) {
    const auto lower = [&](size_t i) {
      return static_cast<char>(std::tolower(static_cast<unsigned char>(html[at + i])));
    };
    if (lower(1) == 'i' && lower(2) == 'm' && lower(3) == 'g') return true;
  }
  return false;
}
