/*
 * Builds and runs the property page of an OmxEcuMemConnector: a naming panel, a reference field
 * and five tabs over six grids. initPage places and attaches the controls, has the setup methods
 * fill the grids from the element, and then creates the tabs that showTabControls switches
 * between. The current row of m_sessionDescs is the shared state: through currentSessionDesc it
 * decides which FlashClass references and audience flags appear, and onListSelection refreshes
 * both when it changes. newInList and removeRowObject tell by the list's address whether to change
 * the connector or the current SessionDesc.
 */
#include "dialogs/flash/EcuMemConnectorDialog.h"

#include "appconfig/settings.h"
#include "dialogs/flash/FlashGrids.h"
#include "dialogs/flash/resources/flash_resource.h"
#include "dialogs/layers/ComparamFields.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/text/AttributeFamilies.h"
#include "editors/text/NameFamilies.h"
#include "hub/DbManager.h"
#include "panels/PanelListColumns.h"
#include "panels/PanelSelectors.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/element_panel_resource.h"
#include "panels/resources/panel_resource.h"

IMPLEMENT_DYNAMIC(CEcuMemConnectorDialog, CElementPage)

namespace connectorpage {

// Matches by object identity, not by name or content. The result is a grid row, which need not
// equal the object's index in the connector's own list; callers must test for -1 before using it.
int rowOfObject(CEditListControl& list, const ODBObject* object) {
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (list.getRowObject(row).get() == object) return row;
    return -1;
}

// The index of target in a reference list of count entries, -1 when absent.
template <class Target>
int indexOfTarget(uint32_t count, const ODBObject* object, Target&& targetAt) {
    // Scans from the front and compares addresses, so a target referenced twice gives its lowest
    // index: for targets A, B, B and object B the result is 1.
    for (uint32_t i = 0; i < count; ++i)
        if (targetAt(i).get() == object) return static_cast<int>(i);
    return -1;
}

}  // namespace connectorpage

using namespace connectorpage;

BEGIN_MESSAGE_MAP(CEcuMemConnectorDialog, CElementPage)
    ON_NOTIFY(TCN_SELCHANGE, IDC_EMC_TABS, OnSelchangeTab)
END_MESSAGE_MAP()

CEcuMemConnectorDialog::CEcuMemConnectorDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_EcuMemConnector, args.manager, args.readOnly, args.doc, u"EcuMemConnector",
                   u"Kelmot.chm::/Html/18C042E77C73D34F9B0E0C623553638A.html") {
    linkFlashResources();
    linkPanelResources();
    linkElementPanelResources();
    m_attachFirst = true;
}

// Must name the control that initPage attaches to m_tabs and whose TCN_SELCHANGE the message map
// handles.
UINT CEcuMemConnectorDialog::tabId() const { return IDC_EMC_TABS; }

// The order matters: controls are attached before anything is bound to them, and the grids are
// filled before the first SessionDesc is selected.
void CEcuMemConnectorDialog::initPage() {
    auto* connector = omxCast<OmxEcuMemConnector>(m_element.get());
    addNamingFrameRules(layout, *this, IDC_FLASH_NAMING_FRAME);
    layout.AddItem(IDC_EMC_ECUMEM_GROUP, IDC_FLASH_NAMING_FRAME, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_EMC_ECUMEM_GROUP, IDC_FLASH_NAMING_FRAME, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_EMC_ECUMEM_GROUP, IDC_FLASH_NAMING_FRAME, AlignKind::WidthPercent, 35, -16);
    layout.AddItem(IDC_EMC_ECUMEM_GROUP, IDC_EMC_ECUMEM_GROUP, AlignKind::HeightFixed, 0, 52);
    addFieldInGroupRules(layout, IDC_EMC_ECUMEM_REF, IDC_EMC_ECUMEM_GROUP, true);
    layout.AddItem(IDC_EMC_TABS, IDC_EMC_ECUMEM_GROUP, AlignKind::TopAtBottom, 16);
    layout.AddItem(IDC_EMC_TABS, IDC_EMC_ECUMEM_GROUP, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_EMC_TABS, 0, AlignKind::RightAtRight, -8);
    // The layer grid fills the area below the tabs. It is also the reference for the three grids
    // in the loop below, so a change to these four rules moves all four grids.
    layout.AddItem(IDC_EMC_LAYER_REFS, IDC_EMC_TABS, AlignKind::TopAtBottom, 0);
    layout.AddItem(IDC_EMC_LAYER_REFS, IDC_EMC_TABS, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_EMC_LAYER_REFS, IDC_EMC_TABS, AlignKind::RightAtRight, 0);
    layout.AddItem(IDC_EMC_LAYER_REFS, 0, AlignKind::BottomAtBottom, -16);
    // These grids copy position and size from the layer grid and so lie exactly on top of it;
    // showTabControls keeps them apart by showing one at a time.
    for (UINT id : {IDC_EMC_FLASH_CLASSES, IDC_EMC_ALL_VARIANT_REFS, IDC_EMC_IDENT_DESCS})
        for (AlignKind kind : {AlignKind::LeftAtLeft, AlignKind::TopAtTop, AlignKind::WidthOf, AlignKind::HeightOf}) layout.AddItem(id, IDC_EMC_LAYER_REFS, kind, 0);
    // The SessionDesc tab does not copy the layer grid, because it shares its area: this list on
    // the left, the FlashClass references and the audience group on the right.
    layout.AddItem(IDC_EMC_SESSION_DESCS, IDC_EMC_TABS, AlignKind::TopAtBottom, 0);
    layout.AddItem(IDC_EMC_SESSION_DESCS, IDC_EMC_TABS, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_EMC_SESSION_DESCS, IDC_EMC_TABS, AlignKind::WidthPercent, 65, -16);
    layout.AddItem(IDC_EMC_SESSION_DESCS, 0, AlignKind::BottomAtBottom, -16);
    layout.AddItem(IDC_EMC_FLASHCLASS_REFS, IDC_EMC_TABS, AlignKind::TopAtBottom, 0);
    layout.AddItem(IDC_EMC_FLASHCLASS_REFS, IDC_EMC_SESSION_DESCS, AlignKind::LeftAtRight, 16);
    layout.AddItem(IDC_EMC_FLASHCLASS_REFS, IDC_EMC_TABS, AlignKind::RightAtRight, 0);
    // The 128 kept free at the bottom holds the audience group: it starts 16 below this grid and
    // ends 16 above the page's edge, which leaves it a height of 128 - 16 - 16 = 96.
    layout.AddItem(IDC_EMC_FLASHCLASS_REFS, 0, AlignKind::BottomAtBottom, -128);
    layout.AddItem(IDC_EMC_AUDIENCE_GROUP, IDC_EMC_FLASHCLASS_REFS, AlignKind::TopAtBottom, 16);
    layout.AddItem(IDC_EMC_AUDIENCE_GROUP, IDC_EMC_FLASHCLASS_REFS, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_EMC_AUDIENCE_GROUP, IDC_EMC_FLASHCLASS_REFS, AlignKind::RightAtRight, 0);
    layout.AddItem(IDC_EMC_AUDIENCE_GROUP, 0, AlignKind::BottomAtBottom, -16);
    // Two boxes a row below the group's caption: three would not fit the group beside the list.
    layout.AddItem(IDC_DB_IS_SUPPLIER, IDC_EMC_AUDIENCE_GROUP, AlignKind::TopAtTop, 20);
    layout.AddItem(IDC_DB_IS_SUPPLIER, IDC_EMC_AUDIENCE_GROUP, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_DB_IS_DEVELOPMENT, IDC_DB_IS_SUPPLIER, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_DB_IS_DEVELOPMENT, IDC_DB_IS_SUPPLIER, AlignKind::LeftAtRight, 8);
    // Manufacturing and aftersales form the second row and aftermarket stands alone in the third.
    // Directly or through another box, the other four depend on the supplier box, so moving that
    // one moves them all.
    layout.AddItem(IDC_DB_IS_MANUFACTURING, IDC_DB_IS_SUPPLIER, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_DB_IS_MANUFACTURING, IDC_DB_IS_SUPPLIER, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_DB_IS_AFTERSALES, IDC_DB_IS_MANUFACTURING, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_DB_IS_AFTERSALES, IDC_DB_IS_MANUFACTURING, AlignKind::LeftAtRight, 8);
    layout.AddItem(IDC_DB_IS_AFTERMARKET, IDC_DB_IS_MANUFACTURING, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_DB_IS_AFTERMARKET, IDC_DB_IS_MANUFACTURING, AlignKind::LeftAtLeft, 0);

    m_isSupplier.SubclassDlgItem(IDC_DB_IS_SUPPLIER, this);
    m_isDevelopment.SubclassDlgItem(IDC_DB_IS_DEVELOPMENT, this);
    m_isManufacturing.SubclassDlgItem(IDC_DB_IS_MANUFACTURING, this);
    m_isAftersales.SubclassDlgItem(IDC_DB_IS_AFTERSALES, this);
    m_isAftermarket.SubclassDlgItem(IDC_DB_IS_AFTERMARKET, this);
    m_tabs.SubclassDlgItem(IDC_EMC_TABS, this);
    hostPanel(m_nameFrame, IDC_FLASH_NAMING_FRAME,
              new CSnLnDescSubDlg(m_element.get(), m_readOnly, getDbManager(), true, false, false), IDD_SNLNDESC_SUBDLG);
    m_ecuMemRef.SubclassDlgItem(IDC_EMC_ECUMEM_REF, this);
    m_ecuMemRef.bindTyped(connector, nullptr, m_readOnly);
    setupReferenceGrid(m_layerRefs, IDC_EMC_LAYER_REFS, u"IDX_LAYERREF_CTRL", eOmxClass_DiagLayer);
    setupReferenceGrid(m_allVariantRefs, IDC_EMC_ALL_VARIANT_REFS, u"IDX_ALLVARIANTREF_CTRL", eOmxClass_BaseVariant);
    setupFlashClassColumns();
    // Must run before setupFlashClassRefColumns, which reads the first row of this list to fill
    // its own grid.
    setupSessionDescColumns();
    setupFlashClassRefColumns();
    setupIdentDescColumns();
    // Makes the first SessionDesc current. onListSelection is called by hand after setCurrentRow
    // because it reads the current row, not just the object it is given.
    if (m_sessionDescs.GetItemCount() > 0) {
        m_sessionDescs.setCurrentRow(0);
        onListSelection(m_sessionDescs.getRowObject(0).get());
    }
    bindAudienceBoxes();
    // The order of the names fixes the tab numbers, 0 for LayerRef to 4 for IdentDesc.
    // showTabControls and selectSubElementByPath use these numbers directly, so a new or moved tab
    // means changing both.
    insertTabs({u"LayerRef", u"AllVariantRef", u"SessionDesc", u"FlashClass", u"IdentDesc"});
}

// Sets up either grid of referenced layers. The sequence is the same for every grid of the page:
// attach, init, add columns, finishColumnSetup, fill, then setReadOnly.
void CEcuMemConnectorDialog::setupReferenceGrid(CEditListControl& grid, UINT id, const char16_t* listName,
                                                DbObjectClass rowClass) {
    DbManager* manager = getDbManager();
    grid.SubclassDlgItem(id, this);
    grid.init(manager, listName, rowClass);
    // The editor is typed by the class of the rows; any class other than eOmxClass_BaseVariant
    // gets the OmxDiagLayer editor.
    CWnd* shortName = rowClass == eOmxClass_BaseVariant ? static_cast<CWnd*>(new CShortNameStringEdit<OmxBaseVariant>)
                                     : static_cast<CWnd*>(new CShortNameStringEdit<OmxDiagLayer>);
    addEditorColumn(grid, u"ShortName", shortName, kColSupplied, true);
    addEditorColumn(grid, u"LongName", new CContentStringEdit<OmxText>, kColSupplied, true);
    addEditorColumn(grid, u"TI (LongName)", new CTiStringEdit<OmxText>, kColSupplied, true, isRavelleRuleSet());
    addEditorColumn(grid, u"Description", new CDescriptionEditDlg(&grid, 3, m_readOnly, manager), kColSupplied, true);
    grid.finishColumnSetup();
    // The rows stand for references to layers that live elsewhere, so they are added and removed
    // through newInList and removeRowObject, not through the clipboard.
    grid.m_allowCopy = grid.m_allowCut = grid.m_allowPaste = false;
    const OmxEcuMemConnectorPtr connector(m_element.get());
    // The parameter has only the base type, so the fill is called on the member itself, picked by
    // address. Another grid passed to this method would get its columns but no rows.
    if (&grid == &m_layerRefs) m_layerRefs.fillFromParent(connector);
    if (&grid == &m_allVariantRefs) m_allVariantRefs.fillFromParent(connector);
    grid.setReadOnly(!isWritable());
}

// Unlike the two layer grids, this one lists FlashClass objects that the connector holds itself,
// and it leaves the copy, cut and paste flags untouched.
void CEcuMemConnectorDialog::setupFlashClassColumns() {
    DbManager* manager = getDbManager();
    m_flashClasses.SubclassDlgItem(IDC_EMC_FLASH_CLASSES, this);
    m_flashClasses.init(manager, u"IDX_FLASHCLASS_CTRL", eOmxClass_FlashClass);
    addEditorColumn(m_flashClasses, u"ShortName", new CShortNameStringEdit<OmxFlashClass>);
    addEditorColumn(m_flashClasses, u"LongName", new CContentStringEdit<OmxText>);
    addEditorColumn(m_flashClasses, u"TI", new CTiStringEdit<OmxText>, kColSupplied, false, isRavelleRuleSet());
    addEditorColumn(m_flashClasses, u"Description", new CDescriptionEditDlg(&m_flashClasses, 3, m_readOnly, manager));
    m_flashClasses.finishColumnSetup();
    m_flashClasses.fillFromParent(OmxEcuMemConnectorPtr(m_element.get()));
    m_flashClasses.setReadOnly(!isWritable());
}

void CEcuMemConnectorDialog::setupSessionDescColumns() {
    DbManager* manager = getDbManager();
    m_sessionDescs.SubclassDlgItem(IDC_EMC_SESSION_DESCS, this);
    m_sessionDescs.init(manager, u"IDX_SESSIONDESC_CTRL", eOmxClass_SessionDesc);
    addEditorColumn(m_sessionDescs, u"ShortName", new CShortNameStringEdit<OmxSessionDesc>);
    addEditorColumn(m_sessionDescs, u"LongName", new CContentStringEdit<OmxText>);
    addEditorColumn(m_sessionDescs, u"TI", new CTiStringEdit<OmxText>, kColSupplied, false, isRavelleRuleSet());
    addEditorColumn(m_sessionDescs, u"Description", new CDescriptionEditDlg(&m_sessionDescs, 3, m_readOnly, manager));
    addEditorColumn(m_sessionDescs, u"Direction", new COmxDirectionDirectionCombo<OmxSessionDesc>);
    addEditorColumn(m_sessionDescs, u"Partnumber", new CPartnumberStringEdit<OmxSessionDesc>);
    addEditorColumn(m_sessionDescs, u"Priority", flashgrids::switchable(new CPriorityUnsignedEditV<OmxSessionDesc>));
    addEditorColumn(m_sessionDescs, u"DiagComm", new CDiagCommRefRefCtrl<OmxSessionDesc>);
    addEditorColumn(m_sessionDescs, u"Session", new CSessionRefRefCtrl<OmxSessionDesc>);
    m_sessionDescs.finishColumnSetup();
    m_sessionDescs.fillFromParent(OmxEcuMemConnectorPtr(m_element.get()));
    m_sessionDescs.setReadOnly(!isWritable());
}

void CEcuMemConnectorDialog::setupFlashClassRefColumns() {
    m_flashClassRefs.SubclassDlgItem(IDC_EMC_FLASHCLASS_REFS, this);
    m_flashClassRefs.init(getDbManager(), u"IDX_FLASHCLASSREF_CTRL", eOmxClass_FlashClass);
    addEditorColumn(m_flashClassRefs, u"FlashClassRef ShortName", new CShortNameStringEdit<OmxFlashClass>, kColSupplied,
                    true);
    addEditorColumn(m_flashClassRefs, u"FlashClassRef LongName", new CContentStringEdit<OmxText>, kColSupplied, true);
    addEditorColumn(m_flashClassRefs, u"FlashClassRef TI", new CTiStringEdit<OmxText>, kColSupplied, true);
    addEditorColumn(m_flashClassRefs, u"FlashClassRef Desc", new CContentStringEdit<OmxDescription>, kColSupplied, true);
    m_flashClassRefs.finishColumnSetup();
    m_flashClassRefs.m_allowCopy = m_flashClassRefs.m_allowCut = m_flashClassRefs.m_allowPaste = false;
    // initPage has not selected a row yet, so the first row is used instead of the current one. If
    // it yields no object, the grid is given a null parent.
    ODBObjectPtr first = m_sessionDescs.getRowObject(0);
    m_flashClassRefs.fillFromParent(OmxSessionDescPtr(first ? first->cast(eOmxClass_SessionDesc) : nullptr));
    m_flashClassRefs.setReadOnly(!isWritable());
}

// The rows are the connector's own IdentDesc objects and show three references each, with no name
// column; copy, cut and paste are switched off here too.
void CEcuMemConnectorDialog::setupIdentDescColumns() {
    m_identDescs.SubclassDlgItem(IDC_EMC_IDENT_DESCS, this);
    m_identDescs.init(getDbManager(), u"IDX_IDENTDESCREF_CTRL", eOmxClass_IdentDesc);
    addEditorColumn(m_identDescs, u"DiagComm", new CDiagCommRefRefCtrl<OmxIdentDesc>);
    addEditorColumn(m_identDescs, u"OutParam", new COutParamIfRefRefCtrl<OmxIdentDesc>);
    addEditorColumn(m_identDescs, u"IdentIf", new CIdentIfRefRefCtrl<OmxIdentDesc>);
    m_identDescs.finishColumnSetup();
    m_identDescs.m_allowCopy = m_identDescs.m_allowCut = m_identDescs.m_allowPaste = false;
    m_identDescs.fillFromParent(OmxEcuMemConnectorPtr(m_element.get()));
    m_identDescs.setReadOnly(!isWritable());
}

// The single way from the selection to the SessionDesc it stands for. The result is null when no
// row is current, the row has no object or the cast fails, so code that dereferences it has to
// test it first.
OmxSessionDescPtr CEcuMemConnectorDialog::currentSessionDesc() const {
    const int row = m_sessionDescs.getCurrentRow();
    ODBObjectPtr current = row >= 0 ? m_sessionDescs.getRowObject(row) : ODBObjectPtr();
    return OmxSessionDescPtr(current ? current->cast(eOmxClass_SessionDesc) : nullptr);
}

// The boxes belong to one SessionDesc at a time, so this has to run again whenever another row
// becomes current; onListSelection sees to that.
void CEcuMemConnectorDialog::bindAudienceBoxes() {
    OmxSessionDescPtr desc = currentSessionDesc();
    if (!desc) return;
    // Each box asks for the AUDIENCE anew; none creates one.
    const auto bind = [&](auto& box) {
        OmxAudiencePtr audience = desc->getAudience();
        box.bindTyped(audience.get(), nullptr, m_readOnly);
    };
    bind(m_isSupplier);
    bind(m_isDevelopment);
    bind(m_isManufacturing);
    bind(m_isAftersales);
    bind(m_isAftermarket);
}

void CEcuMemConnectorDialog::clearFlashClassRefs() {
    // The SessionDesc list is set up before this grid is attached to its window, so a call can
    // come too early; without a window there is nothing to clear.
    if (!m_flashClassRefs.GetSafeHwnd()) return;
    // Editing ends and the selection is dropped before the rows go, so that neither refers to a
    // row that no longer exists.
    m_flashClassRefs.endEdit(true);
    m_flashClassRefs.clearCellSelection();
    m_flashClassRefs.deleteAllRows();
}

// The object only tells whether a SessionDesc was selected; the data comes from
// currentSessionDesc. A caller must therefore set the current row first, as initPage does.
// Selections of other classes leave the references and the boxes alone.
void CEcuMemConnectorDialog::onListSelection(ODBObject* object) {
    if (!m_flashClassRefs.GetSafeHwnd()) return;
    // Comes before the test of the object, so that an empty SessionDesc list also clears the
    // references when the object is null.
    if (m_sessionDescs.GetItemCount() == 0) clearFlashClassRefs();
    if (!object || object->getClassId() != eOmxClass_SessionDesc) return;
    // Clearing first ensures that no reference of the previously selected SessionDesc stays in the
    // grid.
    clearFlashClassRefs();
    m_flashClassRefs.fillFromParent(currentSessionDesc());
    bindAudienceBoxes();
}

void CEcuMemConnectorDialog::showTabControls(int index) {
    // Also protects the array access at the end, which has five entries; an index of -1, a tab
    // control's value for no selection, changes nothing.
    if (index < 0 || index > 4) return;
    // Ends any edit while its grid is still visible, before the grids are hidden.
    endEditing();
    m_layerRefs.ShowWindow(index == 0 ? SW_SHOW : SW_HIDE);
    m_allVariantRefs.ShowWindow(index == 1 ? SW_SHOW : SW_HIDE);
    // Tab 2 is the only one with several controls: both grids, the group frame and its five boxes
    // share this one value.
    const int sessionTab = index == 2 ? SW_SHOW : SW_HIDE;
    m_sessionDescs.ShowWindow(sessionTab);
    m_flashClassRefs.ShowWindow(sessionTab);
    for (UINT id : {IDC_EMC_AUDIENCE_GROUP, IDC_DB_IS_SUPPLIER, IDC_DB_IS_DEVELOPMENT, IDC_DB_IS_MANUFACTURING,
                    IDC_DB_IS_AFTERSALES, IDC_DB_IS_AFTERMARKET})
        if (CWnd* w = GetDlgItem(id)) w->ShowWindow(sessionTab);
    m_flashClasses.ShowWindow(index == 3 ? SW_SHOW : SW_HIDE);
    m_identDescs.ShowWindow(index == 4 ? SW_SHOW : SW_HIDE);
    // The entries must follow the order of the tabs. On tab 2 the focus goes to the SessionDesc
    // list, whose current row determines the rest of that tab.
    CWnd* focused[] = {&m_layerRefs, &m_allVariantRefs, &m_sessionDescs, &m_flashClasses, &m_identDescs};
    focused[index]->SetFocus();
}

// m_flashClassRefs follows the SessionDesc list it depends on, so from there on a position in this
// list is no longer a tab number: m_flashClasses is at 4 here but on tab 3.
std::vector<CEditListControl*> CEcuMemConnectorDialog::pageLists() {
    return {&m_layerRefs, &m_allVariantRefs, &m_sessionDescs, &m_flashClassRefs, &m_flashClasses, &m_identDescs};
}

// Works in three ways: the layer grids ask for an existing layer and add its row by hand, the
// connector's own lists append a new object, and the FlashClass references are reloaded after the
// addition.
void CEcuMemConnectorDialog::newInList(CEditListControl& list) {
    auto* connector = omxCast<OmxEcuMemConnector>(m_element.get());
    if (!connector) return;
    DbManager* manager = getDbManager();
    if (&list == &m_layerRefs) {
        OmxDiagLayerPtr chosen;
        // A cancelled or empty choice ends here, before anything is written.
        if (!callSelectDiagLayer(connector, chosen, manager) || !chosen) return;
        // The row is set only if the connector accepted the reference, which keeps the grid in
        // step with the data.
        if (connector->addLayerRefs(chosen.object())) m_layerRefs.setRowForObject(chosen.object(), 1);
        return;
    }
    if (&list == &m_allVariantRefs) {
        OmxBaseVariantPtr chosen;
        CString shortName;
        if (!callSelectBaseVariant(connector, chosen, shortName, manager) || !chosen) return;
        if (connector->addAllVariantRefs(chosen.object())) m_allVariantRefs.setRowForObject(chosen.object(), 1);
        return;
    }
    if (&list == &m_flashClasses) {
        // The insertion refilled the grid: the new flash class's row is current.
        OmxFlashClassPtr created = connector->appendFlashClasss();
        // The new row is looked up by object, so its place in the refilled grid does not matter;
        // if it is not found, the selection stays as it is.
        const int row = rowOfObject(m_flashClasses, created.object());
        if (row >= 0) m_flashClasses.setCurrentRow(row);
        return;
    }
    if (&list == &m_sessionDescs) {
        connector->appendSessionDescs();
        return;
    }
    if (&list == &m_identDescs) {
        connector->appendIdentDescs();
        return;
    }
    if (&list == &m_flashClassRefs) {
        // These references belong to the current SessionDesc, not to the connector, so without one
        // there is nothing to add to.
        OmxSessionDescPtr desc = currentSessionDesc();
        if (!desc) return;
        OmxFlashClassPtr chosen;
        if (callSelectFlashClass(desc.object(), chosen, manager) && chosen) desc->addFlashClassRefs(chosen.object());
        // Reloads the grid from the SessionDesc instead of adding a row. It also runs after a
        // cancelled choice, where it shows the same references again.
        onListSelection(desc.object());
    }
}

void CEcuMemConnectorDialog::removeRowObject(CEditListControl& list, ODBObject* object) {
    auto* connector = omxCast<OmxEcuMemConnector>(m_element.get());
    if (!connector || !object) return;
    if (&list == &m_layerRefs || &list == &m_allVariantRefs) {
        // Only the reference goes; the layer stays, so the grid drops the row itself.
        const bool layers = &list == &m_layerRefs;
        if (!object->isA(layers ? eOmxClass_DiagLayer : eOmxClass_BaseVariant)) return;
        // References are removed by index, so the object is first turned into one: with layer
        // references A, B, C and object B, the index is 1 and removeLayerRefs(1) is called.
        const int index =
            layers ? indexOfTarget(connector->getLayerRefsCount(), object,
                                   [&](uint32_t i) { return connector->getLayerRefsTarget(i); })
                   : indexOfTarget(connector->getAllVariantRefsCount(), object,
                                   [&](uint32_t i) { return connector->getAllVariantRefsTarget(i); });
        if (index < 0) return;
        const bool removed = layers ? connector->removeLayerRefs(index) : connector->removeAllVariantRefs(index);
        // The grid row is looked up separately, since it need not equal the reference index, and
        // is deleted only after the connector has dropped the reference.
        if (removed)
            if (const int row = rowOfObject(list, object); row >= 0) list.deleteRow(row, true);
        return;
    }
    // This and the next two cases remove the object itself from the connector, not just a
    // reference to it. The class test keeps an object of another kind from reaching the wrong
    // remove method.
    if (&list == &m_flashClasses && object->isA(eOmxClass_FlashClass)) connector->removeFlashClasss(object);
    if (&list == &m_sessionDescs && object->isA(eOmxClass_SessionDesc)) connector->removeSessionDescs(object);
    if (&list == &m_identDescs && object->isA(eOmxClass_IdentDesc)) connector->removeIdentDescs(object);
    if (&list == &m_flashClassRefs && object->isA(eOmxClass_FlashClass)) {
        OmxSessionDescPtr desc = currentSessionDesc();
        if (!desc) return;
        const int index = indexOfTarget(desc->getFlashClassRefsCount(), object,
                                        [&](uint32_t i) { return desc->getFlashClassRefsTarget(i); });
        // After a successful removal the whole grid is reloaded through onListSelection, so no row
        // is deleted by hand as in the layer grids.
        if (index >= 0 && desc->removeFlashClassRefs(index)) onListSelection(desc.object());
    }
}

bool CEcuMemConnectorDialog::selectSubElementByPath(LPCTSTR path) {
    if (!path) return false;
    const CString text(path);
    // Only one flag can be true, in the order IdentDesc, FlashClass, SessionDesc. A path with both
    // "<SessionDesc" and "<FlashClass" therefore opens tab 3, and one with none of the three opens
    // tab 0.
    const bool ident = text.Find(u"<IdentDesc") >= 0;
    const bool flashClass = !ident && text.Find(u"<FlashClass") >= 0;
    const bool sessionDesc = !ident && !flashClass && text.Find(u"<SessionDesc") >= 0;
    // SetCurSel sends no TCN_SELCHANGE, so the tab's controls have to be switched by the explicit
    // call that follows.
    m_tabs.SetCurSel(ident ? 4 : flashClass ? 3 : sessionDesc ? 2 : 0);
    showCurrentTab();
    // For the other tabs, showing the tab is enough and no row is selected.
    if (!sessionDesc) return true;
    // If no row matches, the result is false although the SessionDesc tab is already showing.
    if (!selectRowByPath(path, u"<SessionDesc", m_sessionDescs)) return false;
    // The selected row is now current, so this loads its FlashClass references and audience flags.
    onListSelection(currentSessionDesc().object());
    return true;
}
