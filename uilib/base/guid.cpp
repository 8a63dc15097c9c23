/*
 * Hands the request for a new GUID to the platform layer.
 */
#include "uilib/base/guid.h"

#include "platform/shell/guid.h"

std::string NewGuidString() { return NewGuidText(); }
