// The document of one database file (".qyd", or a read-only runtime database ".jyr"): owner of
// its DbManager, carrier of the database commands. Both templates of the application (the
// Expert-View and the ECU-View) create it.
#pragma once

#include <cstdint>
#include <vector>

#include "document/DbView.h"
#include "document/DocumentAutomation.h"
#include "navigators/ItemInfo.h"
#include "platform/mfc/afxdocview.h"
#include "platform/orvadb/odx/odx_export.h"
#include "platform/orvadb/types.h"

class CChildFrame;
class CECUViewFrame;
class CECUViewTree;
class CFrameWnd;
class ItemTreeOps;
class LocationTreeOps;
class CProgressBar;
class DbManager;
class COutputView;

// The handle value of "no job thread".
constexpr uintptr_t kInvalidJobThread = ~uintptr_t(0);

class CKelEdiXDoc : public CDocument, public DbView, public DocumentDispatch {
    DECLARE_DYNCREATE(CKelEdiXDoc)

public:
    CKelEdiXDoc();
    ~CKelEdiXDoc() override;

    // ---- life and open road
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    // Opens a database file into this document (recovery copy, password, version checks,
    // conversion). Also the automation member Open.
    bool openDatabase(const CString& path, bool readOnly);
    // A leftover recovery copy "~<title>.~od" beside a ".qyd" file, or empty.
    static CString getRecoveryCopyPath(const CString& path);
    // The write probe: false only when creating a file in the database's folder is denied.
    static bool canCreateFileInFolder(const CString& path);

    // ---- title and modified mark
    void SetTitle(LPCTSTR lpszTitle) override;
    // Stores the database's own path, whatever path is given.
    void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE) override;
    void updateModifiedMark(bool modified);
    void onObjectChanged(ODBObject* object) override;

    // ---- save and close
    // Stamps the ODX version, announces the save and commits the database. True when it did.
    virtual bool commitDatabase();
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    BOOL CanCloseFrame(CFrameWnd* pFrame) override;
    // False when the database stays open.
    bool closeDatabase(bool noPrompt, bool save);
    bool closeDatabaseFromFrame();
    afx_msg void OnFileClose();
    afx_msg void OnFileSave();
    afx_msg void OnFileSaveAs();
    bool saveDatabaseAs(const CString& path, bool showError);
    afx_msg void OnChangePassword();
    afx_msg void OnCompareDatabase();
    void startDatabaseCompare(const CString& otherPath);
    // The database check of the close question (the checker comes with the check commands).
    virtual void OnCheckDatabase();

    // ---- Edit menu
    afx_msg void OnEditUndo();
    afx_msg void OnEditRedo();
    // The progress callback of the exports: lines into the "Export" channel.
    static long exportProgressToOutput(const char16_t* message, long total, long current);

    // ---- automation members the open road calls
    BOOL ImportODXFileList(bool showDialog);
    BOOL ImportPDX(const CString& path, bool showDialog);

    // ---- accessors and frames
    virtual DbManager* getDbManager() const { return m_manager; }
    ItemTreeOps* getItemTree() const;
    LocationTreeOps* getLocationTree() const;
    CECUViewTree* getEcuViewTree() const;
    // The Expert-View frame as it stored itself when it created its client area; null before.
    CChildFrame* getExpertViewFrame() const { return m_expertViewFrame; }
    void setExpertViewFrame(CChildFrame* frame) { m_expertViewFrame = frame; }
    CECUViewFrame* getEcuViewFrame() const { return m_ecuViewFrame; }
    void setEcuViewFrame(CECUViewFrame* frame) { m_ecuViewFrame = frame; }
    CItemInfo* getCurrentItemInfo() const { return m_currentItemInfo; }
    void setCurrentItemInfo(CItemInfo* info) { m_currentItemInfo = info ? info : &m_defaultItemInfo; }
    bool isImportOrExportRunning() const { return m_importRunning || m_exportRunning; }
    bool isJobRunning() const { return m_jobThread != kInvalidJobThread; }
    int openEcuViewFrame(bool maximize);
    int openExpertViewFrame(bool maximize);
    static void activateFrame(CFrameWnd* frame);
    void saveNavigationState();
    void refreshNavigators();
    void refreshEcuView(bool saveFirst);
    void OnIdle() override;
    bool isBrowserMode() const { return m_browserMode; }


    // ---- the document's automation members (document/DocumentAutomation.cpp), in id order
    IDispatch* GetSelection();
    IDispatch* GetDatabase();
    void SetDatabase(IDispatch*) {}
    int32_t GetConsistency();
    int16_t GetOutputTab();
    void SetOutputTab(int16_t tab);
    BOOL Open(BSTR path, BOOL readOnly);
    int32_t ImportODX(BSTR fileList);
    BOOL CheckConsistency();
    void Close();
    void Save();
    IDispatch* SelectItem(BSTR path);
    void TestInterpretation(BSTR responsePdu, BSTR requestPdu);
    BOOL SaveAs(BSTR path, BOOL unused);
    void WriteOutputMessage(BSTR text, int16_t channel);
    void Undo();
    void Redo();
    void EnableUndo();
    void DisableUndo();
    int32_t ExportODXCategory(BSTR folder, BSTR containerName);
    int32_t ImportPDXAutomation(BSTR pattern, BOOL option);
    BSTR GetOutputContent(int16_t channel);
    int32_t ExportODXDatabase(BSTR folder);
    int32_t ExportPDX(BSTR target, BSTR catalogName);
    BOOL AddODXFileToList(BSTR path);
    BOOL RemoveODXFileFromList(BSTR path);
    BOOL RemoveAllODXFilesFromList();
    int32_t ImportODXFileListAutomation(BOOL option);
    BOOL ExchangeComparamSpec(BSTR newProtocol, BSTR oldSpec);
    void ClearOutputTab(int16_t channel);
    int32_t ExportDiagLayer(BSTR targetFile, BSTR layerName);
    void RemoveSDs();
    void RemoveDescriptions();
    BOOL ImportReferencedFiles(BSTR sourceFolder);
    void ImportIncludesDESCs(BOOL on);
    void ImportIncludesSDGs(BOOL on);
    BSTR GetFilePathOfDatabase();
    void CreateTestData();
    // The members that change data refuse in browser mode, saying why in the Info channel.
    bool refuseInBrowserMode(const char16_t* member);
    // The output area of the document's DbManager, or the program's.
    COutputView* automationOutput() const;

    // ---- members, in the order the other parts of the program know them
    CItemInfo* m_currentItemInfo;
    CItemInfo m_defaultItemInfo;
    std::vector<CString> m_odxFileList;
    bool m_hideInherited = false;
    bool m_automationCall = false;
    bool m_browserMode = false;
    bool m_importOption = false;
    bool m_importDescriptions = true;
    bool m_importSdgs = true;
    bool m_inImportPdxCall = false;
    bool m_importWithRuleSet3 = false;
    bool m_importRunning = false;
    bool m_exportRunning = false;
    bool m_ecuSwitched = false;
    bool m_databaseChecked = false;
    CChildFrame* m_expertViewFrame = nullptr;
    CECUViewFrame* m_ecuViewFrame = nullptr;
    ODBObject* m_layerToCheck = nullptr;
    ODBObject* m_categoryToCheck = nullptr;
    int32_t m_checkResult = 0;
    int32_t m_importResult = 0;
    int32_t m_exportResult = 0;
    CProgressBar* m_progressBar = nullptr;
    uint32_t m_savedUndoCount = 0;
    std::vector<CString> m_odxImportFiles;
    std::vector<CString> m_pdxImportFiles;
    uintptr_t m_jobThread = kInvalidJobThread;
    ExportData m_exportData;
    CString m_exportPath;
    ODBObject* m_exportObject = nullptr;

protected:
    // Shows a message unless the application runs hidden for an automation client.
    static int messageUnlessHidden(const CString& text, UINT type);
    // The failed-open message with the manager's last error.
    int openFailedMessage(const CString& path, bool evenWhenHidden);
    // Writes the database to its own file; marks it saved on success.
    bool writeDatabase();
    // Empties the Category Navigator and builds it again from the database.
    void rebuildCategoryNavigator();

    DECLARE_MESSAGE_MAP()
};

// What the document asks of the application and the main frame, when they are there: the
// application object (hidden run, its open flags) and the shell installs them in dbHubServices().
bool isApplicationRunningHidden();
