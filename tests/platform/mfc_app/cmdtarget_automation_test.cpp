// Command targets with automation: their dispatch interface, reference counting and the
// framework's lookup from a plain command target.
#include <gtest/gtest.h>

#include "platform/mfc/afxautomation.h"
#include "platform/ole/dispbind.h"

namespace {

int g_alive = 0;

class CScriptable : public CCmdTarget, public CCmdTargetAutomation {
 public:
  static const ole::DispatchTable& table() {
    static const ole::DispatchTable& t = []() -> const ole::DispatchTable& {
      auto* d = new ole::DispatchTable(u"IScriptable", ole::guidOf("{3A0F1C55-8E21-4B7D-A3C9-0D5E6F7A8B91}"));
      ole::addMethod(*d, u"Twice", 1, &CScriptable::Twice, VT_I4);
      return *d;
    }();
    return t;
  }
  CScriptable() : CCmdTargetAutomation(table()) { ++g_alive; }
  ~CScriptable() override { --g_alive; }
  int32_t Twice(int32_t v) { return 2 * v; }
};

TEST(CmdTargetAutomation, GetIDispatchHandsOutTheObjectWithOrWithoutAReference) {
  auto* object = new CScriptable;
  ASSERT_EQ(g_alive, 1);
  IDispatch* borrowed = object->GetIDispatch(FALSE);
  IDispatch* held = object->GetIDispatch(TRUE);
  EXPECT_EQ(borrowed, held);
  COleVariant r;
  ASSERT_EQ(ole::invokeByName(held, u"twice", DISPATCH_METHOD, {COleVariant(int32_t(21))}, &r), S_OK);
  EXPECT_EQ(r.lVal, 42);
  // The creator's reference and the caller's: the object lives until both are gone.
  EXPECT_EQ(held->Release(), 1u);
  EXPECT_EQ(g_alive, 1);
  borrowed->Release();
  EXPECT_EQ(g_alive, 0);
}

TEST(CmdTargetAutomation, APlainCommandTargetHasNoDispatchInterface) {
  CCmdTarget plain;
  EXPECT_EQ(AfxGetIDispatch(&plain, TRUE), nullptr);
  EXPECT_EQ(AfxGetIDispatch(nullptr, TRUE), nullptr);
  auto* object = new CScriptable;
  CCmdTarget* asTarget = object;
  IDispatch* d = AfxGetIDispatch(asTarget, TRUE);
  ASSERT_NE(d, nullptr);
  // The table's interface id is answered too.
  void* same = nullptr;
  ASSERT_EQ(d->QueryInterface(CScriptable::table().iid(), &same), S_OK);
  EXPECT_EQ(same, static_cast<IDispatch*>(object));
  static_cast<IUnknown*>(same)->Release();
  d->Release();
  object->GetIDispatch(FALSE)->Release();
  EXPECT_EQ(g_alive, 0);
}

}  // namespace
