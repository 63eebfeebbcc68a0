/*
 * Shows one layer's names, parents and imports in a modal dialog, with the comparam spec and
 * PROT-STACK for a protocol. On opening, candidates are collected from the database root and
 * sorted into six check lists by class, and the rows the layer already refers to are ticked. Ticks
 * change nothing until OK, which checks the rules and then writes the differences in one model
 * operation. Names work the other way round: Cancel puts back the values saved on opening. The
 * layer's class, held in m_kind, decides which lists are shown, enabled, checked and written.
 */
#include "dialogs/layers/LocationDialog.h"

#include <algorithm>

#include "appconfig/settings.h"
#include "dialogs/layers/resources/resource.h"
#include "editors/reference/RefEdit.h"
#include "hub/DbManager.h"
#include "hub/ModelOperation.h"
#include "navigators/ElementImages.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"
#include "platform/mfc/afxgdi.h"
#include "platform/orvadb/kinds.h"
#include "platform/orvadb/layers.h"

namespace {
constexpr DbObjectClass kDiagLayer = eOmxClass_DiagLayer, kNamed = eOmxClass_NamedObject, kComparamSpec = eOmxClass_ComparamSpec, kProtocol = eOmxClass_Protocol, kSharedData = eOmxClass_EcuSharedData,
                        kBaseVariant = eOmxClass_BaseVariant, kFunctionalGroup = eOmxClass_FunctionalGroup, kEcuVariant = eOmxClass_EcuVariant;

// One layer kind with its caption word and the group boxes its dialog shows. showKindControls,
// enableLists and addGroupLayout all read this table, so visibility, enabling and layout agree.
struct KindRow {
    DbObjectClass kind;
    const char16_t* word;
    // The order matters to addGroupLayout: each box is placed against the one before it, and the
    // first also carries the PROT-STACK group of a protocol.
    std::vector<UINT> groups;   // left to right
};
// The table is built on the first call and not changed afterwards, so the row pointers kindRow
// gives out stay valid.
const std::vector<KindRow>& kindRows() {
    static const std::vector<KindRow> rows = {
        {kProtocol, u"Protocol", {IDC_LOCATION_SPECS_GROUP, IDC_LOCATION_SHARED_PARENTS_GROUP, IDC_LOCATION_IMPORTS_GROUP}},
        {kSharedData, u"EcuSharedData", {IDC_LOCATION_IMPORTS_GROUP}},
        {kBaseVariant, u"BaseVariant",
         {IDC_LOCATION_PROTOCOLS_GROUP, IDC_LOCATION_FUNCTIONAL_GROUPS_GROUP, IDC_LOCATION_SHARED_PARENTS_GROUP,
          IDC_LOCATION_IMPORTS_GROUP}},
        {kFunctionalGroup, u"FunctionalGroup",
         {IDC_LOCATION_PROTOCOLS_GROUP, IDC_LOCATION_SHARED_PARENTS_GROUP, IDC_LOCATION_IMPORTS_GROUP}},
        {kEcuVariant, u"EcuVariant",
         {IDC_LOCATION_BASE_VARIANTS_GROUP, IDC_LOCATION_SHARED_PARENTS_GROUP, IDC_LOCATION_IMPORTS_GROUP}},
    };
    return rows;
}
// Gives null for a class without a row, including the 0 that stands for a missing layer; callers
// then leave the lists hidden and disabled.
const KindRow* kindRow(DbObjectClass kind) {
    for (const KindRow& row : kindRows())
        if (row.kind == kind) return &row;
    return nullptr;
}

// Group box and the list inside it.
constexpr std::pair<UINT, UINT> kGroupLists[] = {
    {IDC_LOCATION_SPECS_GROUP, IDC_LOCATION_SPECS},
    {IDC_LOCATION_PROTOCOLS_GROUP, IDC_LOCATION_PROTOCOLS},
    {IDC_LOCATION_FUNCTIONAL_GROUPS_GROUP, IDC_LOCATION_FUNCTIONAL_GROUPS},
    {IDC_LOCATION_BASE_VARIANTS_GROUP, IDC_LOCATION_BASE_VARIANTS},
    {IDC_LOCATION_SHARED_PARENTS_GROUP, IDC_LOCATION_SHARED_PARENTS},
    {IDC_LOCATION_IMPORTS_GROUP, IDC_LOCATION_IMPORTS},
};
UINT listOfGroup(UINT group) {
    for (const auto& [g, l] : kGroupLists)
        if (g == group) return l;
    return 0;
}

// Layers are compared through this cast, so that pointers to the same layer obtained through
// different types meet as one; an object that is no layer gives null.
ODBObject* asLayer(ODBObject* object) { return object ? object->cast(kDiagLayer) : nullptr; }

// The PARENT-REFS of the four kinds that have them, as one small interface.
struct ParentRefs {
    // Borrowed, not owned: the dialog's m_layer keeps the object alive while these short-lived
    // helpers use it.
    ODBObject* layer;
    uint32_t count() const {
        if (auto* p = omxCast<OmxProtocol>(layer)) return p->getParentRefsCount();
        if (auto* p = omxCast<OmxBaseVariant>(layer)) return p->getParentRefsCount();
        if (auto* p = omxCast<OmxFunctionalGroup>(layer)) return p->getParentRefsCount();
        if (auto* p = omxCast<OmxEcuVariant>(layer)) return p->getParentRefsCount();
        // An EcuSharedData layer ends here with a count of 0, so loops over its parent references
        // do nothing.
        return 0;
    }
    OmxParentRefPtr at(uint32_t i) const {
        if (auto* p = omxCast<OmxProtocol>(layer)) return p->getParentRefs(i);
        if (auto* p = omxCast<OmxBaseVariant>(layer)) return p->getParentRefs(i);
        if (auto* p = omxCast<OmxFunctionalGroup>(layer)) return p->getParentRefs(i);
        if (auto* p = omxCast<OmxEcuVariant>(layer)) return p->getParentRefs(i);
        return {};
    }
    OmxParentRefPtr append() const {
        if (auto* p = omxCast<OmxProtocol>(layer)) return p->appendParentRefs();
        if (auto* p = omxCast<OmxBaseVariant>(layer)) return p->appendParentRefs();
        if (auto* p = omxCast<OmxFunctionalGroup>(layer)) return p->appendParentRefs();
        if (auto* p = omxCast<OmxEcuVariant>(layer)) return p->appendParentRefs();
        // An empty pointer tells addParentRef that this kind of layer cannot take parents.
        return {};
    }
    bool remove(ODBObject* ref) const {
        if (auto* p = omxCast<OmxProtocol>(layer)) return p->removeParentRefs(ref);
        if (auto* p = omxCast<OmxBaseVariant>(layer)) return p->removeParentRefs(ref);
        if (auto* p = omxCast<OmxFunctionalGroup>(layer)) return p->removeParentRefs(ref);
        if (auto* p = omxCast<OmxEcuVariant>(layer)) return p->removeParentRefs(ref);
        return false;
    }
};
}  // namespace

IMPLEMENT_DYNAMIC(CLocationDialog, CDialog)

BEGIN_MESSAGE_MAP(CLocationDialog, CDialog)
    ON_WM_HELPINFO()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CLocationDialog::CLocationDialog(OmxNamedObjectPtr layer, DbManager* manager, bool readOnly, CWnd* parent)
    : CDialog(IDD_LOCATION_DIALOG, parent), m_layer(std::move(layer)), m_readOnly(readOnly) {
    linkLayerResources();
    linkPanelResources();
    // Kept once for the dialog's whole life; 0 without a layer matches no row of the kind table.
    m_kind = m_layer ? m_layer->getClassId() : 0;
    // Carries the manager for the panel and the field; the dialog itself is no registered view.
    m_manager = manager;
}

CLocationDialog::~CLocationDialog() {
    m_manager = nullptr;
    // The icon extracted in OnInitDialog is a copy owned by this dialog; WM_SETICON does not take
    // it over, so it is freed here.
    if (m_icon) DestroyIcon(m_icon);
}

void CLocationDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LOCATION_IMPORTS, m_imports);
    DDX_Control(dx, IDC_LOCATION_SPECS, m_specs);
    DDX_Control(dx, IDC_LOCATION_PROTOCOLS, m_protocols);
    DDX_Control(dx, IDC_LOCATION_FUNCTIONAL_GROUPS, m_functionalGroups);
    DDX_Control(dx, IDC_LOCATION_SHARED_PARENTS, m_sharedParents);
    DDX_Control(dx, IDC_LOCATION_BASE_VARIANTS, m_baseVariants);
}

// Maps a list's control id to its member; an id that is not one of the six lists gives null.
CListCtrl* CLocationDialog::list(UINT id) {
    switch (id) {
    case IDC_LOCATION_IMPORTS: return &m_imports;
    case IDC_LOCATION_SPECS: return &m_specs;
    case IDC_LOCATION_PROTOCOLS: return &m_protocols;
    case IDC_LOCATION_FUNCTIONAL_GROUPS: return &m_functionalGroups;
    case IDC_LOCATION_SHARED_PARENTS: return &m_sharedParents;
    case IDC_LOCATION_BASE_VARIANTS: return &m_baseVariants;
    default: return nullptr;
    }
}

// Null while the frame holds no panel or one of another type, so callers have to test the result.
CSnLnDescSubDlg* CLocationDialog::namingPanel() const {
    return dynamic_cast<CSnLnDescSubDlg*>(m_namingFrame.getSubDialog());
}

BOOL CLocationDialog::OnInitDialog() {
    // Has to come first: the base call runs DoDataExchange, which attaches the six list members to
    // their controls. Filling a list before that would reach no window.
    CDialog::OnInitDialog();
    m_namingFrame.SubclassDlgItem(IDC_LOCATION_NAMING_FRAME, this);
    m_namingFrame.createSubDialog(new CSnLnDescSubDlg(m_layer.get(), m_readOnly, m_manager, false, false, true),
                                  IDD_SNLNDESC_SUBDLG, m_readOnly);
    // Remembers the names as they were on opening, for OnCancel. A missing LONG-NAME or DESC
    // leaves its saved strings empty, so one made while the dialog is open is emptied on Cancel
    // rather than removed.
    if (m_layer) {
        m_savedShortName = m_layer->getShortName();
        if (auto ln = m_layer->getLongName()) {
            m_savedLongName = ln->getContent();
            m_savedLongNameTi = ln->getTi();
        }
        if (auto d = m_layer->getDescription()) {
            m_savedDescription = d->getContent();
            m_savedDescriptionTi = d->getTi();
        }
    }
    // The PROT-STACK field exists for protocols alone; for the other kinds its control stays
    // unbound, hidden and disabled.
    if (m_kind == kProtocol) {
        m_protStack.SubclassDlgItem(IDC_LOCATION_PROT_STACK, this);
        m_protStack.bindTyped(omxCast<OmxProtocol>(m_layer.get()), nullptr, m_readOnly);
    }
    // The order of the next steps counts: candidates feed the lists, the lists must have their
    // rows before a reference can be ticked, and rows for unresolved references are added after
    // the sorted fill.
    collectCandidates();
    fillLists();
    enableLists();
    checkCurrentParents();
    showUnresolvedParents();
    checkComparamSpecAndImports();
    // Each step may fail without harm: with no layer, no image list or no icon, the window keeps
    // its default icon.
    if (m_layer)
        if (CImageList* images = getElementImageList())
            if ((m_icon = images->ExtractIcon(getElementImageIndex(m_kind))))
                SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
    m_layout.AddItem(IDC_LOCATION_NAMING_FRAME, 0, AlignKind::LeftAtLeft, 0);
    m_layout.AddItem(IDC_LOCATION_NAMING_FRAME, 0, AlignKind::TopAtTop, 0);
    m_layout.AddItem(IDC_LOCATION_NAMING_FRAME, 0, AlignKind::RightAtRight, 0);
    m_layout.AddItem(IDC_LOCATION_NAMING_FRAME, 0, AlignKind::HeightFixed, 0, namingFrameHeight(*this, true));
    for (UINT button : {IDOK, IDCANCEL}) {
        m_layout.AddItem(button, 0, AlignKind::MoveKeepRight, 0);
        m_layout.AddItem(button, 0, AlignKind::MoveKeepBottom, 0);
    }
    // The caption and the visible groups are settled before the layout rules are added, since
    // addGroupLayout measures the titles and may widen the window.
    showKindControls();
    addGroupLayout();
    m_layout.InitItems(this);
    m_layout.AlignItems(this);
    return TRUE;
}

// Walks two levels below the root: comparam specs are taken directly from the root's children,
// layers from the children of the other items. The candidates are held by smart pointers because
// the list rows store raw pointers to them; clearing this array while rows exist would leave those
// rows pointing at objects nobody here keeps alive.
void CLocationDialog::collectCandidates() {
    m_candidates.clear();
    OmxKelmotDbPtr root = m_manager ? m_manager->getDatabaseRoot() : OmxKelmotDbPtr();
    if (!root) return;
    ODBObject* r = root.object();
    for (uint32_t l = 0; l < r->getListCount(); ++l) {
        for (uint32_t i = 0; i < r->getChildCount(l); ++i) {
            ODBObject* item = r->getChild(l, i);
            if (!item) continue;
            if (item->cast(kComparamSpec)) {
                if (ODBObject* named = item->cast(kNamed)) m_candidates.emplace_back(named);
                // A comparam spec is a candidate itself, so its own children are not searched for
                // layers.
                continue;
            }
            for (uint32_t cl = 0; cl < item->getListCount(); ++cl)
                for (uint32_t ci = 0; ci < item->getChildCount(cl); ++ci) {
                    ODBObject* inner = item->getChild(cl, ci);
                    if (inner && inner->cast(kDiagLayer))
                        if (ODBObject* named = inner->cast(kNamed)) m_candidates.emplace_back(named);
                }
        }
    }
}

// Sorts the candidates by class into one item array per list and inserts them with the object
// pointer as item data. Arrays and lists are paired by position: items[3] belongs to lists[3], the
// functional groups.
void CLocationDialog::fillLists() {
    CListCtrl* lists[] = {&m_imports, &m_specs, &m_protocols, &m_functionalGroups, &m_sharedParents, &m_baseVariants};
    std::vector<std::pair<CString, ODBObject*>> items[6];
    auto add = [&](CListCtrl& list, ODBObject* candidate) {
        for (int i = 0; i < 6; ++i)
            if (lists[i] == &list) items[i].emplace_back(CString(candidate->getShortName().c_str()), candidate);
    };
    for (const ODBObjectPtr& c : m_candidates) {
        // The edited layer is left out, so it cannot be chosen as its own parent or import.
        if (c.get() == m_layer.object()) continue;
        switch (c->getClassId()) {
        case kComparamSpec: add(m_specs, c.get()); break;
        case kProtocol: add(m_protocols, c.get()); break;
        case kSharedData:
            // Shared data appears twice, as a possible import and as a possible parent;
            // checkSharedDataConflict later refuses the same one ticked in both lists.
            add(m_imports, c.get());
            add(m_sharedParents, c.get());
            break;
        case kBaseVariant: add(m_baseVariants, c.get()); break;
        case kFunctionalGroup: add(m_functionalGroups, c.get()); break;
        default: break;
        }
    }
    // The items go in already in the list's order (as its sorting would place them, equal
    // texts in candidate order), so that a large database fills at once.
    for (int i = 0; i < 6; ++i) {
        CListCtrl& list = *lists[i];
        // The check box style must be on before any row is ticked, because the ticks are kept as
        // the state images this style provides.
        list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_CHECKBOXES);
        std::stable_sort(items[i].begin(), items[i].end(),
                         [](const auto& a, const auto& b) { return a.first.CompareNoCase(b.first) < 0; });
        const DWORD sorting = list.GetStyle() & (LVS_SORTASCENDING | LVS_SORTDESCENDING);
        // With the sorting style off, InsertItem appends at the given index instead of searching
        // for the place of each text. The style is put back afterwards, so rows added later are
        // sorted in.
        if (sorting) list.ModifyStyle(sorting, 0);
        for (const auto& [text, candidate] : items[i]) {
            const int item = list.InsertItem(list.GetItemCount(), text);
            if (item >= 0) list.SetItemData(item, reinterpret_cast<DWORD_PTR>(candidate));
        }
        if (sorting) list.ModifyStyle(0, sorting);
    }
}

// Disables everything first and then enables what the kind uses. A read-only dialog or an unknown
// kind returns in between, leaving the ticks visible but not changeable.
void CLocationDialog::enableLists() {
    for (const auto& [group, id] : kGroupLists) GetDlgItem(id)->EnableWindow(FALSE);
    GetDlgItem(IDC_LOCATION_PROT_STACK_GROUP)->EnableWindow(FALSE);
    GetDlgItem(IDC_LOCATION_PROT_STACK)->EnableWindow(FALSE);
    const KindRow* row = kindRow(m_kind);
    if (m_readOnly || !row) return;
    for (UINT group : row->groups) GetDlgItem(listOfGroup(group))->EnableWindow(TRUE);
    if (m_kind == kProtocol) {
        GetDlgItem(IDC_LOCATION_PROT_STACK_GROUP)->EnableWindow(TRUE);
        GetDlgItem(IDC_LOCATION_PROT_STACK)->EnableWindow(TRUE);
    }
}

// The object behind a row. Rows tracked by m_unresolved give null, so loops over candidates skip
// them; rows added by showUnresolvedParents give their PARENT-REF, which callers must tell apart
// from a layer.
ODBObject* CLocationDialog::itemObject(const CListCtrl& list, int item) const {
    return m_unresolved.of(list, item) ? nullptr : reinterpret_cast<ODBObject*>(list.GetItemData(item));
}

// Compares as layers where both sides are layers and by plain pointer otherwise, which is how
// comparam specs are found. The object must not be null, as null would match a row tracked by
// m_unresolved. Gives -1 when no row fits.
int CLocationDialog::findItem(CListCtrl& list, ODBObject* object) const {
    ODBObject* wanted = asLayer(object);
    if (!wanted) wanted = object;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        ODBObject* candidate = itemObject(list, i);
        ODBObject* asL = asLayer(candidate);
        if ((asL ? asL : candidate) == wanted) return i;
    }
    return -1;
}

// The parent's class picks the list. A parent of another class, or one without a row, is passed
// over and nothing is ticked.
void CLocationDialog::checkParentItem(ODBObject* parent) {
    CListCtrl* target = nullptr;
    switch (parent ? parent->getClassId() : 0) {
    case kProtocol: target = &m_protocols; break;
    case kSharedData: target = &m_sharedParents; break;
    case kBaseVariant: target = &m_baseVariants; break;
    case kFunctionalGroup: target = &m_functionalGroups; break;
    default: return;
    }
    const int item = findItem(*target, parent);
    if (item >= 0) target->SetCheck(item, TRUE);
}

void CLocationDialog::checkCurrentParents() {
    // Works from the resolved parents; references that lead nowhere are added by
    // showUnresolvedParents.
    for (const ODBObjectPtr& parent : orvadb::getParentLayers(asLayer(m_layer.object()))) checkParentItem(parent.get());
    // Tells the user on opening that the stored layer already has several base variants; the
    // dialog still opens, and checkParentRules insists on exactly one at OK.
    if (m_kind == kEcuVariant && checkedCount(m_baseVariants) > 1)
        AfxMessageBox(u"ECUariant must have one parent location with type BaseVariant !", MB_OK);
}

// Adds a ticked row for each parent reference whose target cannot be found, so that it stays
// visible and can be removed by unticking. Such a reference has no target to ask for its class, so
// its own kind value selects the list.
void CLocationDialog::showUnresolvedParents() {
    const ParentRefs refs{m_layer.object()};
    const std::pair<CListCtrl*, DbObjectClass> lists[] = {
        {&m_protocols, kProtocol}, {&m_functionalGroups, kFunctionalGroup}, {&m_sharedParents, kSharedData}, {&m_baseVariants, kBaseVariant}};
    for (uint32_t i = 0; i < refs.count(); ++i) {
        OmxParentRefPtr ref = refs.at(i);
        if (!ref || ref->getTargetTarget()) continue;
        const ODBReferencePtr holder = orvadb::getReference(ref.object(), ref.object()->getClassMeta()->member("Target"));
        // References in any other state, such as one that was never given a target, get no row.
        if (!holder || holder->getState() != ODBReference::Unresolved) continue;
        const int kind = orvadb::getKindValue(ref.object(), "ParentRef");
        for (const auto& [list, layerClass] : lists) {
            if (kind != parentRefKindOfClass(layerClass)) continue;
            const int item = list->InsertItem(list->GetItemCount(), CRefEdit::fieldText(holder.get()));
            if (item < 0) break;
            // The row holds the PARENT-REF itself, kept alive with the candidates.
            m_candidates.emplace_back(ref.object());
            // The returned index is used, not the old row count, because a sorting list may place
            // the new row further up.
            list->SetItemData(item, reinterpret_cast<DWORD_PTR>(ref.object()));
            list->SetCheck(item, TRUE);
            break;
        }
    }
}

void CLocationDialog::checkComparamSpecAndImports() {
    if (auto* protocol = omxCast<OmxProtocol>(m_layer.object())) {
        if (ODBObjectPtr spec = protocol->getComparamSpecRefTarget()) {
            const int item = findItem(m_specs, spec.get());
            if (item >= 0) m_specs.SetCheck(item, TRUE);
        } else {
            // A spec reference without a target goes to m_unresolved, which lets the OK step leave
            // it untouched while its row is ticked.
            m_unresolved.add(m_specs, orvadb::getReference(protocol, protocol->getClassMeta()->member("ComparamSpecRef")));
        }
    }
    auto* layer = omxCast<OmxDiagLayer>(m_layer.object());
    if (!layer) return;
    // The member description is looked up once, as it is the same for each index in the loop.
    const orvadb::MemberMeta* imports = layer->getClassMeta()->member("ImportRefs");
    for (uint32_t i = 0; i < layer->getImportRefsCount(); ++i)
        if (ODBObjectPtr shared = layer->getImportRefsTarget(i)) {
            // An import that is not shared data has no row here and is not touched on OK either,
            // since the rows alone drive the changes.
            if (!shared->isA(kSharedData)) continue;
            const int item = findItem(m_imports, shared.get());
            if (item >= 0) m_imports.SetCheck(item, TRUE);
        } else {
            m_unresolved.add(m_imports, orvadb::getReferenceAt(layer, imports, i));
        }
}

// A group box and its list are shown or hidden together. A box that the kind's row does not name
// is hidden, so with no row all six pairs disappear.
void CLocationDialog::showKindControls() {
    const KindRow* row = kindRow(m_kind);
    for (const auto& [group, id] : kGroupLists) {
        bool shown = false;
        if (row)
            for (UINT g : row->groups) shown = shown || g == group;
        GetDlgItem(group)->ShowWindow(shown ? SW_SHOW : SW_HIDE);
        GetDlgItem(id)->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    }
    const int protocolShown = m_kind == kProtocol ? SW_SHOW : SW_HIDE;
    GetDlgItem(IDC_LOCATION_PROT_STACK_GROUP)->ShowWindow(protocolShown);
    GetDlgItem(IDC_LOCATION_PROT_STACK)->ShowWindow(protocolShown);
    CString caption;
    // Gives, for example, "BaseVariant Properties"; without a kind the word is empty and the rest
    // remains.
    caption.Format(u"%s Properties", row ? row->word : u"");
    SetWindowText(caption);
}

// Places the kind's group boxes side by side below the naming frame, with each list inset in its
// box, and widens the dialog if a title would not fit. The first box starts at the left edge, each
// next one 8 to the right of its neighbour, and the last takes what remains.
void CLocationDialog::addGroupLayout() {
    const KindRow* row = kindRow(m_kind);
    if (!row || row->groups.empty()) return;
    const int n = static_cast<int>(row->groups.size());
    const int percent = 100 / n;
    // The correction spreads the margins over all boxes but the last. Three groups get 33 percent
    // and -24 / 2 = -12 each; four get 25 percent and -32 / 3, cut to -10. A single group takes
    // the 0, which also avoids dividing by zero.
    const int extra = n > 1 ? (-8 * n) / (n - 1) : 0;
    for (int i = 0; i < n; ++i) {
        const UINT group = row->groups[i];
        m_layout.AddItem(group, IDC_LOCATION_NAMING_FRAME, AlignKind::TopAtBottom, 10);
        m_layout.AddItem(group, 0, AlignKind::StretchKeepBottom, 0);
        if (i == 0)
            m_layout.AddItem(group, 0, AlignKind::LeftAtLeft, 8);
        else
            m_layout.AddItem(group, row->groups[i - 1], AlignKind::LeftAtRight, 8);
        // The last box follows the right edge instead of a percentage, so it absorbs what integer
        // division loses, such as the 1 percent left over from 3 times 33.
        if (i + 1 < n)
            m_layout.AddItem(group, 0, AlignKind::WidthPercent, percent, extra);
        else
            m_layout.AddItem(group, 0, AlignKind::RightAtRight, -8);
        const UINT id = listOfGroup(group);
        m_layout.AddItem(id, group, AlignKind::LeftAtLeft, 8);
        m_layout.AddItem(id, group, AlignKind::TopAtTop, 20);
        m_layout.AddItem(id, group, AlignKind::RightAtRight, -8);
        m_layout.AddItem(id, group, AlignKind::BottomAtBottom, -8);
    }
    // Equal columns as wide as the widest title needs: a dialog too narrow for them grows.
    int widest = 0;
    for (UINT group : row->groups)
        if (CWnd* box = GetDlgItem(group)) {
            CString title;
            box->GetWindowText(title);
            // The text is measured with the box's own font, as a fresh device context starts with
            // the system font. The old font goes back before the context is released.
            CClientDC dc(box);
            CFont* old = dc.SelectObject(box->GetFont());
            widest = std::max(widest, static_cast<int>(dc.GetTextExtent(title).cx) + 16);
            dc.SelectObject(old);
        }
    CRect client, window;
    GetClientRect(&client);
    GetWindowRect(&window);
    // The width that is missing for n equal columns with 8 between and around them. With three
    // groups, a widest value of 150 and a client width of 400, that is 450 + 32 - 400 = 82, and
    // the window grows by 82. Zero or less leaves the size alone.
    const int lack = n * widest + 8 * (n + 1) - client.Width();
    if (lack > 0) SetWindowPos(nullptr, 0, 0, window.Width() + lack, window.Height(), SWP_NOMOVE | SWP_NOZORDER);
    // The PROT-STACK group hangs below the first column. Its height of 52 leaves the field 52 - 20
    // - 10 = 22 after the title and the bottom margin.
    if (m_kind == kProtocol) {
        const UINT first = row->groups.front();
        m_layout.AddItem(IDC_LOCATION_PROT_STACK_GROUP, first, AlignKind::LeftAtLeft, 0);
        m_layout.AddItem(IDC_LOCATION_PROT_STACK_GROUP, first, AlignKind::TopAtBottom, 8);
        m_layout.AddItem(IDC_LOCATION_PROT_STACK_GROUP, 0, AlignKind::WidthPercent, 60, 0);
        m_layout.AddItem(IDC_LOCATION_PROT_STACK_GROUP, 0, AlignKind::HeightFixed, 0, 52);
        m_layout.AddItem(IDC_LOCATION_PROT_STACK, IDC_LOCATION_PROT_STACK_GROUP, AlignKind::LeftAtLeft, 8);
        m_layout.AddItem(IDC_LOCATION_PROT_STACK, IDC_LOCATION_PROT_STACK_GROUP, AlignKind::TopAtTop, 20);
        m_layout.AddItem(IDC_LOCATION_PROT_STACK, IDC_LOCATION_PROT_STACK_GROUP, AlignKind::RightAtRight, -8);
        m_layout.AddItem(IDC_LOCATION_PROT_STACK, IDC_LOCATION_PROT_STACK_GROUP, AlignKind::BottomAtBottom, -10);
    }
}

void CLocationDialog::OnSize(UINT type, int cx, int cy) {
    Default();
    // Size messages can arrive before OnInitDialog has added the rules; until then there is
    // nothing to align.
    if (m_layout.GetItemCount()) m_layout.AlignItems(this);
}

BOOL CLocationDialog::OnHelpInfo(HELPINFO* info) {
    if (dbHubServices().showHelpTopic) dbHubServices().showHelpTopic(CString(u"Kelmot.chm::/Html/Kelmot.html"));
    return CDialog::OnHelpInfo(info);
}

// Counts rows for unresolved references too, so a ticked reference without a target still
// satisfies a rule that asks for one parent or one spec.
int CLocationDialog::checkedCount(CListCtrl& list) const {
    int count = 0;
    for (int i = 0; i < list.GetItemCount(); ++i) count += list.GetCheck(i) ? 1 : 0;
    return count;
}

// Answers the PROT-STACK field with the specs as ticked now, not as stored in the layer. Before
// the list has a window the answer is empty, and rows that hold no real spec are skipped.
std::vector<ODBObjectPtr> CLocationDialog::checkedComparamSpecs() {
    std::vector<ODBObjectPtr> specs;
    if (!m_specs.GetSafeHwnd()) return specs;
    for (int i = 0; i < m_specs.GetItemCount(); ++i)
        if (m_specs.GetCheck(i))
            if (ODBObject* spec = itemObject(m_specs, i); spec && spec->cast(kComparamSpec)) specs.emplace_back(spec);
    return specs;
}

// Appends its line to the caller's message and gives false at the first shared data layer ticked
// both as import and as parent, so the line appears once even with several conflicts. Rows without
// a resolved layer are not compared.
bool CLocationDialog::checkSharedDataConflict(CString& message) {
    for (int i = 0; i < m_imports.GetItemCount(); ++i) {
        if (!m_imports.GetCheck(i)) continue;
        ODBObject* imported = asLayer(itemObject(m_imports, i));
        if (!imported) continue;
        for (int j = 0; j < m_sharedParents.GetItemCount(); ++j)
            if (m_sharedParents.GetCheck(j) && asLayer(itemObject(m_sharedParents, j)) == imported) {
                message += u" - It's not allowed to use the same ECUSharedData as a parent and as a reference !\r\n";
                return false;
            }
    }
    return true;
}

// Checks the ticks, not the stored references, against the rules of the layer's kind and gathers
// all broken rules into one message box. Unknown kinds pass. OnOK must call this before it writes
// anything.
bool CLocationDialog::checkParentRules() {
    CString message(u"The following references or parents are not correct: \r\n\r\n");
    bool passed = true;
    switch (m_kind) {
    case kProtocol:
        if (checkedCount(m_specs) != 1) {
            message += u" - A protocol must have exactly one Comparam Spec reference !\r\n";
            passed = false;
        }
        // The call stands left of && so that it runs even after an earlier rule has failed; the
        // other way round, its message would be missing.
        passed = checkSharedDataConflict(message) && passed;
        break;
    case kSharedData: passed = checkSharedDataConflict(message); break;
    case kBaseVariant:
        passed = checkSharedDataConflict(message);
        // One kind of parent is enough here: the rule fails when neither a protocol nor a
        // functional group is ticked.
        if (!checkedCount(m_protocols) && !checkedCount(m_functionalGroups)) {
            message += u" - A BaseVariant must have protocols or functional groups as parents !";
            passed = false;
        }
        break;
    case kFunctionalGroup:
        passed = checkSharedDataConflict(message);
        if (!checkedCount(m_protocols)) {
            message += u" - A FunctionalGroup must have one or more protocols as parents !";
            passed = false;
        }
        break;
    case kEcuVariant:
        if (checkedCount(m_baseVariants) != 1) {
            message += u" - An EcuVariant must have exactly one BaseVariant ! \r\n";
            passed = false;
        }
        passed = checkSharedDataConflict(message) && passed;
        break;
    default: break;
    }
    if (!passed) AfxMessageBox(message, MB_OK);
    return passed;
}

// The lists whose ticks become PARENT-REFS for this kind. Imports and comparam specs are missing
// because applyComparamSpecAndImportRefs writes them; shared data has no parents and gets an empty
// set.
std::vector<CListCtrl*> CLocationDialog::parentLists() {
    switch (m_kind) {
    case kProtocol: return {&m_sharedParents};
    case kBaseVariant: return {&m_sharedParents, &m_protocols, &m_functionalGroups};
    case kFunctionalGroup: return {&m_sharedParents, &m_protocols};
    case kEcuVariant: return {&m_sharedParents, &m_baseVariants};
    default: return {};
    }
}

// Removes the first reference to this parent and stops, because the removal shifts the indexes
// behind it. For a parent referenced more than once the caller repeats the call.
void CLocationDialog::removeParentRef(ODBObject* parent) {
    const ParentRefs refs{m_layer.object()};
    for (uint32_t i = 0; i < refs.count(); ++i) {
        OmxParentRefPtr ref = refs.at(i);
        if (!ref) continue;
        ODBObjectPtr target = ref->getTargetTarget();
        if (target && asLayer(target.get()) == asLayer(parent)) {
            refs.remove(ref.object());
            return;
        }
    }
}

void CLocationDialog::removeUncheckedParents(CListCtrl& list) {
    // Unticked rows of PARENT-REFS that resolve to nothing.
    for (int item = 0; item < list.GetItemCount(); ++item)
        if (ODBObject* ref = itemObject(list, item); ref && ref->isA(eOmxClass_ParentRef) && !list.GetCheck(item))
            ParentRefs{m_layer.object()}.remove(ref);
    // The parents are looked up once: asking the layer again for every row of a long list made OK
    // take seconds. A parent referenced twice loses both references.
    std::vector<ODBObject*> parents;
    // Holds one entry per reference as plain layer pointers, used here for comparing and counting
    // while the references are removed.
    for (const ODBObjectPtr& p : orvadb::getParentLayers(asLayer(m_layer.object()))) parents.push_back(asLayer(p.get()));
    for (int item = 0; item < list.GetItemCount() && !parents.empty(); ++item) {
        if (list.GetCheck(item)) continue;
        ODBObject* candidate = asLayer(itemObject(list, item));
        if (!candidate) continue;
        // With parents A, B, A and A unticked, the count is 2, removeParentRef runs twice and the
        // erase leaves B alone. Once no parent is left, the outer loop ends early.
        const auto referenced = std::count(parents.begin(), parents.end(), candidate);
        for (auto i = 0; i < referenced; ++i) removeParentRef(candidate);
        std::erase(parents, candidate);
    }
}

int CLocationDialog::parentRefKindOf(ODBObject* layer) { return parentRefKindOfClass(layer ? layer->getClassId() : 0); }

// Translates a layer class to the value of its reference kind by searching the enumeration for the
// name, so no numeric value is fixed here. A class that cannot be a parent, or a name that is not
// found, gives 0.
int CLocationDialog::parentRefKindOfClass(DbObjectClass layerClass) {
    const char16_t* name = nullptr;
    switch (layerClass) {
    case kProtocol: name = u"PROTOCOL-REF"; break;
    case kFunctionalGroup: name = u"FUNCTIONAL-GROUP-REF"; break;
    case kSharedData: name = u"ECU-SHARED-DATA-REF"; break;
    case kBaseVariant: name = u"BASE-VARIANT-REF"; break;
    default: return 0;
    }
    const eOmxParentRefType any{};
    for (uint32_t i = 0; i < getEnumCount(any); ++i)
        if (getEnumStringByIndex(any, i) == name) return getEnumValueByIndex(any, i);
    return 0;
}

// Appends the reference first and then sets target and kind on it. If the target did not take, the
// new reference is removed again, so no empty PARENT-REF stays behind.
void CLocationDialog::addParentRef(ODBObject* parent) {
    const ParentRefs refs{m_layer.object()};
    OmxParentRefPtr ref = refs.append();
    if (!ref) return;
    ref->setTargetTarget(parent);
    // A kind of 0 means no match was found, and the reference then keeps the kind it was created
    // with.
    if (const int kind = parentRefKindOf(parent)) orvadb::setKindValue(ref.object(), "ParentRef", kind);
    if (!ref->getTargetTarget()) refs.remove(ref.object());
}

// Adds a reference for each ticked layer that is not yet a parent, so pressing OK without changes
// adds none. Rows that hold an unresolved PARENT-REF fail the layer cast and are skipped.
void CLocationDialog::addCheckedParents(CListCtrl& list) {
    ODBObject* layer = asLayer(m_layer.object());
    for (int item = 0; item < list.GetItemCount(); ++item) {
        if (!list.GetCheck(item)) continue;
        ODBObject* candidate = asLayer(itemObject(list, item));
        if (!candidate) continue;
        bool present = false;
        // Asked anew for each ticked row, so references added for earlier rows are taken into
        // account.
        for (const ODBObjectPtr& parent : orvadb::getParentLayers(layer)) present = present || asLayer(parent.get()) == candidate;
        if (!present) addParentRef(candidate);
    }
}

// Writes the ticks that are not parents. The spec reference is cleared and set again from the
// ticked row, which relies on checkParentRules having allowed exactly one; imports are compared
// row by row.
void CLocationDialog::applyComparamSpecAndImportRefs() {
    if (auto* protocol = omxCast<OmxProtocol>(m_layer.object())) {
        // A ticked reference to nothing stays as it is (the rules let it be the one ticked).
        if (!m_unresolved.anyTicked(m_specs)) protocol->setComparamSpecRefTarget(nullptr);
        for (int i = 0; i < m_specs.GetItemCount(); ++i)
            if (m_specs.GetCheck(i))
                if (ODBObject* spec = itemObject(m_specs, i); spec && spec->cast(kComparamSpec))
                    protocol->setComparamSpecRefTarget(spec->cast(kComparamSpec));
    }
    auto* layer = omxCast<OmxDiagLayer>(m_layer.object());
    if (!layer) return;
    // Rows without a target are handled by m_unresolved, because itemObject gives null for them
    // and the loop below passes them by.
    m_unresolved.removeUnticked(m_imports);
    for (int item = 0; item < m_imports.GetItemCount(); ++item) {
        ODBObject* shared = itemObject(m_imports, item);
        shared = shared ? shared->cast(kSharedData) : nullptr;
        if (!shared) continue;
        if (!m_imports.GetCheck(item)) {
            // Removes every reference to the unticked layer. The index stays put after a removal
            // since the next entry moves into its place: from S, T, S index 0 goes first, then T
            // is stepped over and the last S goes. A refused removal also steps on, so the loop
            // ends.
            for (uint32_t i = 0; i < layer->getImportRefsCount();) {
                ODBObjectPtr target = layer->getImportRefsTarget(i);
                if (target.get() == shared && layer->removeImportRefs(i)) continue;
                ++i;
            }
            continue;
        }
        bool present = false;
        for (uint32_t i = 0; i < layer->getImportRefsCount() && !present; ++i)
            present = layer->getImportRefsTarget(i).get() == shared;
        // Added when no import points there yet, which keeps a repeated OK from creating
        // duplicates.
        if (!present) layer->addImportRefs(shared);
    }
}

void CLocationDialog::OnOK() {
    CString message(u"Please complete the following items:\r\n\r\n");
    // Tested on the layer itself, which is also what OnCancel restores; the dialog stays open so
    // the name can be entered.
    if (m_layer && m_layer->getShortName().empty()) {
        message += u" - Shortname must not be empty! \r\n";
        AfxMessageBox(message, MB_OK);
        return;
    }
    if (!checkParentRules()) return;
    // A read-only dialog shows the state and writes none of it.
    // One step with what was typed in the dialog; refused, the dialog stays open and says why.
    if (!m_readOnly && !runModelOperation(m_manager, [&] {
            // All removals come before the additions, so when an EcuVariant changes its base
            // variant the layer does not hold both at once.
            for (CListCtrl* l : parentLists()) removeUncheckedParents(*l);
            for (CListCtrl* l : parentLists()) addCheckedParents(*l);
            applyComparamSpecAndImportRefs();
        }))
        return;
    // Hands the hub its current layer again, which need not be the one edited here. This runs
    // after the model operation, so it sees the new references.
    if (m_manager)
        if (OmxDiagLayerPtr current = m_manager->getCurrentDiagLayer()) m_manager->setCurrentLocation(current.object());
    EndDialog(IDOK);
}

// Undoes the names alone, because the ticks have not been written at this point. A read-only
// dialog changed nothing and skips the writing.
void CLocationDialog::OnCancel() {
    if (!m_readOnly && m_layer) {
        m_layer->setShortName(m_savedShortName);
        // Fetched again instead of kept from the opening, since the LONG-NAME may have been made
        // or dropped meanwhile; if there is none now, nothing is restored.
        if (auto ln = m_layer->getLongName()) {
            ln->setContent(m_savedLongName);
            ln->setTi(m_savedLongNameTi);
        }
        if (auto d = m_layer->getDescription()) {
            d->setContent(m_savedDescription);
            d->setTi(m_savedDescriptionTi);
        }
    }
    EndDialog(IDCANCEL);
}
