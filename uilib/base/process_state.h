#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>

#include "uilib/base/ancestor_hooks.h"
#include "uilib/base/control_timer.h"
#include "uilib/base/thread_timer.h"
#include "uilib/base/timer_registry.h"
#include "uilib/base/timer_task.h"
#include "uilib/base/wnd_set_hooks.h"

class CxBusRegistry;

// The library's process-wide objects, built before the program's entry point in this order and,
// all but the bus registry, destroyed in reverse order after it returns. The maps and lists belong
// to the UI thread.
extern CxTimerRegistry g_timerRegistry;
extern std::map<CxAncestorHooks*, std::unique_ptr<StControlTimer>> g_controlTimers;
extern std::map<std::string, std::unique_ptr<StTimerTask>> g_globalTasks;
extern std::list<CxAncestorHooks*> g_delayedControls;
extern std::list<CxWndSetHooks*> g_delayedWindows;
// Its system thread is made suspended at start-up and never started.
extern CxThrTimer g_timerThread;
// Made on the heap at start-up and never destroyed, so late teardown may still drop controls.
extern CxBusRegistry* const g_busRegistry;
