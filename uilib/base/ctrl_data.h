#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/win/win.h"

class CxData;

// The data part of every control, window and event record.
class ICtrlData {
 public:
  ICtrlData() = default;
  virtual ~ICtrlData();
  ICtrlData(const ICtrlData&) = default;
  ICtrlData& operator=(const ICtrlData&) = default;

  int GetId() const { return id_; }
  // Virtual so that a control can keep something else in its id word.
  virtual ICtrlData* SetId(int id);
  int GetOrder() const { return order_; }
  void SetOrder(int order) { order_ = order; }

  const std::wstring& GetText() const { return text_; }
  void SetText(const std::wstring& text) { text_ = text; }
  // The shared data bag; copies of the record share it.
  const std::shared_ptr<CxData>& GetData() const { return data_; }
  void SetData(std::shared_ptr<CxData> data) { data_ = std::move(data); }
  // Stores a copy of *value under key in the data bag, making the bag on first use.
  void SetDataBool(const std::wstring& key, const bool* value);
  // The bool stored under key, else *fallback; makes no bag.
  bool GetDataBool(const std::wstring& key, const bool* fallback) const;

 private:
  int id_ = 0;
  int order_ = 0;
  std::wstring text_;
  std::shared_ptr<CxData> data_;
};

// The argument record of timer tasks and UI events. The four words are free for the record's
// user and pointer-sized, since callers carry pointers in them.
struct W_L_PARAM : ICtrlData {
  W_L_PARAM() = default;
  W_L_PARAM(UINT_PTR codeValue, WPARAM wParamValue, LPARAM lParamValue)
      : code(codeValue), wParam(wParamValue), lParam(lParamValue) {}
  ~W_L_PARAM() override;
  W_L_PARAM(const W_L_PARAM&) = default;
  W_L_PARAM& operator=(const W_L_PARAM&) = default;

  UINT_PTR code = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  std::function<void()> call;
};

// The argument record of the rich edit's delegates: a message or notification code, wParam
// (or a data pointer) and lParam.
struct CxMsg {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};
