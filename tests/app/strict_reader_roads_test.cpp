// What F7 passes, a strict ODX reader loads: every road by which an author makes data (New data in
// both views, the wizards, New container and layer, copy and paste) with its defaults, then F7, the
// export as ODX and as PDX, and each export loaded by the strict reader odxtools.
#include "tests/app/new_element_roads.h"
#include "tests/app/strict_reader_exports.h"

#include "dialogs/admin/ABlockDialog.h"
#include "dialogs/dataobjects/EnvDataPages.h"
#include "dialogs/dataobjects/StructureDialog.h"
#include "dialogs/dataobjects/resources/dop_resource.h"
#include "dialogs/services/LibraryDialog.h"
#include "dialogs/services/SingleECUJobDialog.h"
#include "dialogs/services/resources/job_resource.h"
#include "document/resources/commands.h"
#include "ecuview/pages/EcuViewEnvDataPages.h"
#include "panels/ParamListDialogs.h"
#include "ecuview/resources/resource.h"
#include "expertview/ExpertViewDialogs.h"
#include "navigators/LocationDialogs.h"
#include "panels/NameEntryDialogs.h"
#include "panels/resources/panel_resource.h"
#include "platform/mfc/afxprompt.h"
#include "platform/orvadb/odx/pdx_archive.h"
#include "tests/support/strict_reader.h"
#include "tests/support/test_paths.h"

namespace strict_reader {
namespace {

using namespace newroads;
namespace fs = std::filesystem;

class StrictReaderRoads : public NewElements {
protected:
    odxtest::ScratchDir scratch;
    std::vector<Judged> judged;
    std::vector<std::string> prompts;   // asked by a road and answered as the hidden mode answers

    void SetUp() override {
        if (const std::string missing = kelmot::test::strictReaderMissing(); !missing.empty()) GTEST_SKIP() << missing;
        NewElements::SetUp();
        // The protocol's comparams: what F7 requires of it, so that each road starts clean.
        OmxComparamSpecPtr spec = manager->getDatabaseRoot()->appendComparamSpecs();
        spec->setShortName(u"CPS");
        OmxProtocolPtr(manager->getDatabaseRoot()->getDiagLayerContainers(0)->getProtocols(0))->setComparamSpecRefTarget(spec.object());
        manager->getDatabase()->commit(true);
        manager->getDatabase()->setUndoRecording(true);
        // New containers and layers keep the names and the kinds they are offered.
        locationDialogs().editSnLnDesc = [](ODBObject*, const CString&, int, DbManager*, CWnd*) -> INT_PTR { return IDOK; };
        locationDialogs().editLayer = [](ODBObject*, DbManager*, bool, CWnd*) -> INT_PTR { return IDOK; };
        expertViewDialogs().editMultipleEcuJobSpec = [](OmxMultipleEcuJobSpecPtr, DbManager*, CWnd*) -> INT_PTR { return IDOK; };
        expertViewDialogs().preselectLocation = [this](DbManager*, DbObjectClass kind, const CString&, CWnd*,
                                                       DbObjectClass& chosenKind, OmxDiagLayerContainerPtr& chosen) -> INT_PTR {
            chosenKind = kind ? kind : eOmxClass_EcuSharedData;
            chosen = manager->getDatabaseRoot()->getDiagLayerContainers(0);
            return IDOK;
        };
    }
    void TearDown() override {
        AfxSetUnexpectedPromptHandler([](const AfxPromptRequest& r) {
            ADD_FAILURE() << "unexpected prompt: " << kelmot::test::utf8(r.text.IsEmpty() ? r.className : r.text);
        });
        if (!manager) return;
        locationDialogs() = LocationDialogs();
        expertViewDialogs() = ExpertViewDialogs();
        NewElements::TearDown();
    }

    ODB* db() const { return manager->getDatabase(); }

    // A road that asks is answered as the hidden mode answers; what it asked is noted.
    void answerAsHidden() {
        AfxSetUnexpectedPromptHandler([this](const AfxPromptRequest& r) {
            prompts.push_back(orvadb::toUtf8(MString((r.text.IsEmpty() ? r.className : r.text).GetString())));
        });
    }
    // What a wizard made at the base variant, selected in the Data Navigator: its page shows.
    ODBObjectPtr selected(const ODBObjectPtr& made) {
        if (!made) return made;
        atBase();
        manager->selectElement(made.get(), true);
        pump(5);
        return made;
    }
    ODBObjectPtr wizardMade(UINT id, const char16_t* name) {
        runWizard(id, name);
        return selected(ODBObjectPtr(manager->getCurrentElement(), false));
    }
    CEcuViewChildFrame* ecuViewAtBase() {
        manager->setCurrentLocation(base.get());
        doc->openEcuViewFrame(false);
        pump();
        return dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame());
    }
    // The ECU-View's S wizard, and the page of the service it made.
    CEcuViewDiagServiceDialog* ecuServicePageOfNew(const char16_t* name) {
        CEcuViewChildFrame* f = ecuViewAtBase();
        if (!reached(f, "the ECU-View")) return nullptr;
        {
            PromptScript script;
            script.dialog(IDD_PELLACOR_WIZARD, finishNamed(name));
            command(f, kelmot::ev::ID_NEW_SERVICE);
            pump(5);
        }
        OmxDiagServicePtr service(base->findDiagComms(name));
        if (!reached(service, "the service")) return nullptr;
        HTREEITEM item = ecuItemOf(f, service.object());
        if (!reached(item, "its item")) return nullptr;
        f->tree()->GetTreeCtrl().SelectItem(item);
        pump(5);
        return findChild<CEcuViewDiagServiceDialog>(f);
    }
    // A DOP by the D wizard at the base variant, of the category chosen on its page.
    void newDopOfCategory(int category);
    void closeEcuView() {
        if (CEcuViewChildFrame* ev = dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame())) {
            ev->SendMessage(WM_CLOSE);
            pump();
        }
    }

    // Every object below the root by its class and short name: what a road must leave as it found.
    static void describe(ODBObject* o, std::string& out) {
        out += std::to_string(o->getClassId()) + ":" + orvadb::toUtf8(o->getShortName()) + " ";
        for (uint32_t list = 0; list < o->getListCount(); ++list)
            for (uint32_t i = 0; i < o->getChildCount(list); ++i) describe(ODBObjectPtr(o->getChild(list, i)).get(), out);
    }
    std::string content() const {
        std::string out;
        describe(manager->getDatabaseRoot().object(), out);
        return out;
    }
    // The location the Category Navigator shows.
    ODBObjectPtr shownLocation() const {
        const CItemInfo* r = evFrame()->locationTree()->getSelectedRecord();
        return r ? ODBObjectPtr(r->object) : ODBObjectPtr();
    }
    // The classes of the Data Navigator's categories, each once, in the tree's order.
    std::vector<DbObjectClass> categoriesShown() {
        CItemTree* items = evFrame()->itemTree();
        CTreeCtrl& tree = items->GetTreeCtrl();
        std::vector<DbObjectClass> out;
        std::function<void(HTREEITEM)> walk = [&](HTREEITEM parent) {
            for (HTREEITEM i = tree.GetChildItem(parent); i; i = tree.GetNextSiblingItem(i)) {
                const CItemInfo* r = items->getItemInfo(i);
                if (r && (r->flags & CItemInfo::kCategory) && r->childClassId &&
                    std::find(out.begin(), out.end(), r->childClassId) == out.end())
                    out.push_back(r->childClassId);
                walk(i);
            }
        };
        walk(TVI_ROOT);
        return out;
    }

    // One road: made, checked, exported, and taken back so that the next starts where this one did.
    // A road that should make something and made nothing is a failure of its own.
    void judge(const std::string& road, const std::function<void()>& make, bool makes = true) {
        SCOPED_TRACE(road);
        ODB* d = db();
        d->commit(true);
        pump();
        const uint32_t steps = d->getUndoCount();
        const std::string before = content();
        prompts.clear();
        make();
        d->commit(true);
        pump();
        if (makes) EXPECT_NE(content(), before) << "nothing was made";
        std::string asked;
        for (const std::string& p : prompts) asked += (asked.empty() ? " (asked, answered as hidden: " : "; ") + p;
        if (!asked.empty()) asked += ")";
        const fs::path folder = scratch / ("road_" + std::to_string(judged.size()));
        judged.push_back(checkAndExport(d, road + asked, folder));
        // Taken back: the export's catalog and what the road made.
        for (int guard = 0; d->getUndoCount() > steps && guard < 1000; ++guard) d->undo();
        d->commit(true);
        manager->setCurrentLocation(base.get());
        pump();
        ASSERT_EQ(content(), before) << "the road was not taken back";
    }
};

// A DOP by the D wizard, the category chosen on its page and everything else left as offered.
std::function<int(CDialog&)> dopOfCategory(int category) {
    return [category](CDialog& d) {
        auto& w = dynamic_cast<CWizardDOP&>(d);
        w.SetDlgItemText(IDC_PELLACOR_SHORTNAME, u"DOP_D");
        for (int i = 0; i < w.m_category.GetCount(); ++i)
            if (static_cast<int>(w.m_category.GetItemData(i)) == category) w.m_category.SetCurSel(i);
        w.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PELLACOR_CATEGORY, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(w.m_category.GetSafeHwnd()));
        w.SendMessage(WM_COMMAND, ID_WIZNEXT, 0);
        w.SendMessage(WM_COMMAND, ID_WIZFINISH, 0);
        return static_cast<int>(ID_WIZFINISH);
    };
}

void StrictReaderRoads::newDopOfCategory(int category) {
    atBase();
    PromptScript script;
    script.dialog(IDD_PELLACOR_WIZARD, dopOfCategory(category));
    command(evFrame(), kelmot::ev::ID_NEW_DOP);
    pump();
    EXPECT_EQ(script.remaining(), 0u);
}

TEST_F(StrictReaderRoads, WhereverF7FindsNoErrorTheStrictReaderLoadsTheExport) {
    CExpertViewFrame* f = evFrame();
    // A road that asks is answered as the hidden mode answers; what it asked is noted.
    AfxSetUnexpectedPromptHandler([this](const AfxPromptRequest& r) {
        prompts.push_back(orvadb::toUtf8(MString((r.text.IsEmpty() ? r.className : r.text).GetString())));
    });
    judge("the base variant below its protocol, as made", [] {}, false);
    // Where the start is not clean, no road is judged.
    ASSERT_EQ(judged[0].errors, "");
    for (const DataRoad& road : dataRoads()) judge(road.name, road.make);
    for (uint32_t i = 0; i < getEnumCount(eOmxCompuCategory()); ++i) {
        const int category = getEnumValueByIndex(eOmxCompuCategory(), i);
        judge("the D wizard, category " + orvadb::toUtf8(getEnumStringByValue(static_cast<eOmxCompuCategory>(category))),
              [this, category] { newDopOfCategory(category); });
    }
    const struct {
        const char* name;
        UINT id;
        const char16_t* shortName;
    } wizards[] = {
        {"the request wizard (Rq)", kelmot::ev::ID_NEW_REQUEST, u"RQ_New"},
        {"the response wizard (Rs)", kelmot::ev::ID_NEW_RESPONSE, u"RS_New"},
        {"the service wizard (S)", kelmot::ev::ID_NEW_SERVICE, u"S_New"},
        {"the base variant wizard (BV)", kelmot::ev::ID_INSERT_BASE_VARIANT, u"BV_New"},
        {"the ECU variant wizard (EV)", kelmot::ev::ID_INSERT_ECU_VARIANT, u"EV_New"},
        {"the vehicle information wizard", kelmot::ev::ID_INSERT_VEHICLE_INFO_SPEC, u"VIS_New"},
    };
    for (const auto& w : wizards) judge(w.name, [this, &w] { runWizard(w.id, w.shortName); });
    const struct {
        const char* name;
        UINT id;
    } containers[] = {
        {"New comparam spec", 33233},  {"New comparam subset", 33510}, {"New layer container", 33221},
        {"New ECU configuration", 33515}, {"New function dictionary", 33523}, {"New flash spec", 33215},
        {"New vehicle info spec", 33212}, {"New multiple-ECU-job spec", 33230},
        {"New layer (the kind chosen)", 32779}, {"New protocol", 33242}, {"New functional group", 33246},
        {"New ECU shared data", 33241}, {"New base variant", 33244}, {"New ECU variant", 33245},
    };
    for (const auto& c : containers)
        judge(c.name, [this, f, &c] {
            atBase();
            command(f, c.id);
            pump();
        });

    for (const ElementRoad& road : elementRoads()) judge(road.name, [&road] { road.make(); });

    // The copy wizards and the paste, each of an element made by a road before it.
    struct Source {
        const char* name;
        std::function<ODBObjectPtr()> make;
    };
    auto byWizard = [this](UINT id, const char16_t* name) {
        return [this, id, name] {
            runWizard(id, name);
            return ODBObjectPtr(manager->getCurrentElement(), false);
        };
    };
    std::vector<Source> sources = {
        {"a service of the S wizard", byWizard(kelmot::ev::ID_NEW_SERVICE, u"S_Source")},
        {"a request of the Rq wizard", byWizard(kelmot::ev::ID_NEW_REQUEST, u"RQ_Source")},
        {"a response of the Rs wizard", byWizard(kelmot::ev::ID_NEW_RESPONSE, u"RS_Source")},
    };
    const std::vector<DataRoad> data = dataRoads();
    for (const DataRoad& road : data)
        sources.push_back({road.name, [this, &road] {
                               road.make();
                               return lastOf(dictionary(), road.list);
                           }});
    // The made element current in the Data Navigator, as the author selects it.
    auto select = [this](const ODBObjectPtr& made) {
        ASSERT_TRUE(made) << "nothing was made";
        atBase();
        manager->selectElement(made.get(), true);
        pump(5);
        evFrame()->itemTree()->SetFocus();
        pump();
    };
    for (const Source& source : sources)
        for (UINT paste : {ID_EDIT_PASTE, ID_EDIT_PASTE_ALL})
            judge(std::string(paste == ID_EDIT_PASTE ? "Paste" : "Paste all") + " beside its original: " + source.name,
                  [this, &source, select, paste] {
                      select(source.make());
                      command(evFrame(), ID_EDIT_COPY);
                      pump();
                      atBase();
                      evFrame()->itemTree()->SetFocus();
                      pump();
                      command(evFrame(), paste);
                      pump();
                  });
    const struct {
        const char* name;
        UINT id;
        size_t source;
    } copies[] = {
        {"the copy-service wizard", kelmot::ev::ID_COPY_SERVICE, 0},
        {"the copy-service-and-request wizard", kelmot::ev::ID_COPY_SERVICE_AND_REQUEST, 0},
        {"the copy-request wizard", kelmot::ev::ID_COPY_REQUEST, 1},
        {"the copy-response wizard", kelmot::ev::ID_COPY_RESPONSE, 2},
        {"the copy-DOP wizard", kelmot::ev::ID_COPY_DOP, 3},
        {"the copy-unit wizard", kelmot::ev::ID_COPY_UNIT, 5},
    };
    for (const auto& c : copies)
        judge(c.name, [this, &c, &sources, select] {
            select(sources[c.source].make());
            PromptScript script;
            script.dialog(IDD_PELLACOR_WIZARD, finishNamed(u"Copied"));
            command(evFrame(), c.id);
            pump();
            EXPECT_EQ(script.remaining(), 0u);
        });
    judge("the ECU variant from an existing one", [this] {
        runWizard(kelmot::ev::ID_INSERT_ECU_VARIANT, u"EV_Existing");
        PromptScript script;
        script.dialog(IDD_PELLACOR_WIZARD, finishNamed(u"EV_FromExisting"));
        command(evFrame(), kelmot::ev::ID_ECU_VARIANT_FROM_EXISTING);
        pump();
        EXPECT_EQ(script.remaining(), 0u);
    });

    // The ECU-View's New on every item of its tree where it is enabled, and its own New commands
    // at the base variant; a wizard that opens is named and finished.
    auto ecuView = [this]() -> CEcuViewChildFrame* {
        manager->setCurrentLocation(base.get());
        doc->openEcuViewFrame(false);
        pump();
        return dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame());
    };
    auto ecuNew = [this, ecuView](const CString& path, UINT id) {
        CEcuViewChildFrame* ev = ecuView();
        ASSERT_NE(ev, nullptr);
        HTREEITEM item = ecuItem(ev, path);
        ASSERT_NE(item, nullptr) << u8(path);
        ev->tree()->GetTreeCtrl().SelectItem(item);
        pump(5);
        {
            PromptScript script;
            script.dialog(IDD_PELLACOR_WIZARD, finishNamed(u"ECU_VIEW_NEW"));
            command(ev, id);
            pump(5);
            AfxPromptScriptClear();   // a New that opens no wizard
        }
        if (CEcuViewChildFrame* still = dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame())) {
            still->SendMessage(WM_CLOSE);
            pump();
        }
    };
    std::vector<CString> ecuPaths;
    {
        CEcuViewChildFrame* ev = ecuView();
        ASSERT_NE(ev, nullptr);
        CTreeCtrl& tree = ev->tree()->GetTreeCtrl();
        std::function<void(HTREEITEM)> walk = [&](HTREEITEM parent) {
            for (HTREEITEM i = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i)) {
                tree.SelectItem(i);
                pump();
                if (commandState(ev, ID_NEW_DATA) == 1) ecuPaths.push_back(ev->tree()->getItemPathText(i));
                walk(i);
            }
        };
        walk(nullptr);
        ev->SendMessage(WM_CLOSE);
        pump();
    }
    EXPECT_FALSE(ecuPaths.empty());
    for (const CString& path : ecuPaths)
        judge("the ECU-View's New at " + u8(path), [&ecuNew, &path] { ecuNew(path, ID_NEW_DATA); }, false);
    const struct {
        const char* name;
        UINT id;
    } ecuCommands[] = {
        {"the ECU-View's New service", kelmot::ev::ID_NEW_SERVICE},
        {"the ECU-View's New DTC object", kelmot::ecu::ID_NEW_DTC_OBJECT},
        {"the ECU-View's New error memory", kelmot::ev::ID_NEW_ERROR_MEMORY},
        {"the ECU-View's New environment data description", kelmot::ecu::ID_NEW_ENV_DATA_DESC},
        {"the ECU-View's Insert ECU variant", kelmot::ev::ID_INSERT_ECU_VARIANT},
    };
    for (const auto& c : ecuCommands) judge(c.name, [&ecuNew, &c] { ecuNew(u"BV (SN!)", c.id); });

    // New data on every category the Data Navigator shows: at the base variant, at the protocol,
    // and in each new container.
    struct Location {
        std::string name;
        std::function<void()> go;
    };
    std::vector<Location> locations = {
        {"the base variant", [this] { atBase(); }},
        {"the protocol", [this] {
             ASSERT_TRUE(evFrame()->locationTree()->selectByPath(
                 CString(manager->getDatabaseRoot()->getDiagLayerContainers(0)->getProtocols(0)->getPath()), false));
             pump();
         }},
    };
    for (const auto& c : containers)
        if (c.id != 32779 && c.id != 33242 && c.id != 33244)
            locations.push_back({std::string("the new ") + (c.name + 4), [this, f, &c] {
                                     atBase();
                                     command(f, c.id);
                                     pump();
                                     if (ODBObjectPtr shown = shownLocation()) manager->gotoLocation(shown.get());
                                     pump();
                                 }});
    for (const Location& at : locations) {
        std::vector<DbObjectClass> classes;
        judge(at.name + ", as made", [&] {
            at.go();
            classes = categoriesShown();
        }, at.name != "the base variant" && at.name != "the protocol");
        for (DbObjectClass cls : classes) {
            const orvadb::ClassMeta* meta = orvadb::classMeta(cls);
            // A category whose New asks for a choice, or only opens its folder, makes nothing.
            judge("New data at " + at.name + " on the category " + (meta ? meta->name : std::to_string(cls)), [&] {
                at.go();
                newDataOn(cls);
            }, false);
        }
    }

    // A paste of each kind of location, copied and pasted in the Category Navigator.
    locations.push_back({"the layer container", [this] {
                             ASSERT_TRUE(evFrame()->locationTree()->selectByPath(
                                 CString(manager->getDatabaseRoot()->getDiagLayerContainers(0)->getPath()), false));
                             pump();
                         }});
    locations.push_back({"the comparam spec", [this] {
                             ASSERT_TRUE(evFrame()->locationTree()->selectByPath(
                                 CString(manager->getDatabaseRoot()->getComparamSpecs(0)->getPath()), false));
                             pump();
                         }});
    for (const Location& at : locations)
        judge("Paste in the Category Navigator of " + at.name, [this, &at] {
            at.go();
            evFrame()->locationTree()->SetFocus();
            pump();
            command(evFrame(), ID_EDIT_COPY);
            pump();
            evFrame()->locationTree()->SetFocus();
            command(evFrame(), ID_EDIT_PASTE);
            pump();
        });
    judge("the PDX wizard", [this, f] {
        atBase();
        PromptScript script;
        script.dialog(IDD_PELLACOR_PDX_WIZARD, [](CDialog& d) {
            d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, u"PDX_Wizard");
            d.SendMessage(WM_COMMAND, ID_WIZNEXT, 0);
            d.SendMessage(WM_COMMAND, IDC_PELLACOR_ADD_ABLOCK, 0);
            d.SendMessage(WM_COMMAND, ID_WIZFINISH, 0);
            return static_cast<int>(ID_WIZFINISH);
        });
        command(f, kelmot::ev::ID_NEW_PDX_WITH_WIZARD);
        pump();
        EXPECT_EQ(script.remaining(), 0u);
    });
    judge("the PDX catalog of all data", [this, f] {
        atBase();
        command(f, kelmot::ev::ID_CREATE_PDX_OF_ALL_DATA);
        pump();
    });

    expectCleanMeansLoaded(judged, scratch / "reader");
    expectCleanMeansDecoded(judged);
}

// A catalog as the author makes one: the PDX wizard finished, or New PDX with a name; an A-block by
// New data on its A-blocks; and FILE rows by New in the A-block page's Files grid, each Content
// typed. Where F7 finds no error, the catalog's package loads; the layers' document alone lacks
// the comparam spec of its protocol, which F7 names.
TEST_F(StrictReaderRoads, WhereverF7FindsNoErrorTheStrictReaderLoadsTheCatalogsPackage) {
    AfxSetUnexpectedPromptHandler([this](const AfxPromptRequest& r) {
        prompts.push_back(orvadb::toUtf8(MString((r.text.IsEmpty() ? r.className : r.text).GetString())));
    });
    judge("the base variant below its protocol, as made", [] {}, false);
    ASSERT_EQ(judged[0].errors, "");
    OmxKelmotDbPtr root = manager->getDatabaseRoot();
    const struct {
        const char* name;
        std::function<void()> make;
    } catalogs[] = {
        {"the PDX wizard", [this] {
             atBase();
             PromptScript script;
             script.dialog(IDD_PELLACOR_PDX_WIZARD, [](CDialog& d) {
                 d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, u"PDX_Wizard");
                 d.SendMessage(WM_COMMAND, ID_WIZFINISH, 0);
                 return static_cast<int>(ID_WIZFINISH);
             });
             command(evFrame(), kelmot::ev::ID_NEW_PDX_WITH_WIZARD);
             pump();
             EXPECT_EQ(script.remaining(), 0u);
         }},
        {"New PDX", [this] {
             atBase();
             PromptScript script;
             script.dialog(IDD_SHORTNAME_DLG, [](CDialog& d) {
                 static_cast<CShortNameDlg&>(d).m_shortName.SetString(u"PDX_New");
                 d.EndDialog(IDOK);
                 return IDOK;
             });
             command(evFrame(), kelmot::ev::ID_NEW_PDX_CATALOG);
             pump();
             EXPECT_EQ(script.remaining(), 0u);
         }},
    };
    const std::string layers = "C.odx-d", spec = "CPS.odx-c";
    const struct {
        const char* name;
        std::vector<std::string> contents;
        const char* finding;   // what F7 names in the catalog
    } files[] = {
        {"the layers' document, whose comparam spec is not in the catalog", {layers},
         "Error  106 (E2): Missing required document \"CPS\" (file \"CPS.odx-c\") in catalog"},
        {"an empty Content", {""}, "Error  106 (E2): Missing required content of FILE"},
        {"a file the database does not hold", {"nosuch.odx-d"},
         "Error  106 (E2): Missing required document or file \"nosuch.odx-d\" of FILE"},
        {"the layers' document and its comparam spec", {layers, spec}, nullptr},
    };
    // The A-block made on the catalog's A-blocks in the Data Navigator, its page shown, and a row
    // of the Files grid for each content.
    auto typeFiles = [this, root](const std::vector<std::string>& contents) {
        ASSERT_GT(root->getCatalogsCount(), 0u);
        OmxCatalogPtr catalog = root->getCatalogs(root->getCatalogsCount() - 1);
        ASSERT_TRUE(evFrame()->locationTree()->selectByPath(CString(catalog->getPath()), false));
        pump();
        newDataOn(eOmxClass_Ablock);
        ASSERT_EQ(catalog->getAblocksCount(), 1u);
        // the new A-block chosen in the Data Navigator, as the author does next
        manager->selectElement(catalog->getAblocks(0).object(), true);
        pump(5);
        auto* ablockPage = dynamic_cast<CABlockDialog*>(page());
        ASSERT_NE(ablockPage, nullptr) << "the A-block's page";
        for (size_t i = 0; i < contents.size(); ++i) {
            ablockPage->m_files.SetFocus();
            manager->notifyNewCommand();
            pump();
            ASSERT_EQ(ablockPage->m_files.GetItemCount(), static_cast<int>(i + 1));
            typeCell(ablockPage->m_files, static_cast<int>(i), 3, orvadb::fromUtf8(contents[i]).c_str());
            manager->getDatabase()->commit(true);
        }
        ASSERT_EQ(catalog->getAblocks(0)->getFilesCount(), contents.size());
        for (size_t i = 0; i < contents.size(); ++i)
            EXPECT_EQ(orvadb::toUtf8(catalog->getAblocks(0)->getFiles(static_cast<uint32_t>(i))->getContent()), contents[i]);
    };
    for (const auto& c : catalogs)
        for (const auto& f : files) {
            judge(std::string(c.name) + ", FILEs of " + f.name, [&] {
                c.make();
                typeFiles(f.contents);
            });
            if (f.finding) EXPECT_NE(judged.back().errors.find(f.finding), std::string::npos) << judged.back().road << "\n" << judged.back().errors;
            else EXPECT_EQ(judged.back().errors, "") << judged.back().road;
        }
    expectCleanMeansLoaded(judged, scratch / "reader");
}

// A code file chosen with "..." on the library page and on the single-ECU job page, then the PDX
// catalog of all data: a file in the database's folder or a sub-folder is kept by the name its
// package holds it under, so F7 finds no error, the catalog's package holds the file and the
// strict reader loads it; F7 names a file of another folder, for the library as for the job.
TEST_F(StrictReaderRoads, ACodeFileChosenWithDotsGoesIntoThePackageOfTheCatalogOfAllData) {
    answerAsHidden();
    judge("the base variant below its protocol, as made", [] {}, false);
    ASSERT_EQ(judged[0].errors, "");
    const fs::path folder = fs::path(orvadb::toUtf8(db()->getFilePath())).parent_path();
    ASSERT_FALSE(folder.empty());
    // The page of what New data made in that list of the base variant, shown as the author selects it.
    auto pageOfNew = [this](DbObjectClass cls, const char* list) -> CDialog* {
        atBase();
        newDataOn(cls);
        const orvadb::MemberMeta* m = base->getClassMeta()->member(list);
        const uint32_t n = m ? orvadb::getItemCount(base.object(), m) : 0;
        if (!reached(n, "what New data made")) return nullptr;
        manager->selectElement(orvadb::getItem(base.object(), m, n - 1), true);
        pump(5);
        return page();
    };
    const struct {
        const char* name;
        std::function<void(const fs::path&)> choose;
        std::function<std::string()> stored;
    } pages[] = {
        {"the library page",
         [&](const fs::path& file) {
             auto* library = dynamic_cast<CLibraryDialog*>(pageOfNew(eOmxClass_Library, "Librarys"));
             if (!reached(library, "the library page")) return;
             PromptScript script;
             script.file(AfxPromptKind::FileOpen, {CString::FromUtf8(file.string())});
             library->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LIB_CODE_FILE_BROWSE, BN_CLICKED), 0);
             EXPECT_EQ(script.remaining(), 0u);
             // what the file does not say, the author types
             library->m_syntax.SetFocus();
             kelmot::test::typeText(&library->m_syntax, "JAR");
             library->m_revision.SetFocus();
             kelmot::test::typeText(&library->m_revision, "1.0.0");
         },
         [this] { return orvadb::toUtf8(base->getLibrarys(base->getLibrarysCount() - 1)->getCodeFile()); }},
        {"the single-ECU job page",
         [&](const fs::path& file) {
             auto* job = dynamic_cast<CSingleECUJobDialog*>(pageOfNew(eOmxClass_SingleEcuJob, "DiagComms"));
             if (!reached(job, "the single-ECU job page")) return;
             // New in the prog-code list, as the author makes the job's first one
             job->m_progCodes.SetFocus();
             manager->notifyNewCommand();
             pump();
             if (!reached(job->m_progCodes.GetItemCount(), "a prog code")) return;
             job->m_progCodes.setCurrentRow(0);
             PromptScript script;
             script.file(AfxPromptKind::FileOpen, {CString::FromUtf8(file.string())});
             job->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_JOB_CODE_FILE, BN_CLICKED), 0);
             EXPECT_EQ(script.remaining(), 0u);
         },
         [this] {
             OmxSingleEcuJobPtr job{ODBObjectPtr(base->getDiagComms(base->getDiagCommsCount() - 1))};
             return job && job->getProgCodesCount() ? orvadb::toUtf8(job->getProgCodes(0)->getCodeFile()) : std::string();
         }},
    };
    const struct {
        const char* name;
        fs::path file;
        std::string stored;    // the CODE-FILE, and the member of the package that holds it
        std::string finding;   // what F7 names; empty: nothing
    } places[] = {
        {"in the database's folder", folder / "Helper.jar", "Helper.jar", ""},
        {"in a sub-folder", folder / "libs" / "Helper.jar", "libs/Helper.jar", ""},
        {"in another folder", folder.parent_path() / "elsewhere" / "Helper.jar", "../elsewhere/Helper.jar",
         "Error  106 (E2): Missing required document or file \"../elsewhere/Helper.jar\" of FILE: a package holds no file "
         "outside itself"},
    };
    for (const auto& place : places) {
        fs::create_directories(place.file.parent_path());
        std::ofstream(place.file, std::ios::binary) << "code";
    }
    // Whether the package of the road's one catalog holds the file; what it lacks when not.
    auto packageHolds = [](const Judged& j, const std::string& file) -> std::string {
        if (j.packages.size() != 1) return "not one catalog but " + std::to_string(j.packages.size());
        odx::PdxArchive zip;
        std::string error;
        if (!zip.open(j.packages[0].second.string(), odx::getPdxExtractLimit(), error)) return "no package: " + error;
        return zip.contains(file) ? "" : "the package lacks " + file;
    };
    for (const auto& p : pages)
        for (const auto& place : places) {
            std::string stored;
            judge(std::string(p.name) + ", a code file " + place.name, [&] {
                p.choose(place.file);
                stored = p.stored();
                atBase();
                command(evFrame(), kelmot::ev::ID_CREATE_PDX_OF_ALL_DATA);
                pump();
            });
            const Judged& j = judged.back();
            EXPECT_EQ(stored, place.stored) << j.road;
            if (!place.finding.empty()) {
                EXPECT_NE(j.errors.find(place.finding), std::string::npos) << j.road << "\n" << j.errors;
                continue;
            }
            EXPECT_EQ(j.errors, "") << j.road;
            EXPECT_EQ(packageHolds(j, place.stored), "") << j.road;
        }
    // Both in one database, each in a sub-folder of its own.
    const fs::path jobFile = folder / "jobs" / "Job.jar";
    fs::create_directories(jobFile.parent_path());
    std::ofstream(jobFile, std::ios::binary) << "job";
    judge("a library and a job, their code files in sub-folders", [&] {
        pages[0].choose(places[1].file);
        pages[1].choose(jobFile);
        atBase();
        command(evFrame(), kelmot::ev::ID_CREATE_PDX_OF_ALL_DATA);
        pump();
    });
    EXPECT_EQ(judged.back().errors, "");
    for (const char* file : {"libs/Helper.jar", "jobs/Job.jar"}) EXPECT_EQ(packageHolds(judged.back(), file), "");
    expectCleanMeansLoaded(judged, scratch / "reader");
}

// The last item of the element's PARAMS, null when it holds none.
ODBObjectPtr lastParam(const ODBObjectPtr& holder) {
    const orvadb::MemberMeta* m = holder ? holder->getClassMeta()->member("Params") : nullptr;
    const uint32_t n = m ? orvadb::getItemCount(holder.get(), m) : 0;
    return n ? ODBObjectPtr(orvadb::getItem(holder.get(), m, n - 1)) : ODBObjectPtr();
}

// New in every Parameters grid, pressed as the author presses it with the grid focused (the
// ECU-View's grids then finish the parameter wizard as offered): a parameter of the first kind the
// grid offers, which F7 finds whole and the strict reader loads.
TEST_F(StrictReaderRoads, NewInEveryParametersGridMakesAParameterOfTheGridsFirstKind) {
    answerAsHidden();
    judge("the base variant below its protocol, as made", [] {}, false);
    ASSERT_EQ(judged[0].errors, "");
    using Holder = std::function<ODBObjectPtr()>;
    struct Grid {
        const char* name;
        // opens the grid; holder then gives the element whose PARAMS it shows
        std::function<CEditListControl*(Holder& holder)> open;
        int kind;
        bool wizard;   // the ECU-View's grids open the parameter wizard on the new parameter
    };
    auto fixed = [](ODBObjectPtr o) { return [o] { return o; }; };
    // New data at the base variant on the category of that class, selected: the last of the
    // layer's list.
    auto newOfLayer = [this](DbObjectClass cls, const char* list) {
        return [this, cls, list] {
            atBase();
            newDataOn(cls);
            const orvadb::MemberMeta* m = base->getClassMeta()->member(list);
            const uint32_t n = m ? orvadb::getItemCount(base.get(), m) : 0;
            return selected(n ? ODBObjectPtr(orvadb::getItem(base.get(), m, n - 1)) : ODBObjectPtr());
        };
    };
    // A request or response page of what make made, and its grid.
    auto messagePage = [this, fixed](std::function<ODBObjectPtr()> make) {
        return [this, fixed, make](Holder& holder) -> CEditListControl* {
            holder = fixed(make());
            auto* p = dynamic_cast<CMessagePage*>(page());
            return p ? &p->grid() : nullptr;
        };
    };
    // The ECU-View's service page of a new service, and the grid of its request or response.
    auto ecuMessageGrid = [this](bool request) {
        return [this, request](Holder& holder) -> CEditListControl* {
            CEcuViewDiagServiceDialog* p = ecuServicePageOfNew(u"S_Grid");
            holder = [this, request] {
                OmxDiagServicePtr service(base->findDiagComms(u"S_Grid"));
                if (!service) return ODBObjectPtr();
                return request ? ODBObjectPtr(service->getRequestRefTarget()) : getServicePosResponseAt(service.object(), 0);
            };
            CEcuViewMessageSubDlg* part = !p ? nullptr : request ? static_cast<CEcuViewMessageSubDlg*>(p->requestPart())
                                                                 : static_cast<CEcuViewMessageSubDlg*>(p->responsePart());
            return part ? &part->paramList() : nullptr;
        };
    };
    const Grid grids[] = {
        {"the request page", messagePage([&] { return wizardMade(kelmot::ev::ID_NEW_REQUEST, u"RQ_Grid"); }),
         eOmxParamType_CodedConst, false},
        {"the positive response page", messagePage([&] { return wizardMade(kelmot::ev::ID_NEW_RESPONSE, u"RS_Grid"); }),
         eOmxParamType_CodedConst, false},
        {"the negative response page", messagePage(newOfLayer(eOmxClass_NegResponse, "NegResponses")),
         eOmxParamType_CodedConst, false},
        {"the global negative response page", messagePage(newOfLayer(eOmxClass_GlobalNegResponse, "GlobalNegResponses")),
         eOmxParamType_CodedConst, false},
        {"the structure page",
         [&](Holder& holder) -> CEditListControl* {
             holder = fixed(wizardMade(kelmot::ev::ID_NEW_DOP_STRUCTURE, u"STRUCT_Grid"));
             auto* p = dynamic_cast<CStructureDialog*>(page());
             auto* params = p ? dynamic_cast<CStructParamDialog*>(p->m_paramsFrame.getSubDialog()) : nullptr;
             return params ? &params->grid() : nullptr;
         },
         eOmxParamType_CodedConst, false},
        {"the environment data page",
         [&](Holder& holder) -> CEditListControl* {
             atBase();
             newDataOn(eOmxClass_EnvData);
             holder = fixed(selected(lastOf(dictionary(), "EnvDatas")));
             auto* params = findChild<CEnvDataParamDialog>(page());
             return params ? &params->grid() : nullptr;
         },
         eOmxParamType_CodedConst, false},
        {"the ECU-View's request grid", ecuMessageGrid(true), eOmxParamType_CodedConst, true},
        {"the ECU-View's response grid", ecuMessageGrid(false), eOmxParamType_CodedConst, true},
        {"the ECU-View's environment data page",
         [&](Holder& holder) -> CEditListControl* {
             atBase();
             newDataOn(eOmxClass_EnvData);
             ODBObjectPtr envData = lastOf(dictionary(), "EnvDatas");
             holder = fixed(envData);
             CEcuViewChildFrame* f = ecuViewAtBase();
             if (!reached(f, "the ECU-View") || !reached(envData, "the environment data")) return nullptr;
             HTREEITEM item = ecuItemOf(f, envData.get());
             if (!reached(item, "its item")) return nullptr;
             f->tree()->GetTreeCtrl().SelectItem(item);
             pump(5);
             auto* p = findChild<CEcuViewEnvDataDlg>(f);
             return p ? &p->paramList() : nullptr;
         },
         eOmxParamType_CodedConst, true},
    };
    for (const Grid& g : grids) {
        judge(std::string("New in the Parameters grid of ") + g.name, [&] {
            Holder holder;
            CEditListControl* grid = g.open(holder);
            ASSERT_TRUE(grid) << "the grid";
            const ODBObjectPtr before = holder ? lastParam(holder()) : ODBObjectPtr();
            grid->SetFocus();
            pump();
            {
                PromptScript script;
                if (g.wizard) script.dialog(IDD_PELLACOR_WIZARD, finishNamed(u"NewParam"));
                manager->notifyNewCommand();
                pump(5);
                EXPECT_EQ(script.remaining(), 0u);
            }
            const ODBObjectPtr made = lastParam(holder());
            ASSERT_TRUE(made && made != before) << "no parameter was made";
            EXPECT_EQ(orvadb::getKindValue(made.get(), "Param"), g.kind);
            closeEcuView();
        });
        EXPECT_EQ(judged.back().errors, "") << judged.back().road;
    }
    expectCleanMeansLoaded(judged, scratch / "reader");
}

// The reference selection's first offer taken as the author takes it: down the first folder of
// each level to the first item, then OK. offered gets the item's text.
std::function<int(CDialog&)> takeFirstOffer(std::string& offered) {
    return [&offered](CDialog& d) {
        CTreeCtrl& tree = dynamic_cast<SelectReferenceDlg&>(d).tree();
        HTREEITEM item = tree.GetRootItem();
        for (HTREEITEM child; item; item = child) {
            if (!tree.GetChildItem(item) && tree.ItemHasChildren(item)) tree.Expand(item, TVE_EXPAND);
            if (!(child = tree.GetChildItem(item))) break;
        }
        if (item) {
            tree.SelectItem(item);
            offered = u8(tree.GetItemText(item));
        }
        d.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
        return -1;
    };
}

// The ENV-DATA-DESC page's parameter reference, its selector's first offer taken: a parameter of
// the first service's positive response. One that holds no trouble code F7 names; once that
// parameter is the response's DTC parameter (a VALUE of a DTC-DOP), F7 names nothing of it.
TEST_F(StrictReaderRoads, TheEnvDataDescSelectorsFirstOfferIsNamedUnlessItHoldsTheTroubleCode) {
    answerAsHidden();
    judge("the base variant below its protocol, as made", [] {}, false);
    ASSERT_EQ(judged[0].errors, "");
    // The ECU-View's service, and New in its response grid: the parameter the selector offers first.
    CEcuViewDiagServiceDialog* servicePage = ecuServicePageOfNew(u"S_Env");
    ASSERT_TRUE(servicePage && servicePage->responsePart());
    servicePage->responsePart()->paramList().SetFocus();
    pump();
    {
        PromptScript script;
        script.dialog(IDD_PELLACOR_WIZARD, finishNamed(u"ParamCodedConst_1"));
        manager->notifyNewCommand();
        pump(5);
    }
    closeEcuView();
    OmxDiagServicePtr service(base->findDiagComms(u"S_Env"));
    ASSERT_TRUE(service);
    ODBObjectPtr response = getServicePosResponseAt(service.object(), 0);
    ASSERT_TRUE(response) << "the service's positive response";
    OmxParamPtr first(OmxResponsePtr(response)->getParams(0));
    ASSERT_TRUE(first);
    OmxDtcDopPtr dtcDop(wizardMade(kelmot::ev::ID_NEW_ERROR_MEMORY, u"DTC_DOP"));
    ASSERT_TRUE(dtcDop);
    db()->commit(true);
    std::string offered;
    auto envDataDescWithFirstOffer = [&] {
        atBase();
        newDataOn(eOmxClass_EnvDataDesc);
        OmxEnvDataDescPtr desc(selected(lastOf(dictionary(), "EnvDataDescs")));
        ASSERT_TRUE(desc);
        auto* descPage = dynamic_cast<CEnvDataDescDialog*>(page());
        ASSERT_TRUE(descPage);
        PromptScript script;
        script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, takeFirstOffer(offered));
        descPage->m_paramRef.selectReference();
        EXPECT_EQ(script.remaining(), 0u);
        EXPECT_EQ(orvadb::toUtf8(desc->getParamRef()->getSnRef()), orvadb::toUtf8(first.object()->getShortName())) << "the first offer, " << offered;
    };
    judge("the ENV-DATA-DESC page's PARAM-SNREF, the selector's first offer: a CODED-CONST", envDataDescWithFirstOffer);
    EXPECT_NE(judged.back().errors.find("PARAM-SNREF \"" + orvadb::toUtf8(first.object()->getShortName()) + "\": no parameter of a DTC-DOP"),
              std::string::npos)
        << judged.back().errors;
    // The first parameter made the DTC parameter: a VALUE whose DOP is the DTC-DOP.
    ASSERT_TRUE(orvadb::setKindValue(first.object(), "Param", eOmxParamType_Value));
    first = OmxResponsePtr(response)->getParams(0);
    first->setDopRefTarget(dtcDop.object());
    db()->commit(true);
    judge("the ENV-DATA-DESC page's PARAM-SNREF, the selector's first offer: the DTC parameter", envDataDescWithFirstOffer);
    EXPECT_EQ(judged.back().errors.find("PARAM-SNREF"), std::string::npos) << judged.back().errors;
    expectCleanMeansLoaded(judged, scratch / "reader");
}

// The conversions a DOP gets of its category compute: the D wizard's and the DOP page's TAB-INTP
// two points that interpolate, which F7 passes and the reader loads; the D wizard's COMPUCODE,
// whose program only the author can name, F7 asks for.
TEST_F(StrictReaderRoads, TheCompuDefaultsComputeOrF7NamesWhatTheyLack) {
    answerAsHidden();
    judge("the base variant below its protocol, as made", [] {}, false);
    ASSERT_EQ(judged[0].errors, "");
    // The DOP's interpolation points, internal to physical, in order.
    auto points = [this](const char16_t* name) {
        std::string out;
        OmxDataObjectPropPtr dop(dictionary()->findDataObjectProps(name));
        OmxCompuMethodPtr method = dop ? dop->getCompuMethod() : OmxCompuMethodPtr();
        OmxCompuInternalToPhysPtr toPhys = method ? method->getCompuInternalToPhys() : OmxCompuInternalToPhysPtr();
        for (uint32_t i = 0, n = toPhys ? toPhys->getCompuScalesCount() : 0; i < n; ++i) {
            OmxCompuScalePtr scale = toPhys->getCompuScales(i);
            OmxLimitPtr lower(scale->getLowerLimit().object());
            OmxCompuConstPtr value = scale->getCompuConst();
            out += (out.empty() ? "" : " ") + orvadb::toUtf8(lower ? lower->getContent() : MString()) + "->" +
                   (value && value->hasV() ? std::to_string(static_cast<int>(value->getV())) : std::string("?"));
        }
        return out;
    };
    auto dWizard = [this](int category) { return [this, category] { newDopOfCategory(category); }; };
    judge("the D wizard, category TAB-INTP", dWizard(eOmxCompuCategory_TabIntp));
    EXPECT_EQ(judged.back().errors, "");
    judge("the D wizard, category COMPUCODE", dWizard(eOmxCompuCategory_Compucode));
    EXPECT_NE(judged.back().errors.find("Missing required element PROG-CODE"), std::string::npos) << judged.back().errors;
    std::string made;
    judge("the DOP page's category TAB-INTP", [&] {
        atBase();
        newDataOn(eOmxClass_DataObjectProp);
        OmxDataObjectPropPtr dop(selected(lastOf(dictionary(), "DataObjectProps")));
        ASSERT_TRUE(dop);
        dop->setShortName(u"DOP_Page");
        auto* dopPage = dynamic_cast<CDataObjectDialog*>(page());
        ASSERT_TRUE(dopPage);
        CComboBox& combo = dopPage->m_category;
        for (int i = 0; i < combo.GetCount(); ++i)
            if (static_cast<int>(combo.GetItemData(i)) == eOmxCompuCategory_TabIntp) combo.SetCurSel(i);
        const LPARAM from = reinterpret_cast<LPARAM>(combo.GetSafeHwnd());
        dopPage->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DOP_CATEGORY, CBN_SELENDOK), from);
        dopPage->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DOP_CATEGORY, CBN_SELCHANGE), from);
        made = points(u"DOP_Page");
    });
    EXPECT_EQ(judged.back().errors, "");
    EXPECT_EQ(made, "0->0 255->255");
    judge("the D wizard's TAB-INTP points", [&] {
        dWizard(eOmxCompuCategory_TabIntp)();
        made = points(u"DOP_D");
    });
    EXPECT_EQ(made, "0->0 255->255");
    expectCleanMeansLoaded(judged, scratch / "reader");
    expectCleanMeansDecoded(judged);
}

// A response's TABLE-KEY reading a table made by Tables > New Data and two rows by New in the
// page's row grid: its key is coded by the table's KEY-DOP and finds one row. Without a KEY-DOP,
// or with a KEY two rows share or one left empty, F7 names it; as the page makes the rows, with
// the KEY-DOP chosen, the strict reader decodes every row.
TEST_F(StrictReaderRoads, ATableKeysTableDecodesOrF7NamesWhatItLacks) {
    answerAsHidden();
    judge("the base variant below its protocol, as made", [] {}, false);
    ASSERT_EQ(judged[0].errors, "");
    ODBObjectPtr keyDop = wizardMade(kelmot::ev::ID_NEW_DOP_IDENTICAL, u"DOP_Key");
    ASSERT_TRUE(keyDop);
    db()->commit(true);
    struct Road {
        const char* name;
        bool keyDop;
        std::vector<const char16_t*> keys;   // typed over the rows' own; none: as the page made them
        const char* finding;                 // the start of F7's error, null: none
    } roads[] = {
        {"no KEY-DOP", false, {}, "Error  106 (E2): Missing required element KEY-DOP-REF: the key of a TABLE-KEY is coded by it"},
        // the identical DOP's key is a number: an empty text is none
        {"an empty KEY", true, {u"1", u""}, "Error  112 (E2): Value not of its type \"\" in KEY, A_UINT32"},
        {"a duplicate KEY", true, {u"1", u"1"}, "Error  119 (E2): Not allowed duplicate KEY \"1\""},
        {"the rows as the page makes them", true, {}, nullptr},
    };
    for (const Road& road : roads) {
        judge(std::string("a TABLE-KEY's table, ") + road.name, [&] {
            atBase();
            newDataOn(eOmxClass_Table);
            OmxTablePtr table(selected(lastOf(dictionary(), "Tables")));
            auto* tablePage = dynamic_cast<CTableDialog*>(page());
            ASSERT_TRUE(table && tablePage);
            for (int i = 0; i < 2; ++i) {
                tablePage->m_rows.SetFocus();
                pump();
                manager->notifyNewCommand();
                pump(5);
            }
            ASSERT_EQ(table->getTableRowsCount(), 2u);
            for (size_t i = 0; i < road.keys.size(); ++i) table->getTableRows(static_cast<uint32_t>(i))->setKey(road.keys[i]);
            if (road.keyDop) table->setKeyDopRefTarget(keyDop.get());
            ODBObjectPtr response = wizardMade(kelmot::ev::ID_NEW_RESPONSE, u"RS_Table");
            auto* responsePage = dynamic_cast<CMessagePage*>(page());
            ASSERT_TRUE(response && responsePage);
            responsePage->grid().SetFocus();
            pump();
            manager->notifyNewCommand();
            pump(5);
            ODBObjectPtr param = lastParam(response);
            ASSERT_TRUE(param);
            ASSERT_TRUE(orvadb::setKindValue(param.get(), "Param", eOmxParamType_TableKey));
            OmxParamPtr tableKey(lastParam(response));
            tableKey->setTableRefTarget(table.object());
        });
        if (road.finding) EXPECT_NE(judged.back().errors.find(road.finding), std::string::npos) << judged.back().road << "\n" << judged.back().errors;
        else EXPECT_EQ(judged.back().errors, "") << judged.back().road;
    }
    expectCleanMeansLoaded(judged, scratch / "reader");
    expectCleanMeansDecoded(judged);
}

}  // namespace
}  // namespace strict_reader
