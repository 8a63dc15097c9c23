#pragma once

#include <new>

#include "uilib/base/cx_container.h"

namespace CxL {

// Linked items that an array also indexes in insertion order. The array grows one slot at a
// time, which suits the short lists the library keeps. A failed allocation adds nothing.
template <typename T>
class CxVector : public CxContainer<T> {
 public:
  using Iterator = typename CxContainer<T>::Iterator;

  CxVector() { LinkNewSentinels(); }
  explicit CxVector(int capacity) { Reset(capacity); }
  ~CxVector() override { DestroyAll(); }

  // Appends the value; the iterator of the new item, or End when no slot could be had.
  Iterator Add(const T& value) {
    Grow();
    if (!items_ || count_ >= capacity_) return End();
    auto* item = new (std::nothrow) CxNorMalItem<T>(0, value);
    if (!item) return End();
    CxItem<T>* last = tail_->GetPrev();
    item->SetPrev(last)->SetNext(tail_);
    last->SetNext(item);
    tail_->SetPrev(item);
    items_[count_++] = item;
    return Iterator(item);
  }

  // The value at an array index; the caller keeps index < Size().
  T* GetAt(int index) { return items_[index]->GetValue(); }

  int GetCapacity() const { return capacity_; }

  Iterator Begin() override { return Iterator(head_->GetNext()); }
  Iterator End() override { return Iterator(tail_); }
  int Size() override { return count_; }
  void Clear() override { Reset(capacity_); }

  Iterator Erase(Iterator it) override {
    if (it == End()) return Iterator();
    Iterator next(it.GetItem()->GetNext());
    for (int i = 0; i < count_; ++i) {
      if (items_[i] != it.GetItem()) continue;
      CxItem<T>* item = items_[i];
      item->GetPrev()->SetNext(item->GetNext());
      item->GetNext()->SetPrev(item->GetPrev());
      delete item;
      for (int j = i; j + 1 < count_; ++j) items_[j] = items_[j + 1];
      items_[--count_] = nullptr;
      break;
    }
    return next;
  }

  // Destroys every item and starts again empty with n zeroed slots.
  void Reset(int n) {
    DestroyAll();
    LinkNewSentinels();
    capacity_ = 0;
    if (n > 0) {
      items_ = new (std::nothrow) CxItem<T>*[n]();
      if (items_) capacity_ = n;
    }
  }

  // Deletes the sentinels, every stored item and the array; count 0.
  void DestroyAll() {
    for (int i = 0; i < count_; ++i) delete items_[i];
    delete[] items_;
    items_ = nullptr;
    delete head_;
    delete tail_;
    head_ = tail_ = nullptr;
    count_ = 0;
  }

 private:
  void LinkNewSentinels() {
    head_ = new CxNorMalItem<T>();
    tail_ = new CxNorMalItem<T>();
    head_->SetNext(tail_);
    tail_->SetPrev(head_);
  }

  void Grow() {
    if (count_ + 1 < capacity_) return;
    auto* grown = new (std::nothrow) CxItem<T>*[capacity_ + 1]();
    if (!grown) return;
    for (int i = 0; i < count_; ++i) grown[i] = items_[i];
    delete[] items_;
    items_ = grown;
    ++capacity_;
  }

  int count_ = 0;
  int capacity_ = 0;
  CxItem<T>** items_ = nullptr;
  CxItem<T>* head_ = nullptr;
  CxItem<T>* tail_ = nullptr;
};

}  // namespace CxL
