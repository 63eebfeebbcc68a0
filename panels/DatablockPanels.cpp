/*
 * Runs two ordered lists, the datablocks a session refers to and the segments of a datablock, each
 * with an up-down control that moves the selected row. Both dialogs build their columns in
 * OnInitDialog, fill the list from the held parent object and send New, Delete and move commands
 * to that parent; a read-only dialog or an absent parent stops them. References are addressed by
 * index in the session, and their rows are kept in step here by hand, while segment commands
 * change the datablock alone. Column order matters, because getCellObject picks the edited object
 * by column number.
 */
#include "panels/DatablockPanels.h"

#include "appconfig/settings.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/text/AttributeFamilies.h"
#include "editors/text/NameFamilies.h"
#include "panels/PanelFunctions.h"
#include "panels/PanelGrids.h"
#include "panels/PanelListColumns.h"
#include "panels/PanelSelectors.h"
#include "panels/resources/element_panel_resource.h"

namespace {
// The columns every named row shares, at 0 to 3.
template <class T>
void addNameColumns(CEditListControl& list, bool readOnly, DbManager* manager, bool reference) {
    // The row classes differ here only in the short name's editor, which is typed on T.
    addNameColumns(list, new CShortNameStringEdit<T>, u"TI (LongName)", readOnly, manager, reference);
}

ODBObjectPtr namedCell(ODBObject* rowObject, int column) { return namedParamCell(rowObject, column, false); }
}  // namespace

ODBObjectPtr CDatablockRefsList::getCellObject(ODBObject* rowObject, int column) { return namedCell(rowObject, column); }

// Columns 0 to 3 are the name columns, and 4 to 7 follow in the order OnInitDialog adds them.
// UncompressedSize (6) and SourceEndAddress (7) have editors typed on elements of their own, so
// their cells must be given that child element. The editors of columns 4 and 5 are typed on the
// segment and go through the shared lookup.
ODBObjectPtr CSegmentsList::getCellObject(ODBObject* rowObject, int column) {
    auto* segment = omxCast<OmxSegment>(rowObject);
    if (segment && column == 6) return segment->getUncompressedSize();
    if (segment && column == 7) return segment->getSourceEndAddress();
    return namedCell(rowObject, column);
}

// ---- datablock references

BEGIN_MESSAGE_MAP(CDatablockRefDialog, CSubDialog)
    ON_NOTIFY(UDN_DELTAPOS, IDC_DATABLOCK_REFS_SPIN, onDeltaPos)
END_MESSAGE_MAP()

CDatablockRefDialog::CDatablockRefDialog(OmxSessionPtr session, DbManager* manager, bool readOnly)
    : m_dbManager(manager), m_session(std::move(session)) {
    linkElementPanelResources();
    this->readOnly = readOnly;
}
CDatablockRefDialog::~CDatablockRefDialog() = default;

BOOL CDatablockRefDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    layout.AddItem(IDC_DATABLOCK_REFS_SPIN, 0, AlignKind::StretchKeepBottom, 0);
    layout.AddItem(IDC_DATABLOCK_REFS_LIST, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_DATABLOCK_REFS_LIST, 0, AlignKind::StretchKeepBottom, 0);
    m_spin.SubclassDlgItem(IDC_DATABLOCK_REFS_SPIN, this);
    m_list.SubclassDlgItem(IDC_DATABLOCK_REFS_LIST, this);
    m_list.init(m_dbManager, u"IDX_DATABLOCKREFS_CTRL", eOmxClass_Datablock);
    // The cells edit the referenced datablocks themselves.
    addNameColumns<OmxDatablock>(m_list, readOnly, m_dbManager, false);
    addEditorColumn(m_list, u"Type", new CTypeStringEdit<OmxDatablock>);
    // The rows stand in the session's order, which the up-down control changes; a sorted list
    // would no longer show that order.
    m_list.setSortDisabled(true);
    m_list.m_singleSelection = true;
    m_list.finishColumnSetup();
    // its rows are references: nothing of them is copied or pasted here
    m_list.m_allowCopy = m_list.m_allowCut = m_list.m_allowPaste = false;
    m_list.fillFromParent(m_session);
    m_list.setReadOnly(readOnly);
    layout.AlignItems(this);
    return TRUE;
}

// Acts only when the list has the focus, which is read before endEdit closes an open cell. The
// choice must be a datablock; a cancelled choice or a reference the session refuses leaves the
// list as it was. The session gains only a reference, so the row of the chosen datablock is set
// here.
void CDatablockRefDialog::onNewCommand() {
    if (readOnly) return;
    const bool focused = listHasFocus(m_list);
    m_list.endEdit(true);
    if (!focused || !m_session) return;
    ODBObjectPtr chosen;
    if (!callSelectDatablock(m_session.object(), chosen, m_dbManager) || !chosen || chosen->getClassId() != eOmxClass_Datablock) return;
    if (!m_session->addDatablockRefs(chosen.get())) return;
    m_list.setRowForObject(chosen.get(), 1, nullptr, true);
}

void CDatablockRefDialog::onDeleteCommand() {
    if (readOnly) return;
    const bool focused = listHasFocus(m_list);
    m_list.endEdit(true);
    if (!focused || !m_session) return;
    // Going from last to first keeps the numbers still to come valid: with rows 4 and 2, deleting
    // 4 does not shift 2.
    for (int row : rowsFromLastToFirst(m_list)) {
        ODBObjectPtr datablock = m_list.getRowObject(row);
        if (!datablock || datablock->getClassId() != eOmxClass_Datablock) continue;
        // removeDatablockRefs takes an index, so the reference is found by comparing targets. The
        // search stops after one removal, as the references behind it have moved up by then.
        for (uint32_t i = 0; i < m_session->getDatablockRefsCount(); ++i)
            if (m_session->getDatablockRefsTarget(i).get() == datablock.get()) {
                m_session->removeDatablockRefs(i);
                break;
            }
        m_list.deleteRow(row, false);
    }
}

void CDatablockRefDialog::moveSelected(int step) {
    if (readOnly || !m_session) return;
    OmxSessionPtr session = m_session;
    // The callbacks receive the index from moveSelectedRows and hold their own copy of the session
    // pointer instead of reaching through the dialog.
    moveSelectedRows(m_list, step, [session](uint32_t i) { return session->moveDatablockRefsUp(i); },
                     [session](uint32_t i) { return session->moveDatablockRefsDown(i); });
}

void CDatablockRefDialog::onDeltaPos(NMHDR* nmhdr, LRESULT* result) {
    const auto* ud = reinterpret_cast<NMUPDOWN*>(nmhdr);
    // A delta of 1 becomes step +1, towards the end, and a delta of -1 a step towards the start.
    // The result 0 lets the control accept its own change of position.
    moveSelected(ud && ud->iDelta == 1 ? 1 : -1);
    if (result) *result = 0;
}

// ---- segments

BEGIN_MESSAGE_MAP(CSegmentDialog, CSubDialog)
    ON_NOTIFY(UDN_DELTAPOS, IDC_SEGMENTS_SPIN, onDeltaPos)
END_MESSAGE_MAP()

CSegmentDialog::CSegmentDialog(OmxDatablockPtr datablock, DbManager* manager, bool readOnly)
    : m_dbManager(manager), m_datablock(std::move(datablock)) {
    linkElementPanelResources();
    this->readOnly = readOnly;
}
CSegmentDialog::~CSegmentDialog() = default;

BOOL CSegmentDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    layout.AddItem(IDC_SEGMENTS_SPIN, 0, AlignKind::StretchKeepBottom, 0);
    layout.AddItem(IDC_SEGMENTS_LIST, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_SEGMENTS_LIST, 0, AlignKind::StretchKeepBottom, 0);
    m_spin.SubclassDlgItem(IDC_SEGMENTS_SPIN, this);
    m_list.SubclassDlgItem(IDC_SEGMENTS_LIST, this);
    m_list.init(m_dbManager, u"IDX_SEGMENT_CTRL", eOmxClass_Segment);
    addNameColumns<OmxSegment>(m_list, readOnly, m_dbManager, false);
    auto* start = new CSourceStartAddressEdit<OmxSegment>;
    start->SetPresentationHandling(true, 0);
    // This column and the next three become 4 to 7. A column put in before or between them means
    // changing the 6 and 7 in getCellObject too.
    addEditorColumn(m_list, u"SourceStartAddress", start);
    addEditorColumn(m_list, u"CompressedSize", new CCompressedSizeUnsignedEditV<OmxSegment>);
    addEditorColumn(m_list, u"UncompressedSize", new CContentIntEdit<OmxUncompressedSize>);
    auto* end = new CSourceEndAddressEdit<OmxSourceEndAddress>;
    end->SetPresentationHandling(true, 0);
    addEditorColumn(m_list, u"SourceEndAddress", end);
    m_list.setSortDisabled(true);
    m_list.m_singleSelection = true;
    m_list.finishColumnSetup();
    m_list.fillFromParent(m_datablock);
    m_list.setReadOnly(readOnly);
    layout.AlignItems(this);
    return TRUE;
}

// An empty name, or one that no row carries, returns false and leaves the current row and the
// focus as they were.
bool CSegmentDialog::selectByPath(const char16_t* path) {
    const CString name = nameAfterPathMarker(path, u"Segment", 2, true);
    if (name.IsEmpty()) return false;
    const int row = m_list.findRowByName(name);
    if (row < 0) return false;
    m_list.setCurrentRow(row);
    m_list.SetFocus();
    return true;
}

void CSegmentDialog::onNewCommand() {
    if (readOnly) return;
    const bool focused = listHasFocus(m_list);
    m_list.endEdit(true);
    // Only the datablock is changed; unlike a new datablock reference, no row is set here.
    if (focused && m_datablock) m_datablock->appendSegments();
}

void CSegmentDialog::onDeleteCommand() {
    if (readOnly) return;
    const bool focused = listHasFocus(m_list);
    m_list.endEdit(true);
    if (!focused || !m_datablock) return;
    // Reading from the last row up keeps the remaining numbers valid should a removal drop its
    // row. The segment itself leaves the datablock, where the other dialog takes away only a
    // reference.
    for (int row : rowsFromLastToFirst(m_list))
        if (ODBObjectPtr segment = m_list.getRowObject(row); segment && segment->getClassId() == eOmxClass_Segment)
            m_datablock->removeSegments(segment.get());
}

void CSegmentDialog::moveSelected(int step) {
    if (readOnly || !m_datablock) return;
    OmxDatablockPtr datablock = m_datablock;
    moveSelectedRows(m_list, step, [datablock](uint32_t i) { return datablock->moveSegmentsUp(i); },
                     [datablock](uint32_t i) { return datablock->moveSegmentsDown(i); });
}

void CSegmentDialog::onDeltaPos(NMHDR* nmhdr, LRESULT* result) {
    const auto* ud = reinterpret_cast<NMUPDOWN*>(nmhdr);
    moveSelected(ud && ud->iDelta == 1 ? 1 : -1);
    if (result) *result = 0;
}
