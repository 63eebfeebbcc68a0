// The layer page figures: the layer properties dialog over 5,000 layers in 200 containers and
// 200 comparam specs (opening, and OK with 50 changed parents), and the comparam value tree of
// 50 sub-comparams in 100 copies (a rebuild, and one commit with its write-back); the logical
// link page with 2,000 link comparam references (opening, and a New that refills both grids); the
// layer properties dialog of a small database opened and cancelled LAYER_BENCH_CYCLES times (1,000
// by default): the resident memory after 10 against after all.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/refselect/resident_memory.h"
#include "dialogs/layers/BaseValueDialog.h"
#include "dialogs/layers/LayerDialogs.h"
#include "dialogs/layers/LocationDialog.h"
#include "dialogs/layers/LogicalLinkDialog.h"
#include "dialogs/layers/resources/link_resource.h"
#include "dialogs/layers/resources/resource.h"
#include "hub/DbManager.h"
#include "navigators/LocationDialogs.h"
#include "navigators/PropertyPages.h"
#include "panels/PanelSelectors.h"
#include "platform/mfc/afxprompt.h"
#include "platform/mfc/afxres.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"

namespace {

double ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}
// The index is appended without padding, so name(u"CS", 3) is CS3.
MString name(const char16_t* prefix, int i) { return prefix + orvadb::fromUtf8(std::to_string(i)); }

constexpr UINT IDD_BENCH_HOST = 9600, IDC_BENCH_FRAME = 9601, IDD_BENCH_PAGE_HOST = 9602;
AFX_RESOURCES(layer_bench_resources) {
    // One text control marks the place of the sub-dialog frame. The frame object of the host is
    // tied to it by its id once the window exists.
    static const AFX_DLGITEM items[] = {RcLText(u"", IDC_BENCH_FRAME, 4, 4, 400, 250)};
    AfxRegisterDialogTemplate({IDD_BENCH_HOST, u"Values", 0, 0, 410, 260, DS_SETFONT | WS_POPUP | WS_CAPTION, 0,
                               nullptr, 8, items, AFX_DIALOG_ITEMS_COUNT(items)});
    AfxRegisterDialogTemplate({IDD_BENCH_PAGE_HOST, u"Page", 0, 0, 506, 262, DS_SETFONT | WS_POPUP | WS_CAPTION, 0,
                               u"MS Sans Serif", 8, nullptr, 0});
}
class CHost : public CColDialog, public DbView {
public:
    // The view ends here, while the derived part of the host still exists.
    ~CHost() override { destroyView(); }
    // Used by the value tree host. The second host has a template without that control and leaves
    // its frame unattached.
    CSubDlgFrame frame;
};

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "kelmot_layer_pages_bench.qyd";
    std::filesystem::remove(file);
    DbManager manager(nullptr);
    // Makes the layer dialogs and pages available to the lookups below, so it comes before the
    // first of them.
    installLayerDialogs();
    // First, while the heap holds no freed memory of a large database that would hide a growth.
    AfxSetPromptMode(AfxPromptMode::Script);
    if (!manager.openDatabase(CString(file.string().c_str()), false)) return 1;
    OmxDiagLayerContainerPtr small = manager.getDatabaseRoot()->appendDiagLayerContainers();
    small->setShortName(u"DLC");
    OmxProtocolPtr protocol = small->appendProtocols();
    protocol->setShortName(u"PR");
    OmxBaseVariantPtr layer = small->appendBaseVariants();
    layer->setShortName(u"BV");
    // One parent reference, so that the dialog opens on a layer that has a parent.
    layer->appendParentRefs()->setTargetTarget(protocol.object());
    manager.getDatabase()->commit(true);
    // Counts how often the handler below really ran, which proves that the dialog came up and was
    // not skipped.
    int shown = 0;
    kelmot::bench::printResidentGrowth("layer properties dialog opened and cancelled",
                                       kelmot::bench::cyclesFrom("LAYER_BENCH_CYCLES"), [&] {
        // Script mode answers a modal dialog from a prepared step, so a fresh step is added in
        // each cycle before editLayer. The step names the expected template, and the button it
        // returns cancels the dialog.
        AfxPromptStep step;
        step.kind = AfxPromptKind::ModalDialog;
        step.templateId = IDD_LOCATION_DIALOG;
        step.onDialog = [&](CDialog&) {
            ++shown;
            return IDCANCEL;
        };
        AfxPromptScriptAdd(step);
        locationDialogs().editLayer(layer.object(), &manager, false, nullptr);
        // No event loop runs between the cycles. Objects given to deleteLater would wait for their
        // delete event and pile up, which would look like memory growth, so the events are
        // delivered here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    // The comparison starts from the memory after 10 cycles, so with fewer dialogs shown its
    // figure would mean nothing.
    if (shown < 10) {
        std::printf("the layer properties dialog did not open\n");
        return 1;
    }
    layer = OmxBaseVariantPtr();
    manager.closeDatabase(true, false);
    std::filesystem::remove(file);

    if (!manager.openDatabase(CString(file.string().c_str()), false)) return 1;
    OmxKelmotDbPtr root = manager.getDatabaseRoot();
    for (int i = 0; i < 200; ++i) root->appendComparamSpecs()->setShortName(name(u"CS", i));
    OmxBaseVariantPtr variant;
    std::vector<ODBObjectPtr> protocols;
    for (int c = 0; c < 200; ++c) {
        OmxDiagLayerContainerPtr container = root->appendDiagLayerContainers();
        container->setShortName(name(u"DLC", c));
        for (int l = 0; l < 25; ++l) {
            // The five kinds take turns, so a container gets five layers of each. Over 200
            // containers that makes 5,000 layers, 1,000 of them protocols, which are kept in
            // order: container c holds numbers 5c to 5c + 4.
            switch (l % 5) {
            case 0: protocols.push_back(ODBObjectPtr(container->appendProtocols().object())); break;
            case 1: container->appendEcuSharedDatas(); break;
            case 2: container->appendFunctionalGroups(); break;
            case 3: container->appendBaseVariants(); break;
            default: container->appendEcuVariants(); break;
            }
        }
    }
    // Names for every layer, and the edited base variant with 50 protocol parents.
    int n = 0;
    // The layers lie in several lists of a container, so the generic child lists are walked and
    // whatever is not a layer is passed over. The names count on across containers, from L0 to
    // L4999, and n ends as the number printed.
    for (uint32_t c = 0; c < root->getDiagLayerContainersCount(); ++c) {
        ODBObject* container = root->getDiagLayerContainers(c).object();
        for (uint32_t l = 0; l < container->getListCount(); ++l)
            for (uint32_t i = 0; i < container->getChildCount(l); ++i)
                if (ODBObject* layer = container->getChild(l, i); layer && layer->isA(eOmxClass_DiagLayer)) layer->setShortName(name(u"L", n++));
    }
    // Added after the naming loop, so this variant keeps its own name and is not in the count. Its
    // parents are the first 50 protocols.
    variant = root->getDiagLayerContainers(0)->appendBaseVariants();
    variant->setShortName(u"EDITED");
    for (int i = 0; i < 50; ++i) variant->appendParentRefs()->setTargetTarget(protocols[i].get());
    manager.getDatabase()->commit(true);
    std::printf("layers: %d in 200 containers, 200 comparam specs\n", n);

    double openMs = 0, okMs = 0;
    AfxSetPromptMode(AfxPromptMode::Script);
    for (int round = 0; round < 3; ++round) {
        // Drops any step left over, so the dialog of this round meets the step added for it.
        AfxPromptScriptClear();
        AfxPromptStep step;
        step.kind = AfxPromptKind::ModalDialog;
        step.templateId = IDD_LOCATION_DIALOG;
        // Taken before editLayer, which runs the handler from inside its modal loop. The first
        // statement there therefore measures the whole opening.
        auto start = std::chrono::steady_clock::now();
        step.onDialog = [&](CDialog& d) {
            openMs = ms(start);
            // A cast to a reference throws if another dialog should answer to this template, so
            // the steps below can rely on the type.
            auto& dialog = dynamic_cast<CLocationDialog&>(d);
            // 50 parents change: 25 protocols dropped, 25 others ticked.
            for (int i = 0; i < 25; ++i) {
                dialog.m_protocols.SetCheck(dialog.findItem(dialog.m_protocols, protocols[i].get()), FALSE);
                // The start moves on by 25 each round: 100 to 124, then 125 to 149, then 150 to
                // 174. The protocols ticked are thus new parents every time.
                dialog.m_protocols.SetCheck(dialog.findItem(dialog.m_protocols, protocols[100 + i + round * 25].get()), TRUE);
            }
            auto ok = std::chrono::steady_clock::now();
            // Called directly so that the work of OK can be timed alone. The button returned
            // afterwards just ends the dialog.
            dialog.OnOK();
            okMs = ms(ok);
            return IDCANCEL;
        };
        AfxPromptScriptAdd(step);
        locationDialogs().editLayer(variant.object(), &manager, false, nullptr);
        std::printf("layer dialog: open %.1f ms (bar 100), OK with 50 changed parents %.1f ms (bar 50)\n", openMs, okMs);
        // Stores the changes of this round before the next one starts its clock.
        manager.getDatabase()->commit(true);
    }

    // The value tree: 50 sub-comparams, 100 copies of the structure.
    OmxComparamSubsetPtr subset = root->appendComparamSubsets();
    subset->setShortName(u"SUB");
    OmxComplexComparamPtr complex = subset->appendComplexComparams();
    complex->setShortName(u"CC");
    for (int i = 0; i < 50; ++i) {
        OmxComparamPtr c(complex->appendComparams(332).object());
        c->setShortName(name(u"P", i));
        c->setPhysicalDefaultValue(u"1");
    }
    OmxComplexPhysicalDefaultValuePtr set = complex->getOrCreateComplexPhysicalDefaultValue();
    // Each copy holds one simple value per sub-comparam, in the order in which they were appended:
    // 100 copies of 50 make 5,000 values for the tree.
    for (int copy = 0; copy < 100; ++copy) {
        OmxComplexValuePtr value = set->appendComplexValues();
        for (int i = 0; i < 50; ++i) OmxSimpleValuePtr(value->appendValues(329).object())->setContent(u"1");
    }
    manager.getDatabase()->commit(true);
    CHost host;
    host.Create(IDD_BENCH_HOST, nullptr);
    host.setDbManager(&manager);
    // The control exists only after Create, and the frame must be attached to it before a
    // sub-dialog can be placed inside.
    host.frame.SubclassDlgItem(IDC_BENCH_FRAME, &host);
    CArray<OmxBaseValuePtr, OmxBaseValuePtr> values;
    auto* panel = new CBaseValueDialog(&values, ODBObjectPtr(complex.object()), &manager, false);
    host.frame.createSubDialog(panel, IDD_BASE_VALUE, false);
    for (int round = 0; round < 3; ++round) {
        auto start = std::chrono::steady_clock::now();
        panel->m_list.rebuildTree(complex.object());
        const double rebuild = ms(start);
        // The last row is looked up after the rebuild, which makes the rows anew.
        const int row = panel->m_list.GetItemCount() - 1;
        panel->m_list.editCell(row, 1);
        CWnd* editor = panel->m_list.valueEditor();
        // The texts alternate as 8, 7, 8 while the stored value begins as 1, so each round commits
        // a real change.
        if (editor) editor->SetWindowText(round % 2 ? u"7" : u"8");
        // Restarted here so that opening the editor and entering the text are not in the figure
        // for the commit.
        start = std::chrono::steady_clock::now();
        panel->m_list.commitValueEditor();
        const double commit = ms(start);
        std::printf("value tree of %d rows: rebuild %.1f ms (bar 50), one commit with write-back %.1f ms (bar 20)\n",
                    panel->m_list.GetItemCount(), rebuild, commit);
    }
    // The value tree's window goes before more objects are added for the link page.
    host.DestroyWindow();

    // The logical link page: 2,000 references to simple comparams and 20 to complex ones.
    OmxVehicleInfoSpecPtr vis = root->appendVehicleInfoSpecs();
    vis->setShortName(u"VIS");
    OmxVehicleInformationPtr info = vis->appendVehicleInformations();
    info->setShortName(u"INFO");
    OmxLogicalLinkPtr link = info->appendLogicalLinks();
    link->setShortName(u"LINK");
    std::vector<OmxComparamPtr> comparams;
    for (int i = 0; i < 100; ++i) {
        comparams.push_back(subset->appendComparams());
        comparams.back()->setShortName(name(u"CP", i));
        comparams.back()->setOdxId(name(u"SUB.CP", i));
    }
    complex->setOdxId(u"SUB.CC");
    // The references go round the 100 comparams, so each comparam is the target of 20.
    for (int i = 0; i < 2000; ++i)
        link->appendLinkComparamRefs()->setTargetTarget(comparams[static_cast<size_t>(i % 100)].object());
    for (int i = 0; i < 20; ++i) link->appendLinkComparamRefs()->setTargetTarget(complex.object());
    manager.getDatabase()->commit(true);
    // Replaces the chooser for this run: it always answers with CP7 and reports a choice made, so
    // New can finish without anyone at the screen. It holds comparams by reference, so that vector
    // has to live as long as the selector may be called.
    panelSelectors().selectComparam = [&](OmxComparamPtr& target, ODBObject*, DbManager*) {
        target = comparams[7];
        return true;
    };
    const PropertyPageRow* row = propertyPageRow(eOmxClass_LogicalLink);
    const PropertyPageFactory* factory = row ? findPropertyPage(row->dialog) : nullptr;
    // The factory comes from a table by dialog name. Without one there is no page to measure, so
    // the run ends here with status 1.
    if (!factory) return 1;
    CHost pageHost;
    pageHost.Create(IDD_BENCH_PAGE_HOST, nullptr);
    pageHost.setDbManager(&manager);
    pageHost.ShowWindow(SW_SHOW);
    for (int round = 0; round < 3; ++round) {
        PropertyPageArgs args;
        args.element = link.object();
        args.manager = &manager;
        auto start = std::chrono::steady_clock::now();
        auto* page = dynamic_cast<CLogicalLinkDialog*>((*factory)(args));
        page->Create(row->templateId, &pageHost);
        page->ShowWindow(SW_SHOW);
        const double open = ms(start);
        // The command sent below names no list, so the tab is shown and the list focused first,
        // outside both timed spans.
        page->m_tabs.SetCurSel(1);
        page->showCurrentTab();
        page->m_comparamList.SetFocus();
        start = std::chrono::steady_clock::now();
        // The clock covers the whole command: the choice by the selector above, the new reference
        // and the refilling of the grids, as far as they happen inside the call.
        manager.notifyNewCommand();
        const double added = ms(start);
        std::printf("logical link page of %d simple and %d complex references: open %.1f ms (bar 150), New %.1f ms "
                    "(bar 50)\n",
                    page->m_comparamList.GetItemCount() - 1, page->m_complexList.GetItemCount(), open, added);
        page->DestroyWindow();
        delete page;
        // Takes back the reference that New added, so the next round again starts with 2,000. This
        // needs recorded steps, so undo recording has to stay on here. The page is already gone
        // and does not follow the change.
        manager.getDatabase()->undo();
    }
    // The host's window goes first, then the database it was given, and last the file, which can
    // be removed once nothing has it open.
    pageHost.DestroyWindow();
    manager.closeDatabase(true, false);
    std::filesystem::remove(file);
    return 0;
}
