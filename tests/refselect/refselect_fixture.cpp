/*
 * Builds diagnostic layers and their references in a database, turns references, lists and dialog
 * trees into strings that a test can compare, and works the dialog's controls as a user would. The
 * tree walkers share one step, openedChild, because a folder may have no items until it has been
 * opened. Paths such as C/BV are resolved by findItem, on which both selecting and double clicking
 * rest.
 */
#include "refselect_fixture.h"

#include <functional>

#include "navigators/ElementImages.h"

namespace rstest {

OmxDiagLayerContainerPtr LayerDb::container(const char16_t* name) {
    OmxDiagLayerContainerPtr c = root->appendDiagLayerContainers();
    c->setShortName(name);
    return c;
}

// Numbers outside 45 to 48, 49 among them, take the default and give an ECU variant. A layer named
// BV gets the id BV.ID.
OmxDiagLayerPtr LayerDb::layer(OmxDiagLayerContainerPtr c, DbObjectClass cls, const char16_t* name) {
    ODBObjectPtr l;
    switch (cls) {
    case 45: l = c->appendProtocols(); break;
    case 46: l = c->appendEcuSharedDatas(); break;
    case 47: l = c->appendBaseVariants(); break;
    case 48: l = c->appendFunctionalGroups(); break;
    default: l = c->appendEcuVariants(); break;
    }
    l->setShortName(name);
    orvadb::setText(l.get(), l->getClassMeta()->odxId, MString(name) + u".ID");
    return OmxDiagLayerPtr(l);
}

void LayerDb::parentRef(const OmxDiagLayerPtr& layer, const OmxDiagLayerPtr& parent) {
    ODBObject* l = layer.object();
    const orvadb::MemberMeta* list = l->getClassMeta()->member("ParentRefs");
    ASSERT_TRUE(list) << "a layer of class " << l->getClassId() << " has no parents";
    OmxParentRefPtr pr(orvadb::createObject(l, list, 93));
    ASSERT_TRUE(pr && pr->setTargetTarget(parent.object()));
}

void LayerDb::importRef(const OmxDiagLayerPtr& layer, const OmxDiagLayerPtr& imported) {
    ASSERT_TRUE(layer->addImportRefs(imported.object()));
}

// The number before the colon is written out here for each kind: a short name reference to DOP
// reads 32:DOP, and a link whose target is null reads 128:? rather than failing.
std::string referenceState(ODBReference* r) {
    if (!r) return "-";
    switch (r->getKind()) {
    case ODBReference::OdxLink: {
        ODBObjectPtr t(r->getTarget(), false);
        return "128:" + (t ? u8(t->getShortName()) : std::string("?"));
    }
    case ODBReference::SnRef: return "32:" + u8(r->getSnRef());
    case ODBReference::SnPathRef: return "16:" + u8(r->getSnPathRef());
    default: return "0:";
    }
}

std::string names(const LayerList& layers) {
    std::string out;
    for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
        if (i) out += ",";
        out += layers[i] ? u8(layers[i].object()->getShortName()) : std::string("-");
    }
    return out;
}

std::string names(const std::vector<ODBObjectPtr>& objects) {
    std::string out;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (i) out += ",";
        out += objects[i] ? u8(objects[i]->getShortName()) : std::string("-");
    }
    return out;
}

}  // namespace rstest

#include "platform/mfc/afxcmn.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/resources/resource.h"

namespace rstest {

namespace {

// A folder makes its items when it is first opened: opened as the user does to look inside, and
// closed again.
HTREEITEM openedChild(CTreeCtrl& tree, HTREEITEM item) {
    // Items that already have children are left alone, expanded or not. TVE_COLLAPSE hides the
    // children without deleting them, so they can be read afterwards.
    if (!tree.GetChildItem(item) && tree.ItemHasChildren(item)) {
        tree.Expand(item, TVE_EXPAND);
        tree.Expand(item, TVE_COLLAPSE);
    }
    return tree.GetChildItem(item);
}

void lines(CTreeCtrl& tree, HTREEITEM item, int depth, std::string& out) {
    for (; item; item = tree.GetNextSiblingItem(item)) {
        out += std::string(2 * depth, ' ') + u8(tree.GetItemText(item)) + "\n";
        lines(tree, openedChild(tree, item), depth + 1, out);
    }
}

}  // namespace

std::string treeLines(CTreeCtrl& tree) {
    std::string out;
    lines(tree, tree.GetRootItem(), 0, out);
    return out;
}

std::string candidatesShownAsFolders(CTreeCtrl& tree) {
    std::string out;
    std::function<void(HTREEITEM)> walk = [&](HTREEITEM item) {
        for (; item; item = tree.GetNextSiblingItem(item)) {
            int image = -1, selected = -1;
            if (tree.GetItemData(item) && tree.GetItemImage(item, image, selected) &&
                (image == getIconImageIndex(100) || image == getIconImageIndex(101)))
                out += u8(tree.GetItemText(item)) + "\n";
            walk(openedChild(tree, item));
        }
    };
    walk(tree.GetRootItem());
    return out;
}

// Each part is compared with the texts of one level: for C/BV the root and its siblings are
// searched for C, then C's children for BV. Among equal texts the first wins, without trying the
// next, and a text that itself contains a slash cannot be reached.
HTREEITEM findItem(CTreeCtrl& tree, const std::string& path) {
    HTREEITEM item = tree.GetRootItem();
    size_t start = 0;
    while (item) {
        const size_t end = path.find('/', start);
        const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (item && u8(tree.GetItemText(item)) != part) item = tree.GetNextSiblingItem(item);
        if (!item || end == std::string::npos) return item;
        start = end + 1;
        item = openedChild(tree, item);
    }
    return nullptr;
}

bool selectItem(CTreeCtrl& tree, const std::string& path) {
    HTREEITEM item = findItem(tree, path);
    // The null check matters: SelectItem with a null item would clear the selection.
    return item && tree.SelectItem(item);
}

void clickButton(CDialog& dlg, int id) {
    if (CWnd* w = dlg.GetDlgItem(id)) w->SendMessage(BM_CLICK);
}

void doubleClickItem(CTreeCtrl& tree, const std::string& path) {
    HTREEITEM item = findItem(tree, path);
    ASSERT_TRUE(item) << path;
    tree.SelectItem(item);
    // The item must be in view before its rectangle is read, since under a collapsed parent it has
    // none. TRUE asks for the rectangle of the text, which puts the click on the label.
    tree.EnsureVisible(item);
    CRect r;
    tree.GetItemRect(item, &r, TRUE);
    kelmot::test::doubleClick(&tree, r.left + 2, r.top + r.Height() / 2);
}

bool shown(CDialog& dlg, int id) {
    CWnd* w = dlg.GetDlgItem(id);
    // The control's own style is read, so it counts as shown even while the dialog around it is
    // hidden.
    return w && (w->GetStyle() & WS_VISIBLE);
}

bool enabled(CDialog& dlg, int id) {
    CWnd* w = dlg.GetDlgItem(id);
    return w && w->IsWindowEnabled();
}

bool checked(CDialog& dlg, int id) { return dlg.IsDlgButtonChecked(id) == BST_CHECKED; }

std::string itemText(CDialog& dlg, int id) {
    CString t;
    dlg.GetDlgItemText(id, t);
    return u8(t);
}

// The cast is unchecked: pass only a dialog that really is a SelectReferenceDlg.
SelectReferenceDlg& asSelect(CDialog& dlg) { return static_cast<SelectReferenceDlg&>(dlg); }

std::string shownTree(SelectReferenceDlg& dlg) {
    std::string lines;
    kelmot::test::PromptScript script;
    script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [&](CDialog& d) {
        lines = treeLines(asSelect(d).tree());
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    return lines;
}

}  // namespace rstest
