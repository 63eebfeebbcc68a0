/*
 * Tests selections from the caller's side: a temporary database is filled with layers, a selection
 * function is run, and a scripted handler answers the dialog it opens. The handler made by answer
 * records the opening state, lets the test act and then presses OK or Cancel; runPicking wraps
 * this for the common case of picking one item and checks the function's result.
 * InstalledSelections puts the selectors in place for as long as it lives.
 */
#include "selector_fixture.h"

#include <cstdlib>

#include "platform/orvadb/odx/odx_import.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/entry/ReferenceSelection.h"
#include "refselect/resources/resource.h"

namespace rstest {

using namespace kelmot::refselect;

void SelectorDb::SetUp() {
    char tmpl[] = "/tmp/kelmot_selectors_XXXXXX";
    dir = std::filesystem::path(mkdtemp(tmpl));
    // If this fails the test body is skipped, but TearDown still runs, with root still empty.
    ASSERT_TRUE(manager.openDatabase(CString((dir / "s.qyd").string().c_str()), false));
    root = manager.getDatabaseRoot();
}

void SelectorDb::TearDown() {
    root = OmxKelmotDbPtr();
    manager.closeDatabase(true, false);
    std::filesystem::remove_all(dir);
}

// False covers both a missing file and a failed import, so the caller cannot tell them apart.
bool SelectorDb::importTestFile(const std::string& relative) {
    const std::filesystem::path file = kelmot::test::testdataDir() / relative;
    if (!std::filesystem::exists(file)) return false;
    ODB* db = root.object()->getDatabase();
    if (file.extension() == ".pdx")
        return importPDXToDatabase(db, orvadb::fromUtf8(file.string()).c_str(), nullptr) != kPdxImportFailed;
    ImportSettings settings;
    settings.setImportProperties(false, false, false, true, true, false, false, false);
    return importODXToDatabase(db, {orvadb::fromUtf8(file.string())}, nullptr, settings, nullptr);
}

OmxDiagLayerPtr SelectorDb::layer(OmxDiagLayerContainerPtr c, DbObjectClass cls, const char16_t* name) {
    ODBObjectPtr l;
    switch (cls) {
    case eOmxClass_Protocol: l = ODBObjectPtr(c->appendProtocols()); break;
    case eOmxClass_EcuSharedData: l = ODBObjectPtr(c->appendEcuSharedDatas()); break;
    case eOmxClass_BaseVariant: l = ODBObjectPtr(c->appendBaseVariants()); break;
    case eOmxClass_FunctionalGroup: l = ODBObjectPtr(c->appendFunctionalGroups()); break;
    default: l = ODBObjectPtr(c->appendEcuVariants()); break;
    }
    l->setShortName(name);
    orvadb::setText(l.get(), l->getClassMeta()->odxId, MString(name) + u".ID");
    return OmxDiagLayerPtr(l);
}

void SelectorDb::parentRef(const OmxDiagLayerPtr& layer, const OmxDiagLayerPtr& parent) {
    OmxParentRefPtr(orvadb::createObject(layer.object(), layer.object()->getClassMeta()->member("ParentRefs"), 93))
        ->setTargetTarget(parent.object());
}

// The initialiser list runs before the body, so the three members take what was registered before
// the install, and the destructor assigns it back. Reading them after the install would restore
// the installed selectors instead.
InstalledSelections::InstalledSelections() : refs(refSelectors()), panels(panelSelectors()), fields(refSelection()) {
    installReferenceSelection();
}

InstalledSelections::~InstalledSelections() {
    refSelectors() = refs;
    panelSelectors() = panels;
    refSelection() = fields;
}

// The three handles are outputs. The references run from EV to BV and from BV to PR, so EV reaches
// PR only through BV.
OmxDiagLayerContainerPtr SelectorDb::chain(OmxDiagLayerPtr& pr, OmxDiagLayerPtr& bv, OmxDiagLayerPtr& ev) {
    OmxDiagLayerContainerPtr c = root->appendDiagLayerContainers();
    c.object()->setShortName(u"C");
    pr = layer(c, eOmxClass_Protocol, u"PR");
    bv = layer(c, eOmxClass_BaseVariant, u"BV");
    ev = layer(c, eOmxClass_EcuVariant, u"EV");
    parentRef(ev, bv);
    parentRef(bv, pr);
    return c;
}

// Climbs from the selected item to the root, putting each parent's text in front: BV under C gives
// C/BV, the form findItem takes. No selection gives an empty path.
std::string selectedPath(CTreeCtrl& tree) {
    std::string path;
    for (HTREEITEM i = tree.GetSelectedItem(); i; i = tree.GetParentItem(i))
        path = u8(tree.GetItemText(i)) + (path.empty() ? "" : "/" + path);
    return path;
}

void typeReference(CDialog& dlg, const char16_t* text) { dlg.SetDlgItemText(IDC_REF_TEXT, text); }

void answer(kelmot::test::PromptScript& script, Shown& seen, std::function<void(CDialog&)> act, bool ok) {
    script.dialog(IDD_SELECT_REFERENCE, [&seen, act, ok](CDialog& d) {
        SelectReferenceDlg& s = asSelect(d);
        seen.opened = true;
        seen.tree = treeLines(s.tree());
        CString t;
        d.GetWindowText(t);
        seen.title = u8(t);
        seen.selected = selectedPath(s.tree());
        seen.text = shown(d, IDC_REF_TEXT) ? itemText(d, IDC_REF_TEXT) : std::string();
        seen.mode = s.mode;
        // Cleared because the names are appended, and seen may hold those of an earlier dialog.
        seen.folders.clear();
        for (InsertTreeItemInfo* f : s.rootFolders)
            seen.folders += (seen.folders.empty() ? "" : ",") + u8(f->container->getShortName());
        // -1 stands both for a hidden group and for a visible one with none of the three checked.
        seen.radio = !shown(d, IDC_REF_KIND_GROUP) ? -1
                     : checked(d, IDC_REF_ODXLINK) ? 0
                     : checked(d, IDC_REF_SNREF)   ? 1
                     : checked(d, IDC_REF_SNPATHREF) ? 2
                                                     : -1;
        if (act) act(d);
        clickButton(d, ok ? IDOK : IDCANCEL);
        return -1;
    });
}

// With expected false and ok true no dialog may open: select must return false and the prompt log
// stay empty, so the record comes back with opened false. With ok false the dialog is expected to
// open and is cancelled.
Shown runPicking(const std::function<bool()>& select, const std::string& pick, bool expected, bool ok) {
    Shown seen;
    if (!expected && ok) {
        kelmot::test::PromptScript none;
        EXPECT_FALSE(select());
        EXPECT_TRUE(none.log().empty());
        return seen;
    }
    kelmot::test::PromptScript script;
    answer(script, seen, [pick](CDialog& d) {
        if (!pick.empty()) EXPECT_TRUE(selectItem(asSelect(d).tree(), pick)) << pick;
    }, ok);
    EXPECT_EQ(select(), expected) << pick;
    return seen;
}

// Goes depth first and tests from itself first, so a match higher up hides those below it.
ODBObject* findFirst(ODBObject* from, DbObjectClass cls) {
    if (!from) return nullptr;
    if (from->isA(cls)) return from;
    for (uint32_t l = 0; l < from->getListCount(); ++l)
        for (uint32_t i = 0; i < from->getChildCount(l); ++i)
            if (ODBObject* found = findFirst(from->getChild(l, i), cls)) return found;
    return nullptr;
}

}  // namespace rstest
