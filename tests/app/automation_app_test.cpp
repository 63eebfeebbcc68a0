// The application's automation object: its dispatch map and its members against real files.
#include "tests/app/automation_fixture.h"

#include <zip.h>

#include <QDirIterator>

#include "appconfig/profilenames.h"
#include "appconfig/settings.h"
#include "hub/OutputView.h"
#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/odx/odx_export.h"
#include "platform/orvadb/odx/pdx_archive.h"

namespace shelltest {

namespace {

// Script clients find a member's id by its name, while compiled ones may carry the number itself,
// so both the names and the numbers are held fixed here. The later calls go through the same
// dispatch interface, which shows how arguments are converted and how a refusal reaches the
// caller.
TEST_F(Automation, TheApplicationsDispatchMapHasItsIdsAndRefusesWhatItMust) {
  startWithTemplate(false);
  expectNamesReachIds(app(), CKelmotODXAppProxy::dispatchTable(), 23);
  const std::pair<const char16_t*, DISPID> fixed[] = {{u"ActiveDocument", 1}, {u"Open", 4}, {u"UnzipFile", 19},
                                                      {u"GetAppPath", 20}, {u"CreateDatabaseWithProject", 23},
                                                      {u"SetForceUseJQVProjects", 25}};
  for (auto [name, id] : fixed) EXPECT_EQ(CKelmotODXAppProxy::dispatchTable().find(name)->id, id);
  // 21 and 22 are not used.
  for (DISPID id : {21, 22}) EXPECT_EQ(ole::invokeById(app(), id, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND) << id;
  // ActiveDocument cannot be set.
  EXPECT_TRUE(FAILED(ole::invokeByName(app(), u"ActiveDocument", DISPATCH_PROPERTYPUT, {COleVariant()})));
  // Arguments are converted as the script language does, or refused.
  call(app(), u"SetForceUseJQVProjects", {str(u"1")});
  // The text "1" was converted to a true flag. Reading it back through the getter shows that the
  // setter ran with the converted value.
  EXPECT_TRUE(isTrue(call(app(), u"GetForceUseJQVProjects")));
  HRESULT hr = S_OK;
  // Passing hr lets the test see the failure code. This text is no number and no truth value, so
  // the conversion fails before the setter can store anything.
  call(app(), u"SetForceUseJQVProjects", {str(u"not a number")}, DISPATCH_METHOD, &hr);
  EXPECT_EQ(hr, DISP_E_TYPEMISMATCH);
  call(app(), u"Open", {}, DISPATCH_METHOD, &hr);
  EXPECT_EQ(hr, DISP_E_BADPARAMCOUNT);
  // Still true from the "1" above: neither refused call has changed the setting.
  EXPECT_TRUE(isTrue(call(app(), u"GetForceUseJQVProjects")));
  // The last set turns the mode off again, and getForceProject reads the setting itself, so the
  // member and the application's configuration are shown to share one value.
  call(app(), u"SetForceUseJQVProjects", {flag(false)});
  EXPECT_EQ(getForceProject(), 0);
}

// The refused opens come first, so a count of zero documents after them covers them all. Then one
// good file is opened twice, read through its document object and closed.
TEST_F(Automation, OpenNeverCreatesADatabaseAndTakesOneThatIsOpenAlready) {
  startWithTemplate(true);
  const QString good = makeDatabase("Data/good.qyd");
  // This file exists but has no database content, so its refusal has to come from reading it,
  // unlike that of the missing path.
  writeFile(path("Data/damaged.qyd"), "this is no database");
  kelmot::test::PromptScript script;  // nothing may be asked
  EXPECT_FALSE(isTrue(call(app(), u"Open", {str(path("Data/missing.qyd")), flag(false)})));
  // An open that creates what it does not find would leave a file here, even if it then returned
  // FALSE.
  EXPECT_FALSE(QFileInfo::exists(path("Data/missing.qyd")));
  EXPECT_FALSE(isTrue(call(app(), u"Open", {str(path("Data")), flag(false)})));
  // A variant without a value stands in the path's place, as when a script passes a variable it
  // has not set.
  EXPECT_FALSE(isTrue(call(app(), u"Open", {COleVariant(), flag(false)})));
  EXPECT_FALSE(isTrue(call(app(), u"Open", {str(path("Data/damaged.qyd")), flag(false)})));
  EXPECT_EQ(app_->GetOpenDocumentCount(), 0);

  EXPECT_TRUE(isTrue(call(app(), u"Open", {str(good), flag(false)})));
  ASSERT_NE(active(), nullptr);
  EXPECT_TRUE(isTrue(call(app(), u"HasActiveDocument")));
  // A second open of the same database: still TRUE, no message, no second document.
  EXPECT_TRUE(isTrue(call(app(), u"Open", {str(good), flag(false)})));
  EXPECT_EQ(app_->GetOpenDocumentCount(), 1);

  // The active document's object, with a reference of the caller's.
  COleVariant doc = call(app(), u"ActiveDocument", {}, DISPATCH_PROPERTYGET);
  // The type is asserted first because pdispVal is a member of a union and has meaning just for
  // VT_DISPATCH.
  ASSERT_EQ(doc.vt, VT_DISPATCH);
  // FALSE asks for the interface without adding a reference, so this comparison leaves nothing to
  // release.
  EXPECT_EQ(doc.pdispVal, AfxGetIDispatch(active(), FALSE));
  EXPECT_EQ(text(call(doc.pdispVal, u"GetFilePathOfDatabase")), CString(good.toStdU16String()));
  // Gives back the reference the variant holds before the document is closed. Otherwise it would
  // last until the end of the test, past the document it belongs to.
  doc.Clear();
  call(app(), u"CloseActiveDocument", {flag(false)});
  EXPECT_EQ(active(), nullptr);
  // Nothing, as a script sees it.
  const COleVariant none = call(app(), u"ActiveDocument", {}, DISPATCH_PROPERTYGET);
  // A null pointer of type VT_DISPATCH is what a script tests with "Is Nothing". An empty variant
  // would be a different value to it.
  EXPECT_TRUE(none.vt == VT_DISPATCH && !none.pdispVal);
}

TEST_F(Automation, CloseActiveDocumentWithSaveWritesTheChange) {
  startWithTemplate(true);
  const QString good = makeDatabase("Data/good.qyd");
  ASSERT_TRUE(isTrue(call(app(), u"Open", {str(good), flag(false)})));
  ODB* db = active()->getDbManager()->getDatabase();
  // A second container beside the one makeDatabase writes, so the count read back later tells a
  // saved file (2) from an unsaved one (1).
  db->getRoot()->appendDiagLayerContainers()->setShortName(u"Added");
  db->commit(true);
  call(app(), u"CloseActiveDocument", {flag(true)});
  EXPECT_EQ(active(), nullptr);
  // Reads the file again after the document has gone, so the count comes from what was written and
  // not from the open database.
  ODB* again = openKelmotDb(good.toStdU16String().c_str(), true);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->getRoot()->getDiagLayerContainersCount(), 2u);
  again->release();
}

// Nobody can answer a hidden program: its close asks nothing and keeps the client's changes.
TEST_F(Automation, QuitClosesTheHiddenMainWindowAndSavesAChangedDatabaseWithoutAQuestion) {
  startWithTemplate(true);
  const QString a = makeDatabase("Data/a.qyd");
  ASSERT_TRUE(isTrue(call(app(), u"Open", {str(a), flag(false)})));
  ODB* db = active()->getDbManager()->getDatabase();
  db->getRoot()->appendDiagLayerContainers()->setShortName(u"Changed");
  db->commit(true);
  {
    // The script lives just for this block, so its log holds what came up during Quit and nothing
    // else.
    kelmot::test::PromptScript script;
    call(app(), u"Quit");
    // Runs the messages still waiting, so that a close which goes on after the call returns is
    // done before the log and the document count are read.
    kelmot::test::pump(50);
    // The text after << is evaluated just when the expectation fails, so front() is not reached on
    // an empty log.
    EXPECT_TRUE(script.log().empty()) << kelmot::test::utf8(script.log().front());
  }
  EXPECT_EQ(app_->GetOpenDocumentCount(), 0);
  ODB* again = openKelmotDb(a.toStdU16String().c_str(), true);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->getRoot()->getDiagLayerContainersCount(), 2u);
  again->release();
}

TEST_F(Automation, TheStopWatchShowsItsTimeInABoxAlsoWhenHidden) {
  startWithTemplate(true);
  kelmot::test::PromptScript script;
  call(app(), u"StartStopWatch");
  // The answer has to be queued before StopStopWatch, because the box comes up inside that call
  // and waits there.
  script.messageBox(u"Used Time: ");
  call(app(), u"StopStopWatch");
  ASSERT_EQ(script.log().size(), 1u);
  const CString line = script.log()[0];
  // The number between the two texts depends on the run, so just the wording around it is
  // compared.
  EXPECT_TRUE(line.Find(u"Used Time: ") >= 0 && line.Find(u" seconds") > 0) << kelmot::test::utf8(line);
}

TEST_F(Automation, SetCheckStateValueChangesTheFirstRuleWithTheId) {
  startWithTemplate(false);
  DatabaseCheckConfig* config = getCheckerConfiguration();
  ASSERT_GT(config->getRuleCount(), 0u);
  CheckerRuleConfig* rule = config->getRule(0);
  const int before = rule->getCurrentSeverity();
  // Takes the end of the rule's range that differs from its present severity. With a range of 0 to
  // 3, a rule at 3 goes to 0, and a rule at 1 goes to 3.
  const int other = before == rule->getMaximumSeverity() ? rule->getMinimumSeverity() : rule->getMaximumSeverity();
  EXPECT_TRUE(isTrue(call(app(), u"SetCheckStateValue", {COleVariant(int32_t(rule->getId())), COleVariant(int32_t(0)),
                                                          COleVariant(int32_t(0)), COleVariant(int32_t(other))})));
  EXPECT_EQ(rule->getCurrentSeverity(), other);
  // An id close to the top of the 32-bit range, which no rule is expected to have: the call
  // returns FALSE when it finds nothing to change.
  EXPECT_FALSE(isTrue(call(app(), u"SetCheckStateValue", {COleVariant(int32_t(0x7FFFFFF0)), COleVariant(int32_t(0)),
                                                           COleVariant(int32_t(0)), COleVariant(int32_t(1))})));
  // The rule belongs to the checker's shared configuration and not to this test, so its old
  // severity is put back.
  rule->setCurrentSeverity(before);
}

// An archive with entries stored under the names given.
QString makeZip(const QString& file, const std::vector<std::pair<std::string, std::string>>& entries) {
  int code = 0;
  // ZIP_TRUNCATE empties a file that exists already. A caller can thus write the same name again
  // and get just the new entries.
  zip_t* z = zip_open(file.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  EXPECT_NE(z, nullptr);
  // The entries must be taken by reference: zip_source_buffer keeps a pointer to the bytes without
  // copying them, and libzip reads them in zip_close. A copy made for each round would be gone by
  // then.
  for (const auto& [name, bytes] : entries)
    zip_file_add(z, name.c_str(), zip_source_buffer(z, bytes.data(), bytes.size(), 0), ZIP_FL_ENC_UTF_8);
  // The archive is written here, so a failure to store any entry shows up in this result. After
  // success the handle is freed.
  EXPECT_EQ(zip_close(z), 0);
  return file;
}

int filesBelow(const QString& dir) {
  int n = 0;
  // next() moves the iterator on, and its result is not needed. Folders are walked through but not
  // counted, and a folder that does not exist gives 0.
  for (QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next()) ++n;
  return n;
}

TEST_F(Automation, UnzipFileWritesNothingOutsideItsFolder) {
  startWithTemplate(false);
  // The target lies one level down so that an entry "../x" would land in "out", where the file
  // count below still sees it.
  const QString out = path("out/inner");
  QDir().mkpath(out);
  EXPECT_TRUE(isTrue(call(app(), u"UnzipFile", {str(makeZip(path("ok.zip"), {{"a.txt", "a"}, {"sub/b.txt", "b"}})), str(out)})));
  EXPECT_TRUE(QFileInfo::exists(out + "/sub/b.txt"));
  // Starts the refused cases from an empty place, so their counts hold nothing of the good
  // archive.
  QDir(out).removeRecursively();
  struct Case {
    const char* entry;
  } refused[] = {{"../x"}, {"/abs/x"}, {"C:\\x"}};
  for (const Case& c : refused) {
    // A harmless entry comes before the refused one. The count of 1 then shows that extraction
    // stops at the bad name and leaves what it wrote before.
    const QString zip = makeZip(path("bad.zip"), {{"first.txt", "1"}, {c.entry, "evil"}});
    EXPECT_FALSE(isTrue(call(app(), u"UnzipFile", {str(zip), str(out)}))) << c.entry;
    EXPECT_FALSE(QFileInfo::exists(path("out/x"))) << c.entry;
    EXPECT_FALSE(QFileInfo::exists("/abs/x"));
    EXPECT_EQ(filesBelow(path("out")), 1) << c.entry;  // first.txt only
    QDir(out).removeRecursively();
  }
  // Beyond the PDX reader's bound.
  const uint64_t limit = odx::getPdxExtractLimit();
  // The 5000 equal bytes pack into far less than 1000, so it is the unpacked size that exceeds the
  // bound, not the archive's.
  odx::setPdxExtractLimit(1000);
  EXPECT_FALSE(isTrue(call(app(), u"UnzipFile", {str(makeZip(path("big.zip"), {{"big.bin", std::string(5000, 'x')}})), str(out)})));
  // The bound is a setting of the reader that outlives this call, so the old value is put back for
  // whatever runs next.
  odx::setPdxExtractLimit(limit);
  EXPECT_EQ(filesBelow(path("out")), 0);
  writeFile(path("garbage.zip"), "no archive");
  EXPECT_FALSE(isTrue(call(app(), u"UnzipFile", {str(path("garbage.zip")), str(out)})));
  EXPECT_FALSE(isTrue(call(app(), u"UnzipFile", {str(path("missing.zip")), str(out)})));
}

TEST_F(Automation, GetPDXCatalogShortNameReadsTheIndexAndRemovesItsFolder) {
  startWithTemplate(false);
  ::unsetenv("TMPDIR");
  ::setenv("TEMP", path("temp").toUtf8().constData(), 1);
  // TEMP now points to a folder of the test's own, so working folders left behind can be counted
  // at the end.
  QDir().mkpath(path("temp"));
  const COleVariant none = call(app(), u"GetPDXCatalogShortName", {str(u"")});
  // An empty name comes back as a string variant with a null pointer, which a script reads as "".
  EXPECT_TRUE(none.vt == VT_BSTR && !none.bstrVal);
  const std::filesystem::path pdx = kelmot::test::testdataDir() / "odxtools" / "somersault.pdx";
  if (std::filesystem::exists(pdx)) {
    // The expected name comes from the function called directly, so the test compares the two ways
    // and needs no fixed name.
    const MString expected = getPDXCatalogShortName(CString::FromUtf8(pdx.string()).GetString());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(text(call(app(), u"GetPDXCatalogShortName", {str(QString::fromStdString(pdx.string()))})), CString(expected));
  }
  const QString noIndex = makeZip(path("noindex.pdx"), {{"a.odx-d", "<ODX/>"}});
  EXPECT_EQ(text(call(app(), u"GetPDXCatalogShortName", {str(noIndex)})), CString());
  // The working folders are gone.
  EXPECT_EQ(QDir(path("temp")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
  ::unsetenv("TEMP");
  // Skips at the very end, so the checks that do not need this archive have run by then.
  if (!std::filesystem::exists(pdx)) GTEST_SKIP() << "somersault.pdx is not in the test data";
}

TEST_F(Automation, AFailedConversionLeavesAnExistingTargetAsItWas) {
  startWithTemplate(true);
  kelmot::test::PromptScript script;
  // The XML breaks off inside a tag: the source is found and opened, and the conversion fails
  // while reading it.
  writeFile(path("conv/broken.odx-d"), "<ODX><DIAG-LAYER-CONTAINER");
  writeFile(path("conv/broken.qyx"), "the old target");
  EXPECT_FALSE(isTrue(call(app(), u"ConvertToQYX", {str(path("conv/broken.odx-d")), COleVariant(), COleVariant()})));
  QFile old(path("conv/broken.qyx"));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("the old target"));
  EXPECT_FALSE(isTrue(call(app(), u"ConvertToQYX", {str(path("conv/missing.odx")), COleVariant(), COleVariant()})));
  EXPECT_FALSE(QFileInfo::exists(path("conv/missing.qyx")));
  EXPECT_FALSE(isTrue(call(app(), u"ConvertToQYX", {str(u""), COleVariant(), COleVariant()})));
  // Just the broken source and its old target remain, so no failed conversion has left a partial
  // or temporary file.
  EXPECT_EQ(QDir(path("conv")).entryList(QDir::Files).size(), 2);
}

// A container file with one base variant, for the conversions.
const char kEngineOdx[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ODX MODEL-VERSION=\"2.2.0\"><DIAG-LAYER-CONTAINER ID=\"ENG\">"
    "<SHORT-NAME>ENG</SHORT-NAME><BASE-VARIANTS><BASE-VARIANT ID=\"ENG_BV\"><SHORT-NAME>ENG_BV</SHORT-NAME>"
    "</BASE-VARIANT></BASE-VARIANTS></DIAG-LAYER-CONTAINER></ODX>\n";

// The short names of a database file's containers; "unreadable" when it does not open.
std::vector<std::string> containersOfFile(const QString& file) {
  ODB* db = openKelmotDb(file.toStdU16String().c_str(), true);
  if (!db) return {"unreadable"};
  std::vector<std::string> names;
  {
    // The inner block ends the root handle's life before the database it points into is released.
    OmxKelmotDbPtr root = db->getRoot();
    for (uint32_t i = 0; i < root->getDiagLayerContainersCount(); ++i)
      names.push_back(orvadb::toUtf8(root->getDiagLayerContainers(i)->getShortName()));
  }
  db->release();
  return names;
}

TEST_F(Automation, ConvertToQYXImportsChecksAndSavesTheExportDatabaseAndClosesIt) {
  startWithTemplate(true);
  kelmot::test::PromptScript script;  // nothing may be asked
  writeFile(path("conv/Engine.odx-d"), kEngineOdx);
  // Name and folder by default: the source's title beside it.
  EXPECT_TRUE(isTrue(call(app(), u"ConvertToQYX", {str(path("conv/Engine.odx-d")), COleVariant(), COleVariant()})));
  EXPECT_FALSE(isTrue(call(app(), u"HasActiveDocument")));
  EXPECT_EQ(containersOfFile(path("conv/Engine.qyx")), std::vector<std::string>{"ENG"});
  ODB* written = openKelmotDb(path("conv/Engine.qyx").toStdU16String().c_str(), true);
  ASSERT_TRUE(written);
  // The state is read from the written file, so a check made after the save would not show here.
  EXPECT_NE(OmxKelmotDbPtr(written->getRoot())->getConsistencyState(), -1) << "the check ran before the save";
  written->release();
  // A given name and a folder without its separator: the file lands beside the folder, its name
  // led by the folder's own.
  QDir().mkpath(path("conv/out"));
  EXPECT_TRUE(isTrue(call(app(), u"ConvertToQYX", {str(path("conv/Engine.odx-d")), str(u"Named"), str(path("conv/out"))})));
  EXPECT_EQ(containersOfFile(path("conv/outNamed.qyx")), std::vector<std::string>{"ENG"});
  // An existing target is replaced, and nothing of it is left aside.
  writeFile(path("conv/Engine.qyx"), "the old target");
  EXPECT_TRUE(isTrue(call(app(), u"ConvertToQYX", {str(path("conv/Engine.odx-d")), COleVariant(), COleVariant()})));
  EXPECT_EQ(containersOfFile(path("conv/Engine.qyx")), std::vector<std::string>{"ENG"});
  // The whole list is compared, so a backup or temporary file would fail it. The folder "out" is
  // not listed because the filter takes files alone.
  EXPECT_EQ(QDir(path("conv")).entryList(QDir::Files), (QStringList{"Engine.odx-d", "Engine.qyx", "outNamed.qyx"}));
}

TEST_F(Automation, ExportQYXWritesTheNamedContainerOfTheActiveDocument) {
  startWithTemplate(true);
  kelmot::test::PromptScript script;
  QDir().mkpath(path("out"));
  // The same arguments succeed below once a database is open, so the refusal here is due to the
  // missing document.
  EXPECT_FALSE(isTrue(call(app(), u"ExportQYX", {str(u"C"), str(u"c.qyx"), str(path("out"))}))) << "no active document";
  const QString db = makeDatabase("Data/good.qyd");
  ASSERT_TRUE(isTrue(call(app(), u"Open", {str(db), flag(false)})));
  EXPECT_TRUE(isTrue(call(app(), u"ExportQYX", {str(u"C"), str(u"c.qyx"), str(path("out"))})));
  EXPECT_EQ(containersOfFile(path("out/c.qyx")), std::vector<std::string>{"C"});
  // Without a folder: the folder of the database file.
  EXPECT_TRUE(isTrue(call(app(), u"ExportQYX", {str(u"C"), str(u"beside.qyx"), COleVariant()})));
  EXPECT_EQ(containersOfFile(path("Data/beside.qyx")), std::vector<std::string>{"C"});
  // A folder that does not exist and a name no container has: FALSE, and no file.
  EXPECT_FALSE(isTrue(call(app(), u"ExportQYX", {str(u"C"), str(u"d.qyx"), str(path("missing"))})));
  // The export must not make the folder it was given.
  EXPECT_FALSE(QFileInfo::exists(path("missing")));
  EXPECT_FALSE(isTrue(call(app(), u"ExportQYX", {str(u"NoSuch"), str(u"e.qyx"), str(path("out"))})));
  EXPECT_EQ(QDir(path("out")).entryList(QDir::Files), QStringList{"c.qyx"});
  // The document itself is untouched.
  EXPECT_EQ(active()->getDbManager()->getDatabaseRoot()->getDiagLayerContainersCount(), 1u);
  // Exporting reads from the open database, so it must not leave it marked as changed, which could
  // lead to a needless save on closing.
  EXPECT_FALSE(active()->getDbManager()->getDatabase()->isModified());
}

TEST_F(Automation, CreateDatabaseWithProjectMakesTheProjectOpensItAndStaysInProjectMode) {
  QDir().mkpath(path("projects"));
  ::setenv("BRAMKIT_PROJECT_PATH", path("projects").toUtf8().constData(), 1);
  startWithTemplate(true);
  // Project mode is off at the start, so finding it on below shows that the command turned it on.
  setForceProject(0);
  kelmot::test::PromptScript script;
  EXPECT_FALSE(isTrue(call(app(), u"CreateDatabaseWithProject", {str(u"")})));
  EXPECT_TRUE(isTrue(call(app(), u"CreateDatabaseWithProject", {str(u"Brake")})));
  EXPECT_TRUE(isTrue(call(app(), u"GetForceUseJQVProjects")));
  ASSERT_NE(active(), nullptr);
  // The one name "Brake" gives both the project's folder and the database file in its "db" folder.
  EXPECT_EQ(active()->GetPathName(), CString(path("projects/Brake/db/Brake.qyd").toStdU16String()));
  EXPECT_TRUE(QFileInfo::exists(path("projects/Brake/JqvProject.xprj")));
  ::unsetenv("BRAMKIT_PROJECT_PATH");
}

TEST_F(Automation, TheApplicationKnowsItsLiveObjectUntilItGoes) {
  startWithTemplate(false);
  EXPECT_EQ(app_->m_appProxy, proxy_);
  EXPECT_EQ(text(call(app(), u"GetAppPath")), CString(path("install").toStdU16String()));
  // GetIDispatch(FALSE) adds no reference, so this Release drops the one the fixture held. It is
  // the last one, and the object goes with it.
  proxy_->GetIDispatch(FALSE)->Release();
  // Cleared at once, so that nothing later in the fixture uses the pointer to the object that has
  // gone.
  proxy_ = nullptr;
  EXPECT_EQ(app_->m_appProxy, nullptr);
  // The class factory makes this class.
  EXPECT_EQ(kelmot::early::appClassFactory().m_pRuntimeClass, RUNTIME_CLASS(CKelmotODXAppProxy));
}

}  // namespace
}  // namespace shelltest
