/*
 * Decodes a DrawText-style flag word into booleans once, so that later code need not test bits.
 */
#include "uilib/render/text_format.h"

// draw must stay declared before the alignment members, whose initialisers read it: DT_CALCRECT
// turns them all off.
StTextFormat::StTextFormat(unsigned f)
    : flags(f),
      spread((f & DTX_SPREADCHARS) != 0),
      justify((f & DTX_JUSTIFY) != 0),
      lineCentre((f & DTX_LINECENTER) != 0),
      lineLimit((f & DTX_LINECENTER) != 0),
      draw(!(f & DT_CALCRECT)),
      wrapOrSingle((f & (DT_WORDBREAK | DT_SINGLELINE)) != 0),
      multiLine(!(f & DT_SINGLELINE)),
      vcentre((f & DT_VCENTER) && draw),
      bottom((f & DT_BOTTOM) && draw),
      hcentre((f & DT_CENTER) && draw && !lineCentre),
      right((f & DT_RIGHT) && draw) {}

bool IsSimpleTextStyle(unsigned flags, const void*) {
  return (flags & (DTX_LINECENTER | DTX_SPREADCHARS | DTX_JUSTIFY)) == 0;
}
