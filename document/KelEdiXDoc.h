// The document of one database file (".qyd", or a read-only runtime database ".jyr"): owner of
// its DbManager, carrier of the database commands. Both templates of the application (the
// Expert-View and the ECU-View) create it.
#pragma once

#include <cstdint>
#include <vector>

#include "hub/DbDocumentOps.h"
#include "hub/DbView.h"
#include "document/DocumentAutomation.h"
#include "hub/ItemInfo.h"
#include "platform/mfc/afxdocview.h"
#include "platform/orvadb/odx/odx_export.h"
#include "platform/orvadb/classes.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/types.h"

class CChildFrame;
class CMDIChildWnd;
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

class CKelEdiXDoc : public CDocument, public DbView, public DocumentDispatch, public DbDocumentOps {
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
    // The open itself; restored tells that the unsaved edits of the recovery copy were put back.
    bool openDatabaseFile(const CString& path, bool readOnly, bool& restored);
    // A leftover recovery copy "~<title>.~od" beside a ".qyd" file, or empty.
    static CString getRecoveryCopyPath(const CString& path);
    // The write probe: false only when creating a file in the database's folder is denied.
    static bool canCreateFileInFolder(const CString& path);

    // ---- title and modified mark
    void SetTitle(LPCTSTR lpszTitle) override;
    // Stores the database's own path, whatever path is given.
    void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE) override;
    void UpdateFrameCounts() override;
    void updateModifiedMark(bool modified);
    // The mark set from holdsUnsavedWork().
    void refreshModifiedMark() { updateModifiedMark(holdsUnsavedWork()); }
    // Whether closing loses work, so that the close asks to save it: the model differs from its
    // file, or its file is a temporary one that goes with the document (a fresh import). The
    // mark shows exactly this.
    bool holdsUnsavedWork() const;
    // Every change of the model moves the mark, not only a changed value.
    void onObjectChanged(ODBObject* object) override;
    void onObjectInserted(ODBObject* object) override;
    void onObjectDeleted(ODBObject* object) override;
    void onObjectMoved(ODBObject* object) override;
    void onObjectRelabelled(ODBObject* object) override;

    // ---- save and close
    // Stamps the ODX version, announces the save and commits the database. True when it did.
    virtual bool commitDatabase();
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    BOOL CanCloseFrame(CFrameWnd* pFrame) override;
    // False when the database stays open.
    bool closeDatabase(bool noPrompt, bool save);
    bool closeDatabaseFromFrame();
    // Clears the output area's channel shown now, as a successful close does.
    void clearCurrentOutputChannel();
    afx_msg void OnFileClose();
    afx_msg void OnFileSave();
    afx_msg void OnFileSaveAs();
    // Save As with the file or project the author chooses; false when cancelled or failed.
    bool saveAsChosenFile();
    bool saveDatabaseAs(const CString& path, bool showError);
    // The name of a new project asked in the "Save As" dialog and the project made: its database
    // path, empty when cancelled or when no project was made.
    CString askNewProjectDatabasePath();
    // Save As onto that path; the document then names the new file. False when the save failed.
    bool saveAsNewFile(const CString& path);
    afx_msg void OnChangePassword();
    afx_msg void OnCompareDatabase();
    void startDatabaseCompare(const CString& otherPath);
    // Check database (DocumentCheck.cpp); also the check of the close question.
    virtual void OnCheckDatabase();

    // ---- Edit and View menus (DocumentCommands.cpp, DocumentDelete.cpp)
    afx_msg void OnEditCopy();
    // The Copy of the focused window; true when the object clipboard took an object.
    bool copySelection();
    afx_msg void OnEditPaste();
    afx_msg void OnEditPasteAll();
    afx_msg void OnEditUndo();
    afx_msg void OnEditRedo();
    afx_msg void OnHideInheritedData();
    afx_msg void OnDatabaseOverview();
    afx_msg void OnDatabaseProperties();
    afx_msg void OnCleanOutputArea();
    afx_msg void OnElementProperties();
    afx_msg void OnSwitchView();
    afx_msg void OnSwitchEcu();
    afx_msg void OnDeleteData();
    // The Expert-View's Cut while the Data Navigator has the focus: Copy, then Delete data.
    void cutElement();
    // The layer takes the element over by reference instead of holding it.
    static bool isDiagCommReferenced(OmxDiagLayerPtr layer, OmxDiagCommPtr diagComm);
    static bool isDiagVariableReferenced(OmxDiagLayerPtr layer, OmxDiagVariablePtr variable);
    // Decides the state of the database commands of the menus and toolbars.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    // Not in browser mode, a database open, neither read-only nor edit-blocked.
    bool isDatabaseEditable() const;
    // The progress callback of the exports: lines into the "Export" channel.
    static long exportProgressToOutput(const char16_t* message, long total, long current);

    // ---- automation members the open road calls: the results of importOdxFiles and importPdx
    // (7: the file list was empty)
    int32_t ImportODXFileList(bool option);
    int32_t ImportPDX(const CString& pattern, bool option);

    // ---- import (DocumentImport.cpp)
    afx_msg void OnImportAsam();
    afx_msg void OnImportPdx();
    afx_msg void OnAddProtocolTemplate();
    afx_msg void OnImportOdxPdx();
    // The ODX files as one import on the job thread; the box when it failed.
    void importOdxFileList(const std::vector<CString>& files);
    // The packages of m_pdxImportFiles on the job thread.
    void importPdx();
    // ODX files on the calling thread with the caller's settings: m_importResult, 6 without a database.
    int32_t importOdxFiles(ImportSettings& settings, const std::vector<MString>& files);
    // Every file an attribute of the object or below it names, each once, depth first.
    static void collectReferencedFiles(ODBObject* object, std::vector<CString>& list);

    // ---- ODX export (DocumentExport.cpp)
    afx_msg void OnExportAsOdx();
    afx_msg void OnExportAsam();
    afx_msg void OnExportLayer();
    afx_msg void OnExportByAudience();
    // m_exportData's entries: the containers of the root with their proposed names.
    void assignExportFileNames();
    // The file of every entry, asked for; false when the user cancelled.
    bool chooseExportFileNames();
    // The prepared job on the calling thread; false without a database or when a file failed.
    bool exportOdxCategory(ExportData& data);
    // Proposed name and extension of m_exportObject, and its kind's extension.
    bool containerFileName(CString& name, CString& extension, CString& kindExtension);

    // ---- PDX export (DocumentExportPdx.cpp)
    afx_msg void OnExportAsPdx();
    // The package on the calling thread, with the ODX files of referenced containers. The
    // answer is inverted: true when the package FAILED.
    bool exportPdxPackage(const CString& pdxPath, const CString& catalogName);
    // The root's export of the catalog into the job's folder: 0 success, 5 without a root.
    int32_t exportPdxData(ExportData& data);
    // The folder's files at the top level of the package at pdxPath; false when not written.
    bool zipPdxFolder(const CString& pdxPath, const CString& folder);
    // Creates the job's folder and adds the containers the PDX export listed.
    void prepareExportFolder();

    // ---- checks (DocumentCheck.cpp)
    afx_msg void OnCheckCurrentData();
    afx_msg void OnCheckCategory();
    afx_msg void OnCheckLayer();
    afx_msg void OnCheckUnusedData();
    afx_msg void OnDisplayReferences();
    afx_msg void OnCheckInterpretation();
    afx_msg void OnCreateMissingXmlIds();
    // The gate of every database export: true when the database may be exported.
    bool checkBeforeExport();

    // ---- runtime database, export database, report (DocumentIoDatabases.cpp)
    afx_msg void OnGenerateRuntimeDatabase();
    afx_msg void OnRtfReport();
    // The ".qyx" export database of the top-level element of that short name.
    bool writeExportDatabase(const CString& name, const CString& path);
    // Short name of the first element of the export's source list; null when none.
    const char16_t* getDefaultExportName();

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
    void setCurrentItemInfo(CItemInfo* info) { m_currentItemInfo = info; }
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
    BOOL OpenAutomation(BSTR path, BOOL readOnly);
    int32_t ImportODX(BSTR fileList);
    BOOL CheckConsistency();
    void Close();
    void Save();
    IDispatch* SelectItem(BSTR path);
    void TestInterpretation(BSTR responsePdu, BSTR requestPdu);
    BOOL SaveAs(BSTR path, BOOL unused);
    void WriteOutputMessage(BSTR text, int16_t channel);
    void Undo();
    void RedoAutomation();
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
    MString m_defaultExportName;

protected:
    // Shows a message unless the application runs hidden for an automation client.
    static int messageUnlessHidden(const CString& text, UINT type);
    // The failed-open message with the manager's last error.
    int openFailedMessage(const CString& path, bool evenWhenHidden);
    // Writes the database to its own file; marks it saved on success.
    bool writeDatabase();
    // Empties the Category Navigator and builds it again from the database.
    void rebuildCategoryNavigator();

    // ---- pieces of the commands
    struct DeleteResult {
        bool ok = true;     // false: the object database refused the removal
        bool skip = false;  // the row never brings the Info channel forward
    };
    DeleteResult removeElement(ODBObject* element);
    void choosePasteTarget(CWnd* focus);
    void refillDataDictionaryAfterPaste();
    // Saves the navigation paths, forgets the frame and destroys it.
    void replaceFrame(CMDIChildWnd* old);
    uint32_t commandConditions() const;
    bool isDeleteDataEnabled() const;

    DECLARE_MESSAGE_MAP()
};

// What the document asks of the application and the main frame, when they are there: the
// application object (hidden run, its open flags) and the shell installs them in dbHubServices().
bool isApplicationRunningHidden();
// The screen shows at least 256 colours (asked before the wizards start).
bool isScreenColorDepthAtLeast8();
// The document of the active MDI child frame, or null.
CKelEdiXDoc* getActiveDocument();
