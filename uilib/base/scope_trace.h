#pragma once

#include <string>

// Brackets a scope with "<label>------------------>begin" and "...>end" lines on the debug
// output (and the trace file, which is never set, so only the debug output sees them).
class ScopeTrace {
 public:
  explicit ScopeTrace(const std::wstring& label);
  ~ScopeTrace();
  ScopeTrace(const ScopeTrace&) = delete;
  ScopeTrace& operator=(const ScopeTrace&) = delete;

 private:
  void Write(const wchar_t* suffix) const;

  std::wstring tracePath_;
  std::wstring label_;
};
