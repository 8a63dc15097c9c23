#include "platform/com/format_enumerator.h"

#include "platform/com/com_object.h"

namespace {

class FormatEnumerator : public ComObjectRoot, public IEnumFORMATETC {
 public:
  FormatEnumerator(IUnknown* outer, std::vector<FORMATETC> formats, size_t position)
      : ComObjectRoot(outer), formats_(std::move(formats)), position_(position) {}
  COM_DELEGATING_UNKNOWN()

  HRESULT Next(ULONG count, FORMATETC* into, ULONG* fetched) override {
    if (!into || (count > 1 && !fetched)) return E_POINTER;
    ULONG done = 0;
    while (done < count && position_ < formats_.size()) into[done++] = formats_[position_++];
    if (fetched) *fetched = done;
    return done == count ? S_OK : S_FALSE;
  }

  HRESULT Skip(ULONG count) override {
    size_t left = formats_.size() - position_;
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
