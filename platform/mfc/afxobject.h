// CObject and MFC's run-time class information: DECLARE_DYNAMIC / IMPLEMENT_DYNAMIC,
// DECLARE_DYNCREATE / IMPLEMENT_DYNCREATE, RUNTIME_CLASS, IsKindOf, CreateObject by class or
// by name. Also the small diagnostic macros of afx.h.
#pragma once

#include <cassert>

#include "platform/win32/windef.h"

class CObject;

struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;
  CObject* (*m_pfnCreateObject)();  // null unless the class supports dynamic creation
  const CRuntimeClass* m_pBaseClass;
  // All registered classes, newest first; linked at start-up, so not part of the constant.
  mutable const CRuntimeClass* m_pNextClass;

  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;

  // The registered class of that name (as written in the class's declaration), or null.
  static const CRuntimeClass* FromName(LPCSTR className);
  static const CRuntimeClass* FromName(LPCWSTR className);
  // Dynamic creation by class name; null for an unknown class or one without DYNCREATE.
  static CObject* CreateObject(LPCSTR className);
  static CObject* CreateObject(LPCWSTR className);
};

// Links a run-time class into the list that FromName searches.
struct AFX_CLASSINIT {
  explicit AFX_CLASSINIT(const CRuntimeClass* newClass);
};

class CObject {
 public:
  static const CRuntimeClass classCObject;
  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;

  BOOL IsKindOf(const CRuntimeClass* cls) const;
  BOOL IsSerializable() const { return FALSE; }
  virtual void AssertValid() const {}

 protected:
  CObject() = default;

 public:
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(class_name) \
  (const_cast<CRuntimeClass*>(&class_name::class##class_name))

#define DECLARE_DYNAMIC(class_name)                      \
 public:                                                 \
  static const CRuntimeClass class##class_name;          \
  virtual CRuntimeClass* GetRuntimeClass() const;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define KELMOT_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, pfnNew)                 \
  const CRuntimeClass class_name::class##class_name = {                                   \
      #class_name, static_cast<int>(sizeof(class_name)), 0xFFFF, pfnNew,                  \
      RUNTIME_CLASS(base_class_name), nullptr};                                            \
  static AFX_CLASSINIT kelmot_classinit_##class_name(RUNTIME_CLASS(class_name));           \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  KELMOT_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                 \
  CObject* class_name::CreateObject() { return new class_name; }         \
  KELMOT_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, class_name::CreateObject)

// Null when the object is not of that class.
#define DYNAMIC_DOWNCAST(class_name, object) \
  (AfxDynamicDownCast<class_name>(RUNTIME_CLASS(class_name), (object)))
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))

template <typename T>
T* AfxDynamicDownCast(const CRuntimeClass* cls, const CObject* object) {
  return object && object->IsKindOf(cls) ? static_cast<T*>(const_cast<CObject*>(object)) : nullptr;
}

#ifndef ASSERT
#ifdef NDEBUG
#define ASSERT(f) ((void)0)
#else
#define ASSERT(f) assert(f)
#endif
#endif
#ifndef VERIFY
#ifdef NDEBUG
#define VERIFY(f) ((void)(f))
#else
#define VERIFY(f) assert(f)
#endif
#endif
#ifndef ASSERT_VALID
#define ASSERT_VALID(p) ((void)0)
#endif
#ifndef ASSERT_KINDOF
#define ASSERT_KINDOF(class_name, object) ASSERT((object)->IsKindOf(RUNTIME_CLASS(class_name)))
#endif
#ifndef TRACE
#define TRACE(...) ((void)0)
#define TRACE0(s) ((void)0)
#define TRACE1(s, a) ((void)0)
#define TRACE2(s, a, b) ((void)0)
#define TRACE3(s, a, b, c) ((void)0)
#endif
