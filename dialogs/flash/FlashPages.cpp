/*
 * Builds and runs the property pages of an ECU memory, a flash data and a physical memory. Each
 * initPage adds layout rules, attaches controls to their dialog items and fills them from the
 * page's element. Later changes go the other way: newInList and removeRowObject take a list and
 * alter the element that owns its rows. The flash data page also switches between inline data and
 * an external file according to the element's kind, and hands its import and export buttons to the
 * flash file functions. Layout rules refer to items placed by earlier rules, so their order
 * matters.
 */
#include "dialogs/flash/FlashPages.h"

#include "appconfig/settings.h"
#include "dialogs/flash/FlashFiles.h"
#include "dialogs/flash/FlashGrids.h"
#include "dialogs/flash/resources/flash_resource.h"
#include "dialogs/layers/ComparamFields.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/text/AttributeFamilies.h"
#include "editors/text/NameFamilies.h"
#include "hub/DbManager.h"
#include "hub/NavigatorTrees.h"
#include "panels/FlashDataPanels.h"
#include "panels/PanelListColumns.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/element_panel_resource.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/kinds.h"
#include "platform/orvadb/orvadb.h"
#include "platform/pavlet/jqvvalue.h"

IMPLEMENT_DYNAMIC(CEcuMemDialog, CElementPage)
IMPLEMENT_DYNAMIC(CFlashdataDialog, CElementPage)
IMPLEMENT_DYNAMIC(CPhysMemDialog, CElementPage)

namespace flashpages {

using flashgrids::addNameColumns;

// A grid of the name columns only, filled from parent.
template <class Row, class Grid, class ParentPtr>
void setupNameGrid(CElementPage& page, Grid& grid, UINT id, const char16_t* listName, DbObjectClass rowClass,
                   const ParentPtr& parent) {
    // The dialog item is attached first because the later calls work on the grid's window. Columns
    // go in between init and finishColumnSetup, and rows are loaded once the columns are complete.
    // The description column takes the page's read-only flag, while the grid as a whole follows
    // isWritable.
    grid.SubclassDlgItem(id, &page);
    grid.init(page.getDbManager(), listName, rowClass);
    addNameColumns<Row>(grid, page.isReadOnly(), page.getDbManager());
    grid.finishColumnSetup();
    grid.fillFromParent(parent);
    grid.setReadOnly(!page.isWritable());
}

// A panel's frame inside its captioned box: below the caption and within the box's lines, so
// that the panel's first group stands where a field of the box would.
void addPanelInGroupRules(CDlgAlign& layout, UINT frameId, UINT groupId) {
    // The frame is inset by 2 pixels at the left, right and bottom and by 17 at the top, which
    // leaves room for the caption. Together the vertical insets take 19 pixels, the figure
    // CFlashdataDialog::initPage adds to a panel's height.
    layout.AddItem(frameId, groupId, AlignKind::LeftAtLeft, 2);
    layout.AddItem(frameId, groupId, AlignKind::TopAtTop, 17);
    layout.AddItem(frameId, groupId, AlignKind::RightAtRight, -2);
    layout.AddItem(frameId, groupId, AlignKind::BottomAtBottom, -2);
}

// An id with no control on the page is skipped, so callers can pass ids without checking them
// first.
void showItem(CWnd& page, UINT id, bool show) {
    if (CWnd* w = page.GetDlgItem(id)) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// The kind's enumerator name of an element ("" for none).
template <class E>
CString kindName(const ODBObject* element, std::string_view base) {
    // Zero stands for no kind, so a null element and an element without a kind both give the empty
    // string. E selects the enumeration whose names are looked up and has to match the base passed
    // in.
    const int32_t value = element ? orvadb::getKindValue(element, base) : 0;
    return value ? CString(getEnumStringByValue(static_cast<E>(value)).c_str()) : CString();
}

}  // namespace flashpages

using namespace flashgrids;
using namespace flashpages;

// ---------------------------------------------------------------- ECU memory

void CEcuMemFlashDatasGrid::onObjectInserted(ODBObject* object) {
    // An object of a class derived from flash data is added here as a row, provided it sits
    // directly in this ECU memory's MEM. Flash data of exactly the base class, and any other
    // object, takes the inherited path. The parent test keeps out flash data inserted under a
    // different ECU memory.
    const OmxEcuMemPtr& ecuMem = getParentElement();
    if (object && object->getClassId() != eOmxClass_Flashdata && object->isA(eOmxClass_Flashdata) && ecuMem && ecuMem->getMem() &&
        object->getParent() == ecuMem->getMem().object())
        return addInsertedRow(object);
    CPartCellsGrid<CFlashDatasControl, namedParamCell>::onObjectInserted(object);
}

BEGIN_MESSAGE_MAP(CEcuMemDialog, CElementPage)
    ON_NOTIFY(TCN_SELCHANGE, IDC_ECUMEM_TABS, OnSelchangeTab)
END_MESSAGE_MAP()

CEcuMemDialog::CEcuMemDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_EcuMem, args.manager, args.readOnly, args.doc, u"EcuMem",
                   u"Kelmot.chm::/Html/1B6B3DF9F9B1644E9718C4C3DB319AD2.html") {
    linkFlashResources();
    linkPanelResources();
    m_attachFirst = true;
}

UINT CEcuMemDialog::tabId() const { return IDC_ECUMEM_TABS; }

void CEcuMemDialog::initPage() {
    // The naming frame comes first, the tab strip hangs below it, and the sessions grid fills the
    // space from the strip down to 16 pixels above the page's bottom edge.
    addNamingFrameRules(layout, *this, IDC_FLASH_NAMING_FRAME);
    layout.AddItem(IDC_ECUMEM_TABS, IDC_FLASH_NAMING_FRAME, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_ECUMEM_TABS, IDC_FLASH_NAMING_FRAME, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_ECUMEM_TABS, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_ECUMEM_SESSIONS, IDC_ECUMEM_TABS, AlignKind::TopAtBottom, 0);
    layout.AddItem(IDC_ECUMEM_SESSIONS, IDC_ECUMEM_TABS, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_ECUMEM_SESSIONS, IDC_ECUMEM_TABS, AlignKind::RightAtRight, 0);
    layout.AddItem(IDC_ECUMEM_SESSIONS, 0, AlignKind::BottomAtBottom, -16);
    // The other three grids copy the sessions grid's position and size, so the four lie on top of
    // each other and showTabControls decides which one is seen. Moving the sessions grid moves
    // them too.
    for (UINT id : {IDC_ECUMEM_DATABLOCKS, IDC_ECUMEM_FLASHDATAS, IDC_ECUMEM_PHYSMEMS}) {
        layout.AddItem(id, IDC_ECUMEM_SESSIONS, AlignKind::LeftAtLeft, 0);
        layout.AddItem(id, IDC_ECUMEM_SESSIONS, AlignKind::TopAtTop, 0);
        layout.AddItem(id, IDC_ECUMEM_SESSIONS, AlignKind::WidthOf, 0);
        layout.AddItem(id, IDC_ECUMEM_SESSIONS, AlignKind::HeightOf, 0);
    }
    m_tabs.SubclassDlgItem(IDC_ECUMEM_TABS, this);
    hostPanel(m_nameFrame, IDC_FLASH_NAMING_FRAME,
              new CSnLnDescSubDlg(m_element.get(), m_readOnly, getDbManager(), true, false, false), IDD_SNLNDESC_SUBDLG);
    const OmxEcuMemPtr ecuMem(m_element.get());
    setupNameGrid<OmxSession>(*this, m_sessions, IDC_ECUMEM_SESSIONS, u"IDX_SESSIONS_CTRL", 111, ecuMem);
    setupNameGrid<OmxDatablock>(*this, m_datablocks, IDC_ECUMEM_DATABLOCKS, u"IDX_DATABLOCKS_CTRL", 112, ecuMem);
    setupNameGrid<OmxFlashdata>(*this, m_flashDatas, IDC_ECUMEM_FLASHDATAS, u"IDX_FLASHDATAS_CTRL", 113, ecuMem);
    setupNameGrid<OmxPhysMem>(*this, m_physMems, IDC_ECUMEM_PHYSMEMS, u"IDX_PHYSICALMEMS_CTRL", 127, ecuMem);
    // The tab order has to match the array in showTabControls: index 0 is the sessions grid and
    // index 3 the physical memory grid.
    insertTabs({u"Sessions", u"DataBlocks", u"FlashData", u"PhysicalMems"});
}

void CEcuMemDialog::showTabControls(int index) {
    // An index outside 0 to 3, such as the -1 of a tab control without a selection, leaves the
    // page as it is.
    if (index < 0 || index > 3) return;
    // Editing ends before a grid is hidden, so that no cell editor stays open in a list the user
    // can no longer see.
    endEditing();
    CEditListControl* lists[] = {&m_sessions, &m_datablocks, &m_flashDatas, &m_physMems};
    // The other grids are hidden before the chosen one is shown, since they share one rectangle.
    // For index 2, grids 0, 1 and 3 are hidden and the flash data grid then appears and takes the
    // focus.
    for (int i = 0; i < 4; ++i)
        if (i != index) lists[i]->ShowWindow(SW_HIDE);
    lists[index]->ShowWindow(SW_SHOW);
    lists[index]->SetFocus();
}

std::vector<CEditListControl*> CEcuMemDialog::pageLists() { return {&m_sessions, &m_datablocks, &m_flashDatas, &m_physMems}; }

void CEcuMemDialog::onNewCommand() {
    if (!isWritable()) return;
    endEditing();
    // The walk up the parent windows stops at the nearest child frame, whether or not it has an
    // item tree. The tree is expanded before the inherited command runs, so the branch is already
    // open when the new element arrives.
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* frame = dynamic_cast<CChildFrame*>(w)) {
            if (ItemTreeOps* items = frame->getItemTree()) items->expandSelectedAndFirstChild();
            break;
        }
    CElementPage::onNewCommand();
}

void CEcuMemDialog::newInList(CEditListControl& list) {
    OmxEcuMem* ecuMem = omxCast<OmxEcuMem>(m_element.get());
    if (!ecuMem) return;
    // The physical memory belongs to the ECU memory itself and there is at most one. Asking for a
    // new one when it exists returns the existing one and adds no second.
    if (&list == &m_physMems) {
        ecuMem->getOrCreatePhysMem();
        return;
    }
    // Sessions, data blocks and flash data live in the MEM child, which is created here on first
    // need. The list's address tells which of the three kinds to append.
    OmxMemPtr mem = ecuMem->getOrCreateMem();
    if (&list == &m_sessions) mem->appendSessions();
    if (&list == &m_datablocks) mem->appendDatablocks();
    if (&list == &m_flashDatas) mem->appendFlashdatas();
}

void CEcuMemDialog::removeRowObject(CEditListControl& list, ODBObject* object) {
    OmxEcuMem* ecuMem = omxCast<OmxEcuMem>(m_element.get());
    if (!ecuMem || !object) return;
    if (&list == &m_physMems) {
        // The row must be the very physical memory this ECU memory holds, because removePhysMem
        // takes no argument and would otherwise drop a different object from the one asked for.
        if (object->isA(eOmxClass_PhysMem) && ecuMem->getPhysMem().get() == object) ecuMem->removePhysMem();
        return;
    }
    // Removal uses getMem and not getOrCreateMem, so a delete never creates an empty MEM. The isA
    // tests accept derived classes, which flash data rows can have.
    OmxMemPtr mem = ecuMem->getMem();
    if (!mem) return;
    if (&list == &m_sessions && object->isA(eOmxClass_Session)) mem->removeSessions(object);
    if (&list == &m_datablocks && object->isA(eOmxClass_Datablock)) mem->removeDatablocks(object);
    if (&list == &m_flashDatas && object->isA(eOmxClass_Flashdata)) mem->removeFlashdatas(object);
}

// ---------------------------------------------------------------- flash data

BEGIN_MESSAGE_MAP(CFlashdataDialog, CElementPage)
    ON_BN_CLICKED(IDC_FD_IMPORT, OnImportFlashFile)
    ON_BN_CLICKED(IDC_FD_EXPORT, OnExportFlashFile)
END_MESSAGE_MAP()

CFlashdataDialog::CFlashdataDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_Flashdata, args.manager, args.readOnly, args.doc, nullptr,
                   u"Kelmot.chm::/Html/D4867DA2207553428612F15E68CA4AD9.html") {
    linkFlashResources();
    linkPanelResources();
    linkElementPanelResources();
    m_attachFirst = true;
}

void CFlashdataDialog::initPage() {
    auto* flash = omxCast<OmxFlashdata>(m_element.get());
    addNamingFrameRules(layout, *this, IDC_FLASH_NAMING_FRAME);
    // The data format box is laid out and measured before the rest, because the boxes beside and
    // below it depend on its final height.
    layout.AddItem(IDC_FD_DATAFORMAT_GROUP, IDC_FLASH_NAMING_FRAME, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_FD_DATAFORMAT_GROUP, IDC_FLASH_NAMING_FRAME, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_FD_DATAFORMAT_GROUP, 0, AlignKind::WidthPercent, 35, -16);
    addPanelInGroupRules(layout, IDC_FD_DATAFORMAT_FRAME, IDC_FD_DATAFORMAT_GROUP);
    m_formatFrame.SubclassDlgItem(IDC_FD_DATAFORMAT_FRAME, this);
    // A missing DATAFORMAT is passed on as a null object, and the panel is still created, so the
    // page keeps the same shape with or without it.
    OmxDataformatPtr format = flash ? flash->getDataformat() : OmxDataformatPtr();
    auto* formatPanel = new CDataFormatDialog(format.object(), m_readOnly);
    m_formatFrame.createSubDialog(formatPanel, IDD_DATAFORMAT, m_readOnly);
    // The box ends 16 pixels below the panel's user selection group; no rule changes its height
    // later (the frame follows it).
    layout.AlignItems(this);
    // The rules so far have just been applied, so both rectangles can be measured. They arrive in
    // screen coordinates and are converted to the page's own before the height is worked out. With
    // the box's top at 120 and the group's bottom at 250, the new height is 250 + 16 - 120 = 146.
    // If either window is missing, the box keeps its height.
    CWnd* box = GetDlgItem(IDC_FD_DATAFORMAT_GROUP);
    if (CWnd* group = formatPanel->GetDlgItem(IDC_USERSELECTION_GROUP); group && box) {
        CRect frame, bottom;
        box->GetWindowRect(&frame);
        group->GetWindowRect(&bottom);
        ScreenToClient(&frame);
        ScreenToClient(&bottom);
        box->MoveWindow(frame.left, frame.top, frame.Width(), bottom.bottom + 16 - frame.top, TRUE);
    }
    layout.AddItem(IDC_FD_ENCRYPT_GROUP, IDC_FD_DATAFORMAT_GROUP, AlignKind::LeftAtRight, 8);
    // The two percentages fill the row. With the format box starting at 8 on a page 1000 wide, it
    // is 350 - 16 = 334 wide and ends at 342; this box starts at 350, is 650 - 8 = 642 wide and
    // ends at 992, which leaves a margin of 8.
    layout.AddItem(IDC_FD_ENCRYPT_GROUP, 0, AlignKind::WidthPercent, 65, -8);
    // Taking top and bottom from the format box makes this box follow the height that was measured
    // above.
    layout.AddItem(IDC_FD_ENCRYPT_GROUP, IDC_FD_DATAFORMAT_GROUP, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_FD_ENCRYPT_GROUP, IDC_FD_DATAFORMAT_GROUP, AlignKind::BottomAtBottom, 0);
    addPanelInGroupRules(layout, IDC_FD_ENCRYPT_FRAME, IDC_FD_ENCRYPT_GROUP);
    layout.AddItem(IDC_FD_TYPE_GROUP, IDC_FD_DATAFORMAT_GROUP, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_FD_TYPE_GROUP, IDC_FD_DATAFORMAT_GROUP, AlignKind::TopAtBottom, 16);
    layout.AddItem(IDC_FD_TYPE_GROUP, 0, AlignKind::WidthPercent, 35, -16);
    layout.AddItem(IDC_FD_TYPE_GROUP, IDC_FD_TYPE_GROUP, AlignKind::HeightFixed, 0, 52);
    layout.AddItem(IDC_FD_TYPE, IDC_FD_TYPE_GROUP, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_FD_TYPE, IDC_FD_TYPE_GROUP, AlignKind::TopAtTop, 20);
    layout.AddItem(IDC_FD_TYPE, IDC_FD_TYPE_GROUP, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_FD_INTERN_GROUP, 0, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_FD_INTERN_GROUP, IDC_FD_TYPE_GROUP, AlignKind::TopAtBottom, 16);
    layout.AddItem(IDC_FD_INTERN_GROUP, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_FD_INTERN_GROUP, 0, AlignKind::BottomAtBottom, -8);
    layout.AddItem(IDC_FD_DATA, IDC_FD_INTERN_GROUP, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_FD_DATA, IDC_FD_INTERN_GROUP, AlignKind::TopAtTop, 20);
    layout.AddItem(IDC_FD_DATA, IDC_FD_INTERN_GROUP, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_FD_DATA, IDC_FD_INTERN_GROUP, AlignKind::BottomAtBottom, -10);
    // The narrower width clears a strip for the two buttons. In a group 500 wide the data field
    // starts at 8 and is 400 wide, so it ends at 408, and the import button starts at 500 - 85 =
    // 415.
    layout.AddItem(IDC_FD_DATA, IDC_FD_INTERN_GROUP, AlignKind::WidthOf, -100);
    layout.AddItem(IDC_FD_IMPORT, IDC_FD_DATA, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_FD_IMPORT, IDC_FD_INTERN_GROUP, AlignKind::LeftAtRight, -85);
    layout.AddItem(IDC_FD_EXPORT, IDC_FD_IMPORT, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_FD_EXPORT, IDC_FD_IMPORT, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_FD_EXPORT, IDC_FD_IMPORT, AlignKind::WidthOf, 0);
    // The external file box covers exactly the same area as the inline data box; updateKindFields
    // keeps at most one of them visible.
    for (AlignKind kind : {AlignKind::LeftAtLeft, AlignKind::TopAtTop, AlignKind::WidthOf, AlignKind::HeightOf}) layout.AddItem(IDC_FD_EXTERN_GROUP, IDC_FD_INTERN_GROUP, kind, 0);
    addPanelInGroupRules(layout, IDC_FD_EXTERN_FRAME, IDC_FD_EXTERN_GROUP);

    hostPanel(m_nameFrame, IDC_FLASH_NAMING_FRAME,
              new CSnLnDescSubDlg(m_element.get(), m_readOnly, getDbManager(), true, false, false), IDD_SNLNDESC_SUBDLG);
    OmxEncryptCompressMethodPtr method = flash ? flash->getEncryptCompressMethod() : OmxEncryptCompressMethodPtr();
    hostPanel(m_encryptFrame, IDC_FD_ENCRYPT_FRAME, new CEncryptCompressMethodDialog(method.object(), m_readOnly),
              IDD_ENCRYPT_COMPRESS);
    m_type.SubclassDlgItem(IDC_FD_TYPE, this);
    m_type.bindTyped(m_element.get(), nullptr, m_readOnly);
    m_data.SubclassDlgItem(IDC_FD_DATA, this);
    m_data.bindTyped(flash, nullptr, m_readOnly);
    OmxDatafilePtr file = flash ? flash->getDatafile() : OmxDatafilePtr();
    hostPanel(m_externFrame, IDC_FD_EXTERN_FRAME, new CExternDataFileDialog(file.object(), m_readOnly),
              IDD_EXTERN_DATAFILE);
    // This has to follow the creation of the panels, since it shows, hides and enables them.
    updateKindFields();
    // The data group keeps room for the file panel below its title: a page too short for it grows,
    // so that the pane scrolls rather than cut the panel.
    layout.AlignItems(this);
    // The 64 is in dialog units and becomes pixels according to the dialog's font. With a font
    // whose vertical base unit is 16, it gives 64 * 16 / 8 = 128 pixels, and the group must then
    // hold 128 + 19 = 147. The 19 are the insets of 17 and 2 from addPanelInGroupRules.
    CRect panel(0, 0, 0, 64);
    MapDialogRect(&panel);
    growPageToHold(this, GetDlgItem(IDC_FD_EXTERN_GROUP), panel.Height() + 19);
}

void CFlashdataDialog::updateKindFields() {
    const CString kind = kindName<eOmxFlashdataType>(m_element.get(), "Flashdata");
    // The two flags cannot both be true. With no kind, or a kind of another name, both are false
    // and neither the inline nor the external fields are shown.
    const bool intern = kind == u"INTERN-FLASHDATA", extern_ = kind == u"EXTERN-FLASHDATA";
    for (UINT id : {IDC_FD_INTERN_GROUP, IDC_FD_DATA, IDC_FD_IMPORT, IDC_FD_EXPORT}) showItem(*this, id, intern);
    for (UINT id : {IDC_FD_EXTERN_GROUP, IDC_FD_EXTERN_FRAME}) showItem(*this, id, extern_);
    // The external panel is disabled as well as hidden, provided its frame window already exists.
    if (m_externFrame.GetSafeHwnd()) m_externFrame.enableSubDialog(extern_ ? 1 : 0);
}

void CFlashdataDialog::onObjectChanged(ODBObject* object) {
    // Showing, hiding and enabling fields can move the keyboard focus, so the window that had it
    // is remembered and gets it back if it changed. Changes to other objects are told apart by id
    // and do not touch the fields.
    CWnd* focus = CWnd::GetFocus();
    if (object && m_element && object->getId() == m_element->getId()) updateKindFields();
    if (focus && focus->GetSafeHwnd() && CWnd::GetFocus() != focus) focus->SetFocus();
}

void CFlashdataDialog::onReload() {
    CElementPage::onReload();
    // Passing the page's own element makes the id test succeed, so a reload also brings the
    // visible fields in line with the current kind.
    onObjectChanged(m_element.get());
}

// Writability is asked at the moment of the click. The export below has no such check, because it
// reads the data and leaves the database unchanged.
void CFlashdataDialog::OnImportFlashFile() { runFlashImport(m_element.get(), getDbManager(), !isWritable(), this); }

void CFlashdataDialog::OnExportFlashFile() { runFlashExport(m_element.get(), getDbManager(), this); }

// ---------------------------------------------------------------- physical memory

CString physSegmentTypeCellCallback(CCallBackInfos* info) {
    // The returned text is what the cell's editor currently shows, or empty without one. The lock
    // lists are the second result: they tell the grid which cells of the row may be edited.
    CString text;
    if (!info) return text;
    if (info->editor) info->editor->GetWindowText(text);
    // A line without an object, or with one that is no segment, yields null here and so an empty
    // kind, which ends in the last branch with both columns unlocked.
    const ODBObject* segment = info->line && info->line->object ? info->line->object->cast(eOmxClass_PhysSegment) : nullptr;
    const CString kind = kindName<eOmxPhysSegmentType>(segment, "PhysSegment");
    // Columns 8 and 9 are EndAddress and Size as added in setupSegmentColumns. A segment defined
    // by its address locks Size and frees EndAddress, and one defined by its size does the
    // reverse. Each branch also unlocks the opposite column, so a lock from the earlier type does
    // not linger.
    if (kind == u"ADDRDEF-PHYS-SEGMENT") {
        info->lockColumns.Add(9);
        info->unlockColumns.Add(8);
    } else if (kind == u"SIZEDEF-PHYS-SEGMENT") {
        info->lockColumns.Add(8);
        info->unlockColumns.Add(9);
    } else {
        info->unlockColumns.Add(9);
        info->unlockColumns.Add(8);
    }
    return text;
}

CPhysMemDialog::CPhysMemDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_PhysMem, args.manager, args.readOnly, args.doc, nullptr,
                   u"Kelmot.chm::/Html/55E5509ED8C8FD4188FB0961FFDF463C.html") {
    linkFlashResources();
    linkPanelResources();
}

void CPhysMemDialog::initPage() {
    addNamingFrameRules(layout, *this, IDC_FLASH_NAMING_FRAME);
    layout.AddItem(IDC_PHYSMEM_GROUP, 0, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_PHYSMEM_GROUP, IDC_FLASH_NAMING_FRAME, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_PHYSMEM_GROUP, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_PHYSMEM_GROUP, 0, AlignKind::BottomAtBottom, -8);
    layout.AddItem(IDC_PHYSMEM_SEGMENTS, IDC_PHYSMEM_GROUP, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_PHYSMEM_SEGMENTS, IDC_PHYSMEM_GROUP, AlignKind::TopAtTop, 20);
    layout.AddItem(IDC_PHYSMEM_SEGMENTS, IDC_PHYSMEM_GROUP, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_PHYSMEM_SEGMENTS, IDC_PHYSMEM_GROUP, AlignKind::BottomAtBottom, -10);
    layout.AddItem(IDC_PHYSMEM_SEGMENTS, IDC_PHYSMEM_GROUP, AlignKind::HeightOf, -28);
    hostPanel(m_nameFrame, IDC_FLASH_NAMING_FRAME,
              new CSnLnDescSubDlg(m_element.get(), m_readOnly, getDbManager(), true, false, false), IDD_SNLNDESC_SUBDLG);
    setupSegmentColumns();
}

void CPhysMemDialog::setupSegmentColumns() {
    DbManager* manager = getDbManager();
    m_segments.SubclassDlgItem(IDC_PHYSMEM_SEGMENTS, this);
    m_segments.init(manager, u"IDX_PHYSSEGMENTS_CTRL", eOmxClass_PhysSegment);
    // The four name columns take ids 0 to 3 and the three numeric ones below take 4 to 6, which
    // puts the type column at 7. Inserting or removing a column before it shifts the ids used here
    // and in physSegmentTypeCellCallback.
    addNameColumns<OmxPhysSegment>(m_segments, m_readOnly, manager);
    addEditorColumn(m_segments, u"FillByte", switchable(new CFillbyteEdit<OmxPhysSegment>), kColUNum);
    addEditorColumn(m_segments, u"BlockSize", switchable(new CBlockSizeUnsignedEditV<OmxPhysSegment>), kColUNum);
    addEditorColumn(m_segments, u"StartAddress", switchable(new CStartAddressEdit<OmxPhysSegment>), kColUNum);
    // The descriptor is filled in by hand because this column needs a cell callback, which ties
    // the segment's type to the locking of the two columns after it.
    ColumnDescriptor type;
    type.columnId = 7;
    type.type = kColSupplied;
    type.title = u"PhysSegmentType";
    type.editor = new COmxPhysSegmentTypeCombo;
    type.cellCallback = physSegmentTypeCellCallback;
    m_segments.addColumn(type);
    // These two must directly follow the type column, in this order, to be the columns 8 and 9
    // that the callback locks and unlocks.
    addEditorColumn(m_segments, u"EndAddress", switchable(new CEndAddressEdit<OmxPhysSegment>), kColUNum);
    addEditorColumn(m_segments, u"Size", switchable(new CSizeUnsignedEdit<OmxPhysSegment>), kColUNum);
    m_segments.finishColumnSetup();
    m_segments.fillFromParent(OmxPhysMemPtr(m_element.get()));
    m_segments.setReadOnly(!isWritable());
}

std::vector<CEditListControl*> CPhysMemDialog::pageLists() { return {&m_segments}; }

void CPhysMemDialog::newInList(CEditListControl&) {
    // The page has a single list, so the parameter is ignored. An element that is no physical
    // memory, or is missing, adds nothing.
    if (auto* physMem = omxCast<OmxPhysMem>(m_element.get())) physMem->appendPhysSegments();
}

void CPhysMemDialog::removeRowObject(CEditListControl&, ODBObject* object) {
    auto* physMem = omxCast<OmxPhysMem>(m_element.get());
    // The object is checked for null and for being a segment before the physical memory is asked
    // to remove it.
    if (physMem && object && object->isA(eOmxClass_PhysSegment)) physMem->removePhysSegments(object);
}

bool CPhysMemDialog::selectSubElementByPath(LPCTSTR path) {
    // A null path gives false before any row is searched; otherwise the result tells whether the
    // segment named by the path was selected in the grid.
    return path && selectRowByPath(path, u"PhysSegment", m_segments);
}
