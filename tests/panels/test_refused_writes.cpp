// A write the model refuses in the middle of a panel's change takes the whole change back, leaves
// no undo step and tells the author why.
#include "panel_fixture.h"
#include "tests/support/failing_view.h"

#include <functional>

#include "panels/CodedTypeDialog.h"
#include "panels/EnvDataDialogs.h"
#include "panels/InternalConstrDialog.h"
#include "panels/ParamDlg.h"
#include "panels/PhysicalTypeDialog.h"
#include "panels/ScaleConstraintFill.h"
#include "panels/resources/element_panel_resource.h"
#include "panels/resources/param_panel_resource.h"
#include "platform/orvadb/kinds.h"
#include "platform/orvadb/meta.h"

using namespace panelstest;

namespace {

// Puts one table of panel edits through the model twice each: first while a callback refuses one
// chosen write, then unhindered. For each entry, open builds an element and its panel, act
// performs the input and state condenses the affected model values to a string. The loop compares
// that string, the pending changes and the undo count around the refused input, then repeats the
// input on the same panel and expects a different state and one more undo step. Each open has to
// commit what it builds, or the building would be counted as part of the edit.
constexpr const char* kReason = "No room for the change";

struct RefusedWrites : PanelHost {
    // The roads share one host, so the panel of the road before is removed first: its window, then
    // its object, then the frame's pointer, which would otherwise dangle until the next panel is
    // shown.
    CSubDialog* open(CSubDialog* panel, UINT templateId) {
        if (host.frame.subDialog) {
            host.frame.subDialog->DestroyWindow();
            delete host.frame.subDialog;
            host.frame.subDialog = nullptr;
        }
        return show(panel, templateId);
    }
};

TEST_F(RefusedWrites, APanelsChangeIsTakenBackWholeAndTold) {
    OmxRequestPtr request = variant->appendRequests();
    request->setShortName(u"RQ");
    // Committed before the first road so that making the request, which the first two roads share,
    // adds no step to their counts.
    db()->commit(true);
    struct Road {
        const char* what;
        // Only writes to objects of this class count towards nth; writes to other classes pass.
        uint32_t refusedClass;
        bool insertion;   // else a change
        // Counted from 1. With 2 the first matching write goes through, so there is something
        // already written that has to be taken back.
        int nth;
        // Builds the element and its panel, then gives what the model holds, before and after.
        std::function<CSubDialog*()> open;
        // Runs twice on the same panel, once refused and once allowed, so it must not depend on
        // anything the first run used up.
        std::function<void(CSubDialog*)> act;
        // Reads the model, not the controls, and has to cover a value that the allowed edit
        // changes, since the loop also expects a difference.
        std::function<std::string()> state;
    };
    // Set by open and read later by state. The lambdas capture them by reference, so they are
    // declared before the table and outlive it.
    OmxDiagCodedTypePtr ct;
    OmxParamPtr bare;
    OmxPhysicalTypePtr type;
    OmxInternalConstrPtr constraint;
    OmxEnvDataPtr envData;
    const std::vector<Road> roads = {
        {"kind picked in the coded-type panel: the removal of what it does not hold", eOmxClass_DiagCodedType, false, 2,
         [&] {
             ct = request->appendParams(eOmxClass_ParamCodedConst)->getOrCreateDiagCodedType();
             orvadb::setKindValue(ct.object(), "DiagCodedType", 2);
             // Both lengths are present so that leaving kind 2 has something to remove. The state
             // is "2 min 1 max 1" before the pick and must be that again after the refusal,
             // although the kind may already have been written.
             ct->setMinLength(1);
             ct->setMaxLength(4);
             db()->commit(true);
             return open(new CCodedTypeDialog(ct.object(), false), IDD_CODED_TYPE);
         },
         [&](CSubDialog* p) { pickItemData(p, static_cast<CCodedTypeDialog*>(p)->m_lengthInfo, 1); },
         [&] {
             return std::to_string(orvadb::getKindValue(ct.object(), "DiagCodedType")) + " min " +
                    std::to_string(ct->hasMinLength()) + " max " + std::to_string(ct->hasMaxLength());
         }},
        {"kind picked over an absent coded type: its making", eOmxClass_DiagCodedType, true, 1,
         [&] {
             bare = request->appendParams(eOmxClass_ParamValue);
             orvadb::setKindValue(bare.object(), "Param", orvadb::enumByName("ParamType")->byText("CODED-CONST")->value);
             // Without a coded type the state is "none", and the pick has to insert one before it
             // can store a kind. That insertion is the write refused.
             bare->removeDiagCodedType();
             db()->commit(true);
             auto* param = static_cast<CParamDlg*>(open(new CParamDlg(bare.object(), &manager, false), IDD_PARAM));
             // The frame keeps the parameter panel; act works on the coded-type panel nested in
             // it.
             return param->codedTypePanel();
         },
         [&](CSubDialog* p) { pickItemData(p, static_cast<CCodedTypeDialog*>(p)->m_lengthInfo, 2); },
         [&] { return std::string(bare->getDiagCodedType() ? "coded type" : "none"); }},
        {"data type picked in the physical-type panel: the removal of the radix", eOmxClass_PhysicalType, false, 2,
         [&] {
             OmxDataObjectPropPtr dop = dds->appendDataObjectProps();
             dop->getOrCreateDiagCodedType()->setBaseDataType(2);
             dop->getOrCreateCompuMethod()->setCategory(1);
             type = dop->getOrCreatePhysicalType();
             type->setBaseDataType(3);
             // Radix and precision are both set, so the state starts as "3 radix 1 precision 1"
             // and shows a removal that was not taken back.
             type->setDisplayRadix(1);
             type->setPrecision(2);
             db()->commit(true);
             return open(new CPhysicalTypeDialog(type.object(), false), IDD_PHYSICAL_TYPE);
         },
         [&](CSubDialog* p) {
             auto& combo = static_cast<CPhysicalTypeDialog*>(p)->m_dataType;
             // The start index -1 searches the whole list. SetCurSel by itself sends no selection
             // notification, so commit has to follow to put the choice into effect.
             combo.SetCurSel(combo.FindStringExact(-1, u"A_INT32"));
             combo.commit();
         },
         [&] {
             return std::to_string(type->getBaseDataType()) + " radix " + std::to_string(type->hasDisplayRadix()) +
                    " precision " + std::to_string(type->hasPrecision());
         }},
        {"Fill of the scale constraints: the second constraint", eOmxClass_ScaleConstr, true, 2,
         [&] {
             OmxDataObjectPropPtr dop = dds->appendDataObjectProps();
             dop->getOrCreateDiagCodedType()->setBaseDataType(2);
             dop->getDiagCodedType()->setBitLength(8);
             dop->getOrCreateCompuMethod()->setCategory(0);
             constraint = dop->getOrCreateInternalConstr();
             constraint->getOrCreateLowerLimit()->setContent(u"0");
             constraint->getOrCreateUpperLimit()->setContent(u"100");
             // One closed constraint from 10 to 20 inside limits 0 to 100 leaves a gap on either
             // side, so Fill needs two insertions. With the second refused, the first must go too:
             // the count has to be 1 again, not 2.
             OmxScaleConstrPtr middle = constraint->appendScaleConstrs();
             middle->getOrCreateLowerLimit()->setContent(u"10");
             middle->getLowerLimit()->setIntervalType(constraintfill::kClosed);
             middle->getOrCreateUpperLimit()->setContent(u"20");
             middle->getUpperLimit()->setIntervalType(constraintfill::kClosed);
             middle->setValidity(constraintfill::kValid);
             db()->commit(true);
             return open(new CInternalConstrDialog(dop.object(), &manager, nullptr, false), IDD_INTERNAL_CONSTR);
         },
         [&](CSubDialog* p) { static_cast<CInternalConstrDialog*>(p)->fillScaleConstraints(); },
         [&] { return std::to_string(constraint->getScaleConstrsCount()) + " constraints"; }},
        {"New in the DTC values of an env data: the value's insertion", eOmxClass_DtcValue, true, 1,
         [&] {
             envData = dds->appendEnvDatas();
             envData->setShortName(u"ED");
             envData->appendDtcValues()->setContent(0x100u);
             db()->commit(true);
             auto* panel = static_cast<CEnvDataDlg*>(open(new CEnvDataDlg(envData.object(), &manager, false), IDD_ENVDATA));
             panel->m_tab.SetCurSel(1);
             // Selecting a tab by program sends no TCN_SELCHANGE, so the notification is sent by
             // hand before the frame of the DTC values is asked for its panel.
             NMHDR hdr{panel->m_tab.GetSafeHwnd(), IDC_ENVDATA_TAB, TCN_SELCHANGE};
             panel->SendMessage(WM_NOTIFY, IDC_ENVDATA_TAB, reinterpret_cast<LPARAM>(&hdr));
             return static_cast<CSubDialog*>(panel->m_dtcValuesFrame.getSubDialog());
         },
         [&](CSubDialog* p) {
             kelmot::test::showActive(&host);
             // The New command names no target; the list that has the focus takes it, which is why
             // the host is made active first.
             static_cast<CEnvDataDtcValueDialog*>(p)->m_dtcValues.SetFocus();
             manager.notifyNewCommand();
         },
         [&] { return std::to_string(envData->getDtcValuesCount()) + " values"; }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        CSubDialog* panel = road.open();
        ASSERT_TRUE(panel);
        const std::string before = road.state();
        // Taken after open has committed, so only steps made by act can change it.
        const uint32_t steps = db()->getUndoCount();
        {
            // Refuses only while this block lasts; the repeated input below must run without it.
            kelmot::test::RefusingCallback refusing(db(), road.refusedClass, kReason);
            road.insertion ? refusing.refuseInsertion(road.nth) : refusing.refuseChange(road.nth);
            kelmot::test::PromptScript script;
            // Queued before act, because the message box comes up during it. The text is kReason
            // in UTF-16, which shows that the model's reason reaches the author unchanged.
            script.messageBox(u"No room for the change");
            road.act(panel);
        }
        EXPECT_EQ(road.state(), before);
        EXPECT_FALSE(db()->hasPendingChanges());
        EXPECT_EQ(db()->getUndoCount(), steps);
        // Without the refusal the same input goes through, as one step.
        road.act(panel);
        db()->commit(true);
        EXPECT_NE(road.state(), before);
        // Exactly one step more: an edit split over two steps would fail here even if the model
        // ended up right.
        EXPECT_EQ(db()->getUndoCount(), steps + 1);
    }
}

}  // namespace
