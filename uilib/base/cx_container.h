#pragma once

// The library's own list containers: heap items linked between a head and a tail sentinel.
// Not thread-safe; each container belongs to its owner's thread.
namespace CxL {

// An item of a container.
template <typename T>
class CxItem {
 public:
  CxItem() = default;
  virtual ~CxItem() = default;
  CxItem(const CxItem&) = delete;
  CxItem& operator=(const CxItem&) = delete;

  virtual T* GetValue() = 0;
  virtual CxItem* GetPrev() = 0;
  virtual CxItem* GetNext() = 0;
  virtual void SetValue(const T& value) = 0;
  virtual CxItem* SetPrev(CxItem* item) = 0;
  virtual CxItem* SetNext(CxItem* item) = 0;
};

// The item that stores its value in place.
template <typename T>
class CxNorMalItem : public CxItem<T> {
 public:
  // marker: 1 for the sentinels of a CxList, 0 otherwise; the containers never read it.
  explicit CxNorMalItem(int marker = 0) : marker_(marker), value_() {}
  CxNorMalItem(int marker, const T& value) : marker_(marker), value_(value) {}

  T* GetValue() override { return &value_; }
  CxItem<T>* GetPrev() override { return prev_; }
  CxItem<T>* GetNext() override { return next_; }
  void SetValue(const T& value) override { value_ = value; }
  CxItem<T>* SetPrev(CxItem<T>* item) override {
    prev_ = item;
    return this;
  }
  CxItem<T>* SetNext(CxItem<T>* item) override {
    next_ = item;
    return this;
  }
  int GetMarker() const { return marker_; }

 private:
  int marker_;
  T value_;
  CxItem<T>* prev_ = nullptr;
  CxItem<T>* next_ = nullptr;
};

// Forward iterator over the linked items; a shallow pointer to the current item.
template <typename T>
class CxIterator {
 public:
  CxIterator() = default;
  explicit CxIterator(CxItem<T>* item) : item_(item) {}

  CxItem<T>* GetItem() const { return item_; }
  T& operator*() const { return *item_->GetValue(); }
  T* operator->() const { return item_->GetValue(); }
  CxIterator& operator++() {
    item_ = item_->GetNext();
    return *this;
  }
  CxIterator operator++(int) {
    CxIterator before = *this;
    item_ = item_->GetNext();
    return before;
  }
  bool operator==(const CxIterator& other) const { return item_ == other.item_; }
  bool operator!=(const CxIterator& other) const { return item_ != other.item_; }

 private:
  CxItem<T>* item_ = nullptr;
};

// The abstract container.
template <typename T>
class CxContainer {
 public:
  using Iterator = CxIterator<T>;

  CxContainer() = default;
  virtual ~CxContainer() = default;
  CxContainer(const CxContainer&) = delete;
  CxContainer& operator=(const CxContainer&) = delete;

  // Removes the item at it and answers the iterator of the item after it.
  virtual Iterator Erase(Iterator it) = 0;
  virtual Iterator Begin() = 0;
  // The tail sentinel.
  virtual Iterator End() = 0;
  virtual void Clear() = 0;
  virtual int Size() = 0;
};

}  // namespace CxL
