#pragma once

#include "platform/gfx/draw_text_flags.h"

// The text engine's style flags: DrawText bits plus the library's own pairs (either bit of a
// pair turns the style on).
constexpr unsigned DTX_TRIMEDGESPACES = 0x1010000;
constexpr unsigned DTX_SPREADCHARS = 0x2020000;
constexpr unsigned DTX_JUSTIFY = 0x4040000;
constexpr unsigned DTX_LINECENTER = 0x8080000;
constexpr unsigned DTX_DROPSPACES = 0x10100000;

// The flags of one call, decoded once.
struct StTextFormat {
  explicit StTextFormat(unsigned flags);
  bool HasAlignment() const { return vcentre || bottom || hcentre || right; }

  unsigned flags;
  bool spread;
  bool justify;
  bool lineCentre;
  bool lineLimit;  // the line-centre style also limits the text to maxLines
  int maxLines = 2;
  bool draw;
  bool wrapOrSingle;
  bool multiLine;
  bool vcentre;
  bool bottom;
  bool hcentre;
  bool right;
};

// True when none of the line-centre, spread and justify styles is set.
bool IsSimpleTextStyle(unsigned flags, const void* unused = nullptr);
