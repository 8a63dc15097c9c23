#include <gtest/gtest.h>

#include "uilib/base/delegate.h"

namespace {

int g_freeCalls = 0;
void FreeHandler(W_L_PARAM& param) {
  ++g_freeCalls;
  param.result = 42;
}

struct Receiver {
  void OnTask(W_L_PARAM& param) {
    ++calls;
    param.code += 1;  // counts in the record, as the reconnection task does
  }
  int calls = 0;
};

// Reports its own deletion, to see which holder deletes it.
class CountingDelegate : public TaskDelegate {
 public:
  explicit CountingDelegate(int* deleted) : deleted_(deleted) {}
  ~CountingDelegate() override { ++*deleted_; }
  int GetKind() const override { return 7; }
  void Invoke(W_L_PARAM&) override {}

 private:
  int* deleted_;
};

TEST(DelegateTest, FreeAndMemberDelegatesCallThrough) {
  g_freeCalls = 0;
  W_L_PARAM param(5, 6, 7);
  StDelegateHolder free = MakeFunctionDelegate(&FreeHandler);
  EXPECT_EQ(free.Get()->GetKind(), 3);
  free.Invoke(param);
  EXPECT_EQ(g_freeCalls, 1);
  EXPECT_EQ(param.result, 42);

  Receiver receiver;
  StDelegateHolder member = MakeMemberDelegate(&receiver, &Receiver::OnTask);
  EXPECT_EQ(member.Get()->GetKind(), 0);
  member.Invoke(param);
  member.Invoke(param);
  EXPECT_EQ(receiver.calls, 2);
  EXPECT_EQ(param.code, 7u);
}

TEST(DelegateTest, MemberDelegateWithoutObjectDoesNothing) {
  W_L_PARAM param;
  StDelegateHolder member = MakeMemberDelegate<Receiver>(nullptr, &Receiver::OnTask);
  member.Invoke(param);
  EXPECT_EQ(param.code, 0u);
  StDelegateHolder empty;
  EXPECT_TRUE(empty.IsEmpty());
  empty.Invoke(param);  // nothing to call
}

TEST(DelegateTest, TakeOverMovesOwnershipAndLeavesThePointer) {
  int deleted = 0;
  {
    StDelegateHolder maker(new CountingDelegate(&deleted));
    {
      StDelegateHolder task(maker);
      EXPECT_EQ(task.Get(), maker.Get());
      EXPECT_TRUE(task.IsOwned());
      EXPECT_FALSE(maker.IsOwned());
    }
    EXPECT_EQ(deleted, 1);  // the task's holder deleted it
    EXPECT_FALSE(maker.IsEmpty());
  }
  EXPECT_EQ(deleted, 1);  // the source did not delete it again
}

TEST(DelegateTest, AssignmentReleasesTheTargetsOwnDelegate) {
  int oldDeleted = 0;
  int newDeleted = 0;
  {
    StDelegateHolder target(new CountingDelegate(&oldDeleted));
    StDelegateHolder source(new CountingDelegate(&newDeleted));
    target = source;
    EXPECT_EQ(oldDeleted, 1);
    EXPECT_EQ(newDeleted, 0);
    target = target;  // self-assignment keeps the delegate
    EXPECT_EQ(newDeleted, 0);
    StDelegateHolder same(target.Get(), false);
    target = same;  // the incoming pointer is the held one: not released
    EXPECT_EQ(newDeleted, 0);
    EXPECT_TRUE(target.IsOwned());  // nor is its ownership given up to a non-owning holder
    EXPECT_FALSE(same.IsOwned());
  }
  EXPECT_EQ(oldDeleted, 1);
  EXPECT_EQ(newDeleted, 1);  // deleted once, by the holder that kept owning it
}

TEST(WLParamTest, CopySharesDataAndCopiesEveryField) {
  auto owner = std::make_shared<int>(0);
  W_L_PARAM param(1, 2, 3);
  param.result = 4;
  param.SetId(9);
  param.SetOrder(8);
  param.SetText(L"text");
  param.SetData(std::shared_ptr<CxData>(owner, nullptr));
  int called = 0;
  param.call = [&called] { ++called; };
  EXPECT_EQ(owner.use_count(), 2);

  W_L_PARAM copy(param);
  EXPECT_EQ(owner.use_count(), 3);
  EXPECT_EQ(copy.code, 1u);
  EXPECT_EQ(copy.wParam, 2u);
  EXPECT_EQ(copy.lParam, 3);
  EXPECT_EQ(copy.result, 4);
  EXPECT_EQ(copy.GetId(), 9);
  EXPECT_EQ(copy.GetOrder(), 8);
  EXPECT_EQ(copy.GetText(), L"text");
  copy.call();
  EXPECT_EQ(called, 1);

  W_L_PARAM assigned;
  assigned = copy;
  EXPECT_EQ(owner.use_count(), 4);
  EXPECT_EQ(assigned.lParam, 3);
  // The words hold pointers.
  assigned.lParam = reinterpret_cast<LPARAM>(&called);
  EXPECT_EQ(reinterpret_cast<int*>(assigned.lParam), &called);
}

}  // namespace
