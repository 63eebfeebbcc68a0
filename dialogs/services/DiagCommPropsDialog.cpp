/*
 * Edits the shared properties of one DIAG-COMM in a tabbed subpanel. OnInitDialog binds the boxes
 * and combos, fills the reference tree and the lists from m_diagComm, then shows the remembered
 * tab. New and Delete choose their target by keyboard focus, run the change through
 * runModelOperation and commit only when it reports success. The tree is a view of the model with
 * two side maps keyed by item handle, m_records and m_itemRefs, which have to change together with
 * the items. Refilling a branch replaces its items, so a handle must not be kept across a fill.
 */
#include "dialogs/services/DiagCommPropsDialog.h"
#include "editors/reference/RefEdit.h"
#include "lists/ReferenceLists.h"
#include "hub/ModelOperation.h"

#include "appconfig/settings.h"
#include "dialogs/services/resources/page_resource.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/reference/RefFamilies.h"
#include "editors/text/AttributeFamilies.h"
#include "editors/text/NameFamilies.h"
#include "hub/DbManager.h"
#include "hub/ItemInfo.h"
#include "navigators/ElementImages.h"
#include "panels/ElementPage.h"
#include "panels/FunctClassTreeKeys.h"
#include "panels/PanelFunctions.h"
#include "panels/PanelListColumns.h"
#include "panels/PanelSelectors.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/odb.h"

IMPLEMENT_DYNAMIC(CDiagCommPropsDialog, CSubDialog)

BEGIN_MESSAGE_MAP(CDiagCommPropsDialog, CSubDialog)
    ON_NOTIFY(TCN_SELCHANGE, IDC_DC_TABS, OnSelchangeTab)
    ON_NOTIFY(NM_DBLCLK, IDC_DC_TREE, OnDblclkTree)
    ON_NOTIFY(TVN_KEYDOWN, IDC_DC_TREE, OnKeydownTree)
    ON_CBN_SELCHANGE(IDC_DC_AUDIENCE_KIND, OnSelchangeAudienceKind)
END_MESSAGE_MAP()

namespace {
constexpr DbObjectClass kProtocol = eOmxClass_Protocol, kFunctClass = eOmxClass_FunctClass;
constexpr uint32_t kRootFlags = 0x210;
// Controls shown with the fifth tab, besides the additional-audience list, which showCurrentTab
// switches separately. A control of that tab left out of this table would stay visible on the
// other tabs.
const int kAudienceIds[] = {IDC_DC_SUPPLIER, IDC_DC_DEVELOPMENT, IDC_DC_MANUFACTURING, IDC_DC_AFTERSALES,
                            IDC_DC_AFTERMARKET, IDC_DC_AUDIENCE_KIND, IDC_DC_AUDIENCE_GROUP};
}  // namespace

// Gives each column the object its cell works on: 0 the referenced diag-comm, 2 the layer owning
// it, any other column the reference itself. With an unresolved reference column 0 yields null,
// while column 2 falls back to the row. A row that does not convert to a related reference is
// returned as it is.
ODBObjectPtr relatedDiagCommCell(ODBObject* row, int column, bool) {
    OmxRelatedDiagCommRefPtr ref(row);
    if (!ref) return ODBObjectPtr(row);
    ODBObjectPtr target = ref->getTargetTarget();
    if (column == 0) return target;
    if (column == 2) return target ? ODBObjectPtr(orvadb::owningLayer(target.get())) : ODBObjectPtr(row);
    return ODBObjectPtr(row);
}

ODBObjectPtr additionalAudienceCell(ODBObject* row, int column, bool create) {
    OmxAdditionalAudiencePtr audience(row);
    if (!audience) return ODBObjectPtr(row);
    // Both columns work on the same LONG-NAME object, one for its content and one for its TI. Only
    // with create set is an absent one made, so merely displaying a row does not add an element to
    // the model.
    if (column == 1 || column == 2)
        return ODBObjectPtr(create ? audience->getOrCreateLongName().object() : audience->getLongName().object());
    if (column == 3) return ODBObjectPtr(audience->getDescription().object());
    return ODBObjectPtr(row);
}

void hostDiagCommPanel(CWnd& page, CSubDlgFrame& frame, UINT frameId, ODBObject* diagComm, bool readOnly) {
    frame.SubclassDlgItem(frameId, &page);
    frame.createSubDialog(new CDiagCommPropsDialog(OmxDiagCommPtr(diagComm), readOnly), IDD_DIAGCOMM_PROPS, readOnly);
    CSubDialog* panel = frame.getSubDialog();
    CWnd* tree = panel ? panel->GetDlgItem(IDC_DC_TREE) : nullptr;
    if (!tree) return;
    CRect frameRect, treeRect;
    frame.GetWindowRect(&frameRect);
    tree->GetWindowRect(&treeRect);
    // GetWindowRect gives screen coordinates, but MoveWindow on a child expects those of its
    // parent's client area, so both rectangles are converted first. A tree ending at y = 300 in
    // the page puts the frame's bottom at 308; its other edges stay.
    page.ScreenToClient(&frameRect);
    page.ScreenToClient(&treeRect);
    frameRect.bottom = treeRect.bottom + 8;
    frame.MoveWindow(&frameRect);
}

CDiagCommPropsDialog::CDiagCommPropsDialog(ODBObjectPtr diagComm, bool readOnly) : m_diagComm(diagComm.get()) {
    linkServicePageResources();
    this->readOnly = readOnly;
    // The tab last shown is kept under the key "DiagComm" and written back by the destructor, so
    // the next panel opens on the same tab.
    m_currentTab = getTabPage(u"DiagComm");
}

CDiagCommPropsDialog::~CDiagCommPropsDialog() {
    setTabPage(u"DiagComm", m_currentTab);
    // The items carry raw pointers to the CItemInfo records as item data. The tree is therefore
    // emptied before m_records frees them; the handle check covers a panel whose tree window does
    // not exist.
    if (m_tree.GetSafeHwnd()) m_tree.DeleteAllItems();
    m_itemRefs.clear();
    m_records.clear();
}

void CDiagCommPropsDialog::DoDataExchange(CDataExchange* dx) {
    CSubDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_DC_AUDIENCE_KIND, m_audienceKind);
    DDX_Control(dx, IDC_DC_TABS, m_tabs);
    DDX_Control(dx, IDC_DC_TREE, m_tree);
    DDX_Control(dx, IDC_DC_RELATED, m_related);
    DDX_Control(dx, IDC_DC_STATE_TRANSITIONS, m_stateTransitions);
    DDX_Control(dx, IDC_DC_PRECONDITIONS, m_preConditions);
    DDX_Control(dx, IDC_DC_ADDITIONAL_AUDIENCES, m_additionalAudiences);
}

// Asked again at each command, so an edit block that starts while the panel is open is respected.
// A missing manager does not block by itself, but a missing diag-comm does.
bool CDiagCommPropsDialog::writable() const {
    DbManager* manager = getDbManager();
    return !readOnly && m_diagComm && !(manager && (manager->isReadOnly() || manager->isEditBlocked()));
}

void CDiagCommPropsDialog::commitStep() {
    if (ODB* db = getDbManager() ? getDbManager()->getDatabase() : nullptr) db->commit(true);
}

BOOL CDiagCommPropsDialog::OnInitDialog() {
    // In MFC the base initialisation runs DoDataExchange, which attaches the tab, tree and list
    // members to their windows. The code below relies on that.
    CSubDialog::OnInitDialog();
    // The top row keeps its place; the tab control and what it shows take the width and height.
    for (int id : {IDC_DC_TABS, IDC_DC_TREE, IDC_DC_RELATED, IDC_DC_STATE_TRANSITIONS, IDC_DC_PRECONDITIONS,
                   IDC_DC_ADDITIONAL_AUDIENCES}) {
        layout.AddItem(id, 0, AlignKind::StretchKeepRight, 0);
        layout.AddItem(id, 0, AlignKind::StretchKeepBottom, 0);
    }
    layout.AddItem(IDC_DC_AUDIENCE_GROUP, 0, AlignKind::StretchKeepBottom, 0);

    auto* dc = m_diagComm.get();
    m_mandatory.SubclassDlgItem(IDC_DC_MANDATORY, this);
    m_mandatory.bindTyped(dc, nullptr, readOnly);
    m_executable.SubclassDlgItem(IDC_DC_EXECUTABLE, this);
    m_executable.bindTyped(dc, nullptr, readOnly);
    m_final.SubclassDlgItem(IDC_DC_FINAL, this);
    m_final.bindTyped(dc, nullptr, readOnly);

    // Each box asks for the audience anew. Without one the boxes show what ODX reads of an absent
    // AUDIENCE (every flag true), and the first click makes it.
    m_audienceMaker.setMake([this]() -> ODBObjectPtr {
        // A read-only panel gets null here, so no AUDIENCE is created for it.
        OmxDiagComm* owner = m_diagComm.get();
        return owner && !readOnly ? ODBObjectPtr(owner->getOrCreateAudience()) : ODBObjectPtr();
    });
    CElementMaker* maker = dc ? &m_audienceMaker : nullptr;
    // The five boxes are of different template types, so each entry pairs the window with a lambda
    // that calls the box's own bindTyped, and one loop can treat them alike. The lambdas capture
    // locals by reference and must not outlive this function.
    struct Box { CWnd* wnd; int id; std::function<void(OmxAudience*)> bind; };
    const Box boxes[] = {
        {&m_supplier, IDC_DC_SUPPLIER, [&](OmxAudience* a) { m_supplier.bindTyped(a, maker, readOnly); }},
        {&m_development, IDC_DC_DEVELOPMENT, [&](OmxAudience* a) { m_development.bindTyped(a, maker, readOnly); }},
        {&m_manufacturing, IDC_DC_MANUFACTURING, [&](OmxAudience* a) { m_manufacturing.bindTyped(a, maker, readOnly); }},
        {&m_aftersales, IDC_DC_AFTERSALES, [&](OmxAudience* a) { m_aftersales.bindTyped(a, maker, readOnly); }},
        {&m_aftermarket, IDC_DC_AFTERMARKET, [&](OmxAudience* a) { m_aftermarket.bindTyped(a, maker, readOnly); }},
    };
    for (const Box& box : boxes) {
        box.wnd->SubclassDlgItem(box.id, this);
        OmxAudiencePtr audience = dc ? dc->getAudience() : OmxAudiencePtr();
        box.bind(audience.get());
        if (!dc) box.wnd->EnableWindow(FALSE);
    }

    m_diagClass.SubclassDlgItem(IDC_DC_CLASS, this);
    m_diagClass.bindTyped(dc, nullptr, readOnly);
    m_semantic.SubclassDlgItem(IDC_DC_SEMANTIC, this);
    m_semantic.bindTyped(dc, nullptr, readOnly);

    setupReferenceTree();
    setupLists();

    OmxAudiencePtr audience = dc ? dc->getAudience() : OmxAudiencePtr();
    m_audienceKind.bindAudience(audience.object(), readOnly, getDbManager());

    // The order of the captions fixes the tab indices that showCurrentTab compares against and
    // that the stored setting holds: 0 is the tree, 4 the audience. Inserting a tab in between
    // shifts both.
    int i = 0;
    for (const char16_t* caption : {u"Protocols / Functional classes", u"Related services / jobs", u"StateTransitionRefs",
                                    u"PreConditionStateRefs", u"Audience"})
        m_tabs.InsertItem(i++, caption);
    // Setting the selection in code sends no TCN_SELCHANGE, so showCurrentTab has to be called
    // explicitly to show the right controls.
    m_tabs.SetCurSel(m_currentTab);
    showCurrentTab();
    layout.InitItems(this);
    return TRUE;
}

void CDiagCommPropsDialog::setupLists() {
    DbManager* manager = getDbManager();
    // Taken once, when the lists are set up; the commands ask writable() again for themselves.
    const bool ro = !writable();
    const COLORREF grey = kReferenceListBack;

    // The three lists over the diag-comm's own collections: columns, the fill, the flag.
    struct Column { const char16_t* caption; CWnd* editor; bool readOnly; };
    // Runs the same sequence for each list: init, columns, finishColumnSetup, and only then the
    // fill from the diag-comm. Read-only columns get the grey background, editable ones white.
    auto setup = [&](auto& list, const char16_t* name, DbObjectClass rowClass, std::initializer_list<Column> columns) {
        list.init(manager, name, rowClass);
        for (const Column& c : columns)
            addEditorColumn(list, c.caption, c.editor, kColSupplied, c.readOnly, false, c.readOnly ? grey : 0xFFFFFF);
        list.finishColumnSetup();
        list.fillFromParent(m_diagComm);
        list.setReadOnly(ro);
    };
    // The first and third columns show names of the referenced diag-comm and of its layer, so they
    // are read-only here. Only the relation type belongs to the reference itself. The column order
    // has to match relatedDiagCommCell.
    setup(m_related, u"IDC_DIAGSRV_RELATED_DIAGCOMM_1", 207,
          {{u"Shortname", new CShortNameStringEdit<OmxDiagComm>, true},
           {u"Relation type", new CRelationTypeStringEdit<OmxRelatedDiagCommRef>, false},
           {u"Owner", new CShortNameStringEdit<OmxDiagLayer>, true}});
    setup(m_stateTransitions, u"IDC_LIST_STATETRANSITIONREFS", 346,
          {{u"StateTransitionRef", new CStateTransitionRefRefCtrl<OmxStateTransitionRef>, false},
           {u"InParamIf", new CInParamIfRefRefCtrl<OmxStateTransitionRef>, false},
           {u"Value", new CValueStringEdit<OmxStateTransitionRef>, false}});
    setup(m_preConditions, u"IDC_LIST_PRECONDITIONSTATEREFS", 345,
          {{u"StateRef", new CStateRefRefCtrl<OmxPreConditionStateRef>, false},
           {u"InParamIf", new CInParamIfRefRefCtrl<OmxPreConditionStateRef>, false},
           {u"Value", new CValueStringEdit<OmxPreConditionStateRef>, false}});

    // Set up apart from the other three because its rows come from the AUDIENCE, not from the
    // diag-comm. Without an AUDIENCE the list keeps its columns and stays empty. The column order
    // has to match additionalAudienceCell.
    m_additionalAudiences.init(manager, u"IDC_ADDITIONAL_AUDIENCES_LIST", eOmxClass_AdditionalAudience);
    addEditorColumn(m_additionalAudiences, u"ShortName", new CShortNameStringEdit<OmxAdditionalAudience>, kColSupplied,
                    true, false, grey);
    addEditorColumn(m_additionalAudiences, u"LongName", new CContentStringEdit<OmxText>, kColSupplied, true, false, grey);
    addEditorColumn(m_additionalAudiences, u"TI", new CTiStringEdit<OmxText>, kColSupplied, true, isRavelleRuleSet(), grey);
    addEditorColumn(m_additionalAudiences, u"Description",
                    new CDescriptionEditDlg(&m_additionalAudiences, 3, readOnly, manager), kColSupplied, true, false, grey);
    m_additionalAudiences.finishColumnSetup();
    OmxAudiencePtr audience = m_diagComm ? m_diagComm->getAudience() : OmxAudiencePtr();
    if (audience) m_additionalAudiences.fillFromParent(audience);
    m_additionalAudiences.setReadOnly(ro);
}

// ---------------------------------------------------------------- reference tree

HTREEITEM CDiagCommPropsDialog::insertItem(HTREEITEM parent, const CString& text, DbObjectClass imageClass,
                                           uint32_t flags, ODBObject* object) {
    const int image = getElementImageIndex(imageClass);
    // A null parent means one of the two top-level roots.
    HTREEITEM item = parent ? m_tree.InsertItem(text, image, image, parent) : m_tree.InsertItem(text, image, image);
    auto info = std::make_unique<CItemInfo>(parent ? 1 : 2, text, object);
    info->flags = flags;
    // The tree only borrows the record; m_records owns it. Moving the unique_ptr into the map
    // leaves the record's address unchanged, so the stored pointer remains valid until the map
    // entry is erased.
    m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(info.get()));
    m_records[item] = std::move(info);
    return item;
}

void CDiagCommPropsDialog::deleteChildren(HTREEITEM root) {
    if (!root) return;
    // Asks for the first child again on each pass, because a deleted handle can no longer lead to
    // its sibling.
    while (HTREEITEM child = m_tree.GetChildItem(root)) {
        m_tree.DeleteItem(child);
        // Erased after the tree item, so the tree never holds a pointer to a freed record. From
        // here on the handle serves only as a map key, and erasing a key that m_itemRefs does not
        // hold does nothing.
        m_records.erase(child);
        m_itemRefs.erase(child);
    }
}

void CDiagCommPropsDialog::setupReferenceTree() {
    m_tree.SetImageList(getElementImageList(), TVSIL_NORMAL);
    // Both roots have to exist before the fills, which insert their children below them.
    m_protocolsRoot = insertItem(nullptr, u"Protocols", kProtocol, kRootFlags, nullptr);
    m_functClassesRoot = insertItem(nullptr, u"Functional classes", kFunctClass, kRootFlags, nullptr);
    fillFunctClasses();
    fillProtocols();
}

// Rebuilds the branch from the model. A class that resolves is stored as the object of its record;
// one that does not has a null object there and its reference in m_itemRefs. Within this branch an
// entry in m_itemRefs therefore marks an unresolved class, which Enter, Delete and the
// choosing-again step rely on.
void CDiagCommPropsDialog::fillFunctClasses() {
    deleteChildren(m_functClassesRoot);
    for (uint32_t i = 0; m_diagComm && i < m_diagComm->getFunctClassRefsCount(); ++i) {
        OmxFunctClassPtr fc(m_diagComm->getFunctClassRefsTarget(i));
        ODBReferencePtr ref;
        CString text;
        if (fc) {
            OmxDiagLayerPtr layer(fc->getParent());
            // A class Ident in the layer Base reads "Ident  [Base]"; without a layer as parent the
            // brackets stay empty.
            text.Format(u"%s  [%s]", CString(fc->getShortName().c_str()).GetString(),
                        layer ? CString(layer->getShortName().c_str()).GetString() : u"");
        } else {
            // Shown as a reference field shows it, and deleted by the reference.
            ref = m_diagComm->getFunctClassRefs(i);
            text = ref ? CRefEdit::fieldText(ref.get()) : CString();
        }
        HTREEITEM item = insertItem(m_functClassesRoot, text, kFunctClass, CItemInfo::kNew, fc.object());
        if (ref) m_itemRefs[item] = ref;
    }
    m_tree.Expand(m_functClassesRoot, TVE_EXPAND);
    m_functClassesMark = 1;
    // A disabled window takes no keyboard focus, so treeHasFocus stays false and the tree's New,
    // Delete and go-to commands do not apply in a read-only panel.
    if (readOnly) m_tree.EnableWindow(FALSE);
}

// Protocols are referenced by short name, so the text is shown without resolving it and the record
// has no object. Unlike the functional classes, each child here has an entry in m_itemRefs.
void CDiagCommPropsDialog::fillProtocols() {
    deleteChildren(m_protocolsRoot);
    for (uint32_t i = 0; m_diagComm && i < m_diagComm->getProtocolRefsCount(); ++i) {
        ODBReferencePtr ref = m_diagComm->getProtocolRefs(i);
        HTREEITEM item = insertItem(m_protocolsRoot, ref ? CString(ref->getSnRef().c_str()) : CString(), kProtocol,
                                    CItemInfo::kNew, nullptr);
        m_itemRefs[item] = ref;
    }
    m_tree.Expand(m_protocolsRoot, TVE_EXPAND);
    m_protocolsMark = 1;
    if (readOnly) m_tree.EnableWindow(FALSE);
}

// The marks are 0 until a branch has been filled for the first time. After that a root the user
// collapsed opens again whenever the first tab is shown or the tree is double-clicked.
void CDiagCommPropsDialog::reexpandRoots() {
    if (m_protocolsMark) m_tree.Expand(m_protocolsRoot, TVE_EXPAND);
    if (m_functClassesMark) m_tree.Expand(m_functClassesRoot, TVE_EXPAND);
}

// The tree is two levels deep, so the parent of a selected child is one of the two roots, and
// callers compare it with them to tell the branches apart.
HTREEITEM CDiagCommPropsDialog::selectedChild(HTREEITEM* root) const {
    HTREEITEM item = m_tree.GetSelectedItem();
    HTREEITEM parent = item ? m_tree.GetParentItem(item) : nullptr;
    if (root) *root = parent;
    return parent ? item : nullptr;
}

// ---------------------------------------------------------------- tabs

void CDiagCommPropsDialog::showCurrentTab() {
    int tab = m_tabs.GetCurSel();
    // GetCurSel returns -1 when no tab is selected; the first tab is then selected, so that one
    // set of controls is always visible.
    if (tab < 0) {
        tab = 0;
        m_tabs.SetCurSel(0);
    }
    m_currentTab = tab;
    auto show = [this](int id, bool on) {
        if (CWnd* w = GetDlgItem(id)) w->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    show(IDC_DC_TREE, tab == 0);
    show(IDC_DC_RELATED, tab == 1);
    show(IDC_DC_STATE_TRANSITIONS, tab == 2);
    show(IDC_DC_PRECONDITIONS, tab == 3);
    for (int id : kAudienceIds) show(id, tab == 4);
    show(IDC_DC_ADDITIONAL_AUDIENCES, tab == 4);
    if (tab == 0) reexpandRoots();
}

void CDiagCommPropsDialog::OnSelchangeTab(NMHDR*, LRESULT* result) {
    showCurrentTab();
    if (result) *result = 0;
}

bool CDiagCommPropsDialog::selectSubElementByPath(LPCTSTR path) {
    if (!path) return false;
    m_tabs.SetCurSel(0);
    showCurrentTab();
    return true;
}

void CDiagCommPropsDialog::OnDblclkTree(NMHDR*, LRESULT* result) {
    onNewCommand();
    reexpandRoots();
    if (result) *result = 0;
}

void CDiagCommPropsDialog::OnKeydownTree(NMHDR* nmhdr, LRESULT* result) {
    if (isDeleteKeyDown(nmhdr)) onDeleteCommand();
    if (result) *result = 0;
}

BOOL CDiagCommPropsDialog::PreTranslateMessage(MSG* msg) {
    if (isEnterIn(msg, m_tree)) {
        HTREEITEM root = nullptr;
        HTREEITEM item = selectedChild(&root);
        // The root has to be checked as well as the map, since protocol children are in m_itemRefs
        // too. For other selections the key goes on to the base class.
        if (item && root == m_functClassesRoot && m_itemRefs.count(item)) {
            chooseUnresolvedAgain();
            return TRUE;
        }
    }
    return CSubDialog::PreTranslateMessage(msg);
}

void CDiagCommPropsDialog::chooseUnresolvedAgain() {
    HTREEITEM root = nullptr;
    HTREEITEM item = selectedChild(&root);
    auto ref = item && root == m_functClassesRoot ? m_itemRefs.find(item) : m_itemRefs.end();
    // The end iterator stands for three cases at once: no child selected, a child of the other
    // root, and a class that resolves.
    if (ref == m_itemRefs.end() || !writable()) return;
    // Held by a copy of its own, because fillFunctClasses erases the map entry and with it the
    // iterator's target.
    const ODBReferencePtr holder = ref->second;
    if (chooseFunctClassAgain(m_diagComm.object(), holder.get(), getDbManager())) commitStep();
    // Refilled whatever the outcome, so the branch shows what the model now holds.
    fillFunctClasses();
}

void CDiagCommPropsDialog::OnSelchangeAudienceKind() { m_audienceKind.onSelchangeAudienceKind(); }

// ---------------------------------------------------------------- New and Delete

void CDiagCommPropsDialog::onNewCommand() {
    if (!writable()) return;
    DbManager* manager = getDbManager();
    // The focus decides here, before the operation runs, because a selection dialog opened inside
    // it takes the focus away from the list.
    std::function<void()> operation;
    if (listHasFocus(m_related)) {
        operation = [this, manager] {
            OmxDiagCommPtr target;
            // The reference is appended only once a target has been chosen, so cancelling leaves
            // no empty reference behind.
            if (callSelectRelatedDiagComm(m_diagComm.object(), target, manager) && target) {
                OmxRelatedDiagCommRefPtr ref = m_diagComm->appendRelatedDiagCommRefs();
                if (ref) ref->setTargetTarget(target.object());
            }
        };
    } else if (listHasFocus(m_stateTransitions)) {
        // The new reference starts without a target; its columns are then filled in through the
        // cell editors.
        operation = [this] { m_diagComm->appendStateTransitionRefs(); };
    } else if (listHasFocus(m_preConditions)) {
        operation = [this] { m_diagComm->appendPreConditionStateRefs(); };
    } else if (listHasFocus(m_additionalAudiences)) {
        operation = [this, manager] {
            OmxAdditionalAudiencePtr chosen;
            OmxAudiencePtr audience = m_diagComm->getAudience();
            // Evaluated from left to right: the selection dialog opens only when there is an
            // AUDIENCE and the kind can be written, and the row appears only after the model has
            // accepted the choice.
            if (audience && m_audienceKind.isWritable() &&
                callSelectAdditionalAudiences(audience.object(), chosen, manager) && chosen &&
                m_audienceKind.addToChosenKind(chosen.object()))
                m_additionalAudiences.setRowForObject(chosen.object(), 1);
        };
    } else if (treeHasFocus()) {
        operation = [this] { newInTree(); };
    } else {
        // With the focus elsewhere nothing is run and nothing committed.
        return;
    }
    if (runModelOperation(manager, operation)) commitStep();
}

void CDiagCommPropsDialog::newInTree() {
    HTREEITEM item = m_tree.GetSelectedItem();
    if (!item) return;
    // New works on a whole branch, so a selected child counts as its root.
    HTREEITEM root = m_tree.GetParentItem(item) ? m_tree.GetParentItem(item) : item;
    DbManager* manager = getDbManager();
    if (root == m_functClassesRoot) {
        OmxFunctClassPtr fc;
        if (callSelectFunctClass(m_diagComm.object(), fc, manager) && fc) {
            m_diagComm->addFunctClassRefs(fc.object());
            fillFunctClasses();
        }
    } else if (root == m_protocolsRoot) {
        OmxDiagLayerPtr layer = manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr();
        // Checked before the selection dialog opens, so the user does not choose a protocol in
        // vain.
        if (layer && layer->isA(kProtocol)) {
            AfxMessageBox(u"ProtocolRef is not allowed at DiagLayer of type protocol!", MB_OK);
            return;
        }
        OmxProtocolPtr protocol;
        CString name;
        // The name decides, not the protocol object, because only the short name is written into
        // the reference.
        if (callSelectProtocolSnRef(m_diagComm.object(), protocol, name, manager) && !name.IsEmpty()) {
            // The reference is created with the text "0" and then given the chosen name; the
            // refill comes last so that the tree shows the final text.
            ODBReferencePtr ref = m_diagComm->addProtocolRefsSnRef(u"0");
            if (ref) ref->setSnRef(name.GetString());
            fillProtocols();
        }
    }
}

void CDiagCommPropsDialog::onDeleteCommand() {
    if (!writable()) return;
    // The rows' objects first: each removal drops its row and moves the rows below it.
    auto removeRows = [](CEditListControl& list, const std::function<void(ODBObject*)>& remove) {
        // An open cell editor is closed before the selection is read and its row possibly removed.
        list.endEdit(true);
        const std::vector<ODBObjectPtr> objects = selectedRowObjects(list);
        // Captured by value, since the operation runs after this helper has returned; the copied
        // pointers also do not depend on the rows any more.
        return [objects, remove] {
            for (const ODBObjectPtr& o : objects) remove(o.get());
        };
    };
    std::function<void()> operation;
    if (listHasFocus(m_related)) {
        operation = removeRows(m_related, [this](ODBObject* o) { m_diagComm->removeRelatedDiagCommRefs(o); });
    } else if (listHasFocus(m_stateTransitions)) {
        operation = removeRows(m_stateTransitions, [this](ODBObject* o) { m_diagComm->removeStateTransitionRefs(o); });
    } else if (listHasFocus(m_preConditions)) {
        operation = removeRows(m_preConditions, [this](ODBObject* o) { m_diagComm->removePreConditionStateRefs(o); });
    } else if (listHasFocus(m_additionalAudiences)) {
        if (!m_audienceKind.isWritable()) return;
        m_additionalAudiences.endEdit(true);
        operation = [this] {
            // Going from the last row to the first keeps the remaining indices valid. With rows 2
            // and 4 selected, 4 goes first and 2 is still 2; the other way round, row 4 would have
            // become 3. A row is dropped only when the model has given up its object.
            for (int row : rowsFromLastToFirst(m_additionalAudiences)) {
                ODBObjectPtr o = m_additionalAudiences.getRowObject(row);
                if (o && m_audienceKind.removeFromChosenKind(o.get())) m_additionalAudiences.deleteRow(row, false);
            }
        };
    } else if (treeHasFocus()) {
        operation = [this] { deleteInTree(); };
    } else {
        return;
    }
    // One step: a removal that fails takes the others back with it.
    if (runModelOperation(getDbManager(), operation)) commitStep();
}

void CDiagCommPropsDialog::deleteInTree() {
    HTREEITEM root = nullptr;
    HTREEITEM item = selectedChild(&root);
    if (!item) return;
    if (root == m_protocolsRoot) {
        // The model first: a removal that fails leaves the item standing.
        ODBReferencePtr ref = m_itemRefs[item];
        // Compared by reference, not by short name, so of two entries with the same name the
        // selected one is meant. The loop stops after the removal, which shifts the later indices.
        for (uint32_t i = 0; ref && i < m_diagComm->getProtocolRefsCount(); ++i)
            if (m_diagComm->getProtocolRefs(i) == ref) {
                m_diagComm->removeProtocolRefs(i);
                break;
            }
        m_tree.DeleteItem(item);
        m_records.erase(item);
        m_itemRefs.erase(item);
    } else if (root == m_functClassesRoot) {
        auto it = m_records.find(item);
        ODBObject* fc = it != m_records.end() ? it->second->getObject() : nullptr;
        // A resolved class is found by its target object. If it is referenced more than once, one
        // entry is removed per call, the one with the lowest index.
        for (uint32_t i = 0; fc && i < m_diagComm->getFunctClassRefsCount(); ++i)
            if (m_diagComm->getFunctClassRefsTarget(i).get() == fc) {
                m_diagComm->removeFunctClassRefs(i);
                break;
            }
        // An unresolved class has no target to compare with, so it is removed through the
        // reference kept for its item. The result passes through requireWritten before the item is
        // dropped from the tree.
        if (auto ref = m_itemRefs.find(item); !fc && ref != m_itemRefs.end())
            requireWritten(getDbManager(), removeFromReferenceList(ref->second.get()));
        m_tree.DeleteItem(item);
        m_records.erase(item);
        m_itemRefs.erase(item);
    }
}

// ---------------------------------------------------------------- go to

bool CDiagCommPropsDialog::treeHasFocus() const {
    CWnd* focus = CWnd::GetFocus();
    return focus && m_tree.GetSafeHwnd() && focus->GetSafeHwnd() == m_tree.GetSafeHwnd();
}

// A root stands for no reference, so it offers nothing to go to.
bool CDiagCommPropsDialog::canGoToReference() const { return treeHasFocus() && selectedChild(nullptr) != nullptr; }

void CDiagCommPropsDialog::goTo(bool origin) {
    if (!canGoToReference() || !m_diagComm) return;
    HTREEITEM root = nullptr;
    HTREEITEM item = selectedChild(&root);
    DbManager* manager = getDbManager();
    if (!manager) return;
    if (root == m_functClassesRoot) {
        auto it = m_records.find(item);
        ODBObject* fc = it != m_records.end() ? it->second->getObject() : nullptr;
        // The record's object is looked up among the current references first, so an item whose
        // class the diag-comm no longer refers to leads nowhere. The origin flag then picks
        // between gotoObject and selectElement.
        for (uint32_t i = 0; fc && i < m_diagComm->getFunctClassRefsCount(); ++i) {
            ODBObjectPtr candidate = m_diagComm->getFunctClassRefsTarget(i);
            if (candidate.get() != fc) continue;
            if (origin) manager->gotoObject(candidate.get());
            else manager->selectElement(candidate.get(), false);
            return;
        }
    } else if (root == m_protocolsRoot) {
        auto it = m_itemRefs.find(item);
        // A protocol is followed by its short name, provided that the diag-comm still has a
        // reference with that text. The origin flag makes no difference in this branch.
        const MString text = it != m_itemRefs.end() && it->second ? it->second->getSnRef() : MString();
        for (uint32_t i = 0; i < m_diagComm->getProtocolRefsCount(); ++i) {
            ODBReferencePtr ref = m_diagComm->getProtocolRefs(i);
            if (ref && ref->getSnRef() == text) {
                manager->reselectLocation(CString(text.c_str()));
                return;
            }
        }
    }
}

void CDiagCommPropsDialog::goToReferencedItem() { goTo(false); }
void CDiagCommPropsDialog::goToOrigin() { goTo(true); }
