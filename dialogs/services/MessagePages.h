// The pages of a REQUEST and of the three response kinds: the element's parameters in their
// order with row moves, the parameter panel of the selected one, and (request) the default PDU.
#pragma once

#include "editors/special/SpecialTexts.h"
#include "lists/GridInstances.h"
#include "panels/ElementPage.h"
#include "panels/ParamListDialogs.h"

class CParamDlg;

// The part that request and response pages share. A subclass supplies the hooks, and initPage
// calls them in a fixed order: initPdu, then grid, gridName and makeKindCombo for the columns,
// then holdsFirstFill and fillGrid.
class CMessagePage : public CElementPage {
    DECLARE_DYNAMIC(CMessagePage)
public:
    bool selectSubElementByPath(LPCTSTR path) override;
    void onListSelection(ODBObject* object) override;
    void onObjectDeleted(ODBObject* object) override;
    CParamDlg* paramPanel() const;
    // Returns a member of the subclass, so the reference is valid before the control has a window;
    // code that may run that early checks GetSafeHwnd first.
    virtual CEditListControl& grid() = 0;
    // The up-down control's step (+1 towards the end).
    LRESULT moveSelectedParam(int step);

    // initPage attaches the parameter frame before it fills the grid.
    CSubDlgFrame m_nameFrame, m_paramFrame;

protected:
    CMessagePage(const PropertyPageArgs& args, DbObjectClass cls, const char16_t* helpTopic);
    void initPage() override;
    // Runs after the naming panel is hosted and before the grid is set up.
    virtual void initPdu() {}
    virtual const char16_t* gridName() const = 0;
    virtual CWnd* makeKindCombo() = 0;
    virtual void fillGrid() = 0;
    // Whether initPage puts its suspendNotifications calls around the first fill.
    virtual bool holdsFirstFill() const = 0;

    std::vector<CEditListControl*> pageLists() override { return {&grid()}; }
    void newInList(CEditListControl& list) override;
    void removeRowObject(CEditListControl& list, ODBObject* object) override;
    // Puts the focus back on the list, so the keyboard stays there after a deletion.
    void afterDelete(CEditListControl& list) override { list.SetFocus(); }
    CEditListControl* rowPanelList() override { return &grid(); }
    CSubDlgFrame* rowPanelFrame() override { return &m_paramFrame; }
    // Decides by class and parent whether an object is one of this page's rows.
    bool isPanelRow(ODBObject* object) override;
    CSubDialog* makeRowPanel(ODBObject* object) override;
    UINT rowPanelTemplate() const override;
    int rowPanelKind(ODBObject* object) override;
    void beforePanelDropped(CSubDialog* panel) override;

    afx_msg void OnDeltaposSpin(NMHDR* nmhdr, LRESULT* result);
    DECLARE_MESSAGE_MAP()

    int moveParam(uint32_t index, bool down);
};

// Adds the PDU edit to the shared page and holds notifications during the first fill.
class CRequestDialog : public CMessagePage {
    DECLARE_DYNAMIC(CRequestDialog)
public:
    explicit CRequestDialog(const PropertyPageArgs& args);
    CEditListControl& grid() override { return m_params; }
    CParamRowsGrid<RequestParameterControl> m_params;
    CDefaultPDUEdit m_pdu;

protected:
    void initPdu() override;
    const char16_t* gridName() const override { return u"IDX_REQUEST_PARAMS_CTRL"; }
    CWnd* makeKindCombo() override;
    void fillGrid() override;
    bool holdsFirstFill() const override { return true; }
};

// One class serves all three response kinds; the element's concrete class picks the help topic and
// the kind combo.
class CResponseDialog : public CMessagePage {
    DECLARE_DYNAMIC(CResponseDialog)
public:
    explicit CResponseDialog(const PropertyPageArgs& args);
    CEditListControl& grid() override { return m_params; }
    CParamRowsGrid<ResponseParameterControl> m_params;

protected:
    const char16_t* gridName() const override { return u"IDX_RESPONSE_PARAMS_CTRL_ORDERED"; }
    CWnd* makeKindCombo() override;
    void fillGrid() override;
    bool holdsFirstFill() const override { return false; }
};

// The help topic of a request or response page by the element's class.
const char16_t* messagePageTopic(DbObjectClass cls);
