// The page of a DIAG-VARIABLE: its variable group and read-before-write flag, how it is reached
// (communication relations or a short-name reference to a table row, kept apart at New and at
// "..."), and its SW variables.
#pragma once

#include "editors/DbCheckBox.h"
#include "editors/reference/RefFamilies.h"
#include "editors/reference/SpecialRefs.h"
#include "lists/GridInstances.h"
#include "panels/ElementPage.h"
#include "panels/PanelGrids.h"

// The parameter-interface lock of a comm relation's row: an SNREF text in one interface locks the
// other interface's cell (columns 4 and 5).
CString updateParamIfCellLocks(CCallBackInfos* info);
// SW variables: 1 and 2 the LONG-NAME, 3 the DESC, others the row.
ODBObjectPtr swVariableCell(ODBObject* row, int column, bool create);
// Comm relations: 0 the DESC, others the row.
ODBObjectPtr commRelationCell(ODBObject* row, int column, bool create);

class CDiagVariableDialog : public CElementPage {
    DECLARE_DYNAMIC(CDiagVariableDialog)
public:
    explicit CDiagVariableDialog(const PropertyPageArgs& args);

    void showCurrentTab() override;
    OmxDiagVariable* variable() const { return omxCast<OmxDiagVariable>(m_element.get()); }

    CSubDlgFrame m_nameFrame;
    CVariableGroupRefRefCtrl<OmxDiagVariable> m_groupRef;
    CIsReadBeforeWriteCheckBoxV<OmxDiagVariable> m_readBeforeWrite;
    CMyTableRefRefCtrl<OmxSnrefToTablerow> m_tableRef;
    CMyTableRowRefRefCtrl<OmxSnrefToTablerow> m_tableRowRef;
    CPartCellsGrid<CSwVariableControl, swVariableCell> m_swVariables;
    CPartCellsGrid<CCommRelationControl, commRelationCell> m_commRelations;

protected:
    void initPage() override;
    std::vector<CEditListControl*> pageLists() override { return {&m_swVariables, &m_commRelations}; }
    void newInList(CEditListControl& list) override;
    void removeRowObject(CEditListControl& list, ODBObject* object) override;
    UINT tabId() const override;
    DECLARE_MESSAGE_MAP()
};
