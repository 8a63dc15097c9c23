/*
 * Drives the text engine's embedded objects through IRichEditOle and rich edit messages, then
 * checks characters, positions, reference counts and what the callback recorded. SetUp registers
 * the callback before it asks for the interface, and the tests then mix calls on that interface
 * with messages to the engine. Fake objects and callback belong to the fixture, so their counters
 * can still be read after the engine has let go of them.
 */
#include "tests/platform/text/engine_fixture.h"
#include "tests/platform/text/fake_object.h"

#include <deque>

namespace rtx::testing {
namespace {

class TextObjects : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Send(EM_SETOLECALLBACK, 0, reinterpret_cast<LPARAM>(&callback_));
    IRichEditOle* ole = nullptr;
    ASSERT_EQ(Send(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&ole)), TRUE);
    ole_ = ole;
  }
  void TearDown() override {
    // Stays null when the assertion in SetUp fails.
    if (ole_) ole_->Release();
    EngineTest::TearDown();
  }
  HRESULT Insert(FakeObject* object, LONG cp, SIZEL size = {}) {
    REOBJECT re;
    re.cp = cp;
    re.poleobj = object;
    re.sizel = size;
    re.dwUser = 0x1122334455667788ull;
    return ole_->InsertObject(&re);
  }

  // Objects outlive the engine, which TearDown releases.
  FakeObject& NewObject(SIZEL extent) { return objects_.emplace_back(extent); }

  FakeCallback callback_;
  // A deque keeps references to earlier elements valid when it grows at the end, so a test can
  // hold one object while it adds the next.
  std::deque<FakeObject> objects_;
  IRichEditOle* ole_ = nullptr;
};

TEST_F(TextObjects, AnObjectIsOnePlaceholderCharacter) {
  SetText(L"ab");
  FakeObject& picture = NewObject(SIZEL{2540, 1270});  // 96 x 48 px
  Select(1, 1);
  ASSERT_EQ(Insert(&picture, REO_CP_SELECTION), S_OK);
  EXPECT_EQ(Text(), L"a\uFFFCb");
  EXPECT_EQ(Send(EM_GETTEXTLENGTHEX), 3);
  EXPECT_EQ(Selection().cpMin, 2);
  EXPECT_EQ(ole_->GetObjectCount(), 1);
  // Extents are in hundredths of a millimetre: 2540 is one inch, or 96 pixels at 96 DPI. The gap
  // between the two positions around the placeholder is its width, taken from the object because
  // the insertion passed a zero size.
  EXPECT_EQ(PosFromChar(2).x - PosFromChar(1).x, 96);
  EXPECT_GE(PosFromChar(0).y, 0);
  EXPECT_GT(picture.refs, 1u);
  EXPECT_NE(picture.sink, nullptr);  // registered for view changes
}

TEST_F(TextObjects, GetObjectByIndexCpAndSelection) {
  SetText(L"xyz");
  FakeObject& a = NewObject(SIZEL{254, 254});
  FakeObject& b = NewObject(SIZEL{254, 254});
  Insert(&a, 1);
  // The first insertion moved y and z on by one, so position 3 now lies between them.
  Insert(&b, 3);
  ASSERT_EQ(Text(), L"x\uFFFCy\uFFFCz");
  REOBJECT re;
  ASSERT_EQ(ole_->GetObject(1, &re, REO_GETOBJ_POLEOBJ), S_OK);
  EXPECT_EQ(re.cp, 3);
  EXPECT_EQ(re.poleobj, static_cast<IOleObject*>(&b));
  EXPECT_EQ(re.dwUser, 0x1122334455667788ull);
  // GetObject handed out a reference of its own for REO_GETOBJ_POLEOBJ, and the caller has to give
  // it back.
  re.poleobj->Release();
  re.cp = 1;
  ASSERT_EQ(ole_->GetObject(REO_IOB_USE_CP, &re, 0), S_OK);
  EXPECT_EQ(re.poleobj, nullptr);
  re.cp = -1;
  EXPECT_EQ(ole_->GetObject(REO_IOB_USE_CP, &re, 0), E_INVALIDARG);
  // Position 0 holds the letter x, not an object.
  re.cp = 0;
  EXPECT_EQ(ole_->GetObject(REO_IOB_USE_CP, &re, 0), E_INVALIDARG);
  Select(2, 5);
  ASSERT_EQ(ole_->GetObject(REO_IOB_SELECTION, &re, 0), S_OK);
  EXPECT_EQ(re.cp, 3);
  EXPECT_EQ(ole_->GetObject(7, &re, 0), E_INVALIDARG);
  re.cbStruct = 12;
  EXPECT_EQ(ole_->GetObject(0, &re, 0), E_INVALIDARG);
}

TEST_F(TextObjects, RefusedInsertAndTheLimitFailVisibly) {
  SetText(L"ab");
  FakeObject& o = NewObject(SIZEL{254, 254});
  callback_.insert_answer = S_FALSE;
  EXPECT_TRUE(FAILED(Insert(&o, 0)));
  callback_.insert_answer = S_OK;
  // The two letters already use up this limit, so the placeholder has no room.
  host_.max_length = 2;
  services_->OnTxPropertyBitsChange(TXTBIT_MAXLENGTHCHANGE, TXTBIT_MAXLENGTHCHANGE);
  // EN_MAXTEXT must arrive even when no events are asked for.
  Send(EM_SETEVENTMASK, 0, 0);
  host_.notifications.clear();
  EXPECT_TRUE(FAILED(Insert(&o, 0)));
  EXPECT_EQ(host_.Count(EN_MAXTEXT), 1);
  EXPECT_EQ(Text(), L"ab");
  // Neither refusal may keep a reference to the object.
  EXPECT_EQ(o.refs, 1u);
  REOBJECT empty;
  EXPECT_EQ(ole_->InsertObject(&empty), E_INVALIDARG);
}

TEST_F(TextObjects, RemovingAnObjectDeletesAndClosesIt) {
  SetText(L"ab");
  FakeObject& o = NewObject(SIZEL{254, 254});
  Insert(&o, 1);
  Select(0, 2);
  ReplaceSel(L"");
  ASSERT_EQ(callback_.deleted.size(), 1u);
  EXPECT_EQ(callback_.deleted[0], static_cast<IOleObject*>(&o));
  EXPECT_EQ(o.closed, 1);
  EXPECT_EQ(o.sink, nullptr);  // no view changes from outside the text
  EXPECT_EQ(ole_->GetObjectCount(), 0);
  Send(WM_UNDO);  // the undo record kept it
  EXPECT_EQ(ole_->GetObjectCount(), 1);
  EXPECT_NE(o.sink, nullptr);
  EXPECT_EQ(Text(), L"a\uFFFCb");
  Select(0, 0);
  Send(WM_UNDO);  // undoing the insertion removes it again, and says so
  EXPECT_EQ(ole_->GetObjectCount(), 0);
  EXPECT_EQ(callback_.deleted.size(), 2u);
  Send(WM_UNDO);
  SetText(L"");
  EXPECT_EQ(ole_->GetObjectCount(), 0);
}

TEST_F(TextObjects, ViewChangeRereadsTheExtent) {
  SetText(L"");
  FakeObject& o = NewObject(SIZEL{254, 254});
  Insert(&o, 0);
  const LONG before = PosFromChar(1).x;
  o.extent = SIZEL{2540, 254};
  ASSERT_NE(o.sink, nullptr);
  // The width grows from 254 units, about 10 pixels, to 2540, or 96, so the position after the
  // object moves by 86.
  o.sink->OnViewChange(DVASPECT_CONTENT, -1);
  EXPECT_EQ(PosFromChar(1).x - before, 96 - 10);
}

TEST_F(TextObjects, ClickSelectsTheObjectAndRightClickAsksForTheMenu) {
  SetText(L"ab");
  FakeObject& o = NewObject(SIZEL{1270, 1270});  // 48 px
  Insert(&o, 1);
  const POINTL at = PosFromChar(1);
  // Mouse messages carry y in the high word and x in the low word; this point lies 20 pixels right
  // and 40 down, inside the object.
  const LPARAM point = ((at.y + 40) << 16) | (at.x + 20);
  Send(WM_LBUTTONDOWN, 0, point);
  Send(WM_LBUTTONUP, 0, point);
  EXPECT_EQ(Selection().cpMin, 1);
  EXPECT_EQ(Selection().cpMax, 2);
  Send(WM_RBUTTONDOWN, 0, point);
  Send(WM_RBUTTONUP, 0, point);
  ASSERT_EQ(callback_.menus.size(), 1u);
  EXPECT_EQ(callback_.menus[0].seltype, SEL_OBJECT);
  EXPECT_EQ(callback_.menus[0].object, static_cast<IOleObject*>(&o));
}

TEST_F(TextObjects, ReleasingTheEngineLetsGoOfEverything) {
  SetText(L"ab");
  FakeObject& o = NewObject(SIZEL{254, 254});
  Insert(&o, 1);
  ASSERT_GT(o.refs, 1u);
  services_->Release();
  services_ = nullptr;
  // Back to the object's own first reference: text, undo records and sink hold nothing more.
  EXPECT_EQ(o.refs, 1u);
  EXPECT_EQ(o.sink, nullptr);
  EXPECT_EQ(callback_.refs, 1u);
  REOBJECT re;
  EXPECT_TRUE(FAILED(ole_->InsertObject(&re)));  // the interface outlives the engine safely
  EXPECT_EQ(ole_->GetObjectCount(), 0);
}

}  // namespace
}  // namespace rtx::testing
