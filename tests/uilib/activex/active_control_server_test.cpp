/*
 * Drives the control's COM server through its exported entry points, as a COM client would: get a
 * class object, create a control from it, query interfaces, release. The tests check error codes,
 * interface identity, aggregation, registration and when the module may be unloaded. The module's
 * lock count is the state they share when run in one process, so each test has to give back its
 * references; a leaked control would make a later can_unload_now check fail.
 */
#include "platform/com/module_lock.h"
#include "tests/uilib/activex/activex_testing.h"
#include "uilib/activex/active_control_interfaces.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Used both as a class the server does not offer and, since CLSID and IID are the same GUID type,
// as an interface nobody answers.
constexpr CLSID kForeignClass = {0x11111111, 0x2222, 0x3333, {4, 4, 5, 5, 6, 6, 7, 7}};

// Returns a reference that the caller must release. A failure is recorded but does not stop the
// calling test.
IClassFactory* Factory(const ServerEntryPoints& server) {
  IClassFactory* factory = nullptr;
  EXPECT_EQ(server.get_class_object(CLSID_CxActiveControl, IID_IClassFactory,
                                    reinterpret_cast<void**>(&factory)),
            S_OK);
  return factory;
}

TEST(ActiveControlServer, ClassObjectErrors) {
  ServerEntryPoints server;
  ASSERT_TRUE(server.complete());
  // Starts as a non-null dummy, so that finding null afterwards proves the failed call cleared it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(server.get_class_object(CLSID_CxActiveControl, IID_IClassFactory, nullptr), E_POINTER);
  EXPECT_EQ(server.get_class_object(kForeignClass, IID_IClassFactory, &out),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<void*>(1);
  // The class is right, but this interface belongs to the control, not to its class object.
  EXPECT_EQ(server.get_class_object(CLSID_CxActiveControl, IID_IActiveControl, &out),
            E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);

  IClassFactory* factory = Factory(server);
  ASSERT_NE(factory, nullptr);
  // Fetched while the first reference is still held, so an equal address cannot be a freed
  // object's memory used again.
  IClassFactory* again = Factory(server);
  EXPECT_EQ(again, factory);  // made once and kept
  // Aggregation must ask for the inner unknown.
  out = reinterpret_cast<void*>(1);
  // The factory merely serves as a non-null outer object here; the refusal is due to the interface
  // asked for.
  EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory), IID_IActiveControl, &out),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(factory->CreateInstance(nullptr, kForeignClass, &out), E_NOINTERFACE);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IActiveControl, nullptr), E_POINTER);
  factory->Release();
  again->Release();
}

TEST(ActiveControlServer, QueryInterfaceIdentityRules) {
  ServerEntryPoints server;
  IClassFactory* factory = Factory(server);
  IActiveControl* control = nullptr;
  ASSERT_EQ(
      factory->CreateInstance(nullptr, IID_IActiveControl, reinterpret_cast<void**>(&control)),
      S_OK);
  // Every interface the object answers, in the order it answers them.
  const IID* interfaces[] = {&IID_IActiveControl,
                             &IID_IDispatch,
                             &IID_IPersistPropertyBag,
                             &IID_IPersist,
                             &IID_IOleControl,
                             &IID_IOleObject,
                             &IID_IOleInPlaceActiveObject,
                             &IID_IOleWindow,
                             &IID_IViewObjectEx,
                             &IID_IViewObject2,
                             &IID_IViewObject,
                             &IID_IOleInPlaceObjectWindowless,
                             &IID_IOleInPlaceObject,
                             &IID_IPersistStorage,
                             &IID_ISpecifyPropertyPages,
                             &IID_IQuickActivate,
                             &IID_IDataObject,
                             &IID_IConnectionPointContainer,
                             &IID_ISupportErrorInfo,
                             &IID_IProvideClassInfo2,
                             &IID_IProvideClassInfo,
                             &IID_IUnknown};
  // COM defines an object's identity by its IUnknown pointer, so this is the value the loop
  // compares against.
  IUnknown* identity = nullptr;
  ASSERT_EQ(control->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  for (const IID* iid : interfaces) {
    // An IUnknown pointer can hold any of these interfaces, because COM interfaces all derive from
    // it.
    IUnknown* p = nullptr;
    ASSERT_EQ(control->QueryInterface(*iid, reinterpret_cast<void**>(&p)), S_OK);
    IUnknown* back = nullptr;
    // Symmetric and transitive: every interface leads back to the same identity and onwards.
    ASSERT_EQ(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)), S_OK);
    EXPECT_EQ(back, identity);
    IActiveControl* round = nullptr;
    EXPECT_EQ(p->QueryInterface(IID_IActiveControl, reinterpret_cast<void**>(&round)), S_OK);
    EXPECT_EQ(round, control);
    round->Release();
    back->Release();
    p->Release();
  }
  // Reflexive: asking an interface for itself gives the same pointer.
  IViewObject2* view2 = nullptr;
  ASSERT_EQ(control->QueryInterface(IID_IViewObject2, reinterpret_cast<void**>(&view2)), S_OK);
  IViewObject2* again = nullptr;
  ASSERT_EQ(view2->QueryInterface(IID_IViewObject2, reinterpret_cast<void**>(&again)), S_OK);
  EXPECT_EQ(again, view2);
  again->Release();
  view2->Release();
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(control->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  // A site interface is implemented by the container, not by the control placed in it.
  EXPECT_EQ(control->QueryInterface(IID_IOleInPlaceSite, &none), E_NOINTERFACE);
  identity->Release();
  // Zero shows that each successful query above was matched by a release; identity has to go
  // first, or one reference would remain.
  EXPECT_EQ(control->Release(), 0u);
  factory->Release();
}

// An outer object that aggregates the control.
class Outer final : public IUnknown {
 public:
  // Passing itself as the outer object obliges it to ask for IUnknown. refs_ is already 1 when
  // this body runs, so a paired AddRef and Release during creation cannot delete the half-built
  // object.
  explicit Outer(IClassFactory* factory) {
    EXPECT_EQ(factory->CreateInstance(this, IID_IUnknown, reinterpret_cast<void**>(&inner_)), S_OK);
  }
  // Answers for IUnknown itself and leaves other interfaces to the inner object. Forwarding
  // IUnknown too would expose the inner identity.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown) {
      *out = this;
      AddRef();
      return S_OK;
    }
    return inner_->QueryInterface(iid, out);
  }
  ULONG AddRef() override { return ++refs_; }
  // The count is copied to a local because delete this destroys refs_ before the return.
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) {
      inner_->Release();
      delete this;
    }
    return left;
  }

 private:
  // The inner object's own unknown, held as one owned reference until the last Release.
  IUnknown* inner_ = nullptr;
  ULONG refs_ = 1;
};

TEST(ActiveControlServer, AggregatedControlAnswersForItsOuterObject) {
  ServerEntryPoints server;
  IClassFactory* factory = Factory(server);
  auto* outer = new Outer(factory);
  IActiveControl* control = nullptr;
  ASSERT_EQ(outer->QueryInterface(IID_IActiveControl, reinterpret_cast<void**>(&control)), S_OK);
  IUnknown* identity = nullptr;
  // Asked through the control's interface, yet the answer must be the outer object, which is the
  // identity clients see.
  ASSERT_EQ(control->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  EXPECT_EQ(identity, static_cast<IUnknown*>(outer));
  identity->Release();
  EXPECT_EQ(server.can_unload_now(), S_FALSE);
  // By the aggregation rules this reference counts on the outer object. Its count runs 1 after
  // new, 2 with control, 3 with identity, then back to 2, 1 and 0, where the inner object is
  // released and the module is free.
  control->Release();
  outer->Release();
  EXPECT_EQ(server.can_unload_now(), S_OK);
  factory->Release();
}

TEST(ActiveControlServer, LocksAndLiveObjectsHoldTheModule) {
  ServerEntryPoints server;
  EXPECT_EQ(server.can_unload_now(), S_OK);
  IClassFactory* factory = Factory(server);
  EXPECT_EQ(server.can_unload_now(), S_OK);  // the kept class object does not hold it
  factory->LockServer(TRUE);
  EXPECT_EQ(server.can_unload_now(), S_FALSE);
  factory->LockServer(FALSE);
  EXPECT_EQ(server.can_unload_now(), S_OK);
  IUnknown* first = nullptr;
  IUnknown* second = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&first)), S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&second)),
            S_OK);
  EXPECT_NE(first, second);
  // One lock for each live object; the LockServer calls above have cancelled out.
  EXPECT_EQ(ModuleLockCount(), 2);
  first->Release();
  EXPECT_EQ(server.can_unload_now(), S_FALSE);
  second->Release();
  EXPECT_EQ(server.can_unload_now(), S_OK);
  factory->Release();
}

TEST(ActiveControlServer, RegistrationFailsAndWritesNothing) {
  ServerEntryPoints server;
  const std::string pattern = std::string(g_get_tmp_dir()) + "/activex-config-XXXXXX";
  // g_mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy of
  // the pattern.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const std::string folder = g_mkdtemp(name.data());
  // Points the configuration folder at an empty directory, where a stray write would show up.
  g_setenv("XDG_CONFIG_HOME", folder.c_str(), TRUE);
  // No registrar script in the executable: the registrar's "resource type not found".
  EXPECT_EQ(server.register_server(), static_cast<HRESULT>(0x80070715u));
  EXPECT_EQ(server.unregister_server(), static_cast<HRESULT>(0x80070715u));
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(g_dir_read_name(dir), nullptr);  // nothing written
  g_dir_close(dir);
  g_unsetenv("XDG_CONFIG_HOME");
  // Removes the directory only if it is empty, as the check above expects.
  g_rmdir(folder.c_str());
}

TEST(ActiveControlServer, StrayUnlockNeverUnlocksTheModule) {
  ServerEntryPoints server;
  IClassFactory* factory = Factory(server);
  // An unlock at zero must leave the count at 0; at -1 it would cancel the hold of the next object
  // created.
  factory->LockServer(FALSE);  // nothing locked yet
  EXPECT_EQ(ModuleLockCount(), 0);
  IUnknown* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)),
            S_OK);
  factory->LockServer(TRUE);
  factory->LockServer(FALSE);
  factory->LockServer(FALSE);  // one more than taken: the live object still holds the module
  EXPECT_EQ(server.can_unload_now(), S_FALSE);
  // The count goes 1 for the object, 2 with the lock, 1 after the matching unlock, and stays 1
  // after the extra one.
  EXPECT_EQ(ModuleLockCount(), 1);
  object->Release();
  EXPECT_EQ(server.can_unload_now(), S_OK);
  factory->Release();
}

}  // namespace
