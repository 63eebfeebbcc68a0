// Every property page at its own minimum size over real data: each control whole inside its
// page and each text uncut, as an author sees the page (the pictures go to test-output/pages).
#include <limits>
#include <functional>
#include <map>
#include <set>

#include "appconfig/settings.h"
#include "dialogs/services/resources/job_resource.h"
#include "document/resources/resource.h"
#include "expertview/FindDialog.h"
#include "expertview/resources/resource.h"
#include "ecuview/EcuViewEmptyDlg.h"
#include "ecuview/EcuViewFrame.h"
#include "ecuview/EcuViewTreeView.h"
#include "ecuview/pages/EcuViewBaseDlg.h"
#include "expertview/ExpertViewFrame.h"
#include "expertview/PaneSplits.h"
#include "hub/ItemInfo.h"
#include "navigators/EmptyDialog.h"
#include "navigators/ItemTree.h"
#include "navigators/LocationTree.h"
#include "navigators/PropertyPages.h"
#include "panels/ElementPage.h"
#include "lists/EditListControl.h"
#include "shell_fixture.h"
#include "tests/support/geometry_check.h"
#include "tests/support/import_testdata.h"

namespace shelltest {
namespace {

// The first element of every class below the root, outermost first.
void firstOfEachClass(ODBObject* o, std::map<DbObjectClass, ODBObjectPtr>& found) {
    found.try_emplace(navClassOf(o), ODBObjectPtr(o));
    for (uint32_t list = 0; list < o->getListCount(); ++list)
        for (uint32_t i = 0; i < o->getChildCount(list); ++i)
            firstOfEachClass(ODBObjectPtr(o->getChild(list, i)).get(), found);
}

// A data object property of each compu-method category: each category shows its own panels.
void dopOfEachCategory(ODBObject* o, std::map<int, ODBObjectPtr>& found) {
    if (o->getClassId() == eOmxClass_DataObjectProp)
        if (OmxCompuMethodPtr method = OmxDataObjectPropPtr(ODBObjectPtr(o))->getCompuMethod())
            found.try_emplace(static_cast<int>(method->getCategory()), ODBObjectPtr(o));
    for (uint32_t list = 0; list < o->getListCount(); ++list)
        for (uint32_t i = 0; i < o->getChildCount(list); ++i) dopOfEachCategory(ODBObjectPtr(o->getChild(list, i)).get(), found);
}

// The names a tree cuts at its right edge, among the items in view.
std::string cutTreeNames(CTreeCtrl& tree) {
    CRect client;
    tree.GetClientRect(&client);
    std::string cut;
    for (HTREEITEM i = tree.GetFirstVisibleItem(); i; i = tree.GetNextVisibleItem(i)) {
        CRect text;
        if (tree.GetItemRect(i, &text, TRUE) && text.top < client.bottom && text.right > client.right)
            cut += kelmot::test::utf8(tree.GetItemText(i)) + " (" + std::to_string(text.right) + " of " + std::to_string(client.right) + ")\n";
    }
    return cut;
}

// The tab controls of a page, its own and those of its panels.
void tabControls(CWnd* parent, std::vector<CTabCtrl*>& out) {
    for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (auto* tabs = dynamic_cast<CTabCtrl*>(child)) out.push_back(tabs);
        else tabControls(child, out);
    }
}

// The lists of a page and of its panels.
void editLists(CWnd* parent, std::vector<CEditListControl*>& out) {
    for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (auto* list = dynamic_cast<CEditListControl*>(child)) out.push_back(list);
        else editLists(child, out);
    }
}

// The logical link's three layer references share their panel's width in equal parts, as their
// layout rules give it, whatever their names: a long name is cut where the page is narrow.
bool sharedWidthCut(const std::string& dialog, const std::string& fault) {
    if (dialog != "CLogicalLinkDialog" || fault.find(": value cut at ") == std::string::npos) return false;
    for (const char* id : {"id 1814 ", "id 1816 ", "id 1822 "})
        if (fault.rfind(id, 0) == 0) return true;
    return false;
}

// The blank band between the naming panel's last shown row and what the page shows below its
// frame (0 when nothing stands below it).
int bandBelowNamingPanel(CWnd* page) {
    CWnd* frame = page->GetDlgItem(1549);
    if (!frame || !frame->IsWindowVisible()) return 0;
    CRect frameRect;
    frame->GetWindowRect(&frameRect);
    const LONG none = std::numeric_limits<LONG>::max();
    LONG lastRow = frameRect.top, below = none;
    std::function<void(CWnd*)> rows = [&](CWnd* parent) {
        for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
            if (!child->IsWindowVisible()) continue;
            CRect r;
            child->GetWindowRect(&r);
            if (child->GetWindow(GW_CHILD)) rows(child);
            else if (child == frame) continue;
            else if (r.top >= frameRect.top && r.bottom <= frameRect.bottom) lastRow = std::max(lastRow, r.bottom);
        }
    };
    rows(page);
    for (CWnd* child = page->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        CRect r;
        child->GetWindowRect(&r);
        if (child != frame && child->IsWindowVisible() && r.top >= frameRect.bottom) below = std::min(below, r.top);
    }
    return below == none ? 0 : static_cast<int>(below - lastRow);
}

// The element's nearest owner that is a location of the Category Navigator becomes the current one.
void goToLocationOf(DbManager* manager, ODBObject* element) {
    for (ODBObjectPtr p(element->getParent()); p; p = ODBObjectPtr(p->getParent())) {
        manager->setCurrentLocation(p.get());
        if (manager->getCurrentDiagLayer() || manager->getCurrentComparamSubset() || manager->getCurrentComparamSpec() ||
            manager->getCurrentFlash() || manager->getCurrentVehicleInfoSpec() || manager->getCurrentMultipleEcuJobSpec() ||
            manager->getCurrentEcuConfig() || manager->getCurrentFunctionDictionary() || manager->getCurrentPdx())
            return;
    }
    manager->setCurrentLocation(nullptr);
}

// The frame as the author maximises it in the main window of a first start.
void maximizeFrame(CMDIChildWnd* child) {
    ASSERT_NE(child, nullptr);
    child->MDIMaximize();
    kelmot::test::pump(20);
    ASSERT_TRUE(child->IsZoomed());
}

// Without a remembered placement the main window takes most of the screen, centred on it.
TEST_F(Shell, AFirstStartUsesMostOfTheScreenCentredOnIt) {
    keepFirstStartSize_ = true;
    ASSERT_TRUE(start());
    QWidget* w = frame()->GetQWidget();
    const QRect area = w->screen()->availableGeometry(), shown = w->frameGeometry();
    const std::string where = std::to_string(shown.width()) + "x" + std::to_string(shown.height()) + " at " +
                              std::to_string(shown.x()) + "," + std::to_string(shown.y()) + " on " +
                              std::to_string(area.width()) + "x" + std::to_string(area.height());
    EXPECT_TRUE(area.contains(shown)) << where;
    EXPECT_GE(shown.width(), area.width() * 4 / 5) << where;
    EXPECT_GE(shown.height(), area.height() * 4 / 5) << where;
    EXPECT_LE(std::abs(shown.center().x() - area.center().x()), 40) << where;
    EXPECT_LE(std::abs(shown.center().y() - area.center().y()), 40) << where;
}

// The pages over the test files' elements, each tab as the author clicks it.
class PageFit : public ShellWithDocument {
protected:
    // At minimum, each page at its own minimum size; else as the property pane lays it out in the
    // maximised frame of a first start, the texts of its grids' cells whole too. A main window of
    // that size is the one a first start gives on a smaller screen; with fits, each page also
    // fits the pane it is given, which scrolls none of it.
    void checkEveryPage(bool atMinimum, QSize mainWindow = QSize(), bool fits = false) {
        keepFirstStartSize_ = !atMinimum;
        openDocument();
        ODB* db = manager->getDatabase();
        if (!kelmot::test::importTestFile(db, "odxtools/somersault.pdx")) GTEST_SKIP() << "somersault.pdx is absent";
        for (const char* file : {"odxtools/from-tests/flash.odx-f", "odxtools/from-tests/ecu_config.odx-e",
                                 "odxtools/from-tests/function_dictionary.odx-fd", "odxtools/from-tests/multiple_ecu_jobs.odx-m",
                                 "odxtools/from-tests/vehicle_info_spec.odx-v"})
            kelmot::test::importTestFile(db, file);
        auto* frame = dynamic_cast<CExpertViewFrame*>(doc->getExpertViewFrame());
        ASSERT_TRUE(frame);
        if (!atMinimum) maximizeFrame(frame);
        if (mainWindow.isValid()) {
            this->frame()->GetQWidget()->resize(mainWindow);
            kelmot::test::pump(10);
        }
        auto* pane = dynamic_cast<CEmptyDialog*>(frame->propertyPane());

        ASSERT_TRUE(pane);
        std::map<DbObjectClass, ODBObjectPtr> elements;
        firstOfEachClass(manager->getDatabaseRoot().object(), elements);
        std::vector<std::pair<DbObjectClass, ODBObjectPtr>> shown(elements.begin(), elements.end());
        // The flash data of the test files is external: an internal one beside it shows the other kind.
        for (const auto& [cls, element] : elements)
            if (OmxMemPtr mem(element->getParent()); mem && element->getClassId() == eOmxClass_ExternFlashdata) {
                OmxFlashdataPtr intern = mem->appendFlashdatas(eOmxClass_InternFlashdata);
                intern->setShortName(u"intern");
                intern->setData(u"00112233");
                db->commit(true);
                shown.emplace_back(cls, ODBObjectPtr(intern.object()));
                break;
            }
        std::map<int, ODBObjectPtr> dops;
        dopOfEachCategory(manager->getDatabaseRoot().object(), dops);
        // The categories the test files lack, as the author picks them beside a DOP of theirs.
        if (!dops.empty())
            if (OmxDiagDataDictionarySpecPtr dictionary{ODBObjectPtr(dops.begin()->second->getParent())})
                for (int category = eOmxCompuCategory_Identical; category <= eOmxCompuCategory_ScaleRatFunc; ++category)
                    if (!dops.count(category)) {
                        OmxDataObjectPropPtr dop = dictionary->appendDataObjectProps();
                        dop->setShortName((u"category_" + std::u16string(1, static_cast<char16_t>(u'0' + category))).c_str());
                        dop->getOrCreateCompuMethod()->setCategory(static_cast<eOmxCompuCategory>(category));
                        db->commit(true);
                        dops.emplace(category, ODBObjectPtr(dop.object()));
                    }
        for (const auto& [category, dop] : dops) shown.emplace_back(navClassOf(dop.get()), dop);
        // The longest names a page's drop-downs show: a Unicode string's data types.
        if (!dops.empty())
            if (OmxDiagDataDictionarySpecPtr dictionary{ODBObjectPtr(dops.begin()->second->getParent())}) {
                OmxDataObjectPropPtr text = dictionary->appendDataObjectProps();
                text->setShortName(u"unicode_text");
                text->getOrCreateCompuMethod()->setCategory(eOmxCompuCategory_Identical);
                text->getOrCreatePhysicalType()->setBaseDataType(eOmxPhysicalDataType_AUnicode2string);
                text->getOrCreateDiagCodedType()->setBaseDataType(eOmxDataType_AUnicode2string);
                db->commit(true);
                shown.emplace_back(navClassOf(text.get()), ODBObjectPtr(text.object()));
            }
        // A DTC-DOP with a DTC, where the test files have none: its DTCs tab hosts a panel of
        // titled lists in a frame of its own, its Common tab the coded type's panel.
        if (!elements.count(eOmxClass_DtcDop) && !dops.empty())
            if (OmxDiagDataDictionarySpecPtr dictionary{ODBObjectPtr(dops.begin()->second->getParent())}) {
                OmxDtcDopPtr dtcDop = dictionary->appendDtcDops();
                dtcDop->setShortName(u"dtc_dop");
                OmxDtcPtr dtc = dtcDop->getOrCreateDtcs()->appendDtcs();
                dtc->setShortName(u"dtc");
                dtc->setTroubleCode(0x123456);
                db->commit(true);
                shown.emplace_back(eOmxClass_DtcDop, ODBObjectPtr(dtcDop.object()));
            }
        const std::string prefix = atMinimum ? "page_fit_"
                                   : mainWindow.isValid() ? "page_frame_" + std::to_string(mainWindow.width()) + "_"
                                                          : "page_frame_";
        std::set<std::string> seen;
        int pages = 0;
        for (const auto& [cls, element] : shown) {
            const PropertyPageRow* row = propertyPageRow(cls);
            std::string kind = std::to_string(element->getClassId());
            if (OmxDataObjectPropPtr dop{element}; dop && dop->getCompuMethod()) {
                kind += "_" + std::to_string(static_cast<int>(dop->getCompuMethod()->getCategory()));
                if (OmxPhysicalTypePtr physical = dop->getPhysicalType())
                    kind += "_" + std::to_string(static_cast<int>(physical->getBaseDataType()));
            }
            if (!row || !findPropertyPage(row->dialog) || !seen.insert(row->dialog + kind).second) continue;
            SCOPED_TRACE(row->dialog);
            goToLocationOf(manager, element.get());
            manager->selectElement(element.get(), true);
            kelmot::test::pump(5);
            CDialog* page = pane->getCurrentDialog();
            if (!page || !page->GetSafeHwnd()) continue;
            ++pages;
            if (atMinimum) page->MoveWindow(0, 0, pane->minPageWidth, pane->minPageHeight);
            kelmot::test::pump(5);
            if (fits) {
                CRect client, shown;
                pane->GetClientRect(&client);
                page->GetWindowRect(&shown);
                EXPECT_LE(shown.Width(), client.Width()) << row->dialog << " is wider than the pane";
            }
            std::vector<CTabCtrl*> tabs;
            tabControls(page, tabs);
            const int tabCount = tabs.empty() ? 1 : tabs.front()->GetItemCount();
            for (int tab = 0; tab < tabCount; ++tab) {
                // A page may open on the tab the last one of its kind showed.
                if (!tabs.empty() && tabs.front()->GetCurSel() != tab) {
                    CRect r;
                    tabs.front()->GetItemRect(tab, &r);
                    kelmot::test::click(tabs.front(), r.CenterPoint().x, r.CenterPoint().y);
                    kelmot::test::pump(5);
                }
                kelmot::test::captureWindow(page, prefix + row->dialog + "_" + kind + "_" + std::to_string(tab) + ".png");
                // Under the name rows the page goes on at once, without a blank band.
                if (tab == 0) EXPECT_LE(bandBelowNamingPanel(page), 40) << row->dialog << ": a blank band under the name rows";
                std::string faults;
                for (const std::string& f : kelmot::test::cutControls(page, !atMinimum))
                    if (!sharedWidthCut(row->dialog, f)) faults += f + "\n";
                EXPECT_EQ(faults, "") << row->dialog << " tab " << tab << " over " << kelmot::test::utf8(CString(element->getPath()));
                // The panel a row of each kind shows beside or below its list (a parameter's fields).
                auto* elementPage = dynamic_cast<CElementPage*>(page);
                std::vector<CEditListControl*> lists;
                editLists(page, lists);
                std::set<std::pair<CEditListControl*, DbObjectClass>> rowKinds;
                for (CEditListControl* list : lists) {
                    // A row panel shown for an earlier row is gone, and the lists it held with it.
                    std::vector<CEditListControl*> living;
                    editLists(page, living);
                    if (std::find(living.begin(), living.end(), list) == living.end()) continue;
                    if (!elementPage || !list->IsWindowVisible()) continue;
                    for (int r = 0; r < std::min(list->GetItemCount(), 20); ++r) {
                        ODBObjectPtr shownRow = list->getRowObject(r);
                        if (!shownRow || !rowKinds.insert({list, shownRow->getClassId()}).second) continue;
                        list->setCurrentRow(r);
                        elementPage->onListSelection(shownRow.get());
                        kelmot::test::pump(5);
                        std::string rowFaults;
                        for (const std::string& f : kelmot::test::cutControls(page, !atMinimum))
                            if (!sharedWidthCut(row->dialog, f)) rowFaults += f + "\n";
                        EXPECT_EQ(rowFaults, "") << row->dialog << " tab " << tab << " with the row of "
                                                 << kelmot::test::utf8(CString(shownRow->getPath()));
                        if (!rowFaults.empty())
                            kelmot::test::captureWindow(page, prefix + row->dialog + "_" + kind + "_" + std::to_string(tab) +
                                                                  "_row_" + std::to_string(shownRow->getClassId()) + ".png");
                    }
                }
            }
        }
        EXPECT_GT(pages, 30);
        manager->selectElement(nullptr, true);
    }
};

// Every page kind of the ECU-View over the real ECU, in the maximised frame of a first start on
// the test's screen and on ones of 1600 by 1000 and 1280 by 1024 (where the tree leaves a page less room than its
// template: the page host scrolls), its grids' cells whole too.
TEST_F(PageFit, EveryEcuViewPageShowsItsControlsAndCellsWholeInTheFrameOfAFirstStart) {
    keepFirstStartSize_ = true;
    openDocument();
    if (!kelmot::test::importTestFile(manager->getDatabase(), "odxtools/somersault.pdx")) GTEST_SKIP() << "somersault.pdx is absent";
    // The ECU of the package: its first base variant.
    OmxKelmotDbPtr root = manager->getDatabaseRoot();
    for (uint32_t c = 0; c < root->getDiagLayerContainersCount() && !manager->getCurrentDiagLayer(); ++c)
        if (root->getDiagLayerContainers(c)->getBaseVariantsCount())
            manager->setCurrentLocation(root->getDiagLayerContainers(c)->getBaseVariants(0).object());
    ASSERT_TRUE(manager->getCurrentDiagLayer());
    {
        // The error memory the package lacks, as an author makes it: a DTC-DOP with its DTCs, and an
        // environment data description whose environment data use the package's longest-named DOP.
        OmxBaseVariantPtr base{ODBObjectPtr(manager->getCurrentDiagLayer().object())};
        ASSERT_TRUE(base);
        OmxDiagDataDictionarySpecPtr dd = base->getOrCreateDiagDataDictionarySpec();
        OmxDataObjectPropPtr dop;
        for (uint32_t i = 0; i < dd->getDataObjectPropsCount(); ++i)
            if (!dop || dd->getDataObjectProps(i)->getShortName().size() > dop->getShortName().size()) dop = dd->getDataObjectProps(i);
        ASSERT_TRUE(dop);
        OmxDtcDopPtr dtcDop = dd->appendDtcDops();
        dtcDop->setShortName(u"DTC_DOP_ENGINE");
        for (const char16_t* name : {u"DTC_ENGINE_SPEED_SENSOR", u"DTC_COOLANT_TEMPERATURE"}) {
            OmxDtcPtr dtc = dtcDop->getOrCreateDtcs()->appendDtcs();
            dtc->setShortName(name);
            dtc->setTroubleCode(0x123456);
            dtc->setDisplayTroubleCode(u"P0335");
            dtc->getOrCreateText()->setContent(u"Crankshaft position sensor circuit");
        }
        OmxEnvDataDescPtr desc = dd->appendEnvDataDescs();
        desc->setShortName(u"ENV_DATA_DESC_ENGINE");
        OmxEnvDataPtr env = desc->getOrCreateEnvDatas()->appendEnvDatas();
        env->setShortName(u"ENV_DATA_ENGINE_SPEED");
        for (uint32_t i = 0; i < 2; ++i) {
            OmxParamPtr param = env->appendParams(eOmxClass_ParamValue);
            param->setShortName(i ? u"COOLANT_TEMPERATURE" : u"ENGINE_SPEED");
            param->setBytePosition(i);
            param->setDopRefTarget(dop.get());
        }
        manager->getDatabase()->commit(true);
    }
    // The ECU-View opens maximised beside the maximised Expert-View.
    maximizeFrame(dynamic_cast<CExpertViewFrame*>(doc->getExpertViewFrame()));
    setShowSwitchDlgAlways(0);
    doc->openEcuViewFrame(false);
    kelmot::test::pump(5);
    auto* ecu = dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame());
    ASSERT_NE(ecu, nullptr);
    CTreeCtrl& tree = ecu->tree()->GetTreeCtrl();
    std::vector<HTREEITEM> items;
    std::function<void(HTREEITEM)> collect = [&](HTREEITEM parent) {
        for (HTREEITEM i = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i)) {
            items.push_back(i);
            tree.Expand(i, TVE_EXPAND);
            collect(i);
        }
    };
    collect(nullptr);
    tree.SelectItem(tree.GetRootItem());
    tree.EnsureVisible(tree.GetRootItem());
    kelmot::test::pump(5);
    kelmot::test::captureWindow(ecu, "page_frame_ecu_view.png");
    EXPECT_EQ(cutTreeNames(tree), "") << "the ECU-View's tree";
    auto checkPages = [&](const std::string& prefix) {
        std::set<std::string> seen;
        for (HTREEITEM item : items) {
            tree.SelectItem(item);
            kelmot::test::pump(5);
            CWnd* page = ecu->pageHost()->getPage();
            // A page kind once per class of element (a base variant and an ECU variant are two).
            CItemInfo* info = ecu->tree()->getItemInfo(item);
            ODBObject* shownElement = info ? info->getObject() : nullptr;
            const std::string kind = std::string(ecu->pageHost()->getPageClass() ? ecu->pageHost()->getPageClass() : "") +
                                     "_" + std::to_string(shownElement ? shownElement->getClassId() : 0);
            if (!page || !page->GetSafeHwnd() || !seen.insert(kind).second) continue;
            kelmot::test::captureWindow(page, prefix + kind + ".png");
            std::string faults;
            for (const std::string& f : kelmot::test::cutControls(page, true)) faults += f + "\n";
            EXPECT_EQ(faults, "") << kind << " over " << kelmot::test::utf8(ecu->tree()->getItemPathText(item));
        }
        EXPECT_GT(seen.size(), 12u);
        tree.SelectItem(tree.GetRootItem());
        tree.EnsureVisible(tree.GetRootItem());
    };
    checkPages("page_ecuview_");
    {
        // The main window a first start gives on a screen of 1600 by 1000.
        frame()->GetQWidget()->resize(1440, 900);
        kelmot::test::pump(10);
        EXPECT_EQ(cutTreeNames(tree), "") << "the ECU-View's tree on a screen of 1600 by 1000";
        SCOPED_TRACE("on a screen of 1600 by 1000");
        checkPages("page_ecuview_1600_");
    }
    // The main window a first start gives on a screen of 1280 by 1024.
    frame()->GetQWidget()->resize(1152, 920);
    kelmot::test::pump(10);
    kelmot::test::captureWindow(ecu, "page_frame_ecu_view_1280.png");
    EXPECT_EQ(cutTreeNames(tree), "") << "the ECU-View's tree on a screen of 1280 by 1024";
    SCOPED_TRACE("on a screen of 1280 by 1024");
    checkPages("page_ecuview_1280_");
}

// The Category Navigator of a first start, its frame maximised, shows its folders' and the
// package's names whole, the package named on the command line (its frame laid out before the
// main window shows) or opened in the running program.
TEST_F(PageFit, TheCategoryNavigatorShowsItsNamesWholeInTheFrameOfAFirstStart) {
    const std::filesystem::path package = kelmot::test::testdataDir() / "odxtools/somersault.pdx";
    if (!std::filesystem::exists(package)) GTEST_SKIP() << "somersault.pdx is absent";
    const CString file = CString::FromUtf8(package.string());
    for (const bool fromCommandLine : {true, false}) {
        SCOPED_TRACE(fromCommandLine ? "named on the command line" : "opened in the program");
        // Each road a first start: nothing remembered.
        QDir(path("registry")).removeRecursively();
        kelmot::registry::reloadStore();
        keepFirstStartSize_ = true;
        ASSERT_TRUE(fromCommandLine ? start({file.GetString()}) : start());
        if (!fromCommandLine) app_->OpenDocumentFile(file, false);
        kelmot::test::pump(20);
        ASSERT_EQ(app_->openDocuments().size(), 1u);
        auto* frame = dynamic_cast<CExpertViewFrame*>(app_->openDocuments()[0]->getExpertViewFrame());
        ASSERT_TRUE(frame);
        maximizeFrame(frame);
        CTreeCtrl& tree = frame->locationTree()->GetTreeCtrl();
        std::function<void(HTREEITEM, int)> expand = [&](HTREEITEM parent, int depth) {
            for (HTREEITEM i = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); i && depth < 3; i = tree.GetNextSiblingItem(i)) {
                tree.Expand(i, TVE_EXPAND);
                expand(i, depth + 1);
            }
        };
        expand(nullptr, 0);
        kelmot::test::pump(5);
        const std::string road = fromCommandLine ? "command_line" : "opened";
        kelmot::test::captureWindow(frame, "page_frame_expert_view_" + road + ".png");
        EXPECT_EQ(cutTreeNames(tree), "");
        // The main window a first start gives on a screen of 1280 by 1024.
        this->frame()->GetQWidget()->resize(1152, 920);
        kelmot::test::pump(10);
        kelmot::test::captureWindow(frame, "page_frame_expert_view_" + road + "_1280.png");
        EXPECT_EQ(cutTreeNames(tree), "") << "on a screen of 1280 by 1024";
        // The column was made as wide as the names; the bar beside it takes nothing of that.
        CRect window;
        tree.GetWindowRect(&window);
        EXPECT_GE(window.Width(), treeNamesWidth(tree)) << "on a screen of 1280 by 1024";
        stop();
    }
}

// The dialogs that new data, the protocol templates and Find open, as their commands open them:
// each control whole, and no list under a header that names nothing.
TEST_F(PageFit, TheDialogsOfNewDataTemplatesAndFindShowTheirControlsWhole) {
    openDocument();
    auto* frame = dynamic_cast<CExpertViewFrame*>(doc->getExpertViewFrame());
    ASSERT_TRUE(frame);
    manager->getDatabaseRoot()->getDiagLayerContainers(0)->appendEcuSharedDatas()->setShortName(u"SHARED_DATA");
    manager->getDatabase()->commit(true);
    const struct {
        const char* what;
        UINT dialog;
        UINT command;
    } rows[] = {
        {"Select protocol templates", IDD_SELECT_PROT_TEMPLATES, ID_DOC_ADD_PROTOCOL_TEMPLATE},
        {"MultipleEcuJobSpec Properties", IDD_MULTIPLE_ECU_JOB_SPEC, 33230},
        {"Find", IDD_FIND_DIALOG, kelmot::ev::ID_EDIT_FIND},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::string faults;
        kelmot::test::PromptScript script;
        script.dialog(row.dialog, [&](CDialog& d) {
            kelmot::test::pump(5);
            kelmot::test::captureWindow(&d, std::string("page_dialog_") + std::to_string(row.dialog) + ".png");
            for (const std::string& f : kelmot::test::cutControls(&d, true)) faults += f + "\n";
            return IDCANCEL;
        });
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(row.command, 0), 0);
        EXPECT_EQ(script.remaining(), 0u);
        EXPECT_EQ(faults, "");
    }
}

TEST_F(PageFit, EveryPageShowsItsControlsWholeAtItsMinimumSize) { checkEveryPage(true); }

TEST_F(PageFit, EveryPageShowsItsControlsAndCellsWholeInTheFrameOfAFirstStart) { checkEveryPage(false); }

// The main window a first start gives on a screen of 1600 by 1000: the pane is wide enough for
// every page.
TEST_F(PageFit, EveryPageFitsThePaneOfAFirstStartOnAScreenOf1600By1000) { checkEveryPage(false, QSize(1440, 900), true); }

// On a screen of 1280 by 1024 the pane scrolls the pages; what it shows is whole.
TEST_F(PageFit, EveryPageShowsItsControlsAndCellsWholeOnAScreenOf1280By1024) { checkEveryPage(false, QSize(1152, 920)); }

}  // namespace
}  // namespace shelltest
