/*
 * Checks reference counting, interface identity and aggregation of objects made by
 * CreateComObject. Probe is the object under test and answers one interface through FindInterface;
 * Outer aggregates a Probe, keeps its inner IUnknown and passes on the interfaces it does not
 * answer itself. The global destroyed counts Probe destructors, so each test sets it to 0 before
 * it creates anything.
 */
#include "platform/com/com_object.h"
#include "platform/com/module_lock.h"

#include <gtest/gtest.h>

namespace {

constexpr IID IID_IProbe = {0x6b1c2a10, 0x1d2e, 0x4f11, {0x9a, 1, 2, 3, 4, 5, 6, 7}};
constexpr IID IID_IOther = {0x6b1c2a11, 0x1d2e, 0x4f11, {0x9a, 1, 2, 3, 4, 5, 6, 7}};

struct IProbe : IUnknown {
  virtual int Value() = 0;
};

int destroyed = 0;

class Probe : public ComObjectRoot, public IProbe {
 public:
  Probe(IUnknown* outer, int value) : ComObjectRoot(outer), value_(value) {}
  ~Probe() override { ++destroyed; }
  COM_DELEGATING_UNKNOWN()
  int Value() override { return value_; }

 private:
  // The cast to IProbe has to come before the conversion to void*: with two base classes the
  // IProbe part may lie at another address than the Probe itself.
  void* FindInterface(REFIID iid) override {
    return iid == IID_IProbe ? static_cast<IProbe*>(this) : nullptr;
  }
  int value_;
};

// An outer object that aggregates a Probe and answers IID_IOther itself.
class Outer final : public IUnknown {
 public:
  Outer() {
    // An aggregated object may only be asked for IUnknown at creation. The pointer kept here is
    // the inner object's own IUnknown, not the one that delegates back to this class.
    EXPECT_EQ(CreateComObject<Probe>(this, IID_IUnknown, reinterpret_cast<void**>(&inner_), 7),
              S_OK);
  }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IOther) {
      *out = this;
      AddRef();
      return S_OK;
    }
    return inner_->QueryInterface(iid, out);
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) {
      // Gives up the one reference held on the inner object, which destroys the Probe along with
      // its outer object.
      inner_->Release();
      delete this;
    }
    return left;
  }

 private:
  ~Outer() = default;
  IUnknown* inner_ = nullptr;
  ULONG refs_ = 1;
};

// The result serves for comparison only: its reference is given back at once, so the caller must
// hold one of its own.
IUnknown* Identity(IUnknown* p) {
  IUnknown* unknown = nullptr;
  EXPECT_EQ(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  unknown->Release();
  return unknown;
}

TEST(ComObject, IdentityRulesAndLifetime) {
  destroyed = 0;
  // Taken as a base value, so that locks held elsewhere do not disturb the comparison.
  LONG locks = ModuleLockCount();
  IProbe* probe = nullptr;
  ASSERT_EQ(CreateComObject<Probe>(nullptr, IID_IProbe, reinterpret_cast<void**>(&probe), 3), S_OK);
  EXPECT_EQ(ModuleLockCount(), locks + 1);
  EXPECT_EQ(probe->Value(), 3);
  // Identity: IUnknown from any interface is the same pointer; reflexive and transitive.
  IProbe* again = nullptr;
  ASSERT_EQ(probe->QueryInterface(IID_IProbe, reinterpret_cast<void**>(&again)), S_OK);
  EXPECT_EQ(again, probe);
  EXPECT_EQ(Identity(probe), Identity(again));
  // Starts non-null to show that a failed query overwrites it with null.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(probe->QueryInterface(IID_IOther, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(probe->QueryInterface(IID_IProbe, nullptr), E_POINTER);
  again->Release();
  EXPECT_EQ(probe->Release(), 0u);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(ModuleLockCount(), locks);
}

TEST(ComObject, AggregationDelegatesToTheOuterObject) {
  destroyed = 0;
  void* refused = reinterpret_cast<void*>(1);
  // Not a real object: the request for IID_IProbe has to be refused before the outer pointer is
  // used.
  Outer* dummy_outer = reinterpret_cast<Outer*>(0x10);
  EXPECT_EQ(CreateComObject<Probe>(dummy_outer, IID_IProbe, &refused, 1), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(refused, nullptr);

  auto* outer = new Outer;
  IProbe* probe = nullptr;
  ASSERT_EQ(outer->QueryInterface(IID_IProbe, reinterpret_cast<void**>(&probe)), S_OK);
  EXPECT_EQ(probe->Value(), 7);
  // The inner interface's IUnknown is the outer object's, and it reaches the outer's interfaces.
  EXPECT_EQ(Identity(probe), static_cast<IUnknown*>(outer));
  void* other = nullptr;
  EXPECT_EQ(probe->QueryInterface(IID_IOther, &other), S_OK);
  static_cast<IUnknown*>(other)->Release();
  // References taken through the inner interface count on the outer object.
  EXPECT_EQ(probe->AddRef(), 3u);
  // The count of 3 is the creator's reference, the query's and the AddRef. These two releases
  // leave the creator's, so the Probe must still be alive.
  probe->Release();
  probe->Release();
  EXPECT_EQ(destroyed, 0);
  outer->Release();
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
