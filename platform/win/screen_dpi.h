#pragma once

// The screen's DPI as X clients agree on it: the Xft.dpi entry of the X resource database.

// UI thread: read from the toolkit's display, which it opens on first use. 96 when there is no
// display, no Xft.dpi entry or an unusable value.
int ReadScreenDpi();

// Any thread. Xft.dpi out of resource-manager text ("Xft.dpi:\t144\n..."), rounded to whole
// dots; 96 when absent, not a number, or outside 1..2000.
int ParseXftDpi(const char* resources);

// Start-up, before the toolkit opens its display: asks it not to scale windows on its own
// (the library scales its design values itself). True.
bool DisableToolkitScaling();
