// The description area: the DESC of the object the user is looking at, shown and edited in place
// with its TI. One view serves every document; it follows their DbManagers' notifications
// while its bar is visible.
#pragma once

#include "hub/DbView.h"
#include "platform/mfc/afxdocview.h"
#include "platform/orvadb/types.h"
#include "platform/pavlet/desceditctrl.h"
#include "platform/pavlet/dlgalign.h"

class CDescriptionView : public CFormView, public DbView {
    DECLARE_DYNCREATE(CDescriptionView)
public:
    static constexpr UINT kTemplate = 2722;
    static constexpr UINT kEditorPlace = 2728, kTiLabel = 2162, kTiField = 2729;
    static constexpr const char16_t* kHelpTopic = u"Kelmot.chm::/Html/77D28B03B359AE46B1D92EF5D09B316F.html";

    CDescriptionView();
    ~CDescriptionView() override;

    // Sets the manager without registering (the document registers the view itself).
    void setDbManager(DbManager* manager) { m_manager = manager; }
    void setDescription(ODBObject* description, bool readOnly);
    // The description of what is selected now (selected) or of an object that changed: an object
    // without a DESC of its own shows none when selected, and changes nothing when it changed.
    void showDescriptionOf(ODBObject* object, bool selected = true);
    // Writes a pending edit (XHTML and TI) into the shown description.
    void commitPendingEdit();
    // A frame of that database became the active one (a window switch, a new or opened
    // database): the area shows what that database describes, not another database's element.
    void followDatabase(DbManager* manager);
    // The bar is shown again: it heard nothing while hidden, so what it kept is shown as the
    // active database has it now (nothing for an element gone meanwhile).
    void checkShownAgain();
    // What a click into the view does: the editor is enabled and the edit begins.
    void beginEdit();

    void OnInitialUpdate() override;
    // The bar owns the view.
    void PostNcDestroy() override {}
    void DoDataExchange(CDataExchange* dx) override;

    // DbView
    void onLocationChanged(ODBObject* o) override { follow(o); }
    void onElementSelected(ODBObject* o) override { follow(o); }
    void onSdgSelected(ODBObject* o) override { follow(o); }
    void onLocationSelected(ODBObject* o) override { follow(o); }
    void onObjectChanged(ODBObject* o) override { follow(o, false); }
    void onObjectMoved(ODBObject* o) override { follow(o, false); }
    void onObjectRelabelled(ODBObject* o) override { follow(o, false); }
    void onObjectInserted(ODBObject* o) override { follow(o, false); }
    void onListSelection(ODBObject* o) override { follow(o); }
    void onShowObject(ODBObject* o) override { follow(o); }
    void onDescriptionObject(DbManager* manager, ODBObject* object) override;
    void onObjectDeleted(ODBObject* object) override;
    void onDatabaseClosed() override;
    void onDatabaseClosing() override;
    // After an undo or redo: the shown element's description as it is now, none when it went.
    void onReload() override;
    // A database opened (the newest manager's, a new one): nothing of another database stays.
    void onDatabaseOpened() override { followDatabase(m_manager); }
    void onBeforeSave() override;

    CDescEditCtrl& editor() { return m_editor; }
    ODBObject* shownDescription() const { return m_description.get(); }
    bool isReadOnly() const { return m_readOnly; }
    bool isEdited() const { return m_edited; }
    CString m_ti;

protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()

private:
    bool barVisible() const;
    // The user typed into the TI field since it was last set.
    bool tiTyped() const;
    void follow(ODBObject* object, bool selected = true);
    void enableTi(bool enable);

    CDescEditCtrl m_editor;
    CDlgAlign m_align;
    CString m_shownXhtml, m_shownTi;
    ODBObjectPtr m_description;
    // The element whose description is shown (or would be created).
    ODBObjectPtr m_owner;
    bool m_readOnly = true;
    bool m_edited = false;
    bool m_committing = false;
    bool m_initialised = false;
};
