#pragma once

class CxAncestor;

// Places a control of the shell's windows by its layout record, in 96-DPI design values that
// the record scales: left and top from its parent's left and top, negative ones from the right
// and bottom edge; right and bottom likewise, 0 keeping the control's own size. UI thread.
void Place(CxAncestor* control, int left, int top, int right = 0, int bottom = 0);
