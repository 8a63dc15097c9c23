#pragma once

#include <functional>
#include <string>

#include "app/shell/log_export.h"
#include "app/shell/message_host.h"
#include "app/shell/ui_base.h"

// The about window: the product name, the program's version, "日志保存" (exports the log files
// into a 7-Zip archive the user chooses, off the UI thread, and tells the user how it went) and
// the links to the maker's privacy policy and user agreement. Made hidden with the main window
// and only shown and hidden afterwards. UI thread only.
class InfoWnd : public UiBase {
 public:
  static constexpr wchar_t kTitle[] = L"Orvane无线投屏关于";
  // WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU: created hidden.
  static constexpr DWORD kStyle = 0x86080000;
  static constexpr int kWidth = 256;
  static constexpr int kHeight = 357;
  // What the user is told when an export has ended.
  static constexpr wchar_t kExportWritten[] = L"日志已保存";
  static constexpr wchar_t kExportFailed[] = L"日志保存失败";

  // Asks where to save the archive, given the proposed name; empty when cancelled.
  using SavePathChooser = std::function<std::wstring(const std::wstring& proposed, HWND owner)>;

  InfoWnd();
  ~InfoWnd() override;

  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override;

  // Creates the hidden window owned by owner. Null on failure.
  HWND CreateInfoWindow(HWND owner);
  // Centres the window on its owner and shows it.
  void Show();
  void OnHide();
  // Proposes the archive name, asks where to save it and exports there; nothing while an
  // export runs or after a cancel.
  void ExportLogs();
  // For tests: where the archive goes instead of the save dialog; where the logs come from.
  void SetSavePathChooser(SavePathChooser chooser) { choose_path_ = std::move(chooser); }
  void SetJobMaker(std::function<LogExportJob(const std::filesystem::path&)> make) {
    make_job_ = std::move(make);
  }
  // The notice that shows the last export's outcome.
  MessageHost& messages() { return messages_; }
  bool IsExporting() const { return exporter_.IsRunning(); }

 private:
  LRESULT OnCreate(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPaint(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnExportDone(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  void CreateLinkRow();
  // Draws the whole window into the paint buffer.
  void PaintWindow(HDC memory, const RECT& client);

  SavePathChooser choose_path_;
  std::function<LogExportJob(const std::filesystem::path&)> make_job_;
  MessageHost messages_;
  // Last: its destructor waits for a running export, whose end is posted to this window.
  LogExporter exporter_;
};

// Opens one of the maker's pages in the browser.
void OpenLink(const char* url);
