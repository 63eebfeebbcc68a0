// The data-object and compu-method panels: opening the compu-method panel over a TEXTTABLE of
// 10,000 scales and the constraint panel over 5,000 scale constraints, "Fill ScaleConstraints"
// over 2,000 constraints and 2,000 scales, and the coefficient list's refill after an inserted V
// among 1,000 coefficients.
#include <QElapsedTimer>
#include <cstdio>

#include "bench/panels/panels_bench.h"
#include "panels/CompuMethodDialog.h"
#include "panels/CompuScalePanels.h"
#include "panels/InternalConstrDialog.h"
#include "panels/resources/element_panel_resource.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"

namespace {

// Every limit in this file goes through here, so all get the same interval type. The number is
// stored as decimal text: 35 becomes "35".
void setLimit(OmxLimit* limit, int value) {
    CString text;
    text.Format(u"%d", value);
    limit->setContent(static_cast<const char16_t*>(text));
    limit->setIntervalType(2);
}

// Only the opening counts; the panel goes after the clock stops.
double timeOpen(PanelBench& bench, CSubDialog* panel, UINT templateId) {
    QElapsedTimer timer;
    timer.start();
    // Takes over a panel fresh from new: show() gives it to the host's frame and close() deletes
    // it, so a caller must not keep the pointer.
    bench.show(panel, templateId);
    // Dividing as a double keeps the fraction: 2,500,000 ns gives 2.5 ms.
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    bench.close();
    return ms;
}

}  // namespace

void benchPart2(PanelBench& bench) {
    linkElementPanelResources();
    DbManager& manager = bench.manager;
    OmxDiagDataDictionarySpecPtr dds = bench.dds;

    // A TEXTTABLE of 10,000 scales.
    OmxDataObjectPropPtr textDop = dds->appendDataObjectProps();
    textDop->getOrCreateDiagCodedType()->setBaseDataType(2);
    OmxCompuMethodPtr textMethod = textDop->getOrCreateCompuMethod();
    textMethod->setCategory(4);
    OmxCompuInternalToPhysPtr textScales = textMethod->getOrCreateCompuInternalToPhys();
    // Lower and upper limit are equal, so a scale covers one value: scale 7 runs from 7 to 7, and
    // the 10,000 scales adjoin without a gap.
    for (int i = 0; i < 10000; ++i) {
        OmxCompuScalePtr scale = textScales->appendCompuScales();
        setLimit(scale->getOrCreateLowerLimit().get(), i);
        setLimit(scale->getOrCreateUpperLimit().get(), i);
        scale->getOrCreateCompuConst()->getOrCreateVt()->setContent(u"text of the scale");
    }
    // 5,000 scale constraints.
    OmxDataObjectPropPtr constrained = dds->appendDataObjectProps();
    OmxDiagCodedTypePtr coded = constrained->getOrCreateDiagCodedType();
    coded->setBaseDataType(2);
    coded->setBitLength(32);
    constrained->getOrCreateCompuMethod()->setCategory(1);
    OmxInternalConstrPtr many = constrained->getOrCreateInternalConstr();
    // Constraint i covers 4i to 4i + 1, so two values stay free before the next: 0 to 1, then 4 to
    // 5, up to 19996 to 19997.
    for (int i = 0; i < 5000; ++i) {
        OmxScaleConstrPtr c = many->appendScaleConstrs();
        setLimit(c->getOrCreateLowerLimit().get(), i * 4);
        setLimit(c->getOrCreateUpperLimit().get(), i * 4 + 1);
        c->setValidity(1);
    }
    // 2,000 scale constraints between 2,000 scales of a TEXTTABLE, with gaps between all of them.
    OmxDataObjectPropPtr fillDop = dds->appendDataObjectProps();
    OmxDiagCodedTypePtr fillCoded = fillDop->getOrCreateDiagCodedType();
    fillCoded->setBaseDataType(2);
    fillCoded->setBitLength(32);
    OmxCompuMethodPtr fillMethod = fillDop->getOrCreateCompuMethod();
    fillMethod->setCategory(4);
    OmxCompuInternalToPhysPtr fillScales = fillMethod->getOrCreateCompuInternalToPhys();
    OmxInternalConstrPtr fillConstraint = fillDop->getOrCreateInternalConstr();
    // Each step of ten values holds a scale and a constraint that never touch. For i = 3 the scale
    // is 30 to 32 and the constraint 35 to 36, which leaves 33 to 34 and 37 to 39 uncovered.
    for (int i = 0; i < 2000; ++i) {
        OmxCompuScalePtr scale = fillScales->appendCompuScales();
        setLimit(scale->getOrCreateLowerLimit().get(), i * 10);
        setLimit(scale->getOrCreateUpperLimit().get(), i * 10 + 2);
        OmxScaleConstrPtr c = fillConstraint->appendScaleConstrs();
        setLimit(c->getOrCreateLowerLimit().get(), i * 10 + 5);
        setLimit(c->getOrCreateUpperLimit().get(), i * 10 + 6);
        c->setValidity(1);
    }
    // 1,000 rational coefficients.
    OmxDataObjectPropPtr ratDop = dds->appendDataObjectProps();
    OmxCompuMethodPtr ratMethod = ratDop->getOrCreateCompuMethod();
    ratMethod->setCategory(7);
    OmxCompuRationalCoeffsPtr coeffs =
        ratMethod->getOrCreateCompuInternalToPhys()->appendCompuScales()->getOrCreateCompuRationalCoeffs();
    for (int i = 0; i < 1000; ++i) coeffs->appendNumerators()->setContent(i);
    // Committed before the first clock starts, so that none of the building counts in a figure.
    manager.getDatabase()->commit(true);

    // The dialog is constructed as an argument, before the timer in timeOpen starts, so the figure
    // holds only show() and not the constructor.
    figure("compu-method panel open, TEXTTABLE of 10,000 scales",
           timeOpen(bench, new CCompuMethodDialog(textMethod, &manager, nullptr, false), IDD_COMPU_METHOD), 400);
    figure("constraint panel open, 5,000 scale constraints",
           timeOpen(bench, new CInternalConstrDialog(constrained.object(), &manager, nullptr, false), IDD_INTERNAL_CONSTR),
           300);
    {
        // timeOpen does not fit here: the panel must stay open while one of its methods is timed.
        // The pointer is valid until bench.close() below.
        auto* panel = new CInternalConstrDialog(fillDop.object(), &manager, nullptr, false);
        bench.show(panel, IDD_INTERNAL_CONSTR);
        // Counted on the data object itself, so the difference printed later is what the call
        // really added and not what the panel displays.
        const uint32_t before = fillConstraint->getScaleConstrsCount();
        QElapsedTimer timer;
        timer.start();
        panel->fillScaleConstraints();
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        char what[96];
        std::snprintf(what, sizeof what, "Fill ScaleConstraints, 2,000 constraints + 2,000 scales (%u added)",
                      fillConstraint->getScaleConstrsCount() - before);
        figure(what, ms, 1000);
        bench.close();
    }
    {
        auto* panel = new CCompuMethodDialog(ratMethod, &manager, nullptr, false);
        bench.show(panel, IDD_COMPU_METHOD);
        QElapsedTimer timer;
        timer.start();
        // Inserted through the data object and not through the panel, in the middle of the 1,000.
        // The time covers the insertion and whatever the open panel does about it before the call
        // returns.
        coeffs->insertNumerators(500);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        // Read after the clock has stopped and before close() deletes the panel. Without a
        // rational-function sub-panel the figure reports 0 rows, which shows that no list was
        // there to refill.
        const int rows = panel->m_ratFuncPanel ? panel->m_ratFuncPanel->m_numerators.GetItemCount() : 0;
        char what[96];
        std::snprintf(what, sizeof what, "coefficient list refill after an inserted V, 1,000 coefficients (%d rows)", rows);
        figure(what, ms, 20);
        bench.close();
    }
}
