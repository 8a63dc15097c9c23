#pragma once

#include <memory>
#include <string>
#include <vector>

struct StHtmlNode;

// One child entry of a node: either a child node (and no text) or a text run (and no node).
struct StHtmlToken {
  std::unique_ptr<StHtmlNode> node;
  std::wstring text;
};

// One element of the tag tree: its name as written, the text behind the name up to the tag's
// end, and its children in document order.
struct StHtmlNode {
  bool closed = false;
  std::wstring name;
  std::wstring attributes;
  std::vector<StHtmlToken> children;

  // Closes the element of that name among this node and its children; see html_tag_tree.cpp.
  bool Close(const std::wstring& end_name);
};

// A forgiving scan of HTML into a tree of at most two levels, used to find an image's source in
// one element's outer HTML. Nothing is decoded and no element's content is treated specially.
class HtmlTagTree {
 public:
  // Scans up to the first NUL.
  explicit HtmlTagTree(const std::wstring& html);

  const std::vector<std::unique_ptr<StHtmlNode>>& nodes() const { return nodes_; }

 private:
  void AddTextRun(std::wstring text);
  void HandleTag(std::wstring tag);
  StHtmlNode* PlaceNode();
  StHtmlNode* OpenTopNode() const;

  std::vector<std::unique_ptr<StHtmlNode>> nodes_;
};

// The value of the attribute in a node's attribute text: the first occurrence of the name
// (exact, anywhere, so a longer name containing it matches too), then "=", optional white space
// and a value ended by the quote it starts with, else by a blank. Empty when the text ends first.
std::wstring HtmlAttributeValue(const std::wstring& attributes, const std::wstring& name);

// The first non-empty "src" of a top-level node or, failing that, of one of its child nodes.
// Empty when none, and for input longer than kMaxImageTagChars (an image tag is far shorter;
// the scan is not meant for whole documents).
std::wstring FindHtmlImageSource(const std::wstring& outer_html);

inline constexpr size_t kMaxImageTagChars = 32 * 1024;
