// The observer base of every data-bound window. A mix-in beside the window class; a window's
// DbView is found by a run-time cast from its CWnd (and back).
#pragma once

class CString;
class CWnd;
class DbManager;
class ODBObject;
class CItemInfo;

class DbView {
public:
    DbView() = default;
    virtual ~DbView();
    DbView(const DbView&) = delete;
    DbView& operator=(const DbView&) = delete;

    // Object arguments are lent for the call; a receiver that keeps one takes its own handle.
    virtual void getDisplayText(CString& text) {}
    virtual void onBeforeSave() {}
    virtual void onLocationChanged(ODBObject* location) {}
    virtual void onLocationChanging(ODBObject* oldDiagLayer, ODBObject* newLocation) {}
    virtual void onElementSelected(ODBObject* element) {}
    virtual void onSdgSelected(ODBObject* sdg) {}
    virtual void onDescriptionObject(DbManager* manager, ODBObject* object) {}
    virtual void onLocationSelected(ODBObject* location) {}
    virtual void onObjectChanged(ODBObject* object) {}
    virtual void onObjectMoved(ODBObject* object) {}
    virtual void onObjectRelabelled(ODBObject* object) {}
    virtual void onObjectInserted(ODBObject* object) {}
    virtual void onObjectDeleted(ODBObject* object) {}
    virtual void onDatabaseClosed() {}
    virtual void onDatabaseOpened() {}
    virtual void onReload() {}
    virtual void onDatabaseClosing() {}
    virtual void onDeleteCommand() {}
    virtual void onNewCommand() {}
    virtual void onEditCommand() {}
    virtual void onSubPageObject(ODBObject* object) {}
    virtual void onListSelection(ODBObject* object) {}
    virtual void onShowObject(ODBObject* object) {}
    virtual void onEcuViewElementSelected(CItemInfo* item) {}

    // Stores the manager and registers with it; a previous other manager forgets this view.
    void setDbManager(DbManager* manager);
    // Registers with one more manager, which becomes the stored one; the others keep this view
    // (the description area hears every open database).
    void addDbManager(DbManager* manager);
    DbManager* getDbManager() const { return m_manager; }
    // Takes the manager of the nearest attached DbView among the window's ancestors (the
    // window itself is not examined); null means this view's own window.
    void attachToDbManager(CWnd* window = nullptr);
    // Unregisters (also safe when not registered); the destructor does the same.
    void destroyView();

    bool isReadOnlyView() const { return m_readOnly; }

protected:
    friend class DbManager;
    DbManager* m_manager = nullptr;
    // Set at attachment when the database is read-only or edit-blocked; never cleared here.
    bool m_readOnly = false;
};

// The DbView of a window, or null.
DbView* dbViewOf(CWnd* window);
