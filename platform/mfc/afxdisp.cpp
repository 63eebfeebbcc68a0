// Class factories of automation servers and their registry entries.
#include "platform/mfc/afxdisp.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/mfc/afxdocview.h"
#include "platform/win32/winreg.h"

namespace {

// Kept past static destruction: factories are static objects of their own, released in any order.
std::mutex& factoryLock() {
  static auto* m = new std::mutex;
  return *m;
}
std::vector<COleObjectFactory*>& factories() {
  // The list is built on first use, so a factory that is a static object in another source file
  // finds it ready whichever file is initialised first.
  static auto* list = new std::vector<COleObjectFactory*>;
  return *list;
}

// An unreadable link gives an empty string instead of an exception; the registration then goes
// ahead with an empty LocalServer32 value.
std::u16string thisProgram() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::u16string() : p.u16string();
}

bool setDefault(LPCTSTR subKey, const std::u16string& value) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CLASSES_ROOT, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  // The null name selects the key's default value. The size is in bytes and counts the terminator:
  // a two-character value is stored as (2 + 1) * 2 = 6 bytes.
  LONG r = RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

void deleteKey(const std::u16string& subKey) { RegDeleteKey(HKEY_CLASSES_ROOT, subKey.c_str()); }

// The factory a registered class object serves; emptied when the factory is revoked, since a
// client may still hold the class object.
using FactoryCell = std::shared_ptr<COleObjectFactory*>;
std::map<const COleObjectFactory*, FactoryCell>& classObjects() {
  static auto* m = new std::map<const COleObjectFactory*, FactoryCell>;
  return *m;
}

}  // namespace

// The short type name and the application type have no influence on the entries. The writes are
// chained, so the first failure skips the remaining ones and ole::registerProgID; keys written
// before it stay.
BOOL AfxOleRegisterServerClass(REFCLSID clsid, LPCTSTR className, LPCTSTR, LPCTSTR longTypeName, OLE_APPTYPE) {
  if (!className || !*className) return FALSE;
  std::u16string progId(className), clsidText = ole::formatGuid(clsid);
  std::u16string type = longTypeName && *longTypeName ? std::u16string(longTypeName) : progId;
  std::u16string clsKey = u"CLSID\\" + clsidText;
  bool ok = setDefault(progId.c_str(), type) && setDefault((progId + u"\\CLSID").c_str(), clsidText) &&
            setDefault(clsKey.c_str(), type) && setDefault((clsKey + u"\\ProgID").c_str(), progId) &&
            setDefault((clsKey + u"\\LocalServer32").c_str(), thisProgram());
  if (ok) ole::registerProgID(progId, clsid);
  return ok;
}

BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCTSTR progId) {
  std::u16string clsKey = u"CLSID\\" + ole::formatGuid(clsid);
  // Subkeys go before their parent, since the Win32 RegDeleteKey does not remove a key that still
  // has subkeys. Results are ignored, so a missing entry does not stop the removal.
  deleteKey(clsKey + u"\\LocalServer32");
  deleteKey(clsKey + u"\\ProgID");
  deleteKey(clsKey);
  if (progId && *progId) {
    std::u16string p(progId);
    deleteKey(p + u"\\CLSID");
    deleteKey(p);
    ole::unregisterProgID(p);
  }
  return TRUE;
}

// ================================================================ COleObjectFactory
IMPLEMENT_DYNAMIC(COleObjectFactory, CCmdTarget)

COleObjectFactory::COleObjectFactory(REFCLSID clsid, CRuntimeClass* cls, BOOL multi, LPCTSTR progId)
    : m_clsid(clsid), m_pRuntimeClass(cls), m_bMultiInstance(multi), m_strProgID(progId ? progId : u"") {
  std::lock_guard<std::mutex> g(factoryLock());
  factories().push_back(this);
}

COleObjectFactory::~COleObjectFactory() {
  // Revoking comes first, so that a class object still held by a client stops pointing at this
  // factory before its members are destroyed.
  Revoke();
  std::lock_guard<std::mutex> g(factoryLock());
  auto& list = factories();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

BOOL COleObjectFactory::Register() {
  if (m_dwRegister) return TRUE;
  // The class object captures the shared cell and not the factory itself. After Revoke the cell
  // reads null, and a late request gets CLASS_E_CLASSNOTAVAILABLE without touching the factory.
  auto cell = std::make_shared<COleObjectFactory*>(this);
  ole::ComPtr<IClassFactory> object = ole::makeClassFactory([cell](REFIID riid, void** out) -> HRESULT {
    return *cell ? (*cell)->CreateInstance(riid, out) : CLASS_E_CLASSNOTAVAILABLE;
  });
  DWORD cookie = 0;
  if (FAILED(CoRegisterClassObject(m_clsid, object.get(), CLSCTX_LOCAL_SERVER,
                                   m_bMultiInstance ? REGCLS_SINGLEUSE : REGCLS_MULTIPLEUSE, &cookie)))
    return FALSE;
  // Recorded only once COM has accepted the class object: a failed call leaves m_dwRegister at 0,
  // so a later Register tries again.
  classObjects()[this] = cell;
  m_dwRegister = cookie;
  return TRUE;
}

void COleObjectFactory::Revoke() {
  if (!m_dwRegister) return;
  auto it = classObjects().find(this);
  if (it != classObjects().end()) {
    *it->second = nullptr;
    classObjects().erase(it);
  }
  // The member is zeroed before the call, so a nested Revoke returns at its first line and the
  // cookie is given back once.
  DWORD cookie = m_dwRegister;
  m_dwRegister = 0;
  CoRevokeClassObject(cookie);
}

CCmdTarget* COleObjectFactory::OnCreateObject() {
  if (!m_pRuntimeClass || !m_pRuntimeClass->m_pfnCreateObject) return nullptr;
  CObject* o = m_pRuntimeClass->CreateObject();
  auto* target = dynamic_cast<CCmdTarget*>(o);
  if (!target) delete o;
  return target;
}

// No object from OnCreateObject gives CLASS_E_CLASSNOTAVAILABLE, and an object without IUnknown
// gives E_NOINTERFACE; after that the result is that of the object's own QueryInterface.
HRESULT COleObjectFactory::CreateInstance(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  CCmdTarget* target = OnCreateObject();
  if (!target) return CLASS_E_CLASSNOTAVAILABLE;
  auto* unknown = dynamic_cast<IUnknown*>(target);
  if (!unknown) {
    // A document belongs to its template and goes the way documents go.
    if (auto* doc = dynamic_cast<CDocument*>(target)) doc->OnCloseDocument();
    else delete target;
    return E_NOINTERFACE;
  }
  // For an object that is not a document the count goes from 1 to 2 on success, and the Release
  // below brings it back to 1, which is the client's.
  HRESULT hr = unknown->QueryInterface(riid, object);
  // A document keeps the reference it was made with for its template, which closes it; any
  // other object hands it over (on failure its release frees the object).
  auto* doc = dynamic_cast<CDocument*>(target);
  if (!doc) unknown->Release();
  else if (FAILED(hr)) doc->OnCloseDocument();
  // A single-use registration has served its one client.
  if (SUCCEEDED(hr) && m_bMultiInstance) Revoke();
  return hr;
}

// A factory without a ProgID counts as done, so it does not turn the result of UpdateRegistryAll
// to FALSE. Template servers are constructed without one and write their entries through
// UpdateRegistry(OLE_APPTYPE).
BOOL COleObjectFactory::UpdateRegistry(BOOL bRegister) {
  if (m_strProgID.IsEmpty()) return TRUE;  // not creatable by name
  if (!bRegister) return AfxOleUnregisterClass(m_clsid, m_strProgID);
  return AfxOleRegisterServerClass(m_clsid, m_strProgID, m_strProgID, m_strProgID, OAT_DISPATCH_OBJECT);
}

void COleObjectFactory::UpdateRegistry(LPCTSTR progId) {
  if (progId && *progId) AfxOleRegisterServerClass(m_clsid, progId, progId, progId, OAT_DISPATCH_OBJECT);
  else UpdateRegistry(TRUE);
}

const std::vector<COleObjectFactory*>& COleObjectFactory::GetFactories() { return factories(); }

BOOL COleObjectFactory::RegisterAll() {
  BOOL ok = TRUE;
  // The loop runs over a copy, so a factory constructed during a Register call cannot invalidate
  // the iteration; it is not visited in this round. One failure does not keep the later factories
  // from being tried.
  for (COleObjectFactory* f : std::vector<COleObjectFactory*>(factories()))
    if (!f->Register()) ok = FALSE;
  return ok;
}

void COleObjectFactory::RevokeAll() {
  for (COleObjectFactory* f : std::vector<COleObjectFactory*>(factories())) f->Revoke();
}

BOOL COleObjectFactory::UpdateRegistryAll(BOOL bRegister) {
  BOOL ok = TRUE;
  for (COleObjectFactory* f : std::vector<COleObjectFactory*>(factories()))
    if (!f->UpdateRegistry(bRegister)) ok = FALSE;
  return ok;
}

// ================================================================ COleTemplateServer
IMPLEMENT_DYNAMIC(COleTemplateServer, COleObjectFactory)

COleTemplateServer::COleTemplateServer() : COleObjectFactory(GUID_NULL, nullptr, FALSE, nullptr) {}

// Call this before Register, which reads the class id and the instance mode; a registration that
// is already running is not changed by it.
void COleTemplateServer::ConnectTemplate(REFCLSID clsid, CDocTemplate* pDocTemplate, BOOL bMultiInstance) {
  m_clsid = clsid;
  m_pDocTemplate = pDocTemplate;
  m_bMultiInstance = bMultiInstance;
}

void COleTemplateServer::UpdateRegistry(OLE_APPTYPE nAppType) {
  if (!m_pDocTemplate) return;
  CString id, name, shortName;
  // The file type id serves as the ProgID, so a template without one gets no entries at all.
  if (!m_pDocTemplate->GetDocString(id, CDocTemplate::regFileTypeId) || id.IsEmpty()) return;
  m_pDocTemplate->GetDocString(name, CDocTemplate::regFileTypeName);
  m_pDocTemplate->GetDocString(shortName, CDocTemplate::fileNewName);
  AfxOleRegisterServerClass(m_clsid, id, shortName, name.IsEmpty() ? static_cast<LPCTSTR>(id) : static_cast<LPCTSTR>(name),
                            nAppType);
}

BOOL COleTemplateServer::Unregister() {
  CString id;
  if (m_pDocTemplate) m_pDocTemplate->GetDocString(id, CDocTemplate::regFileTypeId);
  return AfxOleUnregisterClass(m_clsid, id.IsEmpty() ? nullptr : static_cast<LPCTSTR>(id));
}

// A null result, from an unconnected template or a failed open, reaches the client as
// CLASS_E_CLASSNOTAVAILABLE through CreateInstance.
CCmdTarget* COleTemplateServer::OnCreateObject() {
  if (!m_pDocTemplate) return nullptr;
  CDocument* doc = m_pDocTemplate->OpenDocumentFile(nullptr, FALSE);
  // A document made for a client starts modified: nothing of it is saved yet.
  if (doc) doc->SetModifiedFlag();
  return doc;
}
