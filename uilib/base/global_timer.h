#pragma once

#include "platform/win/win.h"
#include "uilib/base/timer_task.h"

// Keyed tasks of the shared "GLOBAL_TIMER". All of these run on the UI thread; the timer itself
// starts only on a registered UI thread, and a task stored elsewhere waits for it. The timer is
// armed for the nearest due task (at least 5 ms ahead), so an idle thread is not woken between
// tasks; each task still runs at the first pass after its interval has passed.

// Takes ownership of task. Key 0 or a null task: the task is deleted, false. A task already under
// (key, owner) takes over the new task's contents and the new object is deleted. Ensures the
// timer and answers true, whether or not it could be created.
bool SetGlobalTimer(int key, StTimerTask* task, int owner);
// Marks the task of (key, owner) stopped; the timer's next pass deletes it. A pair that is not
// registered is passed to the timer thread's own map.
void KillGlobalTimer(int key, int owner);
// The task when present and not stopped, else null. Owned by the task map.
StTimerTask* GetGlobalTimerTask(int key, int owner);
// True when nothing is registered under the pair or its task is stopped.
bool IsGlobalTimerStopped(int key, int owner);
// True when nothing is registered under the pair, or its task is stopped and outside its run.
bool IsGlobalTimerFree(int key, int owner);

// The TIMERPROC of "GLOBAL_TIMER": deletes stopped tasks, ticks the others in key order, then arms
// the timer for the nearest due task, or kills it once no task is left. Its arguments are not
// used.
void GlobalTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
