/*
 * Checks the container site as COM callers and its window see it: queries made through its
 * separate interfaces lead back to one identity, and many calls give a fixed answer. The site
 * lives on the stack, so its reference count is plain bookkeeping that may even drop below zero.
 * Besides that count, the state exercised is the window handle, stored by SetWindow and cleared by
 * WM_DESTROY.
 */
#include "platform/win/win_messages.h"
#include "uilib/activex/activex_container.h"

#include <gtest/gtest.h>

namespace {

HWND Window() { return reinterpret_cast<HWND>(0x42); }

TEST(ActiveXContainer, OneIdentityAcrossItsParts) {
  ActiveXContainerImpl site;
  void* unknown = nullptr;
  void* dispatch = nullptr;
  IOleInPlaceFrame* frame = nullptr;
  ASSERT_EQ(site.QueryInterface(IID_IOleInPlaceFrame, reinterpret_cast<void**>(&frame)), S_OK);
  ASSERT_EQ(frame->QueryInterface(IID_IUnknown, &unknown), S_OK);
  IOleContainer* container = nullptr;
  ASSERT_EQ(site.QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(&container)), S_OK);
  ASSERT_EQ(container->QueryInterface(IID_IDispatch, &dispatch), S_OK);
  EXPECT_EQ(unknown, dispatch);
  void* window_part = nullptr;
  ASSERT_EQ(container->QueryInterface(IID_IOleWindow, &window_part), S_OK);
  // IOleWindow is a base of IOleInPlaceFrame, so the query made through the container part has to
  // return the frame's own address.
  EXPECT_EQ(window_part, static_cast<void*>(frame));
  // Starts non-null to show that a refused query clears the caller's pointer.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(site.QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  UINT count = 9;
  EXPECT_EQ(static_cast<IDispatch*>(dispatch)->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  // Releasing below zero neither destroys the site nor fails.
  for (int i = 0; i < 10; ++i) site.Release();
  EXPECT_EQ(site.AddRef(), static_cast<ULONG>(-3));  // 1 + 5 answers - 10 + 1
}

TEST(ActiveXContainer, FixedAnswersAndTheWindowHandle) {
  ActiveXContainerImpl site;
  HWND window = reinterpret_cast<HWND>(1);
  EXPECT_EQ(site.GetWindow(&window), S_OK);
  EXPECT_EQ(window, nullptr);
  site.SetWindow(Window());
  // The result is false for both messages, yet they differ in effect: WM_CREATE leaves the handle
  // alone, while WM_DESTROY below resets it to null.
  EXPECT_FALSE(site.OnWindowMessage(WM_CREATE));
  EXPECT_EQ(site.GetWindow(&window), S_OK);
  EXPECT_EQ(window, Window());
  EXPECT_EQ(site.GetWindow(nullptr), S_OK);
  EXPECT_FALSE(site.OnWindowMessage(WM_DESTROY));
  site.GetWindow(&window);
  EXPECT_EQ(window, nullptr);

  RECT r{};
  EXPECT_EQ(site.GetBorder(&r), INPLACE_E_NOTOOLSPACE);
  EXPECT_EQ(site.RequestBorderSpace(&r), INPLACE_E_NOTOOLSPACE);
  EXPECT_EQ(site.SetBorderSpace(&r), E_UNEXPECTED);
  EXPECT_EQ(site.SetActiveObject(nullptr, nullptr), S_OK);
  EXPECT_EQ(site.InsertMenus(nullptr, nullptr), E_UNEXPECTED);
  EXPECT_EQ(site.SetStatusText(L"x"), E_UNEXPECTED);
  EXPECT_EQ(site.TranslateAccelerator(nullptr, 0), S_FALSE);
  EXPECT_EQ(site.ContextSensitiveHelp(TRUE), E_NOTIMPL);
  EXPECT_EQ(site.LockContainer(TRUE), E_NOTIMPL);
}

}  // namespace
