// The field page: the controls of the element's kind, and the termination value of an
// end-marker field as text or as a choice among its DOP's text-table texts.
#include <gtest/gtest.h>

#include "dataobject_fixture.h"
#include "dialogs/dataobjects/FieldDialog.h"
#include "dialogs/dataobjects/resources/field_resource.h"
#include "tests/support/kelmot_test_support.h"

using namespace doptest;

namespace field_page_test {

bool shown(CWnd* page, int id) {
    CWnd* w = page->GetDlgItem(id);
    return w && (w->GetStyle() & WS_VISIBLE) != 0;
}

struct FieldPage : DataObjectPages {
    OmxDiagDataDictionarySpecPtr dds() { return dictionary(base.object()); }
    // A DOP with a compu method of that category; a TEXTTABLE one has the texts "on" and "off".
    OmxDataObjectPropPtr makeDop(const char16_t* name, int category) {
        OmxDataObjectPropPtr dop = dds()->appendDataObjectProps();
        dop->setShortName(name);
        dop->getOrCreateDiagCodedType()->setBaseDataType(eOmxDataType_AUint32);
        OmxCompuMethodPtr method = dop->getOrCreateCompuMethod();
        method->setCategory(category);
        OmxCompuInternalToPhysPtr scales = method->getOrCreateCompuInternalToPhys();
        for (const char16_t* text : {u"on", u"off"})
            scales->appendCompuScales()->getOrCreateCompuConst()->getOrCreateVt()->setContent(text);
        return dop;
    }
    std::string termination(OmxDynamicEndmarkerFieldPtr& field) {
        return u8(CString(field->getDynEndDopRef()->getTerminationValue()));
    }
    static std::string text(CWnd& w) {
        CString s;
        w.GetWindowText(s);
        return u8(s);
    }
};

}  // namespace field_page_test

using namespace field_page_test;

// Each kind keeps its own controls (besides visibility and the structure reference) and its
// help topic.
TEST_F(FieldPage, ControlsOfTheElementsKind) {
    OmxStaticFieldPtr staticField = dds()->appendStaticFields();
    OmxDynamicEndmarkerFieldPtr endMarker = dds()->appendDynamicEndmarkerFields();
    endMarker->getOrCreateDynEndDopRef()->setDataObjectPropRefTarget(makeDop(u"TT", eOmxCompuCategory_Texttable).object());
    OmxDynamicLengthFieldPtr dynamicLength = dds()->appendDynamicLengthFields();
    dynamicLength->getOrCreateDetermineNumberOfItems();
    OmxEndOfPduFieldPtr endOfPdu = dds()->appendEndOfPduFields();
    db()->commit(true);
    const std::vector<int> kindControls = {
        IDC_FLD_FIXED_ITEMS, IDC_FLD_ITEM_SIZE, IDC_FLD_ENDDOP_REF, IDC_FLD_TERMINATION_GROUP, IDC_FLD_OFFSET,
        IDC_FLD_BYTEPOS, IDC_FLD_BITPOS, IDC_FLD_DETERMINE_REF, IDC_FLD_MIN_ITEMS, IDC_FLD_MAX_ITEMS};
    struct Case {
        const char* name;
        ODBObject* element;
        std::vector<int> kept;
        const char* topic;
    };
    const Case cases[] = {
        {"static", staticField.object(), {IDC_FLD_FIXED_ITEMS, IDC_FLD_ITEM_SIZE},
         "Kelmot.chm::/Html/2A5DB357A659CA4392EB73126073D8CC.html"},
        {"end_marker", endMarker.object(), {IDC_FLD_ENDDOP_REF, IDC_FLD_TERMINATION_GROUP},
         "Kelmot.chm::/Html/423E3122C2AE584596D03C7A18F362F3.html"},
        {"dynamic_length", dynamicLength.object(), {IDC_FLD_OFFSET, IDC_FLD_BYTEPOS, IDC_FLD_BITPOS, IDC_FLD_DETERMINE_REF},
         "Kelmot.chm::/Html/333A716E0E157546A4BF4299DF38F443.html"},
        {"end_of_PDU", endOfPdu.object(), {IDC_FLD_MIN_ITEMS, IDC_FLD_MAX_ITEMS},
         "Kelmot.chm::/Html/D1F1C827F9BC9C4FA4AAD787A574AC18.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* page = show<CFieldDialog>(c.element, base.object());
        ASSERT_TRUE(page);
        EXPECT_TRUE(shown(page, IDC_FLD_VISIBLE));
        EXPECT_TRUE(shown(page, IDC_FLD_STRUCT_REF));
        for (int id : kindControls) {
            const bool kept = std::find(c.kept.begin(), c.kept.end(), id) != c.kept.end();
            EXPECT_EQ(shown(page, id), kept) << id;
        }
        topics.clear();
        page->SendMessage(WM_HELP, 0, 0);
        EXPECT_EQ(topics, std::vector<std::string>{c.topic});
        kelmot::test::captureWindow(page, std::string("field_page_") + c.name + ".png");
    }
}

// The number fields start in decimal; the optional ones remove their value when emptied.
TEST_F(FieldPage, NumberFieldsAreDecimal) {
    OmxEndOfPduFieldPtr field = dds()->appendEndOfPduFields();
    field->setMinNumberOfItems(10);
    db()->commit(true);
    auto* page = show<CFieldDialog>(field.object(), base.object());
    ASSERT_TRUE(page);
    EXPECT_EQ(text(page->m_minItems), "10");
    EXPECT_EQ(text(page->m_maxItems), "");
    page->m_maxItems.SetFocus();
    kelmot::test::typeText(&page->m_maxItems, "12");
    EXPECT_EQ(field->getMaxNumberOfItems(), 12u);
    page->m_minItems.SetWindowText(u"");
    EXPECT_FALSE(field->hasMinNumberOfItems());
}

// A TEXTTABLE end-marker DOP shows the choice, another category the text editor. Leaving the
// text table empties the value on an editable page and leaves it on a read-only one; coming back
// keeps the value; a read-only page keeps both controls disabled.
TEST_F(FieldPage, TerminationValueSwitchesAndLeavingTheTextTableEmptiesIt) {
    OmxDataObjectPropPtr dop = makeDop(u"END", eOmxCompuCategory_Texttable);
    OmxDynamicEndmarkerFieldPtr field = dds()->appendDynamicEndmarkerFields();
    OmxDynEndDopRefPtr ref = field->getOrCreateDynEndDopRef();
    ref->setDataObjectPropRefTarget(dop.object());
    db()->commit(true);
    for (bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "blocked" : "editable");
        dop->getCompuMethod()->setCategory(eOmxCompuCategory_Texttable);
        ref->setTerminationValue(u"off");
        db()->commit(true);
        blockEdits = blocked;
        auto* page = show<CFieldDialog>(field.object(), base.object());
        blockEdits = false;
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->terminationChoiceActive());
        EXPECT_TRUE(page->m_terminationChoice.IsWindowVisible());
        EXPECT_FALSE(page->m_terminationText.IsWindowVisible());
        EXPECT_EQ(text(page->m_terminationChoice), "off");
        if (!blocked) kelmot::test::captureWindow(page, "field_page_end_marker_choice.png");

        dop->getCompuMethod()->setCategory(eOmxCompuCategory_Identical);
        const std::string left = blocked ? "off" : "";
        EXPECT_FALSE(page->terminationChoiceActive());
        EXPECT_TRUE(page->m_terminationText.IsWindowVisible());
        EXPECT_FALSE(page->m_terminationChoice.IsWindowVisible());
        EXPECT_EQ(termination(field), left);
        EXPECT_EQ(text(page->m_terminationText), left);
        EXPECT_EQ(page->m_terminationText.IsWindowEnabled() != FALSE, !blocked);

        // Another category change while the text editor shows: nothing more is emptied.
        if (!blocked) ref->setTerminationValue(u"typed");
        dop->getCompuMethod()->setCategory(eOmxCompuCategory_Linear);
        EXPECT_EQ(termination(field), blocked ? "off" : "typed");

        dop->getCompuMethod()->setCategory(eOmxCompuCategory_Texttable);
        EXPECT_TRUE(page->terminationChoiceActive());
        EXPECT_EQ(termination(field), blocked ? "off" : "typed");
        EXPECT_EQ(page->m_terminationChoice.IsWindowEnabled() != FALSE, !blocked);
        EXPECT_FALSE(page->m_terminationText.IsWindowEnabled());
        manager.selectElement(nullptr, true);
        manager.setEditBlocked(false);
        db()->commit(true);
    }
}

// Any DOP change runs the update again, also of a DOP the field does not reference: the
// arrangement and the value stay.
TEST_F(FieldPage, UnrelatedDopChangeLeavesTheTerminationValue) {
    OmxDataObjectPropPtr dop = makeDop(u"END", eOmxCompuCategory_Texttable);
    OmxDataObjectPropPtr other = makeDop(u"OTHER", eOmxCompuCategory_Identical);
    OmxDynamicEndmarkerFieldPtr field = dds()->appendDynamicEndmarkerFields();
    field->getOrCreateDynEndDopRef()->setDataObjectPropRefTarget(dop.object());
    field->getDynEndDopRef()->setTerminationValue(u"on");
    OmxDynamicEndmarkerFieldPtr bare = dds()->appendDynamicEndmarkerFields();
    bare->setShortName(u"BARE");
    db()->commit(true);
    auto* page = show<CFieldDialog>(field.object(), base.object());
    ASSERT_TRUE(page);
    other->setShortName(u"RENAMED");
    other->getCompuMethod()->setCategory(eOmxCompuCategory_Texttable);
    EXPECT_TRUE(page->terminationChoiceActive());
    EXPECT_EQ(text(page->m_terminationChoice), "on");
    EXPECT_EQ(termination(field), "on");
    db()->commit(true);
    // Without DYN-END-DOP-REF the termination controls stay as the template has them, unbound.
    auto* barePage = show<CFieldDialog>(bare.object(), base.object());
    ASSERT_TRUE(barePage);
    EXPECT_FALSE(barePage->terminationChoiceActive());
    EXPECT_EQ(text(barePage->m_terminationText), "");
    const auto before = modelState();
    barePage->m_terminationText.SetFocus();
    kelmot::test::typeText(&barePage->m_terminationText, "x");
    EXPECT_EQ(modelState(), before);
}
