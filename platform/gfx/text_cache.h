#pragma once

#include "platform/gfx/text_pango.h"

#include <pango/pango.h>

#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gfx {

// How a layout breaks, cuts and aligns its text; left as they are, pango's defaults.
struct LayoutSpec {
  int width = -1;   // pango units; -1 lays the text out without a width
  int height = -1;  // pango units; a limit for ellipsizing wrapped text
  PangoWrapMode wrap = PANGO_WRAP_WORD;
  PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
  bool single_paragraph = false;
  PangoAlignment alignment = PANGO_ALIGN_LEFT;  // set after measuring, with a width only
  bool trim_trailing_spaces = false;            // of the measured extent
  std::vector<int> underlined;                  // byte offsets of characters underlined alone
  bool operator==(const LayoutSpec&) const = default;
};

// What a shaped text depends on, pointing at the caller's data.
struct TextKey {
  std::string_view utf8;
  const PangoFontDescription* font = nullptr;  // null: the context's default font
  TextDecoration decoration;
  const LayoutSpec* spec = nullptr;  // null: the default spec
};

// A bounded per-thread store of what shaping a text produced, keyed by the text, its font
// description, decoration and layout spec; the least recently used entry goes first. All of it
// is forgotten when the thread's pango context changes (TextContextSerial), so nothing measured
// under fonts that are gone is served. One per thread (pango contexts are per thread).
template <typename Value>
class TextCache {
 public:
  explicit TextCache(size_t capacity) : capacity_(capacity) {}
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The value kept for the key, now the most recently used; null when none is kept.
  Value* Find(const TextKey& key) {
    ForgetIfStale();
    const auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    items_.splice(items_.begin(), items_, found->second);
    return &found->second->value;
  }

  // Keeps `value` for a key that Find did not find, dropping the least recently used entry when
  // full. The key's data is copied.
  Value& Insert(const TextKey& key, Value value) {
    ForgetIfStale();
    items_.emplace_front(key, std::move(value));
    index_.emplace(items_.front().key, items_.begin());
    if (items_.size() > capacity_) {
      index_.erase(items_.back().key);
      items_.pop_back();
    }
    return items_.front().value;
  }

  // Calls visit(key, value) on up to `count` entries, the most recently used first, until it
  // returns true; that entry's value, or null.
  template <typename Visit>
  Value* FindRecent(size_t count, Visit visit) {
    ForgetIfStale();
    for (auto it = items_.begin(); it != items_.end() && count > 0; ++it, --count) {
      if (visit(it->key, it->value)) return &it->value;
    }
    return nullptr;
  }

  void Clear() {
    index_.clear();
    items_.clear();
  }
  size_t size() const { return items_.size(); }

 private:
  struct Item {
    Item(const TextKey& k, Value v)
        : utf8(k.utf8),
          font(k.font ? pango_font_description_copy(k.font) : nullptr),
          spec(k.spec ? *k.spec : LayoutSpec()),
          key{utf8, font.get(), k.decoration, &spec},
          value(std::move(v)) {}
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;
    std::string utf8;
    FontDescriptionPtr font;
    LayoutSpec spec;
    TextKey key;  // points at the members above
    Value value;
  };

  static const LayoutSpec& DefaultSpec() {
    static const LayoutSpec spec;
    return spec;
  }

  struct Hash {
    size_t operator()(const TextKey& k) const {
      size_t h = std::hash<std::string_view>()(k.utf8);
      const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
      if (k.font) mix(pango_font_description_hash(k.font));
      mix((k.decoration.underline ? 1u : 0u) | (k.decoration.strikeout ? 2u : 0u));
      const LayoutSpec& spec = k.spec ? *k.spec : DefaultSpec();
      mix(static_cast<size_t>(spec.width));
      mix(static_cast<size_t>(spec.ellipsize));
      mix(spec.underlined.size());
      return h;
    }
  };

  struct Equal {
    bool operator()(const TextKey& a, const TextKey& b) const {
      if (a.utf8 != b.utf8 || !(a.decoration == b.decoration)) return false;
      if ((a.font == nullptr) != (b.font == nullptr)) return false;
      if (a.font && !pango_font_description_equal(a.font, b.font)) return false;
      return (a.spec ? *a.spec : DefaultSpec()) == (b.spec ? *b.spec : DefaultSpec());
    }
  };

  void ForgetIfStale() {
    const unsigned serial = TextContextSerial();
    if (serial != serial_) Clear();
    serial_ = serial;
  }

  size_t capacity_;
  unsigned serial_ = 0;
  std::list<Item> items_;  // the most recently used first
  std::unordered_map<TextKey, typename std::list<Item>::iterator, Hash, Equal> index_;
};

}  // namespace gfx
