// Automation servers: the class factories of the program's creatable classes, their running
// registration and their entries in the layer's registry store.
#pragma once

#include "platform/mfc/afxwin.h"
#include "platform/ole/classreg.h"
#include "platform/ole/guid.h"

class CDocTemplate;

enum OLE_APPTYPE {
  OAT_INPLACE_SERVER = 0,
  OAT_SERVER = 1,
  OAT_CONTAINER = 2,
  OAT_DISPATCH_OBJECT = 3,
  OAT_DOC_OBJECT_SERVER = 4,
  OAT_DOC_OBJECT_CONTAINER = 5,
};

// Writes the class's entries under HKEY_CLASSES_ROOT: "<ProgID>" with its "CLSID", and
// "CLSID\{...}" with "ProgID" and "LocalServer32" (this program); the ProgID then names the
// class for CLSIDFromProgID as well.
BOOL AfxOleRegisterServerClass(REFCLSID clsid, LPCTSTR lpszClassName, LPCTSTR lpszShortTypeName,
                               LPCTSTR lpszLongTypeName, OLE_APPTYPE nAppType = OAT_SERVER);
// Removes what AfxOleRegisterServerClass wrote.
BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCTSTR lpszProgID);

// One creatable class: its class id, the run-time class of its objects and its ProgID. Every
// factory is listed from its construction to its destruction, in the order they were built.
// An object the factory makes is a command target that also is an IUnknown; it starts with
// one reference, which the factory hands over to the client's interface (a document keeps it
// for its template: the client's interface is a reference of its own).
class COleObjectFactory : public CCmdTarget {
  DECLARE_DYNAMIC(COleObjectFactory)
 public:
  // bMultiInstance: each running registration serves one creation only (a further client
  // needs another instance of the program).
  COleObjectFactory(REFCLSID clsid, CRuntimeClass* pRuntimeClass, BOOL bMultiInstance, LPCTSTR lpszProgID);
  ~COleObjectFactory() override;

  BOOL IsRegistered() const { return m_dwRegister != 0; }
  REFCLSID GetClassID() const { return m_clsid; }
  LPCTSTR GetProgID() const { return m_strProgID.IsEmpty() ? nullptr : static_cast<LPCTSTR>(m_strProgID); }

  // Registered as running: clients of the class are served by this process.
  virtual BOOL Register();
  void Revoke();
  virtual BOOL UpdateRegistry(BOOL bRegister = TRUE);
  void UpdateRegistry(LPCTSTR lpszProgID);
  virtual CCmdTarget* OnCreateObject();

  static BOOL RegisterAll();
  static void RevokeAll();
  static BOOL UpdateRegistryAll(BOOL bRegister = TRUE);
  // The factories in the order they were built.
  static const std::vector<COleObjectFactory*>& GetFactories();

  CLSID m_clsid;
  CRuntimeClass* m_pRuntimeClass;
  BOOL m_bMultiInstance;
  CString m_strProgID;
  DWORD m_dwRegister = 0;

  // What a client's creation request reaches (the layer's class object).
  HRESULT CreateInstance(REFIID riid, void** ppvObject);
};

// The class factory of a document template: a client's creation request opens a new document
// of the template, hidden. Its entries come from the template's document string (the file
// type id as ProgID, the file type name as the class's name).
class COleTemplateServer : public COleObjectFactory {
  DECLARE_DYNAMIC(COleTemplateServer)
 public:
  COleTemplateServer();
  void ConnectTemplate(REFCLSID clsid, CDocTemplate* pDocTemplate, BOOL bMultiInstance);
  void UpdateRegistry(OLE_APPTYPE nAppType = OAT_INPLACE_SERVER);
  BOOL Unregister();
  CCmdTarget* OnCreateObject() override;

 protected:
  CDocTemplate* m_pDocTemplate = nullptr;
};
