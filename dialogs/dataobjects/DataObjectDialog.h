// The page of a DATA-OBJECT-PROP: on "Common" its naming, compu category, unit, physical and
// coded type; its compu method and its internal constraint on tabs of their own.
#pragma once

#include "dialogs/dataobjects/CompuCategoryPage.h"
#include "editors/reference/RefFamilies.h"
#include "panels/InternalConstraintHost.h"

class CInternalConstrDialog;

class CDataObjectDialog : public CCompuCategoryPage, public CInternalConstraintHost {
    DECLARE_DYNAMIC(CDataObjectDialog)
public:
    explicit CDataObjectDialog(const PropertyPageArgs& args);

    OmxDataObjectProp* dop() const { return omxCast<OmxDataObjectProp>(m_element.get()); }
    OmxCompuMethodPtr compuMethod() const override;
    CInternalConstrDialog* constraintPanel() const;
    // How many constraint panels the page built (one at opening, one per rebuild).
    int constraintPanelsBuilt() const { return m_constraintPanelsBuilt; }
    // The process-wide last tab of the DOP pages.
    static int& lastTab();

    // Shows the controls of the selected tab (none while no category is set) and enables the
    // category choice accordingly.
    void showTabPage();
    void recreateInternalConstraintPanel() override;
    bool selectSubElementByPath(LPCTSTR path) override;
    // The current constraint panel gets the DOP's INTERNAL-CONSTR; other controls nothing.
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl* control) override;
    void onObjectChanged(ODBObject* object) override;

    CSubDlgFrame m_nameFrame, m_physFrame, m_codedFrame, m_constraintFrame;
    CUnitRefRefCtrl<OmxDataObjectProp> m_unitRef;

protected:
    bool typePicked() const override { return picksTypes(m_codedFrame, m_physFrame); }
    void initPage() override;
    UINT tabId() const override;
    // After undo and redo: the flag and both editors again.
    void onReload() override;
    afx_msg void OnSelchangingTab(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnSelchangeDopTab(NMHDR* nmhdr, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void makeConstraintPanel();
    int m_constraintPanelsBuilt = 0;
};
