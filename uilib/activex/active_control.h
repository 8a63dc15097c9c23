#pragma once

#include "platform/com/com_object.h"
#include "uilib/activex/active_control_interfaces.h"
#include "uilib/activex/active_label.h"
#include "uilib/controls/ancestor.h"
#include "uilib/render/img.h"

#include <memory>
#include <string>

// The image object the rich text control embeds for every picture in its text: holds one
// image, draws it where the text services place it, animates it, and carries the caller's
// texts. Plain or aggregated. UI thread only.
class CxActiveControl : public ComObjectRoot, public IActiveControl, public IOleObject {
 public:
  explicit CxActiveControl(IUnknown* outer);
  COM_DELEGATING_UNKNOWN()

  // IDispatch: there is no type library.
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT, DWORD, void**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, wchar_t**, UINT, DWORD, LONG*) override { return E_NOTIMPL; }
  HRESULT Invoke(LONG, REFIID, DWORD, WORD, void*, VARIANT*, void*, UINT*) override {
    return E_NOTIMPL;
  }

  HRESULT LoadFile(BSTR path) override;
  HRESULT LoadMemory(const uint8_t* bytes, int length, BSTR key) override;
  HRESULT GetImageData(void** data, int* length, int* format) override;
  HRESULT SetTag(BSTR tag) override;
  HRESULT GetTag(BSTR* tag) override;
  HRESULT GetPath(BSTR* path) override;
  HRESULT SetHost(IActiveControlHost* host) override;
  HRESULT GetImageSize(int* width, int* height) override;
  HRESULT SetAutoFit(int fit) override;
  HRESULT FitToWidth(VARIANT* record) override;
  HRESULT SetMargins(VARIANT* margins) override;
  HRESULT GetWidth(int* width) override;
  HRESULT GetHeight(int* height) override;
  HRESULT GetUserData(VARIANT* data) override;
  HRESULT SetUserData(VARIANT* data) override;
  HRESULT SetToolTipText(BSTR text) override;
  HRESULT GetToolTipText(BSTR* text) override;
  HRESULT SetIntValue(int value) override;
  HRESULT SetCopyText(BSTR text) override;
  HRESULT GetCopyText(BSTR* text) override;
  HRESULT SetLabel(VARIANT* label) override;
  HRESULT GetLabel(VARIANT* label) override;
  HRESULT SetHostedControl(VARIANT* control) override;
  HRESULT OnMessage(VARIANT* message) override;
  HRESULT SetInsetFlag(int flag) override;
  HRESULT SetHostedNeedLayout(int value, int quiet) override;
  HRESULT Draw(CxGraphics* graphics) override;
  HRESULT ClearRect(int unused) override;

  HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;
  HRESULT SetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT GetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT Update() override;
  HRESULT Close(DWORD) override { return S_OK; }
  HRESULT GetUserClassID(CLSID* clsid) override;

  // The text services' draw of the object in `bounds` on `dc`.
  HRESULT DrawView(HDC dc, const RECT& bounds);

  // One step of the animation: adds `elapsed` ms when the object is shown, drawn and loaded;
  // when its frame delay (at least 100 ms) has passed, empties its rect into *repaint, advances
  // the image one frame and answers true.
  bool AdvanceAnimation(uint32_t elapsed, RECT* repaint);
  IActiveControlHost* GetHost() const { return host_; }

 private:
  ~CxActiveControl() override;
  void* FindInterface(REFIID iid) override;
  void AfterLoad();
  void DrawLabel(CxGraphics& graphics, const RECT& target);

  std::unique_ptr<CxAncestor> hosted_;
  std::unique_ptr<StActiveLabel> label_;
  int auto_fit_ = 0;
  int inset_flag_ = 1;
  LONG margin_left_ = 0, margin_right_ = 0;
  std::wstring tag_, path_, tooltip_, copy_text_;
  CxImg image_;
  RECT rect_{};
  int value_ = 0;
  IActiveControlHost* host_ = nullptr;
  void* user_data_ = nullptr;
  uint32_t elapsed_ = 0;
  SIZEL extent_{0, 0};
};
