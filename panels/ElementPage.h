// The shape every element page of the property pane shares: the element held with one
// reference, the read-only flag handed to everything the page makes, registration with the
// DbManager, the tab remembered per page class, New and Delete on the focused list, the row
// panel of the current row, row moves, navigation by path, help and layout.
#pragma once

#include <functional>
#include <vector>

#include "editors/DialogBases.h"
#include "hub/DbView.h"
#include "hub/ModelOperation.h"
#include "lists/EditListControl.h"
#include "navigators/PropertyPages.h"
#include "panels/PanelFunctions.h"
#include "platform/mfc/afxcmn.h"
#include "platform/orvadb/omx.h"

class CKelEdiXDoc;
class DbManager;

class CElementPage : public CDialog, public DbView, public PropertyPageNavigation {
    DECLARE_DYNAMIC(CElementPage)
public:
    ~CElementPage() override;

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    // Pages without sub-element navigation answer false.
    bool selectSubElementByPath(LPCTSTR path) override;

    void onNewCommand() override;
    void onDeleteCommand() override;
    void onListSelection(ODBObject* object) override;
    void onObjectChanged(ODBObject* object) override;
    void onObjectDeleted(ODBObject* object) override;
    void onReload() override;

    ODBObject* element() const { return m_element.get(); }
    DbManager* manager() const { return m_manager; }
    ODBObject* currentLayer() const { return m_layer.object(); }
    bool isReadOnly() const { return m_readOnly; }
    // Not read-only, and the database neither read-only nor edit-blocked.
    bool isWritable() const;
    int currentTab() const { return m_currentTab; }
    // The panel of the current row (null while none is shown) and the object it shows.
    CSubDialog* rowPanel() const;
    ODBObject* rowPanelObject() const { return m_rowObject.get(); }
    int rowPanelsBuilt() const { return m_rowPanelsBuilt; }

    CDlgAlign layout;
    // Places the controls by the layout's rules, then as afterAlign adjusts them.
    void alignItems();

    // The tab control of pages with tabs (its dialog item is the page's tabId()).
    CTabCtrl m_tabs;
    // Shows the selected tab's controls; no selection (-1) becomes tab 0.
    virtual void showCurrentTab();

protected:
    // element: cast to cls (null when of another class); tabKey: the settings word of the
    // remembered tab (null: no tabs); helpTopic null shows the help's start page.
    CElementPage(ODBObject* element, DbObjectClass cls, DbManager* manager, bool readOnly, CKelEdiXDoc* doc,
                 const char16_t* tabKey, const char16_t* helpTopic);

    // The page's own set-up (alignment rules, panels, editors, lists, tabs), run between the
    // registration and the first row's panel.
    virtual void initPage() = 0;
    // The lists whose focus the New and Delete commands look for, in order.
    virtual std::vector<CEditListControl*> pageLists() { return {}; }
    // New in the focused list (editing already ended).
    virtual void newInList(CEditListControl& list) {}
    // Removes one selected row's object, called highest row first.
    virtual void removeRowObject(CEditListControl& list, ODBObject* object) {}
    // After Delete removed the rows of the focused list.
    virtual void afterDelete(CEditListControl& list) {}
    // Delete while no list of the page has the focus (editing already ended).
    virtual void deleteWithoutList() {}
    // Shows the controls of tab index and hides those of the others (index >= 0).
    virtual void showTabControls(int index) {}
    // The page's tab control item, 0 for pages without tabs.
    virtual UINT tabId() const { return 0; }

    // Row panels: the list whose row 0 shows its panel at start, the frame that hosts the panel,
    // whether an object is a row of this page, the panel for it and the kind it is built for.
    virtual CEditListControl* rowPanelList() { return nullptr; }
    virtual CSubDlgFrame* rowPanelFrame() { return nullptr; }
    virtual bool isPanelRow(ODBObject* object) { return false; }
    virtual CSubDialog* makeRowPanel(ODBObject* object) { return nullptr; }
    virtual UINT rowPanelTemplate() const { return 0; }
    virtual int rowPanelKind(ODBObject* object) { return -1; }
    // Before the shown panel goes (the parameter panel hides its kind controls).
    virtual void beforePanelDropped(CSubDialog* panel) {}
    // After each alignment: what the rules cannot say (room kept for a panel that is not shown).
    virtual void afterAlign() {}

    // Replaces the row panel by the one of object (null: an empty frame).
    void showRowPanel(ODBObject* object);
    void dropRowPanel();

    // Inserts the tabs, selects the remembered one and shows it.
    void insertTabs(std::initializer_list<const char16_t*> captions);
    // The focused list among pageLists(), or null.
    CEditListControl* focusedList();
    void endEditing();
    // The row moves of an ordered list (step +1 towards the end): nothing when read-only or with
    // several cells selected. Answers 0.
    LRESULT moveRows(CEditListControl& list, int step, const MoveOperation& moveUp, const MoveOperation& moveDown);
    // The row named after marker in path: current, its panel shown, the list focused; tab first.
    bool selectRowByPath(LPCTSTR path, const char16_t* marker, CEditListControl& list, int tab = -1);
    // Closes the pending changes of an input into one undo step.
    void commitStep();
    // Runs the model operation of a command. When it throws, what it changed so far is taken
    // back (no undo step remains) and its message is shown once; false then.
    bool runModelOperation(const std::function<void()>& operation);
    // Subclasses frame and hosts panel in it with the page's flag.
    void hostPanel(CSubDlgFrame& frame, UINT frameId, CSubDialog* panel, UINT templateId);

    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    afx_msg void OnSelchangeTab(NMHDR* nmhdr, LRESULT* result);
    DECLARE_MESSAGE_MAP()

    ODBObjectPtr m_element;
    OmxDiagLayerPtr m_layer;
    DbManager* m_manager = nullptr;
    bool m_readOnly = false;
    CKelEdiXDoc* m_doc = nullptr;
    const char16_t* m_tabKey = nullptr;
    const char16_t* m_helpTopic = nullptr;
    int m_currentTab = 0;
    bool m_attachFirst = false;   // attach to the parents' manager before registering

private:
    ODBObjectPtr m_rowObject;
    int m_rowKind = -1;
    int m_rowPanelsBuilt = 0;
    bool m_initialising = false;   // in initPage: no row panel yet
};

// Registers a page factory under the row's dialog name.
template <class Page>
void registerElementPage(const char* dialog) {
    registerPropertyPage(dialog, [](const PropertyPageArgs& a) -> CDialog* { return new Page(a); });
}

// The help topic a page or panel shows on F1 (null: the help's start page).
void showPageHelp(const char16_t* topic);

