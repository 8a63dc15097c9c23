#pragma once

// Gives the heap's free memory back to the system a moment later, on the calling thread's
// loop, so that work which freed much (a large paste) does not leave it resident for good; the
// work's result is painted first. Calls before it runs are one. A thread with a message loop.
void TrimHeapSoon();
