// What an author makes is whole: every road that makes a data object (New data, the wizards, the
// ECU-View's New) gives it what ODX requires, and its page offers every field; and a small ECU made
// from the protocol template through pages, commands and wizards only exports as ODX and PDX that
// the checker's schema rules accept, whose links all resolve in a new database and whose re-import
// is what was made.
#include "tests/app/new_element_roads.h"


namespace authored_ecu {
namespace {

using namespace evtest;
using namespace newroads;

TEST_F(NewElements, EveryRoadMakesThemWholeAndTheirPagesEditable) {
    for (const DataRoad& road : dataRoads()) {
        SCOPED_TRACE(road.name);
        const ODBObjectPtr before = lastOf(dictionary(), road.list);
        road.make();
        const ODBObjectPtr made = lastOf(dictionary(), road.list);
        ASSERT_TRUE(made);
        ASSERT_NE(made.get(), before.get()) << "nothing was made";
        ASSERT_EQ(made->getClassId(), road.cls);
        // A DTC-DOP holds its DTCS, whose DTCs no road can choose for the author: F7 names them.
        const std::string missing = missingIn(made.get());
        if (road.cls == 21)
            EXPECT_TRUE(missing.rfind("Error  106 (E2): Missing required element DTCS <", 0) == 0 &&
                        std::count(missing.begin(), missing.end(), '\n') == 1)
                << missing;
        else
            EXPECT_EQ(missing, "");
        // Its default name is one F7 takes.
        EXPECT_EQ(checkedAtDefaults(made.get()).with("Invalid short name"), "") << u8(CString(made->getShortName()));
        if (road.cls == 18) {
            EXPECT_EQ(u8(OmxUnitPtr(made)->getDisplayName()), u8(made->getShortName()));
        }
        if (road.cls != 44 && road.cls != 21) continue;
        // Its page: the physical and coded types' fields are there to edit.
        atBase();
        manager->selectElement(made.get(), true);
        pump(5);
        CSubDlgFrame* phys = nullptr;
        CSubDlgFrame* coded = nullptr;
        if (auto* dopPage = dynamic_cast<CDataObjectDialog*>(page())) {
            phys = &dopPage->m_physFrame;
            coded = &dopPage->m_codedFrame;
        } else if (auto* dtcDopPage = dynamic_cast<CDtcDopDialog*>(page())) {
            phys = &dtcDopPage->m_physFrame;
            coded = &dtcDopPage->m_codedFrame;
            EXPECT_TRUE(dtcDopPage->m_tabs.IsWindowEnabled());
        }
        ASSERT_TRUE(phys && phys->getSubDialog() && coded && coded->getSubDialog());
        EXPECT_TRUE(phys->getSubDialog()->GetDlgItem(IDC_PHYS_DATATYPE)->IsWindowEnabled());
        EXPECT_TRUE(coded->getSubDialog()->GetDlgItem(IDC_CT_BITLENGTH)->IsWindowEnabled());
    }
}

// Each kind of element an author makes through the wizards and New, with their defaults, and
// F7 at every rule's default severity: the element is whole and of its types, or F7 says why it
// is not; never a file a strict reader refuses while F7 is silent.
TEST_F(NewElements, WhatTheRoadsMakeIsValidOrF7SaysWhy) {
    for (const ElementRoad& road : elementRoads()) {
        SCOPED_TRACE(road.name);
        const Made made = road.make();
        ASSERT_TRUE(made.element && made.whole) << "nothing was made";
        const std::vector<std::string> lines = checkedAtDefaults(made.element.get()).lines;
        std::string all;
        for (const std::string& l : lines) all += l + "\n";
        if (*road.finding) {
            ASSERT_EQ(lines.size(), 1u) << all;
            EXPECT_EQ(lines[0].rfind(road.finding, 0), 0u) << all;
            EXPECT_NE(lines[0].find(u8(CString(made.whole->getPath()))), std::string::npos) << all;
        } else {
            EXPECT_EQ(all, "");
            road.valid(made.whole.get());
        }
        // The next road makes its own.
        orvadb::removeObject(made.element.get());
        if (made.element->getClassId() == eOmxClass_Request)
            if (OmxDiagCommPtr service = base->findDiagComms(u"ReadData")) orvadb::removeObject(service.object());
        manager->getDatabase()->commit(true);
        pump();
    }
}

// ---------------------------------------------------------------- the authored ECU

namespace fs = std::filesystem;

// The reference selection answered with that target.
std::function<int(CDialog&)> choose(ODBObject* target) {
    return [target](CDialog& d) {
        auto& dlg = dynamic_cast<SelectReferenceDlg&>(d);
        if (CWnd* link = d.GetDlgItem(kelmot::refselect::IDC_REF_ODXLINK)) link->SendMessage(BM_CLICK);
        dlg.SetSelectedObject(ODBObjectPtr(target));
        d.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
        return -1;
    };
}

// The texts of an export folder's ODX files, by file name.
std::map<std::string, std::string> filesOf(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        std::ifstream in(e.path(), std::ios::binary);
        out[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

// Every DIAG-LAYER-CONTAINER, COMPARAM-SUBSET and COMPARAM-SPEC of the database into the folder; the files written.
std::vector<MString> exportOdx(ODB* db, const fs::path& folder) {
    fs::create_directories(folder);
    OmxKelmotDbPtr root = db->getRoot();
    ExportData data;
    data.exportFolder = orvadb::fromUtf8(folder.string());
    for (uint32_t i = 0; i < root->getDiagLayerContainersCount(); ++i) data.entries.emplace_back(root->getDiagLayerContainers(i).object());
    for (uint32_t i = 0; i < root->getComparamSubsetsCount(); ++i) data.entries.emplace_back(root->getComparamSubsets(i).object());
    for (uint32_t i = 0; i < root->getComparamSpecsCount(); ++i) data.entries.emplace_back(root->getComparamSpecs(i).object());
    EXPECT_TRUE(startODXExport(db, data, nullptr));
    std::vector<MString> files;
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(orvadb::fromUtf8(e.path().string()));
    return files;
}

// What the findings say by the checker's ODX schema rules.
std::string bySchemaRules(const CaughtFindings& findings) {
    std::string out;
    DatabaseCheckConfig* rules = getCheckerConfiguration();
    for (uint32_t i = 0; i < rules->getRuleCount(); ++i)
        if (const CheckerRuleConfig* rule = rules->getRule(i); rule->getKind() == 0) out += findings.with(rule->getText());
    return out;
}

class AuthoredEcu : public shelltest::Shell {
protected:
    CKelEdiXDoc* doc = nullptr;
    DbManager* manager = nullptr;

    void TearDown() override {
        ::unsetenv("BRAMKIT_INSTALLATION_PATH");
        ::unsetenv("TMPDIR");
        Shell::TearDown();
    }
    CExpertViewFrame* ev() const { return frameOf(doc); }
    void command(UINT id) {
        ev()->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
        pump();
    }
    ODBObjectPtr current() const { return ODBObjectPtr(manager->getCurrentElement(), false); }
    CDialog* page() const {
        auto* pane = dynamic_cast<CEmptyDialog*>(ev()->propertyPane());
        return pane ? pane->getCurrentDialog() : nullptr;
    }
    void at(ODBObject* location) {
        ASSERT_TRUE(ev()->locationTree()->selectByPath(CString(location->getPath()), false));
        pump();
    }
    void select(ODBObject* element) {
        manager->selectElement(element, true);
        pump(5);
    }
    // A wizard command, naming what it makes; the made element.
    ODBObjectPtr wizard(UINT id, const char16_t* name) {
        PromptScript script;
        script.dialog(IDD_PELLACOR_WIZARD, finishNamed(name));
        command(id);
        EXPECT_EQ(script.remaining(), 0u) << id;
        return current();
    }
    // New data on the Data Navigator's category of that class, named on its page.
    ODBObjectPtr newData(DbObjectClass cls, const char16_t* name) {
        CTreeCtrl& tree = ev()->itemTree()->GetTreeCtrl();
        std::function<HTREEITEM(HTREEITEM)> find = [&](HTREEITEM parent) -> HTREEITEM {
            for (HTREEITEM i = tree.GetChildItem(parent); i; i = tree.GetNextSiblingItem(i)) {
                const CItemInfo* r = ev()->itemTree()->getItemInfo(i);
                if (r && (r->flags & CItemInfo::kCategory) && r->childClassId == cls) return i;
                if (HTREEITEM below = find(i)) return below;
            }
            return nullptr;
        };
        HTREEITEM node = find(TVI_ROOT);
        EXPECT_NE(node, nullptr) << cls;
        if (!node) return {};
        tree.SelectItem(node);
        pump();
        command(kelmot::ev::ID_NEW_DATA);
        ODBObjectPtr made = current();
        EXPECT_TRUE(made && made->getClassId() == cls) << cls;
        if (!made || made->getClassId() != cls) return {};
        select(made.get());
        rename(name);
        return made;
    }
    // The short name typed into the current page.
    void rename(const char16_t* name) {
        auto* naming = findChild<CSnLnDescSubDlg>(page());
        ASSERT_TRUE(naming);
        naming->m_shortName.SetWindowText(name);
        manager->getDatabase()->commit(true);
        pump();
    }
    // New in the grid (or tree) that has the focus.
    void newInFocus(CWnd& grid) {
        grid.SetFocus();
        manager->notifyNewCommand();
        manager->getDatabase()->commit(true);
        pump();
    }
};

TEST_F(AuthoredEcu, FromTemplateThroughThePagesToValidOdx) {
    ::setenv("BRAMKIT_INSTALLATION_PATH", (kelmot::test::binaryDir() / "bin").c_str(), 1);
    ::setenv("TMPDIR", path("tmp").toUtf8().constData(), 1);
    QDir().mkpath(path("tmp"));
    QDir().mkpath(path("new"));
    ASSERT_TRUE(start());
    setForceProject(0);
    setShowSwitchDlgAlways(0);
    createFromTemplate(path("new/ecu.qyd"), u"UDS_on_CAN");
    ASSERT_EQ(app_->openDocuments().size(), 1u);
    doc = app_->openDocuments()[0];
    manager = doc->getDbManager();
    ASSERT_TRUE(ev());
    ODB* db = manager->getDatabase();
    OmxKelmotDbPtr root = manager->getDatabaseRoot();
    OmxDiagLayerContainerPtr container = root->getDiagLayerContainers(0);

    // The base variant, and in its data dictionary the unit with its dimension.
    OmxBaseVariantPtr base(wizard(kelmot::ev::ID_INSERT_BASE_VARIANT, u"BV_Authored"));
    base = container->findBaseVariants(u"BV_Authored");
    ASSERT_TRUE(base);
    at(base.object());
    OmxUnitPtr unit(wizard(kelmot::ev::ID_NEW_UNIT, u"km_h"));
    ASSERT_TRUE(unit);
    at(base.object());
    OmxPhysicalDimensionPtr dimension(newData(41, u"PD_Velocity"));
    ASSERT_TRUE(dimension);
    select(unit.object());
    {
        auto* unitPage = findChild<CUnitDialog>(page());
        ASSERT_TRUE(unitPage);
        PromptScript script;
        script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, choose(dimension.object()));
        unitPage->m_dimension.selectReference();
        EXPECT_EQ(script.remaining(), 0u);
    }

    // The linear DOP with its unit.
    at(base.object());
    OmxDataObjectPropPtr linear(wizard(kelmot::ev::ID_NEW_DOP_LINEAR, u"DOP_Speed"));
    ASSERT_TRUE(linear);
    select(linear.object());
    {
        auto* dopPage = dynamic_cast<CDataObjectDialog*>(page());
        ASSERT_TRUE(dopPage);
        PromptScript script;
        script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, choose(unit.object()));
        dopPage->m_unitRef.selectReference();
        EXPECT_EQ(script.remaining(), 0u);
        // Its factor and offset on the Compu-Method tab.
        clickTab(dopPage->m_tabs, 1);
        CCompuMethodDialog* compu = dopPage->compuMethodPanel();
        ASSERT_TRUE(compu && compu->m_scalePanel);
        compu->m_scalePanel->m_offset.SetWindowText(u"-40");
        compu->m_scalePanel->m_factor.SetWindowText(u"0.5");
        compu->m_scalePanel->m_denominator.SetWindowText(u"1");
        db->commit(true);
        clickTab(dopPage->m_tabs, 0);
    }
    // A factor of 0.5 gives physical values that are no integers.
    EXPECT_EQ(linear->getPhysicalType()->getBaseDataType(), eOmxPhysicalDataType_AFloat64);

    // The TEXTTABLE DOP with three scales typed into its Compu-Method tab: the wizard's first,
    // two more made by New.
    at(base.object());
    OmxDataObjectPropPtr texttable(wizard(kelmot::ev::ID_NEW_DOP_TEXTTABLE, u"DOP_State"));
    ASSERT_TRUE(texttable);
    select(texttable.object());
    {
        auto* dopPage = dynamic_cast<CDataObjectDialog*>(page());
        ASSERT_TRUE(dopPage);
        clickTab(dopPage->m_tabs, 1);
        CCompuMethodDialog* compu = dopPage->compuMethodPanel();
        ASSERT_TRUE(compu);
        const char16_t* texts[] = {u"Off", u"On", u"Error"};
        const char16_t* limits[] = {u"0", u"1", u"2"};
        for (int i = 0; i < 3; ++i) {
            if (i > 0) newInFocus(compu->m_textTable);
            typeCell(compu->m_textTable, i, 3, texts[i]);
            typeCell(compu->m_textTable, i, 5, limits[i]);
            typeCell(compu->m_textTable, i, 8, limits[i]);
            db->commit(true);
        }
    }
    // A text table's physical values are texts.
    EXPECT_EQ(texttable->getPhysicalType()->getBaseDataType(), eOmxPhysicalDataType_AUnicode2string);

    // The structure, and the table keyed by the linear DOP with three rows.
    at(base.object());
    OmxStructurePtr structure(wizard(kelmot::ev::ID_NEW_DOP_STRUCTURE, u"STR_Record"));
    ASSERT_TRUE(structure);
    at(base.object());
    OmxTablePtr table(newData(160, u"TAB_Modes"));
    ASSERT_TRUE(table);
    {
        auto* tablePage = findChild<CTableDialog>(page());
        ASSERT_TRUE(tablePage);
        PromptScript script;
        script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, choose(linear.object()));
        tablePage->m_keyDop.selectReference();
        EXPECT_EQ(script.remaining(), 0u);
    }
    select(structure.object());
    select(table.object());
    {
        // The rows, their keys typed as physical values of the key DOP.
        auto* tablePage = findChild<CTableDialog>(page());
        ASSERT_TRUE(tablePage);
        const char16_t* keys[] = {u"10", u"20", u"30"};
        for (int i = 0; i < 3; ++i) {
            newInFocus(tablePage->m_rows);
            typeCell(tablePage->m_rows, i, 5, keys[i]);
            db->commit(true);
        }
        EXPECT_EQ(table->getTableRowsCount(), 3u);
    }

    // The DTC-DOP with two DTCs made on its DTCs tab.
    at(base.object());
    OmxDtcDopPtr dtcDop(wizard(kelmot::ev::ID_NEW_ERROR_MEMORY, u"DTC_Faults"));
    ASSERT_TRUE(dtcDop);
    select(dtcDop.object());
    {
        auto* dtcPage = dynamic_cast<CDtcDopDialog*>(page());
        ASSERT_TRUE(dtcPage);
        // Codes of 16 bits need a coded type that wide: the wizard's is 8 bits.
        auto* coded = dynamic_cast<CCodedTypeDialog*>(dtcPage->m_codedFrame.getSubDialog());
        ASSERT_TRUE(coded);
        coded->m_bitLength.SetSel(0, -1);
        kelmot::test::typeText(&coded->m_bitLength, "16");
        db->commit(true);
        EXPECT_EQ(dtcDop->getDiagCodedType()->getBitLength(), 16u);
        clickTab(dtcPage->m_tabs, 2);
        ASSERT_TRUE(dtcPage->dtcsPanel());
        for (int i = 0; i < 2; ++i) newInFocus(dtcPage->dtcsPanel()->m_dtcList);
        ASSERT_TRUE(dtcDop->getDtcs());
        EXPECT_EQ(dtcDop->getDtcs()->getDtcsCount(), 2u);
    }

    // The DTCs' codes and texts typed in the ECU-View's grid of the DTC-DOP.
    manager->setCurrentLocation(base.get());
    doc->openEcuViewFrame(false);
    pump();
    {
        auto* ecu = dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame());
        ASSERT_NE(ecu, nullptr);
        HTREEITEM item = ecuItem(ecu, u"BV_Authored (SN!)<::>Error Memory<::>Sets of DTCs<::>DTC_Faults (SN!)");
        ASSERT_NE(item, nullptr);
        ecu->tree()->GetTreeCtrl().SelectItem(item);
        pump(5);
        auto* group = findChild<CEcuViewDtcGroupDlg>(ecu);
        ASSERT_TRUE(group);
        ASSERT_EQ(group->dtcList().GetItemCount(), 2);
        const char16_t* codes[] = {u"C001", u"C002"};
        const char16_t* texts[] = {u"Speed sensor fault", u"Speed signal implausible"};
        for (int i = 0; i < 2; ++i) {
            typeCell(group->dtcList(), i, 1, codes[i]);
            typeCell(group->dtcList(), i, 2, texts[i]);
            db->commit(true);
        }
        ecu->SendMessage(WM_CLOSE);
        pump();
    }

    // The comparam reference of the base variant, to a comparam of the template's subset.
    at(base.object());
    {
        ASSERT_GT(root->getComparamSubsetsCount(), 0u);
        OmxComparamSubsetPtr subset = root->getComparamSubsets(0);
        ASSERT_GT(subset->getComparamsCount(), 0u);
        PromptScript script;
        script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, choose(subset->getComparams(0).object()));
        CTreeCtrl& tree = ev()->itemTree()->GetTreeCtrl();
        std::function<HTREEITEM(HTREEITEM)> find = [&](HTREEITEM parent) -> HTREEITEM {
            for (HTREEITEM i = tree.GetChildItem(parent); i; i = tree.GetNextSiblingItem(i)) {
                const CItemInfo* r = ev()->itemTree()->getItemInfo(i);
                if (r && (r->flags & CItemInfo::kCategory) && r->childClassId == 35) return i;
                if (HTREEITEM below = find(i)) return below;
            }
            return nullptr;
        };
        HTREEITEM node = find(TVI_ROOT);
        ASSERT_NE(node, nullptr);
        tree.SelectItem(node);
        pump();
        const uint32_t before = base->getComparamRefsCount();
        command(kelmot::ev::ID_NEW_DATA);
        EXPECT_EQ(script.remaining(), 0u);
        EXPECT_EQ(base->getComparamRefsCount(), before + 1);
    }

    // The service with its request and responses chosen on its page, and a functional class.
    at(base.object());
    OmxDiagServicePtr service(wizard(kelmot::ev::ID_NEW_SERVICE, u"ReadSpeed"));
    at(base.object());
    OmxRequestPtr request(wizard(kelmot::ev::ID_NEW_REQUEST, u"RQ_ReadSpeed"));
    at(base.object());
    OmxPosResponsePtr positive(wizard(kelmot::ev::ID_NEW_RESPONSE, u"PR_ReadSpeed"));
    at(base.object());
    OmxNegResponsePtr negative(newData(57, u"NR_ReadSpeed"));
    at(base.object());
    OmxFunctClassPtr functClass(newData(8, u"FC_Speed"));
    ASSERT_TRUE(service && request && positive && negative && functClass);
    select(service.object());
    {
        auto* messages = findChild<CCommunicationServiceDialog>(page());
        ASSERT_TRUE(messages);
        const std::pair<HTREEITEM, ODBObject*> picks[] = {{messages->m_requestCategory, request.object()},
                                                           {messages->m_responsesCategory, positive.object()},
                                                           {messages->m_negativeCategory, negative.object()}};
        for (const auto& [group, target] : picks) {
            PromptScript script;
            script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, choose(target));
            messages->m_tree.SetFocus();
            messages->m_tree.SelectItem(group);
            pump();
            manager->notifyNewCommand();
            pump();
            EXPECT_EQ(script.remaining(), 0u);
        }
    }
    EXPECT_EQ(service->getRequestRefTarget().get(), request.object());
    EXPECT_EQ(service->getPosResponseRefsCount(), 1u);
    EXPECT_EQ(service->getNegResponseRefsCount(), 1u);
    db->commit(true);

    // The ECU variant below the base variant, which overwrites the service.
    at(base.object());
    wizard(kelmot::ev::ID_INSERT_ECU_VARIANT, u"EV_Authored");
    OmxEcuVariantPtr variant = container->findEcuVariants(u"EV_Authored");
    ASSERT_TRUE(variant);
    at(variant.object());
    select(service.object());
    command(kelmot::ev::ID_OVERWRITE_DATA);
    db->commit(true);
    EXPECT_TRUE(variant->findDiagComms(u"ReadSpeed")) << "the overwritten service";

    // What was made passes every rule, the typing rules at their default severity among them.
    EXPECT_EQ(allFindings(db), "");

    // Exported as ODX and imported into a new database: every link resolves, the rules find
    // nothing, and its export is the first one.
    const fs::path out = fs::path(path("export").toStdString());
    const std::vector<MString> files = exportOdx(db, out / "first");
    ODB* fresh = createKelmotDb(nullptr);
    ImportSettings settings;
    settings.setImportProperties(false, true, false, true, true, false, false, false);
    ASSERT_TRUE(importODXToDatabase(fresh, files, nullptr, settings, nullptr));
    {
        CaughtFindings findings;
        fresh->setEventCallback(&findings);
        checkDatabase(OmxKelmotDbPtr(fresh->getRoot()).get(), false, false);
        fresh->setEventCallback(nullptr);
        EXPECT_EQ(findings.with("Unresolved ODXLINK"), "");
        EXPECT_EQ(bySchemaRules(findings), "");
    }
    {
        // What was authored came back: names, links, scales, rows, DTCs, the overwrite.
        OmxDiagLayerContainerPtr c = OmxKelmotDbPtr(fresh->getRoot())->findDiagLayerContainers(container->getShortName());
        ASSERT_TRUE(c);
        OmxBaseVariantPtr bv = c->findBaseVariants(u"BV_Authored");
        ASSERT_TRUE(bv && bv->getDiagDataDictionarySpec());
        OmxDiagDataDictionarySpecPtr dd = bv->getDiagDataDictionarySpec();
        OmxUnitPtr km = dd->getUnitSpec() ? dd->getUnitSpec()->findUnits(u"km_h") : OmxUnitPtr();
        ASSERT_TRUE(km);
        EXPECT_EQ(u8(km->getDisplayName()), "km_h");
        ASSERT_TRUE(km->getPhysicalDimensionRefTarget());
        EXPECT_EQ(u8(km->getPhysicalDimensionRefTarget()->getShortName()), "PD_Velocity");
        OmxDataObjectPropPtr speed = dd->findDataObjectProps(u"DOP_Speed");
        ASSERT_TRUE(speed && speed->getUnitRefTarget());
        EXPECT_EQ(speed->getUnitRefTarget().get(), km.object());
        EXPECT_EQ(speed->getCompuMethod()->getCategory(), eOmxCompuCategory_Linear);
        EXPECT_EQ(speed->getPhysicalType()->getBaseDataType(), eOmxPhysicalDataType_AFloat64);
        {
            OmxCompuInternalToPhysPtr toPhys = speed->getCompuMethod()->getCompuInternalToPhys();
            OmxCompuScalePtr scale = toPhys && toPhys->getCompuScalesCount() ? toPhys->getCompuScales(0) : OmxCompuScalePtr();
            OmxCompuRationalCoeffsPtr coeffs = scale ? scale->getCompuRationalCoeffs() : OmxCompuRationalCoeffsPtr();
            EXPECT_TRUE(coeffs && coeffs->getNumeratorsCount() == 2 && coeffs->getDenominatorsCount() == 1)
                << "the linear scale's factor, offset and denominator";
            if (coeffs && coeffs->getNumeratorsCount() == 2) {
                EXPECT_EQ(coeffs->getNumerators(0)->getContent(), -40.0);
                EXPECT_EQ(coeffs->getNumerators(1)->getContent(), 0.5);
            }
        }
        OmxDataObjectPropPtr state = dd->findDataObjectProps(u"DOP_State");
        ASSERT_TRUE(state && state->getCompuMethod() && state->getCompuMethod()->getCompuInternalToPhys());
        EXPECT_EQ(state->getPhysicalType()->getBaseDataType(), eOmxPhysicalDataType_AUnicode2string);
        OmxCompuInternalToPhysPtr scales = state->getCompuMethod()->getCompuInternalToPhys();
        ASSERT_EQ(scales->getCompuScalesCount(), 3u);
        const char* texts[] = {"Off", "On", "Error"};
        for (uint32_t i = 0; i < 3; ++i) {
            OmxCompuScalePtr scale = scales->getCompuScales(i);
            const bool text = scale->getCompuConst() && scale->getCompuConst()->getVt();
            EXPECT_TRUE(text) << "scale " << i << " has no text";
            if (text) EXPECT_EQ(u8(scale->getCompuConst()->getVt()->getContent()), texts[i]);
            EXPECT_TRUE(scale->getLowerLimit()) << "scale " << i << " has no lower limit";
            if (scale->getLowerLimit()) EXPECT_EQ(u8(scale->getLowerLimit()->getContent()), std::to_string(i));
        }
        EXPECT_TRUE(dd->findStructures(u"STR_Record"));
        OmxTablePtr modes = dd->findTables(u"TAB_Modes");
        ASSERT_TRUE(modes);
        EXPECT_EQ(modes->getKeyDopRefTarget().get(), speed.object());
        ASSERT_EQ(modes->getTableRowsCount(), 3u);
        for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(u8(modes->getTableRows(i)->getKey()), std::to_string(10 * (i + 1)));
        OmxDtcDopPtr faults = dd->findDtcDops(u"DTC_Faults");
        ASSERT_TRUE(faults && faults->getDtcs());
        ASSERT_EQ(faults->getDtcs()->getDtcsCount(), 2u);
        const uint32_t codes[] = {0xC001, 0xC002};
        const char* dtcTexts[] = {"Speed sensor fault", "Speed signal implausible"};
        for (uint32_t i = 0; i < 2; ++i) {
            OmxDtcPtr dtc = faults->getDtcs()->getDtcs(i);
            EXPECT_EQ(dtc->getTroubleCode(), codes[i]);
            EXPECT_TRUE(dtc->getText()) << "DTC " << i << " has no TEXT";
            if (dtc->getText()) EXPECT_EQ(u8(dtc->getText()->getContent()), dtcTexts[i]);
        }
        EXPECT_GT(bv->getComparamRefsCount(), 0u);
        OmxDiagServicePtr read(bv->findDiagComms(u"ReadSpeed"));
        ASSERT_TRUE(read);
        ASSERT_TRUE(read->getRequestRefTarget());
        EXPECT_EQ(u8(read->getRequestRefTarget()->getShortName()), "RQ_ReadSpeed");
        EXPECT_EQ(read->getPosResponseRefsCount(), 1u);
        EXPECT_EQ(read->getNegResponseRefsCount(), 1u);
        EXPECT_TRUE(bv->findFunctClasss(u"FC_Speed"));
        OmxEcuVariantPtr ev = c->findEcuVariants(u"EV_Authored");
        ASSERT_TRUE(ev);
        EXPECT_TRUE(ev->findDiagComms(u"ReadSpeed"));
    }
    exportOdx(fresh, out / "again");
    EXPECT_EQ(filesOf(out / "again"), filesOf(out / "first"));
    fresh->release();

    // As a PDX package of all the data: it imports with its links resolved, to the same ODX.
    command(kelmot::ev::ID_CREATE_PDX_OF_ALL_DATA);
    const std::string pdx = (out / "ecu.pdx").string();
    {
        PromptScript script;
        // The catalog just made is a change: what the check found before no longer holds.
        script.messageBox(u"Currently the database is unchecked!", IDYES);
        script.file(AfxPromptKind::FileSave, {CString::FromUtf8(pdx)});
        doc->OnExportAsPdx();
        pump();
    }
    ASSERT_TRUE(fs::exists(pdx));
    ODB* unpacked = createKelmotDb(nullptr);
    EXPECT_LE(importPDXToDatabase(unpacked, orvadb::fromUtf8(pdx).c_str(), nullptr), 1);
    {
        CaughtFindings findings;
        unpacked->setEventCallback(&findings);
        checkDatabase(OmxKelmotDbPtr(unpacked->getRoot()).get(), false, false);
        unpacked->setEventCallback(nullptr);
        EXPECT_EQ(findings.with("Unresolved ODXLINK"), "");
        EXPECT_EQ(bySchemaRules(findings), "");
    }
    exportOdx(unpacked, out / "unpacked");
    for (const auto& [name, text] : filesOf(out / "first"))
        EXPECT_EQ(filesOf(out / "unpacked")[name], text) << name;
    unpacked->release();
}

}  // namespace
}  // namespace authored_ecu
