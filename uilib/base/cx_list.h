/*
 * Implements a doubly linked list whose items sit between two permanent sentinels, so linking and
 * unlinking find a neighbour on both sides and need no empty-list case. PushBack links before the
 * tail, Erase frees one item through Unlink, and Clear repeats Erase until only the sentinels
 * remain.
 */
#pragma once

#include "uilib/base/cx_container.h"

namespace CxL {

// A plain doubly linked list between two sentinels.
template <typename T>
class CxList : public CxContainer<T> {
 public:
  using Iterator = typename CxContainer<T>::Iterator;

  CxList() {
    head_->SetNext(tail_);
    tail_->SetPrev(head_);
  }
  ~CxList() override {
    Clear();
    delete head_;
    delete tail_;
  }

  void PushBack(const T& value) {
    auto* item = new CxNorMalItem<T>(0, value);
    CxItem<T>* last = tail_->GetPrev();
    // SetPrev returns the item itself, which allows the chain. In an empty list last is head_.
    item->SetPrev(last)->SetNext(tail_);
    last->SetNext(item);
    tail_->SetPrev(item);
    ++count_;
  }

  Iterator Begin() override { return Iterator(head_->GetNext()); }
  Iterator End() override { return Iterator(tail_); }
  int Size() override { return count_; }

  // Erasing End (which callers never do) changes nothing.
  Iterator Erase(Iterator it) override {
    if (it == End() || !it.GetItem()) return End();
    // The successor is read first because Unlink deletes the item.
    Iterator next(it.GetItem()->GetNext());
    Unlink(it.GetItem());
    --count_;
    return next;
  }

  void Clear() override {
    for (Iterator it = Begin(); it != End();) it = Erase(it);
  }

 private:
  static void Unlink(CxItem<T>* item) {
    item->GetPrev()->SetNext(item->GetNext());
    item->GetNext()->SetPrev(item->GetPrev());
    delete item;
  }

  int count_ = 0;
  CxItem<T>* head_ = new CxNorMalItem<T>(1);
  CxItem<T>* tail_ = new CxNorMalItem<T>(1);
};

}  // namespace CxL
