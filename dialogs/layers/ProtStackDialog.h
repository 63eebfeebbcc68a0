// The page of a PROT-STACK: names, PDU protocol and physical link type from their fixed lists
// of suggestions, and the referenced comparam subsets.
#pragma once

#include "editors/choice/ChoiceFamilies.h"
#include "lists/GridInstances.h"
#include "panels/ElementPage.h"
#include "panels/PanelGrids.h"

// The subset rows: 0 the subset, 1 and 2 its LONG-NAME, 3 its DESC.
using CComparamSubsetRefsGrid = CPartCellsGrid<CComparamSubsetRefControl, namedParamCell>;

class CProtStackDialog : public CElementPage {
    DECLARE_DYNAMIC(CProtStackDialog)
public:
    explicit CProtStackDialog(const PropertyPageArgs& args);

    CSubDlgFrame m_snLnDescFrame;
    CPduProtocolTypeStringEditCombo<OmxProtStack> m_pduProtocolTypeCombo;
    CPhysicalLinkTypeStringEditCombo<OmxProtStack> m_physicalLinkTypeCombo;
    CComparamSubsetRefsGrid m_comparamSubsetGrid;

protected:
    void initPage() override;
    std::vector<CEditListControl*> pageLists() override { return {&m_comparamSubsetGrid}; }
    // A reference to the chosen subset, its row sorted in.
    void newInList(CEditListControl& list) override;
    // Only the reference goes; the subset stays.
    void removeRowObject(CEditListControl& list, ODBObject* object) override;

private:
    void setupComparamSubsetColumns();
};
