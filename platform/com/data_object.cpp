/*
 * Releases what a medium owns, chosen by its release object or else its tymed, then resets it so
 * that a second call finds nothing to free.
 */
#include "platform/com/data_object.h"

void ReleaseStgMedium(STGMEDIUM* medium) {
  if (!medium) return;
  if (medium->pUnkForRelease) {
    medium->pUnkForRelease->Release();
  } else if (medium->tymed == TYMED_HGLOBAL) {
    GlobalFree(medium->hGlobal);
  } else if (medium->tymed == TYMED_ISTREAM && medium->pstm) {
    medium->pstm->Release();
  } else if (medium->tymed == TYMED_ISTORAGE && medium->pstg) {
    medium->pstg->Release();
  }
  medium->tymed = TYMED_NULL;
  // The handles and pointers share one union, so this clears the stream or storage pointer too.
  medium->hGlobal = nullptr;
  medium->pUnkForRelease = nullptr;
}
