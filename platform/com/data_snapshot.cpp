/*
 * Keeps data as byte copies, one list entry per format, and serves them through a data object that
 * cannot be changed. CopyGlobalFormats draws such a list out of another data object, and
 * CreateDataSnapshot moves a list into a new DataSnapshot. There GetData and QueryGetData both go
 * through Find, so they accept the same requests.
 */
#include "platform/com/data_snapshot.h"

#include "platform/com/clipboard_formats.h"
#include "platform/com/com_object.h"
#include "platform/com/format_enumerator.h"

namespace {

// Bounds the copy loop even for an enumerator that never reports its end.
constexpr size_t kMaxFormats = 64;

class DataSnapshot : public ComObjectRoot, public IDataObject {
 public:
  DataSnapshot(IUnknown* outer, FormatBytes formats)
      : ComObjectRoot(outer), formats_(std::move(formats)) {}
  COM_DELEGATING_UNKNOWN()

  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (!medium) return E_INVALIDARG;
    const std::vector<uint8_t>* bytes = nullptr;
    HRESULT hr = Find(format, &bytes);
    if (FAILED(hr)) return hr;
    return PutGlobalMedium(*bytes, medium);
  }
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT QueryGetData(FORMATETC* format) override {
    const std::vector<uint8_t>* bytes = nullptr;
    return Find(format, &bytes);
  }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    std::vector<CLIPFORMAT> formats;
    for (const auto& [format, bytes] : formats_) formats.push_back(format);
    return EnumerateReadableFormats(formats, direction, out);
  }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  void* FindInterface(REFIID iid) override {
    // The cast matters: the caller reads the void pointer as an IDataObject, and that base need
    // not lie at the object's start.
    return iid == IID_IDataObject ? static_cast<IDataObject*>(this) : nullptr;
  }

  HRESULT Find(const FORMATETC* format, const std::vector<uint8_t>** bytes) const {
    // The first entry with the format wins. The pointer handed back leads into formats_, which
    // stays unchanged after construction, so it is good while the object lives.
    return CheckReadableRequest(format, [&](CLIPFORMAT wanted) {
      for (const auto& [stored, data] : formats_) {
        if (stored != wanted) continue;
        *bytes = &data;
        return true;
      }
      return false;
    });
  }

  FormatBytes formats_;
};

}  // namespace

HRESULT CreateDataSnapshot(FormatBytes formats, IDataObject** out) {
  return CreateComObject<DataSnapshot>(nullptr, IID_IDataObject, reinterpret_cast<void**>(out),
                                       std::move(formats));
}

FormatBytes CopyGlobalFormats(IDataObject* data) {
  FormatBytes copied;
  IEnumFORMATETC* formats = nullptr;
  if (!data || data->EnumFormatEtc(DATADIR_GET, &formats) != S_OK || !formats) return copied;
  FORMATETC offered{};
  ULONG fetched = 0;
  size_t seen = 0;
  // Skipped formats count towards the limit too: 64 entries with 10 not in global memory give at
  // most 54 copies.
  while (seen++ < kMaxFormats && formats->Next(1, &offered, &fetched) == S_OK && fetched == 1) {
    // tymed is a bit mask: an offer of 5 (global memory and stream) passes, one of 4 does not.
    if (!(offered.tymed & TYMED_HGLOBAL)) continue;
    FORMATETC wanted = {offered.cfFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (data->GetData(&wanted, &medium) != S_OK) continue;
    if (medium.tymed == TYMED_HGLOBAL && GlobalSize(medium.hGlobal) <= kMaxTransferBytes)
      copied.emplace_back(offered.cfFormat, BytesFromGlobal(medium.hGlobal));
    // After a successful GetData the medium must be released, even if its type or size kept it
    // from being copied.
    ReleaseStgMedium(&medium);
  }
  formats->Release();
  return copied;
}
