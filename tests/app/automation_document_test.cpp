// The document's automation members over small databases and real ODX files, the type library
// against the dispatch maps, the wizards' object-macro callback and macros that edit a database.
#include "tests/app/automation_fixture.h"

#include <QDirIterator>

#include "appconfig/AutomationIds.h"
#include "app/MacroHost.h"
#include "hub/OutputView.h"
#include "platform/orvadb/meta.h"
#include "platform/ole/typelib.h"
#include "platform/pellacor/WizardScripts.h"
#include "tests/support/interpretation_odx.h"

namespace shelltest {
namespace {

// Tests that read these real files skip themselves when the folder is absent, so a checkout
// without the data still passes.
const std::filesystem::path kDoip = kelmot::test::testdataDir() / "eclipse-opensovd-classic-diagnostic-adapter";

// Each test calls openDatabase() first, because doc(), db() and root() all build on the document
// it opens. Members are called through doc() as a client would call them, while db() and root()
// look at the same database directly to check what the call did.
class DocumentMembers : public Automation {
 protected:
  // Holds the reference to the document's automation object. It outlives the document itself,
  // which lets tests call members after the document was closed.
  COleVariant docVariant_;

  void TearDown() override {
    // The reference has to go before the base class releases the application object and ends the
    // shell. Left to the destructor, it would be released only after both are gone.
    docVariant_ = COleVariant();
    Automation::TearDown();
  }
  // Starts the shell and opens a fresh database with one container "C" as the active document.
  void openDatabase(bool hidden = false) {
    startWithTemplate(hidden);
    const char* name = "Data/doc.qyd";
    file_ = makeDatabase(name);
    ASSERT_TRUE(isTrue(call(app(), u"Open", {str(file_), flag(false)})));
    docVariant_ = call(app(), u"ActiveDocument", {}, DISPATCH_PROPERTYGET);
    ASSERT_EQ(docVariant_.vt, VT_DISPATCH);
  }
  // A borrowed pointer: docVariant_ keeps the reference, so callers must not release it.
  IDispatch* doc() const { return docVariant_.pdispVal; }
  // Looks up the active document on every call, so this and root() work only while a document is
  // open. Tests that close the document reopen file_ to look at its data.
  ODB* db() const { return active()->getDbManager()->getDatabase(); }
  OmxKelmotDbPtr root() const { return db()->getRoot(); }
  // The real DoIP files: two protocol layers, their COMPARAM-SPEC and its subsets.
  bool importDoip() {
    if (!std::filesystem::exists(kDoip)) return false;
    // The three patterns travel as one string separated by semicolons. The wildcard "*.odx-c*"
    // takes both the .odx-c file and the .odx-cs subsets, so the protocol layers and what they
    // refer to arrive in one import.
    const QString pattern = QString::fromStdString((kDoip / "*.odx-c*").string()) + ";" +
                            QString::fromStdString((kDoip / "UDS_Ethernet_DoIP.odx-d").string()) + ";" +
                            QString::fromStdString((kDoip / "DMC_DoIP.odx-d").string());
    const COleVariant result = call(doc(), u"ImportODX", {str(pattern)});
    // Codes up to 1 count as imported. A failed import gives a higher one, such as the 2 and 6
    // expected for missing files further down.
    return result.vt == VT_I4 && result.lVal <= 1;
  }
  // Resolves the list by name through the owner's class description, so one helper serves the
  // root's lists and a container's alike. The result is null when no item has the name.
  static ODBObject* find(ODBObject* owner, const char* list, const char16_t* name) {
    return orvadb::findItem(owner, owner->getClassMeta()->member(list), name);
  }
  static const orvadb::MemberMeta* member(ODBObject* o, const char* name) { return o->getClassMeta()->member(name); }
  // Full path of the database file, kept so that a test can open it again from disk after closing
  // the document.
  QString file_;
};

// A macro and not a function, because GTEST_SKIP and ASSERT_TRUE return from the function they
// stand in, which has to be the test itself. It expands to two statements, so it cannot be the
// body of an if without braces. openDatabase() must run before it, since the import goes through
// doc().
#define SKIP_WITHOUT_TESTDATA()                                                                 \
  if (!std::filesystem::exists(kDoip)) GTEST_SKIP() << "test data missing: " << kDoip.string(); \
  ASSERT_TRUE(importDoip())

// ---------------------------------------------------------------- type library and dispatch map

TEST_F(DocumentMembers, EveryMemberOfTheTypeLibraryReachesItsHandlerWithItsIdAndArgumentKinds) {
  // Hidden, as for a client: the export members' refusals show no box.
  openDatabase(true);
  // The table has 36 entries and the loop below counts 32 methods, which leaves four for the
  // properties. A new method changes both numbers, a new property only this one.
  expectNamesReachIds(doc(), DocumentDispatch::dispatchTable(), 36);
  // Must stay alive for the whole test, because the document pointer below points into it. The
  // file read here was written by the fixture's SetUp.
  std::shared_ptr<ole::TypeLibDesc> lib;
  ASSERT_EQ(ole::readTypeLib((path("install").toStdU16String() + u"/Kelmot.tlb"), lib), S_OK);
  ASSERT_EQ(lib->major, 8);
  const ole::TypeDesc* document = nullptr;
  // The type is picked by its GUID, so the order or naming of types in the library does not
  // matter.
  for (const auto& type : lib->types)
    if (type->guid == kelmot::automation::kDocumentDispatchId) document = type.get();
  ASSERT_TRUE(document);
  // The type library lists what the map holds: a property as its get (and put), a method once.
  size_t methods = 0;
  for (const ole::FuncInfo& f : document->funcs) {
    const ole::DispMember* m = DocumentDispatch::dispatchTable().find(f.name);
    ASSERT_TRUE(m) << kelmot::test::utf8(CString(f.name));
    EXPECT_EQ(f.id, m->id) << kelmot::test::utf8(CString(f.name));
    // Property accessors stop here, after the check of their id. Argument kinds and the count are
    // compared for methods alone.
    if (f.kind != INVOKE_FUNC) continue;
    ++methods;
    EXPECT_EQ(f.paramTypes, m->paramTypes) << kelmot::test::utf8(CString(f.name));
  }
  EXPECT_EQ(methods, 32u);
  // Each method called by its id with empty arguments of its kinds reaches its handler; Close last.
  for (const ole::FuncInfo& f : document->funcs) {
    // Close would take the document away from the methods that follow in the list, so it is called
    // on its own at the end.
    if (f.kind != INVOKE_FUNC || f.name == u"Close") continue;
    std::vector<COleVariant> args;
    for (VARTYPE vt : f.paramTypes) {
      COleVariant a;
      // Strings and booleans are built directly. Other kinds are converted from an empty variant,
      // which gives a zero of that kind: VT_I4 becomes 0, for example.
      if (vt == VT_BSTR) a = str(u"");
      else if (vt == VT_BOOL) a = flag(false);
      else ASSERT_EQ(VariantChangeType(&a, &a, 0, vt), S_OK) << kelmot::test::utf8(CString(f.name));
      args.push_back(a);
    }
    COleVariant result;
    // S_OK shows that the call got through with the right argument kinds, not that the member did
    // its work. An export refused for its empty folder still returns S_OK and reports 0 as its
    // result.
    EXPECT_EQ(ole::invokeById(doc(), f.id, DISPATCH_METHOD, args, &result), S_OK) << kelmot::test::utf8(CString(f.name));
    if (f.result != VT_EMPTY) EXPECT_EQ(result.vt, f.result) << kelmot::test::utf8(CString(f.name));
  }
  // Read-only properties refuse a value; a wrong argument kind is a type mismatch.
  for (const char16_t* name : {u"Selection", u"Consistency"})
    EXPECT_TRUE(FAILED(ole::invokeByName(doc(), name, DISPATCH_PROPERTYPUT, {COleVariant(int32_t(1))})));
  HRESULT hr = S_OK;
  // Passing &hr makes call() hand back the error code; without it, call() would record the failure
  // as a failed expectation.
  call(doc(), u"ClearOutputTab", {str(u"no number")}, DISPATCH_METHOD, &hr);
  EXPECT_EQ(hr, DISP_E_TYPEMISMATCH);
  call(doc(), u"Close");
  EXPECT_EQ(active(), nullptr);
}

// ---------------------------------------------------------------- members, one table

TEST_F(DocumentMembers, ExportsWriteTheCheckedContainerOrLayerAndReportByTheirResult) {
  openDatabase();
  SKIP_WITHOUT_TESTDATA();
  const QString out = path("out");
  QDir().mkpath(out);
  struct Case {
    const char16_t* member;
    std::vector<QString> args;
    int32_t result;
    const char* writtenFile;  // relative to out, null: nothing written
    const char* holds;
  };
  // ExportODXCategory gets a folder and forms the file name itself, with the extension that fits
  // the container: .odx-d for layers, .odx-c for a COMPARAM-SPEC. ExportDiagLayer gets the
  // complete file name. An unknown name or an empty destination gives 0 for both.
  const Case cases[] = {
      {u"ExportODXCategory", {out, "UDS_Ethernet_DoIP"}, 1, "UDS_Ethernet_DoIP.odx-d", "PROTO.UDS_Ethernet_DoIP"},
      {u"ExportODXCategory", {out, "ISO_14229_5_on_ISO_13400_2"}, 1, "ISO_14229_5_on_ISO_13400_2.odx-c",
       "PROT_STACK.ISO_14229_5_on_ISO_13400_2"},
      {u"ExportODXCategory", {out, "NoSuchContainer"}, 0, nullptr, nullptr},
      {u"ExportODXCategory", {"", "UDS_Ethernet_DoIP"}, 0, nullptr, nullptr},
      {u"ExportDiagLayer", {out + "/layer.odx-d", "DMC_DoIP"}, 1, "layer.odx-d", "PROTO.DMC_DoIP"},
      {u"ExportDiagLayer", {out + "/none.odx-d", "NoSuchLayer"}, 0, nullptr, nullptr},
      {u"ExportDiagLayer", {"", "DMC_DoIP"}, 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // Every case starts with an empty folder. Otherwise the file of an earlier case would still be
    // listed and the checks for exactly one file, or none, would fail.
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    std::vector<COleVariant> args;
    for (const QString& a : c.args) args.push_back(str(a));
    const COleVariant result = call(doc(), c.member, args);
    const std::string what = kelmot::test::utf8(CString(c.member)) + " " + c.args.back().toStdString();
    ASSERT_EQ(result.vt, VT_I4) << what;
    EXPECT_EQ(result.lVal, c.result) << what;
    const QStringList written = QDir(out).entryList(QDir::Files);
    if (!c.writtenFile) {
      EXPECT_TRUE(written.isEmpty()) << what;
      continue;
    }
    ASSERT_EQ(written, QStringList{c.writtenFile}) << what;
    // The file reads back into a database of its own with the element it was written for.
    QFile f(out + "/" + c.writtenFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains(c.holds)) << what;
    ODB* back = createKelmotDb(nullptr);
    ImportSettings settings(nullptr);
    EXPECT_TRUE(importODXToDatabase(back, {(out + "/" + c.writtenFile).toStdU16String()}, nullptr, settings, nullptr, false))
        << what;
    // The text in holds is used twice: as bytes that must occur in the written file and as the ODX
    // id that must be found after reading it back. The first alone would not show that the file
    // can be imported.
    EXPECT_NE(orvadb::findByOdxId(back, QString::fromLatin1(c.holds).toStdU16String()), nullptr) << what;
    back->release();
  }
}

TEST_F(DocumentMembers, BulkEditsRemoveSpecialDataAndDescriptionsOfTheListedClassesAsOneStep) {
  openDatabase();
  ODBObject* container = root()->getDiagLayerContainers(0).get();
  ODBObject* variant = root()->getDiagLayerContainers(0)->appendBaseVariants().get();
  variant->setShortName(u"BV");
  // Fills both text members, Content and Ti, because the test expects RemoveDescriptions to empty
  // the two of them.
  auto withDescription = [](ODBObject* o, const char16_t* text) {
    ODBObjectPtr d = orvadb::createObject(o, member(o, "Description"), orvadb::classByName("Description")->id);
    orvadb::setText(d.get(), member(d.get(), "Content"), text);
    orvadb::setText(d.get(), member(d.get(), "Ti"), u"ti");
  };
  withDescription(variant, u"<p>variant</p>");
  auto sdg = [](ODBObject* o) { orvadb::createObject(o, member(o, "Sdgs"), orvadb::classByName("Sdg")->id); };
  ODBObjectPtr service = orvadb::createObject(variant, member(variant, "DiagComms"), orvadb::classByName("DiagService")->id);
  service->setShortName(u"S");
  // Two entries, so that removing only the first would be noticed.
  sdg(service.get());
  sdg(service.get());
  sdg(container);  // a container is not among the classes whose special data go
  // Closes the preparation as a step of its own. The count taken next is then the baseline, and
  // the Undo below cannot reach back into the preparation.
  db()->commit(true);
  const uint32_t steps = db()->getUndoCount();

  call(doc(), u"RemoveSDs");
  EXPECT_EQ(orvadb::getItemCount(service.get(), member(service.get(), "Sdgs")), 0u);
  EXPECT_EQ(orvadb::getItemCount(container, member(container, "Sdgs")), 1u);
  call(doc(), u"RemoveDescriptions");
  // RemoveDescriptions empties the texts but leaves the Description object in place. That is why d
  // is found here and can be read again after the Undo.
  ODBObject* d = orvadb::getChildObject(variant, member(variant, "Description"));
  ASSERT_TRUE(d);
  EXPECT_EQ(orvadb::getText(d, member(d, "Content")), u"");
  EXPECT_EQ(orvadb::getText(d, member(d, "Ti")), u"");
  EXPECT_EQ(db()->getUndoCount(), steps + 2);
  // Each is one step to take back.
  call(doc(), u"Undo");
  EXPECT_EQ(orvadb::getText(d, member(d, "Content")), u"<p>variant</p>");
  // Undo took back the descriptions only. The special data stay removed, which shows that the two
  // calls were not joined into one step.
  EXPECT_EQ(orvadb::getItemCount(service.get(), member(service.get(), "Sdgs")), 0u);
}

TEST_F(DocumentMembers, ImportReferencedFilesCopiesOnlyWhatStaysInsideBothFolders) {
  openDatabase();
  ODBObject* variant = root()->getDiagLayerContainers(0)->appendBaseVariants().get();
  variant->setShortName(u"BV");
  ODBObjectPtr job = orvadb::createObject(variant, member(variant, "DiagComms"), orvadb::classByName("SingleEcuJob")->id);
  job->setShortName(u"J");
  // One name stays inside the folder, one climbs out of it and one is absolute.
  for (const char16_t* file : {u"a.bin", u"../a.bin", u"/abs/a.bin"}) {
    ODBObjectPtr code = orvadb::createObject(job.get(), member(job.get(), "ProgCodes"), orvadb::classByName("ProgCode")->id);
    orvadb::setText(code.get(), member(code.get(), "CodeFile"), file);
  }
  db()->commit(true);
  writeFile(path("src/a.bin"), "inside");
  // Gives "../a.bin" an existing file when seen from src, so its warning is not simply due to a
  // missing source.
  writeFile(path("a.bin"), "beside the source folder");
  // FALSE although a.bin is copied: one refused entry is enough to make the whole result false.
  EXPECT_FALSE(isTrue(call(doc(), u"ImportReferencedFiles", {str(path("src"))})));
  // The copy goes to the folder of the database file, which is Data because the file is
  // Data/doc.qyd.
  QFile copied(path("Data/a.bin"));
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), QByteArray("inside"));
  // Nothing lands beside the database's folder or at the absolute name.
  QFile above(path("a.bin"));
  ASSERT_TRUE(above.open(QIODevice::ReadOnly));
  EXPECT_EQ(above.readAll(), QByteArray("beside the source folder"));
  EXPECT_FALSE(QFile::exists("/abs/a.bin"));
  const CString import = channel(kOutputImport);
  EXPECT_NE(import.Find(u"Warning: the referenced file \"../a.bin\""), -1) << kelmot::test::utf8(import);
  EXPECT_NE(import.Find(u"Warning: the referenced file \"/abs/a.bin\""), -1) << kelmot::test::utf8(import);
  // Every entry inside, every copy done: TRUE.
  for (uint32_t i = orvadb::getItemCount(job.get(), member(job.get(), "ProgCodes")); i-- > 1;)
    orvadb::removeObject(orvadb::getItem(job.get(), member(job.get(), "ProgCodes"), i));
  // With three entries the loop removes index 2 and then index 1, going backwards so that the
  // remaining indexes stay valid. Only a.bin at index 0 is left.
  db()->commit(true);
  EXPECT_TRUE(isTrue(call(doc(), u"ImportReferencedFiles", {str(path("src"))})));
  EXPECT_FALSE(isTrue(call(doc(), u"ImportReferencedFiles", {str(path("nowhere"))})));
}

// A client's import of a path that names no file fails with a code and says why, a package as an
// ODX file; the database stays as it was.
TEST_F(DocumentMembers, AnImportOfAFileThatIsNotThereFailsWithACodeAndSaysWhy) {
  openDatabase(true);
  const uint32_t before = root()->getDiagLayerContainersCount();
  const QString package = path("Nowhere.pdx");
  COleVariant result = call(doc(), u"ImportPDX", {str(package), flag(false)});
  ASSERT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 2);
  std::string import = kelmot::test::utf8(channel(kOutputImport));
  EXPECT_NE(import.find("Error: " + package.toStdString() + ": the file does not exist or cannot be read"), std::string::npos)
      << import;
  const QString odx = path("Nowhere.odx");
  // The list import takes no file name of its own; it works on what AddODXFileToList collected
  // before.
  call(doc(), u"AddODXFileToList", {str(odx)});
  result = call(doc(), u"ImportODXFileList", {flag(false)});
  ASSERT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 6);
  import = kelmot::test::utf8(channel(kOutputImport));
  EXPECT_NE(import.find("Error: " + odx.toStdString() + "(0): the file does not exist or cannot be read"), std::string::npos)
      << import;
  EXPECT_EQ(root()->getDiagLayerContainersCount(), before);
}

TEST_F(DocumentMembers, ExchangeComparamSpecImportsTheTemplateAndMovesTheProtocolsOver) {
  openDatabase();
  SKIP_WITHOUT_TESTDATA();
  const QString templates = path("templates/odx");
  // The call under test names only a protocol and a parameter set, so the member has to find these
  // template files by itself. They hold just enough for an import.
  writeFile(templates + "/DiagCanComparamSpec.odx-c",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ODX MODEL-VERSION=\"2.2.0\">"
            "<COMPARAM-SPEC ID=\"CS.DiagCan\"><SHORT-NAME>DiagCanComparamSpec</SHORT-NAME><PROT-STACKS>"
            "<PROT-STACK ID=\"PS.DiagCan\"><SHORT-NAME>DiagCan</SHORT-NAME><PDU-PROTOCOL-TYPE>ISO_15765_3</PDU-PROTOCOL-TYPE>"
            "<PHYSICAL-LINK-TYPE>ISO_11898_2_DWCAN</PHYSICAL-LINK-TYPE></PROT-STACK></PROT-STACKS></COMPARAM-SPEC></ODX>");
  writeFile(templates + "/ZQ_SA_MICROSEQUENCES.odx-d",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ODX MODEL-VERSION=\"2.2.0\">"
            "<DIAG-LAYER-CONTAINER ID=\"DLC.ZQ\"><SHORT-NAME>ZQ_SA_MICROSEQUENCES</SHORT-NAME></DIAG-LAYER-CONTAINER></ODX>");
  const uint32_t containers = root()->getDiagLayerContainersCount();
  // Protocol names are compared exactly; an unknown parameter set or protocol imports nothing.
  for (auto [protocol, comparams] : {std::pair{u"diagcan", u"ISO_14229_5_on_ISO_13400_2"}, {u"DIAGCAN", u"Unknown"},
                                {u"CAN", u"ISO_14229_5_on_ISO_13400_2"}}) {
    // The three pairs fail for different reasons: the protocol in the wrong letter case, an
    // unknown parameter set and an unknown protocol. The unchanged container count shows that the
    // template was not imported first and refused later.
    EXPECT_FALSE(isTrue(call(doc(), u"ExchangeComparamSpec", {str(protocol), str(comparams)})));
    EXPECT_EQ(root()->getDiagLayerContainersCount(), containers);
  }
  // The second argument names the parameter set to be replaced, which is gone afterwards.
  ASSERT_TRUE(isTrue(call(doc(), u"ExchangeComparamSpec", {str(u"DIAGCAN"), str(u"ISO_14229_5_on_ISO_13400_2")})));
  EXPECT_EQ(find(root().get(), "ComparamSpecs", u"ISO_14229_5_on_ISO_13400_2"), nullptr);
  ODBObject* comparams = find(root().get(), "ComparamSpecs", u"DiagCanComparamSpec");
  ASSERT_TRUE(comparams);
  EXPECT_TRUE(find(root().get(), "DiagLayerContainers", u"ZQ_SA_MICROSEQUENCES"));
  // In these files the container and its protocol share one short name, so the same string serves
  // both lookups.
  for (const char16_t* layer : {u"UDS_Ethernet_DoIP", u"DMC_DoIP"}) {
    ODBObject* container = find(root().get(), "DiagLayerContainers", layer);
    ASSERT_TRUE(container);
    ODBObject* protocol = find(container, "Protocols", layer);
    ASSERT_TRUE(protocol);
    ODBObjectPtr target(orvadb::getReference(protocol, member(protocol, "ComparamSpecRef"))->getTarget(), false);
    EXPECT_EQ(target.get(), comparams) << kelmot::test::utf8(CString(layer));
  }
  // A template that fails to import exchanges nothing.
  writeFile(templates + "/DiagCanComparamSpec.odx-c", "<ODX><broken");
  ODBObject* stays = find(root().get(), "ComparamSpecs", u"DiagCanComparamSpec");
  // The shell is not hidden in this test, so the failed import shows its message box. The script
  // has to be in place before the call to answer it.
  kelmot::test::PromptScript script;
  script.messageBox(u"Import failed! Previous state is restored!");
  EXPECT_FALSE(isTrue(call(doc(), u"ExchangeComparamSpec", {str(u"DIAGCAN"), str(u"DiagCanComparamSpec")})));
  // Compares the objects themselves and not just the names: the parameter set from before the
  // failed import must still be the same one.
  EXPECT_EQ(find(root().get(), "ComparamSpecs", u"DiagCanComparamSpec"), stays);
}

TEST_F(DocumentMembers, CreateTestDataLeavesAConsistentStateSavedWithoutAsking) {
  openDatabase();
  // Starts from a value other than 0, so that the 0 expected after CreateTestData must come from
  // the call.
  root()->setConsistencyState(3);
  db()->commit(true);
  EXPECT_EQ(call(doc(), u"Consistency", {}, DISPATCH_PROPERTYGET).lVal, 3);
  kelmot::test::PromptScript noQuestions;
  call(doc(), u"CreateTestData");
  EXPECT_EQ(call(doc(), u"Consistency", {}, DISPATCH_PROPERTYGET).lVal, 0);
  EXPECT_FALSE(active()->m_automationCall);
  EXPECT_FALSE(db()->isModified());
  call(app(), u"CloseActiveDocument", {flag(false)});
  // The test still holds the closed document, as a client may: it answers, it does not crash.
  HRESULT hr = S_OK;
  call(doc(), u"Save", {}, DISPATCH_METHOD, &hr);
  EXPECT_EQ(hr, RPC_E_DISCONNECTED);
  // Reads the state from disk, which proves that CreateTestData saved it and did not only change
  // the open database.
  ODB* again = openKelmotDb(file_.toStdU16String().c_str(), true);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->getRoot()->getConsistencyState(), 0);
  again->release();
}

TEST_F(DocumentMembers, TestInterpretationWithoutATestLocationWritesItsThreeLinesAndRefusesWhatIsNoPdu) {
  openDatabase();
  // Puts a line into the channel beforehand. The exact comparison below then also shows that the
  // call clears the channel before it writes.
  call(doc(), u"WriteOutputMessage", {str(u"old"), COleVariant(int16_t(kOutputInterpretation))});
  // The bytes may be given with or without spaces and in either letter case: "62f190" is written
  // back as "62 F1 90".
  call(doc(), u"TestInterpretation", {str(u"62f190"), str(u"22 F1 90")});
  EXPECT_EQ(call(doc(), u"OutputTab", {}, DISPATCH_PROPERTYGET).iVal, kOutputInterpretation);
  EXPECT_EQ(channel(kOutputInterpretation),
            CString(u"Testing Interpretation with\n62 F1 90 as ResponsePDU\n22 F1 90 as RequestPDU\n"));
  HRESULT hr = S_OK;
  // "zz" is not hexadecimal, so the call fails with an exception code for the client and the
  // document stays open.
  call(doc(), u"TestInterpretation", {str(u"zz"), str(u"")}, DISPATCH_METHOD, &hr);
  EXPECT_EQ(hr, DISP_E_EXCEPTION);
  EXPECT_TRUE(active());
}

TEST_F(DocumentMembers, TestInterpretationDecodesAgainstTheCurrentElementOfTheCurrentLayer) {
  openDatabase();
  ASSERT_TRUE(interptest::importInterpretationOdx(db(), path("odx").toStdString()));
  DbManager* manager = active()->getDbManager();
  OmxDiagLayerContainerPtr dlc;
  // The database already holds container "C", so the imported one is searched by name instead of
  // assuming its index.
  for (uint32_t i = 0; i < root()->getDiagLayerContainersCount(); ++i)
    if (root()->getDiagLayerContainers(i)->getShortName() == u"I") dlc = root()->getDiagLayerContainers(i);
  ASSERT_TRUE(dlc);
  OmxBaseVariantPtr base = dlc->getBaseVariants(0);
  // The current layer is the ECU variant, while the element selected next belongs to the base
  // variant.
  manager->setCurrentDiagLayer(OmxDiagLayerPtr(dlc->getEcuVariants(0).object()));
  manager->selectElement(base->findNegResponses(u"NR_Read").object());
  // The response is decoded byte by byte: 7F goes to SID, 22 to RQ_SID and 31 to NRC, giving the
  // three parameter blocks expected below.
  call(doc(), u"TestInterpretation", {str(u"7F 22 31"), str(u"22 F1 90")});
  EXPECT_EQ(channel(kOutputInterpretation),
            CString(u"Testing Interpretation with\n7F 22 31 as ResponsePDU\n22 F1 90 as RequestPDU\n"
                    u"Results of Response NR_Read\n"
                    u"    Parameter SID, Type A_UINT32\n    Value of type A_UINT32, 7F [-]\n    RangeInfo: VALID\n"
                    u"    Parameter RQ_SID, Type A_BYTEFIELD\n    Value of type A_BYTEFIELD, 22 [-]\n    RangeInfo: VALID\n"
                    u"    Parameter NRC, Type A_UINT32\n    Value of type A_UINT32, 31 [-]\n    RangeInfo: VALID\n"));
  // The selection and the smart pointers are let go while the database is still open; TearDown
  // closes it afterwards.
  manager->selectElement(nullptr);
  base = nullptr;
  dlc = nullptr;
}

TEST_F(DocumentMembers, InBrowserModeTheDataChangingMembersChangeNothingAndSayWhy) {
  openDatabase();
  active()->m_browserMode = true;
  // This edit goes straight to the database and not through a member, so browser mode does not
  // stop it. The value 3 would become 0 if CreateTestData ran after all.
  root()->setConsistencyState(3);
  db()->commit(true);
  const uint32_t steps = db()->getUndoCount();
  // The file need not exist, because the import is refused in any case. The test therefore runs
  // without the real data.
  const QString odx = QString::fromStdString((kDoip / "DMC_DoIP.odx-d").string());
  struct Case {
    const char16_t* member;
    std::vector<COleVariant> args;
  };
  const Case cases[] = {{u"ImportODX", {str(odx)}},
                        {u"ImportODXFileList", {flag(false)}},
                        {u"ImportPDX", {str(path("x.pdx")), flag(false)}},
                        {u"ExchangeComparamSpec", {str(u"DIAGCAN"), str(u"C")}},
                        {u"RemoveSDs", {}},
                        {u"RemoveDescriptions", {}},
                        {u"Undo", {}},
                        {u"Redo", {}},
                        {u"EnableUndo", {}},
                        {u"DisableUndo", {}},
                        {u"CreateTestData", {}}};
  // Adding to the list is not among the refused members. It gives ImportODXFileList something to
  // import, so that its refusal means something.
  call(doc(), u"AddODXFileToList", {str(odx)});
  for (const Case& c : cases) {
    const COleVariant result = call(doc(), c.member, c.args);
    // A refusal looks different by the kind of result: empty for members without one, 0 for a code
    // and FALSE for a boolean.
    EXPECT_TRUE(result.vt == VT_EMPTY || (result.vt == VT_I4 && result.lVal == 0) || (result.vt == VT_BOOL && !result.boolVal))
        << kelmot::test::utf8(CString(c.member));
    const CString info = channel(kOutputInfo);
    // The channel keeps the lines of earlier cases, so the member's name in the message is what
    // ties it to this case.
    EXPECT_NE(info.Find(CString(c.member) + u": the database is open in browser mode"), -1) << kelmot::test::utf8(info);
  }
  EXPECT_EQ(root()->getDiagLayerContainersCount(), 1u);
  EXPECT_EQ(root()->getConsistencyState(), 3);
  // An unchanged count covers the removals as well as Undo and Redo; the next check covers
  // DisableUndo.
  EXPECT_EQ(db()->getUndoCount(), steps);
  EXPECT_TRUE(db()->isUndoRecording());
}

// ---------------------------------------------------------------- macros and wizards

TEST_F(DocumentMembers, AMacroEditsTheDatabaseAsOneStepAndTheChangeOutlivesSaveAndReopen) {
  openDatabase();
  macro("edit.qym",
        "Function Edit()\n"
        "  Set db = Application.ActiveDocument.Database\n"
        "  Set c = db.DiagLayerContainers.Item(0)\n"
        "  c.ShortName = \"Renamed\"\n"
        "  c.FileName = \"renamed.odx-d\"\n"
        "  Application.ActiveDocument.Save\n"
        "End Function\n");
  const uint32_t steps = db()->getUndoCount();
  EXPECT_TRUE(frame()->RunMacro(u"Edit"));
  // The macro sets two members, yet the count grows by one: the whole run is a single step.
  EXPECT_EQ(db()->getUndoCount(), steps + 1);
  // Save is called inside the macro, and nothing may be left modified once the macro has ended.
  EXPECT_FALSE(db()->isModified());
  call(app(), u"CloseActiveDocument", {flag(false)});
  // The test still holds the closed document, as a client may: it answers, it does not crash.
  HRESULT hr = S_OK;
  call(doc(), u"Save", {}, DISPATCH_METHOD, &hr);
  EXPECT_EQ(hr, RPC_E_DISCONNECTED);
  ODB* again = openKelmotDb(file_.toStdU16String().c_str(), true);
  ASSERT_TRUE(again);
  OmxKelmotDbPtr r = again->getRoot();
  ASSERT_EQ(r->getDiagLayerContainersCount(), 1u);
  ODBObject* c = r->getDiagLayerContainers(0).get();
  EXPECT_EQ(c->getShortName(), u"Renamed");
  EXPECT_EQ(orvadb::getText(c, member(c, "FileName")), u"renamed.odx-d");
  // The root belongs to the reopened database, so its pointer is dropped before the database is
  // released.
  r = nullptr;
  again->release();
}

TEST_F(DocumentMembers, TheWizardsObjectMacroCallbackRunsTheRuleSetsMacroForTheElement) {
  openDatabase();
  ASSERT_TRUE(ScriptEngine.areCallbacksSet());
  ODBObject* variant = root()->getDiagLayerContainers(0)->appendBaseVariants().get();
  variant->setShortName(u"BV");
  // The macro is handed this id as its second argument, so the element needs one for the output to
  // be checked.
  orvadb::setText(variant, variant->getClassMeta()->odxId, u"ID_BV");
  db()->commit(true);
  // The macro joins its two arguments with a bar and writes them to channel 1, which the test
  // reads back as the import channel.
  writeFile(userConfig() + "/AuthoringRuleSets/Corvane/Wizard.QYM",
            "Function OnNew(t, id)\n  Application.ActiveDocument.WriteOutputMessage t & \"|\" & id, 1\nEnd Function\n");
  // Without a rule set no macro runs.
  EXPECT_FALSE(ScriptEngine.runObjectMacro(variant, u"OnNew", 7));
  // The value 1 selects the rule set whose folder holds the macro file written above. The same
  // call that returned false before now runs the macro.
  setAuthoringValue(1);
  EXPECT_TRUE(ScriptEngine.runObjectMacro(variant, u"OnNew", 7));
  // The first argument arrives as the class name and the second as the element's ODX id. The 7
  // passed by the caller does not appear in the text.
  EXPECT_EQ(channel(kOutputImport), CString(u"OmxBaseVariant|ID_BV\n"));
  EXPECT_FALSE(ScriptEngine.runObjectMacro(nullptr, u"OnNew", 7));
  // No script engine may stay behind in the shell's macro host after the callback's macros have
  // run.
  EXPECT_EQ(frame()->macroHost().engine(), nullptr);
}

}  // namespace
}  // namespace shelltest
