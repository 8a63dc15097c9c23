#pragma once

#include "platform/com/unknown.h"

// The image control's COM server entry points, exported by the executable under these plain
// names (the program links them in and exports them). UI thread.
extern "C" {
HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out);
HRESULT DllCanUnloadNow();
// Writes the control's class (friendly name, this executable as its server) into the
// registration store; DllUnregisterServer removes it again.
HRESULT DllRegisterServer();
HRESULT DllUnregisterServer();
}
