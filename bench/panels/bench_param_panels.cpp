// The parameter panel with its coded-type panel, and the row panel of a large structure.
#include <cstdlib>

#include "bench/panels/panels_bench.h"
#include "panels/ParamDlg.h"
#include "panels/ParamListDialogs.h"
#include "panels/resources/param_panel_resource.h"
#include "platform/orvadb/odb.h"

// Even rows are coded constants with an 8-bit type and the value 7, odd rows are plain values, so
// both kinds occur 500 times.
void benchParamPanels(PanelBench& bench) {
    OmxStructurePtr structure = bench.dds->appendStructures();
    structure->setShortName(u"BIG");
    for (int i = 0; i < 1000; ++i) {
        OmxParamPtr p = structure->appendParams(i % 2 ? eOmxClass_ParamValue : eOmxClass_ParamCodedConst);
        CString name;
        name.Format(u"P_%04d", i);
        p->setShortName(std::u16string_view(name.GetString()));
        p->setBytePosition(static_cast<uint32_t>(i));
        if (i % 2 == 0) {
            OmxDiagCodedTypePtr ct = p->getOrCreateDiagCodedType(eOmxClass_StandardLengthType);
            ct->setBaseDataType(eOmxDataType_AUint32);
            ct->setBitLength(8);
            p->setCodedValue(u"7");
        }
    }
    bench.manager.getDatabase()->commit(true);

    // Row 0 is even and so has a coded type, which the coded-type part of the panel needs.
    OmxParamPtr codedConst = structure->getParams(0);
    // The default is odd, so the median is one measured run: index 10 of 21 sorted times.
    const int runs = std::getenv("PANELS_BENCH_RUNS") ? std::atoi(std::getenv("PANELS_BENCH_RUNS")) : 21;
    // Only the creation counts: the old panel goes before the clock starts.
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        bench.close();
        // Each call measures a single run, because a longer series inside medianMs would count the
        // closing too; the median is taken below.
        times.push_back(medianMs(1, [&](int) {
            bench.show(new CParamDlg(codedConst.object(), &bench.manager, false), IDD_PARAM);
        }));
    }
    std::sort(times.begin(), times.end());
    const double create = times[times.size() / 2];
    bench.close();
    figure("CParamDlg with coded-type panel created", create, 30);

    auto* list = new CStructParamDialog(ODBObjectPtr(structure.object()), &bench.manager, false);
    bench.show(list, IDD_STRUCT_PARAMS);
    // The panel stays open and only the selection moves. Runs 0, 1 and 2 pick rows 0, 47 and 94;
    // the odd step switches between the two kinds of parameter, and no row repeats within 1,000
    // runs.
    const double rebuild = medianMs(runs, [&](int run) {
        bench.manager.notifyListSelection(structure->getParams(static_cast<uint32_t>(run * 47 % 1000)).object());
    });
    bench.close();
    figure("row-panel rebuild in a 1,000-parameter structure", rebuild, 30);
}
