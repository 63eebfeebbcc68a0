// The roads by which an author makes data, shared by the tests that judge what they make: the
// base variant "BV" below the protocol "P" in the Expert-View, the wizard and New commands run there
// as the user runs them, and F7 over what they made.
#pragma once

#include "tests/app/strict_reader_exports.h"
#include "tests/expertview/ev_fixture.h"
#include "tests/ecuview/ecu_tree_items.h"
#include "tests/support/list_rows.h"
#include "tests/support/testdata.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "app/resources/resource.h"
#include "dialogs/dataobjects/DataObjectDialog.h"
#include "dialogs/dataobjects/DtcDopDialog.h"
#include "dialogs/dataobjects/TableDialog.h"
#include "dialogs/dataobjects/UnitDialog.h"
#include "document/resources/resource.h"
#include "panels/CodedTypeDialog.h"
#include "panels/CommunicationServiceDialog.h"
#include "panels/CompuMethodDialog.h"
#include "panels/CompuScalePanels.h"
#include "panels/DtcsDialog.h"
#include "panels/SnLnDescSubDlg.h"
#include "platform/orvadb/odx/odx_export.h"
#include "platform/orvadb/odx/odx_import.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/resources/resource.h"
#include "ecuview/EcuViewFrame.h"
#include "ecuview/EcuViewTreeView.h"
#include "dialogs/services/MessagePages.h"
#include "editors/typed/TypedValue.h"
#include "ecuview/pages/EcuViewDiagServiceDialog.h"
#include "ecuview/pages/EcuViewErrorMemoryPages.h"
#include "hub/ItemInfo.h"
#include "navigators/EmptyDialog.h"
#include "panels/resources/element_panel_resource.h"
#include "panels/resources/param_panel_resource.h"
#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/kinds.h"
#include "platform/orvadb/meta.h"
#include "platform/pellacor/wizard.h"

namespace newroads {

using namespace evtest;
using kelmot::ev::ID_NEW_DATA;

using strict_reader::CaughtFindings;

// Whether a road got that far; a failure that says what it lacked when not.
template <class T>
bool reached(const T& got, const char* what) {
    const bool ok = static_cast<bool>(got);
    EXPECT_TRUE(ok) << what;
    return ok;
}

// F7 over the element and what it holds: its findings at every rule's default severity.
inline CaughtFindings checkedAtDefaults(ODBObject* element) {
    getCheckerConfiguration()->resetToDefaults();
    ODB* db = element->getDatabase();
    CaughtFindings findings;
    OdbEventCallback* was = db->getEventCallback();
    db->setEventCallback(&findings);
    int state = -1;
    checkObject(element, true, state, 0, 0, false, false);
    db->setEventCallback(was);
    return findings;
}

// The schema findings of the element and what it holds.
inline std::string missingIn(ODBObject* element) { return checkedAtDefaults(element).with("Missing required"); }

// The wizard that opens names what it edits and finishes.
inline std::function<int(CDialog&)> finishNamed(const char16_t* name) {
    return [name](CDialog& d) {
        d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, name);
        d.SendMessage(WM_COMMAND, ID_WIZNEXT, 0);
        d.SendMessage(WM_COMMAND, ID_WIZFINISH, 0);
        return static_cast<int>(ID_WIZFINISH);
    };
}

using ecutree::ecuItem;
using ecutree::ecuItemOf;
using kelmot::test::findChild;
using kelmot::test::typeCell;

// A tab clicked as the user does.
inline void clickTab(CTabCtrl& tabs, int index) {
    CRect r;
    tabs.GetItemRect(index, &r);
    kelmot::test::click(&tabs, r.CenterPoint().x, r.CenterPoint().y);
    pump(5);
}

class NewElements : public ExpertView {
protected:
    OmxBaseVariantPtr base;

    void SetUp() override {
        ExpertView::SetUp();
        openDocument();
        setShowSwitchDlgAlways(0);
        OmxDiagLayerContainerPtr container = manager->getDatabaseRoot()->getDiagLayerContainers(0);
        OmxProtocolPtr protocol = container->appendProtocols();
        protocol->setShortName(u"P");
        base = container->appendBaseVariants();
        base->setShortName(u"BV");
        base->appendParentRefs(eOmxClass_ProtocolParentRef)->setTargetTarget(protocol.get());
        manager->getDatabase()->commit(true);
        pump();
    }
    void TearDown() override {
        base = nullptr;
        ExpertView::TearDown();
    }
    void atBase() {
        ASSERT_TRUE(evFrame()->locationTree()->selectByPath(CString(base->getPath()), false));
        pump();
    }
    // A wizard command at the base variant, naming what it makes and finishing.
    void runWizard(UINT id, const char16_t* name) {
        atBase();
        PromptScript script;
        script.dialog(IDD_PELLACOR_WIZARD, finishNamed(name));
        command(evFrame(), id);
        pump();
        EXPECT_EQ(script.remaining(), 0u);
    }
    // The Data Navigator's category node of that child class.
    HTREEITEM category(DbObjectClass cls) {
        CTreeCtrl& tree = evFrame()->itemTree()->GetTreeCtrl();
        std::function<HTREEITEM(HTREEITEM)> find = [&](HTREEITEM parent) -> HTREEITEM {
            for (HTREEITEM i = tree.GetChildItem(parent); i; i = tree.GetNextSiblingItem(i)) {
                const CItemInfo* r = evFrame()->itemTree()->getItemInfo(i);
                if (r && (r->flags & CItemInfo::kCategory) && r->childClassId == cls) return i;
                if (HTREEITEM below = find(i)) return below;
            }
            return nullptr;
        };
        return find(TVI_ROOT);
    }
    // New data on the Data Navigator's category of that class, at the location shown.
    void newDataOn(DbObjectClass cls) {
        HTREEITEM node = category(cls);
        ASSERT_NE(node, nullptr) << cls;
        evFrame()->itemTree()->GetTreeCtrl().SelectItem(node);
        pump();
        command(evFrame(), ID_NEW_DATA);
        pump();
    }
    OmxDiagDataDictionarySpecPtr dictionary() const { return base->getOrCreateDiagDataDictionarySpec(); }
    // A road that makes a data element at the base variant, and the list of its data dictionary
    // ("UnitSpec/Units": of its UNIT-SPEC) where the element lands.
    struct DataRoad {
        const char* name;
        std::function<void()> make;
        const char* list;
        DbObjectClass cls;
    };
    // New data on each category of data, the wizards that make data, and the ECU-View's New.
    std::vector<DataRoad> dataRoads() {
        auto newData = [this](DbObjectClass cls) {
            return [this, cls] {
                atBase();
                newDataOn(cls);
            };
        };
        auto wizard = [this](UINT id, const char16_t* name) { return [this, id, name] { runWizard(id, name); }; };
        auto ecuViewNew = [this] {
            manager->setCurrentLocation(base.get());
            doc->openEcuViewFrame(false);
            pump();
            auto* f = dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame());
            ASSERT_NE(f, nullptr);
            HTREEITEM sets = ecuItem(f, u"BV (SN!)<::>Error Memory<::>Sets of DTCs");
            ASSERT_NE(sets, nullptr);
            f->tree()->GetTreeCtrl().SelectItem(sets);
            pump();
            PromptScript script;
            script.dialog(IDD_PELLACOR_WIZARD, finishNamed(u"ECU_VIEW_DTCS"));
            command(f, ID_NEW_DATA);
            EXPECT_EQ(script.remaining(), 0u);
            f->SendMessage(WM_CLOSE);
            pump();
        };
        return {
            {"New data: a DOP", newData(44), "DataObjectProps", 44},
            {"New data: a DTC-DOP", newData(21), "DtcDops", 21},
            {"New data: a unit", newData(18), "UnitSpec/Units", 18},
            {"New data: a structure", newData(67), "Structures", 67},
            {"New data: a table", newData(160), "Tables", 160},
            {"the identical DOP wizard", wizard(kelmot::ev::ID_NEW_DOP_IDENTICAL, u"DOP_IDENTICAL"), "DataObjectProps", 44},
            {"the linear DOP wizard", wizard(kelmot::ev::ID_NEW_DOP_LINEAR, u"DOP_LINEAR"), "DataObjectProps", 44},
            {"the texttable DOP wizard", wizard(kelmot::ev::ID_NEW_DOP_TEXTTABLE, u"DOP_TEXTTABLE"), "DataObjectProps", 44},
            {"the structure wizard", wizard(kelmot::ev::ID_NEW_DOP_STRUCTURE, u"STRUCTURE"), "Structures", 67},
            {"the unit wizard", wizard(kelmot::ev::ID_NEW_UNIT, u"km_h"), "UnitSpec/Units", 18},
            {"the DTC-DOP wizard", wizard(kelmot::ev::ID_NEW_ERROR_MEMORY, u"DTC_DOP"), "DtcDops", 21},
            {"the ECU-View's New under Sets of DTCs", ecuViewNew, "DtcDops", 21},
        };
    }
    CDialog* page() const {
        auto* pane = dynamic_cast<CEmptyDialog*>(evFrame()->propertyPane());
        return pane ? pane->getCurrentDialog() : nullptr;
    }
    struct Made {
        ODBObjectPtr element;   // what F7 checks
        ODBObjectPtr whole;     // the element that must be valid when F7 finds nothing
    };
    struct ElementRoad {
        const char* name;
        std::function<Made()> make;
        const char* finding;                          // the start of F7's one line; empty: none
        std::function<void(ODBObject*)> valid;        // what ODX requires of it, where F7 finds nothing
    };
    // The roads to an element below a data element (a parameter, a DTC, a scale), some with values
    // typed as the author types them, and what F7 says of each.
    std::vector<ElementRoad> elementRoads() {
        auto ecuView = [this]() -> CEcuViewChildFrame* {
            manager->setCurrentLocation(base.get());
            doc->openEcuViewFrame(false);
            pump();
            return dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame());
        };
        auto closeEcuView = [](CEcuViewChildFrame* f) {
            f->SendMessage(WM_CLOSE);
            pump();
        };
        // A wizard command at the base variant naming what it makes, which is then selected.
        auto wizardMade = [this](UINT id, const char16_t* name) -> ODBObjectPtr {
            runWizard(id, name);
            ODBObjectPtr made(manager->getCurrentElement(), false);
            if (!made) return made;
            atBase();
            manager->selectElement(made.get(), true);
            pump(5);
            return made;
        };
        // The ECU-View's S wizard, then New in the new service's Request grid: the request and its
        // parameter; the text typed into the parameter's Value cell, when one is given.
        auto requestParam = [this, ecuView, closeEcuView](const char16_t* value) {
            return [this, ecuView, closeEcuView, value]() -> Made {
                CEcuViewChildFrame* f = ecuView();
                EXPECT_NE(f, nullptr);
                if (!f) return {};
                {
                    PromptScript script;
                    script.dialog(IDD_PELLACOR_WIZARD, finishNamed(u"ReadData"));
                    command(f, kelmot::ev::ID_NEW_SERVICE);
                    pump(5);
                    EXPECT_EQ(script.remaining(), 0u);
                }
                OmxDiagServicePtr service(base->findDiagComms(u"ReadData"));
                if (!reached(service, "the service")) return {};
                HTREEITEM item = ecuItemOf(f, service.object());
                EXPECT_NE(item, nullptr);
                if (!item) return {};
                f->tree()->GetTreeCtrl().SelectItem(item);
                pump(5);
                auto* page = findChild<CEcuViewDiagServiceDialog>(f);
                EXPECT_TRUE(page && page->requestPart()) << "the service page";
                if (!page || !page->requestPart()) return {};
                CEditListControl& grid = page->requestPart()->paramList();
                {
                    PromptScript script;
                    script.dialog(IDD_PELLACOR_WIZARD, finishNamed(u"SID"));
                    grid.SetFocus();
                    manager->notifyNewCommand();
                    EXPECT_EQ(script.remaining(), 0u);
                }
                OmxRequestPtr request(service->getRequestRefTarget());
                EXPECT_TRUE(request && request->getParamsCount() == 1);
                if (!request || request->getParamsCount() != 1) return {};
                ODBObjectPtr param(request->getParams(0).object());
                if (value) {
                    // Typed key by key into the cell's editor that Enter opens, as the author does.
                    grid.SetFocus();
                    EXPECT_TRUE(grid.selectCellOf(param.get(), 1));
                    kelmot::test::pressKey(&grid, Qt::Key_Return);
                    EXPECT_TRUE(grid.isEditing());
                    auto* field = dynamic_cast<CTypedValueEdit*>(grid.getColumnData(1)->editor);
                    EXPECT_TRUE(field && field->activeWindow);
                    if (field && field->activeWindow) {
                        field->activeWindow->SetFocus();
                        if (auto* edit = dynamic_cast<CEdit*>(field->activeWindow)) edit->SetSel(0, -1);
                        kelmot::test::typeText(field->activeWindow, orvadb::toUtf8(value).c_str());
                    }
                    grid.endEdit(true);
                    manager->getDatabase()->commit(true);
                }
                closeEcuView(f);
                return {ODBObjectPtr(request.object()), param};
            };
        };
        // The request wizard, then New in the request page's grid and the kind chosen in its
        // ParamType cell.
        auto expertParam = [this, wizardMade](const char* kind) {
            return [this, wizardMade, kind]() -> Made {
                OmxRequestPtr request(wizardMade(kelmot::ev::ID_NEW_REQUEST, u"RQ_Expert"));
                if (!reached(request, "the request")) return {};
                auto* requestPage = dynamic_cast<CRequestDialog*>(page());
                if (!reached(requestPage, "the request page")) return {};
                requestPage->grid().SetFocus();
                manager->notifyNewCommand();
                pump();
                EXPECT_EQ(request->getParamsCount(), 1u);
                if (request->getParamsCount() != 1) return {};
                ODBObjectPtr param(request->getParams(0).object());
                EXPECT_TRUE(orvadb::setKindValue(param.get(), "Param", orvadb::enumByName("ParamType")->byText(kind)->value));
                manager->getDatabase()->commit(true);
                pump();
                return {ODBObjectPtr(request.object()), param};
            };
        };
        // A DTC-DOP of the wizard's defaults and one DTC made by New on its DTCs tab; the code and
        // the text typed into the ECU-View's DTC grid, when given.
        auto newDtc = [this, wizardMade, ecuView, closeEcuView](const char16_t* code, const char16_t* text, bool cleared = false) {
            return [this, wizardMade, ecuView, closeEcuView, code, text, cleared]() -> Made {
                OmxDtcDopPtr dtcDop(wizardMade(kelmot::ev::ID_NEW_ERROR_MEMORY, u"DTC_DOP"));
                if (!reached(dtcDop, "the DTC-DOP")) return {};
                auto* dtcPage = dynamic_cast<CDtcDopDialog*>(page());
                if (!reached(dtcPage, "the DTC-DOP page")) return {};
                clickTab(dtcPage->m_tabs, 2);
                if (!reached(dtcPage->dtcsPanel(), "its DTCs tab")) return {};
                dtcPage->dtcsPanel()->m_dtcList.SetFocus();
                manager->notifyNewCommand();
                manager->getDatabase()->commit(true);
                pump();
                EXPECT_TRUE(dtcDop->getDtcs() && dtcDop->getDtcs()->getDtcsCount() == 1);
                if (!dtcDop->getDtcs() || dtcDop->getDtcs()->getDtcsCount() != 1) return {};
                ODBObjectPtr dtc(dtcDop->getDtcs()->getDtcs(0).object());
                if (code) {
                    CEcuViewChildFrame* f = ecuView();
                    HTREEITEM item = f ? ecuItemOf(f, dtcDop.object()) : nullptr;
                    EXPECT_NE(item, nullptr);
                    if (!item) return {};
                    f->tree()->GetTreeCtrl().SelectItem(item);
                    pump(5);
                    auto* group = findChild<CEcuViewDtcGroupDlg>(f);
                    if (!reached(group, "the ECU-View's DTC grid")) return {};
                    typeCell(group->dtcList(), 0, 1, code);
                    typeCell(group->dtcList(), 0, 2, text);
                    manager->getDatabase()->commit(true);
                    if (cleared) {
                        typeCell(group->dtcList(), 0, 2, u"");
                        manager->getDatabase()->commit(true);
                    }
                    closeEcuView(f);
                }
                return {ODBObjectPtr(dtcDop.object()), dtc};
            };
        };
        // The TEXTTABLE DOP wizard with its defaults, its one entry typed on its Compu-Method tab.
        auto textScale = [this, wizardMade](const char16_t* lower, const char16_t* upper) {
            return [this, wizardMade, lower, upper]() -> Made {
                OmxDataObjectPropPtr dop(wizardMade(kelmot::ev::ID_NEW_DOP_TEXTTABLE, u"DOP_Mode"));
                if (!reached(dop, "the DOP")) return {};
                auto* dopPage = dynamic_cast<CDataObjectDialog*>(page());
                if (!reached(dopPage, "the DOP page")) return {};
                clickTab(dopPage->m_tabs, 1);
                CCompuMethodDialog* compu = dopPage->compuMethodPanel();
                if (!reached(compu, "its Compu-Method tab")) return {};
                pump();
                typeCell(compu->m_textTable, 0, 3, u"High");
                typeCell(compu->m_textTable, 0, 5, lower);
                typeCell(compu->m_textTable, 0, 8, upper);
                manager->getDatabase()->commit(true);
                return {ODBObjectPtr(dop.object()), ODBObjectPtr(dop.object())};
            };
        };
        auto codedConst = [](const char* value) {
            return [value](ODBObject* p) {
                OmxParamPtr param(p);
                EXPECT_EQ(orvadb::getKindValue(p, "Param"), eOmxParamType_CodedConst) << "its xsi:type";
                EXPECT_TRUE(param->getDiagCodedType()) << "its DIAG-CODED-TYPE";
                EXPECT_EQ(u8(CString(param->getCodedValue())), value);
            };
        };
        return {
            {"New in the ECU-View's Request grid", requestParam(nullptr), "", codedConst("0")},
            {"0x22 typed into its Value cell", requestParam(u"0x22"), "", codedConst("34")},
            {"New in the Expert-View's request grid, kind CODED-CONST", expertParam("CODED-CONST"), "", codedConst("0")},
            {"New on the DTC-DOP page's DTCs tab", newDtc(nullptr, nullptr), "Error  106 (E2): Missing required element TEXT", {}},
            {"a DTC code FFFF for the DTC-DOP's 8 bits", newDtc(u"FFFF", u"Fault"),
             "Error  110 (E2): Value outside its type \"65535\" in TROUBLE-CODE, A_UINT32 of 8 bits (0 to 255)", {}},
            {"a DTC code 7F whose text is typed and cleared again", newDtc(u"7F", u"Fault", true),
             "Error  106 (E2): Missing required element TEXT", {}},
            {"a DTC code 7F with its text", newDtc(u"7F", u"Fault"), "", [](ODBObject* d) {
                 OmxDtcPtr dtc(d);
                 EXPECT_EQ(dtc->getTroubleCode(), 0x7Fu);
                 EXPECT_TRUE(dtc->getText());
             }},
            {"an UPPER-LIMIT of 300 for the DOP's 8 bits", textScale(u"0", u"300"),
             "Error  110 (E2): Value outside its type \"300\" in UPPER-LIMIT, A_UINT32 of 8 bits (0 to 255)", {}},
            {"an UPPER-LIMIT of 255 for them", textScale(u"0", u"255"), "", [](ODBObject* d) {
                 OmxDataObjectPropPtr dop(d);
                 EXPECT_EQ(dop->getDiagCodedType()->getBitLength(), 8u);
             }},
        };
    }
};

// The last element of that list of the base variant's data dictionary ("UnitSpec/Units": of its
// UNIT-SPEC).
inline ODBObjectPtr lastOf(OmxDiagDataDictionarySpecPtr dd, const char* list) {
    ODBObject* owner = dd.object();
    std::string_view path = list;
    if (path.rfind("UnitSpec/", 0) == 0) {
        owner = dd->getOrCreateUnitSpec().object();
        path.remove_prefix(9);
    }
    const orvadb::MemberMeta* m = owner->getClassMeta()->member(path);
    const uint32_t n = m ? orvadb::getItemCount(owner, m) : 0;
    return n ? ODBObjectPtr(orvadb::getItem(owner, m, n - 1)) : ODBObjectPtr();
}

// Every finding of a check of the whole database, each rule at its default severity.
inline std::string allFindings(ODB* db) { return strict_reader::checkedDatabase(db).with(""); }

}  // namespace newroads
