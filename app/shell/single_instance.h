#pragma once

#include <string>

// One running instance per user. The first start holds the instance lock for its whole life;
// a later start signals it over the user's private activation socket (see WaitThread) and
// learns that it must end. Both live in the user's private runtime folder.

// The lock file and the activation socket: "<runtime>/OrvaneTessaro/OrvaneTessaro_Mutex_HANDLE"
// and "<runtime>/OrvaneTessaro/TE_MAINUI-<user>". Empty when no private runtime folder can be
// had.
std::string GetInstanceLockPath();
std::string GetInstanceSocketPath();

// The activation channel's name: "TE_MAINUI-" and the user's name (the prefix alone when the
// name cannot be found).
std::wstring GetInstanceEventName();

// True when another instance already runs (after it has been asked to come to the front);
// false for the first instance, which keeps the lock until the process ends, and false when
// no lock can be had at all (the program then runs without the single-instance guard).
// Main thread, once, early in start-up.
bool CheckSingleInstance();
