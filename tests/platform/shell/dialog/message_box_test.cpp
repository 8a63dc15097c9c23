#include "platform/shell/message_box.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Runs on the box's own loop: records the shown box's caption and text, then answers it.
class MessageBoxDriver {
 public:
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
    GList* windows = gtk_window_list_toplevels();
    GtkMessageDialog* box = nullptr;
    for (GList* item = windows; item; item = item->next) {
      if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data))) {
        box = GTK_MESSAGE_DIALOG(item->data);
      }
    }
    g_list_free(windows);
    if (!box) return G_SOURCE_CONTINUE;
    const gchar* title = gtk_window_get_title(GTK_WINDOW(box));
    self->caption_ = title ? title : "";
    gchar* text = nullptr;
    g_object_get(box, "text", &text, nullptr);
    self->text_ = text ? text : "";
    g_free(text);
    gtk_dialog_response(GTK_DIALOG(box), self->answer_);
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
  for (GtkResponseType answer : {GTK_RESPONSE_OK, GTK_RESPONSE_DELETE_EVENT}) {
    MessageBoxDriver driver(answer);
    EXPECT_TRUE(ShowMessageBoxOk(text, "总线消息错误"));
    EXPECT_EQ(driver.caption(), "总线消息错误");
    EXPECT_EQ(driver.text(), text);
  }
}

}  // namespace
