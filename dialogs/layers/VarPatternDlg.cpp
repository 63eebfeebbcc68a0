/*
 * Runs a page with two linked grids: the pattern sets of the current ECU variant and, beside them,
 * the matching parameters of the current set. A selection in the first grid arrives in
 * onListSelection, which empties and refills the second. Adding, deleting, moving or pasting a set
 * changes the model first and then rebuilds the first grid through fillPatternSetsAt, which also
 * picks the current row and refills the parameters. The names of the sets are made from their row
 * positions, so a change of order has to be followed by renumbering.
 */
#include "dialogs/layers/VarPatternDlg.h"

#include <algorithm>

#include "dialogs/layers/PatternSetText.h"
#include "dialogs/layers/ReferenceRows.h"
#include "dialogs/layers/SmallPages.h"
#include "dialogs/layers/resources/vehicle_resource.h"
#include "editors/reference/RefFamilies.h"
#include "editors/text/AttributeFamilies.h"
#include "hub/ClipboardText.h"
#include "hub/SuspendedNotifications.h"
#include "panels/PanelListColumns.h"

IMPLEMENT_DYNAMIC(CVarPatternDlg, CElementPage)

BEGIN_MESSAGE_MAP(CVarPatternDlg, CElementPage)
    ON_NOTIFY(UDN_DELTAPOS, IDC_VARPATTERN_SPIN, OnDeltaposMovePattern)
END_MESSAGE_MAP()

namespace {
constexpr DbObjectClass kEcuVariantPattern = eOmxClass_EcuVariantPattern, kMatchingParameter = eOmxClass_MatchingParameter;
}  // namespace

void CEcuVariantPatternsGrid::updateContextMenu(CMenu* menu) {
    CECUVariantPatternsControl::updateContextMenu(menu);
    dropUndoRedoEntries(menu);
}

void CEcuMatchingParametersGrid::updateContextMenu(CMenu* menu) {
    CECUMatchingParametersControl::updateContextMenu(menu);
    dropUndoRedoEntries(menu);
}

// The base class gets no element, because the page works on the ECU variant taken from the current
// layer. m_ecuVariant can be null, so the commands that change the model test it first.
CVarPatternDlg::CVarPatternDlg(const PropertyPageArgs& args)
    : CElementPage(nullptr, 0, args.manager, args.readOnly, args.doc, nullptr, nullptr),
      m_ecuVariant(m_layer.object()) {
    linkVehiclePageResources();
}

CVarPatternDlg::~CVarPatternDlg() { clearMatchingParameters(); }

// Attaches both grid members to their controls. Until then their GetSafeHwnd is null, which the
// fill and clear methods take as a sign to return at once.
void CVarPatternDlg::DoDataExchange(CDataExchange* dx) {
    CElementPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_VARPATTERN_SETS, m_patternGrid);
    DDX_Control(dx, IDC_VARPATTERN_PARAMETERS, m_matchingParameterGrid);
}

void CVarPatternDlg::initPage() {
    // The up-down control ends 8 above the bottom, inside the page.
    layout.AddItem(IDC_VARPATTERN_SPIN, 0, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_VARPATTERN_SPIN, 0, AlignKind::TopAtTop, 8);
    layout.AddItem(IDC_VARPATTERN_SPIN, 0, AlignKind::BottomAtBottom, -8);
    layout.AddItem(IDC_VARPATTERN_SETS, 0, AlignKind::TopAtTop, 8);
    layout.AddItem(IDC_VARPATTERN_SETS, IDC_VARPATTERN_SPIN, AlignKind::LeftAtRight, 0);
    layout.AddItem(IDC_VARPATTERN_SETS, 0, AlignKind::WidthPercent, 25, -8);
    layout.AddItem(IDC_VARPATTERN_SETS, 0, AlignKind::BottomAtBottom, -8);
    layout.AddItem(IDC_VARPATTERN_PARAMETERS, IDC_VARPATTERN_SETS, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_VARPATTERN_PARAMETERS, IDC_VARPATTERN_SETS, AlignKind::LeftAtRight, 8);
    layout.AddItem(IDC_VARPATTERN_PARAMETERS, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_VARPATTERN_PARAMETERS, IDC_VARPATTERN_SETS, AlignKind::BottomAtBottom, 0);
    setupGrids();
}

void CVarPatternDlg::setupGrids() {
    DbManager* manager = getDbManager();
    const bool readOnly = !isWritable();
    ColumnDescriptor names;
    // Column 0 is the one renumberPatternSets writes to; it is read-only because its text comes
    // from the row number and not from the model.
    names.columnId = 0;
    names.type = kColAscii;
    names.caption = names.title = u"PatternSets";
    names.readOnly = true;
    names.canHide = false;
    names.movable = false;
    m_patternGrid.init(manager, u"IDX_ECUVARPATTERN_LCTRL", kEcuVariantPattern);
    m_patternGrid.addColumn(names);
    // Sorting stays off so that row order is model order: the names count rows, and sets are moved
    // by index.
    m_patternGrid.setSortDisabled(true);
    m_patternGrid.m_singleSelection = true;
    m_patternGrid.finishColumnSetup();
    m_patternGrid.m_allowCopy = m_patternGrid.m_allowCut = m_patternGrid.m_allowPaste = false;
    m_patternGrid.setReadOnly(readOnly);
    fillPatternSets();

    m_matchingParameterGrid.init(manager, u"IDX_MATCHINGPARAMETERS_LCTRL", kMatchingParameter);
    addEditorColumn(m_matchingParameterGrid, u"DiagComm Snref", new CDiagCommRefRefCtrl<OmxMatchingParameter>);
    addEditorColumn(m_matchingParameterGrid, u"Output Parameter Snref", new COutParamIfRefRefCtrl<OmxMatchingParameter>);
    addEditorColumn(m_matchingParameterGrid, u"Expected value", new CExpectedValueStringEdit<OmxMatchingParameter>);
    m_matchingParameterGrid.finishColumnSetup();
    m_matchingParameterGrid.m_allowCopy = m_matchingParameterGrid.m_allowCut = m_matchingParameterGrid.m_allowPaste =
        false;
    m_matchingParameterGrid.setReadOnly(readOnly);
    // fillPatternSets above has already run fillMatchingParameters, but before this grid had its
    // columns. The rows are therefore cleared and filled again now that the columns exist.
    refreshMatchingParameters();
}

// ---------------------------------------------------------------- the two grids

OmxEcuVariantPatternPtr CVarPatternDlg::currentPattern() const {
    if (!m_patternGrid.GetSafeHwnd()) return OmxEcuVariantPatternPtr();
    OmxEcuVariantPatternPtr pattern(m_patternGrid.getRowObject(m_patternGrid.getCurrentRow()));
    // The parent test turns away a set that no longer belongs to the variant although its row is
    // still shown.
    return pattern && pattern->getParent() == m_ecuVariant.object() ? pattern : OmxEcuVariantPatternPtr();
}

void CVarPatternDlg::clearMatchingParameters() {
    if (!m_matchingParameterGrid.GetSafeHwnd()) return;
    // The open cell editor and the cell selection both refer to rows, so they are ended before the
    // rows go.
    m_matchingParameterGrid.endEdit(true);
    m_matchingParameterGrid.clearCellSelection();
    m_matchingParameterGrid.deleteAllRows();
}

void CVarPatternDlg::fillMatchingParameters() {
    OmxEcuVariantPatternPtr pattern = currentPattern();
    if (!pattern || !m_matchingParameterGrid.GetSafeHwnd()) return;
    for (uint32_t i = 0; i < pattern->getMatchingParametersCount(); ++i)
        if (OmxMatchingParameterPtr parameter = pattern->getMatchingParameters(i))
            m_matchingParameterGrid.setRowForObject(parameter.object(), 1, nullptr, true);
}

void CVarPatternDlg::refreshMatchingParameters() {
    clearMatchingParameters();
    fillMatchingParameters();
}

void CVarPatternDlg::renumberPatternSets() {
    if (!m_patternGrid.GetSafeHwnd()) return;
    for (int row = 0; row < m_patternGrid.GetItemCount(); ++row) {
        CString name;
        // Row 0 becomes ECUVariantPatternSet_01 and row 11 ECUVariantPatternSet_12. Two digits are
        // the least, so row 99 ends in _100.
        name.Format(u"ECUVariantPatternSet_%02d", row + 1);
        m_patternGrid.SetItemText(row, 0, name);
    }
}

void CVarPatternDlg::fillPatternSets() {
    fillPatternSetsAt(m_patternGrid.GetSafeHwnd() ? m_patternGrid.getCurrentRow() : -1);
}

// The parameters are cleared before the sets they belong to lose their rows, and filled last,
// because currentPattern reads the row made current just before. If the last of three sets was
// deleted at row 2, two rows remain and the clamp gives row 1; a current of -1 gives row 0.
void CVarPatternDlg::fillPatternSetsAt(int current) {
    if (!m_patternGrid.GetSafeHwnd()) return;
    clearMatchingParameters();
    m_patternGrid.endEdit(true);
    m_patternGrid.deleteAllRows();
    const uint32_t count = m_ecuVariant ? m_ecuVariant->getEcuVariantPatternsCount() : 0;
    for (uint32_t i = 0; i < count; ++i)
        if (OmxEcuVariantPatternPtr pattern = m_ecuVariant->getEcuVariantPatterns(i))
            m_patternGrid.setRowForObject(pattern.object(), 1, nullptr, true);
    renumberPatternSets();
    // Past the end: the last set; none yet: the first.
    if (const int rows = m_patternGrid.GetItemCount(); rows > 0)
        m_patternGrid.setCurrentRow(std::clamp(current, 0, rows - 1));
    fillMatchingParameters();
}

void CVarPatternDlg::onListSelection(ODBObject* object) {
    // Selecting a matching parameter must not get through here, or the refresh would delete the
    // very row that was just selected.
    if (object && object->getClassId() == kEcuVariantPattern) refreshMatchingParameters();
}

void CVarPatternDlg::onReload() {
    CElementPage::onReload();
    fillPatternSets();
}

// ---------------------------------------------------------------- commands

void CVarPatternDlg::newInList(CEditListControl& list) {
    if (!m_ecuVariant) return;
    if (&list == &m_patternGrid) {
        m_ecuVariant->appendEcuVariantPatterns();
        // A new set is appended at the end, so its row is the count less one: the fourth set is at
        // row 3.
        fillPatternSetsAt(static_cast<int>(m_ecuVariant->getEcuVariantPatternsCount()) - 1);
        return;
    }
    OmxEcuVariantPatternPtr pattern = currentPattern();
    if (!pattern) return;
    OmxMatchingParameterPtr parameter = pattern->appendMatchingParameters();
    if (!parameter) return;
    // The grid may already show the new parameter, and a second row for it must not appear.
    if (rowOfObject(m_matchingParameterGrid, parameter.object()) < 0)
        m_matchingParameterGrid.setRowForObject(parameter.object(), 1, nullptr, true);
    m_matchingParameterGrid.setCurrentRow(m_matchingParameterGrid.GetItemCount() - 1);
}

void CVarPatternDlg::removeRowObject(CEditListControl& list, ODBObject* object) {
    if (!m_ecuVariant || !object) return;
    if (&list == &m_patternGrid) {
        OmxEcuVariantPatternPtr pattern(object);
        if (!pattern || object->getParent() != m_ecuVariant.object()) return;
        // Noted before the removal, because afterDelete gets only the list and could not look up
        // the row of a set that is gone.
        m_deletedRow = rowOfObject(m_patternGrid, object);
        // The pattern's parameters go first, then the pattern.
        while (pattern->getMatchingParametersCount() > 0)
            if (!pattern->removeMatchingParameters(pattern->getMatchingParameters(0).object())) break;
        // Reached also when the model refuses to remove a parameter, which ends the loop above
        // instead of repeating it forever.
        m_ecuVariant->removeEcuVariantPatterns(object);
        return;
    }
    OmxEcuVariantPatternPtr pattern = currentPattern();
    if (pattern && object->getParent() == pattern.object()) pattern->removeMatchingParameters(object);
}

void CVarPatternDlg::afterDelete(CEditListControl& list) {
    if (&list != &m_patternGrid) return renumberPatternSets();
    // Deleting row 1 of four sets refills the grid at row 1, where the former row 2 now stands.
    // The member goes back to -1 so that a later refill cannot pick up an old row.
    const int row = m_deletedRow;
    m_deletedRow = -1;
    // The pattern set that followed the deleted one.
    fillPatternSetsAt(row);
}

LRESULT CVarPatternDlg::movePatternSet(int delta) {
    OmxEcuVariantPtr variant = m_ecuVariant;
    if (!variant || !isWritable()) return 0;
    moveRows(
        m_patternGrid, delta, [variant](uint32_t i) { return variant->moveEcuVariantPatternsUp(i); },
        [variant](uint32_t i) { return variant->moveEcuVariantPatternsDown(i); });
    // Rebuilds at the row moveRows left current and gives the sets their new numbers. Unlike
    // CBaseVarPatternDlg::moveSelected, nothing here puts the earlier row back.
    fillPatternSets();
    refreshMatchingParameters();
    return 0;
}

void CVarPatternDlg::OnDeltaposMovePattern(NMHDR* header, LRESULT* result) {
    movePatternSet(reinterpret_cast<NMUPDOWN*>(header)->iDelta);
    if (result) *result = 0;
}

// ---------------------------------------------------------------- clipboard

void CVarPatternDlg::copyToClipboard() {
    m_patternGrid.endEdit(true);
    CArray<int> selected;
    m_patternGrid.getSelectedRows(selected);
    // Only one set is copied: the first selected row or, with no selection, the current one.
    const int row = selected.GetSize() > 0 ? selected[0] : m_patternGrid.getCurrentRow();
    OmxEcuVariantPatternPtr pattern(m_patternGrid.getRowObject(row));
    if (!pattern || pattern->getParent() != m_ecuVariant.object()) return;
    putClipboardText(this, makePatternSetText(pattern.object()));
}

void CVarPatternDlg::pasteFromClipboard() {
    std::u16string text = takeClipboardText(this);
    if (!text.empty()) parsePatternSetText(std::move(text));
}

void CVarPatternDlg::parsePatternSetText(std::u16string text) {
    if (!isWritable() || !m_ecuVariant || !isPatternSetText(text)) return;
    endEditing();
    // A paste makes a new set only while the grid of sets has the focus.
    if (!listHasFocus(m_patternGrid)) return;
    OmxEcuVariantPatternPtr pattern;
    const bool written = runModelOperation([&] {
        // Announced once, complete: the views take in the new set with all its parameters.
        SuspendedNotifications quiet(getDbManager());
        pattern = m_ecuVariant->appendEcuVariantPatterns();
        if (pattern) readPatternSetText(pattern.object(), text);
    });
    if (written) commitStep();
    // The insertion is announced by hand because the notices were suspended while the set was
    // being built. The guard ended with the lambda, so this one is no longer held back, and it
    // comes after the step is committed.
    if (written && pattern && getDbManager()) getDbManager()->objectInserted(pattern.object());
    // The new set current, its parameters shown.
    fillPatternSetsAt(static_cast<int>(m_ecuVariant->getEcuVariantPatternsCount()) - 1);
}
