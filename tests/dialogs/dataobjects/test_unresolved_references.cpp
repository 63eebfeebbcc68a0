// The reference fields of the data object pages over references that resolve to nothing: they
// show the SN or SNPA text, or the link's text marked unresolved, and going to the reference or its origin goes nowhere.
#include <gtest/gtest.h>

#include <functional>

#include "dataobject_fixture.h"
#include "dialogs/dataobjects/DataObjectDialog.h"
#include "dialogs/dataobjects/EnvDataPages.h"
#include "dialogs/dataobjects/FieldDialog.h"
#include "dialogs/dataobjects/MuxDialog.h"
#include "navigators/ItemTree.h"
#include "navigators/LocationTree.h"
#include "tests/support/kelmot_test_support.h"

using namespace doptest;

namespace unresolved_refs_test {

// Where the author is: the element shown, its page, the trees' selections and the history.
struct Whereabouts {
    ODBObject* element;
    CWnd* page;
    HTREEITEM item, location;
    size_t history;
    bool operator==(const Whereabouts&) const = default;
};

struct UnresolvedReferences : DataObjectPages {
    OmxDiagDataDictionarySpecPtr dds() { return dictionary(base.object()); }
    Whereabouts whereabouts() {
        ODBObjectPtr current(manager.getCurrentElement(), false);
        return {current.get(), pane()->getCurrentDialog(), frame->items->GetTreeCtrl().GetSelectedItem(),
                frame->locations->GetTreeCtrl().GetSelectedItem(), frame->history.size()};
    }
};

}  // namespace unresolved_refs_test

using namespace unresolved_refs_test;

// Each page's reference fields with a reference of each kind the member has that resolves to
// nothing; the names they give belong to a DOP and a unit of the layer, of other classes than
// the fields look for. A resolved unit reference shows the difference.
TEST_F(UnresolvedReferences, ShowTheirTextAndGoNowhere) {
    OmxDataObjectPropPtr named = dds()->appendDataObjectProps();
    named->setShortName(u"NAMED");
    named->setOdxId(u"ID.NAMED");
    OmxUnitPtr unit = dds()->getOrCreateUnitSpec()->appendUnits();
    unit->setShortName(u"UNIT");
    unit->setOdxId(u"ID.UNIT");
    OmxDataObjectPropPtr dop = dds()->appendDataObjectProps();
    dop->setShortName(u"DOP");
    OmxEnvDataDescPtr desc = dds()->appendEnvDataDescs();
    desc->setShortName(u"EDD");
    OmxStaticFieldPtr field = dds()->appendStaticFields();
    field->setShortName(u"FIELD");
    OmxDynamicEndmarkerFieldPtr endMarker = dds()->appendDynamicEndmarkerFields();
    endMarker->setShortName(u"END_MARKER");
    OmxDynamicLengthFieldPtr dynamicLength = dds()->appendDynamicLengthFields();
    dynamicLength->setShortName(u"DYNAMIC");
    OmxMuxPtr mux = dds()->appendMuxs();
    mux->setShortName(u"MUX");
    db()->commit(true);

    using Field = std::function<CRefEdit&(CWnd*)>;
    const Field unitRef = [](CWnd* p) -> CRefEdit& { return dynamic_cast<CDataObjectDialog*>(p)->m_unitRef; };
    const Field paramRef = [](CWnd* p) -> CRefEdit& { return dynamic_cast<CEnvDataDescDialog*>(p)->m_paramRef; };
    const Field structureRef = [](CWnd* p) -> CRefEdit& { return dynamic_cast<CFieldDialog*>(p)->m_structureRef; };
    const Field endDopRef = [](CWnd* p) -> CRefEdit& { return dynamic_cast<CFieldDialog*>(p)->m_endDopRef; };
    const Field determineDopRef = [](CWnd* p) -> CRefEdit& { return dynamic_cast<CFieldDialog*>(p)->m_determineDopRef; };
    const Field switchKeyDop = [](CWnd* p) -> CRefEdit& { return dynamic_cast<CMuxDialog*>(p)->m_switchKeyDop; };
    struct Case {
        const char* name;
        ODBObject* element;
        Field field;
        std::function<void()> set;
        const char* shown;
        bool goes;
    };
    const Case cases[] = {
        {"unit, resolved", dop.object(), unitRef, [&] { dop->setUnitRefTarget(unit.object()); }, "->   UNIT", true},
        {"unit, lost link", dop.object(), unitRef, [&] { dop->getUnitRef()->setOdxLink(u"ID.GONE"); }, "->   ID.GONE (unresolved)", false},
        {"unit, link to a DOP", dop.object(), unitRef, [&] { dop->getUnitRef()->setOdxLink(u"ID.NAMED"); }, "->   ID.NAMED (unresolved)", false},
        {"parameter, SN", desc.object(), paramRef, [&] { desc->getParamRef()->setSnRef(u"NAMED"); }, "SN   NAMED", false},
        {"parameter, SNPA", desc.object(), paramRef, [&] { desc->getParamRef()->setSnPathRef(u"NAMED.UNIT"); },
         "SNPA   NAMED.UNIT", false},
        {"structure, SN", field.object(), structureRef, [&] { field->getBasicStructureRef()->setSnRef(u"NAMED"); },
         "SN   NAMED", false},
        {"structure, lost link", field.object(), structureRef,
         [&] { field->getBasicStructureRef()->setOdxLink(u"ID.GONE"); }, "->   ID.GONE (unresolved)", false},
        {"ENV-DATA-DESC, SN", field.object(), structureRef,
         [&] {
             field->getBasicStructureRef()->reset();
             field->getEnvDataDescRef()->setSnRef(u"UNIT");
         },
         "SN   UNIT", false},
        {"end-marker DOP, link to a unit", endMarker.object(), endDopRef,
         [&] { endMarker->getOrCreateDynEndDopRef()->getDataObjectPropRef()->setOdxLink(u"ID.UNIT"); }, "->   ID.UNIT (unresolved)", false},
        {"determining DOP, lost link", dynamicLength.object(), determineDopRef,
         [&] { dynamicLength->getOrCreateDetermineNumberOfItems()->getDataObjectPropRef()->setOdxLink(u"ID.GONE"); },
         "->   ID.GONE (unresolved)", false},
        {"switch key DOP, link to a unit", mux.object(), switchKeyDop,
         [&] { mux->getOrCreateSwitchKey()->getDataObjectPropRef()->setOdxLink(u"ID.UNIT"); }, "->   ID.UNIT (unresolved)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        db()->commit(true);
        const auto model = modelState();
        for (bool origin : {true, false}) {
            SCOPED_TRACE(origin ? "to the origin" : "to the reference");
            CWnd* page = show<CWnd>(c.element, base.object());
            ASSERT_TRUE(page);
            CRefEdit& ref = c.field(page);
            CString text;
            ref.GetWindowText(text);
            EXPECT_EQ(u8(text), c.shown);
            const Whereabouts here = whereabouts();
            if (origin) ref.goToOrigin();
            else ref.goToReference();
            kelmot::test::pump(5);
            // The resolved one goes to its unit; its origin is shown in the trees.
            if (!origin || !c.goes) EXPECT_EQ(whereabouts() == here, !c.goes);
            manager.selectElement(nullptr, true);
        }
        EXPECT_EQ(modelState(), model);
    }
}
