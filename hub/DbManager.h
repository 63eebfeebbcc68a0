// The hub of one open database: the connection to the object database, its event sink, the
// registry of DbView windows and the notifications to them, the current location and
// selection, and navigation into the navigator trees of the Expert-View.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/mfc/afxstr.h"
#include "platform/win32/windef.h"
#include "platform/orvadb/classes.h"

class CBitmap;
class CChildFrame;
class CCmdUI;
class CDocTemplate;
class CItemInfo;
class CKelEdiXDoc;
class CMenu;
class COutputView;
class DbClipboard;
class DbDocumentOps;
class DbView;
class DbManager;
class JqvByteFieldImpl;

// An entry of the application's recent-access list: the three navigator paths of a database.
struct RecentAccessPaths {
    CString locationPath;
    CString itemTreePath;
    CString ecuViewPath;
};

// What the hub asks of the application shell and the main frame. The shell installs them at
// start-up; unset, each answers "none" and does nothing.
struct DbHubServices {
    // The document of the active MDI child frame, or null.
    std::function<DbDocumentOps*()> activeDocument;
    // The recent-access entry of a database file (file names compared case-insensitively).
    std::function<bool(const CString& path, RecentAccessPaths& paths)> findRecentAccessEntry;
    // The main frame follows the described object.
    std::function<void(DbManager*, ODBObject*)> setElementPropertiesAvailable;
    // Opens, or refreshes and activates, the main frame's element-properties window.
    std::function<void()> showElementProperties;
    // The topic the application's help shows ("Kelmot.chm::/Html/<page>.html").
    std::function<void(const CString& topic)> showHelpTopic;

    // ---- what the document reads of the application (unset: the answer in brackets)
    // Serving an automation client without windows [the prompter's hidden mode].
    std::function<bool()> isRunningHidden;
    // Set around the application's own opens of a file that does not exist yet [false].
    std::function<bool()> isCreateOnOpen;
    // The file is being opened explicitly in browser mode [false].
    std::function<bool()> isExplicitBrowserOpen;
    std::function<CDocTemplate*()> expertViewTemplate;   // [none]
    std::function<CDocTemplate*()> ecuViewTemplate;      // [none]
    // Whether a document of the application holds that database [the templates' documents].
    std::function<bool(const CString& path)> isDatabaseOpen;
    // The database path of a new project of that name, or empty [empty].
    std::function<CString(const CString& name, bool doNotOpen)> createProjectDatabase;
    // Whether the application still holds a document [the settings' answer].
    std::function<bool()> hasOpenDocuments;
    // ---- and of the main frame
    std::function<DbClipboard*()> clipboard;          // [none]
    std::function<COutputView*()> outputView;         // [none]
    std::function<DbView*()> descriptionView;         // [none]
    std::function<void()> hideStartPage;
    std::function<void()> showStartPage;
    std::function<void(DbManager*)> updateConsistencyPane;
    std::function<void(bool)> closeElementProperties;
    // A view frame took the focus: the element-properties window follows its database, and
    // comes back pinned when it was pinned.
    std::function<void(DbManager*)> switchElementProperties;
    // A view frame goes: the element-properties window forgets its database.
    std::function<void()> detachElementProperties;
    std::function<void()> closeInterpretationTest;
    std::function<bool()> isMacroRunning;             // [false]
    // The application's editing flag: lists enable Copy and Paste only while it is set [true].
    std::function<bool()> isEditingEnabled;
    // Gives the menu's items the images of the toolbar buttons; the caller deletes the bitmaps.
    std::function<void(CMenu*, std::vector<CBitmap*>&)> setMenuItemBitmaps;
    // The main frame's switch-ECU request: the next ECU-View frame asks for the ECU.
    std::function<void()> requestSwitchEcu;
    // Takes that request: true once after a request [false].
    std::function<bool()> takeSwitchEcuRequest;
    // The active authoring rule set's 160 x 40 image, a new bitmap the caller deletes [none].
    std::function<HBITMAP()> loadRuleSetImage;
    // The main frame's state of "Show element properties..." [left as it is].
    std::function<void(CCmdUI*)> updateElementProperties;
    // The modal "Database overview" of the manager's layers [nothing shown].
    std::function<void(DbManager*)> showDatabaseOverview;
    // The options "Check OEM rules" and "Check also ODX RS rules" [0], the interpretation test window.
    std::function<int()> oemRulesCheck;
    std::function<int()> odxRsRulesCheck;
    std::function<void()> showInterpretationTest;
    // The document's automation member TestInterpretation: decodes the response PDU against the
    // element (its reference taken over) in the layer's first test location; false when the
    // layer gives no test location [nothing decoded].
    std::function<bool(ODBObject* layer, ODBObjectPtr element, const std::shared_ptr<JqvByteFieldImpl>& requestPdu,
                       const std::shared_ptr<JqvByteFieldImpl>& responsePdu, DbManager*)>
        interpretTestPdu;
};
DbHubServices& dbHubServices();

class DbManager : public OdbEventCallback {
public:
    explicit DbManager(DbClipboard* clipboard);
    ~DbManager() override;
    DbManager(const DbManager&) = delete;
    DbManager& operator=(const DbManager&) = delete;

    // ---- wiring
    void setOutputView(COutputView* view) { m_outputView = view; }
    COutputView* getOutputView() const { return m_outputView; }
    void setDescriptionView(void* view) { m_descriptionView = view; }
    void* getDescriptionView() const { return m_descriptionView; }
    void setNavigatorFrame(CChildFrame* frame) { m_navigatorFrame = frame; }
    CChildFrame* getNavigatorFrame() const { return m_navigatorFrame; }

    // ---- connection
    // Opens the file, or creates a new database when no file exists at path.
    bool openDatabase(const CString& path, bool readOnly);
    // The database opened read-only for the open road's checks stays open in the mode asked for,
    // the views told as by an open; false when write access cannot be had (nothing changed then).
    bool keepOpened(bool readOnly);
    const CString& getLastError() const { return m_lastError; }
    // False only without a database or when the user cancelled the save question.
    bool closeDatabase(bool silent, bool save);
    ODB* getDatabase() const { return m_database; }
    // The folder that holds the database's file; empty for a database in memory.
    CString getDatabaseFolder() const;
    OmxKelmotDbPtr getDatabaseRoot() const;
    static uint32_t getApiVersion();
    // Tests pretend another library version (0: the library's own).
    static void setApiVersionForTests(uint32_t version);
    void stampOdxVersion();

    void setReadOnly() { m_readOnly = true; }
    bool isReadOnly() const { return m_readOnly; }
    bool isEditBlocked() const { return m_editBlocked; }
    // For tests only: no path of the program blocks editing.
    void setEditBlocked(bool on) { m_editBlocked = on; }
    DbClipboard* getClipboard() const { return m_clipboard; }
    // Called when a clipboard goes: no manager that outlives it pastes from it.
    static void forgetClipboard(const DbClipboard* clipboard);

    // ---- flags kept for the windows of the document
    void setNewDeleteEnabled(bool on) { m_newDeleteEnabled = on; }
    bool isNewDeleteEnabled() const { return m_newDeleteEnabled; }
    void setListEditFlag(bool on) { m_listEditFlag = on; }
    bool getListEditFlag() const { return m_listEditFlag; }
    void setClipboardFilled(bool on) { m_clipboardFilled = on; }
    bool isClipboardFilled() const { return m_clipboardFilled; }
    void setCopySource(ODBObjectPtr source) { m_copySource = source; }
    ODBObjectPtr getCopySource() const { return m_copySource; }
    void setPasteTarget(ODBObject* target) { m_pasteTarget = target; }
    ODBObjectPtr getPasteTarget() const { return m_pasteTarget; }
    // The state of one paste, read and written by the clipboard's paste.
    uint8_t pasteAllMode = 0;             // Paste all: the references' targets pasted along
    uint32_t pasteAsReference = 0;        // table rows and DTCs become references
    std::map<uint32_t, ODBObjectPtr> pastedCopies;   // clipboard object id -> what stands for it
    ODBObjectPtr lastPastedObject;        // the latest result of the paste's first pass
    // Pastes the clipboard's content into the paste target (the clipboard does the work).
    void paste();

    // ---- registry and notifications
    void registerView(DbView* view);
    void unregisterView(DbView* view);
    bool isRegistered(DbView* view) const { return m_views.count(view) != 0; }
    size_t getViewCount() const { return m_views.size(); }
    // false suspends, true resumes; notifications flow only while the count is exactly 0.
    // The count is not clamped. Returns the count.
    int enableNotifications(bool enable);
    // The same with the argument of the navigators' callers: resume true resumes.
    int suspendNotifications(bool resume) { return enableNotifications(resume); }
    bool areNotificationsEnabled() const { return m_notificationsEnabled; }
    int getSuspensionCount() const { return m_suspensionCount; }

    // Event sink.
    void objectChanged(ODBObject* object) override;
    void objectDeleted(ODBObject* object) override;
    void objectMoved(ODBObject* object) override;
    void objectInserted(ODBObject* object) override;
    void objectRelabelled(ODBObject* object) override;
    void message(int kind, const MString& text) override;
    // Output channel of a message kind.
    static int channelOfMessageKind(int kind);

    void notifyBeforeSave();
    void notifySdgSelected(ODBObject* sdg);
    void notifyReload();
    void notifyDeleteCommand();
    void notifyNewCommand();
    void notifyEditCommand();
    // While a list command (New, Delete, Change, a row move) runs, its window and the page around
    // it are on the stack: a host that replaces the page meanwhile deletes it only afterwards.
    bool isCommandRunning() const { return m_commandDepth > 0; }
    class CommandScope {
    public:
        explicit CommandScope(DbManager* manager) : m_manager(manager) { if (m_manager) ++m_manager->m_commandDepth; }
        ~CommandScope() { if (m_manager) --m_manager->m_commandDepth; }
        CommandScope(const CommandScope&) = delete;
        CommandScope& operator=(const CommandScope&) = delete;
    private:
        DbManager* m_manager;
    };
    void notifyListSelection(ODBObject* object);
    void setDescriptionObject(ODBObject* object);
    void setDescriptionObjectQuietly(ODBObject* object) { m_descriptionObject = object; }
    ODBObjectPtr getDescriptionObject() const { return m_descriptionObject; }

    // ---- location
    void setCurrentLocation(ODBObject* location);
    OmxDiagLayerPtr getCurrentDiagLayer() const { return m_curDiagLayer; }
    void setCurrentDiagLayer(OmxDiagLayerPtr p) { m_curDiagLayer = p; }
    OmxComparamSpecPtr getCurrentComparamSpec() const { return m_curComparamSpec; }
    void setCurrentComparamSpec(OmxComparamSpecPtr p) { m_curComparamSpec = p; }
    OmxComparamSubsetPtr getCurrentComparamSubset() const { return m_curComparamSubset; }
    void setCurrentComparamSubset(OmxComparamSubsetPtr p) { m_curComparamSubset = p; }
    OmxMultipleEcuJobSpecPtr getCurrentMultipleEcuJobSpec() const { return m_curMultipleEcuJobSpec; }
    void setCurrentMultipleEcuJobSpec(OmxMultipleEcuJobSpecPtr p) { m_curMultipleEcuJobSpec = p; }
    OmxVehicleInfoSpecPtr getCurrentVehicleInfoSpec() const { return m_curVehicleInfoSpec; }
    void setCurrentVehicleInfoSpec(OmxVehicleInfoSpecPtr p) { m_curVehicleInfoSpec = p; }
    OmxEcuConfigPtr getCurrentEcuConfig() const { return m_curEcuConfig; }
    void setCurrentEcuConfig(OmxEcuConfigPtr p) { m_curEcuConfig = p; }
    OmxFunctionDictionaryPtr getCurrentFunctionDictionary() const { return m_curFunctionDictionary; }
    void setCurrentFunctionDictionary(OmxFunctionDictionaryPtr p) { m_curFunctionDictionary = p; }
    OmxFlashPtr getCurrentFlash() const { return m_curFlash; }
    void setCurrentFlash(OmxFlashPtr p) { m_curFlash = p; }
    OmxCatalogPtr getCurrentCatalog() const { return m_curCatalog; }
    OmxCatalogPtr getCurrentPdx() const { return m_curCatalog; }
    void setCurrentCatalog(OmxCatalogPtr p) { m_curCatalog = p; }
    OmxDiagLayerContainerPtr getCurrentDiagLayerContainer() const { return m_curDiagLayerContainer; }
    void setCurrentDiagLayerContainer(OmxDiagLayerContainerPtr p) { m_curDiagLayerContainer = p; }
    bool hasCurrentDiagLayer() const { return m_database && m_curDiagLayer; }
    bool hasCurrentCatalog() const { return m_database && m_curCatalog; }
    bool hasCurrentOdxCategory() const;
    OmxOdxCategoryPtr getCurrentOdxCategory() const;
    CString getLocationPath() const { return m_locationPath; }

    // ---- selection
    void selectElement(ODBObject* element, bool force = false);
    // One reference for the caller (release it), null when none.
    ODBObject* getCurrentElement() const;
    bool hasCurrentElement() const { return m_database && m_currentElement; }
    void selectEcuViewElement(CItemInfo* item);
    CItemInfo* getEcuViewItem() const { return m_ecuViewItem; }
    // Runs work with nothing selected in either view (their pages closed), then selects again
    // what was selected; a tree record freed meanwhile is not selected again.
    void withSelectionClosed(const std::function<void()>& work);
    // Called when a tree frees a node record: a stored pointer to it is forgotten.
    static void forgetItemInfo(CItemInfo* item);

    // ---- navigator paths
    CString getItemTreePath() const { return m_itemTreePath; }
    void setItemTreePath(const CString& path) { m_itemTreePath = path; }
    CString getEcuViewPath() const { return m_ecuViewPath; }
    void setEcuViewPath(const CString& path) { m_ecuViewPath = path; }
    void reloadRecentAccessPaths();

    // ---- navigation
    void gotoObject(ODBObject* object);
    void gotoObjectInPage(ODBObject* object);
    void gotoLocation(ODBObject* object);
    void reselectLocation(const CString& shortName);
    void gotoReference(const CString& path, DbObjectClass cls, ODBObject* context);
    void gotoReferencedObject(ODBObject* context, ODBReference* reference);
    bool resolveReferenceTarget(const CString& text, ODBObject* context);
    // With a reference for the caller, or null.
    ODBObject* findAncestorOfClass(HTREEITEM item, DbObjectClass cls);
    ODBObjectPtr findByShortName(ODBObject* parent, ODBReference* reference);
    ODBObjectPtr findByShortName(ODBObject* parent, DbObjectClass targetClass, const MString& name);
    ODBObjectPtr findByShortNameInLayer(OmxDiagLayerPtr layer, ODBReference* reference);
    ODBObjectPtr findObjectByName(OmxDiagLayerPtr layer, ODBReference* reference) {
        return findByShortNameInLayer(layer, reference);
    }
    // The class a reference points at, from its reference element's name (3 when unknown).
    static DbObjectClass referenceTargetClass(const ODBReference* reference);

private:
    template <class F> void broadcast(F&& call);
    std::vector<std::pair<DbView*, uint64_t>> snapshotViews() const;
    bool navigateToPath(const CString& path, bool inPage);
    ODBObjectPtr findInLayer(ODBObject* layer, DbObjectClass cls, const MString& name,
                             ODBReference* reference, std::vector<ODBObject*>& visited);

    COutputView* m_outputView = nullptr;
    ODB* m_database = nullptr;
    DbClipboard* m_clipboard = nullptr;
    bool m_newDeleteEnabled = true;
    bool m_listEditFlag = true;
    OmxDiagLayerPtr m_curDiagLayer;
    OmxComparamSpecPtr m_curComparamSpec;
    OmxComparamSubsetPtr m_curComparamSubset;
    OmxMultipleEcuJobSpecPtr m_curMultipleEcuJobSpec;
    OmxVehicleInfoSpecPtr m_curVehicleInfoSpec;
    OmxEcuConfigPtr m_curEcuConfig;
    OmxFunctionDictionaryPtr m_curFunctionDictionary;
    OmxFlashPtr m_curFlash;
    OmxCatalogPtr m_curCatalog;
    OmxDiagLayerContainerPtr m_curDiagLayerContainer;
    ODBObjectPtr m_currentElement;
    ODBObjectPtr m_descriptionObject;
    ODBObjectPtr m_copySource;
    ODBObjectPtr m_pasteTarget;
    CItemInfo* m_ecuViewItem = nullptr;
    // The ECU-View record deselected by withSelectionClosed, forgotten when its tree frees it.
    CItemInfo* m_closedEcuViewItem = nullptr;
    CString m_ecuViewPath;
    CString m_locationPath;
    CString m_itemTreePath;
    // Keyed by the view's address; the value is the registration's serial, so that a view
    // created at the address of one destroyed during a broadcast is not called by it.
    std::unordered_map<DbView*, uint64_t> m_views;
    uint64_t m_nextSerial = 1;
    CChildFrame* m_navigatorFrame = nullptr;
    int32_t m_suspensionCount = 0;
    int32_t m_commandDepth = 0;
    bool m_notificationsEnabled = true;
    // While the views follow a new location, the selections their trees make on refilling are
    // announced once when all have followed: each window's refill would otherwise rebuild the
    // page of every window, twice.
    int32_t m_locationChanging = 0;
    bool m_selectionHeld = false;
    bool m_heldSelectionForced = false;
    bool m_heldElementShown = false;  // a window showed an element during the change
    bool m_readOnly = false;
    bool m_editBlocked = false;
    bool m_clipboardFilled = false;
    void* m_descriptionView = nullptr;
    CString m_lastError;
};
