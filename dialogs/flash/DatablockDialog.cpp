/*
 * Edits one data block: naming, flash data reference, type, audience flags, address offset and
 * block index on top, and tabs for segments, own idents, securities and filters below. initPage
 * lays out the controls, hosts the panels, binds the fields and sets up three grids; the tabs then
 * show one of four windows in the same area. Cell functions map a row and column to the object
 * being edited, so one row can span several objects. A filter's type decides whether its size or
 * its end applies: a callback locks the other column, and the type cell's commit clears its value.
 */
#include "dialogs/flash/DatablockDialog.h"

#include "appconfig/settings.h"
#include "dialogs/flash/FlashGrids.h"
#include "dialogs/flash/resources/flash_resource.h"
#include "dialogs/layers/ComparamFields.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/text/NameFamilies.h"
#include "hub/DbManager.h"
#include "panels/DatablockPanels.h"
#include "panels/FlashDataPanels.h"
#include "panels/PanelListColumns.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/element_panel_resource.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/kinds.h"
#include "platform/orvadb/orvadb.h"
#include "platform/pavlet/jqvvalue.h"

IMPLEMENT_DYNAMIC(CDatablockDialog, CElementPage)

namespace datablockpage {

// Gives the kind as text, or an empty text for a null filter or a kind value of 0. Callers compare
// the result with literal names, so an unset kind matches none of them.
CString filterKind(const ODBObject* filter) {
    const int32_t value = filter ? orvadb::getKindValue(filter, "Filter") : 0;
    return value ? CString(getEnumStringByValue(static_cast<eOmxFilterType>(value)).c_str()) : CString();
}

}  // namespace datablockpage

using namespace datablockpage;
using namespace flashgrids;

// Columns 0 to 3 belong to the row itself and from column 4 on the cell edits its ident value. The
// 4 must equal the number of columns addNameColumns puts in front in setupOwnIdentColumns. A row
// of another class goes to namedParamCell whatever the column.
ODBObjectPtr ownIdentCell(ODBObject* row, int column, bool create) {
    auto* ident = omxCast<OmxOwnIdent>(row);
    if (!ident || column < 4) return namedParamCell(row, column, create);
    return ODBObjectPtr(ident->getIdentValue().object());
}

// The columns come in pairs, type and content of the same element, so half the column number picks
// the element: columns 4 and 5 both give 2, the validity. The cases must keep the order in which
// setupSecurityColumns adds the columns.
ODBObjectPtr securityCell(ODBObject* row, int column, bool) {
    auto* security = omxCast<OmxSecurity>(row);
    if (!security) return ODBObjectPtr(row);
    switch (column / 2) {
        case 0: return ODBObjectPtr(security->getSecurityMethod().object());
        case 1: return ODBObjectPtr(security->getFwChecksum().object());
        case 2: return ODBObjectPtr(security->getValidityFor().object());
        case 3: return ODBObjectPtr(security->getFwSignature().object());
        default: return ODBObjectPtr(row);
    }
}

// Reads the kind before and after the base commit, so that the clearing below runs only when the
// type really changed. The local pointer makes both readings refer to the same filter. A filter
// that is no longer attached after the commit is left alone.
void CFilterTypeCell::commit() {
    ODBObject* filter = boundObject;
    const int32_t before = filter ? orvadb::getKindValue(filter, "Filter") : 0;
    COmxFilterTypeCombo::commit();
    if (!filter || !filter->isAttached() || orvadb::getKindValue(filter, "Filter") == before) return;
    const CString kind = filterKind(filter);
    auto* f = omxCast<OmxFilter>(filter);
    if (!f) return;
    guardedWrite([&] {
        // Clears the value the new type has no use for. If a filter with size 256 becomes an
        // ADDRDEF-FILTER, its size is set to 0 and its end is kept. The tests avoid a write when
        // the value is already clear.
        if (kind == u"ADDRDEF-FILTER" && f->getFilterSize() != 0) f->setFilterSize(0);
        if (kind == u"SIZEDEF-FILTER" && !f->getFilterEnd().empty()) f->setFilterEnd(u"");
    });
}

CString filterTypeCellCallback(CCallBackInfos* info) {
    CString text;
    if (!info) return text;
    if (info->editor) info->editor->GetWindowText(text);
    // Emptied first, so that no column locked by an earlier call stays in the answer.
    info->lockColumns.RemoveAll();
    info->unlockColumns.RemoveAll();
    // A line without an object gives a null filter, and thereby an empty kind that ends in the
    // last branch with both columns open.
    const ODBObject* filter = info->line && info->line->object ? info->line->object->cast(eOmxClass_Filter) : nullptr;
    const CString kind = filterKind(filter);
    if (kind == u"ADDRDEF-FILTER") {
        // The numbers are column positions from setupFilterColumns: 2 is Size and 3 is End. If a
        // column is added or moved there, they have to change here too. One column is locked and
        // the other unlocked, so switching between the two types reverses both.
        info->lockColumns.Add(2);
        info->unlockColumns.Add(3);
    } else if (kind == u"SIZEDEF-FILTER") {
        info->lockColumns.Add(3);
        info->unlockColumns.Add(2);
    } else {
        info->unlockColumns.Add(2);
        info->unlockColumns.Add(3);
    }
    return text;
}

BEGIN_MESSAGE_MAP(CDatablockDialog, CElementPage)
    ON_NOTIFY(TCN_SELCHANGE, IDC_DB_TABS, OnSelchangeTab)
    ON_NOTIFY(UDN_DELTAPOS, IDC_DB_FILTER_SPIN, OnDeltaposMoveFilter)
END_MESSAGE_MAP()

CDatablockDialog::CDatablockDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_Datablock, args.manager, args.readOnly, args.doc, u"Datablock",
                   u"Kelmot.chm::/Html/897E56E620DDB04AA9B3EF26404D82D6.html") {
    linkFlashResources();
    linkPanelResources();
    linkElementPanelResources();
    m_attachFirst = true;
}

UINT CDatablockDialog::tabId() const { return IDC_DB_TABS; }

void CDatablockDialog::initPage() {
    auto* datablock = omxCast<OmxDatablock>(m_element.get());
    addNamingFrameRules(layout, *this, IDC_FLASH_NAMING_FRAME);
    layout.AddItem(IDC_DB_FLASHDATA_GROUP, IDC_FLASH_NAMING_FRAME, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_DB_FLASHDATA_GROUP, IDC_FLASH_NAMING_FRAME, AlignKind::LeftAtLeft, 8);
    // Forty percent of the page less 16 pixels: a page 1000 pixels wide gives 384.
    layout.AddItem(IDC_DB_FLASHDATA_GROUP, 0, AlignKind::WidthPercent, 40, -16);
    layout.AddItem(IDC_DB_FLASHDATA_GROUP, IDC_DB_FLASHDATA_GROUP, AlignKind::HeightFixed, 0, 52);
    for (UINT id : {IDC_DB_TYPE_GROUP, IDC_DB_OFFSET_FRAME}) {
        // The type group hangs below the flash data group and the offset frame below the type
        // group, so a change to the upper one moves both.
        const UINT above = id == IDC_DB_TYPE_GROUP ? IDC_DB_FLASHDATA_GROUP : IDC_DB_TYPE_GROUP;
        layout.AddItem(id, above, AlignKind::TopAtBottom, 8);
        layout.AddItem(id, above, AlignKind::LeftAtLeft, 0);
        layout.AddItem(id, above, AlignKind::WidthOf, 0);
    }
    layout.AddItem(IDC_DB_TYPE_GROUP, IDC_DB_TYPE_GROUP, AlignKind::HeightFixed, 0, 52);
    // The offset frame is as wide as its panel's two groups; the block index stands beside it.
    CRect offsetWidth(0, 0, 254, 0);
    // 254 is in dialog units; the mapping turns it into pixels for the dialog's font, so the frame
    // still fits its panel with another font size.
    MapDialogRect(&offsetWidth);
    // Takes the place of the width the loop above gave this frame. With 0 percent only the fixed
    // pixels count, so the frame does not grow with the page.
    layout.AddItem(IDC_DB_OFFSET_FRAME, 0, AlignKind::WidthPercent, 0, offsetWidth.Width() + 4);
    addFieldInGroupRules(layout, IDC_DB_FLASHDATA_REF, IDC_DB_FLASHDATA_GROUP, true);
    addFieldInGroupRules(layout, IDC_DB_TYPE, IDC_DB_TYPE_GROUP, true);
    layout.AddItem(IDC_DB_AUDIENCE_GROUP, IDC_DB_FLASHDATA_GROUP, AlignKind::LeftAtRight, 8);
    layout.AddItem(IDC_DB_AUDIENCE_GROUP, IDC_DB_FLASHDATA_GROUP, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_DB_AUDIENCE_GROUP, IDC_DB_TYPE_GROUP, AlignKind::BottomAtBottom, 0);
    // The first box stands below the group's caption where a field of a group would.
    UINT previous = 0;
    for (UINT id : {IDC_DB_IS_SUPPLIER, IDC_DB_IS_DEVELOPMENT, IDC_DB_IS_MANUFACTURING, IDC_DB_IS_AFTERSALES,
                    IDC_DB_IS_AFTERMARKET}) {
        // Only the first box refers to the group; each later one hangs 2 pixels below the box
        // before it. The order of the list is therefore the order on the page.
        layout.AddItem(id, previous ? previous : IDC_DB_AUDIENCE_GROUP, previous ? AlignKind::TopAtBottom : AlignKind::TopAtTop, previous ? 2 : 20);
        layout.AddItem(id, previous ? previous : IDC_DB_AUDIENCE_GROUP, AlignKind::LeftAtLeft, previous ? 0 : 8);
        previous = id;
    }
    layout.AddItem(IDC_DB_BLOCK_INDEX_GROUP, IDC_DB_OFFSET_FRAME, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_DB_BLOCK_INDEX_GROUP, IDC_DB_OFFSET_FRAME, AlignKind::LeftAtRight, 8);
    layout.AddItem(IDC_DB_BLOCK_INDEX_GROUP, IDC_DB_BLOCK_INDEX_GROUP, AlignKind::HeightFixed, 0, 52);
    addFieldInGroupRules(layout, IDC_DB_BLOCK_INDEX, IDC_DB_BLOCK_INDEX_GROUP, true);
    layout.AddItem(IDC_DB_TABS, IDC_DB_OFFSET_FRAME, AlignKind::TopAtBottom, 16);
    layout.AddItem(IDC_DB_TABS, IDC_DB_OFFSET_FRAME, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_DB_TABS, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_DB_SEGMENT_FRAME, IDC_DB_TABS, AlignKind::TopAtBottom, 0);
    layout.AddItem(IDC_DB_SEGMENT_FRAME, IDC_DB_TABS, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_DB_SEGMENT_FRAME, IDC_DB_TABS, AlignKind::RightAtRight, 0);
    layout.AddItem(IDC_DB_SEGMENT_FRAME, 0, AlignKind::BottomAtBottom, -16);
    // These two grids cover the segment frame exactly, since only one tab's window is visible at a
    // time.
    for (UINT id : {IDC_DB_OWNIDENTS, IDC_DB_SECURITIES})
        for (AlignKind kind : {AlignKind::LeftAtLeft, AlignKind::TopAtTop, AlignKind::WidthOf, AlignKind::HeightOf}) layout.AddItem(id, IDC_DB_SEGMENT_FRAME, kind, 0);
    layout.AddItem(IDC_DB_FILTER_SPIN, IDC_DB_TABS, AlignKind::TopAtBottom, 0);
    layout.AddItem(IDC_DB_FILTER_SPIN, IDC_DB_TABS, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_DB_FILTER_SPIN, 0, AlignKind::BottomAtBottom, -16);
    layout.AddItem(IDC_DB_FILTERS, IDC_DB_TABS, AlignKind::TopAtBottom, 0);
    // Unlike the other tab windows the filter grid starts at the right edge of the spin, which
    // stands beside it on the same tab.
    layout.AddItem(IDC_DB_FILTERS, IDC_DB_FILTER_SPIN, AlignKind::LeftAtRight, 0);
    layout.AddItem(IDC_DB_FILTERS, IDC_DB_TABS, AlignKind::RightAtRight, 0);
    layout.AddItem(IDC_DB_FILTERS, 0, AlignKind::BottomAtBottom, -16);

    m_tabs.SubclassDlgItem(IDC_DB_TABS, this);
    hostPanel(m_nameFrame, IDC_FLASH_NAMING_FRAME,
              new CSnLnDescSubDlg(m_element.get(), m_readOnly, getDbManager(), true, false, false), IDD_SNLNDESC_SUBDLG);
    hostPanel(m_segmentFrame, IDC_DB_SEGMENT_FRAME,
              new CSegmentDialog(OmxDatablockPtr(m_element.get()), getDbManager(), m_readOnly), IDD_SEGMENTS);
    // Without a data block the offset panel is created with a null pointer's object instead of
    // being left out, so the page keeps its shape.
    OmxTargetAddrOffsetPtr offset = datablock ? datablock->getTargetAddrOffset() : OmxTargetAddrOffsetPtr();
    auto* offsetPanel = new CTargetAddrOffsetDialog(offset.object(), m_readOnly);
    hostPanel(m_offsetFrame, IDC_DB_OFFSET_FRAME, offsetPanel, IDD_TARGET_ADDR_OFFSET);
    // The offset frame ends 16 pixels below the panel's type group, once.
    layout.AlignItems(this);
    // Measures the panel's group, so it has to follow the alignment just above. If the panel got
    // no window, the frame keeps the size from the layout rules.
    if (CWnd* group = offsetPanel->GetSafeHwnd() ? offsetPanel->GetDlgItem(IDC_OFFSET_TYPE_GROUP) : nullptr) {
        CRect frame, bottom;
        m_offsetFrame.GetWindowRect(&frame);
        group->GetWindowRect(&bottom);
        // GetWindowRect gives screen coordinates, but MoveWindow expects those of the parent's
        // client area. With the frame's top at 200 and the group's bottom at 300, the height
        // becomes 300 + 16 - 200 = 116.
        ScreenToClient(&frame);
        ScreenToClient(&bottom);
        m_offsetFrame.MoveWindow(frame.left, frame.top, frame.Width(), bottom.bottom + 16 - frame.top, TRUE);
    }
    m_flashdataRef.SubclassDlgItem(IDC_DB_FLASHDATA_REF, this);
    m_flashdataRef.bindTyped(datablock, nullptr, m_readOnly);
    m_type.SubclassDlgItem(IDC_DB_TYPE, this);
    m_type.bindTyped(datablock, nullptr, m_readOnly);
    // Each box asks for the AUDIENCE anew; none creates one.
    const auto bindAudience = [&](auto& box, UINT id) {
        box.SubclassDlgItem(id, this);
        OmxAudiencePtr audience = datablock ? datablock->getAudience() : OmxAudiencePtr();
        box.bindTyped(audience.get(), nullptr, m_readOnly);
    };
    bindAudience(m_isSupplier, IDC_DB_IS_SUPPLIER);
    bindAudience(m_isDevelopment, IDC_DB_IS_DEVELOPMENT);
    bindAudience(m_isManufacturing, IDC_DB_IS_MANUFACTURING);
    bindAudience(m_isAftersales, IDC_DB_IS_AFTERSALES);
    bindAudience(m_isAftermarket, IDC_DB_IS_AFTERMARKET);
    // The presentation before the binding: switching it re-writes the text, which would store it.
    m_logicalBlockIndex.SubclassDlgItem(IDC_DB_BLOCK_INDEX, this);
    m_logicalBlockIndex.SetPresentationHandling(true, e_JQVHex);
    m_logicalBlockIndex.bindTyped(datablock, nullptr, m_readOnly);
    m_filterSpin.SubclassDlgItem(IDC_DB_FILTER_SPIN, this);
    setupSecurityColumns();
    setupFilterColumns();
    setupOwnIdentColumns();
    // The titles must stand in the order of the window array in showTabControls, which is indexed
    // by tab position. They come last, when the four windows and the spin are attached.
    insertTabs({u"Segments", u"OwnIdents", u"Securities", u"Filters"});
}

void CDatablockDialog::setupSecurityColumns() {
    m_securities.SubclassDlgItem(IDC_DB_SECURITIES, this);
    m_securities.init(getDbManager(), u"IDX_SECURITYDATABLOCK_CTRL", eOmxClass_Security);
    // Type and content of one element must stay next to each other, because securityCell divides
    // the column number by 2 to find the element.
    addEditorColumn(m_securities, u"SecurityMethodType",
                    new COmxSessionSubElemTypeTypeCombo<OmxSecurityMethod>);
    addEditorColumn(m_securities, u"SecurityMethod", new CContentStringEdit<OmxSecurityMethod>);
    addEditorColumn(m_securities, u"FwChecksumType", new COmxSessionSubElemTypeTypeCombo<OmxFwChecksum>);
    addEditorColumn(m_securities, u"FwChecksum", new CContentStringEdit<OmxFwChecksum>);
    addEditorColumn(m_securities, u"ValidityType", new COmxSessionSubElemTypeTypeCombo<OmxValidityFor>);
    addEditorColumn(m_securities, u"Validity", new CContentStringEdit<OmxValidityFor>);
    addEditorColumn(m_securities, u"FwSignatureType", new COmxSessionSubElemTypeTypeCombo<OmxFwSignature>);
    addEditorColumn(m_securities, u"FwSignature", new CContentStringEdit<OmxFwSignature>);
    m_securities.finishColumnSetup();
    m_securities.m_allowCopy = m_securities.m_allowCut = m_securities.m_allowPaste = false;
    m_securities.fillFromParent(OmxDatablockPtr(m_element.get()));
    // Asks isWritable at this point rather than passing on m_readOnly as the bound fields above
    // the tabs do.
    m_securities.setReadOnly(!isWritable());
}

void CDatablockDialog::setupFilterColumns() {
    m_filters.SubclassDlgItem(IDC_DB_FILTERS, this);
    m_filters.init(getDbManager(), u"IDX_FILTERS_CTRL", eOmxClass_Filter);
    addEditorColumn(m_filters, u"Start", switchable(new CFilterStartEdit<OmxFilter>, e_JQVHex));
    // Described by hand because this column needs a cell callback besides its editor. Its id 1 is
    // its place between Start and Size, and the callback counts the columns the same way.
    ColumnDescriptor type;
    type.columnId = 1;
    type.type = kColSupplied;
    type.title = u"Type";
    type.editor = new CFilterTypeCell;
    type.cellCallback = filterTypeCellCallback;
    m_filters.addColumn(type);
    addEditorColumn(m_filters, u"Size", switchable(new CFilterSizeUnsignedEdit<OmxFilter>, e_JQVDec));
    addEditorColumn(m_filters, u"End", switchable(new CFilterEndEdit<OmxFilter>, e_JQVHex));
    // The order of the filters can be changed with the spin, and a sorted grid would hide the
    // order the data block really holds.
    m_filters.setSortDisabled(true);
    m_filters.m_singleSelection = true;
    m_filters.finishColumnSetup();
    m_filters.m_allowCopy = m_filters.m_allowCut = m_filters.m_allowPaste = false;
    m_filters.fillFromParent(OmxDatablockPtr(m_element.get()));
    m_filters.setReadOnly(!isWritable());
}

void CDatablockDialog::setupOwnIdentColumns() {
    DbManager* manager = getDbManager();
    m_ownIdents.SubclassDlgItem(IDC_DB_OWNIDENTS, this);
    m_ownIdents.init(manager, u"IDX_OWNIDENTS_CTRL", eOmxClass_OwnIdent);
    addNameColumns<OmxOwnIdent>(m_ownIdents, m_readOnly, manager);
    // With four name columns in front, these two are columns 4 and 5, the ones ownIdentCell
    // redirects to the ident value.
    addEditorColumn(m_ownIdents, u"IdentValueType", new COmxIdentValueTypeTypeCombo<OmxIdentValue>);
    addEditorColumn(m_ownIdents, u"IdentValue", new CContentStringEdit<OmxIdentValue>);
    m_ownIdents.finishColumnSetup();
    m_ownIdents.fillFromParent(OmxDatablockPtr(m_element.get()));
    m_ownIdents.setReadOnly(!isWritable());
}

void CDatablockDialog::showTabControls(int index) {
    // An index outside the array is ignored, such as the -1 a tab control reports when no tab is
    // selected.
    if (index < 0 || index > 3) return;
    // Editing ends before any window is hidden, so no cell editor stays open over a grid that
    // disappears.
    endEditing();
    CWnd* shown[] = {&m_segmentFrame, &m_ownIdents, &m_securities, &m_filters};
    for (int i = 0; i < 4; ++i)
        if (i != index) shown[i]->ShowWindow(SW_HIDE);
    m_filterSpin.ShowWindow(index == 3 ? SW_SHOW : SW_HIDE);
    shown[index]->ShowWindow(SW_SHOW);
    if (index == 0) {
        // Showing the frame does not undo a hidden state of the panel inside it, so the panel is
        // shown explicitly.
        if (CSubDialog* segments = m_segmentFrame.getSubDialog()) segments->ShowWindow(SW_SHOW);
    }
    shown[index]->SetFocus();
}

// Segments are absent because they live in their own hosted panel and not in a grid of this page.
std::vector<CEditListControl*> CDatablockDialog::pageLists() { return {&m_filters, &m_ownIdents, &m_securities}; }

void CDatablockDialog::newInList(CEditListControl& list) {
    auto* datablock = omxCast<OmxDatablock>(m_element.get());
    if (!datablock) return;
    // The grid is recognized by its address. The three are separate members, so at most one line
    // applies, and an unknown grid appends nothing.
    if (&list == &m_filters) datablock->appendFilters();
    if (&list == &m_ownIdents) datablock->appendOwnIdents();
    if (&list == &m_securities) datablock->appendSecuritys();
}

void CDatablockDialog::removeRowObject(CEditListControl& list, ODBObject* object) {
    auto* datablock = omxCast<OmxDatablock>(m_element.get());
    if (!datablock || !object) return;
    // The class is tested besides the grid, so an object that does not belong to the grid's kind
    // is not handed to the remove call.
    if (&list == &m_filters && object->isA(eOmxClass_Filter)) datablock->removeFilters(object);
    if (&list == &m_ownIdents && object->isA(eOmxClass_OwnIdent)) datablock->removeOwnIdents(object);
    if (&list == &m_securities && object->isA(eOmxClass_Security)) datablock->removeSecuritys(object);
}

LRESULT CDatablockDialog::moveFilter(int delta) {
    auto* datablock = omxCast<OmxDatablock>(m_element.get());
    if (!datablock) return 0;
    OmxDatablockPtr held(datablock);
    // Reduces the delta to a single step, 1 or -1. Both lambdas capture held by value, so they
    // carry their own pointer to the data block and do not depend on this function's locals.
    return moveRows(m_filters, delta == 1 ? 1 : -1, [held](uint32_t i) { return held->moveFiltersUp(i); },
                    [held](uint32_t i) { return held->moveFiltersDown(i); });
}

void CDatablockDialog::OnDeltaposMoveFilter(NMHDR* header, LRESULT* result) {
    const auto* updown = reinterpret_cast<NMUPDOWN*>(header);
    moveFilter(updown && updown->iDelta == 1 ? 1 : -1);
    // Zero lets the spin control go on with its own position change; the filters have been moved
    // already.
    if (result) *result = 0;
}

bool CDatablockDialog::selectSubElementByPath(LPCTSTR path) {
    if (!path) return false;
    const CString text(path);
    // A path that names a filter opens tab 3, and any other path opens the segments. Find gives -1
    // when the text is absent and 0 for a match at the very start, hence the comparison with >= 0.
    const int tab = text.Find(u"<Filter") >= 0 ? 3 : 0;
    m_tabs.SetCurSel(tab);
    // SetCurSel sends no selection message, so the windows have to be switched explicitly.
    showCurrentTab();
    // The path goes on to the segment panel only if it names a segment. The result is true for any
    // path that is not null, whether or not the panel finds the segment.
    if (tab == 0 && text.Find(u"<Segment") >= 0)
        if (auto* segments = dynamic_cast<CSegmentDialog*>(m_segmentFrame.getSubDialog())) segments->selectByPath(path);
    return true;
}
