/*
 * Supplies what a read-only data object needs: an enumerator over its formats, the check of a
 * request and the filling of the answer. The enumerator owns its list and walks it with one
 * position, kept between zero and the list's size. EnumerateReadableFormats describes a format
 * just as CheckReadableRequest accepts it: no target device, content aspect, global memory.
 */
#include "platform/com/format_enumerator.h"

#include "platform/com/clipboard_formats.h"
#include "platform/com/com_object.h"

namespace {

class FormatEnumerator : public ComObjectRoot, public IEnumFORMATETC {
 public:
  FormatEnumerator(IUnknown* outer, std::vector<FORMATETC> formats, size_t position)
      : ComObjectRoot(outer), formats_(std::move(formats)), position_(position) {}
  COM_DELEGATING_UNKNOWN()

  HRESULT Next(ULONG count, FORMATETC* into, ULONG* fetched) override {
    // fetched may be left out only when asking for at most one item, since S_OK or S_FALSE then
    // tells whether it came.
    if (!into || (count > 1 && !fetched)) return E_POINTER;
    ULONG done = 0;
    while (done < count && position_ < formats_.size()) into[done++] = formats_[position_++];
    if (fetched) *fetched = done;
    return done == count ? S_OK : S_FALSE;
  }

  HRESULT Skip(ULONG count) override {
    size_t left = formats_.size() - position_;
    // Stops at the end: with 3 left, Skip(5) moves by 3 and answers S_FALSE. The subtraction above
    // relies on position_ never passing the size.
    position_ += std::min<size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }

  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }

  HRESULT Clone(IEnumFORMATETC** out) override {
    return CreateComObject<FormatEnumerator>(nullptr, IID_IEnumFORMATETC,
                                             reinterpret_cast<void**>(out), formats_, position_);
  }

 private:
  void* FindInterface(REFIID iid) override {
    return iid == IID_IEnumFORMATETC ? static_cast<IEnumFORMATETC*>(this) : nullptr;
  }

  std::vector<FORMATETC> formats_;
  size_t position_;
};

}  // namespace

HRESULT CreateFormatEnumerator(std::vector<FORMATETC> formats, IEnumFORMATETC** out) {
  return CreateComObject<FormatEnumerator>(
      nullptr, IID_IEnumFORMATETC, reinterpret_cast<void**>(out), std::move(formats), size_t{0});
}

HRESULT EnumerateReadableFormats(const std::vector<CLIPFORMAT>& formats, DWORD direction,
                                 IEnumFORMATETC** out) {
  if (!out) return E_POINTER;
  if (direction != DATADIR_GET) return E_NOTIMPL;
  std::vector<FORMATETC> list;
  for (CLIPFORMAT format : formats)
    list.push_back({format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
  return CreateFormatEnumerator(std::move(list), out);
}

HRESULT CheckReadableRequest(const FORMATETC* format,
                             const std::function<bool(CLIPFORMAT)>& offered) {
  if (!format) return E_INVALIDARG;
  if (format->ptd) return DV_E_DVTARGETDEVICE;
  if (format->dwAspect != DVASPECT_CONTENT || !offered(format->cfFormat)) return DV_E_FORMATETC;
  // tymed is a set of bits, so a request that also allows other media passes as long as global
  // memory is among them.
  return (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_TYMED;
}

HRESULT PutGlobalMedium(std::span<const uint8_t> bytes, STGMEDIUM* medium) {
  HGLOBAL block = GlobalFromBytes(bytes);
  if (!block) return E_OUTOFMEMORY;
  // Written only once the block exists, so a failure leaves medium as it was.
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = block;
  medium->pUnkForRelease = nullptr;
  return S_OK;
}
