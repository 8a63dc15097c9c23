#pragma once

#include "platform/gfx/hresult.h"

// OLE's per-thread initialisation. There are no apartments here: the first call on a thread
// answers S_OK, each further one S_FALSE; every call is balanced by one OleUninitialize.
HRESULT OleInitialize(void* reserved);
void OleUninitialize();
