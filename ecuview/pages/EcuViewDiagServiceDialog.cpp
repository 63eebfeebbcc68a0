/*
 * Shows one diagnostic service: its names and audience flags at the top, its request's parameters
 * below, and its responses on tabs with the parameters of one of them. The page's setUp creates a
 * request panel and a response panel, each of which edits its parameter list through commands, a
 * spin control and a wizard. A panel without an element creates one when the first parameter is
 * added and links it to the service. After a wizard the panel calls back to the page, whose
 * showServiceParts brings request, caption and tabs up to date.
 */
#include "ecuview/pages/EcuViewDiagServiceDialog.h"

#include <algorithm>

#include "appconfig/profilenames.h"
#include "ecuview/pages/EcuViewPageCommands.h"
#include "ecuview/resources/page_resource.h"
#include "editors/choice/TypeCombos.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/numeric/ParamBitLengthUnsignedEdit.h"
#include "editors/typed/TypedValue.h"
#include "navigators/WizardBitmap.h"
#include "hub/DbManager.h"
#include "panels/PanelFunctions.h"
#include "panels/PanelListColumns.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"
#include "platform/pavlet/jqvicons.h"
#include "platform/pellacor/WizardBracket.h"
#include "platform/pellacor/wizard.h"
#include "platform/win32/commctrl.h"

using namespace kelmot::ecupages;

IMPLEMENT_DYNAMIC(CEcuViewParamListControl, CEditListControl)
IMPLEMENT_DYNAMIC(CEcuViewRequestParamControl, CEcuViewParamListControl)
IMPLEMENT_DYNAMIC(CEcuViewResponseParamControl, CEcuViewParamListControl)
IMPLEMENT_DYNAMIC(CEcuViewMessageSubDlg, CSubDialog)
IMPLEMENT_DYNAMIC(CEcuViewRequestSubDlg, CEcuViewMessageSubDlg)
IMPLEMENT_DYNAMIC(CEcuViewResponseSubDlg, CEcuViewMessageSubDlg)
IMPLEMENT_DYNAMIC(CEcuViewDiagServiceDialog, CEcuViewTaskPage)

namespace servicepage {
constexpr const char16_t* kPanelHelp = u"Kelmot.chm::/Html/F581A33A64F4034EA85B8526185C4730.html";
constexpr UINT kListPopupMenu = 311;

// The request's or response's parameter list, whichever the element is.
template <class F>
void withParams(ODBObject* element, const F& f) {
    // The conversion doubles as the type test. For null or another class f is not called, so
    // whatever a caller's lambda should have set keeps its initial value; onNewCommand relies on
    // that when it tests param for null.
    if (OmxRequestPtr request{ODBObjectPtr(element)}) f(request);
    else if (OmxResponsePtr response{ODBObjectPtr(element)}) f(response);
}

// The request must not be null. A long name with content wins; otherwise the short name is shown
// with a mark that says the long name is missing.
CString requestName(OmxRequest* request) {
    auto longName = request->getLongName();
    if (longName && longName->hasContent()) return CString(longName->getContent());
    return CString(request->getShortName()) + kelmot::names::NoLongNameMark;
}
}  // namespace servicepage

using namespace servicepage;

// ---- parameter lists

CEcuViewParamListControl::~CEcuViewParamListControl() { m_element = ODBObjectPtr(); }

// Rows are only added here, in parameter order. A list that already has rows must be emptied
// first, as onReload and onSubPageObject do, or the old rows would stay above the new ones.
void CEcuViewParamListControl::fill(ODBObjectPtr element) {
    m_element = element;
    withParams(m_element.get(), [this](const auto& owner) {
        for (uint32_t i = 0; i < owner->getParamsCount(); ++i)
            if (auto param = owner->getParams(i)) setRowForObject(param.object(), 1, nullptr, true);
    });
}

void CEcuViewParamListControl::onObjectInserted(ODBObject* object) {
    // A parameter of the shown request, or of the shown response when it is a positive one; the
    // other responses' lists take theirs at the next fill.
    ODBObject* parent = object ? object->getParent() : nullptr;
    // Only a direct child of the shown element becomes a row; a parameter whose parent is another
    // element is passed over.
    if (!parent || !m_element || !object->isA(eOmxClass_Param) || parent != m_element.get()) return;
    if (parent->getClassId() != insertingClass()) return;
    addInsertedRow(object);
}

void CEcuViewParamListControl::onReload() {
    // Counting down keeps the indexes of the rows still to be deleted valid. The element itself is
    // kept and read again by the fill.
    for (int r = GetItemCount() - 1; r >= 0; --r) deleteRow(r, false);
    fill(m_element);
}

// ---- request and response panels

BEGIN_MESSAGE_MAP(CEcuViewMessageSubDlg, CSubDialog)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CEcuViewMessageSubDlg::CEcuViewMessageSubDlg(bool request, ODBObject* element, ODBObject* service, DbManager* manager,
                                             bool readOnly)
    : m_request(request),
      m_element(element && element->isA(request ? eOmxClass_Request : eOmxClass_Response) ? element : nullptr),
      m_service(ODBObjectPtr(service)),
      m_panelManager(manager),
      m_list(request ? static_cast<CEcuViewParamListControl*>(&m_requestList) : &m_responseList) {
    linkEcuViewPageResources();
    // The constructor's parameter hides the member of the same name, so without this-> the member
    // would not be set.
    this->readOnly = readOnly;
}

CEcuViewMessageSubDlg::~CEcuViewMessageSubDlg() { destroyView(); }

void CEcuViewMessageSubDlg::fillList() {
    // The panel's own fill: the views hear nothing of it.
    if (m_panelManager) m_panelManager->suspendNotifications(false);
    m_list->fill(m_element);
    // Every path after the call with false has to come through here; a return in between would
    // leave the manager's notifications suspended.
    if (m_panelManager) m_panelManager->suspendNotifications(true);
    if (m_element && m_list->GetItemCount() > 0) m_list->setCurrentRow(0);
}

BOOL CEcuViewMessageSubDlg::OnInitDialog() {
    CSubDialog::OnInitDialog();
    if (!getDbManager() && m_panelManager) setDbManager(m_panelManager);
    // A read-only manager overrides what the creator asked for. This comes first because the list,
    // the spin control and the PDU field take their state from the flag further down.
    if (m_panelManager && m_panelManager->isReadOnly()) readOnly = true;
    const UINT listId = m_request ? IDC_EV_REQUEST_PARAMS : IDC_EV_RESPONSE_PARAMS;
    const UINT spinId = m_request ? IDC_EV_REQUEST_SPIN : IDC_EV_RESPONSE_SPIN;
    layout.AddItem(listId, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(listId, 0, AlignKind::StretchKeepBottom, 0);
    layout.AddItem(spinId, 0, AlignKind::MoveKeepRight, 0);
    if (m_request) layout.AddItem(IDC_EV_PDU, 0, AlignKind::StretchKeepRight, 0);
    m_list->SubclassDlgItem(listId, this);
    m_list->init(m_panelManager, m_request ? u"IDX_ECUVIEW_REQUEST_PARAMS_CTRL" : u"IDX_ECUVIEW_RESPONSE_PARAMS_CTRL", eOmxClass_Param);
    std::vector<CEcuViewTaskPage::Column> columns;
    columns.push_back({0, u"Name", new CSnLnStringEdit<OmxParam>});
    if (m_request) {
        // As in every numeric field, a "0x" typed switches to hexadecimal; the value is stored decimal.
        auto* value = new CValueAnyValueEdit<OmxParam>;
        value->unsignedChild.SetPresentationHandling(true, e_JQVDec);
        columns.push_back({1, u"Value", value});
    }
    // The response has no Value column, so its later columns move up by one: a request has BytePos
    // 2, BitPos 3, Length 4 and ParamType 5, a response 1, 2, 3 and 4.
    const int next = m_request ? 2 : 1;
    columns.push_back({next, u"Start BytePos", new CBytePositionUnsignedEditV<OmxParam>, false, false, false, false, kColSupplied, 1});
    columns.push_back({next + 1, u"Start BitPos", new CBitPositionUnsignedEditV<OmxParam>, false, false, false, false, kColSupplied, 1});
    columns.push_back({next + 2, u"Length [Bit]", new CParamBitLengthUnsignedEdit, true, true, false, false, kColSupplied, 1});
    columns.push_back({next + 3, u"ParamType", new COmxHandmadeRequestParamTypeCombo, true, true});
    CEcuViewTaskPage::addColumns(*m_list, columns);
    // The rows stand in parameter order, and the spin control changes that order in the database.
    // Sorting by a column would break the match between row and parameter index.
    m_list->setSortDisabled(true);
    fillList();
    m_list->setReadOnly(readOnly);
    if (CWnd* spin = GetDlgItem(spinId)) spin->EnableWindow(!readOnly && m_element);
    bindPdu();
    layout.InitItems(this);
    layout.AlignItems(this);
    return TRUE;
}

// May be called again at any time, as wizardEnded does: the control is subclassed once, bound
// again only when the request is another one, for example one that ensureElement has just made,
// and refreshed on each call. Without a request nothing is bound yet.
void CEcuViewMessageSubDlg::bindPdu() {
    if (!m_request || !m_element) return;
    if (!m_pdu.GetSafeHwnd()) {
        m_pdu.SubclassDlgItem(IDC_EV_PDU, this);
        m_pdu.attachToDbManager(&m_pdu);
    }
    if (m_pdu.boundObject != omxCast<OmxRequest>(m_element.get())) m_pdu.bind(m_element.get(), nullptr);
    if (readOnly) m_pdu.SetReadOnly(TRUE);
    m_pdu.refresh();
}

// Runs after the wizard whether it was finished or cancelled. The panel may have gained its
// element only now, so the spin control and the PDU field are set up again here.
void CEcuViewMessageSubDlg::wizardEnded() {
    if (CWnd* spin = GetDlgItem(m_request ? IDC_EV_REQUEST_SPIN : IDC_EV_RESPONSE_SPIN)) spin->EnableWindow(!readOnly && m_element);
    bindPdu();
    // The page is not the direct parent, since the panel sits in a frame control, so the parent
    // chain is searched upwards. The first service page found is refreshed.
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* page = dynamic_cast<CEcuViewDiagServiceDialog*>(w)) {
            page->showServiceParts();
            return;
        }
}

void CEcuViewMessageSubDlg::enableControls(int enable) {
    // Only the exact value 1 enables the list; every other value disables it.
    if (m_list->GetSafeHwnd()) m_list->EnableWindow(enable == 1);
}

BOOL CEcuViewMessageSubDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    const UINT spinId = m_request ? IDC_EV_REQUEST_SPIN : IDC_EV_RESPONSE_SPIN;
    if (header && header->idFrom == spinId && header->code == UDN_DELTAPOS) {
        *result = 0;
        // The notification counts as handled even when nothing may move: in a read-only panel,
        // without an element, or with several rows chosen.
        if (readOnly || !m_element || m_list->chosenRowCount() > 1) return TRUE;
        const int step = reinterpret_cast<NMUPDOWN*>(header)->iDelta;
        MoveOperation up, down;
        withParams(m_element.get(), [&](const auto& owner) {
            // The owner is captured by value because both functions are called after withParams
            // has returned; a reference to its local pointer would dangle by then.
            up = [owner](uint32_t i) { return owner->moveParamsUp(i); };
            down = [owner](uint32_t i) { return owner->moveParamsDown(i); };
        });
        *result = moveSelectedRows(*m_list, step, up, down);
        return TRUE;
    }
    return CSubDialog::OnNotify(wParam, lParam, result);
}

BOOL CEcuViewMessageSubDlg::OnHelpInfo(HELPINFO*) {
    if (const auto& show = dbHubServices().showHelpTopic) show(kPanelHelp);
    return TRUE;
}

// Returns the shown element, or makes one in the current diag layer when there is none. Null comes
// back without a layer or service, or when the append yields nothing, so callers have to test the
// result.
ODBObject* CEcuViewMessageSubDlg::ensureElement() {
    if (m_element) return m_element.get();
    OmxDiagLayerPtr layer = m_panelManager ? m_panelManager->getCurrentDiagLayer() : OmxDiagLayerPtr();
    if (!layer || !m_service) return nullptr;
    if (m_request) {
        OmxRequestPtr request = layer->appendRequests();
        // The new request is put into the layer first and then referenced from the service, which
        // is how the page finds it again through getRequestRefTarget.
        if (request) m_service->setRequestRefTarget(request.object());
        m_element = request;
    } else {
        OmxPosResponsePtr response = layer->appendPosResponses();
        if (response) m_service->addPosResponseRefs(response.object());
        m_element = response;
    }
    // The list holds its own pointer to the element. If it stayed empty, onObjectInserted would
    // reject the parameter that is about to be added and no row would appear.
    m_list->m_element = m_element;
    return m_element.get();
}

namespace servicepage {
// The cast is unchecked, so param has to be an OmxParam, and manager must not be null. Both
// commands that call this ensure it: one passes a row chosen as a parameter, the other a parameter
// just appended.
std::unique_ptr<CDialog> parameterWizard(DbManager* manager, ODBObject* param, HBITMAP bitmap) {
    OmxDiagLayerPtr layer = manager->getCurrentDiagLayer();
    return std::make_unique<CWizardParameter>(u"Parameter Wizard", layer.get(), reinterpret_cast<OmxParam*>(param), nullptr,
                                              0, bitmap, nullptr, nullptr);
}
}  // namespace servicepage

void CEcuViewMessageSubDlg::onEditCommand() {
    if (readOnly || !m_panelManager) return;
    // An open cell edit is ended before the focus and the selected rows are read, so the wizard
    // starts from the value just typed.
    m_list->endEdit(true);
    if (!listHasFocus(*m_list)) return;
    CArray<int> rows;
    m_list->getSelectedRows(rows);
    // The wizard changes one parameter: none chosen is said as several are.
    if (rows.GetSize() != 1) {
        AfxMessageBox(u"More than one line selected. Change is not possible!", MB_OK);
        return;
    }
    ecupage::editSelectedRow(m_panelManager, *m_list, eOmxClass_Param, [this](ODBObject* param, HBITMAP bitmap) {
        return parameterWizard(m_panelManager, param, bitmap);
    });
    wizardEnded();
}

void CEcuViewMessageSubDlg::onNewCommand() {
    if (readOnly || !m_panelManager) return;
    m_list->endEdit(true);
    if (!listHasFocus(*m_list)) return;
    m_panelManager->getDatabase()->commit(true);
    // Creating the element before the bracket keeps it out of the cancel path: cancelling the
    // wizard on a service without a request takes the parameter back but leaves the new, empty
    // request linked.
    ODBObject* element = ensureElement();
    if (!element) return;
    // A request or response made for the parameter stays; the bracket starts after it.
    CWizardBracket bracket(m_panelManager->getDatabase());
    ODBObjectPtr param;
    // The list shows the kind without changing it: the new parameter is of the first kind it
    // offers (a constant, whole with what it gets), whose value and positions the list edits.
    const DbObjectClass cls = newRowKindClass(*m_list);
    // The append runs before the wizard opens, so the wizard edits a parameter that is already in
    // the database, and cancelling it means taking that parameter out again.
    withParams(element, [&](const auto& owner) { param = owner->appendParams(cls); });
    if (!param) return;
    std::unique_ptr<CDialog> wizard = parameterWizard(m_panelManager, param.get(), nullptr);
    bracket.run(*wizard);
    if (bracket.result() == ID_WIZFINISH) {
        // A negative response's list takes no insertion: the author's own parameter still shows.
        if (!m_list->selectCellOf(param.get(), 0)) m_list->setCurrentRow(m_list->setRowForObject(param.get(), 1, nullptr, true));
    } else {
        bracket.undoBack();
        // The undo may already have taken the parameter out. Only one that is still attached is
        // removed here, which avoids removing it twice.
        if (param->isAttached()) withParams(element, [&](const auto& owner) { owner->removeParams(param.get()); });
    }
    wizardEnded();
}

void CEcuViewMessageSubDlg::onDeleteCommand() {
    if (readOnly || !m_panelManager || !m_panelManager->getCurrentDiagLayer()) return;
    m_list->endEdit(true);
    if (!listHasFocus(*m_list) || !m_element) return;
    // The objects are collected before the first one goes, because removing a parameter can take
    // its row away and shift the rows and the selection behind it.
    std::vector<ODBObjectPtr> params = selectedRowObjects(*m_list);
    withParams(m_element.get(), [&](const auto& owner) {
        for (ODBObjectPtr& p : params) owner->removeParams(p.get());
    });
}

BEGIN_MESSAGE_MAP(CEcuViewResponseSubDlg, CEcuViewMessageSubDlg)
    ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

void CEcuViewResponseSubDlg::onSubPageObject(ODBObject* object) {
    if (!object || !object->isA(eOmxClass_Response)) return;
    // The open edit belongs to the rows of the previous response, so it is ended while those rows
    // and m_element still stand.
    m_list->endEdit(true);
    if (m_list->GetSafeHwnd()) {
        if (m_panelManager) m_panelManager->suspendNotifications(false);
        m_list->deleteAllRows();
        if (m_panelManager) m_panelManager->suspendNotifications(true);
    }
    m_element = object;
    // Before the list has its window only the element is exchanged; OnInitDialog then fills the
    // list from it.
    if (m_list->GetSafeHwnd()) fillList();
    if (CWnd* spin = GetDlgItem(IDC_EV_RESPONSE_SPIN)) spin->EnableWindow(!readOnly);
}

void CEcuViewResponseSubDlg::OnRButtonDown(UINT, CPoint point) {
    CMenu menu;
    if (!menu.LoadMenu(kListPopupMenu)) return;
    CMenu* popup = menu.GetSubMenu(1);
    if (!popup) return;
    std::vector<CBitmap*> bitmaps;
    if (const auto& images = dbHubServices().setMenuItemBitmaps) images(popup, bitmaps);
    // The message gives the point in client coordinates, while TrackPopupMenu expects screen
    // coordinates.
    ClientToScreen(&point);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
    // The menu only refers to the bitmaps, so they have to live until TrackPopupMenu has returned;
    // this handler then owns and deletes them.
    for (CBitmap* b : bitmaps) delete b;
}

// ---- the page

BEGIN_MESSAGE_MAP(CEcuViewDiagServiceDialog, CEcuViewTaskPage)
    ON_NOTIFY(TCN_SELCHANGE, IDC_EV_RESPONSE_TABS, OnSelchangeResponseTab)
    ON_WM_RBUTTONDOWN()
    ON_BN_CLICKED(IDC_EV_CHECK, OnCheckInterpretation)
END_MESSAGE_MAP()

CEcuViewDiagServiceDialog::CEcuViewDiagServiceDialog(OmxDiagServicePtr service, DbManager* manager, bool readOnly, CWnd*)
    : CEcuViewTaskPage(IDD_ECUVIEW_DIAGSERVICE, manager, readOnly, u"Service Definition",
                       u"Kelmot.chm::/Html/B6A0BB1BA1411441B9447A1CCF030673.html"),
      m_service(service),
      m_request(service ? service->getRequestRefTarget() : ODBObjectPtr()) {
    linkEcuViewPageResources();
}

CEcuViewDiagServiceDialog::~CEcuViewDiagServiceDialog() {
    destroyView();
    m_responseByTab.clear();
}

CEcuViewRequestSubDlg* CEcuViewDiagServiceDialog::requestPart() const {
    return dynamic_cast<CEcuViewRequestSubDlg*>(m_requestFrame.getSubDialog());
}

// The result can be null, when the frame has no sub dialog or one of another class, so callers
// test it.
CEcuViewResponseSubDlg* CEcuViewDiagServiceDialog::responsePart() const {
    return dynamic_cast<CEcuViewResponseSubDlg*>(m_responseFrame.getSubDialog());
}

void CEcuViewDiagServiceDialog::layoutRules() {
    labelRow(IDC_EV_LONGNAME_LABEL, IDC_EV_LONGNAME, 0);
    labelRow(IDC_EV_SID_LABEL, 0, IDC_EV_LONGNAME_LABEL);
    const UINT row[] = {IDC_EV_SID, IDC_EV_SHORTNAME_LABEL, IDC_EV_SHORTNAME};
    // The controls form a chain: each one starts at the right edge of the one before it, while top
    // and height come from the SID label for all of them. Moving that label therefore moves the
    // whole row.
    UINT left = IDC_EV_SID_LABEL;
    for (UINT id : row) {
        m_align.AddItem(id, left, AlignKind::LeftAtRight, 0);
        m_align.AddItem(id, IDC_EV_SID_LABEL, AlignKind::TopAtTop, 0);
        m_align.AddItem(id, IDC_EV_SID_LABEL, AlignKind::HeightOf, 0);
        left = id;
    }
    // The short name ends 34 before the right edge of the page and the check button 8 before it,
    // which leaves 26 for the button.
    m_align.AddItem(IDC_EV_SHORTNAME, 0, AlignKind::RightAtRight, -34);
    m_align.AddItem(IDC_EV_CHECK, IDC_EV_SHORTNAME, AlignKind::LeftAtRight, 0);
    m_align.AddItem(IDC_EV_CHECK, IDC_EV_SID_LABEL, AlignKind::TopAtTop, 0);
    m_align.AddItem(IDC_EV_CHECK, IDC_EV_SID_LABEL, AlignKind::HeightOf, 0);
    m_align.AddItem(IDC_EV_CHECK, 0, AlignKind::RightAtRight, -8);
    const UINT flags[] = {IDC_EV_SUPPLIER, IDC_EV_DEVELOPMENT, IDC_EV_MANUFACTURING, IDC_EV_AFTERSALES, IDC_EV_AFTERMARKET};
    m_align.AddItem(IDC_EV_SUPPLIER, IDC_EV_SID_LABEL, AlignKind::LeftAtLeft, 0);
    m_align.AddItem(IDC_EV_SUPPLIER, IDC_EV_SID_LABEL, AlignKind::TopAtBottom, 8);
    // Starts at 1 because the supplier box is already placed; each further box follows the one to
    // its left.
    for (size_t i = 1; i < std::size(flags); ++i) {
        m_align.AddItem(flags[i], flags[i - 1], AlignKind::LeftAtRight, 0);
        m_align.AddItem(flags[i], flags[i - 1], AlignKind::TopAtTop, 0);
    }
    // The lower area (placed with the request group, see placeStackedGroups): the tabs below the group.
    m_align.AddItem(IDC_EV_RESPONSE_TABS, IDC_EV_REQUEST_GROUP, AlignKind::LeftAtLeft, 0);
    m_align.AddItem(IDC_EV_RESPONSE_TABS, IDC_EV_REQUEST_GROUP, AlignKind::TopAtBottom, 8);
    m_align.AddItem(IDC_EV_RESPONSE_TABS, IDC_EV_REQUEST_GROUP, AlignKind::WidthOf, 0);
    m_align.AddItem(IDC_EV_RESPONSE_TABS, 0, AlignKind::BottomAtBottom, -8);
    listInGroup(IDC_EV_REQUEST_GROUP, IDC_EV_REQUEST_HOST);
    listInGroup(IDC_EV_RESPONSE_TABS, IDC_EV_RESPONSE_HOST);
}

void CEcuViewDiagServiceDialog::placeStackedGroups() {
    // The lower area runs from 8 below the audience row to 8 from the right and bottom; the
    // request group takes its top 60 percent less 8.
    CWnd* group = GetDlgItem(IDC_EV_REQUEST_GROUP);
    if (!group) return;
    const CRect area = areaBelow(IDC_EV_SUPPLIER, 0);
    // For an area 500 high the group gets 500 * 60 / 100 - 8 = 292, and the tabs, 8 below it,
    // start at 300. For a height of 10 the result would be -2, which max turns into 0.
    group->MoveWindow(area.left, area.top, area.Width(), std::max(0, area.Height() * 60 / 100 - 8));
    if (CWnd* frame = GetDlgItem(IDC_EV_LIST_AREA)) frame->MoveWindow(area.left, area.top, area.Width(), area.Height());
}

void CEcuViewDiagServiceDialog::captionRequestGroup() {
    CWnd* group = GetDlgItem(IDC_EV_REQUEST_GROUP);
    if (!group) return;
    // Each call starts from the caption saved in setUp and not from the text on screen; otherwise
    // the request's name would be appended again at every refresh.
    CString caption = m_requestCaption;
    if (m_request) {
        // A name is data: an "&" in it is shown, not read as the caption's mnemonic.
        CString name = requestName(m_request.get());
        name.Replace(u"&", u"&&");
        caption += u"   " + name;
    }
    CString shown;
    group->GetWindowText(shown);
    // The text is set only when it differs, which spares the group a needless repaint.
    if (shown != caption) group->SetWindowText(caption);
}

// Positive responses come first, then negative ones, under one running index: two positive and one
// negative give tabs 0, 1 and 2. The map uses the same index as the control, so both are emptied
// and filled together. A reference that yields no response still gets a tab, with no name, and so
// the later indexes stay in step.
void CEcuViewDiagServiceDialog::fillResponseTabs() {
    m_tabs.DeleteAllItems();
    m_responseByTab.clear();
    int tab = 0;
    const uint32_t positives = m_service ? m_service->getPosResponseRefsCount() : 0;
    const uint32_t negatives = m_service ? m_service->getNegResponseRefsCount() : 0;
    for (uint32_t i = 0; i < positives; ++i) {
        ODBObjectPtr response = getServicePosResponseAt(m_service.object(), i);
        m_responseByTab[tab] = response;
        m_tabs.InsertItem(tab++, CString(response ? response->getShortName() : MString()));
    }
    for (uint32_t i = 0; i < negatives; ++i) {
        ODBObjectPtr response = getServiceNegResponseAt(m_service.object(), i);
        m_responseByTab[tab] = response;
        m_tabs.InsertItem(tab++, CString(response ? response->getShortName() : MString()) + kelmot::names::NegativeResponseMark);
    }
}

// Called by a panel after its wizard. Without a service or before the page has its window there is
// nothing to update.
void CEcuViewDiagServiceDialog::showServiceParts() {
    if (!m_service || !GetSafeHwnd()) return;
    OmxRequestPtr request(m_service->getRequestRefTarget());
    // The request may have been created or replaced since the last call. The SID field is then
    // bound to the new one; otherwise a refresh of its value is enough.
    if (request.get() != m_request.get()) {
        m_request = request;
        m_sid.bindTyped(m_request.get(), nullptr, true);
    } else {
        m_sid.refresh();
    }
    captionRequestGroup();
    // The tabs again, the response the panel shows keeping its tab.
    CEcuViewResponseSubDlg* part = responsePart();
    ODBObject* shown = part ? part->element() : nullptr;
    // Read before the refill, since DeleteAllItems clears the control's selection.
    const int before = m_tabs.GetCurSel();
    fillResponseTabs();
    const int count = static_cast<int>(m_responseByTab.size());
    if (count == 0) return;
    int selected = -1;
    for (const auto& [tab, response] : m_responseByTab)
        if (shown && response.get() == shown) selected = tab;
    // A response given to the panel that has no tab (a global negative one) stays shown.
    if (selected < 0) selected = shown ? std::min(before, count - 1) : 0;
    // When the shown response has no tab, the old position is kept as far as it exists: with tab 2
    // selected before and two tabs left, min(2, 1) selects tab 1. If no tab was selected before,
    // the value is -1 and none is selected now.
    if (selected >= 0) m_tabs.SetCurSel(selected);
    // A panel that already shows a response keeps it and its rows; only an empty panel is given
    // the response of the selected tab.
    if (!shown) showResponseOfSelectedTab();
}

void CEcuViewDiagServiceDialog::setUp() {
    // Must precede captionRequestGroup, which overwrites the group's text; from then on the plain
    // caption exists only in m_requestCaption.
    if (CWnd* group = GetDlgItem(IDC_EV_REQUEST_GROUP)) group->GetWindowText(m_requestCaption);
    captionRequestGroup();
    m_requestFrame.SubclassDlgItem(IDC_EV_REQUEST_HOST, this);
    m_requestFrame.createSubDialog(new CEcuViewRequestSubDlg(m_request.object(), m_service.object(), m_pageManager, m_readOnly),
                                   IDD_ECUVIEW_REQUEST, m_readOnly);
    m_longName.SubclassDlgItem(IDC_EV_LONGNAME, this);
    // The service may have no long name yet, so the field gets null along with a function that can
    // create the element.
    bindText(m_longName, m_service.object(), m_service ? m_service->getLongName().object() : nullptr,
             [this] { return ODBObjectPtr(m_service->getOrCreateLongName()); });
    m_shortName.SubclassDlgItem(IDC_EV_SHORTNAME, this);
    m_shortName.bindTyped(omxCast<OmxNamedObject>(m_service.object()), nullptr, m_readOnly);
    m_check.SubclassDlgItem(IDC_EV_CHECK, this);
    m_check.SetIcon(LoadJqvIcon(JQV_ICON_CHECK), 16, 16);
    m_check.SetTooltipText(u"Displays the dialog to check the interpretation of current Service");
    m_check.OffsetColor(CButtonST::BTNST_COLOR_BK_IN, 30);
    m_check.DrawTextSuppressed(true);
    m_check.SetFlat(false);
    m_sid.SubclassDlgItem(IDC_EV_SID, this);
    // The last argument is true whatever the page's mode, so the SID is shown here but not edited,
    // unlike the short name above.
    m_sid.bindTyped(m_request.get(), nullptr, true);
    // Without an AUDIENCE the boxes show what ODX reads of it (every flag true); a click makes it.
    OmxAudiencePtr audience = m_service ? m_service->getAudience() : OmxAudiencePtr();
    m_audienceMaker.setMake([this]() -> ODBObjectPtr {
        return m_service && !m_readOnly ? ODBObjectPtr(m_service->getOrCreateAudience()) : ODBObjectPtr();
    });
    // All five boxes share one maker, and getOrCreateAudience returns an AUDIENCE that already
    // exists, so clicks on several boxes lead to the same element. Without a service there is no
    // maker at all.
    CElementMaker* maker = m_service ? &m_audienceMaker : nullptr;
    m_supplier.SubclassDlgItem(IDC_EV_SUPPLIER, this);
    m_supplier.bindTyped(audience.get(), maker, m_readOnly);
    m_development.SubclassDlgItem(IDC_EV_DEVELOPMENT, this);
    m_development.bindTyped(audience.get(), maker, m_readOnly);
    m_manufacturing.SubclassDlgItem(IDC_EV_MANUFACTURING, this);
    m_manufacturing.bindTyped(audience.get(), maker, m_readOnly);
    m_aftersales.SubclassDlgItem(IDC_EV_AFTERSALES, this);
    m_aftersales.bindTyped(audience.get(), maker, m_readOnly);
    m_aftermarket.SubclassDlgItem(IDC_EV_AFTERMARKET, this);
    m_aftermarket.bindTyped(audience.get(), maker, m_readOnly);

    m_tabs.SubclassDlgItem(IDC_EV_RESPONSE_TABS, this);
    fillResponseTabs();
    const uint32_t positives = m_service ? m_service->getPosResponseRefsCount() : 0;
    const uint32_t negatives = m_service ? m_service->getNegResponseRefsCount() : 0;
    m_responseFrame.SubclassDlgItem(IDC_EV_RESPONSE_HOST, this);
    // The same order as in fillResponseTabs, so the panel starts with the response of tab 0: the
    // first positive one, else the first negative one, else none.
    ODBObjectPtr first = positives ? getServicePosResponseAt(m_service.object(), 0)
                                   : negatives ? getServiceNegResponseAt(m_service.object(), 0) : ODBObjectPtr();
    m_responseFrame.createSubDialog(new CEcuViewResponseSubDlg(first.get(), m_service.object(), m_pageManager, m_readOnly),
                                    IDD_ECUVIEW_RESPONSE, m_readOnly);
}

void CEcuViewDiagServiceDialog::showResponseOfSelectedTab() {
    const int selected = m_tabs.GetCurSel();
    if (selected < 0) {
        m_tabs.SetCurSel(0);
        return;
    }
    // The response is looked up by tab index in the map that fillResponseTabs built, so the
    // positive and negative counts need not be worked out again.
    auto found = m_responseByTab.find(selected);
    if (found == m_responseByTab.end()) return;
    if (CEcuViewResponseSubDlg* part = responsePart()) part->onSubPageObject(found->second.get());
}

void CEcuViewDiagServiceDialog::OnSelchangeResponseTab(NMHDR*, LRESULT* result) {
    showResponseOfSelectedTab();
    *result = 0;
}

void CEcuViewDiagServiceDialog::onObjectChanged(ODBObject* object) {
    if (m_readOnly || !object || !object->isA(eOmxClass_Param) || !m_pageManager) return;
    // The service announced below is not a parameter, so when that announcement comes back to this
    // handler the class test above ends it and no endless loop arises.
    OmxParamPtr param{ODBObjectPtr(object)};
    // Any service's parameter of that semantic re-announces the shown service.
    if (param && param->getSemantic() == kelmot::names::ServiceIdSemantic && m_service) m_pageManager->objectChanged(m_service.object());
}

void CEcuViewDiagServiceDialog::OnCheckInterpretation() {
    // The callback is optional; as long as none is set, the button does nothing.
    if (const auto& show = dbHubServices().showInterpretationTest) show();
}
