/*
 * Shows a request or a response as a grid of its parameters with a detail panel for the selected
 * one. The shared base page lays out the controls, fills the grid and handles selection,
 * insertion, deletion and moves; the request and response pages supply the grid, its kind combo
 * and the fill. A selected row leads to a CParamDlg in the frame below the grid, and the page has
 * to keep grid and panel in step when a parameter disappears. Moves go from the spin control
 * through moveRows to moveParam, which changes the order in the model.
 */
#include "dialogs/services/MessagePages.h"

#include "dialogs/services/resources/page_resource.h"
#include "editors/choice/TypeCombos.h"
#include "hub/DbManager.h"
#include "panels/PanelFunctions.h"
#include "panels/ParamDlg.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"
#include "panels/resources/param_panel_resource.h"
#include "platform/orvadb/kinds.h"
#include "platform/orvadb/meta.h"

IMPLEMENT_DYNAMIC(CMessagePage, CElementPage)
IMPLEMENT_DYNAMIC(CRequestDialog, CMessagePage)
IMPLEMENT_DYNAMIC(CResponseDialog, CMessagePage)

BEGIN_MESSAGE_MAP(CMessagePage, CElementPage)
    ON_NOTIFY(UDN_DELTAPOS, IDC_REQUEST_SPIN, OnDeltaposSpin)
    ON_NOTIFY(UDN_DELTAPOS, IDC_RESPONSE_SPIN, OnDeltaposSpin)
END_MESSAGE_MAP()

namespace {
constexpr DbObjectClass kParam = eOmxClass_Param;
}  // namespace

// Null for any other class, which includes the 0 that the response page passes when it has no
// element.
const char16_t* messagePageTopic(DbObjectClass cls) {
    switch (cls) {
    case eOmxClass_Request: return u"Kelmot.chm::/Html/8E42E63E06E5084CA1863A0C62CC2553.html";
    case eOmxClass_GlobalNegResponse: return u"Kelmot.chm::/Html/9446FEA37D25154B9F6B010D29BD0424.html";
    case eOmxClass_NegResponse: return u"Kelmot.chm::/Html/882CFB3D0792DB4BA3A3B6E0E076D63C.html";
    case eOmxClass_PosResponse: return u"Kelmot.chm::/Html/6E1C3936BD941B46BF818D4420907C4A.html";
    default: return nullptr;
    }
}

CMessagePage::CMessagePage(const PropertyPageArgs& args, DbObjectClass cls, const char16_t* helpTopic)
    : CElementPage(args.element, cls, args.manager, args.readOnly, args.doc, nullptr, helpTopic) {
    linkServicePageResources();
    linkParamPanelResources();
}

// Null while the row panel is absent or is of another type.
CParamDlg* CMessagePage::paramPanel() const { return dynamic_cast<CParamDlg*>(rowPanel()); }

void CMessagePage::initPage() {
    layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::HeightFixed, 0, namingFrameHeight(*this));
    layout.AddItem(IDC_MSG_PDU_GROUP, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_MSG_PDU, 0, AlignKind::StretchKeepRight, 0);
    // The parameter list takes what the height gives or lacks; the parameter's panel below it
    // keeps the height its fields need.
    layout.AddItem(IDC_MSG_PARAMS_GROUP, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_MSG_PARAMS_GROUP, 0, AlignKind::StretchKeepBottom, 0);
    layout.AddItem(IDC_MSG_PARAMS, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_MSG_PARAMS, 0, AlignKind::StretchKeepBottom, 0);
    layout.AddItem(IDC_MSG_PARAM_FRAME, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_MSG_PARAM_FRAME, 0, AlignKind::MoveKeepBottom, 0);
    hostPanel(m_nameFrame, IDC_NAME_FRAME,
              new CSnLnDescSubDlg(m_element.get(), m_readOnly, getDbManager(), true, false, false), IDD_SNLNDESC_SUBDLG);
    // A hook: the request page attaches its PDU edit here, while the response page keeps the empty
    // default.
    initPdu();
    m_paramFrame.SubclassDlgItem(IDC_MSG_PARAM_FRAME, this);
    CEditListControl& g = grid();
    g.SubclassDlgItem(IDC_MSG_PARAMS, this);
    DbManager* manager = getDbManager();
    g.init(manager, gridName(), kParam);
    addParamGridColumns(g, makeKindCombo(), m_readOnly, manager);
    // Only the request page asks for this. The two suspendNotifications calls bracket the first
    // fill, with false before it and true after it; without a manager neither is made.
    const bool hold = holdsFirstFill() && manager;
    if (hold) manager->suspendNotifications(false);
    fillGrid();
    if (hold) manager->suspendNotifications(true);
    // The columns got m_readOnly one by one; this sets the grid as a whole by isWritable.
    g.setReadOnly(!isWritable());
}

// Only direct children of the page's element qualify, so a parameter that belongs to another
// parent opens no panel here.
bool CMessagePage::isPanelRow(ODBObject* object) {
    return object && object->isA(kParam) && object->getParent() == m_element.get();
}

CSubDialog* CMessagePage::makeRowPanel(ODBObject* object) { return new CParamDlg(object, getDbManager(), m_readOnly); }
UINT CMessagePage::rowPanelTemplate() const { return IDD_PARAM; }
// -1 stands for no object.
int CMessagePage::rowPanelKind(ODBObject* object) { return object ? orvadb::getKindValue(object, "Param") : -1; }

void CMessagePage::beforePanelDropped(CSubDialog* panel) {
    if (auto* p = dynamic_cast<CParamDlg*>(panel)) p->hideAllKindControls();
}

// The panel area stays empty after its parameter goes, until another row is chosen: the grid's
// report of its new current row, which that removal makes, is no choice. Views hear of the
// removal in no fixed order, so both orders are met here.
void CMessagePage::onObjectDeleted(ODBObject* object) {
    // Read before the base handler runs, because that may drop the panel, after which
    // rowPanelObject could no longer tell whether this object was the one shown.
    const bool shown = object && rowPanelObject() == object;
    CElementPage::onObjectDeleted(object);
    if (!shown || !grid().GetSafeHwnd()) return;
    // The grid has not heard yet: its row goes now, without the report.
    for (int row = grid().GetItemCount() - 1; row >= 0; --row)
        if (grid().getRowObject(row).get() == object) {
            // Selection and cell edit end before the row goes, so neither outlives it. The loop
            // runs from the last row up, so a removal shifts only rows that were already checked.
            grid().clearCellSelection();
            grid().endEdit(false);
            grid().deleteRow(row, false);
        }
}

void CMessagePage::onListSelection(ODBObject* object) {
    // The grid heard first: the shown parameter is gone already.
    if (ODBObject* shown = rowPanelObject(); shown && !shown->isAttached()) {
        // Returns without the base call, which would treat the grid's new current row as a choice.
        dropRowPanel();
        layout.AlignItems(this);
        return;
    }
    CElementPage::onListSelection(object);
}

void CMessagePage::newInList(CEditListControl& list) {
    // The typed append names the parameter as every new element is named ("ParamCodedConst_4"); it is
    // of a kind, as ODX requires of every parameter: the first the grid offers.
    const DbObjectClass cls = newRowKindClass(list);
    // The typed pointers serve as the class test: the one that fits the element does the append.
    // If neither fits, param stays null and no panel opens.
    ODBObjectPtr param;
    if (OmxRequestPtr request{m_element})
        param = ODBObjectPtr(request->appendParams(cls));
    else if (OmxResponsePtr response{m_element})
        param = ODBObjectPtr(response->appendParams(cls));
    if (param) showRowPanel(param.get());
    list.SetFocus();
}

// Removes only a direct child of this element; any other object is ignored.
void CMessagePage::removeRowObject(CEditListControl&, ODBObject* object) {
    if (object && object->getParent() == m_element.get()) orvadb::removeObject(object);
}

// Returns the row's index after the move: the new one on success, the old one if the parameter is
// at the end already or the move fails, and -1 if the index doesn't exist. With 3 parameters,
// index 1 moved up gives 0, and index 2 moved down stays 2.
int CMessagePage::moveParam(uint32_t index, bool down) {
    const orvadb::MemberMeta* m = m_element ? m_element->getClassMeta()->member("Params") : nullptr;
    const uint32_t count = m ? orvadb::getItemCount(m_element.get(), m) : 0;
    if (index >= count) return -1;
    // For index 0 moved up this wraps to the largest uint32_t; the next test returns before the
    // value is used.
    const uint32_t to = down ? index + 1 : index - 1;
    if ((down && to >= count) || (!down && index == 0)) return static_cast<int>(index);
    return orvadb::moveItem(m_element.get(), m, index, to) ? static_cast<int>(to) : static_cast<int>(index);
}

LRESULT CMessagePage::moveSelectedParam(int step) {
    // The first callback moves a row up, the second moves it down.
    return moveRows(grid(), step, [this](uint32_t i) { return moveParam(i, false); },
                    [this](uint32_t i) { return moveParam(i, true); });
}

void CMessagePage::OnDeltaposSpin(NMHDR* nmhdr, LRESULT* result) {
    const auto* ud = reinterpret_cast<NMUPDOWN*>(nmhdr);
    // Only a delta of exactly 1 moves towards the end; every other value moves towards the start.
    moveSelectedParam(ud && ud->iDelta == 1 ? 1 : -1);
    if (result) *result = 0;
}

bool CMessagePage::selectSubElementByPath(LPCTSTR path) { return selectRowByPath(path, u"Param", grid()); }

CRequestDialog::CRequestDialog(const PropertyPageArgs& args) : CMessagePage(args, eOmxClass_Request, messagePageTopic(eOmxClass_Request)) {}

void CRequestDialog::initPdu() {
    m_pdu.SubclassDlgItem(IDC_MSG_PDU, this);
    m_pdu.bind(m_element.get(), nullptr);
    if (m_readOnly) m_pdu.makeReadOnly();
}
CWnd* CRequestDialog::makeKindCombo() { return new COmxHandmadeRequestParamTypeCombo; }
// The element is wrapped as a request here, as the grid's rows come from a typed parent.
void CRequestDialog::fillGrid() { m_params.fillFromParent(OmxRequestPtr(m_element.get())); }

CResponseDialog::CResponseDialog(const PropertyPageArgs& args)
    : CMessagePage(args, eOmxClass_Response, messagePageTopic(args.element ? args.element->getClassId() : 0)) {}

// Only a positive response gets the first combo. Both negative kinds, and a page without an
// element, get the second.
CWnd* CResponseDialog::makeKindCombo() {
    if (m_element && m_element->getClassId() == eOmxClass_PosResponse) return new COmxParamTypeComboWithoutTableEntry;
    return new COmxNegResponseParamTypeCombo;
}
void CResponseDialog::fillGrid() { m_params.fillFromParent(OmxResponsePtr(m_element.get())); }
