/*
 * Points font_ at either font, so Get and Refresh work alike without a null check.
 */
#include "uilib/render/font_holder.h"

#include "uilib/render/cx_graphics.h"

StFontHolder::StFontHolder(CxGraphics& g, CxFont* font) : g_(g), font_(font) {
  if (font_) return;
  owned_ = std::make_unique<CxFont>();
  owned_->Create(g_);
  font_ = owned_.get();
}

void StFontHolder::Refresh() { font_->Create(g_); }
