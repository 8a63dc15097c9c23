#pragma once

#include <memory>
#include <string>
#include <thread>

#include "app/engine/projection_engine.h"
#include "platform/win/code_library.h"

// The engine's library beside the program ("libprojection-engine.so"), loaded on a thread of its
// own from the moment this object is made, so that loading it and the media libraries it needs
// overlaps the program's own start. Made and used on the main thread; the library stays loaded
// for the rest of the process.
class EngineLibrary {
 public:
  static constexpr char kFileName[] = "libprojection-engine.so";

  // Starts loading the library from folder (the program's folder when empty).
  explicit EngineLibrary(std::string folder = std::string());
  ~EngineLibrary();
  EngineLibrary(const EngineLibrary&) = delete;
  EngineLibrary& operator=(const EngineLibrary&) = delete;

  // Waits for the load and makes the engine (its manager included). Null when the library or
  // its entry point is missing: error() then says why.
  std::unique_ptr<ProjectionEngine> CreateEngine();
  const std::string& error() const { return error_; }

 private:
  void Wait();

  std::thread loader_;
  std::unique_ptr<CodeLibrary> library_;
  std::string error_;
};
