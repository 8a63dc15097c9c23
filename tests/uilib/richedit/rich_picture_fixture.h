/*
 * Gives the picture tests their inputs and their observers. Solid colours are drawn with cairo and
 * either read back pixel by pixel or written as files into a temporary folder, whose wide paths
 * the tests hand to the control. Two observers record what the control does in return: one polls
 * GTK's top-level windows and answers message dialogs, the other is a notify sink that keeps codes
 * and tags. The poll needs a running main loop, and both keep copies, so their records can be read
 * after the dialog or the tag is gone.
 */
#pragma once

// Pictures for the rich edit's tests: real PNG and GIF files in a private folder, bitmaps and
// encoded bytes, a surface to draw on and read back, and a watch that answers the error box.

#include <cairo.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx/cairo_handles.h"
#include "platform/gfx/gdi_dc.h"
#include "platform/shell/resources.h"
#include "platform/win/monitors.h"
#include "tests/uilib/richedit/rich_edit_fixture.h"
#include "uilib/activex/active_control_interfaces.h"
#include "uilib/richedit/rich_image_object.h"

namespace picture_test {

// Written as alpha, red, green, blue from the top byte down. All three are opaque, so a cairo
// ARGB32 pixel holds exactly the same number.
inline constexpr uint32_t kRed = 0xFFFF0000;
inline constexpr uint32_t kGreen = 0xFF00FF00;
inline constexpr uint32_t kBlue = 0xFF0000FF;

// A surface of one colour.
inline gfx::CairoSurfacePtr SolidSurface(int width, int height, uint32_t argb) {
  // Cairo takes colours with plain alpha but stores them multiplied by it. 0xFFFF0000 reads back
  // unchanged, while 0x80FF0000 would read back as 0x80800000.
  gfx::CairoSurfacePtr surface = gfx::CreateArgbSurface(width, height);
  cairo_t* cr = cairo_create(surface.get());
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                        (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface.get());
  return surface;
}

// Expects an image surface with four bytes per pixel that has been flushed, and a point inside it:
// there is no range check. The stride is in bytes and may be larger than width * 4.
inline uint32_t PixelAt(cairo_surface_t* surface, int x, int y) {
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
}

// Pixels of exactly that colour inside the box.
inline int CountColour(cairo_surface_t* surface, RECT box, uint32_t argb) {
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  int n = 0;
  // The box is clipped to the surface, so it may reach outside it. Right and bottom are exclusive:
  // a box from 0 to 10 covers ten columns.
  for (int y = std::max<int>(box.top, 0); y < std::min<int>(box.bottom, height); ++y)
    for (int x = std::max<int>(box.left, 0); x < std::min<int>(box.right, width); ++x)
      n += PixelAt(surface, x, y) == argb ? 1 : 0;
  return n;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A private folder of picture files, removed with the object.
class PictureFolder {
 public:
  PictureFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "rich-pictures-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real name only after the
    // call. On failure path_ stays empty and the destructor removes nothing.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~PictureFolder() {
    // The overload with an error code does not report a failed removal by exception, which must
    // not leave a destructor.
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  std::wstring Png(const std::string& name, int width, int height, uint32_t argb) const {
    const std::filesystem::path file = path_ / name;
    cairo_surface_write_to_png(SolidSurface(width, height, argb).get(), file.c_str());
    return file.wstring();
  }
  std::wstring Bytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::filesystem::path file = path_ / name;
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete before its path is returned.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return file.wstring();
  }
  // The program's own animated GIF, as a file.
  std::wstring Gif(const std::string& name) const {
    const ResourceBytes gif = FindResourceData(L"GIF", 132);
    return Bytes(name, std::vector<uint8_t>(gif.data(), gif.data() + gif.size()));
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Answers every message box that opens while it lives, keeping what each said.
class MessageBoxWatch {
 public:
  // Looks every 20 ms, but only while a main loop runs, which includes the nested loop of a modal
  // dialog. GLib holds the bare this pointer, hence no copying and the removal of the source in
  // the destructor.
  MessageBoxWatch() { source_ = g_timeout_add(20, &MessageBoxWatch::Poll, this); }
  ~MessageBoxWatch() { g_source_remove(source_); }
  MessageBoxWatch(const MessageBoxWatch&) = delete;
  MessageBoxWatch& operator=(const MessageBoxWatch&) = delete;

  int count() const { return count_; }
  const std::string& caption() const { return caption_; }
  const std::string& text() const { return text_; }

 private:
  static gboolean Poll(gpointer self_pointer) {
    auto* self = static_cast<MessageBoxWatch*>(self_pointer);
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
      // Dialogs not on screen are passed over, so only a box that has really been shown is counted
      // and answered.
      if (!GTK_IS_MESSAGE_DIALOG(item->data) || !gtk_widget_get_mapped(GTK_WIDGET(item->data)))
        continue;
      const gchar* title = gtk_window_get_title(GTK_WINDOW(item->data));
      self->caption_ = title != nullptr ? title : "";
      gchar* text = nullptr;
      // g_object_get returns a copy of the text, which has to be freed, whereas the title above
      // belongs to the window. Both are read before the response, since that may end the dialog.
      g_object_get(item->data, "text", &text, nullptr);
      self->text_ = text != nullptr ? text : "";
      g_free(text);
      ++self->count_;
      gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_OK);
    }
    g_list_free(windows);
    // Keeps the timer going, so that a later box is answered too.
    return G_SOURCE_CONTINUE;
  }

  guint source_ = 0;
  int count_ = 0;
  std::string caption_;
  std::string text_;
};

// Keeps the text of every tag notification while the tag still lives.
class TagSink : public ICtrlNotifySink {
 public:
  struct Entry {
    uint32_t code;
    std::wstring tag;
  };
  // wParam is read as a string pointer only for codes in the image range and when it is not zero.
  // Other notifications are recorded with an empty tag, so Count still sees them.
  int OnCtrlNotify(CxAncestor*, const StNotifyRecord& record) override {
    if ((record.code >= kRichNotifyImageDown && record.code <= kRichNotifyImageUp) &&
        record.wParam != 0)
      entries.push_back({record.code, *reinterpret_cast<const std::wstring*>(record.wParam)});
    else
      entries.push_back({record.code, std::wstring()});
    return 0;
  }
  int Count(uint32_t code) const {
    int n = 0;
    for (const Entry& e : entries) n += e.code == code ? 1 : 0;
    return n;
  }
  std::wstring LastTag(uint32_t code) const {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (it->code == code) return it->tag;
    return L"<none>";
  }
  std::vector<Entry> entries;
};

}  // namespace picture_test
