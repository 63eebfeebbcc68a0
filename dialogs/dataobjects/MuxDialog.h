// The page of a MUX: its naming, visibility and byte position, its switch key, its cases with
// their limits and its one optional default case.
#pragma once

#include "editors/DbCheckBox.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/reference/RefFamilies.h"
#include "lists/GridInstances.h"
#include "panels/ElementPage.h"
#include "panels/PanelGrids.h"

// Case rows: 1 and 2 the LONG-NAME, 3 the DESC, 5 to 7 the LOWER-LIMIT, 8 to 10 the UPPER-LIMIT.
ODBObjectPtr muxCaseCell(ODBObject* row, int column, bool create);

class CMuxDialog : public CElementPage {
    DECLARE_DYNAMIC(CMuxDialog)
public:
    explicit CMuxDialog(const PropertyPageArgs& args);

    OmxMux* mux() const { return omxCast<OmxMux>(m_element.get()); }
    // The coded type's BASE-DATA-TYPE of the switch key's DOP; 0 without one, or for a TEXTTABLE
    // DOP (its limits are texts).
    int getSwitchKeyBaseDataType() const;
    // Whether the limit cells edit unsigned numbers (chosen once, at set-up).
    bool numericLimits() const { return m_numericLimits; }
    bool selectSubElementByPath(LPCTSTR path) override;

    CSubDlgFrame m_nameFrame;
    CIsVisibleCheckBoxV<OmxMux> m_visible;
    CDataObjectPropRefRefCtrl<OmxSwitchKey> m_switchKeyDop;
    CBitPositionUnsignedEditV<OmxSwitchKey> m_switchKeyBitPosition;
    CBytePositionUnsignedEdit<OmxSwitchKey> m_switchKeyBytePosition;
    CBytePositionUnsignedEdit<OmxMux> m_bytePosition;
    CPartCellsGrid<MuxCaseControl, muxCaseCell> m_cases;
    CPartCellsGrid<MuxDefaultCaseControl, namedParamCell> m_defaultCase;

protected:
    void initPage() override;
    std::vector<CEditListControl*> pageLists() override { return {&m_cases, &m_defaultCase}; }
    void newInList(CEditListControl& list) override;
    void removeRowObject(CEditListControl& list, ODBObject* object) override;
    void afterDelete(CEditListControl& list) override;

private:
    void setupCaseGrid();
    void setupDefaultCaseGrid();
    // The columns both grids begin with.
    void addNameColumns(CEditListControl& list, CWnd* structureRefEditor);
    OmxSwitchKeyPtr m_switchKey;
    bool m_numericLimits = false;
};
