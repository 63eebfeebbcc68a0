// What an author sees of a paste in the running shell: the main frame's one clipboard reaches
// every document, the source may close before the paste, and after Paste all the Expert-View
// over the target shows the pasted service's page and the pasted DOPs without reopening; a
// parameter pasted into an open request page appears in its grid.
#include "tests/app/shell_fixture.h"

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "dialogs/services/DiagServiceDialog.h"
#include "dialogs/services/MessagePages.h"
#include "document/resources/commands.h"
#include "ecuview/EcuViewFrame.h"
#include "ecuview/EcuViewTreeView.h"
#include "expertview/ExpertViewFrame.h"
#include "hub/ItemInfo.h"
#include "hub/NavigatorClipboard.h"
#include "hub/OutputView.h"
#include "navigators/EmptyDialog.h"
#include "navigators/ItemTree.h"
#include "navigators/LocationTree.h"
#include "tests/support/import_testdata.h"
#include "tests/support/testdata.h"
#include "tests/clipboard/clipboard_fixture.h"

namespace shelltest {
namespace {

using cliptest::memberOf;
using cliptest::ref;
using kelmot::test::pump;

ODBObjectPtr item(ODBObject* owner, const char* member, uint32_t i = 0) {
    return ODBObjectPtr(orvadb::getItem(owner, memberOf(owner, member), i));
}

ODBObjectPtr targetOf(ODBObject* o, const char* member) {
    ODBReferencePtr r = ref(o, member);
    return ODBObjectPtr(r ? r->getTarget() : nullptr, false);
}

class PasteSeen : public Shell {
protected:
    CKelEdiXDoc* open(const char* file) {
        auto* doc = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(cs(path(file)), false));
        pump();
        return doc;
    }
    static CExpertViewFrame* evFrame(CKelEdiXDoc* doc) {
        return doc ? dynamic_cast<CExpertViewFrame*>(doc->getExpertViewFrame()) : nullptr;
    }
    static CDialog* page(CKelEdiXDoc* doc) {
        auto* pane = dynamic_cast<CEmptyDialog*>(evFrame(doc)->propertyPane());
        return pane ? pane->getCurrentDialog() : nullptr;
    }
    static void command(CKelEdiXDoc* doc, UINT id) {
        evFrame(doc)->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
        pump();
    }
    // The source: SmallSource's container "D" with base variant "B"; the target: container
    // "T" with an empty base variant "TB", its dictionary and UNIT-SPEC; with a parent, TB
    // inherits from the protocol "TP" a request of the name of the source's, "RQ".
    void makeFiles(bool withParent = false) {
        makeDatabase(path("db/source.qyd"), {});
        makeDatabase(path("db/target.qyd"), {});
        for (const char* file : {"db/source.qyd", "db/target.qyd"}) {
            ODB* db = openKelmotDb(MString(cs(path(file)).GetString()).c_str(), false);
            ASSERT_TRUE(db);
            {
                OmxKelmotDbPtr root = db->getRoot();
                if (std::string(file) == "db/source.qyd") {
                    cliptest::SmallSource s(root.object());
                } else {
                    ODBObjectPtr c = cliptest::add(root.object(), "DiagLayerContainers", eOmxClass_DiagLayerContainer, u"T");
                    ODBObjectPtr layer = cliptest::add(c.get(), "BaseVariants", eOmxClass_BaseVariant, u"TB");
                    if (withParent) {
                        ODBObjectPtr protocol = cliptest::add(c.get(), "Protocols", eOmxClass_Protocol, u"TP");
                        cliptest::add(protocol.get(), "Requests", eOmxClass_Request, u"RQ");
                        ref(cliptest::add(layer.get(), "ParentRefs", eOmxClass_ProtocolParentRef).get(), "Target")->setTarget(protocol.get());
                    }
                    cliptest::child(cliptest::child(layer.get(), "DiagDataDictionarySpec", eOmxClass_DiagDataDictionarySpec).get(),
                                    "UnitSpec", eOmxClass_UnitSpec);
                }
                db->commit(true);
                ASSERT_TRUE(db->write());
            }
            db->release();
        }
    }
    // Written as checked, so that closing asks nothing.
    static void save(CKelEdiXDoc* d) {
        ODB* db = d->getDbManager()->getDatabase();
        db->commit(true);
        d->getDbManager()->getDatabaseRoot()->setConsistencyState(0);
        db->write();
        d->SetModifiedFlag(FALSE);
    }
};

TEST_F(PasteSeen, PasteAllFromAClosedSourceShowsInTheExpertViewAndAPastedParamInTheOpenPage) {
    ASSERT_TRUE(start());
    ASSERT_NO_FATAL_FAILURE(makeFiles());
    ObjectClipboard& clipboard = frame()->objectClipboard();
    EXPECT_EQ(clipboard.getCount(), 0);
    EXPECT_TRUE(navigatorClipboard().copy && navigatorClipboard().paste);

    // Copy the service in the source's Data Navigator, then close the source.
    CKelEdiXDoc* source = open("db/source.qyd");
    ASSERT_TRUE(source && evFrame(source));
    DbManager* from = source->getDbManager();
    EXPECT_EQ(from->getClipboard(), static_cast<DbClipboard*>(&clipboard));
    ODBObjectPtr layer = item(item(from->getDatabaseRoot().object(), "DiagLayerContainers").get(), "BaseVariants");
    from->setCurrentLocation(layer.get());
    from->selectElement(item(layer.get(), "DiagComms").get(), true);
    pump();
    evFrame(source)->itemTree()->SetFocus();
    pump();
    command(source, ID_EDIT_COPY);
    ASSERT_EQ(cliptest::entriesOf(clipboard), "S* RQ X U");
    save(source);
    source->OnCloseDocument();
    pump();

    // Paste all into the target's empty base variant.
    CKelEdiXDoc* target = open("db/target.qyd");
    ASSERT_TRUE(target && evFrame(target));
    DbManager* to = target->getDbManager();
    EXPECT_EQ(to->getClipboard(), static_cast<DbClipboard*>(&clipboard));
    ODBObjectPtr tb = item(item(to->getDatabaseRoot().object(), "DiagLayerContainers").get(), "BaseVariants");
    to->setCurrentLocation(tb.get());
    pump();
    evFrame(target)->itemTree()->SetFocus();
    pump();
    command(target, ID_EDIT_PASTE_ALL);
    EXPECT_EQ(to->pasteAllMode, 0);
    EXPECT_EQ(clipboard.getCount(), 4) << "a paste keeps the clipboard";

    ODBObjectPtr service = item(tb.get(), "DiagComms");
    ASSERT_TRUE(service);
    ODBObjectPtr request = targetOf(service.get(), "RequestRef");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->getParent(), tb.get());
    ODBObjectPtr dictionary = ODBObjectPtr(orvadb::getChildObject(tb.get(), memberOf(tb.get(), "DiagDataDictionarySpec")));
    ODBObjectPtr dop = targetOf(item(request.get(), "Params").get(), "DopRef");
    ASSERT_TRUE(dop);
    EXPECT_EQ(dop->getParent(), dictionary.get());
    EXPECT_EQ(cliptest::name(targetOf(dop.get(), "UnitRef").get()), "U");

    // The pasted service's page, and the pasted DOP in the Data Navigator, without reopening.
    to->selectElement(service.get(), true);
    pump(5);
    EXPECT_TRUE(dynamic_cast<CDiagServiceDialog*>(page(target)));
    CItemTree* tree = evFrame(target)->itemTree();
    EXPECT_TRUE(tree->findItemByName(u"X", eOmxClass_DataObjectProp)) << "the pasted DOP in the Data Navigator";
    EXPECT_TRUE(tree->findItemByName(u"RQ", eOmxClass_Request));
    kelmot::test::captureWindow(evFrame(target), "clipboard_paste_all.png");

    // A VALUE parameter copied from the open request page's grid and pasted into it: the
    // grid shows the new row at once.
    to->selectElement(request.get(), true);
    pump(5);
    auto* requestPage = dynamic_cast<CRequestDialog*>(page(target));
    ASSERT_TRUE(requestPage);
    CEditListControl& grid = requestPage->grid();
    const int rows = grid.GetItemCount();
    ASSERT_EQ(rows, 1);
    grid.SetFocus();
    pump();
    grid.setCurrentRow(0);
    grid.selectAllRows();
    target->OnEditCopy();
    ASSERT_EQ(cliptest::entriesOf(clipboard), "P* X U");
    target->OnEditPaste();
    pump();
    EXPECT_EQ(orvadb::getItemCount(request.get(), memberOf(request.get(), "Params")), 2u);
    EXPECT_EQ(grid.GetItemCount(), rows + 1);
    // Paste re-links the copy's DOP to the one of that name the target has.
    EXPECT_EQ(targetOf(item(request.get(), "Params", 1).get(), "DopRef"), dop);
    EXPECT_EQ(orvadb::getItemCount(dictionary.get(), memberOf(dictionary.get(), "DataObjectProps")), 1u);
    kelmot::test::captureWindow(evFrame(target), "clipboard_pasted_param.png");

    save(target);
    // The clipboard goes with the frame: nothing may reach it afterwards, neither the hooks nor
    // a manager that outlives the frame (one that was given the clipboard as a document's is).
    DbManager survivor(dbHubServices().clipboard());
    ASSERT_EQ(survivor.getClipboard(), &clipboard);
    frame()->SendMessage(WM_CLOSE);
    pump();
    EXPECT_FALSE(dbHubServices().clipboard);
    EXPECT_FALSE(navigatorClipboard().copy || navigatorClipboard().paste);
    EXPECT_EQ(survivor.getClipboard(), nullptr) << "a manager outliving the frame keeps no pointer to its clipboard";
}

// Ctrl+C in the Data Navigator takes the current element in place of what the clipboard held;
// with Shift held it is added behind it.
TEST_F(PasteSeen, CtrlCInTheDataNavigatorReplacesTheClipboardAndWithShiftAppends) {
    ASSERT_TRUE(start());
    ASSERT_NO_FATAL_FAILURE(makeFiles());
    ObjectClipboard& clipboard = frame()->objectClipboard();
    CKelEdiXDoc* source = open("db/source.qyd");
    ASSERT_TRUE(source && evFrame(source));
    DbManager* from = source->getDbManager();
    ODBObjectPtr layer = item(item(from->getDatabaseRoot().object(), "DiagLayerContainers").get(), "BaseVariants");
    ODBObjectPtr dictionary(orvadb::getChildObject(layer.get(), memberOf(layer.get(), "DiagDataDictionarySpec")));
    from->setCurrentLocation(layer.get());
    pump();
    CItemTree* tree = evFrame(source)->itemTree();
    struct Press {
        const char* what;
        bool service;   // the service, else the DOP
        int modifiers;
        const char* entries;
    };
    const Press presses[] = {
        {"Ctrl+C on the DOP", false, Qt::ControlModifier, "X* U"},
        {"Shift+Ctrl+C on the service appends", true, Qt::ControlModifier | Qt::ShiftModifier, "X* U S* RQ X U"},
        {"Ctrl+C on the DOP again replaces", false, Qt::ControlModifier, "X* U"},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.what);
        from->selectElement(p.service ? item(layer.get(), "DiagComms").get() : item(dictionary.get(), "DataObjectProps").get(),
                            true);
        pump();
        tree->SetFocus();
        pump();
        kelmot::test::pressKey(tree, Qt::Key_C, p.modifiers);
        pump();
        EXPECT_EQ(cliptest::entriesOf(clipboard), p.entries);
    }
    save(source);
    frame()->SendMessage(WM_CLOSE);
    pump();
}

// The Data Navigator's captions, indented by level, folded or not.
std::string captions(CItemTree* tree) {
    CTreeCtrl& t = tree->GetTreeCtrl();
    std::string out;
    std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM parent, int depth) {
        for (HTREEITEM i = t.GetChildItem(parent); i; i = t.GetNextSiblingItem(i)) {
            out += std::string(depth * 2, ' ') + kelmot::test::u8(t.GetItemText(i)) + "\n";
            walk(i, depth + 1);
        }
    };
    walk(TVI_ROOT, 0);
    return out;
}

HTREEITEM nodeCaptioned(CItemTree* tree, const char* caption) {
    CTreeCtrl& t = tree->GetTreeCtrl();
    std::function<HTREEITEM(HTREEITEM)> walk = [&](HTREEITEM parent) -> HTREEITEM {
        for (HTREEITEM i = t.GetChildItem(parent); i; i = t.GetNextSiblingItem(i)) {
            if (kelmot::test::u8(t.GetItemText(i)) == caption) return i;
            if (HTREEITEM found = walk(i)) return found;
        }
        return nullptr;
    };
    return walk(TVI_ROOT);
}

// Selects the Data Navigator's folder of that caption, opened or closed first.
void selectFolder(CItemTree* tree, const char* caption, bool open) {
    HTREEITEM folder = nodeCaptioned(tree, caption);
    ASSERT_TRUE(folder) << caption;
    tree->GetTreeCtrl().Expand(folder, open ? TVE_EXPAND : TVE_COLLAPSE);
    tree->GetTreeCtrl().SelectItem(folder);
    pump();
}

// What the tree showed after a road is what a fresh fill of the layer shows.
void expectAsFilledAgain(DbManager* manager, ODBObject* layer, CItemTree* tree, const std::string& shown) {
    manager->setCurrentLocation(nullptr);
    manager->setCurrentLocation(layer);
    pump();
    EXPECT_EQ(shown, captions(tree));
}

// Neither is saved: the next road starts from the same files.
void closeUnsaved(std::initializer_list<CKelEdiXDoc*> documents) {
    for (CKelEdiXDoc* d : documents) {
        d->SetModifiedFlag(FALSE);
        d->OnCloseDocument();
        pump();
    }
}

// A service copied in one open database and pasted into another, by each road an author takes:
// the target layer's Data Navigator shows what the database holds (what a fresh fill of the
// layer shows), each pasted element once, without selecting the layer again; also where the
// layer inherits a request of the name of the one that comes along, so that the tree is filled
// again before the request's data and unit are announced.
TEST_F(PasteSeen, AServicePastedFromAnotherOpenDatabaseShowsOnceInTheDataNavigator) {
    using Go = void (*)(CKelEdiXDoc*, CItemTree*);
    struct Road {
        const char* what;
        Go go;
        uint32_t services;
    };
    static const Road roads[] = {
        {"Edit > Paste, the Data Navigator focused", [](CKelEdiXDoc* t, CItemTree*) { command(t, ID_EDIT_PASTE); }, 1},
        {"Ctrl+V on the open services folder", [](CKelEdiXDoc*, CItemTree* tree) {
             ASSERT_NO_FATAL_FAILURE(selectFolder(tree, "Diagnostic services", true));
             kelmot::test::pressKey(tree, Qt::Key_V, Qt::ControlModifier);
             pump();
         }, 1},
        {"Paste with the closed communications folder selected", [](CKelEdiXDoc* t, CItemTree* tree) {
             ASSERT_NO_FATAL_FAILURE(selectFolder(tree, "Diagnostic communications", false));
             command(t, ID_EDIT_PASTE);
         }, 1},
        {"Paste with the data dictionary selected", [](CKelEdiXDoc* t, CItemTree* tree) {
             HTREEITEM node = nodeCaptioned(tree, "Data dictionary specification");
             ASSERT_TRUE(node);
             tree->GetTreeCtrl().SelectItem(node);
             pump();
             command(t, ID_EDIT_PASTE);
         }, 1},
        {"Ctrl+V in the Category Navigator", [](CKelEdiXDoc* t, CItemTree*) {
             evFrame(t)->locationTree()->SetFocus();
             pump();
             kelmot::test::pressKey(evFrame(t)->locationTree(), Qt::Key_V, Qt::ControlModifier);
             pump();
         }, 1},
        {"Paste all", [](CKelEdiXDoc* t, CItemTree*) { command(t, ID_EDIT_PASTE_ALL); }, 1},
        {"the same copy pasted twice", [](CKelEdiXDoc* t, CItemTree*) {
             command(t, ID_EDIT_PASTE);
             command(t, ID_EDIT_PASTE);
         }, 2},
        {"Paste then Paste all", [](CKelEdiXDoc* t, CItemTree*) {
             command(t, ID_EDIT_PASTE);
             command(t, ID_EDIT_PASTE_ALL);
         }, 2},
    };
    ASSERT_TRUE(start());
    for (const bool withParent : {false, true})
    for (const Road& road : roads) {
        SCOPED_TRACE(std::string(road.what) + (withParent ? ", the request overriding the parent's" : ""));
        ASSERT_NO_FATAL_FAILURE(makeFiles(withParent));
        CKelEdiXDoc* source = open("db/source.qyd");
        ASSERT_TRUE(evFrame(source));
        DbManager* from = source->getDbManager();
        ODBObjectPtr layer = item(item(from->getDatabaseRoot().object(), "DiagLayerContainers").get(), "BaseVariants");
        from->setCurrentLocation(layer.get());
        from->selectElement(item(layer.get(), "DiagComms").get(), true);
        pump();
        evFrame(source)->itemTree()->SetFocus();
        command(source, ID_EDIT_COPY);
        ASSERT_EQ(cliptest::entriesOf(frame()->objectClipboard()), "S* RQ X U");

        // The source stays open beside the target.
        CKelEdiXDoc* target = open("db/target.qyd");
        ASSERT_TRUE(evFrame(target));
        ASSERT_EQ(app_->openDocuments().size(), 2u);
        DbManager* to = target->getDbManager();
        ODBObjectPtr tb = item(item(to->getDatabaseRoot().object(), "DiagLayerContainers").get(), "BaseVariants");
        to->setCurrentLocation(tb.get());
        pump();
        CItemTree* tree = evFrame(target)->itemTree();
        tree->SetFocus();
        pump();
        ASSERT_NO_FATAL_FAILURE(road.go(target, tree));
        pump();
        EXPECT_EQ(orvadb::getItemCount(tb.get(), memberOf(tb.get(), "DiagComms")), road.services);
        const std::string shown = captions(tree);
        EXPECT_NE(shown.find("    [00] S\n"), std::string::npos) << shown;
        expectAsFilledAgain(to, tb.get(), tree, shown);
        closeUnsaved({target, source});
    }
    frame()->SendMessage(WM_CLOSE);
    pump();
}

// The Data Navigator's items that show a service of that short name.
int servicesNamed(CItemTree* tree, const char16_t* name) {
    CTreeCtrl& t = tree->GetTreeCtrl();
    int n = 0;
    std::function<void(HTREEITEM)> walk = [&](HTREEITEM parent) {
        for (HTREEITEM i = t.GetChildItem(parent); i; i = t.GetNextSiblingItem(i)) {
            CItemInfo* info = tree->getItemInfo(i);
            if (info && info->object && info->object->isA(eOmxClass_DiagService) && info->object->getShortName() == name) ++n;
            walk(i);
        }
    };
    walk(TVI_ROOT);
    return n;
}

// The items of elements another layer gives (inherited, directly or from further up).
int inheritedNodes(CItemTree* tree) {
    CTreeCtrl& t = tree->GetTreeCtrl();
    int n = 0;
    std::function<void(HTREEITEM)> walk = [&](HTREEITEM parent) {
        for (HTREEITEM i = t.GetChildItem(parent); i; i = t.GetNextSiblingItem(i)) {
            CItemInfo* info = tree->getItemInfo(i);
            if (info && info->kind == 1 && (info->state == 2 || info->state == 4)) ++n;
            walk(i);
        }
    };
    walk(TVI_ROOT);
    return n;
}

ODBObjectPtr named(ODBObject* owner, const char* list, const char16_t* name) {
    return ODBObjectPtr(orvadb::findItem(owner, memberOf(owner, list), name));
}

// A service copied from one imported package and pasted into an ECU variant of another whose
// parent reference does not inherit a service of that name: the variant listed the base
// variant's service as not inherited, and the pasted one of that name takes its place. Each
// road shows the pasted service once, and the whole tree as a fresh fill of the variant shows it.
TEST_F(PasteSeen, AServicePastedWhereItsNameIsNotInheritedShowsOnceInTheDataNavigator) {
    const std::filesystem::path data = kelmot::test::testdataDir();
    const std::filesystem::path from = data / "odxtools/somersault.pdx", into = data / "odxtools/somersault_modified.pdx";
    if (data.empty() || !std::filesystem::exists(from) || !std::filesystem::exists(into)) GTEST_SKIP() << "somersault packages absent";
    using Go = void (*)(CKelEdiXDoc*, CItemTree*, const char16_t*);
    struct Road {
        const char* what;
        const char16_t* variant;
        const char16_t* service;
        bool hideInherited;
        Go go;
    };
    static const Road roads[] = {
        {"Ctrl+V on the services folder", u"somersault_lazy", u"set_operation_params", false,
         [](CKelEdiXDoc*, CItemTree* tree, const char16_t*) {
             ASSERT_NO_FATAL_FAILURE(selectFolder(tree, "Diagnostic services", true));
             kelmot::test::pressKey(tree, Qt::Key_V, Qt::ControlModifier);
         }},
        {"Edit > Paste on the service that is not inherited", u"somersault_young", u"do_backward_flips", false,
         [](CKelEdiXDoc* t, CItemTree* tree, const char16_t* service) {
             ASSERT_NO_FATAL_FAILURE(selectFolder(tree, "Diagnostic services", true));
             HTREEITEM node = nodeCaptioned(tree, ("[BB] " + kelmot::test::u8(CString(service)) + "  [somersault_base_variant]").c_str());
             ASSERT_TRUE(node);
             tree->GetTreeCtrl().SelectItem(node);
             pump();
             command(t, ID_EDIT_PASTE);
         }},
        {"Paste all with the communications folder closed", u"somersault_lazy", u"do_backward_flips", false,
         [](CKelEdiXDoc* t, CItemTree* tree, const char16_t*) {
             ASSERT_NO_FATAL_FAILURE(selectFolder(tree, "Diagnostic communications", false));
             command(t, ID_EDIT_PASTE_ALL);
         }},
        {"Paste all of a service that overrides one, its messages and data coming along", u"somersault_lazy", u"report_status", false,
         [](CKelEdiXDoc* t, CItemTree*, const char16_t*) { command(t, ID_EDIT_PASTE_ALL); }},
        {"Hide inherited data on, Ctrl+V", u"somersault_young", u"set_operation_params", true,
         [](CKelEdiXDoc*, CItemTree* tree, const char16_t*) { kelmot::test::pressKey(tree, Qt::Key_V, Qt::ControlModifier); }},
    };
    ASSERT_TRUE(start());
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        // Copied in the source's Data Navigator from its base variant.
        auto* source = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(CString::FromUtf8(from.string()), false));
        pump();
        ASSERT_TRUE(source && evFrame(source));
        DbManager* m = source->getDbManager();
        ODBObjectPtr container = item(m->getDatabaseRoot().object(), "DiagLayerContainers");
        ODBObjectPtr base = item(container.get(), "BaseVariants");
        m->setCurrentLocation(base.get());
        m->selectElement(named(base.get(), "DiagComms", road.service).get(), true);
        pump();
        evFrame(source)->itemTree()->SetFocus();
        kelmot::test::pressKey(evFrame(source)->itemTree(), Qt::Key_C, Qt::ControlModifier);
        pump();
        ASSERT_EQ(cliptest::name(frame()->objectClipboard().getItem(0)), kelmot::test::u8(CString(road.service)));

        // The target opened beside it; its variant chosen in the Category Navigator.
        auto* target = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(CString::FromUtf8(into.string()), false));
        pump();
        ASSERT_TRUE(target && evFrame(target));
        ASSERT_EQ(app_->openDocuments().size(), 2u);
        if (road.hideInherited) command(target, ID_HIDE_INHERITED_DATA);
        DbManager* to = target->getDbManager();
        ODBObjectPtr variant = named(item(to->getDatabaseRoot().object(), "DiagLayerContainers").get(), "EcuVariants", road.variant);
        ASSERT_TRUE(variant);
        CLocationTree* locations = evFrame(target)->locationTree();
        ASSERT_TRUE(locations->itemByObject.count(variant.get()));
        locations->GetTreeCtrl().SelectItem(locations->itemByObject[variant.get()]);
        pump();
        ASSERT_EQ(to->getCurrentDiagLayer().object(), variant.get());
        CItemTree* tree = evFrame(target)->itemTree();
        tree->SetFocus();
        pump();
        ASSERT_EQ(servicesNamed(tree, road.service), 1) << "the base variant's service, not inherited";
        ASSERT_NO_FATAL_FAILURE(road.go(target, tree, road.service));
        pump();
        ASSERT_TRUE(named(variant.get(), "DiagComms", road.service)) << "pasted into the variant";
        const std::string shown = captions(tree);
        EXPECT_EQ(servicesNamed(tree, road.service), 1) << shown;
        if (road.hideInherited) EXPECT_EQ(inheritedNodes(tree), 0) << shown;
        else EXPECT_GT(inheritedNodes(tree), 0) << shown;
        kelmot::test::captureWindow(evFrame(target), "clipboard_pasted_not_inherited.png");
        expectAsFilledAgain(to, variant.get(), tree, shown);
        closeUnsaved({target, source});
    }
    frame()->SendMessage(WM_CLOSE);
    pump();
}

// The number of comparams of each subset of a database, by name.
std::map<std::string, uint32_t> subsets(ODBObject* root) {
    std::map<std::string, uint32_t> out;
    const orvadb::MemberMeta* list = memberOf(root, "ComparamSubsets");
    for (uint32_t i = 0, n = orvadb::getItemCount(root, list); i < n; ++i) {
        ODBObject* s = orvadb::getItem(root, list, i);
        out[cliptest::name(s)] = orvadb::getItemCount(s, memberOf(s, "Comparams"));
    }
    return out;
}

// The documents that the links below o name (their DOCREF), each once.
std::set<std::string> documentsNamedBelow(ODBObject* o) {
    std::set<std::string> out;
    for (std::vector<ODBObject*> stack{o}; !stack.empty();) {
        ODBObject* x = stack.back();
        stack.pop_back();
        for (const ODBReferencePtr& r : orvadb::ownReferences(x))
            if (r->getKind() == ODBReference::OdxLink && !r->getDocRef().empty()) out.insert(kelmot::test::u8(CString(r->getDocRef())));
        for (uint32_t l = 0; l < x->getListCount(); ++l)
            for (uint32_t i = 0; i < x->getChildCount(l); ++i) stack.push_back(x->getChild(l, i));
    }
    return out;
}

// Selects the Category Navigator's node of those captions and gives it the focus.
void selectLocation(CKelEdiXDoc* t, std::vector<const char16_t*> captions) {
    CLocationTree* tree = dynamic_cast<CExpertViewFrame*>(t->getExpertViewFrame())->locationTree();
    CLocationTree::CaptionPath path;
    for (const char16_t* c : captions) path.push_back(CString(c));
    HTREEITEM node = tree->itemOfCaptions(path);
    ASSERT_TRUE(node) << kelmot::test::u8(CString(captions.back()));
    tree->GetTreeCtrl().SelectItem(node);
    pump();
    tree->SetFocus();
    pump();
}

void ctrlV(CWnd* w) {
    kelmot::test::pressKey(w, Qt::Key_V, Qt::ControlModifier);
    pump();
}

// The ODXLINK findings of F7 on the document.
std::vector<std::string> checkedLinks(CKelEdiXDoc* doc, COutputView* output) {
    output->clearChannel(kOutputConsistency, false);
    doc->OnCheckDatabase();
    output->flush();
    std::vector<std::string> links;
    if (COutputLineList* lines = output->getChannelLines(kOutputConsistency))
        for (const COutputLine* l : *lines)
            if (kelmot::test::u8(l->m_text).find("ODXLINK") != std::string::npos) links.push_back(kelmot::test::u8(l->m_text));
    return links;
}

// Every road of Paste and Paste all, from the Category Navigator's categories and nodes, the Data
// Navigator's element nodes and the ECU-View. Copied from somersault, its comparam spec or its
// container lands in a database made from the UDS_on_CAN template, whose ISO_15765_2 and
// ISO_15765_3 are other documents of those names: the clipboard's come along under free names,
// the pasted links follow them and the template's keep its own; F7 finds no link open and
// nothing is said. Where the target's documents are the clipboard's own, the links keep them. An element pasted where nothing takes it (a service on any category of an
// empty database) is left out with one word saying why, and nothing changes.
TEST_F(PasteSeen, EveryRoadOfAPasteBringsTheClipboardsDocumentsOrSaysWhyNot) {
    const std::filesystem::path data = kelmot::test::testdataDir();
    const std::filesystem::path somersault = data / "odxtools/somersault.pdx";
    const std::filesystem::path bin = kelmot::test::binaryDir() / "bin";
    if (data.empty() || !std::filesystem::exists(somersault)) GTEST_SKIP() << "somersault.pdx absent";
    if (!std::filesystem::exists(bin / "templates/odx/UDS_on_CAN")) GTEST_SKIP() << "no protocol templates";
    enum class Copied { Spec, Container, Service, Request, Dop };
    enum class Into { Template, TemplateWithEcu, Somersault, Empty, EmptyContainer };
    struct Road {
        std::string what;
        Copied copied;
        Into into;
        std::function<void(CKelEdiXDoc*)> go;
        const char* said;   // null: nothing; else what the one message box says
    };
    // Ctrl+V or Paste all on the Category Navigator's node of those captions.
    auto onNode = [](std::vector<const char16_t*> captions, bool all) {
        return [captions, all](CKelEdiXDoc* t) {
            ASSERT_NO_FATAL_FAILURE(selectLocation(t, captions));
            if (all) command(t, ID_EDIT_PASTE_ALL);
            else ctrlV(evFrame(t)->locationTree());
        };
    };
    auto onCategory = [&onNode](const char16_t* category, bool all) { return onNode({u"ODX", category}, all); };
    std::vector<Road> roads = {
        {"the spec, Ctrl+V on its category", Copied::Spec, Into::Template, onCategory(u"Communication Parameter Specifications", false), nullptr},
        {"the spec, Paste all on its category", Copied::Spec, Into::Template, onCategory(u"Communication Parameter Specifications", true), nullptr},
        {"the spec, Ctrl+V on the template's container", Copied::Spec, Into::Template,
         onNode({u"ODX", u"Diagnostic Layer Containers", u"UDS_on_CAN"}, false), nullptr},
        {"the spec, Ctrl+V on a service of the Data Navigator", Copied::Spec, Into::Template,
         [](CKelEdiXDoc* t) {
             DbManager* m = t->getDbManager();
             ODBObjectPtr protocol = item(item(m->getDatabaseRoot().object(), "DiagLayerContainers").get(), "Protocols");
             m->setCurrentLocation(protocol.get());
             m->selectElement(item(protocol.get(), "DiagComms").get(), true);
             pump();
             evFrame(t)->itemTree()->SetFocus();
             pump();
             ctrlV(evFrame(t)->itemTree());
         }, nullptr},
        {"the spec, Ctrl+V in the parameter grid of a request's page", Copied::Spec, Into::Template,
         [](CKelEdiXDoc* t) {
             DbManager* m = t->getDbManager();
             ODBObjectPtr protocol = item(item(m->getDatabaseRoot().object(), "DiagLayerContainers").get(), "Protocols");
             m->setCurrentLocation(protocol.get());
             m->selectElement(item(protocol.get(), "Requests").get(), true);
             pump(5);
             auto* requestPage = dynamic_cast<CRequestDialog*>(page(t));
             ASSERT_TRUE(requestPage);
             CEditListControl* list = &requestPage->grid();
             list->SetFocus();
             pump();
             ctrlV(list);
         }, nullptr},
        {"the spec, Ctrl+V in the ECU-View", Copied::Spec, Into::TemplateWithEcu,
         [](CKelEdiXDoc* t) {
             auto* ecu = dynamic_cast<CEcuViewChildFrame*>(t->getEcuViewFrame());
             ASSERT_TRUE(ecu);
             ecu->tree()->SetFocus();
             pump();
             ctrlV(ecu->tree());
         }, nullptr},
        {"the spec, Ctrl+V on its category where its own documents are", Copied::Spec, Into::Somersault,
         onCategory(u"Communication Parameter Specifications", false), nullptr},
        {"the container, Ctrl+V on its category", Copied::Container, Into::Template, onCategory(u"Diagnostic Layer Containers", false), nullptr},
        {"the container, Paste all on its category", Copied::Container, Into::Template, onCategory(u"Diagnostic Layer Containers", true), nullptr},
        {"a request, Ctrl+V on a container without layers", Copied::Request, Into::EmptyContainer,
         onNode({u"ODX", u"Diagnostic Layer Containers", u"C"}, false), "was not pasted: the DiagLayerContainer \"C\" holds no DiagLayer."},
        {"a DOP, Ctrl+V on the comparam subsets", Copied::Dop, Into::Empty, onCategory(u"Communication Parameter Subsets", false),
         "was not pasted: it goes into a DiagDataDictionarySpec, a ConfigDataDictionarySpec or a ComparamSubset, and the database "
         "holds none. Make one first, then paste again."},
        // Where layers are, choosing one helps.
        {"a service, Ctrl+V on the Flash category of a database with layers", Copied::Service, Into::Template,
         onCategory(u"Flash", false), "was not pasted: it goes into a DiagLayer, and none is chosen. Choose one, then paste again."},
    };
    for (const char16_t* category : {u"Communication Parameter Specifications", u"Communication Parameter Subsets",
                                     u"Diagnostic Layer Containers", u"ECU Configurations", u"Function Dictionaries",
                                     u"Vehicle Information Specifications", u"Flash", u"Multiple ECU Job Specifications"})
        for (const bool all : {false, true})
            roads.push_back({std::string("a service, ") + (all ? "Paste all" : "Ctrl+V") + " on the " +
                                 kelmot::test::u8(CString(category)) + " of an empty database",
                             Copied::Service, Into::Empty, onCategory(category, all),
                             "was not pasted: it goes into a DiagLayer, and the database holds none. Make one first, then paste again."});

    ::setenv("BRAMKIT_INSTALLATION_PATH", bin.c_str(), 1);
    ASSERT_TRUE(start());
    setForceProject(0);
    setShowSwitchDlgAlways(0);
    QDir().mkpath(path("db"));
    createFromTemplate(path("db/template.qyd"), u"UDS_on_CAN");
    ASSERT_EQ(app_->openDocuments().size(), 1u);
    CKelEdiXDoc* made = app_->openDocuments()[0];
    const std::map<std::string, uint32_t> templateSubsets = subsets(made->getDbManager()->getDatabaseRoot().object());
    ASSERT_EQ(templateSubsets.count("ISO_15765_2"), 1u);
    save(made);
    made->OnCloseDocument();
    pump();
    makeDatabase(path("db/empty.qyd"), {});
    makeDatabase(path("db/container.qyd"), {u"C"});
    {
        ODB* db = createKelmotDb(MString(cs(path("db/somersault.qyd")).GetString()).c_str());
        ASSERT_TRUE(db && kelmot::test::importTestFile(db, "odxtools/somersault.pdx"));
        OmxKelmotDbPtr(db->getRoot())->setConsistencyState(0);
        ASSERT_TRUE(db->write());
        db->release();
    }

    auto* source = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(CString::FromUtf8(somersault.string()), false));
    pump();
    ASSERT_TRUE(source && evFrame(source));
    DbManager* from = source->getDbManager();
    ODBObject* sourceRoot = from->getDatabaseRoot().object();
    const std::map<std::string, uint32_t> sourceSubsets = subsets(sourceRoot);
    ODBObjectPtr sourceContainer = item(sourceRoot, "DiagLayerContainers");
    ODBObjectPtr sourceSpec(orvadb::findItem(sourceRoot, memberOf(sourceRoot, "ComparamSpecs"), u"ISO_15765_3_on_ISO_15765_2"));
    ASSERT_TRUE(sourceContainer && sourceSpec);
    ODBObjectPtr base = item(sourceContainer.get(), "BaseVariants");
    ODBObjectPtr dictionary(orvadb::getChildObject(base.get(), memberOf(base.get(), "DiagDataDictionarySpec")));
    int n = 0;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        // Copied as the author does: the spec or container in the Category Navigator, an element
        // of the base variant in the Data Navigator.
        if (road.copied == Copied::Spec || road.copied == Copied::Container) {
            ASSERT_TRUE(evFrame(source)->locationTree()->selectByPath(
                CString((road.copied == Copied::Spec ? sourceSpec : sourceContainer)->getPath()), false));
            pump();
            evFrame(source)->locationTree()->SetFocus();
        } else {
            from->setCurrentLocation(base.get());
            from->selectElement(road.copied == Copied::Service   ? item(base.get(), "DiagComms").get()
                                : road.copied == Copied::Request ? item(base.get(), "Requests").get()
                                                                 : item(dictionary.get(), "DataObjectProps").get(),
                                true);
            pump();
            evFrame(source)->itemTree()->SetFocus();
        }
        pump();
        command(source, ID_EDIT_COPY);
        ASSERT_GT(frame()->objectClipboard().getCount(), 0);

        const std::string name = "db/target" + std::to_string(++n) + ".qyd";
        const QString file = path(name.c_str());
        const char* made = road.into == Into::Empty            ? "db/empty.qyd"
                           : road.into == Into::EmptyContainer ? "db/container.qyd"
                           : road.into == Into::Somersault     ? "db/somersault.qyd"
                                                               : "db/template.qyd";
        ASSERT_TRUE(QFile::copy(path(made), file));
        CKelEdiXDoc* target = nullptr;
        if (road.into == Into::TemplateWithEcu) {
            changeDatabase(file, [](OmxKelmotDbPtr& root) {
                OmxDiagLayerContainerPtr container = root->getDiagLayerContainers(0);
                OmxBaseVariantPtr base = container->appendBaseVariants();
                base->setShortName(u"BV");
                base->appendParentRefs(eOmxClass_ProtocolParentRef)->setTargetTarget(container->getProtocols(0).get());
            });
            target = openInEcuView(file);
        } else {
            target = open(name.c_str());
        }
        ASSERT_TRUE(target);
        DbManager* to = target->getDbManager();
        ODBObject* root = to->getDatabaseRoot().object();
        const uint32_t undoSteps = to->getDatabase()->getUndoCount();
        {
            kelmot::test::PromptScript script;
            if (road.said) script.messageBox(u"was not pasted", IDOK);
            ASSERT_NO_FATAL_FAILURE(road.go(target));
            pump();
            EXPECT_EQ(script.remaining(), 0u) << "the word that the paste left something out";
            if (road.said) {
                ASSERT_EQ(script.log().size(), 1u);
                EXPECT_NE(kelmot::test::u8(script.log().front()).find(road.said), std::string::npos)
                    << kelmot::test::u8(script.log().front());
            }
        }
        if (road.said) {
            to->getDatabase()->commit(true);
            EXPECT_EQ(to->getDatabase()->getUndoCount(), undoSteps) << "nothing pasted";
            closeUnsaved({target});
            continue;
        }
        if (road.into == Into::Somersault) {
            // The same documents: the pasted spec, beside its original, keeps naming them.
            EXPECT_EQ(subsets(root), sourceSubsets);
            ODBObjectPtr pasted(orvadb::findItem(root, memberOf(root, "ComparamSpecs"), u"ISO_15765_3_on_ISO_15765_2_1"));
            ASSERT_TRUE(pasted);
            const std::set<std::string> named = documentsNamedBelow(pasted.get());
            EXPECT_TRUE(named.count("ISO_15765_2") && !named.count("ISO_15765_2_1"));
        } else {
            // The template's documents as they were; somersault's beside them, under free names
            // where the template's bear theirs.
            std::map<std::string, uint32_t> expected = templateSubsets;
            for (const auto& [subset, comparams] : sourceSubsets)
                expected[templateSubsets.count(subset) ? subset + "_1" : subset] = comparams;
            EXPECT_EQ(subsets(root), expected);
            ODBObjectPtr pasted(road.copied == Copied::Spec
                                    ? orvadb::findItem(root, memberOf(root, "ComparamSpecs"), u"ISO_15765_3_on_ISO_15765_2")
                                    : orvadb::findItem(root, memberOf(root, "DiagLayerContainers"), u"somersault"));
            ASSERT_TRUE(pasted);
            const std::set<std::string> named = documentsNamedBelow(pasted.get());
            EXPECT_TRUE(named.count("ISO_15765_2_1")) << "the pasted links follow the clipboard's document";
            EXPECT_FALSE(named.count("ISO_15765_2") || named.count("ISO_15765_3"));
            ODBObjectPtr own(orvadb::findItem(root, memberOf(root, "ComparamSpecs"), u"UDS_on_CAN_CPS"));
            ASSERT_TRUE(own);
            EXPECT_EQ(documentsNamedBelow(own.get()), (std::set<std::string>{"ISO_15765_2", "ISO_15765_3"}));
        }
        EXPECT_EQ(checkedLinks(target, frame()->outputBar().getView()), std::vector<std::string>{});
        closeUnsaved({target});
    }
    closeUnsaved({source});
    frame()->SendMessage(WM_CLOSE);
    pump();
}

}  // namespace
}  // namespace shelltest
