// Inserting pictures into the rich edit: each is an image control made through the program's
// own class factory, loaded, sized and handed to the text services at the selection.

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/decode_budget.h"
#include "platform/shell/file_bytes.h"
#include "platform/shell/message_box.h"
#include "uilib/activex/active_control_server.h"
#include "uilib/base/guid.h"
#include "uilib/base/text_convert.h"
#include "uilib/richedit/rich_edit.h"
#include "uilib/richedit/pasted_image.h"
#include "uilib/richedit/resource_path.h"
#include "uilib/richedit/rich_image_object.h"
#include "uilib/richedit/txt_win_host.h"

namespace {

constexpr char kInsertErrorTitle[] = "Insert Ole Error!";
// The loader ran but the control holds no image: the bytes were no picture it can read.
constexpr HRESULT kInvalidImageData = static_cast<HRESULT>(0x8007000Du);

struct BstrFree {
  void operator()(wchar_t* text) const { SysFreeString(text); }
};
using BstrText = std::unique_ptr<wchar_t, BstrFree>;

BstrText MakeBstr(const std::wstring& text) {
  return BstrText(SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size())));
}

// The platform's wording for the results an insertion can fail with.
std::string SystemMessage(HRESULT hr) {
  switch (static_cast<uint32_t>(hr)) {
    case 0x80004001u:
      return "Not implemented";
    case 0x80004002u:
      return "No such interface supported";
    case 0x80004003u:
      return "Invalid pointer";
    case 0x80004005u:
      return "Unspecified error";
    case 0x8007000Du:
      return "The data is invalid.";
    case 0x8007000Eu:
      return "Not enough memory resources are available to complete this operation.";
    case 0x80070057u:
      return "The parameter is incorrect.";
    case 0x80040111u:
      return "ClassFactory cannot supply requested class";
    default: {
      char text[32];
      std::snprintf(text, sizeof(text), "Error 0x%08X", static_cast<unsigned>(hr));
      return text;
    }
  }
}

using PictureLoader = std::function<HRESULT(IActiveControl*)>;

struct StPictureProps {
  const std::wstring& name;
  bool autoFit;
  uintptr_t userData;
  const std::wstring& toolTip;
  // Other programs' pictures that fail are left out without a message box.
  bool quiet = false;
};

// Makes the image control and fills it; on failure the result says why and nothing is held.
HRESULT MakePicture(CxRichEdit* edit, const PictureLoader& load, const StPictureProps& props,
                    ComRef<IActiveControl>* out) {
  IClassFactory* factory = nullptr;
  HRESULT hr = DllGetClassObject(CLSID_CxActiveControl, IID_IClassFactory,
                                 reinterpret_cast<void**>(&factory));
  if (FAILED(hr) || factory == nullptr) return FAILED(hr) ? hr : E_FAIL;
  IActiveControl* raw = nullptr;
  hr = factory->CreateInstance(nullptr, IID_IActiveControl, reinterpret_cast<void**>(&raw));
  factory->Release();
  if (FAILED(hr) || raw == nullptr) return FAILED(hr) ? hr : E_FAIL;
  auto control = ComRef<IActiveControl>::Adopt(raw);
  if (!props.toolTip.empty()) control->SetToolTipText(MakeBstr(props.toolTip).get());
  const std::wstring tag = props.name.empty() ? Utf8ToWide(NewGuidString()) : props.name;
  control->SetTag(MakeBstr(tag).get());
  hr = load(control.get());
  if (FAILED(hr)) return hr;
  // The loaders keep the control empty rather than fail; the width is left untouched then.
  int width = -1;
  control->GetWidth(&width);
  if (width < 0) return kInvalidImageData;
  VARIANT user;
  VariantInit(&user);
  user.vt = VT_BYREF;
  user.byref = reinterpret_cast<void*>(props.userData);
  control->SetUserData(&user);
  control->SetAutoFit(props.autoFit ? 1 : 0);
  int32_t margins[2] = {0, 0};
  edit->GetObjectMargins(&margins[0], &margins[1]);
  VARIANT fitMargins;
  VariantInit(&fitMargins);
  fitMargins.vt = VT_BYREF;
  fitMargins.byref = margins;
  control->SetMargins(&fitMargins);
  *out = std::move(control);
  return S_OK;
}

// The picture's size in pixels with its one-pixel frame, fitted to the text width when asked.
SIZE PictureSize(CxRichEdit* edit, IActiveControl* control, bool autoFit) {
  int w = 0;
  int h = 0;
  control->GetImageSize(&w, &h);
  SIZE size{w + 2, h + 2};
  const RECT client = edit->GetClientRect();
  if (autoFit && client.right > client.left && client.bottom > client.top) {
    int left = 0;
    int right = 0;
    edit->GetObjectMargins(&left, &right);
    const int available = (client.right - client.left) - left - right;
    if (size.cx >= available && available > 0) {
      size.cy = static_cast<int>(static_cast<float>(size.cy) *
                                 (static_cast<float>(available) / static_cast<float>(size.cx)));
      size.cx = available;
    }
  }
  return size;
}

// True only when the picture is in the text. A missing OLE interface or a refused insertion
// leaves the text as it was and answers false.
bool InsertPicture(CxRichEdit* edit, const PictureLoader& load, const StPictureProps& props) {
  StTextChangeGuard guard(edit, edit->IsBubbleTracking());
  LONG start = 0;
  LONG end = 0;
  edit->GetSel(&start, &end);
  const auto ole = ComRef<rtx::IRichEditOle>::Adopt(edit->GetRichEditOle());
  if (!ole) return false;
  IOleClientSite* rawSite = nullptr;
  if (FAILED(ole->GetClientSite(&rawSite)) || rawSite == nullptr) return false;
  const auto site = ComRef<IOleClientSite>::Adopt(rawSite);

  ComRef<IActiveControl> control;
  HRESULT hr = MakePicture(edit, load, props, &control);
  ComRef<CxRichImageObject> object;
  if (SUCCEEDED(hr)) {
    object = ComRef<CxRichImageObject>::Adopt(CxRichImageObject::Create(control.get(), edit));
    if (!object) hr = E_NOINTERFACE;
  }
  if (SUCCEEDED(hr)) hr = object->SetClientSite(site.get());
  if (FAILED(hr)) {
    if (!props.quiet) ShowMessageBoxOk(SystemMessage(hr), kInsertErrorTitle);
    return false;
  }

  const SIZE size = PictureSize(edit, control.get(), props.autoFit);
  SIZEL extent{0, 0};
  if (size.cx > 0 && size.cy > 0) {
    extent.cx = HimetricFromPixels(size.cx, ScreenPixelsPerInch(LOGPIXELSX));
    extent.cy = HimetricFromPixels(size.cy, ScreenPixelsPerInch(LOGPIXELSY));
  }
  IOleObject* controlOle = nullptr;
  if (SUCCEEDED(control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&controlOle)))) {
    controlOle->SetExtent(DVASPECT_CONTENT, &extent);
    controlOle->Release();
  }
  control->SetIntValue(start);

  rtx::REOBJECT record;
  record.cp = rtx::REO_CP_SELECTION;
  object->GetUserClassID(&record.clsid);
  record.poleobj = object.get();
  record.polesite = site.get();
  record.sizel = SIZEL{0, 0};
  record.dvaspect = DVASPECT_CONTENT;
  record.dwFlags = rtx::REO_BELOWBASELINE;
  record.dwUser = static_cast<DWORD_PTR>(start);
  return SUCCEEDED(ole->InsertObject(&record));
}

}  // namespace

bool CxRichEdit::InsertImage(const std::wstring& path, const std::wstring& name, bool autoFit,
                             const std::wstring& resourceType, uintptr_t userData,
                             const std::wstring& toolTip) {
  if (IsResourcePath(path)) {
    // Only the program's own resources: loading a library a path names would run its code.
    const auto resource = ParseOwnResourcePath(path);
    if (!resource) return false;
    return InsertImageResource(nullptr, resource->id, name,
                               resource->type.empty() ? resourceType : resource->type, autoFit,
                               userData, toolTip);
  }
  if (IsRegularFile(path)) return InsertImageFile(path, name, autoFit, userData, toolTip);
  return false;
}

bool CxRichEdit::InsertImageFile(const std::wstring& path, const std::wstring& name, bool autoFit,
                                 uintptr_t userData, const std::wstring& toolTip) {
  const BstrText text = MakeBstr(path);
  return InsertPicture(
      this, [&](IActiveControl* control) { return control->LoadFile(text.get()); },
      StPictureProps{name, autoFit, userData, toolTip});
}

bool CxRichEdit::InsertImageResource(HINSTANCE module, int id, const std::wstring& name,
                                     const std::wstring& resourceType, bool autoFit,
                                     uintptr_t userData, const std::wstring& toolTip) {
  const BstrText type = MakeBstr(resourceType);
  return InsertPicture(
      this, [&](IActiveControl* control) { return control->LoadResource(module, id, type.get()); },
      StPictureProps{name, autoFit, userData, toolTip});
}

bool CxRichEdit::InsertImageBitmap(HBITMAP bitmap, const std::wstring& name, bool autoFit,
                                   uintptr_t userData, const std::wstring& toolTip) {
  if (bitmap == nullptr) return false;
  const BstrText key = MakeBstr(name);
  return InsertPicture(
      this, [&](IActiveControl* control) { return control->LoadHBitmap(bitmap, key.get()); },
      StPictureProps{name, autoFit, userData, toolTip});
}

bool CxRichEdit::InsertImageData(const uint8_t* bytes, size_t length, const std::wstring& name,
                                 bool autoFit, uintptr_t userData, const std::wstring& toolTip) {
  if (bytes == nullptr) return false;
  // The control takes a 32-bit length; anything longer is no picture it could hold.
  if (length > 0x7FFFFFFF) return false;
  const BstrText key = MakeBstr(name);
  return InsertPicture(
      this,
      [&](IActiveControl* control) {
        return control->LoadMemory(bytes, static_cast<int>(length), key.get());
      },
      StPictureProps{name, autoFit, userData, toolTip});
}

bool CxRichEdit::InsertPastedImage(const PastedImage& image, const std::wstring& name,
                                   const std::wstring& poolKey, int64_t& pixelsLeft) {
  PictureLoader load;
  BstrText text;
  if (image.resource) {
    text = MakeBstr(image.resource->type.empty() ? L"PNG" : image.resource->type);
    load = [&](IActiveControl* control) {
      return control->LoadResource(nullptr, image.resource->id, text.get());
    };
  } else {
    // The bytes read when the source was checked: the file is not opened again, and every
    // picture of this source shares the one image decoded under the key.
    if (image.bytes.empty() || image.bytes.size() > 0x7FFFFFFF) return false;
    text = MakeBstr(poolKey);
    load = [&](IActiveControl* control) {
      return control->LoadMemory(reinterpret_cast<const uint8_t*>(image.bytes.data()),
                                 static_cast<int>(image.bytes.size()), text.get());
    };
  }
  const std::wstring noToolTip;
  return InsertPicture(
      this,
      [&](IActiveControl* control) {
        // Whatever the load decodes is charged to the paste, and refused by the picture's
        // header, before its pixels are allocated, when it does not fit.
        gfx::ScopedDecodeBudget budget(pixelsLeft);
        return load(control);
      },
      StPictureProps{name, false, 0, noToolTip, true});
}

bool CxRichEdit::InsertBitmap(HBITMAP bitmap, const std::wstring& name) {
  return InsertImageBitmap(bitmap, name, false, 0, std::wstring());
}
