/*
 * Hands the four layout values to the control as one rectangle.
 */
#include "app/shell/control_place.h"

#include "uilib/windows/ancestor.h"

void Place(CxAncestor* control, int left, int top, int right, int bottom) {
  const CxRect pos(left, top, right, bottom);
  control->SetPos(&pos, true);
}
