// The constraints of a DATA-OBJECT-PROP: the limits of its INTERNAL-CONSTR and PHYS-CONSTR on two
// tabs, the scale constraints of the internal constraint, and "Fill ScaleConstraints".
#pragma once

#include "editors/DialogBases.h"
#include "lists/GridInstances.h"
#include "platform/mfc/afxcmn.h"
#include "platform/pavlet/toolbarvc10.h"

class CLimitDialog;

// The scale constraint rows: label, description and limits are cells of their own elements.
class CScaleConstraintList : public ScaleConstraintControl {
public:
    ODBObjectPtr getCellObject(ODBObject* rowObject, int column) override;
};

class CInternalConstrDialog : public CSubDialog, public CVDlgCtrlParent {
public:
    // object of another class than DATA-OBJECT-PROP shows empty limits and an empty list.
    CInternalConstrDialog(ODBObject* object, DbManager* manager, CVDlgCtrlParent* hostCreator, bool readOnly);
    ~CInternalConstrDialog() override;

    BOOL OnInitDialog() override;
    void enableControls(int) override {}

    // Shows the selected tab's limits (tab 0 when none is selected) and remembers its index.
    void showCurrentTab();
    // Runs the fill when it can run.
    void fillScaleConstraints();
    bool canFill() const;
    int currentTab() const { return m_tab; }

    // The limit panels' creator: the constraint and then its limit, on the author's first input.
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl* control) override;
    bool onControlCleared(CDbControl*) override { return true; }

    void onObjectChanged(ODBObject* object) override;
    void onObjectInserted(ODBObject* object) override { onObjectChanged(object); }
    void onObjectDeleted(ODBObject* object) override { onObjectChanged(object); }
    void onNewCommand() override;
    void onDeleteCommand() override;

    CButtonST m_fillButton;
    CTabCtrl m_tabs;
    CScaleConstraintList m_list;
    CSubDlgFrame m_internalUpperFrame, m_internalLowerFrame, m_physicalUpperFrame, m_physicalLowerFrame;
    CLimitDialog* m_internalUpper = nullptr;
    CLimitDialog* m_internalLower = nullptr;
    CLimitDialog* m_physicalUpper = nullptr;
    CLimitDialog* m_physicalLower = nullptr;

    OmxDataObjectProp* dop() const { return m_dop.get(); }
    OmxInternalConstr* internalConstraint() const { return m_internal.get(); }

protected:
    afx_msg void OnFillScaleConstraints();
    afx_msg void OnTabChanged(NMHDR* nmhdr, LRESULT* result);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()

private:
    void setupScaleConstraintList();
    void updateFillButton();

    OmxDataObjectPropPtr m_dop;
    OmxInternalConstrPtr m_internal;
    OmxInternalConstrPtr m_physical;
    DbManager* m_dbManager;
    bool m_fillEnabled = false;
    int m_tab = 0;
};

// The base data type of the coded type of the DOP that owns the constraint (0 when none).
int codedBaseDataTypeOf(OmxInternalConstr* constraint);
