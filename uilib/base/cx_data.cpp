/*
 * Maps names to owned records; a pointer from GetValue dies when its key is overwritten.
 */
#include "uilib/base/cx_data.h"

void CxData::Set(const std::wstring& key, std::unique_ptr<IData> value) {
  values_[key] = std::move(value);
}

IData* CxData::GetValue(const std::wstring& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : it->second.get();
}
