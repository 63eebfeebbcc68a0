// Figures of the job pages and the interpretation (printed; a figure over its bar is marked
// "OVER"): the single-ECU job page over 1,000 prog codes of 20 library references each, opened
// and with one prog-code selection refilling the library list; the function node page over
// 1,000 component connectors; the interpretation of a 4,095-byte response against a structure
// of 1,000 parameters, its lines queued; the inheritance paths of a layer tree of 200 layers.
// "small" as the argument: a tenth of each size.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "dialogs/services/BaseFunctionNodeDialog.h"
#include "dialogs/services/InterpretationTest.h"
#include "dialogs/services/SingleECUJobDialog.h"
#include "dialogs/services/resources/job_resource.h"
#include "hub/DbManager.h"
#include "hub/OutputView.h"
#include "platform/lorvane/JqvByteField.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxprompt.h"
#include "platform/mfc/afxres.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"
#include "tests/support/interpretation_odx.h"

namespace {

// Fills a scratch database with generated diagnostic data and times the dialogs and the
// interpreter on it. main sets up the application, the database and one host dialog, then hands
// them to four measuring functions in turn; the first works in the base variant made by main, the
// others add or import objects of their own. Building the data stays outside the timed spans, and
// figure prints the results that have a bar. At the end the host window goes first, then the
// pointers into the database, then the database and its folder.
constexpr UINT kHostTemplate = 9492;
// Divides the sizes but not the bars, so a small run is still held against the full-size limits.
// main sets it before any measuring function reads it.
int g_scale = 1;   // 10: the smoke run

AFX_RESOURCES(job_pages_bench_resources) {
    static const AFX_DLGITEM items[] = {RcLText(u"", 9493, 4, 4, 500, 470)};
    AfxRegisterDialogTemplate({kHostTemplate, u"Pages", 0, 0, 510, 480, DS_SETFONT | WS_POPUP | WS_CAPTION, 0, nullptr, 8,
                               items, AFX_DIALOG_ITEMS_COUNT(items)});
}

// Marks a time only when it is strictly over the bar: 100.00 against 100 passes. The mark is text
// alone and leaves the exit code of the run unchanged.
void figure(const char* what, double ms, double bar) {
    std::printf("%-66s %8.2f ms  (bar %.0f ms)%s\n", what, ms, bar, ms > bar ? "  OVER" : "");
}
// Goes through nanoseconds so that fractions of a millisecond survive; a page selection or a path
// search may take less than one.
double elapsedMs(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// Pads the number to five digits, so names sort in the order of creation: numbered(u"LIB", 3)
// gives LIB_00003.
std::u16string numbered(const char16_t* prefix, int i) {
    CString s;
    s.Format(u"%s_%05d", prefix, i);
    return std::u16string(s.GetString());
}

class Host : public CDialog, public DbView {
public:
    // The view is torn down here, while the object is still a complete Host, and not later from a
    // base destructor.
    ~Host() override { destroyView(); }
};

// Opens the page twice: first on a job without prog codes, to absorb the one-time costs, then on
// the full job, which is the one held against a bar.
void singleJobPage(DbManager& manager, Host& host, OmxBaseVariantPtr base) {
    // Only the prog codes shrink in a small run: 1,000 codes give 20,000 library references, 100
    // codes give 2,000.
    const int codes = 1000 / g_scale, libraries = 20;
    OmxSingleEcuJobPtr job(ODBObjectPtr(base->appendDiagComms(eOmxClass_SingleEcuJob)).get());
    job->setShortName(u"JOB");
    std::vector<OmxLibraryPtr> libs;
    for (int l = 0; l < libraries; ++l) {
        libs.push_back(base->appendLibrarys());
        libs.back()->setShortName(numbered(u"LIB", l));
        libs.back()->setOdxId(numbered(u"LIB.id", l));
    }
    for (int c = 0; c < codes; ++c) {
        OmxProgCodePtr code = job->appendProgCodes();
        code->setCodeFile(numbered(u"code", c) + u".jar");
        code->setSyntax(u"JAR");
        // Each code refers to the same 20 library objects, so the references grow with the codes
        // while the number of libraries stays fixed.
        for (const OmxLibraryPtr& l : libs) code->addLibraryRefs(l.object());
    }
    OmxSingleEcuJobPtr empty(ODBObjectPtr(base->appendDiagComms(eOmxClass_SingleEcuJob)).get());
    empty->setShortName(u"EMPTY");
    // Committed before the clock starts, so that neither the creation of the objects nor the
    // commit is counted.
    manager.getDatabase()->commit(true);
    PropertyPageArgs args;
    args.manager = &manager;
    // What the first page of a session pays once (fonts, image lists, templates) is not this page's.
    args.element = empty.object();
    QElapsedTimer t;
    t.start();
    auto* page = new CSingleECUJobDialog(args);
    page->Create(IDD_SINGLE_ECU_JOB, &host);
    // The window is destroyed before its C++ object is deleted; the other pages here are closed in
    // the same order.
    page->DestroyWindow();
    delete page;
    std::printf("%-66s %8.2f ms  (no bar)\n", "first job page of the session, no prog codes, open and close", elapsedMs(t));
    // The same argument block serves the second page; only the element changes from the empty job
    // to the full one.
    args.element = job.object();
    t.restart();
    page = new CSingleECUJobDialog(args);
    page->Create(IDD_SINGLE_ECU_JOB, &host);
    figure("single-ECU job page, 1,000 prog codes of 20 libraries each, open", elapsedMs(t), 100);
    // The last row, index 999 in a full run and 99 in a small one.
    const int last = page->m_progCodes.GetItemCount() - 1;
    t.restart();
    page->m_progCodes.setCurrentRow(last);
    // The selection is also announced through the manager by hand, so the span covers both the
    // move of the row and the reaction of the page to the notice.
    manager.notifyListSelection(page->m_progCodes.getRowObject(last).get());
    figure("  one prog-code selection, the library list refilled", elapsedMs(t), 10);
    // Guards the figure above: a list that was not refilled would look fast. The page should show
    // the 20 libraries of the selected code, and a different count is printed without stopping the
    // run.
    if (page->m_libraries.GetItemCount() != libraries) std::printf("  the library list shows %d rows\n", page->m_libraries.GetItemCount());
    page->DestroyWindow();
    delete page;
}

// Works like singleJobPage: an empty node is opened first without a bar, then the node with the
// connectors is measured.
void functionNodePage(DbManager& manager, Host& host) {
    const int connectors = 1000 / g_scale;
    OmxFunctionDictionaryPtr dictionary = manager.getDatabaseRoot()->appendFunctionDictionaries();
    OmxFunctionNodePtr node = dictionary->appendFunctionNodes();
    node->setShortName(u"NODE");
    OmxFunctionNodePtr empty = dictionary->appendFunctionNodes();
    empty->setShortName(u"EMPTY");
    // Every connector also gets its diag object connector, created on demand and named, so that
    // the rows have something to show.
    for (int c = 0; c < connectors; ++c) node->appendComponentConnectors()->getOrCreateDiagObjectConnector()->setShortName(numbered(u"DOC", c));
    manager.getDatabase()->commit(true);
    PropertyPageArgs args;
    args.manager = &manager;
    // Its lists' first column layouts are written to the profile once in a session; not this figure's.
    args.element = empty.object();
    QElapsedTimer t;
    t.start();
    auto* page = new CBaseFunctionNodeDialog(args);
    page->Create(IDD_BASE_FUNCTION_NODE, &host);
    std::printf("%-66s %8.2f ms  (no bar)\n", "first function node page of the session, no connectors, open", elapsedMs(t));
    page->DestroyWindow();
    delete page;
    args.element = node.object();
    // start on a running timer begins again from zero, so the time of the first page is not
    // carried over.
    t.start();
    page = new CBaseFunctionNodeDialog(args);
    page->Create(IDD_BASE_FUNCTION_NODE, &host);
    figure("function node page, 1,000 component connectors, open", elapsedMs(t), 150);
    if (page->m_connectors.GetItemCount() != connectors) std::printf("  the connector list shows %d rows\n", page->m_connectors.GetItemCount());
    page->DestroyWindow();
    delete page;
}

// Generates an ODX layer as text, imports it and interprets one matching response. If the import
// fails, it prints a message and returns, and main goes on with the next measurement.
void interpretation(DbManager& manager, COutputView& output, const std::filesystem::path& dir) {
    const int params = 1000 / g_scale;
    std::string structure = "<STRUCTURES><STRUCTURE ID=\"Items\"><SHORT-NAME>Items</SHORT-NAME><PARAMS>";
    // The parameters carry no byte position, so each one follows the one before it; with 32 bits
    // apiece, 1,000 of them fill 4,000 bytes.
    for (int i = 0; i < params; ++i)
        structure += "<PARAM xsi:type=\"VALUE\"><SHORT-NAME>p" + std::to_string(i) + "</SHORT-NAME><DOP-REF ID-REF=\"U32\"/></PARAM>";
    structure += "</PARAMS></STRUCTURE></STRUCTURES>";
    const std::string dictionary =
        "<DATA-OBJECT-PROPS><DATA-OBJECT-PROP ID=\"U32\"><SHORT-NAME>U32</SHORT-NAME>"
        "<DIAG-CODED-TYPE BASE-DATA-TYPE=\"A_UINT32\" xsi:type=\"STANDARD-LENGTH-TYPE\"><BIT-LENGTH>32</BIT-LENGTH></DIAG-CODED-TYPE>"
        "<PHYSICAL-TYPE BASE-DATA-TYPE=\"A_UINT32\" DISPLAY-RADIX=\"HEX\"/></DATA-OBJECT-PROP>"
        "<DATA-OBJECT-PROP ID=\"Head\"><SHORT-NAME>Head</SHORT-NAME>"
        "<DIAG-CODED-TYPE BASE-DATA-TYPE=\"A_BYTEFIELD\" xsi:type=\"STANDARD-LENGTH-TYPE\"><BIT-LENGTH>752</BIT-LENGTH></DIAG-CODED-TYPE>"
        "<PHYSICAL-TYPE BASE-DATA-TYPE=\"A_BYTEFIELD\"/></DATA-OBJECT-PROP></DATA-OBJECT-PROPS>" + structure;
    // Three parts in a row: one constant byte, the Head field of 752 bits, which is 94 bytes, and
    // the Items structure. The byte buffer further down must be sized to the same layout.
    const std::string responses =
        "<POS-RESPONSE ID=\"PR\"><SHORT-NAME>Big</SHORT-NAME><PARAMS>"
        "<PARAM xsi:type=\"CODED-CONST\"><SHORT-NAME>SID</SHORT-NAME><BYTE-POSITION>0</BYTE-POSITION><CODED-VALUE>98</CODED-VALUE>"
        "<DIAG-CODED-TYPE BASE-DATA-TYPE=\"A_UINT32\" xsi:type=\"STANDARD-LENGTH-TYPE\"><BIT-LENGTH>8</BIT-LENGTH></DIAG-CODED-TYPE></PARAM>"
        "<PARAM xsi:type=\"VALUE\"><SHORT-NAME>Head</SHORT-NAME><DOP-REF ID-REF=\"Head\"/></PARAM>"
        "<PARAM xsi:type=\"VALUE\"><SHORT-NAME>Items</SHORT-NAME><DOP-REF ID-REF=\"Items\"/></PARAM>"
        "</PARAMS></POS-RESPONSE>";
    ODB* db = manager.getDatabase();
    if (!interptest::importOdxText(db, dir / "interpretation", interptest::singleLayerOdx(dictionary, responses))) {
        std::printf("interpretation: the generated document could not be read\n");
        return;
    }
    OmxKelmotDbPtr root = manager.getDatabaseRoot();
    // The container made in main is already in the root, so the imported one is looked up as the
    // last and not as the first.
    OmxBaseVariantPtr base(root->getDiagLayerContainers(root->getDiagLayerContainersCount() - 1)->getBaseVariants(0));
    ODBObjectPtr response(base->findPosResponses(u"Big").object());
    // 1 + 94 + 4 * 1000 = 4,095 bytes in a full run; a small run has 1 + 94 + 4 * 100 = 495.
    std::vector<uint8_t> bytes(1 + 94 + 4 * static_cast<size_t>(params));
    // A varying pattern that wraps at 256: index 36 gives 252 and index 37 gives 259 - 256 = 3.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    // 0x62 is 98, the coded value of the SID parameter. The pattern leaves 0 at this index, which
    // would not match the constant.
    bytes[0] = 0x62;
    auto pdu = JqvByteFieldImpl::createInstance();
    pdu->setBytes(bytes);
    TestPduLocationList locations(base.object());
    // The interpreter is given the layers of the first location found for the base variant; they
    // are collected before the clock starts.
    collectLocationLayers(*locations.locations.front(), locations.layers);
    InterpretationTest test;
    QElapsedTimer t;
    t.start();
    test.InterpretTestPdu(response, &locations.layers, JqvByteFieldImpl::createInstance(), pdu, &manager);
    // Read before the flush below, so the figure covers producing and queuing the lines but not
    // delivering them to the output view.
    const double ms = elapsedMs(t);
    figure("interpretation, 4,095-byte response, structure of 1,000 parameters, lines queued", ms, 50);
    output.flush();
    const COutputLineList* lines = output.getChannelLines(kOutputInterpretation);
    // The channel may have no line list at all, which is printed as zero lines.
    std::printf("  %zu lines\n", lines ? lines->size() : size_t(0));
}

// Creates the reference through the "ParentRefs" member in the class description of the layer, so
// one helper serves the ECU variant, the base variant and the functional groups alike.
void parentRef(ODBObject* layer, ODBObject* parent) {
    OmxParentRefPtr(orvadb::createObject(layer, layer->getClassMeta()->member("ParentRefs"), eOmxClass_ParentRef))->setTargetTarget(parent);
}

void locations(DbManager& manager) {
    // An ECU variant over a base variant over 99 functional groups, each over a protocol of its own.
    const int groups = 99 / g_scale;
    OmxDiagLayerContainerPtr c = manager.getDatabaseRoot()->appendDiagLayerContainers();
    c->setShortName(u"TREE");
    OmxBaseVariantPtr base = c->appendBaseVariants();
    base->setShortName(u"BV");
    base->setOdxId(u"TREE.BV");
    OmxEcuVariantPtr ecu = c->appendEcuVariants();
    ecu->setShortName(u"EV");
    parentRef(ecu.object(), base.object());
    for (int i = 0; i < groups; ++i) {
        OmxFunctionalGroupPtr fg = c->appendFunctionalGroups();
        fg->setShortName(numbered(u"FG", i));
        fg->setOdxId(numbered(u"TREE.FG", i));
        OmxProtocolPtr p = c->appendProtocols();
        p->setShortName(numbered(u"PR", i));
        p->setOdxId(numbered(u"TREE.PR", i));
        parentRef(fg.object(), p.object());
        // Together with the references above, each pass adds one chain that runs from EV over BV
        // and FG_i to PR_i.
        parentRef(base.object(), fg.object());
    }
    manager.getDatabase()->commit(true);
    QElapsedTimer t;
    t.start();
    // The constructor does the whole search, so it is the only call inside the timed span.
    TestPduLocationList list(ecu.object());
    const double ms = elapsedMs(t);
    figure("inheritance paths of a layer tree of 200 layers", ms, 5);
    std::printf("  %zu paths\n", list.locations.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "small") == 0) g_scale = 10;
    // Must be set before QApplication is created, which picks its platform then. A value already
    // in the environment wins, so the pages can also be watched on a real display.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A writable array, because mkdtemp puts the final name in place of the X characters.
    char folder[] = "/tmp/kelmot_job_pages_bench_XXXXXX";
    const std::filesystem::path dir = mkdtemp(folder);
    // Points at the scratch folder, so it has to be in place before the application object and its
    // registry key are set up.
    setenv("KELMOT_REGISTRY_DIR", dir.c_str(), 1);
    QApplication app(argc, argv);
    CWinApp winApp(u"JQV Kelmot");
    winApp.SetRegistryKey(u"Corvane\\JQV9");
    AfxSetPromptMode(AfxPromptMode::Script);
    if (g_scale > 1) std::printf("small run: a tenth of each size, the bars are those of the full sizes\n");
    {
        // The inner block ends the lives of host, output and manager, in this order, before the
        // folder with the database is removed.
        DbManager manager(nullptr);
        COutputView output;
        manager.setOutputView(&output);
        if (!manager.openDatabase(CString((dir / "bench.qyd").string().c_str()), false)) {
            std::fprintf(stderr, "cannot create the bench database in %s\n", dir.c_str());
            return 1;
        }
        Host host;
        host.Create(kHostTemplate, nullptr);
        host.setDbManager(&manager);
        OmxDiagLayerContainerPtr container = manager.getDatabaseRoot()->appendDiagLayerContainers();
        container->setShortName(u"DLC");
        OmxBaseVariantPtr base = container->appendBaseVariants();
        base->setShortName(u"BV");
        manager.getDatabase()->commit(true);
        singleJobPage(manager, host, base);
        functionNodePage(manager, host);
        interpretation(manager, output, dir);
        locations(manager);
        host.DestroyWindow();
        // Both pointers would otherwise live until the end of the block, past the closing of the
        // database they point into.
        base = OmxBaseVariantPtr();
        container = OmxDiagLayerContainerPtr();
        manager.closeDatabase(true, false);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
