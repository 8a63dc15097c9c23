#pragma once

#include "uilib/base/rect.h"

#include <string>

// One piece of a link that DrawMarkupText laid out: a link that wraps gets one per line.
struct StTextLink {
  int line = 0;      // 1-based line number
  int reserved = 0;  // left alone by the engine
  int data = 0;      // the "{d #n}" number in force
  CxRect rect;
  std::wstring text;  // the whole link's text (filled only when drawn with a window)
};

// The link entries of a button or label; cleared before every markup call.
struct StTextLinkTable {
  static constexpr int kCapacity = 10;
  void Clear() {
    for (StTextLink& link : links) link = StTextLink();
    count = 0;
  }
  StTextLink links[kCapacity];
  int count = 0;
};
