// The macro host of the main frame: ".qym" files joined into one VBScript text, run by a fresh
// engine per run that sees the application's automation object as "Application". The host is
// also the engine's site and site window; their reference counts are the frame's.
#pragma once

#include <climits>
#include <string>
#include <vector>

#include "app/MacroFile.h"
#include "platform/activescript/activscp.h"
#include "platform/mfc/afxstr.h"

class CMainFrame;
class CKelmotODXAppProxy;
class ODBObject;

class MacroHost : public IActiveScriptSite, public IActiveScriptSiteWindow {
 public:
  explicit MacroHost(CMainFrame& frame);
  virtual ~MacroHost();

  bool RunMacro(LPCTSTR name);
  bool RunObjectMacro(ODBObject* object, LPCTSTR name);
  bool GetFirstMacroName(CString& name);
  bool GetNextMacroName(CString& name);
  void ReleaseScriptEngine();
  CString CollectMacroFiles(const CString& pattern, bool& changed);
  CString ReadMacroFiles(const CString& pattern, bool& changed);
  bool CreateScriptEngine(const CString& text);
  // CreateScriptEngine over the files of the run; a file the engine cannot parse is reported and
  // left out, and the engine is made again over the others. skipped: a file was left out.
  bool CreateScriptEngineOfGoodFiles(const CString& text, bool& skipped);
  bool LoadScript(const CString& text);
  // The index of the first file of the run that does not parse by itself (its error shown), -1
  // when each does.
  int fileThatDoesNotParseAlone(const std::u16string& text);
  void showScriptError(const CString& text);
  bool InvokeMacro(LPCTSTR name);
  bool InvokeObjectMacro(ODBObject* object, LPCTSTR name);
  bool CollectMacroNames(std::vector<CString>& names, std::vector<DISPID>& ids);
  bool CollectAllMacroNames(std::vector<CString>& names, std::vector<DISPID>& ids);

  // The two arguments of an object macro: "Omx<Class>" for the classes macros know, and the
  // element's ODX ID where its class has one, else its path text; two empty texts otherwise.
  static void objectMacroArguments(ODBObject* object, CString& typeName, CString& idText);
  // The configuration folder with a trailing separator.
  static CString configFolder();

  IActiveScript* engine() const { return m_engine; }
  const MacroFileCache& cache() const { return m_cache; }
  // Whether the last run reported a script error or was stopped.
  bool scriptFailed() const { return m_scriptFailed; }

  // IUnknown: the frame's
  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override { return --m_refs; }
  // IActiveScriptSite
  HRESULT GetLCID(LCID*) override { return E_NOTIMPL; }
  HRESULT GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** typeInfo) override;
  HRESULT GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
  HRESULT OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
  HRESULT OnStateChange(SCRIPTSTATE) override { return S_OK; }
  HRESULT OnScriptError(IActiveScriptError* error) override;
  HRESULT OnEnterScript() override { return S_OK; }
  HRESULT OnLeaveScript() override { return S_OK; }
  // IActiveScriptSiteWindow
  HRESULT GetWindow(HWND* window) override;
  HRESULT EnableModeless(BOOL enable) override;

 private:
  bool invoke(bool objectMacro, ODBObject* object, LPCTSTR name);
  bool collectNames(bool all, std::vector<CString>& names, std::vector<DISPID>& ids);
  std::vector<std::string> findFiles(const CString& pattern) const;
  void warn(const std::vector<std::string>& warnings);
  // A message, or for a hidden program nothing.
  void show(const CString& text);

  CMainFrame& m_frame;
  IActiveScript* m_engine = nullptr;
  IActiveScriptParse* m_parser = nullptr;
  std::vector<CString> m_macroNames;
  std::vector<DISPID> m_macroIds;
  std::vector<CString> m_listedNames;
  std::vector<DISPID> m_listedIds;
  size_t m_listCursor = 0;
  MacroFileCache m_cache;
  // The files of the current run in the order of its text, for error lines.
  std::vector<std::pair<std::string, int>> m_runFiles;
  // The application object this host made for its engine (one reference held).
  CKelmotODXAppProxy* m_ownProxy = nullptr;
  bool m_scriptFailed = false;
  // The load stopped at the parse, and the line (of the joined text) of the last error.
  bool m_parseFailed = false;
  ULONG m_errorLine = ULONG_MAX;
  // The parse error of the joined text, held while each file is parsed alone: a block left open
  // in one file ends only in the next one. The file being parsed alone, -1 for none.
  bool m_holdParseError = false;
  CString m_heldParseError;
  int m_fileParsedAlone = -1;
  int m_linesWithText = 0;
  ULONG m_refs = 1;
};
