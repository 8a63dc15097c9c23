/*
 * Keeps named bools for a control in a CxData bag, made on the first store and read back with a
 * fallback.
 */
#include "uilib/base/ctrl_data.h"

#include "uilib/base/cx_data.h"

ICtrlData::~ICtrlData() = default;

ICtrlData* ICtrlData::SetId(int id) {
  id_ = id;
  return this;
}

void ICtrlData::SetDataBool(const std::wstring& key, const bool* value) {
  if (value == nullptr) return;
  // A record copied while data_ was still null does not share the bag made here.
  if (!data_) data_ = std::make_shared<CxData>();
  data_->Set(key, std::make_unique<StData<bool>>(std::make_unique<bool>(*value)));
}

bool ICtrlData::GetDataBool(const std::wstring& key, const bool* fallback) const {
  const bool fallbackValue = fallback != nullptr && *fallback;
  if (!data_) return fallbackValue;
  // The cast gives null for a missing key and for a value of another type, so both end in the
  // fallback.
  auto* record = dynamic_cast<StData<bool>*>(data_->GetValue(key));
  if (record == nullptr || record->Get() == nullptr) return fallbackValue;
  return *record->Get();
}

W_L_PARAM::~W_L_PARAM() = default;
