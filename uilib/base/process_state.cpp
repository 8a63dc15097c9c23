#include "uilib/base/process_state.h"

#include "uilib/base/bus_registry.h"

// One translation unit, so the order of construction is the order written here.
CxTimerRegistry g_timerRegistry;
std::map<CxAncestorHooks*, std::unique_ptr<StControlTimer>> g_controlTimers;
std::map<std::string, std::unique_ptr<StTimerTask>> g_globalTasks;
std::list<CxAncestorHooks*> g_delayedControls;
std::list<CxWndSetHooks*> g_delayedWindows;
CxThrTimer g_timerThread;
CxBusRegistry* const g_busRegistry = new CxBusRegistry;
