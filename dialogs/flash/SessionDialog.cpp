/*
 * Edits one session on four tabs: a hosted panel of datablock references, the expected
 * identifications with their values, the securities and the checksums. initPage builds all the
 * controls once, and showTabControls then shows those of the chosen tab. The values grid depends
 * on the current row of the identifications grid: selecting an identification or opening its tab
 * refills it, while New and Delete on another list empty it first. newInList and removeRowObject
 * turn a grid into the matching append or remove on the session, or on the identification that
 * owns a value.
 */
#include "dialogs/flash/SessionDialog.h"

#include "appconfig/settings.h"
#include "dialogs/flash/FlashGrids.h"
#include "dialogs/flash/resources/flash_resource.h"
#include "dialogs/layers/ComparamFields.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/text/NameFamilies.h"
#include "hub/DbManager.h"
#include "panels/DatablockPanels.h"
#include "panels/PanelListColumns.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/element_panel_resource.h"
#include "panels/resources/panel_resource.h"
#include "platform/pavlet/jqvvalue.h"

IMPLEMENT_DYNAMIC(CSessionDialog, CElementPage)

using namespace flashgrids;

// Maps a grid column to the object its editor works on. Columns 0 to 3 are left to namedParamCell,
// 4 to 7 edit the checksum itself, and 8 to 11 edit its sub-elements. Column 5, for example, is
// the algorithm and yields the row, while 10 and 11 share one checksum result, for its type and
// its content. The create flag has no effect from column 4 on.
ODBObjectPtr checksumCell(ODBObject* row, int column, bool create) {
    auto* checksum = omxCast<OmxChecksum>(row);
    if (!checksum || column < 4) return namedParamCell(row, column, create);
    if (column == 8) return ODBObjectPtr(checksum->getSourceEndAddress().object());
    if (column == 9) return ODBObjectPtr(checksum->getUncompressedSize().object());
    if (column == 10 || column == 11) return ODBObjectPtr(checksum->getChecksumResult().object());
    return ODBObjectPtr(row);
}

BEGIN_MESSAGE_MAP(CSessionDialog, CElementPage)
    ON_NOTIFY(TCN_SELCHANGE, IDC_SESSION_TABS, OnSelchangeTab)
END_MESSAGE_MAP()

CSessionDialog::CSessionDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_Session, args.manager, args.readOnly, args.doc, u"Session",
                   u"Kelmot.chm::/Html/DBDB881F39DF864C9A13661D946A74FC.html") {
    linkFlashResources();
    linkPanelResources();
    linkElementPanelResources();
    m_attachFirst = true;
}

UINT CSessionDialog::tabId() const { return IDC_SESSION_TABS; }

void CSessionDialog::initPage() {
    DbManager* manager = getDbManager();
    const OmxSessionPtr session(m_element.get());
    addNamingFrameRules(layout, *this, IDC_FLASH_NAMING_FRAME);
    layout.AddItem(IDC_SESSION_TABS, IDC_FLASH_NAMING_FRAME, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_SESSION_TABS, IDC_FLASH_NAMING_FRAME, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_SESSION_TABS, 0, AlignKind::RightAtRight, -8);
    // The datablock frame fills the space under the tabs down to 16 above the page's bottom. The
    // grids of the other tabs take their place from it, so moving this frame moves them all.
    layout.AddItem(IDC_SESSION_DATABLOCK_FRAME, IDC_SESSION_TABS, AlignKind::TopAtBottom, 0);
    layout.AddItem(IDC_SESSION_DATABLOCK_FRAME, IDC_SESSION_TABS, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_SESSION_DATABLOCK_FRAME, IDC_SESSION_TABS, AlignKind::RightAtRight, 0);
    layout.AddItem(IDC_SESSION_DATABLOCK_FRAME, 0, AlignKind::BottomAtBottom, -16);
    layout.AddItem(IDC_SESSION_EXPECTED, IDC_SESSION_DATABLOCK_FRAME, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_SESSION_EXPECTED, IDC_SESSION_DATABLOCK_FRAME, AlignKind::TopAtTop, 0);
    // The two grids of the identification tab share the frame's width. In a frame 400 wide, the
    // identifications take 180, then comes a gap of 8, and the values get the remaining 212.
    layout.AddItem(IDC_SESSION_EXPECTED, IDC_SESSION_DATABLOCK_FRAME, AlignKind::WidthPercent, 45, 0);
    layout.AddItem(IDC_SESSION_EXPECTED, IDC_SESSION_DATABLOCK_FRAME, AlignKind::HeightOf, 0);
    layout.AddItem(IDC_SESSION_IDENT_VALUES, IDC_SESSION_EXPECTED, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_SESSION_IDENT_VALUES, IDC_SESSION_EXPECTED, AlignKind::LeftAtRight, 8);
    layout.AddItem(IDC_SESSION_IDENT_VALUES, IDC_SESSION_EXPECTED, AlignKind::HeightOf, 0);
    layout.AddItem(IDC_SESSION_IDENT_VALUES, IDC_SESSION_DATABLOCK_FRAME, AlignKind::RightAtRight, 0);
    // Both grids cover exactly the area of the datablock frame, so they overlap it and each other.
    // It is showTabControls that keeps just one of them visible.
    for (UINT id : {IDC_SESSION_SECURITIES, IDC_SESSION_CHECKSUMS})
        for (AlignKind kind : {AlignKind::LeftAtLeft, AlignKind::TopAtTop, AlignKind::WidthOf, AlignKind::HeightOf}) layout.AddItem(id, IDC_SESSION_DATABLOCK_FRAME, kind, 0);

    m_tabs.SubclassDlgItem(IDC_SESSION_TABS, this);
    hostPanel(m_nameFrame, IDC_FLASH_NAMING_FRAME,
              new CSnLnDescSubDlg(m_element.get(), m_readOnly, manager, true, false, false), IDD_SNLNDESC_SUBDLG);
    hostPanel(m_datablockRefFrame, IDC_SESSION_DATABLOCK_FRAME, new CDatablockRefDialog(session, manager, m_readOnly),
              IDD_DATABLOCK_REFS);

    // The grids on this page are set up in a fixed order: attach the control, init, add the
    // columns, finishColumnSetup, and then fill the rows and set the read-only state.
    m_expectedIdents.SubclassDlgItem(IDC_SESSION_EXPECTED, this);
    m_expectedIdents.init(manager, u"IDX_EXPECTEDIDENTS_CTRL", eOmxClass_ExpectedIdent);
    addNameColumns<OmxExpectedIdent>(m_expectedIdents, m_readOnly, manager);
    m_expectedIdents.finishColumnSetup();
    m_expectedIdents.fillFromParent(session);
    m_expectedIdents.setReadOnly(!isWritable());

    m_identValues.SubclassDlgItem(IDC_SESSION_IDENT_VALUES, this);
    m_identValues.init(manager, u"IDX_EXPECTEDIDENT_VALUES_CTRL", eOmxClass_IdentValue);
    addEditorColumn(m_identValues, u"ValueType", new COmxIdentValueTypeTypeCombo<OmxIdentValue>);
    addEditorColumn(m_identValues, u"Content", new CContentStringEdit<OmxIdentValue>);
    m_identValues.finishColumnSetup();
    // Values and securities get no clipboard commands. The identifications and checksums keep the
    // flags their grids came with.
    m_identValues.m_allowCopy = m_identValues.m_allowCut = m_identValues.m_allowPaste = false;
    // The values grid starts with the values of the first identification, so the identifications
    // must already be filled here.
    m_identValues.fillFromParent(OmxExpectedIdentPtr(m_expectedIdents.getRowObject(0).get()));
    m_identValues.setReadOnly(!isWritable());

    m_checksums.SubclassDlgItem(IDC_SESSION_CHECKSUMS, this);
    m_checksums.init(manager, u"IDX_CHECKSUMS_CTRL_V2", eOmxClass_Checksum);
    addNameColumns<OmxChecksum>(m_checksums, m_readOnly, manager);
    // The columns from here on are numbers 4 to 11, and checksumCell picks its object by these
    // numbers. Inserting or reordering a column means changing that function as well.
    addEditorColumn(m_checksums, u"Fillbyte", switchable(new CFillbyteEdit<OmxChecksum>));
    addEditorColumn(m_checksums, u"ChecksumAlgorithm", new CChecksumAlgStringEdit<OmxChecksum>);
    addEditorColumn(m_checksums, u"CompressedSize", switchable(new CCompressedSizeUnsignedEditV<OmxChecksum>));
    addEditorColumn(m_checksums, u"SourceStartAddress", switchable(new CSourceStartAddressEdit<OmxChecksum>));
    addEditorColumn(m_checksums, u"SourceEndAddress", switchable(new CSourceEndAddressEdit<OmxSourceEndAddress>));
    addEditorColumn(m_checksums, u"UncompressedSize", switchable(new CContentUnsignedEdit<OmxUncompressedSize>));
    addEditorColumn(m_checksums, u"Result SessionSubElemType", new COmxSessionSubElemTypeTypeCombo<OmxChecksumResult>);
    addEditorColumn(m_checksums, u"Result Content", new CContentStringEdit<OmxChecksumResult>);
    m_checksums.finishColumnSetup();
    m_checksums.fillFromParent(session);
    m_checksums.setReadOnly(!isWritable());

    m_securities.SubclassDlgItem(IDC_SESSION_SECURITIES, this);
    m_securities.init(manager, u"IDX_SECURITYSESSION_CTRL", eOmxClass_Security);
    // There are no name columns here, so the columns run from 0 in pairs of type and content, one
    // pair for each sub-element: 0 and 1 for the security method, up to 6 and 7 for the signature.
    addEditorColumn(m_securities, u"SecurityMethodType", new COmxSessionSubElemTypeTypeCombo<OmxSecurityMethod>);
    addEditorColumn(m_securities, u"SecurityMethodContent", new CContentStringEdit<OmxSecurityMethod>);
    addEditorColumn(m_securities, u"FwChecksumType", new COmxSessionSubElemTypeTypeCombo<OmxFwChecksum>);
    addEditorColumn(m_securities, u"FwChecksumContent", new CContentStringEdit<OmxFwChecksum>);
    addEditorColumn(m_securities, u"ValidityForType", new COmxSessionSubElemTypeTypeCombo<OmxValidityFor>);
    addEditorColumn(m_securities, u"ValidityForContent", new CContentStringEdit<OmxValidityFor>);
    addEditorColumn(m_securities, u"FwSignatureType", new COmxSessionSubElemTypeTypeCombo<OmxFwSignature>);
    addEditorColumn(m_securities, u"FwSignatureContent", new CContentStringEdit<OmxFwSignature>);
    m_securities.finishColumnSetup();
    m_securities.m_allowCopy = m_securities.m_allowCut = m_securities.m_allowPaste = false;
    m_securities.fillFromParent(session);
    m_securities.setReadOnly(!isWritable());

    // The order gives the tab indexes 0 to 3 that showTabControls and selectSubElementByPath use
    // as plain numbers. It differs from the order in which the grids are created above.
    insertTabs({u"Datablock Refs", u"ExpectedIdents", u"Securities", u"Checksums"});
}

// Does nothing until the grid has its window. The open edit is ended first, while the row it
// belongs to is still in the grid.
void CSessionDialog::clearIdentValues() {
    if (!m_identValues.GetSafeHwnd()) return;
    m_identValues.endEdit(true);
    m_identValues.clearCellSelection();
    m_identValues.deleteAllRows();
}

void CSessionDialog::fillIdentValues() {
    clearIdentValues();
    if (!m_identValues.GetSafeHwnd()) return;
    // The identification comes from the grid's current row, not from a selected object handed in.
    // Without a current row the parent passed on is null, after the old values have already been
    // cleared.
    ODBObjectPtr current = m_expectedIdents.getRowObject(m_expectedIdents.getCurrentRow());
    m_identValues.fillFromParent(OmxExpectedIdentPtr(current ? current->cast(eOmxClass_ExpectedIdent) : nullptr));
}

void CSessionDialog::showTabControls(int index) {
    if (index < 0 || index > 3) return;
    // Open edits are ended before any control is hidden. An index outside 0 to 3 leaves both the
    // edits and the visible tab alone.
    endEditing();
    const bool identTab = index == 1;
    m_datablockRefFrame.ShowWindow(index == 0 ? SW_SHOW : SW_HIDE);
    // Showing a frame does not show a child window that was hidden itself, so the hosted panel is
    // shown explicitly.
    if (CSubDialog* refs = m_datablockRefFrame.getSubDialog(); refs && index == 0) refs->ShowWindow(SW_SHOW);
    m_expectedIdents.ShowWindow(identTab ? SW_SHOW : SW_HIDE);
    m_identValues.ShowWindow(identTab ? SW_SHOW : SW_HIDE);
    m_securities.ShowWindow(index == 2 ? SW_SHOW : SW_HIDE);
    m_checksums.ShowWindow(index == 3 ? SW_SHOW : SW_HIDE);
    // Indexed by tab, so the order must match the tabs. On tab 1 the focus goes to the
    // identifications, not to their values.
    CWnd* focused[] = {&m_datablockRefFrame, &m_expectedIdents, &m_securities, &m_checksums};
    focused[index]->SetFocus();
    // The values are read again at each switch to this tab, which also restores them after New or
    // Delete on another tab has emptied the grid.
    if (identTab) fillIdentValues();
}

// The datablock references are not listed, since they live in their own hosted panel.
std::vector<CEditListControl*> CSessionDialog::pageLists() {
    return {&m_expectedIdents, &m_identValues, &m_checksums, &m_securities};
}

void CSessionDialog::onListSelection(ODBObject* object) {
    if (!m_identValues.GetSafeHwnd()) return;
    // The object only tells which kind of row was chosen. Choosing a value must not refill the
    // grid, as that would throw away the very row just selected.
    if (object && object->getClassId() == eOmxClass_ExpectedIdent) fillIdentValues();
    if (m_expectedIdents.GetItemCount() == 0) clearIdentValues();
}

void CSessionDialog::onNewCommand() {
    if (!isWritable()) return;
    endEditing();
    CEditListControl* list = focusedList();
    // When the values grid itself has the focus it keeps its rows, because the new value is to
    // join the ones shown. For any other list the values are cleared before the base class runs
    // the command.
    if (list && list != &m_identValues) clearIdentValues();
    CElementPage::onNewCommand();
}

void CSessionDialog::onDeleteCommand() {
    if (!isWritable()) return;
    endEditing();
    CEditListControl* list = focusedList();
    // The values leave the grid before their identification is removed, so no row is left showing
    // an element whose owner is gone. If a value is what gets deleted, the grid must keep its rows
    // for the base class to find it.
    if (list && list != &m_identValues) clearIdentValues();
    CElementPage::onDeleteCommand();
    // The values of a removed identification go with it.
    if (m_expectedIdents.GetItemCount() == 0) clearIdentValues();
}

// The lists are told apart by address, so at most one branch runs. Only the database is changed
// here.
void CSessionDialog::newInList(CEditListControl& list) {
    auto* session = omxCast<OmxSession>(m_element.get());
    if (!session) return;
    if (&list == &m_expectedIdents) session->appendExpectedIdents();
    if (&list == &m_checksums) session->appendChecksums();
    if (&list == &m_securities) session->appendSecuritys();
    if (&list == &m_identValues) {
        ODBObjectPtr current = m_expectedIdents.getRowObject(m_expectedIdents.getCurrentRow());
        // A value needs an identification to belong to. With no current one, nothing is appended.
        if (auto* ident = omxCast<OmxExpectedIdent>(current.get())) ident->appendIdentValues();
    }
}

void CSessionDialog::removeRowObject(CEditListControl& list, ODBObject* object) {
    auto* session = omxCast<OmxSession>(m_element.get());
    if (!session || !object) return;
    // An object is removed only if its class fits the list it came from.
    if (&list == &m_expectedIdents && object->isA(eOmxClass_ExpectedIdent)) session->removeExpectedIdents(object);
    if (&list == &m_checksums && object->isA(eOmxClass_Checksum)) session->removeChecksums(object);
    if (&list == &m_securities && object->isA(eOmxClass_Security)) session->removeSecuritys(object);
    if (&list == &m_identValues && object->isA(eOmxClass_IdentValue))
        if (auto* ident = omxCast<OmxExpectedIdent>(object->getParent())) ident->removeIdentValues(object);
}

bool CSessionDialog::selectSubElementByPath(LPCTSTR path) {
    if (!path) return false;
    const CString text(path);
    // The marker's tab stays shown when no row has the name.
    const bool ident = text.Find(u"<ExpectedIdent") >= 0, checksum = !ident && text.Find(u"<Checksum") >= 0;
    // A path with "<Checksum" leads to tab 3, one with "<ExpectedIdent" to tab 1, and any other
    // text, even an empty one, to tab 0. If both markers occur, the identification wins.
    m_tabs.SetCurSel(ident ? 1 : checksum ? 3 : 0);
    // Setting the selection in code sends no change notification, so the tab's controls have to be
    // switched by hand before a row is selected.
    showCurrentTab();
    if (ident) return selectRowByPath(path, u"<ExpectedIdent", m_expectedIdents);
    if (checksum) return selectRowByPath(path, u"<Checksum", m_checksums);
    return true;
}
