#include "uilib/base/ctrl_data.h"

ICtrlData::~ICtrlData() = default;

ICtrlData* ICtrlData::SetId(int id) {
  id_ = id;
  return this;
}

W_L_PARAM::~W_L_PARAM() = default;
