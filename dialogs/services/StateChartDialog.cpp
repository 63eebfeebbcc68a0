/*
 * Builds the page of a state chart and maps the cells of a transition row to the objects they
 * edit. Setup binds the semantic and start-state controls to the chart, then gives the state list
 * and the transition list their columns before filling both from the same chart. The transition
 * grid uses stateTransitionCell to find the object behind a cell, so the order in which the
 * columns are added and the numbers in that function have to agree. New and delete requests change
 * the chart directly.
 */
#include "dialogs/services/StateChartDialog.h"

#include "appconfig/settings.h"
#include "dialogs/services/resources/job_resource.h"
#include "dialogs/services/resources/page_resource.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/text/NameFamilies.h"
#include "panels/PanelListColumns.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"

IMPLEMENT_DYNAMIC(CStateChartDialog, CElementPage)

namespace {
constexpr DbObjectClass kState = eOmxClass_State, kStateTransition = eOmxClass_StateTransition;
}  // namespace

ODBObjectPtr stateTransitionCell(ODBObject* row, int column, bool create) {
    // Columns 0 to 5 belong to the transition itself and are resolved like those of another named
    // element.
    if (column < 6) return namedParamCell(row, column, create);
    auto* transition = omxCast<OmxStateTransition>(row);
    // A row of a different class falls back to the row object, as there is no access method to
    // look for.
    if (!transition) return ODBObjectPtr(row);
    // The access method is optional. With create set, asking for its cell brings it into being;
    // otherwise the lookup leaves the database unchanged.
    ODBObjectPtr method = create ? transition->getOrCreateExternalAccessMethod() : transition->getExternalAccessMethod();
    // A null method is returned as it is, which tells the caller that the cell has no object yet.
    // Otherwise column 8, for example, is passed on below as column 2 of the method.
    if (column == 6 || column == 10 || !method) return method;
    // 7, 8 and 9 are the method's name parts as 1, 2 and 3 are the transition's.
    return namedParamCell(method.get(), column - 6, create);
}

CStateChartDialog::CStateChartDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_StateChart, args.manager, args.readOnly, args.doc, nullptr,
                   u"Kelmot.chm::/Html/FD6C4F74B3280E439F2A32A2F9694927.html") {
    linkJobPageResources();
}

CStateChartDialog::~CStateChartDialog() = default;

void CStateChartDialog::initPage() {
    layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::HeightFixed, 0, namingFrameHeight(*this));
    // Semantic and start state stand side by side: the first group takes half the width less 8,
    // and the second begins 4 to its right and runs to the edge.
    layout.AddItem(IDC_STC_SEMANTIC_GROUP, IDC_NAME_FRAME, AlignKind::TopAtBottom, 3);
    layout.AddItem(IDC_STC_SEMANTIC_GROUP, 0, AlignKind::WidthPercent, 50, -8);
    layout.AddItem(IDC_STC_SEMANTIC, IDC_STC_SEMANTIC_GROUP, AlignKind::TopAtTop, kGroupTop);
    layout.AddItem(IDC_STC_SEMANTIC, IDC_STC_SEMANTIC_GROUP, AlignKind::WidthOf, -10);
    // Here the group box takes its height from the control inside it, so the control has to be
    // placed against the group's top first.
    layout.AddItem(IDC_STC_SEMANTIC_GROUP, IDC_STC_SEMANTIC, AlignKind::BottomAtBottom, kGroupBottom);
    layout.AddItem(IDC_STC_START_GROUP, IDC_NAME_FRAME, AlignKind::TopAtBottom, 3);
    layout.AddItem(IDC_STC_START_GROUP, IDC_STC_SEMANTIC_GROUP, AlignKind::LeftAtRight, 4);
    layout.AddItem(IDC_STC_START_GROUP, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_STC_START, IDC_STC_START_GROUP, AlignKind::TopAtTop, kGroupTop);
    layout.AddItem(IDC_STC_START, IDC_STC_START_GROUP, AlignKind::LeftAtLeft, 5);
    layout.AddItem(IDC_STC_START, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_STC_START_GROUP, IDC_STC_START, AlignKind::BottomAtBottom, kGroupBottom);
    layout.AddItem(IDC_STC_STATES_GROUP, IDC_STC_SEMANTIC_GROUP, AlignKind::TopAtBottom, 4);
    layout.AddItem(IDC_STC_STATES_GROUP, 0, AlignKind::StretchKeepRight, 0);
    // The states take a share of the height; the transitions, with their eleven columns, the rest.
    layout.AddItem(IDC_STC_STATES_GROUP, 0, AlignKind::HeightPercent, 25, 0);
    layout.AddItem(IDC_STC_STATES, IDC_STC_STATES_GROUP, AlignKind::TopAtTop, kGroupTop);
    layout.AddItem(IDC_STC_STATES, 0, AlignKind::StretchKeepRight, 0);
    // The dependency runs the other way than for the two groups above: the height of this group is
    // a share of the page, and the list follows the group's bottom edge. That is why the margin is
    // negative.
    layout.AddItem(IDC_STC_STATES, IDC_STC_STATES_GROUP, AlignKind::BottomAtBottom, -kGroupBottom);
    layout.AddItem(IDC_STC_TRANSITIONS_GROUP, IDC_STC_STATES_GROUP, AlignKind::TopAtBottom, 4);
    layout.AddItem(IDC_STC_TRANSITIONS_GROUP, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_STC_TRANSITIONS_GROUP, 0, AlignKind::StretchKeepBottom, 0);
    layout.AddItem(IDC_STC_TRANSITIONS, IDC_STC_TRANSITIONS_GROUP, AlignKind::TopAtTop, kGroupTop);
    layout.AddItem(IDC_STC_TRANSITIONS, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_STC_TRANSITIONS, 0, AlignKind::StretchKeepBottom, 0);

    DbManager* manager = getDbManager();
    hostPanel(m_nameFrame, IDC_NAME_FRAME, new CSnLnDescSubDlg(m_element.get(), m_readOnly, manager, true, false, false),
              IDD_SNLNDESC_SUBDLG);
    m_semantic.SubclassDlgItem(IDC_STC_SEMANTIC, this);
    m_semantic.bindTyped(chart(), nullptr, m_readOnly);
    m_startState.SubclassDlgItem(IDC_STC_START, this);
    m_startState.bindTyped(chart(), nullptr, m_readOnly);

    // The rule set decides whether the TI column of the access method is hidden. The column is
    // still added, which keeps the description at 9 and the method at 10.
    const bool hideTi = isRavelleRuleSet();
    m_states.SubclassDlgItem(IDC_STC_STATES, this);
    m_states.init(manager, u"IDX_STATES_CTRL", kState);
    addNameColumns(m_states, new CShortNameStringEdit<OmxState>, u"TI", m_readOnly, manager);
    m_states.finishColumnSetup();
    m_states.fillFromParent(OmxStateChartPtr(m_element.get()));
    m_states.setReadOnly(!isWritable());

    m_transitions.SubclassDlgItem(IDC_STC_TRANSITIONS, this);
    m_transitions.init(manager, u"IDX_STATETRANSITIONS_CTRL", kStateTransition);
    // The name columns take 0 to 3, the two state references 4 and 5, and the access method 6 to
    // 10. A column put in between would shift the numbers that stateTransitionCell compares with.
    addNameColumns(m_transitions, new CShortNameStringEdit<OmxStateTransition>, u"TI", m_readOnly, manager);
    addEditorColumn(m_transitions, u"SourceStateRef", new CSourceRefRefCtrl<OmxStateTransition>);
    addEditorColumn(m_transitions, u"TargetStateRef", new CTargetRefRefCtrl<OmxStateTransition>);
    addEditorColumn(m_transitions, u"ExternalAccessMethodShortName", new CShortNameStringEdit<OmxExternalAccessMethod>);
    addEditorColumn(m_transitions, u"ExternalAccessMethodLongName", new CContentStringEdit<OmxText>);
    addEditorColumn(m_transitions, u"ExternalAccessMethodTI", new CTiStringEdit<OmxText>, kColSupplied, false, hideTi);
    // The 9 is this column's own position in the grid and must move along with it.
    addEditorColumn(m_transitions, u"ExternalAccessMethodDescription",
                    new CDescriptionEditDlg(&m_transitions, 9, m_readOnly, manager));
    addEditorColumn(m_transitions, u"Method", new CMethodStringEdit<OmxExternalAccessMethod>);
    m_transitions.finishColumnSetup();
    // Rows are filled in only after the column setup is finished, and the lists are then locked if
    // the page cannot be written.
    m_transitions.fillFromParent(OmxStateChartPtr(m_element.get()));
    m_transitions.setReadOnly(!isWritable());
}

void CStateChartDialog::newInList(CEditListControl& list) {
    OmxStateChart* c = chart();
    if (!c) return;
    // The page has two lists, so whatever is not the state list is taken as the transitions.
    if (&list == &m_states) c->appendStates();
    else c->appendStateTransitions();
}

// A removed state leaves the transitions that name it as they are.
void CStateChartDialog::removeRowObject(CEditListControl& list, ODBObject* object) {
    OmxStateChart* c = chart();
    if (!c || !object) return;
    // List and class must both fit before something is removed; an object that does not belong to
    // its list is left alone.
    if (&list == &m_states && object->isA(kState)) c->removeStates(object);
    else if (&list == &m_transitions && object->isA(kStateTransition)) c->removeStateTransitions(object);
}
