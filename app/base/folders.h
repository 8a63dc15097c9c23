#pragma once

#include <string>

// Where the program keeps its files: under the user's local application-data folder
// ($XDG_DATA_HOME, else ~/.local/share). Paths use '/'. Any thread.

// The data folder "<local data>/OrvaneTessaro", not created. Empty without a local data folder.
std::wstring GetDataFolder();

// The log root "<local data>/OrvaneTessaro/log/" (with the trailing '/'); the local data folder
// is created when missing, the log root is not. Empty without a local data folder.
std::wstring GetLogFolder();

// The settings file "<local data>/OrvaneTessaro/tessaro.ini", creating the data folder. Empty,
// with a line on stderr, when the folder cannot be had (a file of its name, no local data
// folder) or something other than a regular file has the settings file's name (a folder, a
// link, a FIFO): reads then give the defaults and writes fail, so the data stays in memory.
std::wstring GetSettingsFilePath();

// The program file's full path; empty when it cannot be read.
std::wstring GetModulePath();
