/*
 * Keeps the text as one string beside lists of character runs, paragraphs and objects, and
 * rewrites all of them together in Replace. Runs hold lengths, so a run's position is the sum of
 * the lengths before it, while paragraphs and objects hold absolute positions that have to be
 * shifted after an edit. Replace first copies the old range with Extract, and inserting that copy
 * by a second Replace undoes the edit. Run formats are indexes into a table that only grows, so an
 * index kept in a removed fragment stays valid.
 */
#include "platform/text/text_document.h"

#include <algorithm>
#include <cstdint>

namespace rtx {

std::wstring StoredFormOf(const wchar_t* text, size_t count) {
  std::wstring out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const wchar_t c = text[i];
    if (c == L'\r') {
      // Skips the LF of a CR LF pair, so that "a\r\nb" gets one mark and not two.
      if (i + 1 < count && text[i + 1] == L'\n') ++i;
      out.push_back(kParagraphMark);
    } else if (c == L'\n' || c == L'\v' || c == 0x2029) {
      out.push_back(kParagraphMark);
    } else if (c == kObjectChar) {
      // A placeholder without an object behind it would break the one-to-one match that Consistent
      // checks.
      continue;
    } else if (c < 0 || static_cast<std::uint32_t>(c) > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(L'\uFFFD');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// An empty document still has one paragraph, and index 0 exists before anything is interned.
TextDocument::TextDocument() {
  formats_.push_back(CharFormat{});
  paragraphs_.push_back(Paragraph{});
}

// The push may move the table, so a reference from Format must not be held across this call; the
// index may.
int TextDocument::Intern(const CharFormat& format) {
  const auto it = std::find(formats_.begin(), formats_.end(), format);
  if (it != formats_.end()) return static_cast<int>(it - formats_.begin());
  formats_.push_back(format);
  return static_cast<int>(formats_.size() - 1);
}

// Takes the last paragraph that starts at or before cp. With starts at 0 and 4, cp 3 gives
// paragraph 0 and cp 4 gives 1; a negative cp gives 0.
int TextDocument::ParagraphAt(int cp) const {
  const auto it = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), cp,
                                   [](int c, const Paragraph& p) { return c < p.start; });
  return static_cast<int>(std::max<std::ptrdiff_t>(0, (it - paragraphs_.begin()) - 1));
}

int TextDocument::FormatAt(int cp) const {
  cp = std::clamp(cp, 0, std::max(0, length() - 1));
  int start = 0;
  for (const auto& run : runs_) {
    if (cp < start + run.length) return run.format;
    start += run.length;
  }
  return runs_.empty() ? 0 : runs_.back().format;
}

// The binary search relies on objects_ being sorted by cp. The pointer is borrowed: the document's
// shared pointer owns the object.
const EmbeddedObject* TextDocument::ObjectAt(int cp) const {
  const auto it = std::lower_bound(objects_.begin(), objects_.end(), cp,
                                   [](const PlacedObject& o, int c) { return o.cp < c; });
  return it != objects_.end() && it->cp == cp ? it->object.get() : nullptr;
}

Fragment TextDocument::Extract(int from, int to) const {
  Fragment out;
  from = std::clamp(from, 0, length());
  to = std::clamp(to, from, length());
  out.text = text_.substr(from, to - from);
  int cp = 0;
  for (const auto& run : runs_) {
    // The overlap of this run with the range: runs of 3 and 4 cut by [2, 5) give pieces of 1 and
    // 2.
    const int a = std::max(cp, from), b = std::min(cp + run.length, to);
    if (a < b) out.runs.push_back(Run{b - a, run.format});
    cp += run.length;
  }
  for (const auto& o : objects_) {
    // The object is shared and not cloned, so putting the fragment back restores the same object.
    if (o.cp >= from && o.cp < to) out.objects.push_back(PlacedObject{o.cp - from, o.object});
  }
  const int first = ParagraphAt(from), last = ParagraphAt(to);
  // The last paragraph is left out because its mark lies at or after `to`, outside the copied
  // text.
  for (int p = first; p < last; ++p) out.mark_formats.push_back(paragraphs_[p].format);
  return out;
}

// Makes cp a run boundary; a cp already on one, or outside the text, changes nothing. The two
// halves share a format, so callers finish with MergeRuns.
void TextDocument::SplitRunAt(int cp) {
  int start = 0;
  for (size_t i = 0; i < runs_.size(); ++i) {
    if (cp > start && cp < start + runs_[i].length) {
      const Run tail{start + runs_[i].length - cp, runs_[i].format};
      runs_[i].length = cp - start;
      runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
      return;
    }
    start += runs_[i].length;
  }
}

void TextDocument::MergeRuns() {
  std::vector<Run> merged;
  merged.reserve(runs_.size());
  for (const auto& run : runs_) {
    if (run.length <= 0) continue;
    if (!merged.empty() && merged.back().format == run.format) {
      merged.back().length += run.length;
    } else {
      merged.push_back(run);
    }
  }
  runs_.swap(merged);
}

Fragment TextDocument::Replace(int from, int to, const Fragment& fragment,
                               ParagraphChange* change) {
  from = std::clamp(from, 0, length());
  to = std::clamp(to, from, length());
  Fragment removed = Extract(from, to);
  const int first = ParagraphAt(from), last = ParagraphAt(to);
  // Copies, not references, because the paragraph list is resized and overwritten below. The text
  // behind the edit keeps the format of the paragraph that held `to`.
  const ParaFormat tail_format = paragraphs_[last].format;
  const ParaFormat head_format = paragraphs_[first].format;
  const int inserted = static_cast<int>(fragment.text.size());
  const int delta = inserted - (to - from);

  text_.replace(from, to - from, fragment.text);

  // Runs: cut out [from, to), splice the fragment's runs in.
  SplitRunAt(from);
  SplitRunAt(to);
  std::vector<Run> runs;
  runs.reserve(runs_.size() + fragment.runs.size() + 1);
  int cp = 0;
  bool placed = false;
  long run_total = 0;
  for (const auto& run : fragment.runs) run_total += run.length;
  auto place = [&] {
    // Runs that do not add up to the fragment's text are passed over for the uniform format, so
    // the run total still equals the text length. For an empty fragment this pushes a zero-length
    // run, which MergeRuns drops.
    if (fragment.runs.empty() || run_total != inserted) {
      runs.push_back(Run{inserted, fragment.uniform_format});
    } else {
      runs.insert(runs.end(), fragment.runs.begin(), fragment.runs.end());
    }
    placed = true;
  };
  for (const auto& run : runs_) {
    // `from` is a run boundary by now, so the first run starting there or later marks the splice
    // point.
    if (!placed && cp >= from) place();
    if (cp < from || cp >= to) runs.push_back(run);
    cp += run.length;
  }
  // Reached when the edit ends the text or the document had no runs.
  if (!placed) place();
  runs_.swap(runs);
  MergeRuns();

  // Objects: drop the removed, shift the rest, add the fragment's.
  std::vector<PlacedObject> objects;
  objects.reserve(objects_.size() + fragment.objects.size());
  for (auto& o : objects_) {
    if (o.cp < from) objects.push_back(std::move(o));
  }
  for (const auto& o : fragment.objects) {
    // An object that does not sit on a placeholder of the inserted text is dropped.
    if (o.cp >= 0 && o.cp < inserted && fragment.text[o.cp] == kObjectChar)
      objects.push_back(PlacedObject{from + o.cp, o.object});
  }
  // Appending kept, inserted and shifted objects in this order keeps objects_ sorted, which
  // ObjectAt needs.
  for (auto& o : objects_) {
    if (o.object && o.cp >= to) objects.push_back(PlacedObject{o.cp + delta, std::move(o.object)});
  }
  objects_.swap(objects);

  // Paragraphs: [first, last] become one per mark in the fragment plus the tail, made in
  // place (a large paste makes no second list of them).
  int start = paragraphs_[first].start;
  int mark_index = 0;
  // The end of the rebuilt span in the new text, without its closing mark. Inserting "x" at 1 in
  // "ab\rcd" has delta 1 and a next start of 3, so the end is 3 + 1 - 1 = 3, just after "axb".
  const int tail_end = last + 1 < static_cast<int>(paragraphs_.size())
                           ? paragraphs_[last + 1].start + delta - 1
                           : length();
  const int was = last - first + 1;
  const int now = 1 + static_cast<int>(std::count(text_.begin() + start, text_.begin() + tail_end,
                                                  kParagraphMark));
  if (now > was) {
    paragraphs_.insert(paragraphs_.begin() + last + 1, static_cast<size_t>(now - was), Paragraph{});
  } else if (now < was) {
    paragraphs_.erase(paragraphs_.begin() + first + now, paragraphs_.begin() + last + 1);
  }
  int at = first;
  for (int i = start; i < tail_end; ++i) {
    if (text_[i] != kParagraphMark) continue;
    // A mark that came without a format takes that of the paragraph where the edit began.
    const ParaFormat& f = mark_index < static_cast<int>(fragment.mark_formats.size())
                              ? fragment.mark_formats[mark_index]
                              : head_format;
    paragraphs_[at++] = Paragraph{start, i - start, f};
    ++mark_index;
    start = i + 1;
  }
  paragraphs_[at] = Paragraph{start, tail_end - start, tail_format};
  if (change) *change = ParagraphChange{first, was, now};
  for (size_t p = first + now; p < paragraphs_.size(); ++p) paragraphs_[p].start += delta;
  return removed;
}

bool TextDocument::Consistent() const {
  long total = 0;
  for (const auto& run : runs_) {
    if (run.length <= 0 || run.format < 0 || run.format >= static_cast<int>(formats_.size()))
      return false;
    total += run.length;
  }
  if (total != length()) return false;
  int cp = 0;
  for (size_t p = 0; p < paragraphs_.size(); ++p) {
    const auto& para = paragraphs_[p];
    if (para.start != cp || para.length < 0 || para.start + para.length > length()) return false;
    for (int i = para.start; i < para.start + para.length; ++i)
      if (text_[i] == kParagraphMark) return false;
    cp = para.start + para.length;
    if (p + 1 < paragraphs_.size()) {
      // One mark must stand between neighbouring paragraphs and none after the last, so a text
      // that ends in a mark has an empty last paragraph.
      if (cp >= length() || text_[cp] != kParagraphMark) return false;
      ++cp;
    }
  }
  if (cp != length()) return false;
  size_t placeholders = std::count(text_.begin(), text_.end(), kObjectChar);
  if (placeholders != objects_.size()) return false;
  for (size_t i = 0; i < objects_.size(); ++i) {
    if (!objects_[i].object || objects_[i].cp < 0 || objects_[i].cp >= length() ||
        text_[objects_[i].cp] != kObjectChar)
      return false;
    // Strictly rising positions, each on a placeholder, together with equal counts prove that
    // every placeholder has exactly one object.
    if (i && objects_[i - 1].cp >= objects_[i].cp) return false;
  }
  return true;
}

}  // namespace rtx
