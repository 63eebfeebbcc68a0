// What the author types into the pages' cells is what the model holds and the export writes,
// also where the cell's element is absent before the first input.
#include "ecuview/pages/EcuViewEnvDataPages.h"
#include "ecuview/pages/EcuViewErrorMemoryPages.h"
#include "ecuview/resources/page_resource.h"
#include "page_fixture.h"
#include "platform/orvadb/odx/odx_export.h"

#include <fstream>
#include <functional>
#include <sstream>

namespace ecupagetest {
namespace cells {

// Clicks the cell as the author does, opens its editor and types the text into it.
bool clickAndType(CEditListControl& list, int row, int column, const char* text) {
    CRect rowRect, header;
    if (!list.GetItemRect(row, &rowRect, LVIR_BOUNDS) || !list.GetHeaderCtrl()->GetItemRect(column, &header)) return false;
    if (!list.selectCellAt(CPoint(header.left + 2 - list.GetScrollPos(SB_HORZ), rowRect.top + 2)) ||
        list.getCurrentRow() != row || list.getCurrentColumn() != column)
        return false;
    list.startCellEdit();
    if (!list.isEditing()) return false;
    kelmot::test::typeText(CWnd::GetFocus(), text);
    return true;
}

struct Cells : EcuPages {
    OmxDtcDopPtr dop;
    OmxDtcPtr dtc;
    void SetUp() override {
        EcuPages::SetUp();
        dop = evDict->appendDtcDops();
        name(dop.object(), "Dtcs");
        dtc = dop->getOrCreateDtcs()->appendDtcs();
        name(dtc.object(), "D1");
        dtc->setTroubleCode(0x123);
        dtc->setDisplayTroubleCode(u"P0123");
        db()->commit(true);
    }
    void TearDown() override {
        dop = OmxDtcDopPtr();
        dtc = OmxDtcPtr();
        EcuPages::TearDown();
    }
    // The container as the ODX export writes it.
    std::string exported() {
        const std::filesystem::path file = tmp.dir / "cells.odx-d";
        ExportData data;
        data.quiet = true;
        data.entries.emplace_back(container.object(), orvadb::fromUtf8(file.string()));
        EXPECT_TRUE(startODXExport(db(), data, nullptr));
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(Cells, TheFirstInputIntoADtcsTextCellMakesItsTextAndItIsExported) {
    auto* page = show<CEcuViewDtcGroupDlg>(dop.object());
    ASSERT_TRUE(page);
    ASSERT_FALSE(dtc->getText());
    CEditListControl& list = page->dtcList();
    ASSERT_TRUE(clickAndType(list, 0, 2, "Speed sensor fault"));
    ASSERT_TRUE(dtc->getText());
    EXPECT_EQ(u8m(dtc->getText()->getContent()), "Speed sensor fault");
    // Elsewhere and back: the grid shows what is stored.
    ASSERT_TRUE(showCategory<CEcuViewSetOfDTCsDlg>(kSetsOfDtcs));
    page = show<CEcuViewDtcGroupDlg>(dop.object());
    ASSERT_TRUE(page);
    EXPECT_EQ(u8(page->dtcList().GetItemText(0, 2)), "Speed sensor fault");
    const std::string xml = exported();
    const size_t at = xml.find("<SHORT-NAME>D1</SHORT-NAME>");
    ASSERT_NE(at, std::string::npos);
    const std::string element = xml.substr(at, xml.find("</DTC>", at) - at);
    EXPECT_NE(element.find("<TROUBLE-CODE>291</TROUBLE-CODE>"), std::string::npos) << element;
    EXPECT_NE(element.find("<DISPLAY-TROUBLE-CODE>P0123</DISPLAY-TROUBLE-CODE>"), std::string::npos) << element;
    EXPECT_NE(element.find(">Speed sensor fault</TEXT>"), std::string::npos) << element;
}

// A parameter without long name shows its short name, marked, as the service page's do; the
// first input makes the long name.
TEST_F(Cells, TheFirstInputIntoAParametersNameMakesItsLongName) {
    OmxEnvDataPtr data = evDict->appendEnvDatas();
    name(data.object(), "Env");
    OmxParamPtr param = data->appendParams();
    name(param.object(), "P1");
    db()->commit(true);
    auto* page = show<CEcuViewEnvDataDlg>(data.object());
    ASSERT_TRUE(page);
    EXPECT_EQ(u8(page->paramList().GetItemText(0, 0)), "P1 (SN!)");
    EXPECT_FALSE(param->getLongName());
    ASSERT_TRUE(clickAndType(page->paramList(), 0, 0, "Engine speed"));
    ASSERT_TRUE(param->getLongName());
    EXPECT_EQ(u8m(param->getLongName()->getContent()), "Engine speed");
    page = show<CEcuViewEnvDataDlg>(data.object());
    ASSERT_TRUE(page);
    EXPECT_EQ(u8(page->paramList().GetItemText(0, 0)), "Engine speed");
}

// An environment data with ALL-VALUE applies to every DTC: its DTC values group says so.
TEST_F(Cells, TheEnvDataPageNamesDataForAllDtcs) {
    OmxEnvDataPtr all = evDict->appendEnvDatas(), some = evDict->appendEnvDatas();
    name(all.object(), "All");
    all->setAllValue(u"");   // as <ALL-VALUE/> reads
    name(some.object(), "Some");
    some->appendDtcValues()->setContent(0x123);
    db()->commit(true);
    for (const auto& [data, caption] : {std::pair{all, "DTC Value-Ref: all DTCs (ALL-VALUE)"}, std::pair{some, "DTC Value-Ref"}}) {
        SCOPED_TRACE(caption);
        auto* page = show<CEcuViewEnvDataDlg>(data.object());
        ASSERT_TRUE(page);
        CString text;
        page->GetDlgItemText(kelmot::ecupages::IDC_EV_DTCVALUES_GROUP, text);
        EXPECT_EQ(u8(text), caption);
    }
    EXPECT_TRUE(all->hasAllValue());
}

// The pages' long-name field (the DTC page's text field) over an element without that text.
TEST_F(Cells, TheFirstInputIntoAPagesNameFieldMakesTheAbsentText) {
    OmxEnvDataDescPtr desc = evDict->appendEnvDataDescs();
    name(desc.object(), "Desc");
    OmxEnvDataPtr data = evDict->appendEnvDatas();
    name(data.object(), "Env");
    OmxDiagServicePtr service = addService(ev.object(), "Svc");
    OmxFunctClassPtr unit = addUnit(ev.object(), "Unit");
    db()->commit(true);
    auto longName = [](ODBObject* o) -> std::string {
        OmxNamedObjectPtr named{ODBObjectPtr(o)};
        return named && named->getLongName() ? u8m(named->getLongName()->getContent()) : "(none)";
    };
    struct Case {
        const char* what;
        std::function<CEcuViewBaseDlg*()> show;
        std::function<std::string()> stored;
    };
    const Case cases[] = {
        {"DTC Description: the DTC's text", [&] { return showElement(dtc.object()); },
         [&] { return dtc->getText() ? u8m(dtc->getText()->getContent()) : "(none)"; }},
        {"Set of DTCs", [&] { return showElement(dop.object()); }, [&] { return longName(dop.object()); }},
        {"Environment Data Description", [&] { return showElement(desc.object()); }, [&] { return longName(desc.object()); }},
        {"Environment Data Details", [&] { return showElement(data.object()); }, [&] { return longName(data.object()); }},
        {"Service Definition", [&] { return showElement(service.object()); }, [&] { return longName(service.object()); }},
        {"Functional Unit", [&] { return showElement(unit.object()); }, [&] { return longName(unit.object()); }},
        {"ECU variant", [&] { return showKind(kVariantItem, CString(), ev.object()); }, [&] { return longName(ev.object()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.stored(), "(none)");
        CEcuViewBaseDlg* page = c.show();
        ASSERT_TRUE(page);
        CWnd* field = page->GetDlgItem(kelmot::ecupages::IDC_EV_LONGNAME);
        ASSERT_TRUE(field);
        field->SetFocus();
        kelmot::test::typeText(field, "Typed");
        EXPECT_EQ(c.stored(), "Typed");
    }
}

// The code is typed as the column's title says, in both the DTC-DOP's list and the DTC's page;
// a field left without a number keeps the code.
TEST_F(Cells, ATroubleCodeIsTypedInHexadecimalAndAnEmptiedFieldKeepsIt) {
    CEditListControl* list = nullptr;
    CWnd* page = nullptr;
    struct Road {
        const char* name;
        std::function<CWnd*()> open;   // the field, focused, in its edit
        std::function<void()> leave;
        std::function<CString()> shown;
    };
    const Road roads[] = {
        {"DTC-DOP list",
         [&]() -> CWnd* {
             list = &show<CEcuViewDtcGroupDlg>(dop.object())->dtcList();
             return clickAndType(*list, 0, 1, "") ? CWnd::GetFocus() : nullptr;
         },
         [&] { kelmot::test::pressKey(CWnd::GetFocus(), Qt::Key_Return); }, [&] { return list->GetItemText(0, 1); }},
        {"DTC page",
         [&]() -> CWnd* {
             page = show<CEcuViewDtcDialog>(dtc.object());
             CWnd* field = page->GetDlgItem(kelmot::ecupages::IDC_EV_DTC_HEX);
             field->SetFocus();
             return field;
         },
         [&] { page->GetDlgItem(kelmot::ecupages::IDC_EV_DTC_DISPLAY)->SetFocus(); },
         [&] {
             CString text;
             page->GetDlgItem(kelmot::ecupages::IDC_EV_DTC_HEX)->GetWindowText(text);
             return text;
         }},
    };
    // the DTC-DOP's coded type holds 16 bits
    dop->getDiagCodedType()->setBitLength(16);
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        dtc->setTroubleCode(0x123);
        db()->commit(true);
        for (const char* keys : {"FFFF", ""}) {
            SCOPED_TRACE(keys);
            auto* field = dynamic_cast<CEdit*>(road.open());
            ASSERT_TRUE(field);
            field->SetSel(0, -1);
            if (*keys) kelmot::test::typeText(field, keys);
            else kelmot::test::pressKey(field, Qt::Key_Backspace);
            road.leave();
            EXPECT_EQ(dtc->getTroubleCode(), 0xFFFFu);
            EXPECT_EQ(u8(road.shown()), "FFFF");
        }
    }
}

// A code beyond the bits of the DTC-DOP's coded type is refused as it is typed, with the reason
// in a balloon, as a number field refuses one beyond 32 bits; the cell keeps the code it had.
TEST_F(Cells, ATroubleCodeBeyondTheBitsOfItsDtcDopIsRefusedWithABalloon) {
    ASSERT_EQ(dop->getDiagCodedType()->getBitLength(), 8u);
    dtc->setTroubleCode(0x12);
    db()->commit(true);
    CEditListControl& list = show<CEcuViewDtcGroupDlg>(dop.object())->dtcList();
    const struct {
        const char* keys;
        uint32_t stored;
        const char* shown;
        const char16_t* balloon;   // null: none
    } cases[] = {
        {"12AB", 0x12, "12", u"The trouble code does not fit into the 8 bits of its DTC-DOP: the largest is 0xFF."},
        {"FF", 0xFF, "FF", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_TRUE(clickAndType(list, 0, 1, ""));
        auto* field = dynamic_cast<CEdit*>(CWnd::GetFocus());
        ASSERT_TRUE(field);
        field->SetSel(0, -1);
        kelmot::test::typeText(field, c.keys);
        CString title, reason;
        EXPECT_EQ(AfxGetEditBalloonTip(field->m_hWnd, title, reason), c.balloon != nullptr);
        if (c.balloon) EXPECT_EQ(reason, c.balloon);
        field->HideBalloonTip();
        kelmot::test::pressKey(field, Qt::Key_Return);
        EXPECT_EQ(dtc->getTroubleCode(), c.stored);
        EXPECT_EQ(u8(list.GetItemText(0, 1)), c.shown);
    }
}

// A DTC value or a trouble code that is absent matches no code: the DTC page lists by values given.
TEST_F(Cells, TheDtcPageListsOnlyEnvironmentDataWhoseValueIsTheDtcsCode) {
    OmxDtcPtr zero = dop->getDtcs()->appendDtcs(), noCode = dop->getDtcs()->appendDtcs();
    name(zero.object(), "Zero");
    zero->setTroubleCode(0);
    name(noCode.object(), "NoCode");
    noCode->removeTroubleCode();   // as read from a file that lacks it
    OmxEnvDataDescPtr desc = evDict->appendEnvDataDescs();
    OmxEnvDatasPtr datas = desc->getOrCreateEnvDatas();
    OmxEnvDataPtr blank = datas->appendEnvDatas(), zeroed = datas->appendEnvDatas();
    name(blank.object(), "Blank");
    blank->appendDtcValues();   // made by New in the DTC value list: no content yet
    name(zeroed.object(), "Zeroed");
    zeroed->appendDtcValues()->setContent(0);
    db()->commit(true);
    ASSERT_FALSE(noCode->hasTroubleCode());
    struct Case {
        OmxDtcPtr dtc;
        std::multiset<std::string> listed;
    };
    const Case cases[] = {{zero, {"Zeroed:1"}}, {noCode, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(u8m(c.dtc->getShortName()));
        auto* page = show<CEcuViewDtcDialog>(c.dtc.object());
        ASSERT_TRUE(page);
        EXPECT_EQ(rowsOf(page->envDataList()), c.listed);
    }
}

}  // namespace cells
}  // namespace ecupagetest
