/*
 * Runs the reference dialog against a database file in a temporary folder made for each test,
 * filled by the small layer builders or by importing a file. A test registers a handler through
 * expect and then starts the selection; the handler records the dialog as it opened before it acts
 * as the user, and expectOpened compares that record. The remaining helpers look up layers and
 * objects or cut a tree's text down to its top level.
 */
#include "selection_fixture.h"

#include <cstdlib>
#include <functional>

#include "platform/orvadb/odx/odx_import.h"
#include "refselect/collect/LayerCollectors.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/resources/resource.h"

namespace rstest {

using namespace kelmot::refselect;

void SelectionDb::SetUp() {
    char tmpl[] = "/tmp/kelmot_selections_XXXXXX";
    // mkdtemp writes the folder's real name over the X's, so the template has to be a writable
    // array.
    dir = std::filesystem::path(mkdtemp(tmpl));
    ASSERT_TRUE(manager.openDatabase(CString((dir / "s.qyd").string().c_str()), false));
    root = manager.getDatabaseRoot();
}

void SelectionDb::TearDown() {
    // The root handle is released while its database is still open, and the folder is removed only
    // after the close.
    root = OmxKelmotDbPtr();
    manager.closeDatabase(true, false);
    std::filesystem::remove_all(dir);
}

// False means only that the file is absent. An import that fails is reported as a test failure
// here and still gives true.
bool SelectionDb::importReal(const std::string& relative) {
    const std::filesystem::path file = kelmot::test::testdataDir() / relative;
    if (kelmot::test::testdataDir().empty() || !std::filesystem::exists(file)) return false;
    if (file.extension() == ".pdx") {
        EXPECT_NE(importPDXToDatabase(manager.getDatabase(), orvadb::fromUtf8(file.string()).c_str(), nullptr),
                  kPdxImportFailed);
    } else {
        ImportSettings settings;
        settings.setImportProperties(false, false, false, true, true, false, false, false);
        EXPECT_TRUE(importODXToDatabase(manager.getDatabase(), {orvadb::fromUtf8(file.string())}, nullptr, settings,
                                        nullptr));
    }
    return true;
}

OmxDiagLayerContainerPtr SelectionDb::container(const char16_t* n) {
    OmxDiagLayerContainerPtr c = root->appendDiagLayerContainers();
    c.object()->setShortName(n);
    return c;
}

OmxDiagLayerPtr SelectionDb::layer(const OmxDiagLayerContainerPtr& c, DbObjectClass cls, const char16_t* n) {
    ODBObjectPtr l;
    switch (cls) {
    case eOmxClass_Protocol: l = c->appendProtocols(); break;
    case eOmxClass_EcuSharedData: l = c->appendEcuSharedDatas(); break;
    case eOmxClass_BaseVariant: l = c->appendBaseVariants(); break;
    case eOmxClass_FunctionalGroup: l = c->appendFunctionalGroups(); break;
    default: l = c->appendEcuVariants(); break;
    }
    name(l.get(), n);
    return OmxDiagLayerPtr(l);
}

void SelectionDb::parentRef(const OmxDiagLayerPtr& l, const OmxDiagLayerPtr& parent) {
    ODBObject* o = l.object();
    OmxParentRefPtr pr(orvadb::createObject(o, o->getClassMeta()->member("ParentRefs"), eOmxClass_ParentRef));
    ASSERT_TRUE(pr && pr->setTargetTarget(parent.object()));
}

void SelectionDb::name(ODBObject* o, const char16_t* shortName) {
    o->setShortName(shortName);
    // Classes without an ODX id member get the short name alone.
    if (o->getClassMeta()->odxId) orvadb::setText(o, o->getClassMeta()->odxId, MString(shortName) + u".ID");
}

void SelectionDb::expect(kelmot::test::PromptScript& script, Opened& shown, const UserAct& act) {
    // The handler runs later, when the dialog opens: act is copied and may be a temporary, but
    // shown is held by reference and must still exist then.
    script.dialog(IDD_SELECT_REFERENCE, [&shown, act](CDialog& d) {
        SelectReferenceDlg& dlg = asSelect(d);
        shown.opened = true;
        shown.tree = treeLines(dlg.tree());
        shown.candidatesAsFolders = candidatesShownAsFolders(dlg.tree());
        CString t;
        d.GetWindowText(t);
        shown.title = u8(t);
        shown.mode = dlg.mode;
        shown.kind = dlg.referenceKind;
        shown.text = rstest::shown(d, IDC_REF_TEXT) ? itemText(d, IDC_REF_TEXT) : std::string();
        shown.chosen = dlg.selectedObject ? u8(dlg.selectedObject->getShortName()) : std::string();
        shown.chosenObject = dlg.selectedObject.get();
        // From here on the dialog is changed, so its opening state has to be read above. The text
        // is typed last and replaces what the pick or the radio left in the field.
        if (!act.pick.empty()) {
            EXPECT_TRUE(selectItem(dlg.tree(), act.pick)) << act.pick << "\n" << shown.tree;
        }
        if (act.radio) clickButton(d, act.radio);
        if (act.type) d.SetDlgItemText(IDC_REF_TEXT, CString(orvadb::fromUtf8(act.type).c_str()));
        clickButton(d, act.ok ? IDOK : IDCANCEL);
        return -1;
    });
}

OmxDiagLayerPtr SelectionDb::findLayer(DbObjectClass cls, const std::string& shortName) {
    LayerList layers;
    collectLayersOfType(root, cls, layers);
    for (INT_PTR i = 0; i < layers.GetSize(); ++i)
        if (u8(layers[i].object()->getShortName()) == shortName) return layers[i];
    return OmxDiagLayerPtr();
}

void expectOpened(const Opened& shown, const std::string& tree, const std::string& title, int mode, int kind) {
    EXPECT_EQ(shown.tree, tree);
    EXPECT_EQ(shown.title, title);
    EXPECT_EQ(shown.mode, mode);
    if (mode == SelectReferenceDlg::kModeLinkOrSnRef) {
        EXPECT_EQ(shown.kind, kind);
    }
}

// Relies on treeLines indenting the deeper levels: from C, an indented BV and D, the result is C
// and D, each on its own line. The last line may lack its line break, since substr stops at the
// end of the string.
std::string topLevel(const std::string& tree) {
    std::string out;
    for (size_t start = 0; start < tree.size();) {
        const size_t end = tree.find('\n', start);
        if (tree[start] != ' ') out += tree.substr(start, end - start) + "\n";
        start = end == std::string::npos ? tree.size() : end + 1;
    }
    return out;
}

// A holder is tested before its children, and its lists are taken in order. A null child simply
// ends that branch.
ODBObjectPtr firstOfClass(ODBObject* holder, DbObjectClass cls) {
    if (!holder) return ODBObjectPtr();
    if (holder->cast(cls)) return ODBObjectPtr(holder);
    for (uint32_t l = 0; l < holder->getListCount(); ++l)
        for (uint32_t i = 0; i < holder->getChildCount(l); ++i)
            if (ODBObjectPtr found = firstOfClass(holder->getChild(l, i), cls)) return found;
    return ODBObjectPtr();
}

}  // namespace rstest
