#pragma once

#include <map>
#include <memory>
#include <string>

// A value stored in a CxData bag.
class IData {
 public:
  virtual ~IData() = default;
};

// A value record that owns one heap value (null when empty).
template <class T>
class StData : public IData {
 public:
  StData() = default;
  explicit StData(std::unique_ptr<T> value) : value_(std::move(value)) {}

  T* Get() const { return value_.get(); }

 private:
  std::unique_ptr<T> value_;
};

// A small bag of named values that code outside a control attaches to it through its
// ICtrlData part; it owns every record. Keys compare by code unit. UI thread only.
class CxData {
 public:
  CxData() = default;
  CxData(const CxData&) = delete;
  CxData& operator=(const CxData&) = delete;

  // Stores value under key (taking ownership), freeing any record the key held.
  void Set(const std::wstring& key, std::unique_ptr<IData> value);
  // The stored record, or null when the key is absent or holds none.
  IData* GetValue(const std::wstring& key) const;
  size_t Size() const { return values_.size(); }

 private:
  std::map<std::wstring, std::unique_ptr<IData>> values_;
};
