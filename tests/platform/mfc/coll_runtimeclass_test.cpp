/*
 * Checks the run-time class information that the DECLARE_ and IMPLEMENT_ macros attach to CObject
 * classes. A small chain, cube to box to shape to CObject, and one unrelated class are set up at
 * file scope; the tests then ask for kinds, casts and new objects through it. Creation works by
 * class pointer or by registered name, and yields null for a class without DYNCREATE or an unknown
 * name.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/mfc/afxobject.h"

// Test classes live outside the anonymous namespace: their run-time classes register by name.
class CRtShape : public CObject {
  DECLARE_DYNAMIC(CRtShape)
 public:
  virtual ~CRtShape() = default;
};

class CRtBox : public CRtShape {
  DECLARE_DYNCREATE(CRtBox)
 public:
  int side = 3;
};

class CRtCube : public CRtBox {
  DECLARE_DYNCREATE(CRtCube)
};

class CRtOther : public CObject {
  DECLARE_DYNAMIC(CRtOther)
};

// The second argument is the link IsKindOf follows, so it must name the direct base class. The
// DYNCREATE forms also need a default constructor, because CreateObject passes no arguments.
IMPLEMENT_DYNAMIC(CRtShape, CObject)
IMPLEMENT_DYNCREATE(CRtBox, CRtShape)
IMPLEMENT_DYNCREATE(CRtCube, CRtBox)
IMPLEMENT_DYNAMIC(CRtOther, CObject)

namespace {

TEST(RuntimeClass, IsKindOfFollowsTheDeclaredChain) {
  CRtCube cube;
  const CObject* object = &cube;
  EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CRtCube)));
  EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CRtBox)));
  EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CRtShape)));
  EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(object->IsKindOf(RUNTIME_CLASS(CRtOther)));
  EXPECT_FALSE(object->IsKindOf(nullptr));
  CRtBox box;
  EXPECT_FALSE(box.IsKindOf(RUNTIME_CLASS(CRtCube)));
  EXPECT_STREQ(object->GetRuntimeClass()->m_lpszClassName, "CRtCube");
  // Class records are compared by address, so there has to be exactly one per class.
  EXPECT_EQ(object->GetRuntimeClass()->m_pBaseClass, RUNTIME_CLASS(CRtBox));
  EXPECT_EQ(RUNTIME_CLASS(CRtCube)->m_nObjectSize, static_cast<int>(sizeof(CRtCube)));
  EXPECT_EQ(DYNAMIC_DOWNCAST(CRtBox, object), &cube);
  EXPECT_EQ(DYNAMIC_DOWNCAST(CRtOther, object), nullptr);
}

TEST(RuntimeClass, DynamicCreationByClassAndByName) {
  // CreateObject returns a new object that the caller must delete, hence the unique_ptr.
  std::unique_ptr<CObject> made(RUNTIME_CLASS(CRtBox)->CreateObject());
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CRtBox)));
  EXPECT_EQ(static_cast<CRtBox*>(made.get())->side, 3);
  EXPECT_EQ(RUNTIME_CLASS(CRtShape)->CreateObject(), nullptr);  // no DYNCREATE
  std::unique_ptr<CObject> byName(CRuntimeClass::CreateObject(u"CRtCube"));
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->GetRuntimeClass(), RUNTIME_CLASS(CRtCube));
  EXPECT_EQ(CRuntimeClass::FromName("CRtOther"), RUNTIME_CLASS(CRtOther));
  EXPECT_EQ(CRuntimeClass::FromName("CObject"), RUNTIME_CLASS(CObject));
  EXPECT_EQ(CRuntimeClass::FromName("CNothing"), nullptr);
  EXPECT_EQ(CRuntimeClass::CreateObject(u"CRtOther"), nullptr);
  // The name has a character outside ASCII and matches no registered class; the lookup must end in
  // null.
  EXPECT_EQ(CRuntimeClass::CreateObject(u"C\u00e4"), nullptr);
}

}  // namespace
