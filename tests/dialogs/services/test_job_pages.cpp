// The single-ECU job page and the library page: the prog codes and their code files, the
// library references of the current prog code, navigation to a prog code, and the library's
// code file.
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "dialogs/services/LibraryDialog.h"
#include "dialogs/services/MultipleEcuJobSpecDialog.h"
#include "platform/orvadb/meta.h"
#include "dialogs/services/SingleECUJobDialog.h"
#include "dialogs/services/resources/job_resource.h"
#include "platform/mfc/afxprompt.h"
#include "platform/pavlet/jqvprofile.h"
#include "document/KelEdiXDoc.h"
#include "page_fixture.h"
#include "selection_answer.h"
#include "tests/support/import_testdata.h"
#include "tests/support/list_rows.h"

using namespace svctest;
using kelmot::test::PromptScript;

namespace jobpagetest {

std::string textOf(CWnd& w) {
    CString t;
    w.GetWindowText(t);
    return u8(t);
}

// A file below the folder, made with its sub-folders; its full path.
CString makeFile(const std::filesystem::path& folder, const char* relative) {
    const std::filesystem::path file = folder / relative;
    // Opening an output stream does not create folders, so "code/Main.JAVA" needs its "code"
    // folder first.
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary: it is closed at the end of this statement, so the file is
    // complete on disk before its path is returned.
    std::ofstream(file) << "code";
    return CString(file.string().c_str());
}

struct JobPage : Pages {
    OmxSingleEcuJobPtr job;
    void SetUp() override {
        Pages::SetUp();
        // appendDiagComms() is told the class to make; its result is then narrowed to the job type
        // through the general object pointer.
        job = OmxSingleEcuJobPtr(ODBObjectPtr(base->appendDiagComms(eOmxClass_SingleEcuJob)).get());
        job->setShortName(u"JOB");
        db()->commit(true);
    }
    void TearDown() override {
        job = OmxSingleEcuJobPtr();
        Pages::TearDown();
    }
    CSingleECUJobDialog* open() { return show<CSingleECUJobDialog>(job.object(), base.object()); }
    std::filesystem::path folder() const { return tmp.dir; }
};

// All cases reuse one prog code, which is put back to known values before the button is pressed.
// SYNTAX follows the extensions java, jar and class, and stays as it was for another one such as
// "job.py". An empty REVISION becomes "1.0.0", while "2.1" is kept. ENCRYPTION is never touched.
TEST_F(JobPage, TheCodeFileFillsTheSelectedProgCode) {
    struct Case {
        const char* what;
        const char* file;                // null: the dialog is cancelled
        const char16_t* syntaxBefore;
        const char16_t* revisionBefore;
        const char* codeFile;
        const char* syntax;
        const char* revision;
    };
    // The paths expected in the third text column are relative to the test's folder, with forward
    // slashes, although the dialog hands back a full path.
    const Case cases[] = {
        {"upper-case JAVA in a sub-folder", "code/Main.JAVA", u"", u"", "code/Main.JAVA", "JAVA", "1.0.0"},
        {"a jar keeps its revision", "lib/all.jar", u"", u"2.1", "lib/all.jar", "JAR", "2.1"},
        {"a class", "Main.class", u"JAVA", u"", "Main.class", "CLASS", "1.0.0"},
        {"another extension", "job.py", u"PYTHON", u"", "job.py", "PYTHON", "1.0.0"},
        {"cancelled", nullptr, u"S", u"", "before", "S", ""},
    };
    OmxProgCodePtr code = job->appendProgCodes();
    db()->commit(true);
    CSingleECUJobDialog* page = open();
    ASSERT_TRUE(page);
    kelmot::test::captureWindow(page, "single_ecu_job_page.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        code->setCodeFile(u"before");
        code->setSyntax(c.syntaxBefore);
        code->setRevision(c.revisionBefore);
        code->setEncryption(u"AES");
        db()->commit(true);
        // The button works on the current row, so the one prog code has to be selected first.
        page->m_progCodes.setCurrentRow(0);
        PromptScript script;
        std::vector<CString> chosen;
        // For the cancelled case the list stays empty, and an empty list answers the file dialog
        // as Cancel does.
        if (c.file) chosen.push_back(makeFile(folder(), c.file));
        script.file(AfxPromptKind::FileOpen, chosen);
        // Sent the way a real click arrives, with the control's id in the low word and BN_CLICKED
        // in the high word, so the page's message routing is tested too.
        page->SendMessage(WM_COMMAND, MAKEWPARAM(1182, BN_CLICKED), 0);
        ASSERT_EQ(script.remaining(), 0u);
        ASSERT_FALSE(script.log().empty());
        // The log is checked for being non-empty first, because back() on an empty one is
        // undefined.
        EXPECT_NE(u8(script.log().back()).find("Select Code File "), std::string::npos);
        EXPECT_EQ(u8(CString(code->getCodeFile().c_str())), c.codeFile);
        EXPECT_EQ(u8(CString(code->getSyntax().c_str())), c.syntax);
        EXPECT_EQ(u8(CString(code->getRevision().c_str())), c.revision);
        EXPECT_EQ(u8(CString(code->getEncryption().c_str())), "AES");
    }
    // The list shows what was written.
    EXPECT_EQ(u8(page->m_progCodes.GetItemText(0, 2)), "S");
}

// The fixture's job has no prog codes. The message box is the one scripted answer, so a file
// dialog would find none, and a remaining count of 0 proves that the message came up.
TEST_F(JobPage, WithoutAProgCodeTheCodeFileButtonOnlySaysSo) {
    CSingleECUJobDialog* page = open();
    ASSERT_TRUE(page);
    const auto before = modelState();
    PromptScript script;
    script.messageBox(u"No prog code selected! ", IDOK);
    page->selectCodeFile();
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_EQ(modelState(), before);
}

TEST_F(JobPage, AProgCodePathSelectsItsRowByPosition) {
    OmxProgCodePtr codes[3];
    // The names are out of alphabetical order on purpose: the position in a path counts the prog
    // codes in the job, and it must not be confused with a row in a list sorted by file name.
    const char16_t* files[] = {u"c.jar", u"a.jar", u"b.jar"};
    for (int i = 0; i < 3; ++i) {
        codes[i] = job->appendProgCodes();
        codes[i]->setCodeFile(files[i]);
    }
    db()->commit(true);
    CSingleECUJobDialog* page = open();
    ASSERT_TRUE(page);
    const CString second(ODBObjectPtr(codes[1].object())->getPath().c_str());
    // Makes sure that paths count from 1: codes[1] is "<ProgCode::2>". The hand-written paths
    // below rest on this.
    ASSERT_NE(second.Find(u"<ProgCode::2>"), -1) << u8(second);
    struct Case {
        const char* what;
        CString path;
        bool found;
        ODBObject* current;   // null: no check of the row
    };
    // With three prog codes, position 4 is out of range and gives false, as does a step without
    // its ">". A path that stops at the job names no prog code and still counts as found.
    const Case cases[] = {
        {"the second prog code", second, true, codes[1].object()},
        {"the third prog code", CString(ODBObjectPtr(codes[2].object())->getPath().c_str()), true, codes[2].object()},
        {"a position beyond the last", CString(u"<SingleEcuJob::JOB><ProgCode::4>"), false, nullptr},
        {"no closing bracket", CString(u"<ProgCode::2"), false, nullptr},
        {"no prog code named", CString(u"<SingleEcuJob::JOB>"), true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the third tab, so that currentTab() being 0 afterwards shows the call
        // switched back to the first tab. It does so for the paths that are not found as well.
        page->m_tabs.SetCurSel(2);
        page->showCurrentTab();
        EXPECT_EQ(page->selectSubElementByPath(c.path), c.found);
        EXPECT_EQ(page->currentTab(), 0);
        // Compares the object behind the current row, not the row number, so the check holds
        // whatever order the list is in.
        if (c.current) EXPECT_EQ(page->m_progCodes.getRowObject(page->m_progCodes.getCurrentRow()).get(), c.current);
    }
    // A null path is refused with false.
    EXPECT_FALSE(page->selectSubElementByPath(nullptr));
}

TEST_F(JobPage, TheLibraryListFollowsTheProgCodeSelection) {
    OmxLibraryPtr libA = base->appendLibrarys(), libB = base->appendLibrarys();
    libA->setShortName(u"LIB_A");
    libB->setShortName(u"LIB_B");
    OmxProgCodePtr first = job->appendProgCodes(), second = job->appendProgCodes();
    first->setCodeFile(u"1.jar");
    second->setCodeFile(u"2.jar");
    // LIB_A is referenced by both prog codes and LIB_B by the second alone. That way the later
    // delete can show that the shared library is dropped from one of them and kept in the other.
    first->addLibraryRefs(libA.object());
    second->addLibraryRefs(libA.object());
    second->addLibraryRefs(libB.object());
    db()->commit(true);
    CSingleECUJobDialog* page = open();
    ASSERT_TRUE(page);
    // In any order: the list sorts its rows.
    auto libraries = [&] {
        std::vector<std::string> names = kelmot::test::listColumn(page->m_libraries, 0);
        std::sort(names.begin(), names.end());
        return names;
    };
    // Finds the row through its object, since row numbers depend on the sorting. It gives -1 when
    // no row holds the prog code.
    auto rowOf = [&](ODBObject* code) {
        for (int r = 0; r < page->m_progCodes.GetItemCount(); ++r)
            if (page->m_progCodes.getRowObject(r).get() == code) return r;
        return -1;
    };
    // The current row is set first and the selection is then announced through the manager. After
    // that the library list has to show the libraries of the new prog code.
    page->m_progCodes.setCurrentRow(rowOf(second.object()));
    manager.notifyListSelection(second.object());
    EXPECT_EQ(libraries(), (std::vector<std::string>{"LIB_A", "LIB_B"}));
    page->m_progCodes.setCurrentRow(rowOf(first.object()));
    manager.notifyListSelection(first.object());
    EXPECT_EQ(libraries(), std::vector<std::string>{"LIB_A"});

    // New in the library list: the chosen library is referenced and listed.
    {
        PromptScript script;
        std::string title;
        answerSelection(script, title, u"LIB_B");
        // The focus decides which list takes the New command: here a library reference is added,
        // while further down the same command adds a prog code once the other list has the focus.
        page->m_libraries.SetFocus();
        manager.notifyNewCommand();
        EXPECT_EQ(script.remaining(), 0u);
        EXPECT_EQ(title, "Select Library Ref");
    }
    // The count goes from 1 to 2, and the new reference goes to the first prog code, which is the
    // current one.
    EXPECT_EQ(first->getLibraryRefsCount(), 2u);
    EXPECT_EQ(libraries(), (std::vector<std::string>{"LIB_A", "LIB_B"}));
    // Cancelled: nothing added.
    {
        PromptScript script;
        std::string title;
        // A null name makes the scripted selection end without a choice.
        answerSelection(script, title, nullptr);
        page->m_libraries.SetFocus();
        manager.notifyNewCommand();
    }
    EXPECT_EQ(first->getLibraryRefsCount(), 2u);
    // Delete in the library list removes the reference of the current prog code only.
    page->m_libraries.SetFocus();
    // Looks for LIB_A by its text, because its row depends on the sorting.
    for (int r = 0; r < page->m_libraries.GetItemCount(); ++r)
        if (u8(page->m_libraries.GetItemText(r, 0)) == "LIB_A") page->m_libraries.setCurrentRow(r);
    manager.notifyDeleteCommand();
    EXPECT_EQ(first->getLibraryRefsCount(), 1u);
    // The second prog code still has both references, although it shares LIB_A with the first.
    EXPECT_EQ(second->getLibraryRefsCount(), 2u);
    EXPECT_EQ(libraries(), std::vector<std::string>{"LIB_B"});
    // New in the prog-code list adds a prog code.
    page->m_progCodes.SetFocus();
    manager.notifyNewCommand();
    // Two prog codes were made above, so the new one is the third, in the model as well as in the
    // list.
    EXPECT_EQ(job->getProgCodesCount(), 3u);
    EXPECT_EQ(page->m_progCodes.GetItemCount(), 3);
}

TEST_F(JobPage, TabsAndReadOnly) {
    // A saved tab outside 0 to 3 opens the first.
    for (int saved : {7, -3, 2}) {
        SCOPED_TRACE(saved);
        // The tab has to be stored before the page opens, since the page takes it up on opening.
        setTabPage(u"SingleECUJob", saved);
        CSingleECUJobDialog* page = open();
        ASSERT_TRUE(page);
        // 7 and -3 lie outside the range and lead to tab 0; 2 is valid and is kept.
        const int expected = saved == 2 ? 2 : 0;
        EXPECT_EQ(page->currentTab(), expected);
        // Comparing with FALSE turns the BOOL into a bool, so it can be matched against the result
        // of the comparison beside it.
        EXPECT_EQ(page->m_progCodes.IsWindowVisible() != FALSE, expected == 0);
        EXPECT_EQ(page->m_codeFile.IsWindowVisible() != FALSE, expected == 0);
        EXPECT_EQ(page->m_outputFrame.IsWindowVisible() != FALSE, expected == 2);
        // Closes the page, so that the next round opens a new one and reads the stored tab again.
        manager.selectElement(nullptr, true);
    }
    // A job the current layer only refers to opens read-only.
    OmxEcuVariantPtr variant = container->appendEcuVariants();
    variant->setShortName(u"EV");
    job->setOdxId(u"JOB.id");
    // The job still belongs to the base layer; the variant merely refers to it.
    variant->addDiagCommRefs(job.object());
    job->appendProgCodes();
    db()->commit(true);
    registerPageWithDocument<CSingleECUJobDialog>("CSingleECUJobDialog");
    setTabPage(u"SingleECUJob", 0);
    // The second argument is the layer through which the job is shown. Passing the variant instead
    // of base is what makes this page read-only.
    CSingleECUJobDialog* page = show<CSingleECUJobDialog>(job.object(), variant.object());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isReadOnly());
    EXPECT_FALSE(page->m_codeFile.IsWindowEnabled());
    EXPECT_TRUE(page->m_progCodes.isReadOnly());
    const auto before = modelState();
    // Both commands are sent with the focus in the list and a row selected, so they fail because
    // of the read-only state and not for want of a target.
    page->m_progCodes.SetFocus();
    manager.notifyNewCommand();
    page->m_progCodes.setCurrentRow(0);
    manager.notifyDeleteCommand();
    EXPECT_EQ(job->getProgCodesCount(), 1u);
    EXPECT_EQ(modelState(), before);
    manager.selectElement(nullptr, true);
    // Registers the service pages again after this test's own registration of the job page.
    registerServicePages();
}

// The job of the real file: its prog code listed with its code file.
TEST_F(JobPage, TheJobOfARealFileShowsItsProgCode) {
    // Without the test file the test is skipped, not failed.
    if (!kelmot::test::importTestFile(db(), "odxtools/somersault.pdx")) GTEST_SKIP() << "somersault.pdx is not there";
    OmxSingleEcuJobPtr found;
    // Walks the object tree depth first. The lambda calls itself, which needs a named
    // std::function, as an auto variable cannot be used in its own initialiser. Both loops also
    // stop on found, so the first job with a prog code ends the whole walk.
    std::function<void(ODBObject*)> walk = [&](ODBObject* o) {
        for (uint32_t l = 0; l < o->getListCount() && !found; ++l)
            for (uint32_t i = 0; i < o->getChildCount(l) && !found; ++i) {
                ODBObject* c = o->getChild(l, i);
                // The typed pointer is empty when the child is of another class. A job without
                // prog codes does not count as a hit and is walked like any other object.
                if (OmxSingleEcuJobPtr j(c); j && j->getProgCodesCount() > 0) found = j;
                else walk(c);
            }
    };
    walk(root().object());
    ASSERT_TRUE(found) << "no single-ECU job with a prog code";
    // The job's own parent is passed as the layer, so it is shown where it belongs and not through
    // a reference.
    CSingleECUJobDialog* page = show<CSingleECUJobDialog>(found.object(), found.object()->getParent());
    ASSERT_TRUE(page);
    ASSERT_EQ(page->m_progCodes.GetItemCount(), static_cast<int>(found->getProgCodesCount()));
    EXPECT_EQ(page->m_progCodes.GetItemText(0, 0), CString(found->getProgCodes(0)->getCodeFile().c_str()));
    page->GetQWidget()->resize(760, 640);
    // Lets the resize take effect before the picture is taken.
    kelmot::test::pump();
    kelmot::test::captureWindow(page, "single_ecu_job_somersault.png");
    // The object's own path is used, so the text that getPath() makes and the text that the page
    // reads are checked against each other on real data.
    EXPECT_TRUE(page->selectSubElementByPath(CString(ODBObjectPtr(found->getProgCodes(0).object())->getPath().c_str())));
}

// ---------------------------------------------------------------- the library page

struct LibraryPage : Pages {
    OmxLibraryPtr library;
    void SetUp() override {
        Pages::SetUp();
        library = base->appendLibrarys();
        library->setShortName(u"LIB");
        db()->commit(true);
    }
    void TearDown() override {
        library = OmxLibraryPtr();
        Pages::TearDown();
    }
};

// Kept relative to the database's folder, the name under which a package of it holds the file.
TEST_F(LibraryPage, TheCodeFileIsStoredRelativeToTheDatabase) {
    // REVISION is emptied on purpose: the check below shows that the library page leaves it empty,
    // where the job page would fill in "1.0.0".
    library->setRevision(u"");
    db()->commit(true);
    CLibraryDialog* page = show<CLibraryDialog>(library.object(), base.object());
    ASSERT_TRUE(page);
    kelmot::test::captureWindow(page, "library_page.png");
    // The file lies in a sub-folder of the test's folder, so the stored name has to keep "libs/"
    // and lose what comes before it.
    const CString chosen = makeFile(tmp.dir, "libs/Helper.jar");
    {
        PromptScript script;
        script.file(AfxPromptKind::FileOpen, {chosen});
        page->SendMessage(WM_COMMAND, MAKEWPARAM(1182, BN_CLICKED), 0);
        EXPECT_EQ(script.remaining(), 0u);
        ASSERT_FALSE(script.log().empty());
        EXPECT_NE(u8(script.log().back()).find("Code Data File"), std::string::npos);
    }
    EXPECT_EQ(u8(CString(library->getCodeFile().c_str())), "libs/Helper.jar");
    // The model and the edit field are checked separately, because the field has to be refreshed
    // after the choice.
    EXPECT_EQ(textOf(page->m_codeFile), "libs/Helper.jar");
    // A jar leaves SYNTAX as it was; an empty REVISION stays empty.
    EXPECT_TRUE(library->getSyntax().empty());
    // This is where the two pages differ: for a jar, the job page sets SYNTAX to "JAR" and fills
    // an empty REVISION.
    EXPECT_TRUE(library->getRevision().empty());
    // Cancel changes nothing.
    {
        PromptScript script;
        // An empty list stands for a cancelled file dialog.
        script.file(AfxPromptKind::FileOpen, {});
        const auto before = modelState();
        page->selectLibraryCodeFile();
        EXPECT_EQ(modelState(), before);
    }
    // Typing in the revision edit writes on every key.
    page->m_revision.SetFocus();
    // "3." is an unfinished revision, and it is already in the model while the field still has the
    // focus: the page neither waits for the focus to leave nor holds back a partial value.
    kelmot::test::typeText(&page->m_revision, "3.");
    EXPECT_EQ(u8(CString(library->getRevision().c_str())), "3.");
}

TEST_F(LibraryPage, WithoutADatabaseFileThePathIsStoredAsChosen) {
    // A manager over a database in memory: there is no folder to be relative to.
    DbManager memory{nullptr};
    // The empty file name opens the database in memory.
    ASSERT_TRUE(memory.openDatabase(CString(), false));
    const CString chosen = makeFile(tmp.dir, "libs/Other.jar");
    PromptScript script;
    script.file(AfxPromptKind::FileOpen, {chosen});
    CString stored;
    // Called directly, without a page: it returns true once a file is chosen and hands the path
    // back through its last argument. Here the full path comes back unchanged.
    ASSERT_TRUE(chooseCodeFile(u"Code Data File", &memory, stored));
    EXPECT_EQ(stored, chosen);
    memory.closeDatabase(true, false);
}

// Where the author chose no folder yet, the code-file dialogs of the job and library pages start
// in the database's folder; afterwards in the folder chosen last.
TEST_F(LibraryPage, TheCodeFileDialogStartsInTheDatabasesFolder) {
    OmxSingleEcuJobPtr job(ODBObjectPtr(base->appendDiagComms(eOmxClass_SingleEcuJob)).get());
    job->setShortName(u"JOB");
    job->appendProgCodes();
    db()->commit(true);
    // The expected start folder is taken from the open database's own file path, not from the
    // fixture's folder.
    const std::filesystem::path databaseFolder = std::filesystem::path(orvadb::toUtf8(db()->getFilePath())).parent_path();
    ASSERT_FALSE(databaseFolder.empty());
    const struct {
        const char* page;
        // A std::function returning CWnd* lets the two page classes go through one loop.
        std::function<CWnd*()> open;
        UINT button;
    } roads[] = {
        {"library", [&] { return show<CLibraryDialog>(library.object(), base.object()); }, 1182},
        {"single-ECU job", [&] { return show<CSingleECUJobDialog>(job.object(), base.object()); }, IDC_JOB_CODE_FILE},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.page);
        // Clears the remembered folder, so that this round starts as if none had been chosen.
        // Without this the second page would start in "elsewhere", left behind by the first.
        JqvWriteProfileString(u"Preferences", u"FilePathStringSelect", u"");
        CWnd* page = road.open();
        ASSERT_TRUE(page);
        std::vector<std::string> startedIn;
        // Called for prompts the script has no answer to; it notes the folder the dialog would
        // start in. The handler must be in place before the first press.
        AfxSetUnexpectedPromptHandler([&](const AfxPromptRequest& r) { startedIn.push_back(u8(r.initialDir)); });
        {
            PromptScript none;
            page->SendMessage(WM_COMMAND, MAKEWPARAM(road.button, BN_CLICKED), 0);   // cancelled
        }
        // The chosen file lies outside the database's folder, or is at least in a folder of its
        // own, so the two expected start folders cannot be the same.
        const CString chosen = makeFile(tmp.dir / "elsewhere", "Code.jar");
        {
            PromptScript script;
            script.file(AfxPromptKind::FileOpen, {chosen});
            page->SendMessage(WM_COMMAND, MAKEWPARAM(road.button, BN_CLICKED), 0);
        }
        {
            PromptScript none;
            page->SendMessage(WM_COMMAND, MAKEWPARAM(road.button, BN_CLICKED), 0);
        }
        // The handler refers to startedIn, which lives for one round of the loop, so it has to be
        // taken out before the round ends.
        AfxSetUnexpectedPromptHandler(nullptr);
        // Three presses give two entries: the first shows the database's folder and the last the
        // folder of the chosen file. The press in between was answered by the script and does not
        // reach the handler.
        EXPECT_EQ(startedIn, (std::vector<std::string>{databaseFolder.string(), (tmp.dir / "elsewhere").string()}));
    }
}

TEST_F(LibraryPage, AReadOnlyPageChoosesNothing) {
    CLibraryDialog* page = nullptr;
    // Has to be set before the page is shown, so that the page is already read-only when it opens.
    blockEdits = true;
    page = show<CLibraryDialog>(library.object(), base.object());
    ASSERT_TRUE(page);
    PromptScript none;
    // Called directly, which goes past a disabled button: the function itself has to refuse.
    page->selectLibraryCodeFile();
    EXPECT_TRUE(none.log().empty());
    EXPECT_TRUE(library->getCodeFile().empty());
}


// ---------------------------------------------------------------- the multiple-ECU-job spec dialog

struct SpecDialog : Pages {
    OmxMultipleEcuJobSpecPtr spec;
    OmxDiagLayerPtr imported;
    void SetUp() override {
        Pages::SetUp();
        // Shared data in two containers; the spec imports one of them.
        OmxDiagLayerContainerPtr other = root()->appendDiagLayerContainers();
        other->setShortName(u"OTHER");
        // The layers are made in the order C, A, B and across two containers. A list showing A, B,
        // C has therefore gathered them from both and sorted them.
        const std::pair<OmxDiagLayerContainerPtr, const char16_t*> layers[] = {
            {container, u"ESD_C"}, {other, u"ESD_A"}, {container, u"ESD_B"}};
        for (const auto& [c, name] : layers) {
            // The names bound by the loop are const, so a copy of the handle is made to append
            // through.
            OmxEcuSharedDataPtr esd = OmxDiagLayerContainerPtr(c)->appendEcuSharedDatas();
            esd->setShortName(name);
            // The string view compares the characters; comparing the two pointers would not.
            if (std::u16string_view(name) == u"ESD_C") imported = OmxDiagLayerPtr(esd.object());
        }
        spec = root()->appendMultipleEcuJobSpecs();
        spec->setShortName(u"SPEC");
        // Gives the spec a long name, so that there is an old value for Cancel to bring back.
        spec->getOrCreateLongName()->setContent(u"The spec");
        spec->addImportRefs(imported.object());
        db()->commit(true);
    }
    void TearDown() override {
        spec = OmxMultipleEcuJobSpecPtr();
        imported = OmxDiagLayerPtr();
        Pages::TearDown();
    }
    // The short names of the imported layers in stored order. A target is used without a check, so
    // this is for specs whose references all resolve; the test with a missing layer has its own
    // version.
    std::vector<std::string> importNames() {
        std::vector<std::string> n;
        for (uint32_t i = 0; i < spec->getImportRefsCount(); ++i) n.push_back(u8(CString(spec->getImportRefsTarget(i)->getShortName().c_str())));
        return n;
    }
};

TEST_F(SpecDialog, ChecksTheImportedLayersAndAppliesTheChecksOnlyOnOK) {
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        int button;
        V imports;
        const char* longName;
    };
    // Cancel has to come first: it expects the long name "The spec", and the OK case leaves
    // "Renamed" behind. After OK the new import follows the one already there, giving ESD_C,
    // ESD_A.
    const Case cases[] = {
        {"Cancel", IDCANCEL, {"ESD_C"}, "The spec"},
        {"OK", IDOK, {"ESD_C", "ESD_A"}, "Renamed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PromptScript script;
        V shown;
        std::vector<bool> checks;
        // Runs while the dialog is open. Both cases make the same changes and differ in the button
        // alone, so any difference in the result comes from that button.
        script.dialog(2947, [&](CDialog& d) {
            auto& dlg = dynamic_cast<CMultipleEcuJobSpecDialog&>(d);
            CString caption;
            d.GetWindowText(caption);
            EXPECT_EQ(u8(caption), "MultipleEcuJobSpec Properties");
            for (int i = 0; i < dlg.m_layers.GetItemCount(); ++i) {
                shown.push_back(u8(dlg.m_layers.GetItemText(i, 0)));
                // The tick is noted before ESD_A is ticked in the next line, so checks holds the
                // state in which the dialog opened.
                checks.push_back(dlg.m_layers.GetCheck(i) != FALSE);
                if (shown.back() == "ESD_A") dlg.m_layers.SetCheck(i, TRUE);
            }
            // Written straight to the spec while the dialog is open. Cancel has to undo this as
            // well, not merely leave the ticks unapplied.
            spec->getLongName()->setContent(u"Renamed");
            spec->getLongName()->setTi(u"TI");
            kelmot::test::captureWindow(&d, "multiple_ecu_job_spec_dialog.png");
            d.SendMessage(WM_COMMAND, c.button);
            return -1;
        });
        EXPECT_EQ(editMultipleEcuJobSpecModal(spec, &manager, frame), c.button);
        EXPECT_EQ(script.remaining(), 0u);
        EXPECT_EQ(shown, (V{"ESD_A", "ESD_B", "ESD_C"}));
        // In the sorted order ESD_C is last, and it is the one layer the spec imports.
        EXPECT_EQ(checks, (std::vector<bool>{false, false, true}));
        EXPECT_EQ(importNames(), c.imports);
        EXPECT_EQ(u8(CString(spec->getLongName()->getContent().c_str())), c.longName);
        // TI was not there before, so it has to be empty after Cancel and filled after OK.
        EXPECT_EQ(spec->getLongName()->getTi().empty(), c.button == IDCANCEL);
        // Back to one import for the next case.
        while (spec->getImportRefsCount() > 1) spec->removeImportRefs(1);
        db()->commit(true);
    }
}

// An IMPORT-REF whose layer is missing stands ticked, shown as a reference field shows it: kept,
// unticked (deleted, one step) or replaced by another tick.
TEST_F(SpecDialog, AnImportThatResolvesToNothingIsShownTickedAndCanBeDroppedOrChosenAnew) {
    const std::string gone = "->   GONE.id (unresolved)";
    // Joins the names of the imports with commas and writes "?" where a reference has no target,
    // so "ESD_C,?" is one good import followed by one that leads nowhere.
    auto imports = [&] {
        std::string out;
        for (uint32_t i = 0; i < spec->getImportRefsCount(); ++i) {
            ODBObjectPtr target = spec->getImportRefsTarget(i);
            out += (out.empty() ? "" : ",") + (target ? u8(CString(target->getShortName().c_str())) : std::string("?"));
        }
        return out;
    };
    struct Step {
        const char* name;
        std::vector<std::pair<std::string, bool>> ticks;
        std::string after;
    };
    // Each step starts from "ESD_C,?". Without a change the broken reference survives OK;
    // unticking it leaves ESD_C; ticking ESD_A as well puts that layer in its place.
    const Step steps[] = {
        {"kept", {}, "ESD_C,?"},
        {"unticked", {{gone, false}}, "ESD_C"},
        {"chosen anew", {{gone, false}, {"ESD_A", true}}, "ESD_C,ESD_A"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        while (spec->getImportRefsCount() > 1) spec->removeImportRefs(1);
        // Adds a second reference to a real layer, then points it at an id that no layer here has.
        // Index 1 is right because the loop above has cut the list down to one entry.
        spec->addImportRefs(imported.object());
        orvadb::getReferenceAt(spec.object(), spec->getClassMeta()->member("ImportRefs"), 1)->setOdxLink(u"GONE.id");
        db()->commit(true);
        // Read after the commit, so the preparation is not counted among the dialog's own steps.
        const uint32_t undo = db()->getUndoCount();
        PromptScript script;
        std::vector<std::string> ticked;
        script.dialog(2947, [&](CDialog& d) {
            auto& dlg = dynamic_cast<CMultipleEcuJobSpecDialog&>(d);
            for (int i = 0; i < dlg.m_layers.GetItemCount(); ++i) {
                const std::string text = u8(dlg.m_layers.GetItemText(i, 0));
                // Noted before the changes to the same row, so ticked shows how the dialog opened.
                // Rows are recognised by their text, which for the missing layer is the unresolved
                // reference.
                if (dlg.m_layers.GetCheck(i)) ticked.push_back(text);
                for (const auto& [name, on] : step.ticks)
                    if (name == text) dlg.m_layers.SetCheck(i, on);
            }
            d.SendMessage(WM_COMMAND, IDOK);
            return -1;
        });
        EXPECT_EQ(editMultipleEcuJobSpecModal(spec, &manager, frame), IDOK);
        EXPECT_EQ(ticked, (std::vector<std::string>{gone, "ESD_C"}));   // sorted
        EXPECT_EQ(imports(), step.after);
        // The undo check applies to the two steps that change something. Dropping and adding
        // together have to make up a single undo step, and one undo() brings the broken reference
        // back too.
        if (step.after != "ESD_C,?") {
            EXPECT_EQ(db()->getUndoCount(), undo + 1);
            db()->undo();
            EXPECT_EQ(imports(), "ESD_C,?");
        }
    }
}

TEST_F(SpecDialog, AnEmptyShortNameKeepsTheDialogOpen) {
    PromptScript script;
    bool stayedOpen = false;
    // The first OK is refused because the name is empty, and the dialog must still be visible
    // afterwards. With a name set, the second OK closes it, all within one scripted answer.
    script.dialog(2947, [&](CDialog& d) {
        spec.object()->setShortName(u"");
        d.SendMessage(WM_COMMAND, IDOK);
        stayedOpen = d.IsWindowVisible() != FALSE;
        spec.object()->setShortName(u"NAMED");
        d.SendMessage(WM_COMMAND, IDOK);
        return -1;
    });
    // The message comes up during the first OK, while the dialog is still open, so its answer has
    // to be scripted before the dialog is started.
    script.messageBox(u"Please complete the following items:\r\n\r\n - Shortname must not be empty! \r\n", IDOK);
    EXPECT_EQ(editMultipleEcuJobSpecModal(spec, &manager, frame), IDOK);
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(u8(CString(spec.object()->getShortName().c_str())), "NAMED");
}

TEST_F(SpecDialog, CancelPutsBackANameThatWasNotThere) {
    // The removal is committed before the dialog opens, so a spec without a long name is the state
    // that Cancel has to return to.
    spec->removeLongName();
    db()->commit(true);
    PromptScript script;
    script.dialog(2947, [&](CDialog& d) {
        spec.object()->setShortName(u"OTHER_NAME");
        // Creates a long name and a description that the spec did not have. Cancel has to remove
        // both again; elements left behind empty would make the checks below fail.
        spec->getOrCreateLongName()->setContent(u"typed");
        spec->getOrCreateDescription()->setContent(u"typed");
        d.SendMessage(WM_COMMAND, IDCANCEL);
        return -1;
    });
    EXPECT_EQ(editMultipleEcuJobSpecModal(spec, &manager, frame), IDCANCEL);
    EXPECT_EQ(u8(CString(spec.object()->getShortName().c_str())), "SPEC");
    EXPECT_FALSE(spec->hasLongName());
    EXPECT_FALSE(spec->hasDescription());
}

}  // namespace jobpagetest
