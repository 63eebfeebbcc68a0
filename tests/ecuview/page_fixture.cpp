/*
 * Drives the task pages and the reference dialog for the page tests. SetUp builds a base variant
 * BV and an ECU variant EV below it in a new database, the helpers add named elements, and the
 * show functions wrap an element or a category in a tree record and hand it to the page host. The
 * records live in the fixture because the host gets a plain pointer, so TearDown takes the page
 * away before it frees them. The two dialog helpers only register a handler, which runs when the
 * dialog opens.
 */
#include "page_fixture.h"

#include <functional>

#include "appconfig/settings.h"
#include "ecuview/EcuViewPages.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/resources/resource.h"

namespace ecupagetest {

// The handler keeps references to the caller's texts, so title and chosen must outlive the dialog.
void chooseFirstOffered(kelmot::test::PromptScript& script, std::string& title, std::string* chosen) {
    script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [&title, chosen](CDialog& d) {
        CString t;
        d.GetWindowText(t);
        title = u8(t);
        CTreeCtrl& tree = dynamic_cast<SelectReferenceDlg&>(d).tree();
        HTREEITEM folder = tree.GetRootItem();
        // The folder may have no items until it is expanded, so open it before asking for its
        // first child.
        if (folder && !tree.GetChildItem(folder)) tree.Expand(folder, TVE_EXPAND);
        HTREEITEM item = folder ? tree.GetChildItem(folder) : nullptr;
        EXPECT_TRUE(item);
        if (!item) return IDCANCEL;
        if (chosen) *chosen = u8(tree.GetItemText(item));
        tree.SelectItem(item);
        d.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
        return -1;
    });
}

// The leaf text is copied into the handler, but title is held by reference and must live until the
// dialog has run.
void pickInSelection(kelmot::test::PromptScript& script, const std::string& leaf, std::string& title) {
    script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [leaf, &title](CDialog& d) {
        CString t;
        d.GetWindowText(t);
        title = u8(t);
        CTreeCtrl& tree = dynamic_cast<SelectReferenceDlg&>(d).tree();
        std::function<HTREEITEM(HTREEITEM)> find = [&](HTREEITEM item) -> HTREEITEM {
            for (; item; item = tree.GetNextSiblingItem(item)) {
                // A match needs a parent, so an empty top folder is not taken for a leaf. The text
                // only has to start with the wanted one: "S_READ" also accepts "S_READ_2", and ""
                // accepts the first leaf.
                if (!tree.ItemHasChildren(item) && tree.GetParentItem(item) && u8(tree.GetItemText(item)).rfind(leaf, 0) == 0)
                    return item;
                // A folder makes its items when it is first opened.
                if (tree.ItemHasChildren(item) && !tree.GetChildItem(item)) tree.Expand(item, TVE_EXPAND);
                // Depth first: the item's whole subtree is searched before its next sibling. An
                // item without children passes null, which ends the loop at once.
                if (HTREEITEM below = find(tree.GetChildItem(item))) return below;
            }
            return nullptr;
        };
        HTREEITEM item = find(tree.GetRootItem());
        EXPECT_TRUE(item) << "no leaf " << leaf;
        if (!item) return IDCANCEL;
        tree.SelectItem(item);
        if (CWnd* ok = d.GetDlgItem(IDOK)) ok->SendMessage(BM_CLICK);
        return -1;
    });
}

void EcuPages::SetUp() {
    // An application that already exists is kept; otherwise one is made before the rule set is
    // chosen, as that choice reads its profile.
    if (!AfxGetApp()) app = std::make_unique<PagesApp>();
    // Every page test under the Ravelle rule set: the lists keep their column marks in the
    // profile, so one rule set for all keeps the tests apart.
    setAuthoring(2);
    // Opens the database and makes the frame, so root() and host() can be used only after it.
    ecuhost::HostFixture::SetUp();
    registerEcuViewPages();
    container = root()->appendDiagLayerContainers();
    container->setShortName(u"DLC");
    bv = container->appendBaseVariants();
    name(bv.object(), "BV");
    ev = container->appendEcuVariants();
    name(ev.object(), "EV");
    ev->appendParentRefs(eOmxClass_BaseVariantParentRef)->setTargetTarget(bv.object());
    bvDict = bv->getOrCreateDiagDataDictionarySpec();
    evDict = ev->getOrCreateDiagDataDictionarySpec();
    db()->commit(true);
    // EV is the current layer, so category pages start from the inheriting variant, not from BV.
    manager.setCurrentDiagLayer(OmxDiagLayerPtr(ev.object()));
}

void EcuPages::TearDown() {
    // The order matters: the page goes before the records it was shown from, and the element
    // handles are dropped before the base class closes the database. The application goes last,
    // after the rule set is put back.
    if (frame && frame->host) frame->host->ShowPage(nullptr);
    records.clear();
    container = OmxDiagLayerContainerPtr();
    bv = OmxBaseVariantPtr();
    ev = OmxEcuVariantPtr();
    bvDict = evDict = OmxDiagDataDictionarySpecPtr();
    ecuhost::HostFixture::TearDown();
    setAuthoring(0);
    app.reset();
}

// The id is the short name plus ".id", so "BV" gets "BV.id". An object that is not an identified
// object gets the short name only.
void EcuPages::name(ODBObject* o, const char* shortName) {
    o->setShortName(orvadb::fromUtf8(shortName));
    if (OmxIdentifiedObjectPtr id{ODBObjectPtr(o)}) id->setOdxId(orvadb::fromUtf8(std::string(shortName) + ".id"));
}

OmxDiagServicePtr EcuPages::addService(ODBObject* layer, const char* shortName) {
    OmxDiagServicePtr service{OmxDiagLayerPtr(layer)->appendDiagComms(14)};
    name(service.object(), shortName);
    return service;
}

OmxFunctClassPtr EcuPages::addUnit(ODBObject* layer, const char* shortName) {
    OmxFunctClassPtr unit = OmxDiagLayerPtr(layer)->appendFunctClasss();
    name(unit.object(), shortName);
    return unit;
}

CEcuViewBaseDlg* EcuPages::showKind(int kind, const CString& caption, ODBObject* object) {
    // Without an object the record is made from the kind alone and the caption is not used.
    records.push_back(object ? std::make_unique<CItemInfo>(kind, caption, object) : std::make_unique<CItemInfo>(kind));
    records.back()->flags |= CItemInfo::kWizard;   // as the tree marks the items the author may change
    host()->ShowPage(records.back().get());
    kelmot::test::pump();
    return host()->getPage();
}

CEcuViewBaseDlg* EcuPages::showElement(ODBObject* element) {
    records.push_back(std::make_unique<CItemInfo>(element));
    records.back()->flags |= CItemInfo::kWizard;
    host()->ShowPage(records.back().get());
    kelmot::test::pump();
    return host()->getPage();
}

// The comparam is reached from BV over protocol PR, spec CS, stack STACK and subset CPS. Each link
// is needed for BV to be offered it. The caller commits.
OmxComparamPtr EcuPages::offerComparam(const char* shortName) {
    OmxComparamSubsetPtr subset = root()->appendComparamSubsets();
    name(subset.object(), "CPS");
    OmxComparamPtr offered = subset->appendComparams();
    name(offered.object(), shortName);
    OmxComparamSpecPtr spec = root()->appendComparamSpecs();
    name(spec.object(), "CS");
    OmxProtStackPtr stack = spec->appendProtStacks();
    name(stack.object(), "STACK");
    stack->addComparamSubsetRefs(subset.object());
    OmxProtocolPtr protocol = container->appendProtocols();
    name(protocol.object(), "PR");
    protocol->setComparamSpecRefTarget(spec.object());
    bv->appendParentRefs()->setTargetTarget(protocol.object());
    return offered;
}

// Rows {2, 4} make row 2 current and toggle both; a single row is only made current. The selection
// is cleared first because toggling would switch off a row still selected.
void EcuPages::focusRows(CEditListControl& list, std::initializer_list<int> rows) {
    list.SetFocus();
    list.clearCellSelection();
    bool first = true;
    for (int r : rows) {
        if (first) list.setCurrentRow(r);
        if (rows.size() > 1) list.toggleRowSelection(r);
        first = false;
    }
}

}  // namespace ecupagetest
