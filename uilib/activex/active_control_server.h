#pragma once

#include "platform/com/unknown.h"

// The image control's COM server entry points, exported by the executable under these plain
// names (it links with -rdynamic and takes this library whole). UI thread.
extern "C" {
HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out);
HRESULT DllCanUnloadNow();
// Registration needs a registrar script and a type library that the executable does not
// carry: both fail with the registrar's error and write nothing.
HRESULT DllRegisterServer();
HRESULT DllUnregisterServer();
}
