/*
 * Checks the save dialog by operating the real file chooser from a timeout while `GetSaveFileName`
 * blocks. A `DialogDriver` is created before each call, records the name offered, lets the test
 * adjust the chooser and then keeps sending one response. The tests compare the returned path,
 * which is empty after a cancel, and see whether the owner window takes input in the meantime.
 */
#include "platform/shell/save_file_dialog.h"
#include "platform/shell/shell_text.h"
#include "platform/win/win.h"
#include "tests/platform/shell/scoped_temp_dir.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Runs on the dialog's own loop: once the file chooser is shown it is set up, and from then on
// it is answered until it closes (the chooser may hold an answer back while it loads a folder).
class DialogDriver {
 public:
  using Step = std::function<void(GtkFileChooserDialog*)>;

  // The source keeps a pointer to this object, so the driver has to stay in place until its
  // destructor removes the source.
  DialogDriver(Step set_up, GtkResponseType answer) : set_up_(std::move(set_up)), answer_(answer) {
    source_ = g_timeout_add(50, &DialogDriver::Poll, this);
  }
  ~DialogDriver() { g_source_remove(source_); }
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;

  const std::string& offered_name() const { return offered_name_; }

 private:
  static GtkFileChooserDialog* ShownDialog() {
    GList* windows = gtk_window_list_toplevels();
    GtkFileChooserDialog* found = nullptr;
    for (GList* item = windows; item; item = item->next) {
      // Only a mapped chooser counts as shown; until then `Poll` just waits for its next turn.
      if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data))) {
        found = GTK_FILE_CHOOSER_DIALOG(item->data);
      }
    }
    g_list_free(windows);
    return found;
  }

  static gboolean Poll(gpointer self_pointer) {
    auto* self = static_cast<DialogDriver*>(self_pointer);
    GtkFileChooserDialog* dialog = ShownDialog();
    if (!dialog) return G_SOURCE_CONTINUE;
    if (!self->set_up_done_) {
      // Read before the set-up step, which may replace the name. The string belongs to the caller
      // and is freed here.
      gchar* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(dialog));
      self->offered_name_ = name ? name : "";
      g_free(name);
      // The step may be null when a test only needs an answer.
      if (self->set_up_) self->set_up_(dialog);
      self->set_up_done_ = true;
      // The answer waits for a later poll, so the dialog's loop runs in between and can take in
      // the new folder and name.
      return G_SOURCE_CONTINUE;
    }
    gtk_dialog_response(GTK_DIALOG(dialog), self->answer_);
    return G_SOURCE_CONTINUE;
  }

  Step set_up_;
  GtkResponseType answer_;
  bool set_up_done_ = false;
  std::string offered_name_;
  guint source_ = 0;
};

struct SaveCase {
  const char* name;
  std::wstring initial_name;
  // Written without a dot. It is added only when the chosen name has no extension: "logs" with an
  // empty value stays "logs", while "mine.zip" keeps its ending although "7z" is the default.
  std::wstring extension;
  std::string typed;  // empty: keep the offered name
  std::string expected_file;
};

TEST(SaveFileDialogTest, ReturnsTheChosenPathWithTheDefaultExtension) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  const std::vector<SaveCase> cases = {
      {"offered name", L"Orvane无线投屏日志 - 20231115-061320", L"7z", "",
       "Orvane无线投屏日志 - 20231115-061320.7z"},
      {"typed name with an extension", L"logs", L"7z", "mine.zip", "mine.zip"},
      {"no default extension", L"logs", L"", "", "logs"},
  };
  ScopedTempDir dir;
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The step refers to `dir` and `c`; the driver is destroyed at the end of each round, before
    // either of them.
    DialogDriver driver(
        [&](GtkFileChooserDialog* dialog) {
          GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
          gtk_file_chooser_set_current_folder(chooser, dir.path().c_str());
          if (!c.typed.empty()) gtk_file_chooser_set_current_name(chooser, c.typed.c_str());
        },
        GTK_RESPONSE_ACCEPT);
    const std::wstring chosen = GetSaveFileName(c.initial_name, c.extension);
    // The dialog offers the bare initial name, so the default extension shows up only in the
    // returned path.
    EXPECT_EQ(driver.offered_name(), shell_text::ToUtf8(c.initial_name));
    EXPECT_EQ(shell_text::ToUtf8(chosen), dir.path() + "/" + c.expected_file);
  }
}

TEST(SaveFileDialogTest, CancelGivesAnEmptyPath) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  // Dismissing the window must give the same result as pressing Cancel.
  for (GtkResponseType answer : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_DELETE_EVENT}) {
    DialogDriver driver(nullptr, answer);
    EXPECT_EQ(GetSaveFileName(L"logs", L"7z"), L"");
  }
}

// The owner of the dialog takes no input while the dialog is open (the export it started
// cannot be started again), and takes it again once the dialog is gone.
TEST(SaveFileDialogTest, TheOwnerIsDisabledWhileTheDialogRuns) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &DefWindowProc;
  wc.lpszClassName = L"SaveDialogOwner";
  RegisterClassExW(&wc);
  const HWND owner = CreateWindowExW(0, L"SaveDialogOwner", L"owner", WS_POPUP | WS_VISIBLE, 10, 10,
                                     200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  // Starts as true, so the check below fails if the step never ran, not only if the owner stayed
  // enabled.
  bool enabled_meanwhile = true;
  DialogDriver driver(
      [&](GtkFileChooserDialog*) { enabled_meanwhile = IsWindowEnabled(owner) != FALSE; },
      GTK_RESPONSE_CANCEL);
  EXPECT_EQ(GetSaveFileName(L"logs", L"7z", owner), L"");
  EXPECT_FALSE(enabled_meanwhile);
  // The owner must be usable again by the time the call returns, even after a cancel.
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
}

}  // namespace
