/*
 * Runs the dialog in which a reference target is chosen from a tree of candidates. Callers first
 * fill a forest of folders through the Add methods; OnInitDialog then sets up the controls for the
 * mode and inserts the root folders. Folder contents become tree items on first expansion, except
 * along the way to a preselected object, which is filled at once. Selecting an item or changing
 * the kind updates the selected object, the reference kind and the reference text, which
 * UpdateData moves to and from the controls. OnOK checks the choice against the kind before the
 * dialog closes.
 */
#include "refselect/dialog/SelectReferenceDlg.h"

#include <algorithm>
#include <set>

#include "hub/DbManager.h"
#include "navigators/ElementImages.h"
#include "panels/SnLnDescSubDlg.h"
#include "platform/mfc/afxgdi.h"
#include "platform/orvadb/orvadb.h"
#include "platform/pavlet/jqvdialogs.h"
#include "refselect/dialog/CandidateTexts.h"
#include "refselect/resources/resource.h"

using namespace kelmot::refselect;

namespace {

constexpr int kClosedFolderIcon = 100;
constexpr int kOpenFolderIcon = 101;
constexpr int kElementIcon = 201;

// A candidate whose class has no icon of its own (a DATA-RECORD) would show the folder image:
// it takes the plain element icon, so that it neither reads as a folder nor is opened and
// relabelled as one.
void candidateImage(TVINSERTSTRUCT& record) {
    if (record.item.iImage == getIconImageIndex(kClosedFolderIcon) || record.item.iImage == getIconImageIndex(kOpenFolderIcon))
        record.item.iImage = record.item.iSelectedImage = getIconImageIndex(kElementIcon);
}

// The diagnostic layer above an object (starting at its parent); null when none.
ODBObject* layerAbove(ODBObject* o) {
    for (ODBObject* p = o ? o->getParent() : nullptr; p; p = p->getParent())
        if (p->cast(eOmxClass_DiagLayer)) return p;
    return nullptr;
}

// Decides whether a folder gets an expand button. Null entries do not count, since FillFolder
// skips them, but a sub-folder counts even if it is empty itself, because it is shown as an item.
bool showsCandidate(const InsertTreeItemInfo& folder) {
    if (!folder.children.empty()) return true;
    for (const ODBObjectPtr& o : folder.objects)
        if (o) return true;
    for (INT_PTR i = 0; i < folder.textItems.GetSize(); ++i)
        if (folder.textItems[i].object) return true;
    return false;
}

// The folders from a root to the last folder, in the order the tree is filled (sub-folders
// before a folder's own candidates), that holds the target; way is the walk's stack.
void findWayTo(InsertTreeItemInfo* folder, ODBObject* target, std::vector<InsertTreeItemInfo*>& way,
               std::vector<InsertTreeItemInfo*>& found) {
    way.push_back(folder);
    // Children come before the folder's own candidates, as in FillFolder. Keep both orders alike:
    // the way found here must lead to the same occurrence that FillFolder leaves in currentItem.
    for (InsertTreeItemInfo* child : folder->children) findWayTo(child, target, way, found);
    bool holds = std::any_of(folder->objects.begin(), folder->objects.end(),
                             [target](const ODBObjectPtr& o) { return o.get() == target; });
    for (INT_PTR i = 0; i < folder->textItems.GetSize() && !holds; ++i) holds = folder->textItems[i].object.get() == target;
    // A later occurrence overwrites an earlier one, so a target held by several folders is
    // preselected at its last place in the tree.
    if (holds) found = way;
    way.pop_back();
}

// The program's common dialog keys (Ctrl+Tab to the main window, the clipboard keys in edits),
// as the naming panel handles them.
struct DialogKeys : CSnLnDescSubDlg {
    using CSnLnDescSubDlg::translateNamingKeys;
};

}  // namespace

BEGIN_MESSAGE_MAP(SelectReferenceDlg, CDialog)
    ON_NOTIFY(TVN_SELCHANGED, IDC_REF_TREE, OnTreeSelChanged)
    ON_NOTIFY(NM_DBLCLK, IDC_REF_TREE, OnTreeDblClk)
    ON_WM_SIZE()
    ON_WM_HELPINFO()
    ON_BN_CLICKED(IDC_REF_ODXLINK, OnOdxLink)
    ON_BN_CLICKED(IDC_REF_SNREF, OnSnRef)
    ON_BN_CLICKED(IDC_REF_CLEAR, OnClear)
    ON_BN_CLICKED(IDC_REF_BROWSE, OnBrowse)
    ON_NOTIFY(TVN_ITEMEXPANDING, IDC_REF_TREE, OnTreeItemExpanding)
    ON_NOTIFY(TVN_ITEMEXPANDED, IDC_REF_TREE, OnTreeItemExpanded)
    ON_BN_CLICKED(IDC_REF_SNPATHREF, OnSnPathRef)
END_MESSAGE_MAP()

SelectReferenceDlg::SelectReferenceDlg(ODBObjectPtr contextObject, int modeWord, CWnd* parent)
    : CDialog(IDD_SELECT_REFERENCE, parent), context(std::move(contextObject)), mode(modeWord) {
    linkRefSelectResources();
}

// Deleting the root folders deletes their sub-folders too. The tree bookkeeping (m_unfilled,
// m_preselectedWay) holds plain pointers to these folders, so they must stay alive as long as the
// window can still expand items.
SelectReferenceDlg::~SelectReferenceDlg() {
    for (InsertTreeItemInfo* folder : rootFolders) delete folder;
    rootFolders.clear();
    folderByContainer.clear();
    context = ODBObjectPtr();
    selectedObject = ODBObjectPtr();
}

// Has to be called before the dialog opens if the object is to be preselected, because
// OnInitDialog searches the forest for it once.
void SelectReferenceDlg::SetSelectedObject(ODBObjectPtr object) { selectedObject = std::move(object); }

// Derives the kind from the radio button and also stores it in referenceKind. Without a chosen
// radio button the mode itself serves as the kind, except in the two modes named below, which keep
// the kind stored before.
int SelectReferenceDlg::GetReferenceKind() {
    switch (radioIndex) {
    case 0: referenceKind = kOdxLink; break;
    case 1: referenceKind = kSnRef; break;
    case 2: referenceKind = kSnPathRef; break;
    default:
        if (mode != kModeLinkOrSnRef && mode != kModeFile) referenceKind = mode;
        break;
    }
    return referenceKind;
}

// ---------------------------------------------------------------- the candidate forest

InsertTreeItemInfo* SelectReferenceDlg::rootFolder(const ODBObjectPtr& container) {
    // A container has one root folder however often it is named. The map finds it by object
    // address, while the vector keeps the order of first use, in which the tree is filled.
    auto found = folderByContainer.find(container.get());
    if (found != folderByContainer.end()) return found->second;
    auto* folder = new InsertTreeItemInfo(container);
    folderByContainer[container.get()] = folder;
    rootFolders.push_back(folder);
    return folder;
}

// An empty list still creates the folder but leaves hasCandidates alone, so the title can report
// that there is nothing to choose although folders are shown.
void SelectReferenceDlg::AddObjects(ODBObjectPtr container, const std::vector<ODBObjectPtr>& objects) {
    if (!container) return;
    if (!objects.empty()) hasCandidates = true;
    rootFolder(container)->AppendObjects(objects);
}

void SelectReferenceDlg::AddTextItems(ODBObjectPtr container, const SelectTreeItemArray& items) {
    if (!container) return;
    if (!items.IsEmpty()) hasCandidates = true;
    rootFolder(container)->AppendTextItems(items);
}

void SelectReferenceDlg::AddObjectsUnderPath(const std::vector<ODBObjectPtr>& path,
                                             const std::vector<ODBObjectPtr>& objects) {
    if (path.empty() || !path.front()) return;
    if (!objects.empty()) hasCandidates = true;
    // The first path element is the root folder itself, so the walk below it starts at index 1:
    // for the path A, B, C the root is A, and B and C are found or made beneath it.
    rootFolder(path.front())->AddObjectsUnderPath(path, objects, 1);
}

void SelectReferenceDlg::AddTextItemsUnderPath(const std::vector<ODBObjectPtr>& path, const SelectTreeItemArray& items) {
    if (path.empty() || !path.front()) return;
    if (!items.IsEmpty()) hasCandidates = true;
    // The root folder is shared with other calls; the chain below it is made anew each time, so
    // two calls with the path A, B give two B folders under one A.
    rootFolder(path.front())->AddTextItemsUnderPath(path, items, 1);
}

// Adds the captions of nested SDGs, with path naming the folders down to the holder, and tells
// whether anything was added. If S1 contains S2, and S3 contains nothing, the caption of S2 goes
// below path plus S1 and the caption of S3 directly below path; S1 appears as a folder, not as a
// candidate. The path needs a non-null first element, or AddObjectsUnderPath drops the captions;
// it is unchanged on return.
bool SelectReferenceDlg::AddSdgTree(ODBObject* holder, std::vector<ODBObjectPtr>& path) {
    if (!holder) return false;
    // The SDGs of the holder that define their caption themselves; an SDG without any caption
    // names no folder and no candidate, so it is skipped with its contents.
    std::vector<std::pair<OmxSdgPtr, ODBObjectPtr>> own;
    // An SDG keeps its nested SDGs among its special data, other holders in their SDG list.
    // Entries that are no SDG fail the conversion below and are skipped; a class without the
    // member yields no entries.
    const orvadb::MemberMeta* list = holder->getClassMeta()->member(holder->cast(eOmxClass_Sdg) ? "SpecialDatas" : "Sdgs");
    for (uint32_t i = 0, n = list ? orvadb::getItemCount(holder, list) : 0; i < n; ++i) {
        OmxSdgPtr sdg(orvadb::getItem(holder, list, i));
        if (!sdg) continue;
        // A filled caption reference means that the caption is defined elsewhere, so this SDG does
        // not count as defining it.
        if (ODBReferencePtr ref = sdg->getSdgCaptionRef(); ref && ref->getState() != ODBReference::Empty) continue;
        if (OmxSdgCaptionPtr caption = sdg->getSdgCaption()) own.emplace_back(sdg, ODBObjectPtr(caption));
    }
    bool added = false;
    std::set<ODBObject*> leafSet;
    std::vector<ODBObjectPtr> leaves;
    for (auto& [sdg, caption] : own) {
        path.push_back(caption);
        const bool deeper = AddSdgTree(sdg.object(), path);
        path.pop_back();
        if (deeper) {
            // Something below was added, so the caption already stands as a folder on the path.
            // Otherwise it becomes a leaf, once per caption object.
            added = true;
        } else if (leafSet.insert(caption.get()).second) {
            leaves.push_back(caption);
        }
    }
    if (!leaves.empty()) {
        std::sort(leaves.begin(), leaves.end(), [](const ODBObjectPtr& a, const ODBObjectPtr& b) { return a.get() < b.get(); });
        AddObjectsUnderPath(path, leaves);
        added = true;
    }
    return added;
}

// ---------------------------------------------------------------- the window

void SelectReferenceDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_REF_TEXT, m_text);
    DDX_Control(dx, IDC_REF_TREE, m_tree);
    DDX_Text(dx, IDC_REF_TEXT, referenceText);
    // The radio index follows the order of the button group: 0 for ODXLINK, 1 for SNREF, 2 for
    // SNPATHREF. GetReferenceKind and the handlers rely on these numbers.
    DDX_Radio(dx, IDC_REF_ODXLINK, radioIndex);
}

void SelectReferenceDlg::enable(int id, bool on) {
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
}

void SelectReferenceDlg::show(int id) {
    if (CWnd* w = GetDlgItem(id)) {
        w->ShowWindow(SW_SHOW);
        w->EnableWindow(TRUE);
    }
}

BOOL SelectReferenceDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_PROGRAM))) SetIcon(icon, FALSE);
    // Everything that depends on the mode is hidden first, so each case below lists just what it
    // shows. A mode without a case keeps the tree and the buttons alone.
    for (int id : {IDC_REF_TEXT, IDC_REF_TEXT_GROUP, IDC_REF_ODXLINK, IDC_REF_SNREF, IDC_REF_SNPATHREF,
                   IDC_REF_KIND_GROUP, IDC_REF_BROWSE})
        if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);

    bool focusText = false;
    switch (mode) {
    case kModeSnRef:
    case kModeSnPathRef:
        show(IDC_REF_TEXT_GROUP);
        show(IDC_REF_TEXT);
        break;
    case kModeLinkOrSnRef:
        for (int id : {IDC_REF_KIND_GROUP, IDC_REF_ODXLINK, IDC_REF_SNREF, IDC_REF_TEXT_GROUP, IDC_REF_TEXT}) show(id);
        // With an ODXLINK the target comes from the tree, so the text field is switched off, as
        // takeKind does later on a radio click.
        if (referenceKind == kOdxLink) {
            radioIndex = 0;
            enable(IDC_REF_TEXT, false);
            enable(IDC_REF_TEXT_GROUP, false);
        } else if (referenceKind == kSnRef) {
            radioIndex = 1;
        }
        break;
    case kModeSnRefOrPath:
        for (int id : {IDC_REF_KIND_GROUP, IDC_REF_SNREF, IDC_REF_SNPATHREF, IDC_REF_TEXT_GROUP, IDC_REF_TEXT}) show(id);
        if (referenceKind == kSnPathRef) radioIndex = 2;
        else if (referenceKind == kSnRef) radioIndex = 1;
        break;
    case kModeFile:
        for (int id : {IDC_REF_KIND_GROUP, IDC_REF_ODXLINK, IDC_REF_SNREF, IDC_REF_TEXT_GROUP, IDC_REF_TEXT, IDC_REF_BROWSE})
            show(id);
        SetDlgItemText(IDC_REF_ODXLINK, u"Internal");
        SetDlgItemText(IDC_REF_SNREF, u"External");
        SetDlgItemText(IDC_REF_TEXT_GROUP, u"Reference");
        enable(IDC_REF_BROWSE, false);
        if (referenceKind == kOdxLink) {
            radioIndex = 0;
            enable(IDC_REF_TEXT, false);
            enable(IDC_REF_TEXT_GROUP, false);
        } else if (referenceKind == kSnRef) {
            radioIndex = 1;
            enable(IDC_REF_BROWSE, true);
            // An external file is named in the text field or by the browser, so the tree is out of
            // use and the focus goes to the text.
            m_tree.EnableWindow(FALSE);
            focusText = true;
        }
        break;
    default:
        break;
    }
    UpdateData(FALSE);
    // Must follow the mode switch, because the arrangement depends on which controls have been
    // shown.
    arrange();

    m_tree.SetImageList(getElementImageList(), TVSIL_NORMAL);
    m_tree.SetImageList(getElementStateImageList(), TVSIL_STATE);
    m_unfilled.clear();
    m_preselectedWay.clear();
    // The way has to be known before the folders are inserted, since InsertFolder decides by it
    // which of them to fill at once. Without a preselected object it stays empty and the root
    // folders start unfilled.
    if (selectedObject) {
        std::vector<InsertTreeItemInfo*> way;
        for (InsertTreeItemInfo* folder : rootFolders) findWayTo(folder, selectedObject.get(), way, m_preselectedWay);
    }
    for (InsertTreeItemInfo* folder : rootFolders) InsertFolder(folder, TVI_ROOT);
    // The first expansion raises the expanding notification, so a root folder not filled yet gets
    // its content here.
    if (HTREEITEM first = m_tree.GetRootItem()) m_tree.Expand(first, TVE_EXPAND);
    // FillFolder has set currentItem if the preselected object was found. Selecting it runs
    // OnTreeSelChanged, which takes over the object and its text.
    if (currentItem) m_tree.SelectItem(currentItem);

    CString caption = title;
    if (!hasCandidates) caption += u"  -> No objects available ! ";
    title = caption;
    SetWindowText(title);
    // An SDG standing for its missing caption keeps its own label.
    if (HTREEITEM first = m_tree.GetRootItem(); first && isFolderImage(first) && m_tree.GetItemText(first) != u"<SDG>")
        m_tree.SetItemText(first, u"->");

    if (focusText) {
        GotoDlgCtrl(&m_text);
        // FALSE tells the framework that the focus has been set here; with TRUE it would move it
        // to the first control.
        return FALSE;
    }
    return TRUE;
}

// Top to bottom: the tree, the kind group, the text group, the buttons; the tree takes what the
// shown controls leave.
void SelectReferenceDlg::arrange() {
    // Sizes are given in dialog units and converted to pixels, so the arrangement follows the
    // dialog font.
    auto du = [this](int x, int y) {
        CRect r(0, 0, x, y);
        MapDialogRect(&r);
        return CSize(r.Width(), r.Height());
    };
    CRect client;
    GetClientRect(&client);
    const CSize margin = du(7, 7), gap = du(4, 4), button = du(50, 14), group = du(0, 24), inset = du(8, 10),
                edit = du(0, 12), radio = du(60, 10), browse = du(50, 14);
    auto place = [this](int id, int l, int t, int w, int h) {
        if (CWnd* c = GetDlgItem(id)) c->MoveWindow(l, t, w, h, TRUE);
    };
    const int width = client.Width() - 2 * margin.cx;
    const int buttonsTop = client.bottom - margin.cy - button.cy;
    place(IDOK, margin.cx, buttonsTop, button.cx, button.cy);
    place(IDCANCEL, margin.cx + button.cx + gap.cx, buttonsTop, button.cx, button.cy);
    place(IDC_REF_CLEAR, client.right - margin.cx - button.cx, buttonsTop, button.cx, button.cy);
    // bottom is the lower edge of the space still free and moves up with each shown group. With a
    // client height of 400, margin 14, button 28, gap 8 and group 48 pixels, the buttons start at
    // 358 and bottom is 350; the text group starts at 302, the kind group at 246, and the tree
    // gets the height 238 - 14 = 224.
    int bottom = buttonsTop - gap.cy;
    // Tests the control's own style bit. IsWindowVisible would also ask the parent, which is not
    // yet visible while the dialog initializes.
    auto shown = [this](int id) { CWnd* w = GetDlgItem(id); return w && (w->GetStyle() & WS_VISIBLE); };
    if (shown(IDC_REF_TEXT_GROUP)) {
        const int top = bottom - group.cy;
        place(IDC_REF_TEXT_GROUP, margin.cx, top, width, group.cy);
        place(IDC_REF_TEXT, margin.cx + inset.cx, top + inset.cy, width - 2 * inset.cx, edit.cy);
        bottom = top - gap.cy;
    }
    if (shown(IDC_REF_KIND_GROUP)) {
        const int top = bottom - group.cy;
        // The browse button stands to the right of the kind group, which gives up that width when
        // the button is shown.
        const bool file = shown(IDC_REF_BROWSE);
        const int groupWidth = file ? width - browse.cx - gap.cx : width;
        place(IDC_REF_KIND_GROUP, margin.cx, top, groupWidth, group.cy);
        int x = margin.cx + inset.cx;
        for (int id : {IDC_REF_ODXLINK, IDC_REF_SNREF, IDC_REF_SNPATHREF})
            if (shown(id)) {
                place(id, x, top + inset.cy, radio.cx, radio.cy);
                // x advances for shown buttons alone, so a hidden radio button leaves no hole in
                // the row.
                x += radio.cx + gap.cx;
            }
        if (file) place(IDC_REF_BROWSE, client.right - margin.cx - browse.cx, top + (group.cy - browse.cy) / 2 + gap.cy / 2,
                        browse.cx, browse.cy);
        bottom = top - gap.cy;
    }
    place(IDC_REF_TREE, margin.cx, margin.cy, width, bottom - margin.cy);

    // The resize rules are built up from empty after the controls have been placed, so arranging
    // again does not register a control twice.
    layout.DeleteAllItems();
    layout.AddItem(IDC_REF_TREE, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_REF_TREE, 0, AlignKind::StretchKeepBottom, 0);
    for (int id : {IDC_REF_KIND_GROUP, IDC_REF_TEXT_GROUP, IDC_REF_TEXT}) {
        layout.AddItem(id, 0, AlignKind::MoveKeepBottom, 0);
        layout.AddItem(id, 0, AlignKind::StretchKeepRight, 0);
    }
    for (int id : {IDC_REF_ODXLINK, IDC_REF_SNREF, IDC_REF_SNPATHREF, IDOK, IDCANCEL}) layout.AddItem(id, 0, AlignKind::MoveKeepBottom, 0);
    for (int id : {IDC_REF_BROWSE, IDC_REF_CLEAR}) {
        layout.AddItem(id, 0, AlignKind::MoveKeepBottom, 0);
        layout.AddItem(id, 0, AlignKind::MoveKeepRight, 0);
    }
    layout.InitItems(this);
    layout.AlignItems(this);
}

// Inserts the folder's item with 0 as item data, where candidates carry their object pointer. The
// selection and double-click handlers tell folders from candidates by this.
void SelectReferenceDlg::InsertFolder(InsertTreeItemInfo* folder, HTREEITEM parent) {
    TVINSERTSTRUCT record;
    makeTreeInsertItem(record, folder->container, 0, parent);
    // An SDG standing for its missing caption, or a caption without short name, reads "<SDG>".
    CString label;
    if (ODBObject* c = folder->container.get();
        c && (c->getClassId() == eOmxClass_Sdg || c->getClassId() == eOmxClass_SdgCaption) && c->getShortName().empty()) {
        label = u"<SDG>";
        // The record stores just a pointer to the characters, so label is declared outside this
        // block to live until InsertItem has run.
        record.item.pszText = const_cast<LPTSTR>(label.GetString());
    }
    // The button a filled folder shows, before its content is made.
    record.item.mask |= TVIF_CHILDREN;
    // Without this flag an unfilled folder would have no expand button, and so no way for the user
    // to trigger its filling.
    record.item.cChildren = showsCandidate(*folder) ? 1 : 0;
    HTREEITEM item = m_tree.InsertItem(&record);
    // A folder on the preselected way is filled now, and its sub-folders pass through here in
    // turn, so the item to select exists when OnInitDialog needs it. Others wait in m_unfilled for
    // OnTreeItemExpanding.
    if (std::find(m_preselectedWay.begin(), m_preselectedWay.end(), folder) != m_preselectedWay.end())
        FillFolder(folder, item);
    else
        m_unfilled[item] = folder;
}

// Makes the items below one folder: sub-folders, then objects, then text items. It must run once
// per item, as a second run would insert everything again; m_unfilled takes care of that.
void SelectReferenceDlg::FillFolder(InsertTreeItemInfo* folder, HTREEITEM item) {
    for (InsertTreeItemInfo* child : folder->children) InsertFolder(child, item);
    TVINSERTSTRUCT record;
    ODBObject* container = folder->container.get();
    for (const ODBObjectPtr& o : folder->objects) {
        if (!o) continue;
        makeTreeInsertItem(record, o, reinterpret_cast<LPARAM>(o.get()), item);
        candidateImage(record);
        // The container is handed on because a table row gets its key code only below its table.
        const CString text = candidateText(o.get(), container);
        record.item.pszText = const_cast<LPTSTR>(text.GetString());
        HTREEITEM inserted = m_tree.InsertItem(&record);
        if (o.get() == selectedObject.get()) currentItem = inserted;
    }
    for (INT_PTR i = 0; i < folder->textItems.GetSize(); ++i) {
        const SelectTreeItem& entry = folder->textItems[i];
        if (!entry.object) continue;
        makeTreeInsertItem(record, entry.object, reinterpret_cast<LPARAM>(entry.object.get()), item);
        candidateImage(record);
        CString text(entry.object->getShortName());
        // Gives "x[p.q]", a form itemPath takes apart again; an entry without text shows the bare
        // short name.
        if (!entry.text.IsEmpty()) text.Format(u"%s[%s]", CString(entry.object->getShortName()).GetString(), entry.text.GetString());
        record.item.pszText = const_cast<LPTSTR>(text.GetString());
        HTREEITEM inserted = m_tree.InsertItem(&record);
        if (entry.object.get() == selectedObject.get()) currentItem = inserted;
    }
}

// Recognizes folders by their image alone, which works because candidateImage keeps the folder
// images away from candidates.
bool SelectReferenceDlg::isFolderImage(HTREEITEM item) {
    int image = -1, selected = -1;
    if (!m_tree.GetItemImage(item, image, selected)) return false;
    return image == getIconImageIndex(kClosedFolderIcon) || image == getIconImageIndex(kOpenFolderIcon);
}

// The item's text (for "x[p.q]" the part in brackets), with the texts of its ancestors in front.
CString SelectReferenceDlg::itemPath(HTREEITEM item) {
    CString path = m_tree.GetItemText(item);
    const int open = path.Find(u'['), close = path.Find(u']');
    // For "x[p.q]" open is 1 and close is 5, so Mid(2, 3) gives "p.q". Below the items "a" and "b"
    // the result becomes "a.b.p.q".
    if (open >= 0 && close >= 0) path = path.Mid(open + 1, close - open - 1);
    for (HTREEITEM up = m_tree.GetParentItem(item); up; up = m_tree.GetParentItem(up))
        path = m_tree.GetItemText(up) + u"." + path;
    return path;
}

void SelectReferenceDlg::OnTreeSelChanged(NMHDR* header, LRESULT* result) {
    *result = 0;
    HTREEITEM item = reinterpret_cast<NMTREEVIEW*>(header)->itemNew.hItem;
    // Clearing the selection arrives here without a new item, so this handler leaves the object
    // and text alone; OnClear resets them itself.
    if (!item) return;
    auto* object = reinterpret_cast<ODBObject*>(m_tree.GetItemData(item));
    // No item data means a folder, which is no valid target: the choice made before is dropped
    // along with its text.
    if (!object) {
        selectedObject = ODBObjectPtr();
        referenceText.Empty();
    } else {
        selectedObject = ODBObjectPtr(object);
        referenceText = radioIndex == 2 ? itemPath(item) : CString(object->getShortName());
    }
    UpdateData(FALSE);
}

// Only an item that shows a candidate confirms: a folder, also an empty one, does not.
void SelectReferenceDlg::OnTreeDblClk(NMHDR*, LRESULT* result) {
    *result = 0;
    HTREEITEM item = m_tree.GetSelectedItem();
    if (item && !m_tree.ItemHasChildren(item) && m_tree.GetParentItem(item) && m_tree.GetItemData(item)) OnOK();
}

void SelectReferenceDlg::OnTreeItemExpanding(NMHDR* header, LRESULT* result) {
    *result = 0;
    const auto* nm = reinterpret_cast<NMTREEVIEW*>(header);
    // Collapsing raises the same notification and must not fill anything.
    if (nm->action != TVE_EXPAND) return;
    auto found = m_unfilled.find(nm->itemNew.hItem);
    if (found == m_unfilled.end()) return;
    InsertTreeItemInfo* folder = found->second;
    // The entry goes before the filling, so the folder is filled on its first expansion only. The
    // sub-folders add entries of their own meanwhile.
    m_unfilled.erase(found);
    FillFolder(folder, nm->itemNew.hItem);
}

void SelectReferenceDlg::OnTreeItemExpanded(NMHDR* header, LRESULT* result) {
    *result = 0;
    const auto* nm = reinterpret_cast<NMTREEVIEW*>(header);
    HTREEITEM item = nm->itemNew.hItem;
    if (!item || !isFolderImage(item)) return;
    // The notification comes after the change, so the state read here is the new one: open folder
    // when expanded, closed folder when collapsed.
    const bool expanded = (m_tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    const int image = getIconImageIndex(expanded ? kOpenFolderIcon : kClosedFolderIcon);
    m_tree.SetItemImage(item, image, image);
}

// A radio click: the controls read, the text field on or off, the kind taken.
void SelectReferenceDlg::takeKind(int kind) {
    // Reading comes first so that radioIndex holds the clicked button. The handlers end with
    // UpdateData(FALSE), which would otherwise put the old button back.
    UpdateData(TRUE);
    const bool withText = kind != kOdxLink;
    enable(IDC_REF_TEXT, withText);
    enable(IDC_REF_TEXT_GROUP, withText);
    referenceKind = kind;
}

// Mode 130: the tree chooses an internal document, the text (and browser) an external file.
void SelectReferenceDlg::switchFileKind(bool external) {
    m_tree.EnableWindow(!external);
    enable(IDC_REF_BROWSE, external);
    // Both the member and the control are emptied, so a text from the one kind of document is not
    // carried over to the other.
    referenceText.Empty();
    m_text.SetWindowText(u"");
    if (external) m_text.SetFocus();
    else m_tree.SetFocus();
}

void SelectReferenceDlg::OnOdxLink() {
    takeKind(kOdxLink);
    if (mode == kModeFile) switchFileKind(false);
    m_tree.SetFocus();
    UpdateData(FALSE);
}

void SelectReferenceDlg::OnSnRef() {
    takeKind(kSnRef);
    if (mode != kModeFile) {
        SetDlgItemText(IDC_REF_TEXT_GROUP, u"Sn-Ref");
        m_tree.SetFocus();
        // The text may still hold a path or be out of date, so it is rebuilt as the short name of
        // the selected object; without one, the text read by takeKind stays.
        if (selectedObject) referenceText = CString(selectedObject->getShortName());
    } else {
        switchFileKind(true);
    }
    UpdateData(FALSE);
}

void SelectReferenceDlg::OnSnPathRef() {
    takeKind(kSnPathRef);
    SetDlgItemText(IDC_REF_TEXT_GROUP, u"SnPath-Ref");
    m_tree.SetFocus();
    if (selectedObject)
        if (HTREEITEM item = m_tree.GetSelectedItem()) referenceText = itemPath(item);
    UpdateData(FALSE);
}

void SelectReferenceDlg::OnClear() {
    selectedObject = ODBObjectPtr();
    m_tree.SelectItem(nullptr);
    m_text.SetWindowText(u"");
    referenceText.Empty();
}

void SelectReferenceDlg::OnBrowse() {
    CJqvFileDialog dlg(TRUE, u"*.*", u"*.*", 0x1C04, u"All Files (*.*)|*.*||", u"Preferences", u"FilePathStringSelect");
    dlg.SetTitleString(u"Please select a File");
    dlg.SetOkButtonString(u"Select");
    // Cancelling keeps the text as it was.
    if (dlg.DoModal() != IDOK) return;
    referenceText = dlg.GetPathName();
    m_text.SetWindowText(referenceText);
}

// For SNREF and SNPATHREF, refuses a target in another ECU variant than the context's and returns
// without the base call, so the dialog stays open for another choice. If either object has no
// layer above it, or one of the layers is not an ECU variant, the check does not apply.
void SelectReferenceDlg::OnOK() {
    const int kind = GetReferenceKind();
    if (kind != kOdxLink && selectedObject && context) {
        ODBObject* targetLayer = layerAbove(selectedObject.get());
        ODBObject* contextLayer = layerAbove(context.get());
        if (targetLayer && targetLayer->getClassId() == eOmxClass_EcuVariant && contextLayer &&
            contextLayer->getClassId() == eOmxClass_EcuVariant && contextLayer != targetLayer) {
            AfxMessageBox(u"You are allowed to reference an object from a sibling Ecu Variant only if OdxLink is used. "
                          u"Please change the reference type!",
                          MB_OK);
            return;
        }
    }
    CDialog::OnOK();
}

void SelectReferenceDlg::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    // Size messages can come before arrange has registered any control; there is nothing to align
    // then.
    if (layout.GetItemCount()) layout.AlignItems(this);
}

BOOL SelectReferenceDlg::OnHelpInfo(HELPINFO* info) {
    // The help callback may be unset; the base class handles the request in either case.
    if (dbHubServices().showHelpTopic) dbHubServices().showHelpTopic(CString(u"Kelmot.chm::/Html/Kelmot.html"));
    return CDialog::OnHelpInfo(info);
}

BOOL SelectReferenceDlg::PreTranslateMessage(MSG* msg) {
    BOOL result = FALSE;
    // The common keys come before the base class, which would otherwise treat them as ordinary
    // dialog navigation. When one is handled, its result is returned as it stands.
    if (DialogKeys::translateNamingKeys(this, msg, result)) return result;
    return CDialog::PreTranslateMessage(msg);
}
