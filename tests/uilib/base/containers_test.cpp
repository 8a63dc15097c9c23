/*
 * Checks the two CxL containers through their iterators and counts and, for the vector, its
 * capacity. Values walks a container from Begin to End into a std::vector, so one comparison
 * covers both order and content. The erase tests carry on from the iterator that Erase returns and
 * do not use the one they passed in again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "uilib/base/cx_list.h"
#include "uilib/base/cx_vector.h"

namespace {

// Taking the container base lets T be deduced from either derived type, so one helper serves the
// vector and the list.
template <typename T>
std::vector<T> Values(CxL::CxContainer<T>& container) {
  std::vector<T> values;
  for (auto it = container.Begin(); it != container.End(); ++it) values.push_back(*it);
  return values;
}

TEST(CxVectorTest, AddsInOrderGrowingOneSlotAtATime) {
  wchar_t a[] = L"a", b[] = L"b", c[] = L"c";
  CxL::CxVector<wchar_t*> vector;
  EXPECT_EQ(vector.Begin(), vector.End());
  vector.Add(a);
  vector.Add(b);
  auto last = vector.Add(c);
  // The items are pointers, so this compares addresses: the vector must hold the very arrays that
  // were added, not equal text.
  EXPECT_EQ(*last, c);
  EXPECT_EQ(vector.Size(), 3);
  EXPECT_EQ(vector.GetCapacity(), 3);
  EXPECT_EQ(*vector.GetAt(1), b);
  EXPECT_EQ(Values(vector), (std::vector<wchar_t*>{a, b, c}));
}

TEST(CxVectorTest, PresizedVectorGrowsOnlyWhenNearlyFull) {
  CxL::CxVector<unsigned> vector(4);
  EXPECT_EQ(vector.GetCapacity(), 4);
  // These adds find 0, 1 and 2 items, all below capacity - 1 = 3, so nothing grows yet.
  for (unsigned i = 0; i < 3; ++i) vector.Add(i);
  EXPECT_EQ(vector.GetCapacity(), 4);
  vector.Add(3);  // count 3 reached capacity - 1
  EXPECT_EQ(vector.GetCapacity(), 5);
  EXPECT_EQ(Values(vector), (std::vector<unsigned>{0, 1, 2, 3}));
}

TEST(CxVectorTest, EraseClosesTheGapAndAnswersTheNextItem) {
  CxL::CxVector<int> vector;
  for (int v : {10, 20, 30}) vector.Add(v);
  auto middle = vector.Begin();
  ++middle;
  auto next = vector.Erase(middle);
  EXPECT_EQ(*next, 30);
  EXPECT_EQ(*vector.GetAt(1), 30);
  EXPECT_EQ(vector.Size(), 2);
  EXPECT_EQ(Values(vector), (std::vector<int>{10, 30}));
  // Erasing End changes nothing and answers an empty iterator.
  EXPECT_EQ(vector.Erase(vector.End()).GetItem(), nullptr);
  EXPECT_EQ(vector.Size(), 2);
  // Items 10 and 30 are left. Erasing the first answers the position of 30, and erasing that one
  // answers End.
  next = vector.Erase(vector.Begin());
  next = vector.Erase(next);
  EXPECT_EQ(next, vector.End());
  EXPECT_EQ(vector.Size(), 0);
}

TEST(CxVectorTest, ClearKeepsTheCapacity) {
  CxL::CxVector<int> vector(4);
  for (int v : {1, 2, 3, 4, 5}) vector.Add(v);
  // Five items do not fit the four slots asked for, so the capacity is read after the adds and not
  // assumed to be 4.
  const int capacity = vector.GetCapacity();
  vector.Clear();
  EXPECT_EQ(vector.Size(), 0);
  EXPECT_EQ(vector.GetCapacity(), capacity);
  EXPECT_EQ(vector.Begin(), vector.End());
  vector.Add(9);
  EXPECT_EQ(*vector.GetAt(0), 9);
  EXPECT_EQ(Values(vector), (std::vector<int>{9}));
}

TEST(CxListTest, PushEraseAndClear) {
  CxL::CxList<unsigned long> list;
  EXPECT_EQ(list.Begin(), list.End());
  for (unsigned long v : {1ul, 2ul, 3ul, 4ul}) list.PushBack(v);
  EXPECT_EQ(list.Size(), 4);
  auto it = list.Begin();
  ++it;
  it = list.Erase(it);
  EXPECT_EQ(*it, 3ul);
  EXPECT_EQ(Values(list), (std::vector<unsigned long>{1, 3, 4}));
  EXPECT_EQ(list.Erase(list.End()), list.End());  // refused, nothing changes
  EXPECT_EQ(list.Size(), 3);
  // The loop has no increment because Erase already answers the following item; a ++ as well would
  // skip every second one.
  for (auto at = list.Begin(); at != list.End();) at = list.Erase(at);
  EXPECT_EQ(list.Begin(), list.End());
  EXPECT_EQ(list.Size(), 0);
  list.PushBack(7);
  list.Clear();
  EXPECT_EQ(list.Size(), 0);
}

}  // namespace
