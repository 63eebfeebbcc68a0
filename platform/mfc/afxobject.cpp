#include "platform/mfc/afxobject.h"

#include <atomic>
#include <cstring>
#include <string>

namespace {
// Newest first; written only during static initialisation, read afterwards.
std::atomic<const CRuntimeClass*> g_firstClass{nullptr};
}  // namespace

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)),
                                             0xFFFF, nullptr, nullptr, nullptr};
static AFX_CLASSINIT kelmot_classinit_CObject(RUNTIME_CLASS(CObject));

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const {
  return GetRuntimeClass()->IsDerivedFrom(cls);
}

AFX_CLASSINIT::AFX_CLASSINIT(const CRuntimeClass* newClass) {
  const CRuntimeClass* head = g_firstClass.load();
  do {
    newClass->m_pNextClass = head;
  } while (!g_firstClass.compare_exchange_weak(head, newClass));
}

CObject* CRuntimeClass::CreateObject() const {
  return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  if (!base) return FALSE;
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return TRUE;
  return FALSE;
}

const CRuntimeClass* CRuntimeClass::FromName(LPCSTR className) {
  if (!className) return nullptr;
  for (const CRuntimeClass* c = g_firstClass.load(); c; c = c->m_pNextClass)
    if (std::strcmp(c->m_lpszClassName, className) == 0) return c;
  return nullptr;
}

const CRuntimeClass* CRuntimeClass::FromName(LPCWSTR className) {
  if (!className) return nullptr;
  std::string narrow;
  for (const char16_t* p = className; *p; ++p) {
    if (*p > 0x7F) return nullptr;  // class names are C++ identifiers
    narrow.push_back(static_cast<char>(*p));
  }
  return FromName(narrow.c_str());
}

CObject* CRuntimeClass::CreateObject(LPCSTR className) {
  const CRuntimeClass* c = FromName(className);
  return c ? c->CreateObject() : nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCWSTR className) {
  const CRuntimeClass* c = FromName(className);
  return c ? c->CreateObject() : nullptr;
}
