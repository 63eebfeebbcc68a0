/*
 * Keeps a DOP's category, coded type and physical type in step while the page edits them, and
 * works out whether the page may edit at all. bindFields sets m_readOnly and stores the current
 * types in m_typing; each change or insertion reported later is compared with that snapshot by
 * followTyping, which fits the other types and takes a new snapshot, before followCompuMethod
 * runs. A derived page supplies compuMethod and typePicked, and calls bindFields once its category
 * control is attached.
 */
#include "dialogs/dataobjects/CompuCategoryPage.h"

#include "dialogs/dataobjects/resources/dop_resource.h"
#include "dialogs/dataobjects/resources/resource.h"
#include "hub/DbManager.h"
#include "panels/CodedTypeDialog.h"
#include "panels/CompuMethodDialog.h"
#include "panels/PhysicalTypeDialog.h"
#include "panels/resources/element_panel_resource.h"
#include "platform/orvadb/check/typing.h"
#include "platform/orvadb/kinds.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/value_types.h"

IMPLEMENT_DYNAMIC(CCompuCategoryPage, CElementPage)

BEGIN_MESSAGE_MAP(CCompuCategoryPage, CElementPage)
    ON_CBN_SELCHANGE(IDC_DOP_CATEGORY, OnSelchangeCategory)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CCompuCategoryPage::CCompuCategoryPage(const PropertyPageArgs& args, DbObjectClass cls, int& lastTab,
                                       const char16_t* const* topics)
    : CElementPage(args.element, cls, args.manager, args.readOnly, args.doc, nullptr, nullptr),
      m_lastTab(lastTab),
      m_paneReadOnly(args.readOnly),
      m_topics(topics) {
    linkDataObjectResources();
    // m_lastTab refers to storage that outlives the page, so a new page starts with the tab the
    // previous one left.
    m_currentTab = m_lastTab;
}

// The frames delete the panels they host.
CCompuCategoryPage::~CCompuCategoryPage() = default;

// Null until ensureCompuMethodPanel has run, which is why that method uses it as its test for a
// panel already made.
CCompuMethodDialog* CCompuCategoryPage::compuMethodPanel() const {
    return dynamic_cast<CCompuMethodDialog*>(m_compuFrame.getSubDialog());
}

int CCompuCategoryPage::category() const {
    OmxCompuMethodPtr method = compuMethod();
    return method ? static_cast<int>(method->getCategory()) : 0;
}

// Asks the manager afresh on each call, so a block set since the last bindFields counts here
// although m_readOnly does not yet show it.
bool CCompuCategoryPage::effectivelyReadOnly() const {
    DbManager* manager = getDbManager() ? getDbManager() : m_manager;
    return m_readOnly || (manager && (manager->isReadOnly() || manager->isEditBlocked()));
}

// A layer state replaces the pane's flag in both directions: a pane opened read-only becomes
// editable when the state is Own or Overriding. The database's lock is tested last so that nothing
// lifts it. Starting from m_paneReadOnly, not m_readOnly, keeps repeated calls from building on an
// earlier result.
void CCompuCategoryPage::bindFields() {
    bool readOnly = m_paneReadOnly;
    const int state = m_layer ? orvadb::getLayerState(m_element.get(), m_layer.object()) : orvadb::kLayerStateNone;
    if (state != orvadb::kLayerStateNone)
        readOnly = state != orvadb::kLayerStateOwn && state != orvadb::kLayerStateOverriding;
    DbManager* manager = getDbManager() ? getDbManager() : m_manager;
    if (manager && (manager->isReadOnly() || manager->isEditBlocked())) readOnly = true;
    m_readOnly = readOnly;
    OmxCompuMethodPtr method = compuMethod();
    m_category.bindTyped(method.get(), nullptr, m_readOnly);
    m_typing = typingNow();
}

// A part the DOP lacks counts as 0, so adding or removing one shows up as a difference between two
// snapshots.
CCompuCategoryPage::Typing CCompuCategoryPage::typingNow() const {
    Typing t;
    const orvadb::DopTypes types = orvadb::dopTypesOf(m_element.get());
    if (types.coded) {
        t.kind = orvadb::getKindValue(types.coded.object(), "DiagCodedType");
        t.coded = types.coded->getBaseDataType();
    }
    if (types.method) t.category = types.method->getCategory();
    if (types.physical) t.physical = types.physical->getBaseDataType();
    return t;
}

// Reacts to the DOP itself and its three direct parts only; a change deeper down, such as in a
// scale, is left to followCompuMethod.
void CCompuCategoryPage::followTyping(const ODBObject* object) {
    const orvadb::DopTypes types = orvadb::dopTypesOf(m_element.get());
    const bool concerns = object && types.dop &&
                          (object == types.dop.get() || object == types.coded.object() || object == types.method.object() ||
                           object == types.physical.object());
    if (!concerns) return;
    const Typing now = typingNow();
    if (!m_readOnly && typePicked()) {
        // What the author changed last stays; a kind or category takes what it allows.
        orvadb::TypingPin pin = orvadb::TypingPin::None;
        // A type is pinned only when kind and category are unchanged. If just the coded type
        // differs from the snapshot, it stays and the physical type is fitted to it; if the
        // category changed, the pin is None and neither type is held.
        if (now.kind == m_typing.kind && now.category == m_typing.category) {
            if (now.coded != m_typing.coded) pin = orvadb::TypingPin::Coded;
            else if (now.physical != m_typing.physical) pin = orvadb::TypingPin::Physical;
        }
        orvadb::fitTyping(types.dop.get(), pin);
        // A category chosen brings the scales, entries or points it needs.
        if (now.category != m_typing.category && m_category.committing) orvadb::giveCategoryMembers(types.method.object());
    }
    // Read again instead of storing now, because fitTyping may have altered the types and the next
    // notification would take those alterations for a new change.
    m_typing = typingNow();
    showTypingNote();
}

bool CCompuCategoryPage::picksTypes(const CSubDlgFrame& codedFrame, const CSubDlgFrame& physicalFrame) const {
    if (m_category.committing) return true;
    if (auto* coded = dynamic_cast<CCodedTypeDialog*>(codedFrame.getSubDialog());
        coded && (coded->m_lengthInfo.committing || coded->m_ecuLengthInfo.committing || coded->m_dataType.committing))
        return true;
    auto* physical = dynamic_cast<CPhysicalTypeDialog*>(physicalFrame.getSubDialog());
    return physical && physical->m_dataType.committing;
}

// IsWindowVisible is also false while a parent is hidden, so the result is empty for a page that
// is not on screen.
CString CCompuCategoryPage::typingNote() const {
    CWnd* note = GetSafeHwnd() ? GetDlgItem(IDC_DOP_TYPING_NOTE) : nullptr;
    if (!note || !note->IsWindowVisible()) return CString();
    CString text;
    note->GetWindowText(text);
    return text;
}

// Faults of the coded type come first, then those of the compu-method, joined by "; ". The note
// depends on m_currentTab, so callers set that before calling.
void CCompuCategoryPage::showTypingNote() {
    CWnd* note = GetSafeHwnd() ? GetDlgItem(IDC_DOP_TYPING_NOTE) : nullptr;
    if (!note) return;
    const orvadb::DopTypes types = orvadb::dopTypesOf(m_element.get());
    std::string text;
    std::vector<orvadb::TypingFault> faults = orvadb::compuTypingFaults(types.dop.get());
    if (types.coded) {
        std::vector<orvadb::TypingFault> coded = orvadb::codedTypingFaults(types.coded.object());
        faults.insert(faults.begin(), coded.begin(), coded.end());
    }
    for (const orvadb::TypingFault& f : faults) text += (text.empty() ? "" : "; ") + f.text;
    note->SetWindowText(CString(orvadb::fromUtf8(text)));
    note->ShowWindow(!text.empty() && m_currentTab == 0 ? SW_SHOW : SW_HIDE);
}

void CCompuCategoryPage::ensureCompuMethodPanel() {
    if (compuMethodPanel()) return;
    // SubclassDlgItem must not run twice on a window object that already has a handle, hence the
    // test.
    if (!m_compuFrame.GetSafeHwnd()) m_compuFrame.SubclassDlgItem(IDC_DOP_COMPU_FRAME, this);
    m_compuFrame.createSubDialog(
        new CCompuMethodDialog(compuMethod(), getDbManager() ? getDbManager() : m_manager, this, m_readOnly),
        IDD_COMPU_METHOD, m_readOnly);
    // The panel arrives after the page was laid out, so the rules are applied once more to size
    // it.
    layout.AlignItems(this);
}

// Hiding comes before showing because a control may belong to several sets. With tab 1 of three, a
// frame listed in all sets is hidden for sets 0 and 2 and then shown for set 1; the reverse order
// would leave it hidden. An index outside the sets hides everything.
void CCompuCategoryPage::showTabSet(int tab, const std::vector<std::vector<int>>& sets) {
    for (size_t i = 0; i < sets.size(); ++i) {
        if (static_cast<int>(i) == tab) continue;
        for (int id : sets[i])
            if (CWnd* w = GetDlgItem(id)) {
                w->ShowWindow(SW_HIDE);
                w->Invalidate();
            }
    }
    if (tab >= 0 && tab < static_cast<int>(sets.size()))
        for (int id : sets[tab])
            if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_SHOW);
}

void CCompuCategoryPage::onReload() {
    CElementPage::onReload();
    bindFields();
}

// Climbs from the changed object through its parents, so a change at any depth below the
// COMPU-METHOD reaches fitPhysicalType. A null object ends the loop at once.
void CCompuCategoryPage::followCompuMethod(const ODBObject* object) {
    OmxCompuMethodPtr method = compuMethod();
    if (m_readOnly || !method) return;
    for (; object; object = object->getParent())
        if (object == method.object()) {
            orvadb::fitPhysicalType(method.object());
            return;
        }
}

void CCompuCategoryPage::onObjectChanged(ODBObject* object) {
    CElementPage::onObjectChanged(object);
    followTyping(object);
    followCompuMethod(object);
}

void CCompuCategoryPage::onObjectInserted(ODBObject* object) {
    CElementPage::onObjectInserted(object);
    followTyping(object);
    followCompuMethod(object);
}

// The base page offers no object for any control; a page whose panels need one overrides this.
ODBObjectPtr& CCompuCategoryPage::getOrCreateObject(ODBObjectPtr& out, CDbControl*) {
    out = ODBObjectPtr();
    return out;
}

// A result of 0 lets the tab change go ahead, so the derived page has to put the first tab back in
// its TCN_SELCHANGE handler.
void CCompuCategoryPage::selchangingTab(LRESULT* result) {
    if (compuMethod() && category() == 0) {
        AfxMessageBox(u"Please select a CompuMethodType first! ", MB_OK);
        m_category.SetFocus();
    }
    if (result) *result = 0;
}

void CCompuCategoryPage::OnSelchangeCategory() { m_category.SetFocus(); }

BOOL CCompuCategoryPage::OnHelpInfo(HELPINFO* info) {
    const int tab = m_lastTab;
    // Tabs 0 to 2 use their own topic and any other index the fourth, so the table passed to the
    // constructor needs four entries.
    showPageHelp(m_topics[tab >= 0 && tab < 3 ? tab : 3]);
    return CDialog::OnHelpInfo(info);
}
