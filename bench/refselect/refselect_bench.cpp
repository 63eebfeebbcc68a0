// The reference selection over generated data: the dialog opening over 5,000 candidates in 50
// folders, the visible layers of an ECU variant among 500, a 20-level diamond of parent layers,
// the parameter paths of a service of 300 parameters with structures three levels deep, and the
// gathering of 50,000 DOPs of 20 visible layers into the dialog, alone and by the DOP selection; the
// input-interface selection of a comm relation over 2,000 services, the output-interface selection of
// an IDENT-DESC over 20 layers of 500 communications and the table-row selection over 100 tables of
// 500 rows, whose dialog opens beside the one over 5,000 candidates.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/refselect/resident_memory.h"
#include "hub/DbManager.h"
#include "platform/mfc/afxprompt.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/collect/LayerCollectors.h"
#include "refselect/collect/ParameterPaths.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/resources/resource.h"
#include "refselect/select/ParamSelections.h"
#include "refselect/select/ProtStackSelections.h"
#include "refselect/select/TableSelections.h"
#include "refselect/select/DopSelections.h"

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }
MString num(const char16_t* prefix, int i) { return prefix + orvadb::fromUtf8(std::to_string(i)); }

template <class F>
double best(int runs, F f) {
    // Keeps the fastest run, the one least disturbed by other work and by first-time costs. As f
    // is called again and again, it has to reset what it fills. With no runs the start value 1e30
    // would come back.
    double b = 1e30;
    for (int r = 0; r < runs; ++r) {
        const auto t = Clock::now();
        f();
        b = std::min(b, msSince(t));
    }
    return b;
}

// Sets the short name and an ID derived from it: BV3 gets the ID BV3.ID. The ID's member is looked
// up in the class description, so one helper serves layers, structures, services and tables alike.
void named(ODBObject* o, const MString& name) {
    o->setShortName(name);
    orvadb::setText(o, o->getClassMeta()->odxId, name + u".ID");
}

// The inheriting layer comes first, and the reference is created inside it; the parent itself is
// not changed.
void parentRef(ODBObject* layer, ODBObject* parent) {
    OmxParentRefPtr pr(orvadb::createObject(layer, layer->getClassMeta()->member("ParentRefs"), eOmxClass_ParentRef));
    pr->setTargetTarget(parent);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ODB* db = createKelmotDb(nullptr);
    // Turned off before anything is built, so that the many thousands of objects created below are
    // not recorded for undo.
    db->setUndoRecording(false);
    OmxKelmotDbPtr root = db->getRoot();

    // 500 ECU variants below 10 base variants of one protocol, in 5 containers.
    std::vector<OmxDiagLayerContainerPtr> containers;
    for (int c = 0; c < 5; ++c) {
        containers.push_back(root->appendDiagLayerContainers());
        containers.back()->setShortName(num(u"C", c));
    }
    OmxProtocolPtr protocol = containers[0]->appendProtocols();
    named(protocol.object(), u"PR");
    std::vector<ODBObject*> bases;
    // Base variants are dealt out over the five containers, BV7 into C2, while the protocol above
    // them all sits in C0. Most layers therefore inherit across containers.
    for (int b = 0; b < 10; ++b) {
        OmxBaseVariantPtr bv = containers[b % 5]->appendBaseVariants();
        named(bv.object(), num(u"BV", b));
        parentRef(bv.object(), protocol.object());
        bases.push_back(bv.object());
    }
    OmxDiagLayerPtr firstVariant;
    // Each base variant gets 50 ECU variants. Since 5 divides 10, a variant lands in its base
    // variant's container: EV123 is in C3 below BV3, which is in C3 as well.
    for (int e = 0; e < 500; ++e) {
        OmxEcuVariantPtr ev = containers[e % 5]->appendEcuVariants();
        named(ev.object(), num(u"EV", e));
        parentRef(ev.object(), bases[e % 10]);
        if (!firstVariant) firstVariant = OmxDiagLayerPtr(ev.object());
    }
    LayerList visible;
    // The measured variant is EV0, whose parents are BV0 and then PR; the other 499 are there to
    // be passed over. The list is emptied in each run, so the printed count is that of one run.
    const double visibleMs = best(20, [&] {
        visible.RemoveAll();
        collectVisibleLayers(firstVariant, visible);
    });
    std::printf("collectVisibleLayers of an ECU variant among 500: %.3f ms (%d layers; bar 5 ms)\n", visibleMs,
                static_cast<int>(visible.GetSize()));

    // Twenty levels of two layers, each with both layers of the next level as parents.
    OmxDiagLayerContainerPtr diamond = root->appendDiagLayerContainers();
    OmxEcuVariantPtr start = diamond->appendEcuVariants();
    named(start.object(), u"START");
    // Holds the layers of the level above, starting with START alone. Each step links all of them
    // to the two new layers and then moves down.
    std::vector<ODBObject*> upper{start.object()};
    for (int level = 0; level < 20; ++level) {
        std::vector<ODBObject*> next;
        for (int side = 0; side < 2; ++side) {
            OmxBaseVariantPtr l = diamond->appendBaseVariants();
            named(l.object(), num(side ? u"LB" : u"LA", level));
            next.push_back(l.object());
        }
        // From the second level on this makes four references, so the number of ways down doubles
        // with each level: 2 to the power of 20, or 1,048,576, lead to the last one, although
        // there are only 40 layers below START. A collector that walked a layer again for each way
        // to it would miss the bar by far.
        for (ODBObject* u : upper)
            for (ODBObject* n : next) parentRef(u, n);
        upper = next;
    }
    LayerList inherited;
    const double diamondMs = best(20, [&] {
        inherited.RemoveAll();
        collectInheritedLayers(OmxDiagLayerPtr(start.object()), inherited, true);
    });
    std::printf("collectInheritedLayers over a 20-level diamond: %.3f ms (%d layers; bar 1 ms)\n", diamondMs,
                static_cast<int>(inherited.GetSize()));

    // A service of 300 parameters, each a structure three levels deep.
    OmxBaseVariantPtr paramLayer = containers[0]->appendBaseVariants();
    named(paramLayer.object(), u"PARAMS");
    OmxDiagDataDictionarySpecPtr dds = paramLayer->getOrCreateDiagDataDictionarySpec();
    OmxDataObjectPropPtr leafDop = dds->appendDataObjectProps();
    named(leafDop.object(), u"LEAF");
    // Always the object that the next structure's parameters refer to. S0 leads to LEAF, S1 to S0
    // and S2 to S1, so after the loop it is S2, the outermost, which the request's parameters use.
    ODBObject* inner = leafDop.object();
    for (int depth = 0; depth < 3; ++depth) {
        OmxStructurePtr s = dds->appendStructures();
        named(s.object(), num(u"S", depth));
        for (int k = 0; k < 4; ++k) {
            // The list of parameters can hold several classes, so the object is created through
            // the member's description with its class given.
            OmxParamPtr p(orvadb::createObject(s.object(), s.object()->getClassMeta()->member("Params"), eOmxClass_ParamValue));
            p.object()->setShortName(num(u"M", k));
            p->setDopRefTarget(inner);
        }
        inner = s.object();
    }
    OmxRequestPtr request = paramLayer->appendRequests();
    named(request.object(), u"REQ");
    // Below each parameter lie 4 + 16 + 64 = 84 nested ones, so the request leads to 300 * 85 =
    // 25,500 parameters in all.
    for (int i = 0; i < 300; ++i) {
        OmxParamPtr p(orvadb::createObject(request.object(), request.object()->getClassMeta()->member("Params"), eOmxClass_ParamValue));
        p.object()->setShortName(num(u"P", i));
        p->setDopRefTarget(inner);
    }
    OmxDiagServicePtr service(paramLayer->appendDiagComms(eOmxClass_DiagService));
    named(service.object(), u"SVC");
    service->setRequestRefTarget(request.object());
    size_t offered = 0;
    // Dialog, folders and the set of seen paths are new in each run; a set kept from the run
    // before would already hold the paths.
    const double pathsMs = best(5, [&] {
        SelectReferenceDlg dlg(ODBObjectPtr(), SelectReferenceDlg::kModeSnRefOrPath);
        std::vector<ODBObjectPtr> folders{ODBObjectPtr(paramLayer)};
        WideStringMap seen;
        addRequestParamItems(OmxDiagLayerPtr(), ODBObjectPtr(service), u"PARAMS", u"", u"PARAMS.SVC.REQ.P299.M3.S1.M3",
                             u"", dlg, folders, seen);
        offered = seen.size();
    });
    std::printf("parameter paths of a service of 300 parameters, structures 3 deep: %.1f ms (%zu paths; bar 50 ms)\n",
                pathsMs, offered);

    // 20 layers of 2,500 DOPs each, gathered into the dialog's folders.
    OmxDiagLayerContainerPtr big = root->appendDiagLayerContainers();
    OmxEcuVariantPtr bottom = big->appendEcuVariants();
    named(bottom.object(), u"BOTTOM");
    ODBObject* child = bottom.object();
    // Builds a single chain: BOTTOM inherits from DL0, DL0 from DL1, and so on to DL18, which
    // makes 20 layers with BOTTOM.
    for (int l = 0; l < 19; ++l) {
        OmxBaseVariantPtr bv = big->appendBaseVariants();
        named(bv.object(), num(u"DL", l));
        parentRef(child, bv.object());
        child = bv.object();
    }
    LayerList dopLayers;
    collectVisibleLayers(OmxDiagLayerPtr(bottom.object()), dopLayers);
    // Fills the layers the collector found, so the total of 50,000 depends on its finding all 20.
    // The names DOP0 to DOP2499 repeat in each layer, so one name has a match in each of them.
    for (INT_PTR i = 0; i < dopLayers.GetSize(); ++i) {
        OmxDiagDataDictionarySpecPtr d = dopLayers[i]->getOrCreateDiagDataDictionarySpec();
        for (int k = 0; k < 2500; ++k) d->appendDataObjectProps()->setShortName(num(u"DOP", k));
    }
    const double gatherMs = best(5, [&] {
        LayerList layers;
        // Collecting the layers is part of this figure, as a selection has to do that first.
        collectVisibleLayers(OmxDiagLayerPtr(bottom.object()), layers);
        SelectReferenceDlg dlg(ODBObjectPtr(), SelectReferenceDlg::kModeLinkOrSnRef);
        for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
            std::vector<ODBObjectPtr> dops;
            // A layer without a dictionary still gets its AddObjects call, with an empty list.
            if (OmxDiagDataDictionarySpecPtr d = layers[i]->getDiagDataDictionarySpec())
                for (uint32_t k = 0, n = d->getDataObjectPropsCount(); k < n; ++k) dops.emplace_back(d->getDataObjectProps(k));
            dlg.AddObjects(ODBObjectPtr(layers[i]), dops);
        }
    });
    std::printf("gathering 50,000 DOPs of 20 visible layers into the dialog: %.1f ms (bar 50 ms)\n", gatherMs);

    // The same through the DOP selection of a response parameter: the broad offer and the name
    // match over every element; the dialog is answered without being shown (building a tree of
    // 50,000 items is not the gathering).
    {
        // No database is opened in this manager; the selection gets its starting point from the
        // current layer set on the next line.
        DbManager manager(nullptr);
        manager.setCurrentDiagLayer(OmxDiagLayerPtr(bottom.object()));
        ODBObjectPtr param(bottom->appendPosResponses()->appendParams(eOmxClass_ParamValue));
        // Installed before the hidden mode is switched on, and it drops the text it is given.
        AfxSetHiddenOutput([](const CString&) {});
        AfxSetPromptMode(AfxPromptMode::Hidden);
        const double selectMs = best(5, [&] {
            OmxDopBasePtr target;
            // The last DOP of a layer, so a search by name from the front has to pass the other
            // 2,499. Target and text are new in each run because the call may change them.
            CString text = u"DOP2499";
            selectDopBase(param, target, text, &manager);
        });
        AfxSetPromptMode(AfxPromptMode::Normal);
        AfxSetHiddenOutput(nullptr);
        // Takes the layer of the outer database out of the manager before the manager goes.
        manager.setCurrentDiagLayer(OmxDiagLayerPtr());
        std::printf("selectDopBase gathering over 50,000 DOPs of 20 visible layers: %.1f ms (bar 50 ms)\n", selectMs);
    }

    // The dialog over 5,000 candidates in 50 folders, until its first paint.
    const double openMs5000 = best(10, [&] {
        SelectReferenceDlg dlg(ODBObjectPtr(), SelectReferenceDlg::kModeLinkOrSnRef);
        dlg.title = u"Select DataObjectProp ";
        for (int f = 0; f < 50; ++f) {
            OmxDiagLayerPtr l = dopLayers[f % dopLayers.GetSize()];
            std::vector<ODBObjectPtr> candidates;
            OmxDiagDataDictionarySpecPtr d = l->getDiagDataDictionarySpec();
            // Each step takes the next 100 DOPs, and the index starts again at the 2,500 a layer
            // holds: step 26 asks for 2,600 to 2,699 and gets 100 to 199.
            for (int k = 0; k < 100; ++k) candidates.emplace_back(d->getDataObjectProps(static_cast<uint32_t>((f * 100 + k) % 2500)));
            dlg.AddObjectsUnderPath({ODBObjectPtr(containers[f % 5]), ODBObjectPtr(l)}, candidates);
        }
        dlg.Create(kelmot::refselect::IDD_SELECT_REFERENCE, nullptr);
        dlg.ShowWindow(SW_SHOW);
        // Paints at once instead of waiting for the queue; processEvents then handles what
        // creating and showing the window has posted.
        dlg.UpdateWindow();
        QApplication::processEvents();
        dlg.DestroyWindow();
    });
    std::printf("dialog opening over 5,000 candidates in 50 folders, to the first paint: %.1f ms (bar 150 ms)\n",
                openMs5000);

    // The prot stacks of 200 protocols sharing 10 comparam specs of 5 stacks each, for a logical
    // link; the dialog is answered with Cancel as soon as it is up.
    {
        DbManager manager(nullptr);
        char tmpl[] = "/tmp/kelmot_refselect_bench_XXXXXX";
        const std::string dir = mkdtemp(tmpl);
        // If the database cannot be opened this figure is left out and the run goes on; the
        // temporary folder is removed in both cases.
        if (manager.openDatabase(CString((dir + "/b.qyd").c_str()), false)) {
            OmxKelmotDbPtr own = manager.getDatabaseRoot();
            own.object()->getDatabase()->setUndoRecording(false);
            std::vector<OmxComparamSpecPtr> specs;
            // Stacks are numbered across the specs, PS0 to PS49. PS17, the one selected below, is
            // the third stack of CPS3: 3 * 5 + 2.
            for (int s = 0; s < 10; ++s) {
                specs.push_back(own->appendComparamSpecs());
                named(specs.back().object(), num(u"CPS", s));
                for (int k = 0; k < 5; ++k) named(specs.back()->appendProtStacks().object(), num(u"PS", s * 5 + k));
            }
            OmxDiagLayerContainerPtr c = own->appendDiagLayerContainers();
            // Each spec is shared by 20 protocols, so going by protocol meets 200 * 5 = 1,000
            // stacks, of which only 50 differ.
            for (int p = 0; p < 200; ++p) {
                OmxProtocolPtr protocol = c->appendProtocols();
                named(protocol.object(), num(u"P", p));
                protocol->setComparamSpecRefTarget(specs[p % 10].object());
            }
            OmxLogicalLinkPtr link = own->appendVehicleInfoSpecs()->appendVehicleInformations()->appendLogicalLinks();
            AfxSetPromptMode(AfxPromptMode::Script);
            const double stackMs = best(5, [&] {
                // One scripted answer is queued per run, for the one dialog a run opens. The
                // template id tells which dialog the step is for, and the handler cancels it.
                AfxPromptStep step;
                step.kind = AfxPromptKind::ModalDialog;
                step.templateId = kelmot::refselect::IDD_SELECT_REFERENCE;
                step.onDialog = [](CDialog&) { return IDCANCEL; };
                AfxPromptScriptAdd(step);
                OmxProtStackPtr target;
                CString text = u"PS17";
                selectProtStack(ODBObjectPtr(link), target, text, &manager);
            });
            AfxSetPromptMode(AfxPromptMode::Normal);
            std::printf("selectProtStack over 200 protocols sharing 10 specs, dialog up and cancelled: %.2f ms (bar 5 ms)\n",
                        stackMs);
            manager.closeDatabase(true, false);
        }
        std::filesystem::remove_all(dir);
    }
    // The selections themselves: with the prompter hidden the dialog answers Cancel unopened,
    // so a call is its gathering; the scripted run opens the dialog for real.
    AfxSetHiddenOutput([](const CString&) {});
    // Runs a selection five times in hidden mode and returns the fastest. The mode is back to
    // Normal afterwards, so a scripted run can follow. It relies on the output handler installed
    // just above, which stays in place for the rest of main.
    auto gathering = [](auto call) {
        AfxSetPromptMode(AfxPromptMode::Hidden);
        const double ms = best(5, call);
        AfxSetPromptMode(AfxPromptMode::Normal);
        return ms;
    };
    DbManager manager{nullptr};
    OmxDiagLayerContainerPtr selections = root->appendDiagLayerContainers();
    // The parameters refer to the first structure of d, so nested must have run on that dictionary
    // before.
    auto parameters = [&](ODBObject* holder, OmxDiagDataDictionarySpecPtr d, int count) {
        (void)d;
        for (int i = 0; i < count; ++i) {
            OmxParamPtr p(orvadb::createObject(holder, holder->getClassMeta()->member("Params"), eOmxClass_ParamValue));
            p.object()->setShortName(num(u"P", i));
            p->setDopRefTarget(d->getStructures(0).object());
        }
    };
    // Structures two levels deep: OUTER holds two parameters leading to INNER of two.
    auto nested = [&](OmxDiagDataDictionarySpecPtr d) {
        OmxStructurePtr innerS = d->appendStructures();
        // Inserted in front of INNER although created after it, because parameters takes the
        // structure at index 0. Appended instead, it would leave the parameters pointing to INNER
        // and the paths one level short.
        OmxStructurePtr outerS = d->insertStructures(0);
        named(innerS.object(), u"INNER");
        named(outerS.object(), u"OUTER");
        for (int k = 0; k < 2; ++k) {
            // These are coded constants without a DOP reference, so a path ends here. One
            // parameter that leads to OUTER thus stands for 1 + 2 + 4 = 7 parameters.
            OmxParamPtr(orvadb::createObject(innerS.object(), innerS.object()->getClassMeta()->member("Params"),
                                             eOmxClass_ParamCodedConst)).object()->setShortName(num(u"I", k));
            OmxParamPtr p(orvadb::createObject(outerS.object(), outerS.object()->getClassMeta()->member("Params"),
                                               eOmxClass_ParamValue));
            p.object()->setShortName(num(u"O", k));
            p->setDopRefTarget(innerS.object());
        }
    };
    {
        OmxBaseVariantPtr bv = selections->appendBaseVariants();
        named(bv.object(), u"SERVICES");
        OmxDiagDataDictionarySpecPtr d = bv->getOrCreateDiagDataDictionarySpec();
        nested(d);
        // With 20 parameters per request and 7 for each with its nested ones, the services lead to
        // 2,000 * 140 = 280,000 parameters.
        for (int i = 0; i < 2000; ++i) {
            OmxRequestPtr r = bv->appendRequests();
            named(r.object(), num(u"RQ", i));
            parameters(r.object(), d, 20);
            OmxDiagServicePtr svc(bv->appendDiagComms(eOmxClass_DiagService));
            named(svc.object(), num(u"S", i));
            svc->setRequestRefTarget(r.object());
        }
        OmxCommRelationPtr relation = bv->getOrCreateDiagVariables()->appendDiagVariables()->appendCommRelations();
        // Names the service by short name only, and the last one, so a search from the front
        // passes all the others. The current layer set next is the one that holds it.
        relation->getDiagCommRef()->setSnRef(u"S1999");
        manager.setCurrentDiagLayer(OmxDiagLayerPtr(bv.object()));
        const double ms = gathering([&] {
            OmxInputParamPtr target;
            // Points to the innermost parameter at the very end of the data: last service, last
            // parameter, last member on both levels.
            CString snRef, snPathRef = u"SERVICES.S1999.RQ1999.P19.O1.I1";
            selectInParamIf(ODBObjectPtr(relation), target, snRef, snPathRef, &manager);
        });
        std::printf("selectInParamIf of a comm relation over 2,000 services of 20 parameters nested two levels: "
                    "%.1f ms gathering (bar 100 ms)\n", ms);
    }
    {
        OmxEcuMemConnectorPtr connector = root->appendFlashs()->appendEcuMemConnectors();
        for (int l = 0; l < 20; ++l) {
            OmxBaseVariantPtr bv = selections->appendBaseVariants();
            named(bv.object(), num(u"COMMS", l));
            OmxDiagDataDictionarySpecPtr d = bv->getOrCreateDiagDataDictionarySpec();
            nested(d);
            // One response serves all 500 services of its layer, so 10,000 services share only 20
            // responses. A gathering that expanded the response again for each service would do
            // 500 times the work.
            OmxPosResponsePtr response = bv->appendPosResponses();
            named(response.object(), u"RESP");
            parameters(response.object(), d, 20);
            for (int i = 0; i < 500; ++i) {
                OmxDiagServicePtr svc(bv->appendDiagComms(eOmxClass_DiagService));
                named(svc.object(), num(u"S", i));
                svc->addPosResponseRefs(response.object());
            }
            // These layers have no parent references between them; what ties them together is the
            // connector's list.
            connector->addLayerRefs(bv.object());
        }
        OmxIdentDescPtr ident = connector->appendIdentDescs();
        // The names S0 to S499 repeat in each layer, so this one has a match in all 20, halfway
        // through the services.
        ident->getDiagCommRef()->setSnRef(u"S250");
        const double ms = gathering([&] {
            OmxOutputParamPtr target;
            CString snRef = u"P7", snPathRef;
            selectOutParamIf(ODBObjectPtr(ident), target, snRef, snPathRef, &manager);
        });
        std::printf("selectOutParamIf of an IDENT-DESC over 20 layers of 500 communications: %.1f ms gathering "
                    "(bar 150 ms)\n", ms);
    }
    {
        OmxBaseVariantPtr bv = selections->appendBaseVariants();
        named(bv.object(), u"TABLES");
        OmxDiagDataDictionarySpecPtr d = bv->getOrCreateDiagDataDictionarySpec();
        for (int t = 0; t < 100; ++t) {
            OmxTablePtr table = d->appendTables();
            named(table.object(), num(u"T", t));
            // Row names start again in each table, so R499, selected below, is the last row of
            // each of the 100 tables.
            for (int r = 0; r < 500; ++r) {
                OmxTableRowPtr row = table->appendTableRows();
                row.object()->setShortName(num(u"R", r));
                row->setKey(num(u"", r));
            }
        }
        OmxRequestPtr request = bv->appendRequests();
        ODBObjectPtr param = orvadb::createObject(request.object(), request.object()->getClassMeta()->member("Params"),
                                                  eOmxClass_ParamValue);
        manager.setCurrentDiagLayer(OmxDiagLayerPtr(bv.object()));
        // Kept as one callable so that the hidden and the scripted measurement run exactly the
        // same selection.
        auto call = [&] {
            OmxTableRowPtr target;
            CString snRef = u"R499";
            selectTableRow(param, target, snRef, &manager);
        };
        const double ms = gathering(call);
        double openMs = 1e30;
        const double totalMs = best(3, [&] {
            AfxSetPromptMode(AfxPromptMode::Script);
            const auto start = Clock::now();
            AfxPromptStep step;
            step.kind = AfxPromptKind::ModalDialog;
            step.templateId = kelmot::refselect::IDD_SELECT_REFERENCE;
            // Takes the time at which the dialog is up and asks for its answer; totalMs also
            // includes the cancelling and the return. Both are the smallest of three runs, each on
            // its own, so they can stem from different runs.
            step.onDialog = [&](CDialog&) {
                openMs = std::min(openMs, msSince(start));
                return IDCANCEL;
            };
            AfxPromptScriptAdd(step);
            call();
            // Drops a step that was not used, so it cannot answer a dialog of a later run.
            AfxPromptScriptClear();
            AfxSetPromptMode(AfxPromptMode::Normal);
        });
        std::printf("selectTableRow over 100 tables of 500 rows: %.1f ms gathering (bar 50 ms), dialog open %.1f ms "
                    "(bar 1 s; %.1f ms with closing)\n", ms, openMs, totalMs);
        // The same dialog over those 50,000 rows, its last row preselected, opened as the one over
        // 5,000 candidates above: a folder's rows are made when it is first shown or opened.
        std::vector<std::vector<ODBObjectPtr>> tableRows;
        // Collected before the clock starts, in the order of the tables, because the timed code
        // pairs tableRows[t] with table t. Only filling and opening the dialog is measured.
        for (uint32_t t = 0; t < d->getTablesCount(); ++t) {
            tableRows.emplace_back();
            OmxTablePtr table = d->getTables(t);
            for (uint32_t r = 0; r < table->getTableRowsCount(); ++r) tableRows.back().emplace_back(table->getTableRows(r));
        }
        const double rowsOpenMs = best(10, [&] {
            SelectReferenceDlg dlg(param, SelectReferenceDlg::kModeLinkOrSnRef);
            dlg.title = u"Select TableRow";
            for (uint32_t t = 0; t < d->getTablesCount(); ++t)
                dlg.AddObjectsUnderPath({ODBObjectPtr(bv), ODBObjectPtr(d->getTables(t))}, tableRows[t]);
            // The last row of the last table, so the dialog has to reach the far end of its data
            // to show the selection.
            dlg.SetSelectedObject(tableRows.back().back());
            dlg.Create(kelmot::refselect::IDD_SELECT_REFERENCE, nullptr);
            dlg.ShowWindow(SW_SHOW);
            dlg.UpdateWindow();
            QApplication::processEvents();
            dlg.DestroyWindow();
        });
        // Relates ten times the candidates to the earlier opening: 300 ms against 100 ms prints
        // 3.0. The opening may take up to five times as long, which rules out a cost that grows in
        // step with the rows.
        std::printf("dialog opening over 50,000 rows in 100 tables, to the first paint: %.1f ms, %.1f times the opening "
                    "over 5,000 candidates (bar 5)\n", rowsOpenMs, rowsOpenMs / openMs5000);
    }

    // What a dialog makes it releases: opened and closed again and again, the resident memory stays
    // flat. REFSELECT_BENCH_CYCLES sets how often (1,000 by default).
    {
        OmxDiagDataDictionarySpecPtr d = dopLayers[0]->getDiagDataDictionarySpec();
        std::vector<ODBObjectPtr> candidates;
        for (uint32_t k = 0; k < 100; ++k) candidates.emplace_back(d->getDataObjectProps(k));
        kelmot::bench::printResidentGrowth("dialog over 100 candidates opened and closed",
                                           kelmot::bench::cyclesFrom("REFSELECT_BENCH_CYCLES"), [&] {
            // The dialog lives on the stack of one cycle, while the candidates are shared by all,
            // so memory that grows from cycle to cycle comes from the dialog and its window.
            SelectReferenceDlg dlg(ODBObjectPtr(), SelectReferenceDlg::kModeLinkOrSnRef);
            dlg.title = u"Select DataObjectProp ";
            dlg.AddObjectsUnderPath({ODBObjectPtr(containers[0]), ODBObjectPtr(dopLayers[0])}, candidates);
            dlg.SetSelectedObject(candidates.back());
            dlg.Create(kelmot::refselect::IDD_SELECT_REFERENCE, nullptr);
            dlg.ShowWindow(SW_SHOW);
            dlg.UpdateWindow();
            QApplication::processEvents();
            dlg.DestroyWindow();
            // Objects given to deleteLater wait for an event loop, and processEvents alone does
            // not free them here. Without this line they would pile up over the cycles and look
            // like growth.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
    }

    root = OmxKelmotDbPtr();
    db->release();
    return 0;
}
