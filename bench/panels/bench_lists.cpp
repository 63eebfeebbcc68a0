// The list panels: the message tree of a service with 500 responses, the DTC panel of 10,000
// DTCs and 5,000 references with the refill after a rename, and New among 1,000 pattern sets.
#include <QElapsedTimer>

#include "bench/panels/panels_bench.h"
#include "panels/CommunicationServiceDialog.h"
#include "panels/DtcsDialog.h"
#include "panels/SubComponentPatternDialog.h"
#include "panels/resources/list_panel_resource.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/odb.h"

namespace {

// Taken from nanoseconds so that fractions of a millisecond are kept.
double elapsedMs(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// Pads with zeros to five digits, so R and 7 give R_00007 and text order equals number order up to
// 99999.
CString numbered(const char16_t* prefix, int i) {
    CString s;
    s.Format(u"%s_%05d", prefix, i);
    return s;
}

// Every fifth response is negative, which gives 400 positive and 100 negative ones, each with a
// single coded parameter and linked to the service by the list of its kind.
void messageTree(PanelBench& b) {
    OmxDiagServicePtr service(b.variant->appendDiagComms(eOmxClass_DiagService).object());
    service->setShortName(u"Service");
    OmxRequestPtr request = b.variant->appendRequests();
    request->setShortName(u"RQ");
    service->setRequestRefTarget(request.object());
    for (int i = 0; i < 500; ++i) {
        const bool positive = i % 5 != 0;
        // Wrapping both branches gives the conditional one common type.
        ODBObjectPtr response = positive ? ODBObjectPtr(b.variant->appendPosResponses()) : ODBObjectPtr(b.variant->appendNegResponses());
        response->setShortName(std::u16string_view(numbered(u"R", i).GetString()));
        auto param = omxCast<OmxResponse>(response.get())->appendParams(eOmxClass_ParamCodedConst);
        param->setBytePosition(0);
        param->setCodedValue(u"98");
        if (positive) service->addPosResponseRefs(response.get());
        else service->addNegResponseRefs(response.get());
    }
    // Committed before the clock starts, so the figure covers creating and showing the dialog but
    // not building the data.
    b.manager.getDatabase()->commit(true);
    QElapsedTimer t;
    t.start();
    b.show(new CCommunicationServiceDialog(service.object(), &b.manager, false), IDD_COMM_SERVICE);
    figure("message tree of 500 responses", elapsedMs(t), 50);
    b.close();
}

// Times two things on one open panel: the first fill, and the update that a changed name of a
// referenced DTC causes.
void dtcPanel(PanelBench& b) {
    OmxDtcDopPtr dop = b.dds->appendDtcDops();
    dop->setShortName(u"DOP");
    OmxDtcsPtr dtcs = dop->getOrCreateDtcs();
    OmxDtcDopPtr other = b.dds->appendDtcDops();
    other->setShortName(u"Other");
    OmxDtcsPtr otherDtcs = other->getOrCreateDtcs();
    for (int i = 0; i < 10000; ++i) {
        OmxDtcPtr dtc = dtcs->appendDtcs();
        // 7919 shares no factor with 10000, so each number from 0 to 9999 comes up once, but out
        // of order: 0, 7919, 5838. Names are therefore unique and unsorted while the trouble codes
        // ascend.
        dtc->setShortName(std::u16string_view(numbered(u"DTC", (i * 7919) % 10000).GetString()));
        dtc->setTroubleCode(static_cast<uint32_t>(i));
        dtc->getOrCreateText()->setContent(u"Trouble");
    }
    OmxDtcPtr renamed;
    // The referenced DTCs belong to the other DOP, so the panel's DOP holds only links to them.
    for (int i = 0; i < 5000; ++i) {
        OmxDtcPtr dtc = otherDtcs->appendDtcs();
        dtc->setShortName(std::u16string_view(numbered(u"REF", i).GetString()));
        dtc->setOdxId(std::u16string_view(numbered(u"ID.REF", i).GetString()));
        dtcs->addDtcRefs(dtc.object());
        if (i == 2500) renamed = dtc;
    }
    b.manager.getDatabase()->commit(true);
    QElapsedTimer t;
    t.start();
    auto* panel = new CDtcsDialog(dop.object(), &b.manager, nullptr, false);
    b.show(panel, IDD_DTCS);
    figure("DTC panel of 10,000 DTCs and 5,000 references", elapsedMs(t), 500);
    // Only the rename is inside this figure, so it counts the refill as far as that happens before
    // setShortName returns.
    t.restart();
    renamed->setShortName(u"REF_renamed");
    figure("references refilled after a rename", elapsedMs(t), 200);
    // Guards the figure: a panel that ignored the rename would look fast.
    if (panel->m_refList.findRowByName(u"REF_renamed") < 0) std::printf("  (the renamed reference is not shown)\n");
    b.close();
    // Closes the step holding the rename, so it does not run into the changes of the next
    // benchmark.
    b.manager.getDatabase()->commit(true);
}

void newPattern(PanelBench& b) {
    OmxSubComponentPtr sub = b.variant->appendSubComponents();
    sub->setShortName(u"Sub");
    for (int i = 0; i < 1000; ++i) sub->appendSubComponentPatterns()->appendMatchingParameters()->setExpectedValue(u"1");
    b.manager.getDatabase()->commit(true);
    auto* panel = new CSubComponentPatternDialog(sub.object(), &b.manager, false);
    b.show(panel, IDD_SUB_COMPONENT_PATTERNS);
    // Showing the host and focusing the list come before the clock, so neither counts towards the
    // New command.
    b.host.ShowWindow(SW_SHOW);
    panel->m_patterns.SetFocus();
    QElapsedTimer t;
    t.start();
    b.manager.notifyNewCommand();
    figure("New among 1,000 pattern sets", elapsedMs(t), 50);
    // The new set must be in the database and in the list, and be current as the last row, 1000
    // counted from zero. A miss prints a note but does not stop the run.
    if (sub->getSubComponentPatternsCount() != 1001 || panel->m_patterns.GetItemCount() != 1001 ||
        panel->m_patterns.getCurrentRow() != 1000)
        std::printf("  (no pattern set was added and made current)\n");
    b.close();
}

}  // namespace

// The three share one variant and dictionary and remove nothing, so later panels run in a database
// that still holds the earlier data; changing the order changes what each one meets.
void benchLists(PanelBench& b) {
    messageTree(b);
    dtcPanel(b);
    newPattern(b);
}
