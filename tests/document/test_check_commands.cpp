// The document's checks, the export pre-check, and the export database, runtime database and
// report outputs.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "appconfig/settings.h"
#include "docio_support.h"
#include "document/DocumentIoDatabases.h"
#include "document/resources/resource.h"
#include "platform/mfc/afxscreen.h"
#include "platform/noctapub/resources/resource.h"

using namespace docio;

namespace {

const std::string kFaultyLayer =
    "<DIAG-DATA-DICTIONARY-SPEC><DATA-OBJECT-PROPS><DATA-OBJECT-PROP ID=\"DOP_U\"><SHORT-NAME>DOP_U</SHORT-NAME>"
    "<COMPU-METHOD><CATEGORY>IDENTICAL</CATEGORY></COMPU-METHOD><PHYSICAL-TYPE BASE-DATA-TYPE=\"A_UINT32\"/>"
    "</DATA-OBJECT-PROP></DATA-OBJECT-PROPS></DIAG-DATA-DICTIONARY-SPEC>"
    "<DIAG-COMMS><DIAG-SERVICE ID=\"S1\"><SHORT-NAME>Same</SHORT-NAME><REQUEST-REF ID-REF=\"NO_SUCH\"/></DIAG-SERVICE>"
    "<DIAG-SERVICE ID=\"S2\"><SHORT-NAME>Same</SHORT-NAME></DIAG-SERVICE></DIAG-COMMS>";

// A layer without a fault, and one whose services share one short name three times.
const std::string kCleanLayer =
    "<DIAG-DATA-DICTIONARY-SPEC><DATA-OBJECT-PROPS><DATA-OBJECT-PROP ID=\"DOP_A\"><SHORT-NAME>DOP_A</SHORT-NAME>"
    "<COMPU-METHOD><CATEGORY>IDENTICAL</CATEGORY></COMPU-METHOD>"
    "<DIAG-CODED-TYPE xsi:type=\"STANDARD-LENGTH-TYPE\" BASE-DATA-TYPE=\"A_UINT32\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><BIT-LENGTH>8</BIT-LENGTH></DIAG-CODED-TYPE>"
    "<PHYSICAL-TYPE BASE-DATA-TYPE=\"A_UINT32\"/></DATA-OBJECT-PROP></DATA-OBJECT-PROPS></DIAG-DATA-DICTIONARY-SPEC>"
    "<DIAG-COMMS>SERVICES</DIAG-COMMS>"
    "<REQUESTS><REQUEST ID=\"RQ\"><SHORT-NAME>RQ</SHORT-NAME><PARAMS>"
    "<PARAM xsi:type=\"VALUE\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><SHORT-NAME>P</SHORT-NAME>"
    "<BYTE-POSITION>0</BYTE-POSITION><DOP-REF ID-REF=\"DOP_A\"/></PARAM></PARAMS></REQUEST></REQUESTS>";

std::string layerWithServices(int sameNamed) {
    std::string services = "<DIAG-SERVICE ID=\"S0\"><SHORT-NAME>Read</SHORT-NAME><REQUEST-REF ID-REF=\"RQ\"/></DIAG-SERVICE>";
    for (int i = 1; i < sameNamed; ++i)
        services += "<DIAG-SERVICE ID=\"S" + std::to_string(i) +
                    "\"><SHORT-NAME>Read</SHORT-NAME><REQUEST-REF ID-REF=\"RQ\"/></DIAG-SERVICE>";
    std::string layer = kCleanLayer;
    layer.replace(layer.find("SERVICES"), 8, services);
    return layer;
}

struct Checks : DocIo {
    // The database's own container gets the identifier it must have.
    void open(const std::function<void(ODB*, OmxKelmotDbPtr)>& edit = {}, const char* name = "Engine.qyd") {
        DocIo::open(
            [edit](ODB* db, OmxKelmotDbPtr root) {
                ODBObject* c = root->getDiagLayerContainers(0).object();
                orvadb::setText(c, c->getClassMeta()->odxId, u"C");
                if (edit) edit(db, root);
            },
            name);
    }
    void openFaulty() {
        open();
        importDirect({fixture("Faulty.odx-d", containerOdx("Faulty", kFaultyLayer))});
    }
    ODBObject* layerOf(const char16_t* container) {
        OmxDiagLayerContainerPtr c = root()->findDiagLayerContainers(container);
        for (uint32_t l = 0; l < c.object()->getListCount(); ++l)
            for (uint32_t i = 0; i < c.object()->getChildCount(l); ++i)
                if (c.object()->getChild(l, i)->isA(1)) return c.object()->getChild(l, i);
        return nullptr;
    }
};

}  // namespace

TEST_F(Checks, CheckDatabaseOfKnownFaultsAndOfCleanData) {
    openFaulty();
    doc->OnCheckDatabase();
    EXPECT_TRUE(doc->m_databaseChecked);
    EXPECT_EQ(root()->getConsistencyState(), 3);
    const auto l = lines(kOutputConsistency);
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l.front(), dbPath.string());
    // The findings as the consistency filter's patterns read them: the rule's head, then the path.
    EXPECT_NE(indexOf(l, "Error  101 (E2): Unresolved ODXLINK REQUEST-REF \"NO_SUCH\""), std::string::npos);
    EXPECT_NE(indexOf(l, "Error  105 (E2):"), std::string::npos);
    EXPECT_NE(indexOf(l, "Error  106 (E2):"), std::string::npos);
    EXPECT_EQ(frame->finished, std::vector<WPARAM>{0});

    doc->closeDatabase(true, false);
    open();
    importDirect({fixture("Clean.odx-d", containerOdx("Clean", layerWithServices(1)))});
    doc->OnCheckDatabase();
    EXPECT_EQ(root()->getConsistencyState(), 0) << lines(kOutputConsistency).back();
}

TEST_F(Checks, CheckDatabaseWhileAnImportRunsDoesNothing) {
    openFaulty();
    doc->m_importRunning = true;
    doc->OnCheckDatabase();
    doc->m_importRunning = false;
    EXPECT_FALSE(doc->m_databaseChecked);
    EXPECT_TRUE(lines(kOutputConsistency).empty());
    EXPECT_TRUE(frame->finished.empty());
}

TEST_F(Checks, CheckDatabaseStampsTheJobsArchive) {
    struct Case {
        int option, state;
        bool archive;
        const char* stored;   // the root's text afterwards
    };
    // A file whose CRC-32 is 0: stored as all bits set.
    const std::string zeroCrc("\x9d\x0a\xd9\x6d", 4);
    const Case cases[] = {{1, 1, true, "4294967295"}, {1, 1, false, "keep"}, {0, 1, true, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option * 10 + c.archive);
        if (doc) doc->closeDatabase(true, false);
        fs::remove(file("ZQ_Jobs.jar"));
        if (c.archive) writeFile(file("ZQ_Jobs.jar"), zeroCrc);
        open([](ODB*, OmxKelmotDbPtr root) { root->setJobsArchiveChecksum(u"keep"); });
        // Warnings only: state 1.
        importDirect({fixture("W.odx-d", containerOdx("W", layerWithServices(2)))});
        setJarChecksumGeneration(c.option);
        getCheckerConfiguration()->findRule(5)->setCurrentSeverity(1);
        doc->OnCheckDatabase();
        EXPECT_EQ(root()->getConsistencyState(), c.state);
        EXPECT_EQ(orvadb::toUtf8(root()->getJobsArchiveChecksum()), c.stored);
        getCheckerConfiguration()->resetToDefaults();
    }
    setJarChecksumGeneration(0);
}

// Check current layer and Check current ODX category, as the menu sends them: the status text
// while the check runs on the worker (the main window disabled meanwhile), the checked object's
// findings in the Consistency channel and in the consistency filter, the status text back after.
TEST_F(Checks, CheckCurrentLayerAndCategoryRunOnTheWorkerUnderTheirStatusText) {
    openFaulty();
    importDirect({fixture("Clean.odx-d", containerOdx("Clean", layerWithServices(1)))});
    CStatusBar status;
    ASSERT_TRUE(status.Create(frame));
    const UINT panes[] = {ID_SEPARATOR};
    status.SetIndicators(panes, 1);
    status.SetPaneText(0, u"Ready");
    DbManager* m = doc->getDbManager();
    struct Case {
        const char* what;
        UINT command;
        const char16_t* container;
        bool consistent;
    } const cases[] = {
        {"faulty layer", ID_DOC_CHECK_LAYER, u"Faulty", false},
        {"clean layer", ID_DOC_CHECK_LAYER, u"Clean", true},
        {"faulty container", ID_DOC_CHECK_CATEGORY, u"Faulty", false},
        {"clean container", ID_DOC_CHECK_CATEGORY, u"Clean", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool layer = c.command == ID_DOC_CHECK_LAYER;
        m->setCurrentDiagLayer(layer ? OmxDiagLayerPtr(layerOf(c.container)) : OmxDiagLayerPtr());
        m->setCurrentDiagLayerContainer(layer ? OmxDiagLayerContainerPtr()
                                              : root()->findDiagLayerContainers(c.container));
        frame->finished.clear();
        doc->m_checkResult = -7;
        CString during;
        bool enabledDuring = true;
        frame->duringJob = [&] {
            during = status.GetPaneText(0);
            enabledDuring = frame->IsWindowEnabled() != FALSE;
        };
        frame->PostMessage(JobMainWindow::kProbeMessage);
        doc->OnCmdMsg(c.command, CN_COMMAND, nullptr, nullptr);
        EXPECT_EQ(kelmot::test::utf8(during), "Checking data for consistency...");
        EXPECT_FALSE(enabledDuring);
        EXPECT_EQ(kelmot::test::utf8(status.GetPaneText(0)), "Ready");
        EXPECT_TRUE(frame->IsWindowEnabled());
        const auto l = lines(kOutputConsistency);
        EXPECT_EQ(frame->finished, std::vector<WPARAM>{0});
        EXPECT_EQ(doc->m_checkResult > 2, !c.consistent) << doc->m_checkResult;
        ASSERT_GE(l.size(), 3u);
        EXPECT_EQ(l.front(), dbPath.string());
        // The verdict and the counts end the check, as the consistency filter takes them.
        EXPECT_EQ(l[l.size() - 2], c.consistent ? "Check succeeded -- Data is consistent!" : "Check failed -- Data is not consistent!");
        EXPECT_EQ(l.back().rfind("Consistency ", 0), 0u) << l.back();
        const bool unresolved = indexOf(l, "Unresolved ODXLINK REQUEST-REF \"NO_SUCH\"") != std::string::npos;
        EXPECT_EQ(unresolved, !c.consistent);
        // The consistency filter works on what this check found.
        output.filterConsistencyLines({u"Duplicate short name in list"});
        EXPECT_EQ(lines(kOutputConsistency).size(), c.consistent ? 0u : 1u);
        output.resetCheckFilter();
        frame->duringJob = nullptr;
    }
    // Without a current layer or container neither command runs a job.
    m->setCurrentDiagLayer({});
    m->setCurrentDiagLayerContainer({});
    frame->finished.clear();
    output.clearChannel(kOutputConsistency, false);
    for (UINT command : {ID_DOC_CHECK_LAYER, ID_DOC_CHECK_CATEGORY}) doc->OnCmdMsg(command, CN_COMMAND, nullptr, nullptr);
    EXPECT_TRUE(frame->finished.empty());
    EXPECT_TRUE(lines(kOutputConsistency).empty());
    EXPECT_EQ(kelmot::test::utf8(status.GetPaneText(0)), "Ready");
    status.DestroyWindow();
}

TEST_F(Checks, CheckCurrentDataWithTwoWarnings) {
    open();
    importDirect({fixture("W.odx-d", containerOdx("W", layerWithServices(3)))});
    LenientChecker lenient;
    getCheckerConfiguration()->findRule(5)->setCurrentSeverity(1);
    doc->getDbManager()->selectElement(layerOf(u"W"), true);
    doc->OnCheckCurrentData();
    const auto l = lines(kOutputConsistency);
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l.front(), dbPath.string());
    // The output area shows each text without its line breaks.
    EXPECT_NE(indexOf(l, "Check succeeded -- Data is consistent!"), std::string::npos);
    EXPECT_EQ(l.back(), "Consistency 0 error(s), 2 warning(s)");
}

TEST_F(Checks, CheckBeforeExportTable) {
    struct Case {
        int state;
        const char16_t* question;   // null: none
        int answer;
        const char16_t* refusal;    // null: none
        bool result;
    };
    const Case cases[] = {
        {-2, u"Currently the database is only checked externally!", IDNO, u"A database check was not performed!", false},
        {-2, u"Currently the database is only checked externally!", IDYES, nullptr, true},
        {-1, u"Currently the database is unchecked!", IDNO, u"The database is unchecked! Export is not possible!", false},
        {-1, u"Currently the database is unchecked!", IDYES, nullptr, true},
        {0, nullptr, 0, nullptr, true},
        {1, nullptr, 0, nullptr, true},
        {2, nullptr, 0, nullptr, true},
        {3, nullptr, 0, u"The database is not consistent! Export is not possible!", false},
        {7, nullptr, 0, nullptr, false},
    };
    open();
    importDirect({fixture("Clean.odx-d", containerOdx("Clean", layerWithServices(1)))});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        root()->setConsistencyState(c.state);
        PromptScript script;
        if (c.question) script.messageBox(c.question, c.answer);
        if (c.refusal) script.messageBox(c.refusal);
        EXPECT_EQ(doc->checkBeforeExport(), c.result);
    }
    // The check at once that finds faults refuses.
    importDirect({fixture("Faulty.odx-d", containerOdx("Faulty", kFaultyLayer))});
    root()->setConsistencyState(-1);
    {
        PromptScript script;
        script.messageBox(u"Currently the database is unchecked!", IDYES);
        script.messageBox(u"The database is not consistent! Export is not possible!");
        EXPECT_FALSE(doc->checkBeforeExport());
    }
    // A hidden run shows nothing: No to the question, the refusal in the output area.
    AfxSetPromptMode(AfxPromptMode::Hidden);
    root()->setConsistencyState(-1);
    EXPECT_FALSE(doc->checkBeforeExport());
    AfxSetPromptMode(AfxPromptMode::Script);
    EXPECT_EQ(lines(kOutputInfo).back(), "The database is unchecked! Export is not possible!");
}

TEST_F(Checks, UnusedDataReferencesAndXmlIds) {
    openFaulty();
    doc->getDbManager()->setCurrentDiagLayer(OmxDiagLayerPtr(layerOf(u"Faulty")));
    doc->OnCheckUnusedData();
    auto l = lines(kOutputFind);
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l.front(), dbPath.string());
    // The services and the dictionary: one level, nothing refers to them.
    EXPECT_NE(indexOf(l, "DiagService::Same"), std::string::npos);
    EXPECT_EQ(indexOf(l, "DOP_U"), std::string::npos);

    doc->getDbManager()->selectElement(layerOf(u"Faulty"), true);
    doc->OnDisplayReferences();
    l = lines(kOutputInfo);
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[1], "Checking references to " + orvadb::toUtf8(layerOf(u"Faulty")->getPath()));

    // Elements without an identifier get one; those with one keep it.
    OmxDiagLayerContainerPtr added = root()->appendDiagLayerContainers();
    added->setShortName(u"NoId");
    added->removeOdxId();   // as a file may leave it out
    doc->OnCreateMissingXmlIds();
    const orvadb::MemberMeta* id = added.object()->getClassMeta()->odxId;
    EXPECT_GE(orvadb::getText(added.object(), id).size(), 36u);   // a UUID (with "_" before a digit)
    EXPECT_EQ(orvadb::getTextUtf8(root()->findDiagLayerContainers(u"Faulty").object(), id), "Faulty");
}

// ---------------------------------------------------------------- export database

namespace {

// A container whose requests point at two data objects by path texts the copy cannot resolve
// by itself.
void addRelinkFixture(ODB* db) {
    OmxKelmotDbPtr root = db->getRoot();
    OmxDiagLayerContainerPtr c = root->findDiagLayerContainers(u"Src");
    ODBObject* layer = nullptr;
    for (uint32_t l = 0; l < c.object()->getListCount() && !layer; ++l)
        if (c.object()->getChildCount(l) && c.object()->getChild(l, 0)->isA(1)) layer = c.object()->getChild(l, 0);
    ASSERT_TRUE(layer);
    db->commit(true);
}

}  // namespace

TEST_F(Checks, WriteExportDatabase) {
    const std::string dops =
        "<DIAG-DATA-DICTIONARY-SPEC><DATA-OBJECT-PROPS>"
        "<DATA-OBJECT-PROP ID=\"DOP_AB\"><SHORT-NAME>DOP_AB</SHORT-NAME><COMPU-METHOD><CATEGORY>IDENTICAL</CATEGORY>"
        "</COMPU-METHOD><PHYSICAL-TYPE BASE-DATA-TYPE=\"A_UINT32\"/></DATA-OBJECT-PROP>"
        "<DATA-OBJECT-PROP ID=\"DOP_A\"><SHORT-NAME>DOP_A</SHORT-NAME><COMPU-METHOD><CATEGORY>IDENTICAL</CATEGORY>"
        "</COMPU-METHOD><PHYSICAL-TYPE BASE-DATA-TYPE=\"A_UINT32\"/></DATA-OBJECT-PROP>"
        "</DATA-OBJECT-PROPS></DIAG-DATA-DICTIONARY-SPEC>"
        "<DIAG-COMMS><DIAG-SERVICE ID=\"S\"><SHORT-NAME>S</SHORT-NAME><REQUEST-REF ID-REF=\"RQ\"/></DIAG-SERVICE></DIAG-COMMS>"
        "<REQUESTS><REQUEST ID=\"RQ\"><SHORT-NAME>RQ</SHORT-NAME><PARAMS>"
        "<PARAM xsi:type=\"VALUE\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><SHORT-NAME>P</SHORT-NAME>"
        "<BYTE-POSITION>0</BYTE-POSITION><DOP-REF ID-REF=\"DOP_A\"/></PARAM>"
        "<PARAM xsi:type=\"VALUE\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><SHORT-NAME>Q</SHORT-NAME>"
        "<BYTE-POSITION>1</BYTE-POSITION><DOP-REF ID-REF=\"DOP_A\"/></PARAM>"
        "</PARAMS></REQUEST></REQUESTS>";
    open();
    importDirect({fixture("Src.odx-d", containerOdx("Src", dops))});
    addRelinkFixture(db());
    // Point the two parameters by path texts: the full path of DOP_A, and a text without ">".
    OmxDiagLayerContainerPtr src = root()->findDiagLayerContainers(u"Src");
    std::vector<ODBObjectPtr> all;
    collectContainedObjects(src.object(), all);
    ODBObject *dopA = nullptr, *p = nullptr, *q = nullptr;
    for (const auto& o : all) {
        const std::string n = orvadb::toUtf8(o->getShortName());
        if (n == "DOP_A") dopA = o.get();
        if (n == "P") p = o.get();
        if (n == "Q") q = o.get();
    }
    ASSERT_TRUE(dopA && p && q);
    const orvadb::MemberMeta* dopRef = p->getClassMeta()->member("DopRef");
    ASSERT_TRUE(dopRef);
    orvadb::getReference(p, dopRef)->setSnPathRef(dopA->getPath());
    orvadb::getReference(q, dopRef)->setSnPathRef(u"DataObjectProp::DOP_A");
    db()->commit(true);

    struct Case {
        const char* name;
        const char* path;
        const char* written;   // null: no file
    };
    fs::create_directories(file("a.qyx.d"));
    const Case cases[] = {
        {"Src", "plain", "plain.qyx"},
        {"Src", "already.qyx", "already.qyx"},
        {"Src", "a.qyx.d/inside", "a.qyx.d/inside"},
        {"Nope", "unknown", nullptr},
        {"Src", "vanished/folder/x", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(doc->writeExportDatabase(CString::FromUtf8(c.name), cs(file(c.path))), c.written != nullptr);
        if (!c.written) {
            EXPECT_FALSE(fs::exists(file(c.path)));
            EXPECT_FALSE(fs::exists(file((std::string(c.path) + ".qyx").c_str())));
        }
    }
    // No partial file is left beside the targets.
    for (const auto& e : fs::recursive_directory_iterator(dir()))
        EXPECT_EQ(e.path().string().find(".partial"), std::string::npos) << e.path();

    // The export database opens on its own; its references resolve inside it.
    ODB* x = openKelmotDb(orvadb::fromUtf8(file("plain.qyx").string()).c_str(), true);
    ASSERT_TRUE(x);
    {
        OmxKelmotDbPtr xr = x->getRoot();
        ASSERT_EQ(xr->getDiagLayerContainersCount(), 1u);
        std::vector<ODBObjectPtr> copied;
        collectContainedObjects(xr->getDiagLayerContainers(0).object(), copied);
        int checked = 0;
        for (const auto& o : copied) {
            const std::string n = orvadb::toUtf8(o->getShortName());
            if (n != "P" && n != "Q") continue;
            ODBObject* target = orvadb::getReference(o.get(), dopRef)->getTarget();
            ASSERT_TRUE(target) << n;
            // The exact path text lands on DOP_A, never on DOP_AB; a text without ">" takes the
            // first object in the copy's order whose path holds it.
            EXPECT_EQ(orvadb::toUtf8(target->getShortName()), n == "P" ? "DOP_A" : "DOP_AB") << n;
            EXPECT_EQ(target->getDatabase(), x);
            target->Release();
            ++checked;
        }
        EXPECT_EQ(checked, 2);
        EXPECT_NE(xr->getConsistencyState(), -1);   // checked before it was written
    }
    x->release();
    EXPECT_EQ(CString(doc->getDefaultExportName()), u"C");
}

// An export database whose writing fails (here: the file may not grow past the size of the older
// one) leaves the older export of that name as it was, and no file beside it.
TEST_F(Checks, AFailedExportDatabaseKeepsTheOlderOne) {
    open();
    importDirect({fixture("Src.odx-d", containerOdx("Src"))});
    ASSERT_TRUE(doc->writeExportDatabase(u"Src", cs(file("old"))));
    const std::string older = readFile(file("old.qyx"));
    ASSERT_FALSE(older.empty());
    // The container grows far beyond what the file may hold.
    OmxDiagLayerContainerPtr src = root()->findDiagLayerContainers(u"Src");
    ASSERT_TRUE(src && src->getBaseVariantsCount() == 1);
    OmxDiagDataDictionarySpecPtr dds = src->getBaseVariants(0)->getOrCreateDiagDataDictionarySpec();
    for (int i = 0; i < 4000; ++i) {
        OmxDataObjectPropPtr dop = dds->appendDataObjectProps();
        dop->setShortName(CString::FromUtf8(("DOP_WITH_A_LONG_NAME_THAT_TAKES_ROOM_IN_THE_FILE_" + std::to_string(i)).c_str()).GetString());
    }
    db()->commit(true);

    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = older.size();
    void (*wasHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = doc->writeExportDatabase(u"Src", cs(file("old.qyx")));
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, wasHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(file("old.qyx")), older);
    for (const auto& e : fs::directory_iterator(dir()))
        EXPECT_EQ(e.path().filename().string().find("old.qyx."), std::string::npos) << e.path();
    // Unhindered, the same export replaces it.
    EXPECT_TRUE(doc->writeExportDatabase(u"Src", cs(file("old.qyx"))));
    EXPECT_NE(readFile(file("old.qyx")), older);
}

TEST_F(Checks, RuntimeDatabaseAndItsProject) {
    // A database in "<project>/db" with the project file: the wizard runs at once.
    fs::create_directories(file("Proj/db"));
    writeFile(file("Proj/JqvProject.xprj"), "<project/>");
    open([](ODB*, OmxKelmotDbPtr root) { root->setConsistencyState(0); }, "Proj/db/Engine.qyd");
    doc->OnGenerateRuntimeDatabase();
    EXPECT_TRUE(fs::exists(file("Proj/db/Engine.jyr")));
    EXPECT_EQ(lines(kOutputInfo).back(), "Database saved as optimized runtime database(s) " + dbPath.string());

    // Without a project: No and Cancel stop; Yes with a project that exists already stops too.
    doc->closeDatabase(true, false);
    open([](ODB*, OmxKelmotDbPtr root) { root->setConsistencyState(0); }, "Loose.qyd");
    int created = 0;
    dbHubServices().createProjectDatabase = [&](const CString&, bool doNotOpen) {
        EXPECT_TRUE(doNotOpen);
        ++created;
        return CString();
    };
    for (int answer : {IDNO, IDCANCEL}) {
        PromptScript script;
        script.messageBox(u"must be part of a JqvProject", answer);
        doc->OnGenerateRuntimeDatabase();
    }
    {
        PromptScript script;
        script.messageBox(u"must be part of a JqvProject", IDYES);
        script.dialog(IDD_NEW_DATABASE, [](CDialog& d) {
            d.SetDlgItemText(IDC_NEW_DATABASE_NAME, u"Existing");
            return IDOK;
        });
        doc->OnGenerateRuntimeDatabase();
    }
    EXPECT_EQ(created, 1);
    EXPECT_FALSE(fs::exists(file("Loose.jyr")));
}

// A database outside any project: Yes and a new project's name save it into the project first;
// the document then is that file (path, title, recent-file list) and the wizard works on it. A save
// that fails leaves the document on its file, and the wizard works on that one.
TEST_F(Checks, RuntimeDatabaseOfALooseDatabaseSavesItIntoANewProjectFirst) {
    struct Case {
        const char* name;
        bool folderMade;   // the project's folder exists, so the save can write there
    };
    for (const Case& c : {Case{"Made", true}, Case{"Unwritable", false}}) {
        SCOPED_TRACE(c.name);
        if (doc) doc->closeDatabase(true, false);
        const std::string loose = std::string("Loose") + c.name + ".qyd";
        open([](ODB*, OmxKelmotDbPtr root) { root->setConsistencyState(0); }, loose.c_str());
        const fs::path project = file(c.name), made = project / "db" / (std::string(c.name) + ".qyd");
        dbHubServices().createProjectDatabase = [&](const CString& name, bool doNotOpen) {
            EXPECT_EQ(kelmot::test::u8(name), c.name);
            EXPECT_TRUE(doNotOpen);
            if (c.folderMade) {
                fs::create_directories(made.parent_path());
                writeFile(project / "JqvProject.xprj", "<project/>");
            }
            return cs(made);
        };
        {
            PromptScript script;
            script.messageBox(u"must be part of a JqvProject", IDYES);
            script.dialog(IDD_NEW_DATABASE, [&](CDialog& d) {
                d.SetDlgItemText(IDC_NEW_DATABASE_NAME, CString::FromUtf8(c.name));
                d.SendMessage(WM_COMMAND, IDOK, 0);
                return IDOK;
            });
            if (!c.folderMade) script.messageBox(u"Save as failed!");
            doc->OnGenerateRuntimeDatabase();
        }
        const fs::path now = c.folderMade ? made : dbPath;
        EXPECT_EQ(fs::exists(made), c.folderMade);
        EXPECT_EQ(kelmot::test::u8(doc->GetPathName()), now.string());
        EXPECT_EQ(kelmot::test::u8(CString(db()->getFilePath())), now.string());
        EXPECT_EQ(kelmot::test::u8(doc->GetTitle()), now.string());
        CString recent = (*AfxGetApp()->m_pRecentFileList)[0];
        if (c.folderMade) EXPECT_EQ(kelmot::test::u8(recent), made.string());
        else EXPECT_NE(kelmot::test::u8(recent), made.string());
        EXPECT_TRUE(fs::exists(fs::path(now).replace_extension(".jyr")));
        EXPECT_EQ(lines(kOutputInfo).back(), "Database saved as optimized runtime database(s) " + now.string());
        EXPECT_TRUE(fs::exists(dbPath));   // the loose file stays as it was
    }
}

TEST_F(Checks, RtfReport) {
    open();
    // At 8 bits the wizard shows its picture, at 4 bits none; the report is written either way.
    for (int bits : {8, 4}) {
        SCOPED_TRACE(bits);
        AfxSetScreenBitsPerPixel(bits);
        const fs::path report = file(("report" + std::to_string(bits) + ".rtf").c_str());
        bool pictureShown = false;
        {
            PromptScript script;
            script.dialog(IDD_NOCTAPUB_REPORT_FILE, [&](CDialog& d) {
                d.SetDlgItemText(IDC_NOCTAPUB_OUTPUT_FILE, cs(report));
                pictureShown = d.GetDlgItem(IDC_NOCTAPUB_WATERMARK)->IsWindowVisible();
                kelmot::test::captureWindow(&d, "report_wizard_" + std::to_string(bits) + ".png");
                d.OnOK();
                return IDOK;
            });
            doc->OnRtfReport();
        }
        EXPECT_EQ(pictureShown, bits == 8);
        EXPECT_EQ(readFile(report).rfind("{\\rtf1", 0), 0u);
    }
    AfxSetScreenBitsPerPixel(0);
}
