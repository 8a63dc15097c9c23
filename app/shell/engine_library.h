#pragma once

#include <memory>
#include <string>

#include "app/engine/projection_engine.h"

// The engine's library, beside the program. It stays loaded for the rest of the process once
// loaded.
inline constexpr char kEngineLibraryName[] = "libprojection-engine.so";

// Main thread: loads the engine's library from folder (the program's folder when empty) and
// makes the engine, its manager included. Null when the library or its entry point is missing;
// *error then says why.
std::unique_ptr<ProjectionEngine> LoadProjectionEngine(std::string folder, std::string* error);
