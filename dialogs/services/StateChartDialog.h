// The page of a STATE-CHART: semantic, start state, and the lists of its states and of its
// transitions with their source, target and external access method.
#pragma once

#include "editors/reference/RefFamilies.h"
#include "editors/text/AttributeFamilies.h"
#include "lists/GridInstances.h"
#include "panels/ElementPage.h"
#include "panels/PanelGrids.h"

// The cells of a transition row: 1 and 2 its LONG-NAME, 3 its DESC; 6 and 10 its
// EXTERNAL-ACCESS-METHOD, 7 and 8 the method's LONG-NAME, 9 its DESC; others the transition.
ODBObjectPtr stateTransitionCell(ODBObject* row, int column, bool create);

class CStateChartDialog : public CElementPage {
    DECLARE_DYNAMIC(CStateChartDialog)
public:
    explicit CStateChartDialog(const PropertyPageArgs& args);
    ~CStateChartDialog() override;

    OmxStateChart* chart() const { return omxCast<OmxStateChart>(m_element.get()); }

    CSubDlgFrame m_nameFrame;
    CSemanticStringEdit<OmxStateChart> m_semantic;
    CStartStateRefRefCtrl<OmxStateChart> m_startState;
    CPartCellsGrid<StateControl, namedParamCell> m_states;
    CPartCellsGrid<StateTransitionControl, stateTransitionCell> m_transitions;

protected:
    void initPage() override;
    std::vector<CEditListControl*> pageLists() override { return {&m_states, &m_transitions}; }
    void newInList(CEditListControl& list) override;
    void removeRowObject(CEditListControl& list, ODBObject* object) override;
};
