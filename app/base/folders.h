#pragma once

#include <string>

// Where the program keeps its files: under the user's local application-data folder
// ($XDG_DATA_HOME, else ~/.local/share). Paths use '/'. Any thread.

// The data folder "<local data>/OrvaneTessaro", not created. Empty without a local data folder.
std::wstring GetDataFolder();

// The log root "<local data>/OrvaneTessaro/log/" (with the trailing '/'); the local data folder
// is created when missing, the log root is not. Empty without a local data folder.
std::wstring GetLogFolder();

// The settings file "<local data>/OrvaneTessaro/tessaro.ini", creating the data folder. When a
// folder cannot be had the result stops short: only the data folder's path, or empty.
std::wstring GetSettingsFilePath();

// The program file's full path; empty when it cannot be read.
std::wstring GetModulePath();
