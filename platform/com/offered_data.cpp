/*
 * Presents a list of offered targets as a read-only data object. OffersFromTargets maps target
 * names to clipboard formats, and the object lists and checks those without fetching; only GetData
 * calls fetch_, then converts the bytes and keeps them for later requests. An object built with an
 * empty fetch_ can tell what is offered but gives no data.
 */
#include "platform/com/offered_data.h"

#include "platform/com/clipboard_formats.h"
#include "platform/com/com_object.h"
#include "platform/com/format_enumerator.h"

#include <algorithm>
#include <map>

namespace {

constexpr size_t kMaxOffers = 16;

class OfferedData : public ComObjectRoot, public IDataObject {
 public:
  OfferedData(IUnknown* outer, std::vector<Offer> offers, FetchTarget fetch)
      : ComObjectRoot(outer), offers_(std::move(offers)), fetch_(std::move(fetch)) {}
  COM_DELEGATING_UNKNOWN()

  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (!medium) return E_INVALIDARG;
    const Offer* offer = nullptr;
    HRESULT hr = Find(format, &offer);
    if (FAILED(hr)) return hr;
    if (!fetch_) return E_UNEXPECTED;
    // try_emplace adds an empty entry on the first request. If the fetch brings nothing, the entry
    // stays empty, so later requests for the format fail at once and fetch_ is not called again.
    auto [kept, fresh] = fetched_.try_emplace(offer->format);
    if (fresh) {
      if (auto bytes = fetch_(offer->target))
        kept->second = ImportFormatBytes(offer->format, offer->target, *bytes);
    }
    if (!kept->second) return E_FAIL;
    // Each request gets its own block, made from the kept bytes.
    return PutGlobalMedium(*kept->second, medium);
  }
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT QueryGetData(FORMATETC* format) override {
    const Offer* offer = nullptr;
    return Find(format, &offer);
  }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    std::vector<CLIPFORMAT> formats;
    for (const auto& offer : offers_) formats.push_back(offer.format);
    return EnumerateReadableFormats(formats, direction, out);
  }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  void* FindInterface(REFIID iid) override {
    return iid == IID_IDataObject ? static_cast<IDataObject*>(this) : nullptr;
  }

  // offer is set inside the callback, before the medium is checked, so it may be set even when the
  // answer is DV_E_TYMED; use it only on success. It points into offers_, which does not change
  // after construction.
  HRESULT Find(const FORMATETC* format, const Offer** offer) const {
    return CheckReadableRequest(format, [&](CLIPFORMAT wanted) {
      auto found = std::find_if(offers_.begin(), offers_.end(),
                                [wanted](const Offer& o) { return o.format == wanted; });
      if (found != offers_.end()) *offer = &*found;
      return found != offers_.end();
    });
  }

  std::vector<Offer> offers_;
  FetchTarget fetch_;
  std::map<CLIPFORMAT, std::optional<std::vector<uint8_t>>> fetched_;
};

// "HTML Format" under its own name is read only when text/html is not offered.
int TargetRank(const std::string& target) { return target == "HTML Format" ? 1 : 0; }

}  // namespace

std::vector<Offer> OffersFromTargets(std::vector<std::string> targets) {
  // The sort is stable, so names of equal rank keep the order in which they came.
  std::stable_sort(targets.begin(), targets.end(), [](const std::string& a, const std::string& b) {
    return TargetRank(a) < TargetRank(b);
  });
  std::vector<Offer> offers;
  for (auto& name : targets) {
    const CLIPFORMAT format = FormatForTarget(name);
    // The first name for a format wins: if text/html and HTML Format map to one format, the second
    // is dropped here. Names without a format are skipped and take no place among the sixteen.
    if (!format || offers.size() == kMaxOffers ||
        std::any_of(offers.begin(), offers.end(),
                    [format](const Offer& o) { return o.format == format; }))
      continue;
    offers.push_back({format, std::move(name)});
  }
  return offers;
}

HRESULT CreateOfferedData(std::vector<Offer> offers, FetchTarget fetch, IDataObject** out) {
  return CreateComObject<OfferedData>(nullptr, IID_IDataObject, reinterpret_cast<void**>(out),
                                      std::move(offers), std::move(fetch));
}
