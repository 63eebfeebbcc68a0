/*
 * Shows and edits one physical vehicle link: its names and type, the connector pins it refers to,
 * and its comparam references on two tabs. initPage fills connectors, pins and check marks in that
 * order, because each step reads the one before. A user's tick passes from OnItemchangedPinList to
 * writePinOfRow, which changes the link in a model operation, commits it and sets the marks again
 * from the model. Changes made elsewhere come in through onObjectChanged and onReload. Combo
 * entries and pin rows own counted references through their item data, and m_updating stops the
 * page from answering its own changes.
 */
#include "dialogs/layers/PhysVehicleLinkDialog.h"

#include "dialogs/layers/ComparamFields.h"
#include "dialogs/layers/resources/vehicle_resource.h"
#include "hub/DbManager.h"
#include "hub/ModelOperation.h"
#include "panels/SnLnDescSubDlg.h"
#include "platform/orvadb/meta.h"
#include "panels/resources/panel_resource.h"

IMPLEMENT_DYNAMIC(CPhysVehicleLinkDialog, CLinkComparamRefsPage)

BEGIN_MESSAGE_MAP(CPhysVehicleLinkDialog, CLinkComparamRefsPage)
    ON_NOTIFY(TCN_SELCHANGE, IDC_PVL_TABS, OnSelchangeTab)
    ON_CBN_SELCHANGE(IDC_PVL_CONNECTOR, OnSelchangeConnector)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_PVL_PINS, OnItemchangedPinList)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
constexpr DbObjectClass kPhysicalVehicleLink = eOmxClass_PhysicalVehicleLink;

// The element an entry's or a row's item data holds a counted reference to.
ODBObject* recordObject(DWORD_PTR data) {
    // Gives a borrowed pointer: the record keeps its reference, so the result must not be relied
    // on once the record is freed, unless something else holds the object. Item data of 0 yields
    // null.
    auto* record = reinterpret_cast<ODBObjectPtr*>(data);
    return record ? record->get() : nullptr;
}
// Each record made here must reach freeRecord exactly once. The controls know nothing of the
// ownership, so emptying one without freeing its records first would leak the references.
DWORD_PTR newRecord(ODBObject* object) { return reinterpret_cast<DWORD_PTR>(new ODBObjectPtr(object)); }
void freeRecord(DWORD_PTR data) { delete reinterpret_cast<ODBObjectPtr*>(data); }

// Raises a flag for one scope and puts back the value it had, not plain false. Nested use
// therefore works: an inner guard finds true and restores true, and only the outer one brings the
// flag back to false, also when the scope is left by an exception.
struct UpdatingFlag {
    bool& flag;
    bool was;
    explicit UpdatingFlag(bool& f) : flag(f), was(f) { flag = true; }
    ~UpdatingFlag() { flag = was; }
};
}  // namespace

CPhysVehicleLinkDialog::CPhysVehicleLinkDialog(const PropertyPageArgs& args)
    : CLinkComparamRefsPage(args.element, kPhysicalVehicleLink, args.manager, args.readOnly, args.doc,
                            u"LinkComparamRefInfo", u"Kelmot.chm::/Html/4B6CF3CE2AD9BB46AC3E9C5F66FBC91E.html") {
    linkVehiclePageResources();
    linkPanelResources();
    m_attachFirst = true;
}

CPhysVehicleLinkDialog::~CPhysVehicleLinkDialog() {
    // After OnDestroy these calls find either no window or an emptied control, so no record is
    // freed twice.
    freePinRecords();
    freeConnectorRecords();
}

// The records go while the controls that hold them still stand; the destructor comes after them.
void CPhysVehicleLinkDialog::OnDestroy() {
    freePinRecords();
    freeConnectorRecords();
    CLinkComparamRefsPage::OnDestroy();
}

UINT CPhysVehicleLinkDialog::tabId() const { return IDC_PVL_TABS; }

void CPhysVehicleLinkDialog::addLayoutRules() {
    // The rules form a chain from top to bottom: naming frame, type group, connector group, tabs,
    // then the grids. Moving or resizing one control shifts those anchored to it. Both grids start
    // at the lower edge of the tabs and overlap, which works because showTabControls shows one at
    // a time; the complex grid leaves room at its right for the value frame.
    addNamingFrameRules(layout, *this, IDC_VEHICLE_NAMING_FRAME);
    layout.AddItem(IDC_PVL_TYPE_GROUP, IDC_VEHICLE_NAMING_FRAME, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_PVL_TYPE_GROUP, IDC_VEHICLE_NAMING_FRAME, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_PVL_TYPE_GROUP, 0, AlignKind::WidthPercent, 35, -16);
    layout.AddItem(IDC_PVL_TYPE_GROUP, 0, AlignKind::HeightFixed, 0, 52);
    addFieldInGroupRules(layout, IDC_PVL_TYPE, IDC_PVL_TYPE_GROUP, false);
    // The connector group takes 30 per cent of the page's height.
    layout.AddItem(IDC_PVL_CONNECTOR_GROUP, IDC_PVL_TYPE_GROUP, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_PVL_CONNECTOR_GROUP, 0, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_PVL_CONNECTOR_GROUP, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_PVL_CONNECTOR_GROUP, 0, AlignKind::HeightPercent, 30, 0);
    layout.AddItem(IDC_PVL_CONNECTOR, IDC_PVL_CONNECTOR_GROUP, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_PVL_CONNECTOR, IDC_PVL_CONNECTOR_GROUP, AlignKind::TopAtTop, 20);
    layout.AddItem(IDC_PVL_CONNECTOR, 0, AlignKind::WidthPercent, 35, -16);
    layout.AddItem(IDC_PVL_PINS, IDC_PVL_CONNECTOR, AlignKind::LeftAtRight, 8);
    layout.AddItem(IDC_PVL_PINS, IDC_PVL_CONNECTOR, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_PVL_PINS, IDC_PVL_CONNECTOR_GROUP, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_PVL_PINS, IDC_PVL_CONNECTOR_GROUP, AlignKind::BottomAtBottom, -8);
    layout.AddItem(IDC_PVL_TABS, IDC_PVL_CONNECTOR_GROUP, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_PVL_TABS, IDC_PVL_CONNECTOR_GROUP, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_PVL_TABS, IDC_PVL_CONNECTOR_GROUP, AlignKind::WidthOf, 0);
    layout.AddItem(IDC_PVL_COMPARAMS, IDC_PVL_TABS, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_PVL_COMPARAMS, IDC_PVL_TABS, AlignKind::TopAtBottom, 0);
    layout.AddItem(IDC_PVL_COMPARAMS, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_PVL_COMPARAMS, 0, AlignKind::BottomAtBottom, -8);
    layout.AddItem(IDC_PVL_COMPLEX_COMPARAMS, IDC_PVL_TABS, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_PVL_COMPLEX_COMPARAMS, IDC_PVL_TABS, AlignKind::TopAtBottom, 0);
    layout.AddItem(IDC_PVL_COMPLEX_COMPARAMS, 0, AlignKind::WidthPercent, 60, 0);
    layout.AddItem(IDC_PVL_COMPLEX_COMPARAMS, 0, AlignKind::BottomAtBottom, -8);
    layout.AddItem(IDC_PVL_VALUE_FRAME, IDC_PVL_COMPLEX_COMPARAMS, AlignKind::LeftAtRight, 8);
    layout.AddItem(IDC_PVL_VALUE_FRAME, IDC_PVL_COMPLEX_COMPARAMS, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_PVL_VALUE_FRAME, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_PVL_VALUE_FRAME, 0, AlignKind::BottomAtBottom, -8);
}

void CPhysVehicleLinkDialog::initPage() {
    OmxPhysicalVehicleLink* l = link();
    // The connectors come from the link's parent. Without a link the parent stays null, and
    // fillConnectorList then leaves the combo empty.
    m_vehicleInformation = OmxVehicleInformationPtr(l ? m_element->getParent() : nullptr);
    addLayoutRules();
    DbManager* manager = getDbManager();
    hostPanel(m_snLnDescFrame, IDC_VEHICLE_NAMING_FRAME,
              new CSnLnDescSubDlg(m_element.get(), m_readOnly, manager, true, false, false), IDD_SNLNDESC_SUBDLG);
    m_typeCombo.SubclassDlgItem(IDC_PVL_TYPE, this);
    m_typeCombo.bindTyped(l, nullptr, m_readOnly);
    m_valueFrame.SubclassDlgItem(IDC_PVL_VALUE_FRAME, this);

    m_connectorCombo.SubclassDlgItem(IDC_PVL_CONNECTOR, this);
    m_pinList.SubclassDlgItem(IDC_PVL_PINS, this);
    // The check box style has to be on before updatePinChecks sets marks, since the marks are the
    // state images this style brings.
    m_pinList.SetExtendedStyle(m_pinList.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    m_pinList.InsertColumn(0, u"Pin");
    m_pinList.SetColumnWidth(0, 300);
    // Order matters: the selection needs the filled combo, the pin list needs the selected
    // connector, and the marks need the rows.
    fillConnectorList();
    selectLinkConnector();
    m_connectorCombo.EnableWindow(isWritable());
    fillPinList();
    updatePinChecks();
    m_pinList.EnableWindow(isWritable());

    m_comparamRefGrid.SubclassDlgItem(IDC_PVL_COMPARAMS, this);
    m_complexComparamRefGrid.SubclassDlgItem(IDC_PVL_COMPLEX_COMPARAMS, this);
    // The fill callbacks below capture this local by reference, so they may run only while
    // initPage does.
    const OmxPhysicalVehicleLinkPtr self(m_element.get());
    setupComparamRefsList(m_comparamRefGrid, u"IDX_LINK_COMPARAMREFSPHVL_CTRL_1", false,
                          [&] { m_comparamRefGrid.fillFromParent(self); });
    setupComparamRefsList(m_complexComparamRefGrid, u"IDX_LINK_COMPLEXCOMPARAMREFSPHVL_CTRL_1", true,
                          [&] { m_complexComparamRefGrid.fillFromParent(self); });
    m_comparamRefGrid.m_singleSelection = m_complexComparamRefGrid.m_singleSelection = true;
    m_tabs.SubclassDlgItem(IDC_PVL_TABS, this);
    // The tab order must match showTabControls, which takes index 0 for the simple references and
    // 1 for the complex ones.
    insertTabs({u"LinkComparamRef", u"LinkComplexComparamRef"});
}

void CPhysVehicleLinkDialog::showTabControls(int index) {
    // An open cell editor is closed before its grid can be hidden.
    endEditing();
    if (index > 1) return;
    auto show = [](CWnd& w, bool on) {
        // The window test lets this run before initPage has attached the controls.
        if (w.GetSafeHwnd()) w.ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    show(m_comparamRefGrid, index == 0);
    show(m_complexComparamRefGrid, index == 1);
    show(m_valueFrame, index == 1);
    // The grids are of different types, so the cast gives the conditional expression their common
    // base.
    CEditListControl& shown = index == 0 ? static_cast<CEditListControl&>(m_comparamRefGrid) : m_complexComparamRefGrid;
    if (shown.GetSafeHwnd()) shown.SetFocus();
}

OmxLinkComparamRefPtr CPhysVehicleLinkDialog::appendLinkComparamRef() {
    OmxPhysicalVehicleLink* l = link();
    return l ? l->appendLinkComparamRefs() : OmxLinkComparamRefPtr();
}

void CPhysVehicleLinkDialog::removeLinkComparamRef(ODBObject* reference) {
    if (OmxPhysicalVehicleLink* l = link()) l->removeLinkComparamRefs(reference);
}

// ---------------------------------------------------------------- connectors and pins

ODBObject* CPhysVehicleLinkDialog::selectedConnector() const {
    // Null in three cases: the combo has no window yet, nothing is selected, or the entry carries
    // no record.
    const int at = m_connectorCombo.GetSafeHwnd() ? m_connectorCombo.GetCurSel() : -1;
    return at >= 0 ? recordObject(m_connectorCombo.GetItemData(at)) : nullptr;
}

ODBObject* CPhysVehicleLinkDialog::pinOfRow(int row) const {
    // Rows of unresolved references must be sorted out before the item data is read, because it is
    // not a record made by newRecord. With three connector pins and one unresolved reference below
    // them, rows 0 to 2 give pins and row 3 gives null.
    if (row < 0 || row >= m_pinList.GetItemCount() || m_unresolvedPins.of(m_pinList, row)) return nullptr;
    return recordObject(m_pinList.GetItemData(row));
}

bool CPhysVehicleLinkDialog::usesPin(ODBObject* pin) const {
    OmxPhysicalVehicleLink* l = link();
    // The null test on pin is needed: an unresolved reference has a null target too and would
    // otherwise count as a match.
    if (!l || !pin) return false;
    for (uint32_t i = 0; i < l->getVehicleConnectorPinRefsCount(); ++i)
        if (l->getVehicleConnectorPinRefsTarget(i).get() == pin) return true;
    return false;
}

std::vector<ODBObjectPtr> CPhysVehicleLinkDialog::linkPinRefs() const {
    // Keeps the link's order, repeated references, and null entries for unresolved ones.
    // onObjectChanged compares such lists whole, so a mere change of order counts as a change.
    std::vector<ODBObjectPtr> pins;
    if (OmxPhysicalVehicleLink* l = link())
        for (uint32_t i = 0; i < l->getVehicleConnectorPinRefsCount(); ++i)
            pins.push_back(l->getVehicleConnectorPinRefsTarget(i));
    return pins;
}

void CPhysVehicleLinkDialog::freeConnectorRecords() {
    if (!m_connectorCombo.GetSafeHwnd()) return;
    // The records go first, because ResetContent discards the item data that leads to them.
    for (int i = 0; i < m_connectorCombo.GetCount(); ++i) freeRecord(m_connectorCombo.GetItemData(i));
    m_connectorCombo.ResetContent();
}

void CPhysVehicleLinkDialog::freePinRecords() {
    if (!m_pinList.GetSafeHwnd()) return;
    // Deleting rows can send item notifications, which must not be taken for the user's ticks.
    UpdatingFlag updating(m_updating);
    // The unresolved rows are told apart by m_unresolvedPins, so it is cleared only after this
    // loop has asked it about each row.
    for (int i = 0; i < m_pinList.GetItemCount(); ++i)
        if (!m_unresolvedPins.of(m_pinList, i)) freeRecord(m_pinList.GetItemData(i));
    m_pinList.DeleteAllItems();
    m_unresolvedPins.clear();
}

void CPhysVehicleLinkDialog::fillConnectorList() {
    freeConnectorRecords();
    if (!m_vehicleInformation) return;
    for (uint32_t i = 0; i < m_vehicleInformation->getVehicleConnectorsCount(); ++i) {
        OmxVehicleConnectorPtr connector = m_vehicleInformation->getVehicleConnectors(i);
        if (!connector) continue;
        // The record goes to the index AddString returns, as a sorted combo may put the entry
        // anywhere, not just at the end.
        const int at = m_connectorCombo.AddString(CString(connector->getShortName()));
        if (at >= 0) m_connectorCombo.SetItemData(at, newRecord(connector.object()));
    }
}

void CPhysVehicleLinkDialog::selectLinkConnector() {
    // Example: connector 0 has pins A and B, connector 1 has C and D. A link using only C selects
    // entry 1; one using B and C selects entry 0, the first match. SetCurSel sends no selection
    // message, so the caller has to refill the pin list itself.
    UpdatingFlag updating(m_updating);
    for (int entry = 0; entry < m_connectorCombo.GetCount(); ++entry) {
        auto* connector = omxCast<OmxVehicleConnector>(recordObject(m_connectorCombo.GetItemData(entry)));
        if (!connector) continue;
        for (uint32_t p = 0; p < connector->getVehicleConnectorPinsCount(); ++p)
            if (usesPin(connector->getVehicleConnectorPins(p).object())) {
                m_connectorCombo.SetCurSel(entry);
                return;
            }
    }
    // With no match the first entry is taken, and -1 clears the selection of an empty combo.
    m_connectorCombo.SetCurSel(m_connectorCombo.GetCount() > 0 ? 0 : -1);
}

void CPhysVehicleLinkDialog::fillPinList() {
    // Leaves the new rows without their proper marks, so each caller runs updatePinChecks
    // afterwards. With no connector selected, only the unresolved references are listed.
    freePinRecords();
    auto* connector = omxCast<OmxVehicleConnector>(selectedConnector());
    // In a list with check boxes, inserting a row also changes its state image, from none to
    // unticked. Without the flag this would look like a click and reach writePinOfRow.
    UpdatingFlag updating(m_updating);
    for (uint32_t p = 0; connector && p < connector->getVehicleConnectorPinsCount(); ++p) {
        OmxVehicleConnectorPinPtr pin = connector->getVehicleConnectorPins(p);
        if (!pin) continue;
        const int row = m_pinList.InsertItem(m_pinList.GetItemCount(), CString(pin->getShortName()));
        if (row >= 0) m_pinList.SetItemData(row, newRecord(pin.object()));
    }
    // A pin reference that resolves to nothing belongs to no connector: shown with every one.
    if (OmxPhysicalVehicleLink* l = link())
        for (uint32_t i = 0; i < l->getVehicleConnectorPinRefsCount(); ++i)
            if (!l->getVehicleConnectorPinRefsTarget(i))
                m_unresolvedPins.add(m_pinList, orvadb::getReferenceAt(l, l->getClassMeta()->member("VehicleConnectorPinRefs"), i));
}

void CPhysVehicleLinkDialog::updatePinChecks() {
    // SetCheck sends the same notification as a click; the flag keeps it from being written back
    // to the link.
    UpdatingFlag updating(m_updating);
    for (int row = 0; row < m_pinList.GetItemCount(); ++row)
        m_pinList.SetCheck(row, m_unresolvedPins.of(m_pinList, row) || usesPin(pinOfRow(row)));
    // Remembers what the marks now stand for, so that onObjectChanged can tell a change of the pin
    // references from any other change of the link.
    m_pinRefsShown = linkPinRefs();
}

void CPhysVehicleLinkDialog::OnSelchangeConnector() {
    // Only another connector's pins come into view; the link's references stay as they are.
    fillPinList();
    updatePinChecks();
}

void CPhysVehicleLinkDialog::OnItemchangedPinList(NMHDR* header, LRESULT* result) {
    if (result) *result = 0;
    const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
    // The state image sits in the bits of LVIS_STATEIMAGEMASK, 0xF000. Ticking goes from 0x1000 to
    // 0x2000, which differ by 0x3000 within the mask, so it is written. Gaining the focus goes
    // from 0x1000 to 0x1001, which differ only outside the mask, so it is ignored.
    if (m_updating || !change || !(change->uChanged & LVIF_STATE)) return;
    // Selection and focus changes write nothing; only a changed check mark does.
    if (((change->uOldState ^ change->uNewState) & LVIS_STATEIMAGEMASK) == 0) return;
    writePinOfRow(change->iItem);
}

void CPhysVehicleLinkDialog::writePinOfRow(int row) {
    OmxPhysicalVehicleLink* l = link();
    // Unresolved references come first, since pinOfRow gives null for their rows. They can only be
    // removed: there is no pin object from which the reference could be added again.
    if (ODBReference* holder = m_unresolvedPins.of(m_pinList, row)) {
        // Unticked, a reference to nothing goes, and its row with it.
        if (l && isWritable() && !m_pinList.GetCheck(row)) {
            bool written = false;
            {
                // The flag covers just the removal, so that onObjectChanged does not rebuild the
                // list while holder is in use.
                UpdatingFlag updating(m_updating);
                written = runModelOperation([&] { requireWritten(m_manager, removeFromReferenceList(holder)); });
            }
            if (written) {
                commitStep();
                // The row is gone from the model, so the list is rebuilt and the remaining
                // unresolved references are looked up at their new indexes.
                fillPinList();
            }
        }
        updatePinChecks();
        return;
    }
    ODBObject* pin = pinOfRow(row);
    if (l && pin && isWritable()) {
        const bool checked = m_pinList.GetCheck(row) != FALSE;
        // pin is borrowed from the row's record. A refill by onObjectChanged during the operation
        // would free that record, so the flag holds it off until the step is committed.
        UpdatingFlag updating(m_updating);
        const bool written = runModelOperation([&] {
            // A tick on a pin already in use adds nothing, which avoids a second reference to it.
            if (checked && !usesPin(pin)) {
                l->addVehicleConnectorPinRefs(pin);
                return;
            }
            if (checked) return;
            // Runs backwards because a removal moves later references down. With P, P, Q and pin
            // P, index 2 is kept, then 1 and 0 are removed, leaving Q; a forward loop would skip
            // the second P. Counting i down to 1 and using i - 1 also keeps the unsigned index
            // from wrapping below zero.
            for (uint32_t i = l->getVehicleConnectorPinRefsCount(); i > 0; --i)
                if (l->getVehicleConnectorPinRefsTarget(i - 1).get() == pin) l->removeVehicleConnectorPinRefs(i - 1);
        });
        if (written) commitStep();
    }
    // The marks show what the model holds, also after a refused write.
    updatePinChecks();
}

void CPhysVehicleLinkDialog::onObjectChanged(ODBObject* object) {
    CLinkComparamRefsPage::onObjectChanged(object);
    // The page's own writes are skipped here, as writePinOfRow sets the marks itself when it is
    // done.
    if (m_updating || !object || object != m_element.get() || !m_pinList.GetSafeHwnd()) return;
    // Only a changed set of references moves the view to another connector; after an edit of the
    // name, say, the connector in view stays.
    if (linkPinRefs() != m_pinRefsShown) {
        selectLinkConnector();
        fillPinList();
    }
    updatePinChecks();
}

void CPhysVehicleLinkDialog::onReload() {
    CLinkComparamRefsPage::onReload();
    if (!m_pinList.GetSafeHwnd()) return;
    // Undo and redo may have brought back references to pins of another connector.
    if (!selectedConnector() || m_pinList.GetItemCount() == 0) selectLinkConnector();
    fillPinList();
    updatePinChecks();
}
