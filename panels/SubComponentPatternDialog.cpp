/*
 * Shows the patterns of one sub-component in a left list and the matching parameters of the
 * current pattern in a right list, and adds, deletes and reorders them. Changes are made on the
 * database objects; for patterns, both lists are then rebuilt from the sub-component by
 * fillPatternSets. The current row of the left list decides what the right list holds, so code
 * that changes that row calls refreshMatchingParameters afterwards. New and delete commands act on
 * whichever list has the focus, and together with the up-down control they first ask writable().
 */
#include "panels/SubComponentPatternDialog.h"

#include <algorithm>
#include <vector>

#include "editors/reference/RefFamilies.h"
#include "editors/text/AttributeFamilies.h"
#include "panels/PanelFunctions.h"
#include "panels/PanelGrids.h"
#include "panels/resources/list_panel_resource.h"

namespace {
constexpr DbObjectClass kSubComponent = eOmxClass_SubComponent, kPattern = eOmxClass_SubComponentPattern, kMatchingParameter = eOmxClass_MatchingParameter;
constexpr const char16_t* kPatternHelpTopic = u"Kelmot.chm::/Html/6B2682436724204FBDF6F6CF905F8C62.html";
}  // namespace

// The row is zero-based and the label one-based: row 0 gives "SubComponentPatternSet_01". The two
// digits are a minimum width, so row 99 gives "SubComponentPatternSet_100".
CString patternSetLabel(int row) {
    CString label;
    label.Format(u"SubComponentPatternSet_%02d", row + 1);
    return label;
}

IMPLEMENT_DYNAMIC(CSubComponentPatternDialog, CSubDialog)

BEGIN_MESSAGE_MAP(CSubComponentPatternDialog, CSubDialog)
    ON_WM_HELPINFO()
    ON_NOTIFY(UDN_DELTAPOS, IDC_PATTERNS_SPIN, OnDeltaposSpin)
END_MESSAGE_MAP()

CSubComponentPatternDialog::CSubComponentPatternDialog(ODBObject* subComponent, DbManager* manager, bool readOnly)
    : m_manager(manager), m_subComponent(subComponent && subComponent->getClassId() == kSubComponent ? subComponent : nullptr) {
    linkListPanelResources();
    this->readOnly = readOnly;
}

CSubComponentPatternDialog::~CSubComponentPatternDialog() = default;

// The list objects get their windows here. Methods that can be called from outside test
// GetSafeHwnd, because before this step there is no window to fill.
void CSubComponentPatternDialog::DoDataExchange(CDataExchange* dx) {
    CSubDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PATTERNS_LIST, m_patterns);
    DDX_Control(dx, IDC_MATCHING_PARAMETERS_LIST, m_parameters);
}

bool CSubComponentPatternDialog::writable() const {
    // The dialog's own getDbManager() goes first, and the manager from the constructor is the
    // fallback. Without either, only readOnly and the presence of a sub-component decide.
    DbManager* manager = getDbManager() ? getDbManager() : m_manager;
    return !readOnly && m_subComponent && !(manager && (manager->isReadOnly() || manager->isEditBlocked()));
}

BOOL CSubComponentPatternDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    // up-down control, pattern sets and matching parameters side by side, following the panel's size
    layout.AddItem(IDC_PATTERNS_SPIN, 0, AlignKind::StretchKeepBottom, 0);
    layout.AddItem(IDC_PATTERNS_LIST, 0, AlignKind::StretchKeepBottom, 0);
    // The parameter list has one rule for each direction, so it takes up the panel's extra width
    // as well as its height; the two items to its left only grow in height.
    layout.AddItem(IDC_MATCHING_PARAMETERS_LIST, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_MATCHING_PARAMETERS_LIST, 0, AlignKind::StretchKeepBottom, 0);
    setupLists();
    layout.AlignItems(this);
    return TRUE;
}

void CSubComponentPatternDialog::setupLists() {
    m_patterns.init(m_manager, u"IDX_SUBCOMPONENTPATTERN_CTRL", kPattern);
    ColumnDescriptor d;
    d.columnId = 0;
    d.type = kColAscii;
    d.title = u"PatternSets";
    d.readOnly = true;
    d.canHide = false;
    d.movable = false;
    m_patterns.addColumn(d);
    // Rows stand in the order of the sub-component's patterns and their labels count positions.
    // Sorting the rows would part the two.
    m_patterns.setSortDisabled(true);
    m_patterns.m_singleSelection = true;
    m_patterns.finishColumnSetup();
    m_patterns.m_allowCopy = m_patterns.m_allowCut = m_patterns.m_allowPaste = false;
    m_patterns.setReadOnly(readOnly);
    fillPatternSets();

    m_parameters.init(m_manager, u"IDX_SUBCOMPONENTMATCHINGPARAMETERS_CTRL", kMatchingParameter);
    auto add = [&](int id, int type, const char16_t* title, CWnd* editor) {
        ColumnDescriptor c;
        c.columnId = id;
        c.type = type;
        c.title = title;
        c.editor = editor;
        m_parameters.addColumn(c);
    };
    add(0, kColSupplied, u"DiagComm Snref", new CDiagCommRefRefCtrl<OmxMatchingParameter>);
    add(1, kColSupplied, u"Output Parameter Snref", new COutParamIfRefRefCtrl<OmxMatchingParameter>);
    add(2, kColSupplied, u"Expected value", new CExpectedValueStringEdit<OmxMatchingParameter>);
    m_parameters.finishColumnSetup();
    m_parameters.m_allowCopy = m_parameters.m_allowCut = m_parameters.m_allowPaste = false;
    m_parameters.setReadOnly(readOnly);
    // fillPatternSets above has already run through this list before it had its columns. Clearing
    // and filling it again builds the rows with the columns in place.
    refreshMatchingParameters();
}

void CSubComponentPatternDialog::clearMatchingParameters() {
    if (!m_parameters.GetSafeHwnd()) return;
    m_parameters.endEdit(true);
    m_parameters.clearCellSelection();
    m_parameters.deleteAllRows();
}

void CSubComponentPatternDialog::fillPatternSets() {
    if (!m_patterns.GetSafeHwnd()) return;
    // The right list is emptied first, since its rows belong to a pattern row that is about to go.
    clearMatchingParameters();
    m_patterns.endEdit(true);
    m_patterns.clearCellSelection();
    m_patterns.deleteAllRows();
    const uint32_t n = m_subComponent ? m_subComponent->getSubComponentPatternsCount() : 0;
    for (uint32_t i = 0; i < n; ++i)
        if (OmxSubComponentPatternPtr pattern = m_subComponent->getSubComponentPatterns(i))
            m_patterns.setRowForObject(pattern.object(), 1, nullptr, true);
    renumberPatternSets();
    // If the refill leaves no current row, the first one is taken, so that currentPattern() has a
    // row to work from in the next call.
    if (m_patterns.getCurrentRow() < 0) m_patterns.setCurrentRow(0);
    fillMatchingParameters();
}

void CSubComponentPatternDialog::renumberPatternSets() {
    if (!m_patterns.GetSafeHwnd()) return;
    for (int row = 0; row < m_patterns.GetItemCount(); ++row) m_patterns.SetItemText(row, 0, patternSetLabel(row));
}

OmxSubComponentPatternPtr CSubComponentPatternDialog::currentPattern() const {
    if (!m_patterns.GetSafeHwnd()) return OmxSubComponentPatternPtr();
    return OmxSubComponentPatternPtr(m_patterns.getRowObject(m_patterns.getCurrentRow()));
}

// This only adds rows and does not clear old ones. Callers run clearMatchingParameters first, or
// use refreshMatchingParameters, which does both in the right order.
void CSubComponentPatternDialog::fillMatchingParameters() {
    OmxSubComponentPatternPtr pattern = currentPattern();
    if (!pattern || !m_parameters.GetSafeHwnd()) return;
    for (uint32_t i = 0; i < pattern->getMatchingParametersCount(); ++i)
        if (OmxMatchingParameterPtr p = pattern->getMatchingParameters(i))
            m_parameters.setRowForObject(p.object(), 1, nullptr, true);
}

void CSubComponentPatternDialog::refreshMatchingParameters() {
    clearMatchingParameters();
    fillMatchingParameters();
}

void CSubComponentPatternDialog::onListSelection(ODBObject* object) {
    // Only a pattern of this very sub-component triggers a refill. Selecting a matching parameter
    // in the right list must not rebuild the list being worked in.
    if (!object || object->getClassId() != kPattern || object->getParent() != m_subComponent.object()) return;
    refreshMatchingParameters();
}

void CSubComponentPatternDialog::onReload() { fillPatternSets(); }

void CSubComponentPatternDialog::onNewCommand() {
    if (!writable() || !m_patterns.GetSafeHwnd()) return;
    // The focus is read before endEdit, so that a focus change caused by closing a cell editor
    // cannot alter which list the command is meant for.
    const bool inPatterns = listHasFocus(m_patterns), inParameters = listHasFocus(m_parameters);
    m_patterns.endEdit(true);
    m_parameters.endEdit(true);
    if (inPatterns) {
        m_subComponent->appendSubComponentPatterns();
        fillPatternSets();
        // The new pattern is appended, so it is in the last row. fillPatternSets filled the right
        // list for the row that was current before, hence the refresh after this change.
        m_patterns.setCurrentRow(m_patterns.GetItemCount() - 1);
        renumberPatternSets();
        refreshMatchingParameters();
    } else if (inParameters) {
        OmxSubComponentPatternPtr pattern = currentPattern();
        if (!pattern) return;
        pattern->appendMatchingParameters();
        m_parameters.setCurrentRow(m_parameters.GetItemCount() - 1);
    }
}

void CSubComponentPatternDialog::onDeleteCommand() {
    if (!writable() || !m_patterns.GetSafeHwnd()) return;
    const bool inPatterns = listHasFocus(m_patterns), inParameters = listHasFocus(m_parameters);
    m_patterns.endEdit(true);
    m_parameters.endEdit(true);
    if (inPatterns) {
        CArray<int> rows;
        m_patterns.getSelectedRows(rows);   // highest first
        int lowest = -1;
        // Going from the highest row down keeps the remaining indexes valid: with rows 3 and 1
        // selected, removing 3 does not move 1. After the loop, lowest holds the smallest row
        // handled.
        for (INT_PTR i = 0; i < rows.GetSize(); ++i) {
            OmxSubComponentPatternPtr pattern(m_patterns.getRowObject(rows[i]));
            if (!pattern) continue;
            // The matching parameters are removed before their pattern, last one first. A refused
            // removal ends the loop, which would otherwise never finish because the count no
            // longer falls.
            while (pattern->getMatchingParametersCount() > 0)
                if (!pattern->removeMatchingParameters(pattern->getMatchingParameters(pattern->getMatchingParametersCount() - 1).object()))
                    break;
            m_subComponent->removeSubComponentPatterns(pattern.object());
            // the list drops the row of a deleted pattern itself; a row still there goes now
            if (m_patterns.getRowObject(rows[i]).get() == pattern.object()) m_patterns.deleteRow(rows[i], true);
            lowest = rows[i];
        }
        fillPatternSets();
        // The row that moved up into the lowest gap becomes current: deleting rows 1 and 3 of five
        // leaves three rows, and row 1 is chosen. If the gap was at the end, as with row 2 of
        // three, the row left by fillPatternSets stays.
        if (lowest >= 0 && lowest < m_patterns.GetItemCount()) m_patterns.setCurrentRow(lowest);
        refreshMatchingParameters();
    } else if (inParameters) {
        OmxSubComponentPatternPtr pattern = currentPattern();
        if (!pattern) return;
        CArray<int> rows;
        m_parameters.getSelectedRows(rows);
        // The objects are collected before the first removal, because row numbers may no longer
        // fit once parameters start to disappear.
        std::vector<ODBObjectPtr> doomed;
        for (INT_PTR i = 0; i < rows.GetSize(); ++i)
            if (ODBObjectPtr p = m_parameters.getRowObject(rows[i]); p && p->getClassId() == kMatchingParameter) doomed.push_back(p);
        for (const ODBObjectPtr& p : doomed) pattern->removeMatchingParameters(p.get());
        renumberPatternSets();
    }
}

LRESULT CSubComponentPatternDialog::movePatterns(int step) {
    if (!writable() || !m_patterns.GetSafeHwnd()) return 0;
    moveSelectedRows(m_patterns, step, [this](uint32_t at) { return m_subComponent->moveSubComponentPatternsUp(at); },
                     [this](uint32_t at) { return m_subComponent->moveSubComponentPatternsDown(at); });
    // The row number is saved before fillPatternSets deletes the rows and is set again afterwards;
    // the right list then follows the restored row.
    const int current = m_patterns.getCurrentRow();
    fillPatternSets();
    m_patterns.clearCellSelection();
    m_patterns.setCurrentRow(current);
    refreshMatchingParameters();
    return 0;
}

void CSubComponentPatternDialog::OnDeltaposSpin(NMHDR* nmhdr, LRESULT* result) {
    const auto* ud = reinterpret_cast<NMUPDOWN*>(nmhdr);
    // Only a delta of exactly 1 moves towards the end; any other value moves towards the start.
    // movePatterns returns 0 on each path, which for UDN_DELTAPOS lets the control's own position
    // change.
    const LRESULT r = movePatterns(ud && ud->iDelta == 1 ? 1 : -1);
    if (result) *result = r;
}

BOOL CSubComponentPatternDialog::OnHelpInfo(HELPINFO*) {
    // The help service is optional. The message counts as handled even when no service is set.
    if (auto& help = dbHubServices().showHelpTopic) help(CString(kPatternHelpTopic));
    return TRUE;
}
