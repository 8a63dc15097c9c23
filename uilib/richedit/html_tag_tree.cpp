/*
 * Splits markup into text runs and tags in one pass, hangs them on a shallow tree, and later reads
 * attributes by plain searching in the stored tag text. The constructor drives the scan: text goes
 * to AddTextRun and the inside of a tag to HandleTag, and both ask OpenTopNode where the next
 * entry belongs. PlaceNode attaches a node either at the top or directly under the open top node,
 * which keeps the depth at two. FindHtmlImageSource builds a temporary tree and queries it node by
 * node.
 */
#include "uilib/richedit/html_tag_tree.h"

#include "uilib/richedit/html_entities.h"

#include <cwctype>

namespace {

bool CharEquals(wchar_t a, wchar_t b, bool exact) {
  if (exact) return a == b;
  return std::towlower(static_cast<wint_t>(a)) == std::towlower(static_cast<wint_t>(b));
}

// A pattern that runs past the end of the text is a mismatch, so a caller may pass a position
// behind the last character.
bool MatchesAt(const std::wstring& text, size_t at, const wchar_t* pattern, bool exact) {
  for (size_t i = 0; pattern[i] != 0; ++i) {
    if (at + i >= text.size() || !CharEquals(text[at + i], pattern[i], exact)) return false;
  }
  return true;
}

size_t SkipSpace(const std::wstring& text, size_t at) {
  while (at < text.size() && IsHtmlSpace(text[at])) ++at;
  return at;
}

}  // namespace

// The result says whether this node itself is closed now, not whether the name was found: it is
// also false when a child took the end tag.
bool StHtmlNode::Close(const std::wstring& end_name) {
  if (closed) return true;
  for (auto entry = children.rbegin(); entry != children.rend(); ++entry) {
    if (entry->node && entry->node->Close(end_name)) return false;
  }
  closed = name == end_name;
  return closed;
}

HtmlTagTree::HtmlTagTree(const std::wstring& input) {
  const std::wstring html = input.substr(0, input.find(L'\0'));
  // Start of the characters not yet handed on; a text run or tag is cut from here up to pos.
  size_t pending = 0;
  bool in_tag = false;
  bool single_quote = false;
  bool double_quote = false;
  size_t pos = 0;
  while (pos < html.size()) {
    const wchar_t ch = html[pos];
    // Characters between quotes inside a tag are skipped, so the ">" in alt="a>b" does not end the
    // tag.
    if (in_tag && (ch == L'\'' || ch == L'"' || single_quote || double_quote)) {
      if (ch == L'\'') single_quote = !single_quote;
      if (ch == L'"') double_quote = !double_quote;
      ++pos;
      continue;
    }
    if (ch == L'<') {
      // An unfinished tag in front of the "<" becomes text as well: "<a <b>" gives the run "a "
      // and then the tag b.
      if (pos > pending) AddTextRun(html.substr(pending, pos - pending));
      size_t body = std::wstring::npos;
      size_t end = std::wstring::npos;
      if (MatchesAt(html, pos + 1, L"!--", true)) {
        body = pos + 4;
        end = html.find(L"-->", body);
      } else if (MatchesAt(html, pos + 1, L"![", true) &&
                 MatchesAt(html, pos + 3, L"CDATA", false)) {
        body = pos + 9;  // the character right behind "CDATA" (normally "[") is not examined
        end = body <= html.size() ? html.find(L"]]>", body) : std::wstring::npos;
      }
      in_tag = false;
      single_quote = double_quote = false;
      // The content of a terminated comment or CDATA section becomes one text run, so an image tag
      // inside it makes no node. Without the terminator the "<" is read as the start of an
      // ordinary tag.
      if (end != std::wstring::npos) {
        AddTextRun(html.substr(body, end - body));
        pos = pending = end + 3;
        continue;
      }
      pending = pos + 1;
      in_tag = true;
    } else if (ch == L'>') {
      if (pos > pending) {
        const size_t start = SkipSpace(html, pending);
        HandleTag(start < pos ? html.substr(start, pos - start) : std::wstring());
      }
      pending = pos + 1;
      in_tag = single_quote = double_quote = false;
    }
    ++pos;
  }
  // A tag cut off by the end of the input is kept as text, so its attributes are never found.
  if (pending < html.size()) AddTextRun(html.substr(pending));
}

// A new top-level node is made only when every top-level node is closed, so only the last one
// can be open.
StHtmlNode* HtmlTagTree::OpenTopNode() const {
  if (nodes_.empty() || nodes_.back()->closed) return nullptr;
  return nodes_.back().get();
}

// The returned pointer stays valid when the vectors grow, because the node lives on the heap and
// only its owning pointer moves.
StHtmlNode* HtmlTagTree::PlaceNode() {
  auto node = std::make_unique<StHtmlNode>();
  StHtmlNode* placed = node.get();
  if (StHtmlNode* parent = OpenTopNode()) {
    parent->children.push_back(StHtmlToken{std::move(node), {}});
  } else {
    nodes_.push_back(std::move(node));
  }
  return placed;
}

// The run goes to the last open child, else to the open top node. With nothing open a nameless top
// node is made, and tags that follow become its children: in x<img src="a"> the image is a child,
// not a top-level node.
void HtmlTagTree::AddTextRun(std::wstring text) {
  StHtmlNode* current = OpenTopNode();
  if (current == nullptr) {
    current = PlaceNode();
  } else {
    for (auto entry = current->children.rbegin(); entry != current->children.rend(); ++entry) {
      if (entry->node && !entry->node->closed) {
        current = entry->node.get();
        break;
      }
    }
  }
  current->children.push_back(StHtmlToken{nullptr, std::move(text)});
}

void HtmlTagTree::HandleTag(std::wstring tag) {
  const bool end_tag = !tag.empty() && tag.front() == L'/';
  if (end_tag) tag.erase(0, 1);
  StHtmlNode* node = nullptr;
  if (!tag.empty() && tag.back() == L'/') {
    // A trailing "/" marks an element without content; it is closed at once so that later text
    // cannot land in it.
    tag.pop_back();
    node = PlaceNode();
    node->closed = true;
  }
  const size_t name_start = SkipSpace(tag, 0);
  size_t name_end = name_start;
  while (name_end < tag.size() && !IsHtmlSpace(tag[name_end])) ++name_end;
  std::wstring name = tag.substr(name_start, name_end - name_start);
  if (end_tag) {
    if (StHtmlNode* open = OpenTopNode()) open->Close(name);
    return;
  }
  if (node == nullptr) node = PlaceNode();
  node->name = std::move(name);
  const size_t rest = SkipSpace(tag, name_end);
  if (rest < tag.size()) node->attributes = tag.substr(rest);
}

std::wstring HtmlAttributeValue(const std::wstring& attributes, const std::wstring& name) {
  // An empty name would match at position 0 and return whatever value comes first.
  if (name.empty()) return {};
  const size_t found = attributes.find(name);
  if (found == std::wstring::npos) return {};
  wchar_t terminator = L' ';
  bool after_equals = false;
  size_t value_start = 0;
  for (size_t i = found + name.size(); i < attributes.size(); ++i) {
    if (after_equals) {
      if (attributes[i] == terminator) return attributes.substr(value_start, i - value_start);
      continue;
    }
    if (attributes[i] != L'=') continue;
    after_equals = true;
    value_start = SkipSpace(attributes, i + 1);
    if (value_start < attributes.size() &&
        (attributes[value_start] == L'\'' || attributes[value_start] == L'"')) {
      // For src="a b.png" the quote becomes the terminator and the value starts behind it, so the
      // blank inside does not end it and the result is a b.png.
      terminator = attributes[value_start];
      ++value_start;
    }
    i = value_start;  // the value's first character is not examined
  }
  return {};
}

std::wstring FindHtmlImageSource(const std::wstring& outer_html) {
  if (outer_html.size() > kMaxImageTagChars) return {};
  const HtmlTagTree tree(outer_html);
  // A node's children are tried before the next top-level node, so a picture nested in the first
  // element wins over a "src" on the second.
  for (const auto& node : tree.nodes()) {
    std::wstring value = HtmlAttributeValue(node->attributes, L"src");
    if (!value.empty()) return value;
    for (const StHtmlToken& entry : node->children) {
      if (!entry.node) continue;
      value = HtmlAttributeValue(entry.node->attributes, L"src");
      if (!value.empty()) return value;
    }
  }
  return {};
}
