/*
 * Shows an ENV-DATA-DESC with the ENV-DATAs it references, and a single ENV-DATA on a page of its
 * own. On the first page a row selected in the list leads through onListSelection to showEnvData,
 * which replaces the read-only panel beside the list. New, Delete and the spin first pass acts(),
 * then change the references and bring the list in line with them. Row numbers stand for reference
 * positions, so the list must keep the order of the references. The second page only hosts the
 * same kind of panel, editable unless the page is read-only.
 */
#include "dialogs/dataobjects/EnvDataPages.h"

#include "dialogs/dataobjects/LayoutRules.h"
#include "dialogs/dataobjects/resources/envdata_resource.h"
#include "dialogs/dataobjects/resources/resource.h"
#include "editors/text/NameFamilies.h"
#include "hub/DbManager.h"
#include "panels/EnvDataDialogs.h"
#include "panels/PanelListColumns.h"
#include "panels/PanelSelectors.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"
#include "panels/resources/param_panel_resource.h"

IMPLEMENT_DYNAMIC(CEnvDataDescDialog, CElementPage)
IMPLEMENT_DYNAMIC(CEnvDataDialog, CElementPage)

BEGIN_MESSAGE_MAP(CEnvDataDescDialog, CElementPage)
    ON_NOTIFY(UDN_DELTAPOS, IDC_EDD_SPIN, OnDeltaposSpin)
END_MESSAGE_MAP()

namespace envdata_pages {

// The rows hold objects of the first class, while the list is initialised with the second, their
// container.
constexpr DbObjectClass kEnvData = eOmxClass_EnvData, kEnvDatas = eOmxClass_EnvDatas;

// The parameter reference under the naming frame; the spin, the list (15 % wide) and the
// ENV-DATA's panel side by side below it.
constexpr LayoutRule kDescRules[] = {
    {IDC_EDD_PARAM_GROUP, IDC_EDD_NAME_FRAME, AlignKind::TopAtBottom, 8}, {IDC_EDD_PARAM_GROUP, 0, AlignKind::LeftAtLeft, 8},
    {IDC_EDD_PARAM_GROUP, 0, AlignKind::RightAtRight, -8}, {IDC_EDD_PARAM_GROUP, 0, AlignKind::HeightFixed, 0, 52},
    {IDC_EDD_PARAM_REF, IDC_EDD_PARAM_GROUP, AlignKind::LeftAtLeft, 8}, {IDC_EDD_PARAM_REF, IDC_EDD_PARAM_GROUP, AlignKind::RightAtRight, -8},
    {IDC_EDD_PARAM_REF, IDC_EDD_PARAM_GROUP, AlignKind::TopAtTop, 20},
    {IDC_EDD_SPIN, IDC_EDD_PARAM_GROUP, AlignKind::TopAtBottom, 16}, {IDC_EDD_SPIN, IDC_EDD_PARAM_GROUP, AlignKind::LeftAtLeft, 0}, {IDC_EDD_SPIN, 0, AlignKind::BottomAtBottom, -16},
    {IDC_EDD_LIST, IDC_EDD_SPIN, AlignKind::LeftAtRight, 0}, {IDC_EDD_LIST, IDC_EDD_SPIN, AlignKind::TopAtTop, 0}, {IDC_EDD_LIST, 0, AlignKind::WidthPercent, 15, -16},
    {IDC_EDD_LIST, 0, AlignKind::BottomAtBottom, -16},
    {IDC_ENVDATA_FRAME, IDC_EDD_LIST, AlignKind::LeftAtRight, 8}, {IDC_ENVDATA_FRAME, IDC_EDD_LIST, AlignKind::TopAtTop, -8}, {IDC_ENVDATA_FRAME, 0, AlignKind::RightAtRight, -8},
    {IDC_ENVDATA_FRAME, 0, AlignKind::BottomAtBottom, -16},
};

// Only the right and bottom edges follow the page; the rules leave the frame's left and top alone.
constexpr LayoutRule kDataRules[] = {{IDC_ENVDATA_FRAME, 0, AlignKind::RightAtRight, 0}, {IDC_ENVDATA_FRAME, 0, AlignKind::BottomAtBottom, -16}};

// The index of the desc's reference to envData shown in row, -1 when none. Rows follow the
// reference order; an ENV-DATA referenced twice keeps the reference of the other row.
int referenceIndex(OmxEnvDataDesc& desc, ODBObject* envData, int row) {
    // The row is tried first because the search below stops at the first match. With references A,
    // B, A and row 2 this returns 2; the search alone would give 0 and remove the wrong A. The
    // sign is tested before the cast, as -1 would turn into a huge index.
    if (row >= 0 && static_cast<uint32_t>(row) < desc.getEnvDataRefsCount() &&
        desc.getEnvDataRefsTarget(static_cast<uint32_t>(row)).get() == envData)
        return row;
    for (uint32_t i = 0; i < desc.getEnvDataRefsCount(); ++i)
        if (desc.getEnvDataRefsTarget(i).get() == envData) return static_cast<int>(i);
    return -1;
}

}  // namespace envdata_pages

// ---------------------------------------------------------------- the description page

CEnvDataDescDialog::CEnvDataDescDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_EnvDataDesc, args.manager, args.readOnly, args.doc, nullptr,
                   u"Kelmot.chm::/Html/C3607FD73D6C2748B0067B04B01A8FF7.html") {
    linkDataObjectResources();
}

// Null while the frame is empty, as with an empty list. The pointer must not be kept: showEnvData
// deletes the panel at the next change of selection.
CEnvDataDlg* CEnvDataDescDialog::envDataPanel() const {
    return dynamic_cast<CEnvDataDlg*>(m_envDataFrame.getSubDialog());
}

// A single reference is enough to make this false, even with inline ENV-DATAs present. With
// neither references nor inline ones it is false as well, so that New can add the first reference.
bool CEnvDataDescDialog::listsInlineEnvDatas() const {
    OmxEnvDataDesc* d = desc();
    if (!d || d->getEnvDataRefsCount() > 0) return false;
    OmxEnvDatasPtr inline_ = d->getEnvDatas();
    return inline_ && inline_->getEnvDatasCount() > 0;
}

// The common gate of New, Delete and the spin: an editable page, an element of the right class,
// and a list that shows references.
bool CEnvDataDescDialog::acts() const { return !m_readOnly && desc() && !listsInlineEnvDatas(); }

void CEnvDataDescDialog::initPage() {
    addNamingFrameRules(layout, IDC_EDD_NAME_FRAME, namingFrameHeight(*this));
    addLayoutRules(layout, envdata_pages::kDescRules);
    hostPanel(m_nameFrame, IDC_EDD_NAME_FRAME, new CSnLnDescSubDlg(desc(), m_readOnly, getDbManager(), true, false, false),
              IDD_SNLNDESC_SUBDLG);
    // Has to precede the first selection below: onListSelection does nothing while this frame has
    // no window.
    m_envDataFrame.SubclassDlgItem(IDC_ENVDATA_FRAME, this);
    if (m_paramRef.SubclassDlgItem(IDC_EDD_PARAM_REF, this)) m_paramRef.bindTyped(desc(), nullptr, m_readOnly);
    setupEnvDataList();
    // An empty list leaves the frame without a panel.
    if (m_list.GetItemCount() > 0) {
        m_list.setCurrentRow(0);
        onListSelection(m_list.getRowObject(0).get());
    }
}

void CEnvDataDescDialog::setupEnvDataList() {
    m_list.SubclassDlgItem(IDC_EDD_LIST, this);
    m_list.init(getDbManager(), u"IDX_ENVDATAS_CTRL", envdata_pages::kEnvDatas);
    addEditorColumn(m_list, u"EnvData ShortName", new CShortNameStringEdit<OmxEnvData>);
    // Sorting would break the link between row number and reference position on which
    // referenceIndex and the spin depend.
    m_list.setSortDisabled(true);
    m_list.m_singleSelection = true;
    m_list.m_allowCopy = m_list.m_allowCut = m_list.m_allowPaste = false;
    m_list.finishColumnSetup();
    fillList();
}

// Used at opening and again after a deletion. The two suspendNotifications calls enclose the
// filling, and the read-only state is set anew after each fill.
void CEnvDataDescDialog::fillList() {
    DbManager* manager = getDbManager();
    if (manager) manager->suspendNotifications(false);
    m_list.fillFromParent(OmxEnvDataDescPtr(m_element.get()));
    if (manager) manager->suspendNotifications(true);
    m_list.setReadOnly(m_readOnly);
}

void CEnvDataDescDialog::showEnvData(ODBObject* envData) {
    CSubDialog* old = m_envDataFrame.getSubDialog();
    // The frame lets go of the old panel before it is destroyed, so it never points to a deleted
    // object. The window goes first, then the C++ object, which is owned here. With null the frame
    // stays empty; otherwise the new panel is read-only even on an editable page, and the layout
    // runs again to fit it in.
    m_envDataFrame.subDialog = nullptr;
    if (old) {
        if (old->GetSafeHwnd()) old->DestroyWindow();
        delete old;
    }
    if (envData) m_envDataFrame.createSubDialog(new CEnvDataDlg(envData, getDbManager(), true), IDD_ENVDATA, true);
    layout.AlignItems(this);
}

void CEnvDataDescDialog::onListSelection(ODBObject* object) {
    // Null or an object of another class leaves the present panel standing.
    if (object && object->getClassId() == envdata_pages::kEnvData && m_envDataFrame.GetSafeHwnd()) showEnvData(object);
}

void CEnvDataDescDialog::onNewCommand() {
    if (m_readOnly || !isWritable()) return;
    // A cell still being edited is finished before the list and the references change.
    m_list.endEdit(true);
    if (!listHasFocus(m_list) || !acts()) return;
    OmxEnvDataPtr chosen;
    CString refText;
    // A cancelled selection ends here, before anything has been written.
    if (!callSelectEnvData(m_element.get(), chosen, refText, getDbManager()) || !chosen) return;
    desc()->addEnvDataRefs(chosen.object());
    commitStep();
    m_list.setRowForObject(chosen.object(), 1, nullptr, true);
    showEnvData(chosen.object());
}

void CEnvDataDescDialog::onDeleteCommand() {
    if (m_readOnly || !isWritable()) return;
    m_list.endEdit(true);
    if (!listHasFocus(m_list) || !acts()) return;
    OmxEnvDataDesc* d = desc();
    // Going from the last row to the first keeps the remaining numbers valid: for rows 1 and 3,
    // removing 1 first would move the reference of row 3 to position 2.
    const std::vector<int> rows = rowsFromLastToFirst(m_list);
    int processed = 0;
    for (int row : rows) {
        ODBObjectPtr envData = m_list.getRowObject(row);
        if (!envData || envData->getClassId() != envdata_pages::kEnvData) continue;
        const int index = envdata_pages::referenceIndex(*d, envData.get(), row);
        if (index >= 0) d->removeEnvDataRefs(static_cast<uint32_t>(index));
        m_list.deleteRow(row, true);
        ++processed;
    }
    // One step covers all rows of the command, and none is made when no row was an ENV-DATA.
    if (processed) commitStep();
    if (m_list.GetItemCount() == 0) showEnvData(nullptr);
    if (processed) {
        // The list is read anew from the element. Once the last reference has gone, inline
        // ENV-DATAs can appear in it, so the count is taken again before row 0 is selected.
        m_list.deleteAllRows();
        fillList();
        if (m_list.GetItemCount() > 0) {
            m_list.setCurrentRow(0);
            onListSelection(m_list.getRowObject(0).get());
        }
    }
    Invalidate();
    UpdateWindow();
}

void CEnvDataDescDialog::OnDeltaposSpin(NMHDR* nmhdr, LRESULT* result) {
    if (result) *result = 0;
    if (!acts()) return;
    const auto* ud = reinterpret_cast<NMUPDOWN*>(nmhdr);
    OmxEnvDataDesc* d = desc();
    // Only a delta of exactly 1 counts as +1; anything else moves by -1. moveRows receives the
    // moves of the references along with the list, so that both orders stay equal.
    moveRows(m_list, ud && ud->iDelta == 1 ? 1 : -1, [d](uint32_t i) { return d->moveEnvDataRefsUp(i); },
             [d](uint32_t i) { return d->moveEnvDataRefsDown(i); });
}

void CEnvDataDescDialog::onObjectChanged(ODBObject* object) {
    CEnvDataDlg* panel = envDataPanel();
    if (!panel || !object || object->getClassId() != envdata_pages::kEnvData) return;
    // Only the ENV-DATA the panel shows (its byte size is bound to it). The list is registered
    // for ENV-DATAS and finds no row by the ENV-DATA itself: its rows are refilled here.
    if (!panel->m_byteSize.sameObject(object)) return;
    // Does not stop at the first match: an ENV-DATA referenced twice has two rows, and both need
    // the new text.
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        if (m_list.getRowObject(row).get() == object) m_list.fillRowFromObject(object, row);
}

// The list shows the short name, and a rename comes as an event of its own.
void CEnvDataDescDialog::onObjectRelabelled(ODBObject* object) { onObjectChanged(object); }

// The path goes to the panel on show; it is not used to choose another row of the list.
bool CEnvDataDescDialog::selectSubElementByPath(LPCTSTR path) {
    CEnvDataDlg* panel = envDataPanel();
    if (!panel) return false;
    panel->selectByPath(path);
    return true;
}

// ---------------------------------------------------------------- the ENV-DATA page

CEnvDataDialog::CEnvDataDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_EnvData, args.manager, args.readOnly, args.doc, nullptr,
                   u"Kelmot.chm::/Html/2FDA5C3AA243264A98D7129380B4F050.html") {
    linkDataObjectResources();
}

CEnvDataDlg* CEnvDataDialog::envDataPanel() const { return dynamic_cast<CEnvDataDlg*>(m_envDataFrame.getSubDialog()); }

void CEnvDataDialog::initPage() {
    addLayoutRules(layout, envdata_pages::kDataRules);
    // Unlike the panel on the description page, this one takes over the page's own read-only
    // state.
    hostPanel(m_envDataFrame, IDC_ENVDATA_FRAME, new CEnvDataDlg(m_element.get(), getDbManager(), m_readOnly),
              IDD_ENVDATA);
}
