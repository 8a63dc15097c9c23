/*
 * Writes a begin line on construction and an end line on destruction, so nested scopes appear as
 * nested pairs of lines.
 */
#include "uilib/base/scope_trace.h"

#include "uilib/base/debug_output.h"
#include "uilib/base/files.h"

ScopeTrace::ScopeTrace(const std::wstring& label) : label_(label) {
  Write(L"------------------>begin\n");
}

ScopeTrace::~ScopeTrace() { Write(L"------------------>end\n"); }

void ScopeTrace::Write(const wchar_t* suffix) const {
  const std::wstring line = label_ + suffix;
  OutputDebugText(line);
  AppendUtf8ToFile(tracePath_, line);
}
