// The application's automation object: what a client creating "Kelmot9.Application" gets and
// what macros see as "Application". Each member calls the application, the main frame or the
// active document on the user-interface thread and answers with a simple value; failures are
// reported through the result (FALSE, 0 or a null string), never by a box of its own.
#pragma once

#include "platform/bramkit/StopWatch.h"
#include "platform/mfc/afxautomation.h"

class CKelmixApp;
class CKelEdiXDoc;

class CKelmotODXAppProxy : public CCmdTarget, public CCmdTargetAutomation {
  DECLARE_DYNCREATE(CKelmotODXAppProxy)
 public:
  CKelmotODXAppProxy();
  ~CKelmotODXAppProxy() override;

  // The dispatch map: ids are the positions from 1 (21 and 22 are not used).
  static const ole::DispatchTable& dispatchTable();

  // ---- the members, in id order
  IDispatch* GetActiveDocument();
  BOOL GetEnableOemRules();
  void SetEnableOemRules(BOOL on);
  BOOL GetEnableOdxRS();
  void SetEnableOdxRS(BOOL on);
  BOOL Open(BSTR path, BOOL readOnly);
  BOOL Create(BSTR path, BOOL overwrite);
  void Quit();
  void StartStopWatch();
  void StopStopWatch();
  void CloseActiveDocument(BOOL save);
  BOOL HasActiveDocument();
  BOOL ExecuteScript(BSTR name);
  void ShowWindow(int32_t command);
  BSTR GetPDXCatalogShortName(BSTR pdxPath);
  BSTR GetFirstScript();
  BSTR GetNextScript();
  BOOL SetCheckStateValue(int32_t ruleId, int32_t, int32_t, int32_t state);
  BOOL ExportQYX(BSTR name, BSTR fileName, BSTR folder);
  BOOL ConvertToQYX(BSTR source, BSTR name, BSTR folder);
  BOOL UnzipFile(BSTR archive, BSTR folder);
  BSTR GetAppPath();
  BOOL CreateDatabaseWithProject(BSTR projectName);
  BOOL GetForceUseJQVProjects();
  void SetForceUseJQVProjects(BOOL on);

  // The document of the main frame's active MDI child; null when there is none.
  static CKelEdiXDoc* activeDocument();
  // Closes a document as CloseActiveDocument does.
  static void closeDocument(CKelEdiXDoc* doc, bool save);
  // The application is going: the object no longer calls it nor unregisters from it.
  void forgetApplication() { m_application = nullptr; }

 protected:
  // Runs the application's new-database command with the preset text; true when a new
  // database was created at a path and is open in the active document.
  bool createThroughNewCommand(const CString& presetText, int forceProject, bool overwrite);

 private:
  CKelmixApp* m_application;
  Bramkit::StopWatch m_stopWatch{false};
};
