/*
 * Draws a window's content into a memory bitmap and copies it to the screen in one step, which
 * avoids flicker. PaintBuffered supplies the paint DC and client area; the callback draws only
 * into the buffer.
 */
#include "app/shell/buffered_paint.h"

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/window_dc.h"

namespace {

void PaintThroughBuffer(HDC target, const RECT& client,
                        const std::function<void(HDC, const RECT&)>& draw) {
  const int w = client.right - client.left;
  const int h = client.bottom - client.top;
  if (w <= 0 || h <= 0) return;
  HDC memory = CreateCompatibleDC(target);
  HBITMAP bitmap = memory != nullptr ? CreateCompatibleBitmap(target, w, h) : nullptr;
  if (bitmap == nullptr) {
    if (memory != nullptr) DeleteDC(memory);
    return;
  }
  HGDIOBJ old = SelectObject(memory, bitmap);
  draw(memory, client);
  BitBlt(target, 0, 0, w, h, memory, 0, 0, SRCCOPY);
  // A bitmap cannot be deleted while selected into a DC, so the old one goes back first.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

}  // namespace

void PaintBuffered(HWND window, const std::function<void(HDC buffer, const RECT& client)>& draw) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client{};
  GetClientRect(window, &client);
  if (dc != nullptr) PaintThroughBuffer(dc, client, draw);
  // Needed even when nothing was drawn, to close BeginPaint.
  EndPaint(window, &ps);
}
