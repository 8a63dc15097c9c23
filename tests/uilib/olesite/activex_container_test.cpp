/*
 * Checks the hosting site's COM surface from outside: which interfaces it answers for, what its
 * fixed replies are and how its window handle follows window messages. Tests build the site on the
 * stack and call it directly, with no control inside it. Interface pointers got from it point into
 * that local object, so they are compared by address to show that its parts share one identity.
 */
#include "platform/win/win_messages.h"
#include "uilib/olesite/activex_container.h"

#include <gtest/gtest.h>

namespace {

// A made-up value that is handed in and compared on return; no window is created for it.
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
  // COM identity: the frame part was asked for one pointer and the container part for the other,
  // yet both must be the same address.
  EXPECT_EQ(unknown, dispatch);
  void* window_part = nullptr;
  ASSERT_EQ(container->QueryInterface(IID_IOleWindow, &window_part), S_OK);
  EXPECT_EQ(window_part, static_cast<void*>(frame));
  // Starts non-null so that the check below can show a refused query clearing the out pointer.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(site.QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  UINT count = 9;
  EXPECT_EQ(static_cast<IDispatch*>(dispatch)->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  // Releasing below zero neither destroys the site nor fails.
  for (int i = 0; i < 10; ++i) site.Release();
  // The refused IClassFactory query took no reference, so it is not among the five. ULONG wraps,
  // so -3 is compared as 0xFFFFFFFD.
  EXPECT_EQ(site.AddRef(), static_cast<ULONG>(-3));  // 1 + 5 answers - 10 + 1
}

TEST(ActiveXContainer, FixedAnswersAndTheWindowHandle) {
  ActiveXContainerImpl site;
  HWND window = reinterpret_cast<HWND>(1);
  EXPECT_EQ(site.GetWindow(&window), S_OK);
  EXPECT_EQ(window, nullptr);
  site.SetWindow(Window());
  EXPECT_FALSE(site.OnWindowMessage(WM_CREATE));
  EXPECT_EQ(site.GetWindow(&window), S_OK);
  EXPECT_EQ(window, Window());
  EXPECT_EQ(site.GetWindow(nullptr), S_OK);
  // False does not mean ignored: the message drops the stored handle, as the next read shows.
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
  EXPECT_EQ(site.ParseDisplayName(nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(site.EnumObjects(0, nullptr), E_NOTIMPL);
}

TEST(ActiveXContainer, BindHostMakesAndBindsNothing) {
  ActiveXContainerImpl site;
  IBindHost* bind = nullptr;
  ASSERT_EQ(site.QueryInterface(IID_IBindHost, reinterpret_cast<void**>(&bind)), S_OK);
  void* unknown = nullptr;
  void* own = nullptr;
  bind->QueryInterface(IID_IUnknown, &unknown);
  site.QueryInterface(IID_IUnknown, &own);
  EXPECT_EQ(unknown, own);
  IMoniker* moniker = reinterpret_cast<IMoniker*>(1);
  wchar_t url[] = L"http://192.0.2.1/x.png";
  EXPECT_EQ(bind->CreateMoniker(url, nullptr, &moniker, 0), E_NOTIMPL);
  // A failed call still nulls its out pointer, so the caller cannot go on to use the 1 set above.
  EXPECT_EQ(moniker, nullptr);
  void* storage = reinterpret_cast<void*>(1);
  EXPECT_EQ(bind->MonikerBindToStorage(nullptr, nullptr, nullptr, IID_IUnknown, &storage),
            E_NOTIMPL);
  EXPECT_EQ(storage, nullptr);
  EXPECT_EQ(bind->MonikerBindToObject(nullptr, nullptr, nullptr, IID_IUnknown, &storage),
            E_NOTIMPL);
}

}  // namespace
