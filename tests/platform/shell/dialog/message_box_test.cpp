/*
 * Checks the modal message box by answering it from inside its own loop. `ShowMessageBoxOk` does
 * not return until the box is closed, so each test installs a GLib timeout first; its callback
 * finds the shown dialog and sends the response. One test compares the caption and text, the other
 * proves that timers and posted messages are still served meanwhile.
 */
#include "platform/shell/message_box.h"
#include "platform/win/win.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

// Runs on the box's own loop: records the shown box's caption and text, then answers it.
class MessageBoxDriver {
 public:
  // The timeout holds the address of this object, so it must not be copied or moved, and the
  // destructor removes the source.
  explicit MessageBoxDriver(GtkResponseType answer) : answer_(answer) {
    source_ = g_timeout_add(50, &MessageBoxDriver::Poll, this);
  }
  ~MessageBoxDriver() { g_source_remove(source_); }
  MessageBoxDriver(const MessageBoxDriver&) = delete;
  MessageBoxDriver& operator=(const MessageBoxDriver&) = delete;

  const std::string& caption() const { return caption_; }
  const std::string& text() const { return text_; }

 private:
  static gboolean Poll(gpointer self_pointer) {
    auto* self = static_cast<MessageBoxDriver*>(self_pointer);
    // The caller owns the list but not the windows in it, so only the list is freed.
    GList* windows = gtk_window_list_toplevels();
    GtkMessageDialog* box = nullptr;
    for (GList* item = windows; item; item = item->next) {
      // A dialog that exists but is not mapped yet is left for a later poll.
      if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data))) {
        box = GTK_MESSAGE_DIALOG(item->data);
      }
    }
    g_list_free(windows);
    if (!box) return G_SOURCE_CONTINUE;
    const gchar* title = gtk_window_get_title(GTK_WINDOW(box));
    self->caption_ = title ? title : "";
    gchar* text = nullptr;
    // This returns a copy that has to be freed, unlike the title, which stays with the window.
    g_object_get(box, "text", &text, nullptr);
    self->text_ = text ? text : "";
    g_free(text);
    gtk_dialog_response(GTK_DIALOG(box), self->answer_);
    // Keeps the source alive even after answering, because the destructor removes it by its id.
    return G_SOURCE_CONTINUE;
  }

  GtkResponseType answer_;
  std::string caption_;
  std::string text_;
  guint source_ = 0;
};

TEST(MessageBoxTest, ShowsCaptionAndTextUntilClosed) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  // A '%' in the text stays text.
  const std::string text = "调用与监听参数不匹配请检查参数信息\r\nEvent:[-42/id/mouse/%s/s]";
  // Closing the box by its window frame must count as success just like OK.
  for (GtkResponseType answer : {GTK_RESPONSE_OK, GTK_RESPONSE_DELETE_EVENT}) {
    MessageBoxDriver driver(answer);
    EXPECT_TRUE(ShowMessageBoxOk(text, "总线消息错误"));
    EXPECT_EQ(driver.caption(), "总线消息错误");
    EXPECT_EQ(driver.text(), text);
  }
}

// While the box is open the program's loop keeps running: window-less timers tick and posted
// messages arrive. The box is answered once three ticks came (or after ten seconds, so a loop
// that blocks them fails instead of hanging).
int g_ticks = 0;
int g_pings = 0;

void CountTick(HWND, UINT, UINT_PTR, DWORD) { ++g_ticks; }

LRESULT CountPing(HWND, UINT message, WPARAM, LPARAM) {
  // Other messages sent to the window are not counted, so the final count can be compared exactly.
  if (message == WM_APP) ++g_pings;
  return 0;
}

gboolean AnswerAfterTicks(gpointer started_pointer) {
  const auto started = *static_cast<std::chrono::steady_clock::time_point*>(started_pointer);
  // Ticks come every 20 ms and this check every 50 ms, so the box is normally answered after about
  // 100 ms.
  if (g_ticks < 3 && std::chrono::steady_clock::now() - started < std::chrono::seconds(10)) {
    return G_SOURCE_CONTINUE;
  }
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next) {
    if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data))) {
      gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_OK);
    }
  }
  g_list_free(windows);
  return G_SOURCE_CONTINUE;
}

TEST(MessageBoxTest, TimersAndPostedMessagesRunWhileTheBoxIsOpen) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  g_ticks = 0;
  g_pings = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, &CountTick);
  const HWND sink = CreateMessageWindow(&CountPing, nullptr);
  // Posted before the box opens and not pumped by the test, so only the box's loop can deliver it.
  PostMessage(sink, WM_APP, 0, 0);
  auto started = std::chrono::steady_clock::now();
  const guint source = g_timeout_add(50, &AnswerAfterTicks, &started);
  EXPECT_TRUE(ShowMessageBoxOk("text", "caption"));
  // The callback reads `started` through a pointer, so it is removed while that variable still
  // exists.
  g_source_remove(source);
  KillTimer(nullptr, timer);
  DestroyWindow(sink);
  EXPECT_GE(g_ticks, 3);
  EXPECT_EQ(g_pings, 1);
}

}  // namespace
