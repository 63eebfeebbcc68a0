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
  EXPECT_TRUE(isTrue(call(app(), u"GetForceUseJQVProjects")));
  HRESULT hr = S_OK;
  call(app(), u"SetForceUseJQVProjects", {str(u"not a number")}, DISPATCH_METHOD, &hr);
  EXPECT_EQ(hr, DISP_E_TYPEMISMATCH);
  call(app(), u"Open", {}, DISPATCH_METHOD, &hr);
  EXPECT_EQ(hr, DISP_E_BADPARAMCOUNT);
  EXPECT_TRUE(isTrue(call(app(), u"GetForceUseJQVProjects")));
  call(app(), u"SetForceUseJQVProjects", {flag(false)});
  EXPECT_EQ(getForceProject(), 0);
}

TEST_F(Automation, OpenNeverCreatesADatabaseAndTakesOneThatIsOpenAlready) {
  startWithTemplate(true);
  const QString good = makeDatabase("Data/good.qyd");
  writeFile(path("Data/damaged.qyd"), "this is no database");
  kelmot::test::PromptScript script;  // nothing may be asked
  EXPECT_FALSE(isTrue(call(app(), u"Open", {str(path("Data/missing.qyd")), flag(false)})));
  EXPECT_FALSE(QFileInfo::exists(path("Data/missing.qyd")));
  EXPECT_FALSE(isTrue(call(app(), u"Open", {str(path("Data")), flag(false)})));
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
  ASSERT_EQ(doc.vt, VT_DISPATCH);
  EXPECT_EQ(doc.pdispVal, AfxGetIDispatch(active(), FALSE));
  EXPECT_EQ(text(call(doc.pdispVal, u"GetFilePathOfDatabase")), CString(good.toStdU16String()));
  doc.Clear();
  call(app(), u"CloseActiveDocument", {flag(false)});
  EXPECT_EQ(active(), nullptr);
  // Nothing, as a script sees it.
  const COleVariant none = call(app(), u"ActiveDocument", {}, DISPATCH_PROPERTYGET);
  EXPECT_TRUE(none.vt == VT_DISPATCH && !none.pdispVal);
}

TEST_F(Automation, CloseActiveDocumentWithSaveWritesTheChange) {
  startWithTemplate(true);
  const QString good = makeDatabase("Data/good.qyd");
  ASSERT_TRUE(isTrue(call(app(), u"Open", {str(good), flag(false)})));
  ODB* db = active()->getDbManager()->getDatabase();
  db->getRoot()->appendDiagLayerContainers()->setShortName(u"Added");
  db->commit(true);
  call(app(), u"CloseActiveDocument", {flag(true)});
  EXPECT_EQ(active(), nullptr);
  ODB* again = openKelmotDb(good.toStdU16String().c_str(), true);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->getRoot()->getDiagLayerContainersCount(), 2u);
  again->release();
}

TEST_F(Automation, QuitWhileHiddenSavesEveryChangedDatabaseWithoutAsking) {
  startWithTemplate(true);
  const QString a = makeDatabase("Data/a.qyd");
  ASSERT_TRUE(isTrue(call(app(), u"Open", {str(a), flag(false)})));
  ODB* db = active()->getDbManager()->getDatabase();
  db->getRoot()->appendDiagLayerContainers()->setShortName(u"Changed");
  db->commit(true);
  kelmot::test::PromptScript script;  // no question
  call(app(), u"Quit");
  kelmot::test::pump(50);
  ODB* again = openKelmotDb(a.toStdU16String().c_str(), true);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->getRoot()->getDiagLayerContainersCount(), 2u);
  again->release();
}

TEST_F(Automation, TheStopWatchWritesToInfoWhenNobodyCanSeeABox) {
  startWithTemplate(true);
  kelmot::test::PromptScript script;
  call(app(), u"StartStopWatch");
  call(app(), u"StopStopWatch");
  COutputView* out = frame()->outputBar().getView();
  ASSERT_NE(out, nullptr);
  out->flush();
  ASSERT_GE(out->getLineCount(kOutputInfo), 1);
  const CString line = out->getLineText(kOutputInfo, out->getLineCount(kOutputInfo) - 1);
  EXPECT_TRUE(line.Find(u"Used Time: ") == 0 && line.Find(u" seconds") > 0) << kelmot::test::utf8(line);
  // Shown, it is a box.
  app_->m_nCmdShow = SW_SHOW;
  script.messageBox(u"Used Time: ");
  call(app(), u"StopStopWatch");
}

TEST_F(Automation, SetCheckStateValueChangesTheFirstRuleWithTheId) {
  startWithTemplate(false);
  DatabaseCheckConfig* config = getCheckerConfiguration();
  ASSERT_GT(config->getRuleCount(), 0u);
  CheckerRuleConfig* rule = config->getRule(0);
  const int before = rule->getCurrentSeverity();
  const int other = before == rule->getMaximumSeverity() ? rule->getMinimumSeverity() : rule->getMaximumSeverity();
  EXPECT_TRUE(isTrue(call(app(), u"SetCheckStateValue", {COleVariant(int32_t(rule->getId())), COleVariant(int32_t(0)),
                                                          COleVariant(int32_t(0)), COleVariant(int32_t(other))})));
  EXPECT_EQ(rule->getCurrentSeverity(), other);
  EXPECT_FALSE(isTrue(call(app(), u"SetCheckStateValue", {COleVariant(int32_t(0x7FFFFFF0)), COleVariant(int32_t(0)),
                                                           COleVariant(int32_t(0)), COleVariant(int32_t(1))})));
  rule->setCurrentSeverity(before);
}

// An archive with entries stored under the names given.
QString makeZip(const QString& file, const std::vector<std::pair<std::string, std::string>>& entries) {
  int code = 0;
  zip_t* z = zip_open(file.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  EXPECT_NE(z, nullptr);
  for (const auto& [name, bytes] : entries)
    zip_file_add(z, name.c_str(), zip_source_buffer(z, bytes.data(), bytes.size(), 0), ZIP_FL_ENC_UTF_8);
  EXPECT_EQ(zip_close(z), 0);
  return file;
}

int filesBelow(const QString& dir) {
  int n = 0;
  for (QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next()) ++n;
  return n;
}

TEST_F(Automation, UnzipFileWritesNothingOutsideItsFolder) {
  startWithTemplate(false);
  const QString out = path("out/inner");
  QDir().mkpath(out);
  EXPECT_TRUE(isTrue(call(app(), u"UnzipFile", {str(makeZip(path("ok.zip"), {{"a.txt", "a"}, {"sub/b.txt", "b"}})), str(out)})));
  EXPECT_TRUE(QFileInfo::exists(out + "/sub/b.txt"));
  QDir(out).removeRecursively();
  struct Case {
    const char* entry;
  } refused[] = {{"../x"}, {"/abs/x"}, {"C:\\x"}};
  for (const Case& c : refused) {
    const QString zip = makeZip(path("bad.zip"), {{"first.txt", "1"}, {c.entry, "evil"}});
    EXPECT_FALSE(isTrue(call(app(), u"UnzipFile", {str(zip), str(out)}))) << c.entry;
    EXPECT_FALSE(QFileInfo::exists(path("out/x"))) << c.entry;
    EXPECT_FALSE(QFileInfo::exists("/abs/x"));
    EXPECT_EQ(filesBelow(path("out")), 1) << c.entry;  // first.txt only
    QDir(out).removeRecursively();
  }
  // Beyond the PDX reader's bound.
  const uint64_t limit = odx::getPdxExtractLimit();
  odx::setPdxExtractLimit(1000);
  EXPECT_FALSE(isTrue(call(app(), u"UnzipFile", {str(makeZip(path("big.zip"), {{"big.bin", std::string(5000, 'x')}})), str(out)})));
  odx::setPdxExtractLimit(limit);
  EXPECT_EQ(filesBelow(path("out")), 0);
  writeFile(path("garbage.zip"), "no archive");
  EXPECT_FALSE(isTrue(call(app(), u"UnzipFile", {str(path("garbage.zip")), str(out)})));
  EXPECT_FALSE(isTrue(call(app(), u"UnzipFile", {str(path("missing.zip")), str(out)})));
}

TEST_F(Automation, GetPDXCatalogShortNameReadsTheIndexAndRemovesItsFolder) {
  startWithTemplate(false);
  ::setenv("TEMP", path("temp").toUtf8().constData(), 1);
  QDir().mkpath(path("temp"));
  const COleVariant none = call(app(), u"GetPDXCatalogShortName", {str(u"")});
  EXPECT_TRUE(none.vt == VT_BSTR && !none.bstrVal);
  const std::filesystem::path pdx = kelmot::test::testdataDir() / "odxtools" / "somersault.pdx";
  if (std::filesystem::exists(pdx)) {
    const MString expected = getPDXCatalogShortName(CString::FromUtf8(pdx.string()).GetString());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(text(call(app(), u"GetPDXCatalogShortName", {str(QString::fromStdString(pdx.string()))})), CString(expected));
  }
  const QString noIndex = makeZip(path("noindex.pdx"), {{"a.odx-d", "<ODX/>"}});
  EXPECT_EQ(text(call(app(), u"GetPDXCatalogShortName", {str(noIndex)})), CString());
  // The working folders are gone.
  EXPECT_EQ(QDir(path("temp")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
  ::unsetenv("TEMP");
  if (!std::filesystem::exists(pdx)) GTEST_SKIP() << "somersault.pdx is not in the test data";
}

TEST_F(Automation, AFailedConversionLeavesAnExistingTargetAsItWas) {
  startWithTemplate(true);
  kelmot::test::PromptScript script;
  writeFile(path("conv/broken.odx-d"), "<ODX><DIAG-LAYER-CONTAINER");
  writeFile(path("conv/broken.qyx"), "the old target");
  EXPECT_FALSE(isTrue(call(app(), u"ConvertToQYX", {str(path("conv/broken.odx-d")), COleVariant(), COleVariant()})));
  QFile old(path("conv/broken.qyx"));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("the old target"));
  EXPECT_FALSE(isTrue(call(app(), u"ConvertToQYX", {str(path("conv/missing.odx")), COleVariant(), COleVariant()})));
  EXPECT_FALSE(QFileInfo::exists(path("conv/missing.qyx")));
  EXPECT_FALSE(isTrue(call(app(), u"ConvertToQYX", {str(u""), COleVariant(), COleVariant()})));
  EXPECT_EQ(QDir(path("conv")).entryList(QDir::Files).size(), 2);
}

TEST_F(Automation, TheApplicationKnowsItsLiveObjectUntilItGoes) {
  startWithTemplate(false);
  EXPECT_EQ(app_->m_appProxy, proxy_);
  EXPECT_EQ(text(call(app(), u"GetAppPath")), CString(path("install").toStdU16String()));
  proxy_->GetIDispatch(FALSE)->Release();
  proxy_ = nullptr;
  EXPECT_EQ(app_->m_appProxy, nullptr);
  // The class factory makes this class.
  EXPECT_EQ(kelmot::early::appClassFactory().m_pRuntimeClass, RUNTIME_CLASS(CKelmotODXAppProxy));
}

}  // namespace
}  // namespace shelltest
