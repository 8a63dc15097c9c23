#pragma once

// The engine's text: one wide string with '\r' paragraph marks and U+FFFC object
// placeholders, character runs (interned overrides over the default format), paragraphs with
// their formats, and the embedded objects. Every edit goes through Replace.

#include "platform/com/com_ref.h"
#include "platform/text/text_formats.h"
#include "platform/text/text_ole.h"

#include <memory>
#include <string>
#include <vector>

namespace rtx {

inline constexpr wchar_t kParagraphMark = L'\r';
inline constexpr wchar_t kObjectChar = L'\uFFFC';

// What the engine stores of a text it is given: CR LF, CR, LF, VT and U+2029 as one paragraph
// mark, no object placeholder (only objects make one), and U+FFFD for what is no code point.
// A caller that must know how much of a text went in counts this form. Any thread.
std::wstring StoredFormOf(const wchar_t* text, size_t count);
inline std::wstring StoredFormOf(const std::wstring& text) {
  return StoredFormOf(text.data(), text.size());
}

struct Run {
  int length = 0;
  int format = 0;  // index into the document's format table
};

// An embedded object and what the rich edit gave with it.
struct EmbeddedObject {
  ComRef<IOleObject> object;
  ComRef<IOleClientSite> site;
  ComRef<IStorage> storage;
  CLSID clsid;
  SIZEL extent;  // HIMETRIC
  DWORD aspect = DVASPECT_CONTENT;
  DWORD flags = 0;
  DWORD_PTR user = 0;
};

struct PlacedObject {
  int cp = 0;
  std::shared_ptr<EmbeddedObject> object;
};

// A piece of rich text: what Replace inserts and what it hands back as removed.
struct Fragment {
  std::wstring text;
  std::vector<Run> runs;  // empty: the whole text takes `uniform_format`
  int uniform_format = 0;
  std::vector<PlacedObject> objects;     // cp relative to the fragment
  std::vector<ParaFormat> mark_formats;  // format of the paragraph each '\r' ends
};

struct Paragraph {
  int start = 0;
  int length = 0;  // without the mark
  ParaFormat format;
};

// Which paragraphs an edit replaced: [first, first + removed) became [first, first + inserted).
struct ParagraphChange {
  int first = 0;
  int removed = 0;
  int inserted = 0;
};

class TextDocument {
 public:
  TextDocument();

  int length() const { return static_cast<int>(text_.size()); }
  const std::wstring& text() const { return text_; }
  const std::vector<Paragraph>& paragraphs() const { return paragraphs_; }
  const std::vector<Run>& runs() const { return runs_; }
  const std::vector<PlacedObject>& objects() const { return objects_; }

  // The interned override table; index 0 is "no override".
  int Intern(const CharFormat& format);
  const CharFormat& Format(int index) const { return formats_[index]; }

  // Paragraph holding cp (the one a cp on a mark ends).
  int ParagraphAt(int cp) const;
  // The run format of the character at cp (cp clamped to the text).
  int FormatAt(int cp) const;
  const EmbeddedObject* ObjectAt(int cp) const;

  // Copies [from, to) out.
  Fragment Extract(int from, int to) const;
  // Replaces [from, to) (clamped and ordered) by `fragment`, returns what was removed.
  Fragment Replace(int from, int to, const Fragment& fragment, ParagraphChange* change);

  // Sets the overrides of [from, to): `apply` maps an old override index to a new one.
  template <typename Apply>
  void Reformat(int from, int to, Apply apply);
  void SetParagraphFormat(int paragraph, const ParaFormat& format) {
    paragraphs_[paragraph].format = format;
  }

  // Every invariant holds: run lengths sum to the text, paragraphs tile it, objects sit on
  // U+FFFC characters and every U+FFFC has one.
  bool Consistent() const;

 private:
  void SplitRunAt(int cp);
  void MergeRuns();

  std::wstring text_;
  std::vector<Run> runs_;
  std::vector<Paragraph> paragraphs_;
  std::vector<PlacedObject> objects_;
  std::vector<CharFormat> formats_;
};

template <typename Apply>
void TextDocument::Reformat(int from, int to, Apply apply) {
  if (from >= to) return;
  SplitRunAt(from);
  SplitRunAt(to);
  int cp = 0;
  for (auto& run : runs_) {
    if (cp >= from && cp < to) run.format = apply(run.format);
    cp += run.length;
  }
  MergeRuns();
}

}  // namespace rtx
