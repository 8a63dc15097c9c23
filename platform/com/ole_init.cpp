/*
 * Counts initialisations per thread; a surplus OleUninitialize leaves the count at zero.
 */
#include "platform/com/ole_init.h"

namespace {

thread_local int initCount = 0;

}  // namespace

HRESULT OleInitialize(void*) { return initCount++ == 0 ? S_OK : S_FALSE; }

void OleUninitialize() {
  if (initCount > 0) --initCount;
}
