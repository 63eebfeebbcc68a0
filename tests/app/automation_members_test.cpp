// What the document's members for the ODX file list, the output area, the selection, Open and
// SaveAs do, called as an automation client calls them.
#include "tests/app/automation_fixture.h"

#include "hub/NavigatorTrees.h"
#include "platform/zebcom/zebcom.h"

namespace shelltest {
namespace {

constexpr const char* kSmallOdx =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ODX MODEL-VERSION=\"2.2.0\">"
    "<DIAG-LAYER-CONTAINER ID=\"DLC.IMP\"><SHORT-NAME>IMP</SHORT-NAME><BASE-VARIANTS>"
    "<BASE-VARIANT ID=\"BV.IMP\"><SHORT-NAME>IMP_BV</SHORT-NAME></BASE-VARIANT></BASE-VARIANTS>"
    "</DIAG-LAYER-CONTAINER></ODX>";

class Members : public Automation {
 protected:
  COleVariant docVariant_;
  QString file_;

  void TearDown() override {
    docVariant_ = COleVariant();
    Automation::TearDown();
  }
  void openDatabase() {
    startWithTemplate(false);
    file_ = makeDatabase("Data/doc.qyd");
    ASSERT_TRUE(isTrue(call(app(), u"Open", {str(file_), flag(false)})));
    docVariant_ = call(app(), u"ActiveDocument", {}, DISPATCH_PROPERTYGET);
    ASSERT_EQ(docVariant_.vt, VT_DISPATCH);
  }
  IDispatch* doc() const { return docVariant_.pdispVal; }
  DbManager* manager() const { return active()->getDbManager(); }
  OmxKelmotDbPtr root() const { return manager()->getDatabaseRoot(); }
  std::string list() const {
    std::string s;
    for (const CString& f : active()->m_odxFileList) s += kelmot::test::utf8(f) + "|";
    return s;
  }
  // The object behind a wrapper a member returned; null for Nothing.
  static ODBObject* objectOf(const COleVariant& v) {
    return v.vt == VT_DISPATCH && v.pdispVal ? zebcom::objectOf(v.pdispVal) : nullptr;
  }
  static COleVariant number(int16_t n) { return COleVariant(n); }
};

TEST_F(Members, TheOdxFileListKeepsWhatIsAddedRemovesTheFirstEqualEntryAndImportsOnce) {
  openDatabase();
  struct Step {
    const char16_t* member;
    const char16_t* arg;  // null: no argument
    bool result;
    const char* after;
  };
  const Step steps[] = {
      {u"AddODXFileToList", u"", false, ""},
      {u"AddODXFileToList", u"/odx/a.odx-d", true, "/odx/a.odx-d|"},
      {u"AddODXFileToList", u"/odx/b.odx-d", true, "/odx/a.odx-d|/odx/b.odx-d|"},
      {u"AddODXFileToList", u"/odx/a.odx-d", true, "/odx/a.odx-d|/odx/b.odx-d|/odx/a.odx-d|"},
      {u"RemoveODXFileFromList", u"/ODX/A.odx-d", false, "/odx/a.odx-d|/odx/b.odx-d|/odx/a.odx-d|"},
      {u"RemoveODXFileFromList", u"", false, "/odx/a.odx-d|/odx/b.odx-d|/odx/a.odx-d|"},
      {u"RemoveODXFileFromList", u"/odx/a.odx-d", true, "/odx/b.odx-d|/odx/a.odx-d|"},
      {u"RemoveAllODXFilesFromList", nullptr, true, ""},
      {u"RemoveODXFileFromList", u"/odx/b.odx-d", false, ""},
      {u"RemoveAllODXFilesFromList", nullptr, true, ""},
  };
  for (const Step& s : steps) {
    const std::string what = kelmot::test::utf8(CString(s.member)) + " " + (s.arg ? kelmot::test::utf8(CString(s.arg)) : "");
    std::vector<COleVariant> args;
    if (s.arg) args.push_back(str(s.arg));
    const COleVariant r = call(doc(), s.member, args);
    ASSERT_EQ(r.vt, VT_BOOL) << what;
    EXPECT_EQ(isTrue(r), s.result) << what;
    EXPECT_EQ(list(), s.after) << what;
  }
  // An empty list imports nothing and says so by its result.
  COleVariant r = call(doc(), u"ImportODXFileList", {flag(false)});
  ASSERT_EQ(r.vt, VT_I4);
  EXPECT_EQ(r.lVal, 7);
  EXPECT_EQ(root()->getDiagLayerContainersCount(), 1u);
  // The listed file is imported, the navigators show it and the list is empty again.
  writeFile(path("odx/imp.odx-d"), kSmallOdx);
  ASSERT_TRUE(isTrue(call(doc(), u"AddODXFileToList", {str(path("odx/imp.odx-d"))})));
  r = call(doc(), u"ImportODXFileList", {flag(false)});
  ASSERT_EQ(r.vt, VT_I4);
  EXPECT_LE(r.lVal, 1);
  EXPECT_EQ(list(), "");
  ASSERT_EQ(root()->getDiagLayerContainersCount(), 2u);
  ODBObject* imported = root()->getDiagLayerContainers(1)->getBaseVariants(0).get();
  ASSERT_TRUE(imported);
  EXPECT_TRUE(active()->getLocationTree()->selectByPath(CString(imported->getPath()), false));
  // Once imported, a second run has nothing left to import.
  EXPECT_EQ(call(doc(), u"ImportODXFileList", {flag(false)}).lVal, 7);
  EXPECT_EQ(root()->getDiagLayerContainersCount(), 2u);
}

TEST_F(Members, TheOutputMembersWriteReadShowAndClearChannels) {
  openDatabase();
  struct Step {
    const char16_t* member;
    std::vector<COleVariant> args;
    WORD flags;
    const char* result;  // GetOutputContent's text; null: no text result
    int tab;              // the current tab afterwards
    const char* import;   // what the channels hold afterwards
    const char* consistency;
  };
  const WORD method = DISPATCH_METHOD, put = DISPATCH_PROPERTYPUT;
  const Step steps[] = {
      {u"WriteOutputMessage", {str(u"one"), number(kOutputImport)}, method, nullptr, kOutputInfo, "one\n", ""},
      {u"WriteOutputMessage", {str(u"two"), number(kOutputImport)}, method, nullptr, kOutputInfo, "one\ntwo\n", ""},
      {u"GetOutputContent", {number(kOutputImport)}, method, "one\ntwo\n", kOutputInfo, "one\ntwo\n", ""},
      {u"GetOutputContent", {number(kOutputConsistency)}, method, "", kOutputInfo, "one\ntwo\n", ""},
      // Info keeps no lines; a channel beyond the last has none.
      {u"WriteOutputMessage", {str(u"note"), number(kOutputInfo)}, method, nullptr, kOutputInfo, "one\ntwo\n", ""},
      {u"GetOutputContent", {number(kOutputInfo)}, method, "", kOutputInfo, "one\ntwo\n", ""},
      {u"GetOutputContent", {number(kOutputChannelCount)}, method, "", kOutputInfo, "one\ntwo\n", ""},
      {u"OutputTab", {number(kOutputConsistency)}, put, nullptr, kOutputConsistency, "one\ntwo\n", ""},
      // -1: the current tab.
      {u"WriteOutputMessage", {str(u"checked"), number(-1)}, method, nullptr, kOutputConsistency, "one\ntwo\n", "checked\n"},
      {u"GetOutputContent", {number(-1)}, method, "checked\n", kOutputConsistency, "one\ntwo\n", "checked\n"},
      // Cleared without being shown.
      {u"ClearOutputTab", {number(kOutputImport)}, method, nullptr, kOutputConsistency, "", "checked\n"},
      {u"ClearOutputTab", {number(-1)}, method, nullptr, kOutputConsistency, "", ""},
      {u"OutputTab", {number(kOutputImport)}, put, nullptr, kOutputImport, "", ""},
  };
  for (const Step& s : steps) {
    const std::string what = kelmot::test::utf8(CString(s.member)) + " " + std::to_string(&s - steps);
    const COleVariant r = call(doc(), s.member, s.args, s.flags);
    if (s.result) {
      ASSERT_EQ(r.vt, VT_BSTR) << what;
      EXPECT_EQ(kelmot::test::utf8(text(r)), s.result) << what;
    }
    const COleVariant tab = call(doc(), u"OutputTab", {}, DISPATCH_PROPERTYGET);
    ASSERT_EQ(tab.vt, VT_I2) << what;
    EXPECT_EQ(tab.iVal, s.tab) << what;
    EXPECT_EQ(frame()->outputBar().getView()->getCurrentChannel(), s.tab) << what;
    EXPECT_EQ(kelmot::test::utf8(channel(kOutputImport)), s.import) << what;
    EXPECT_EQ(kelmot::test::utf8(channel(kOutputConsistency)), s.consistency) << what;
  }
}

TEST_F(Members, SelectItemShowsTheElementInBothNavigatorsAndSelectionFollowsTheFocus) {
  openDatabase();
  OmxDiagLayerContainerPtr container = root()->getDiagLayerContainers(0);
  OmxBaseVariantPtr variant = container->appendBaseVariants();
  variant->setShortName(u"BV");
  OmxRequestPtr request = variant->appendRequests();
  request->setShortName(u"RQ");
  manager()->getDatabase()->commit(true);
  active()->refreshNavigators();
  const CString requestPath(request.object()->getPath());

  COleVariant picked = call(doc(), u"SelectItem", {str(requestPath.GetString())});
  EXPECT_EQ(objectOf(picked), request.object());
  EXPECT_EQ(ODBObjectPtr(manager()->getCurrentElement(), false).get(), request.object());
  EXPECT_EQ(manager()->getCurrentDiagLayer().object(), variant.object());
  // A path nothing answers to gives Nothing and leaves the selection.
  EXPECT_EQ(objectOf(call(doc(), u"SelectItem", {str(u"<Nothing::NONE>")})), nullptr);
  EXPECT_EQ(ODBObjectPtr(manager()->getCurrentElement(), false).get(), request.object());

  // With the Data Navigator focused, the selection is its current element.
  auto* items = dynamic_cast<CWnd*>(active()->getItemTree());
  auto* locations = dynamic_cast<CWnd*>(active()->getLocationTree());
  ASSERT_TRUE(items && locations);
  items->SetFocus();
  kelmot::test::pump();
  const uint32_t held = request.object()->getRefCount();
  EXPECT_EQ(objectOf(call(doc(), u"Selection", {}, DISPATCH_PROPERTYGET)), request.object());
  // The answer, once the macro lets it go, holds nothing more of the element.
  EXPECT_EQ(request.object()->getRefCount(), held);
  // Elsewhere it is the object whose description is shown, Nothing before there is one.
  locations->SetFocus();
  kelmot::test::pump();
  const ODBObjectPtr described = manager()->getDescriptionObject();
  EXPECT_EQ(objectOf(call(doc(), u"Selection", {}, DISPATCH_PROPERTYGET)), described.get());
  manager()->notifyListSelection(variant.object());
  EXPECT_EQ(objectOf(call(doc(), u"Selection", {}, DISPATCH_PROPERTYGET)), variant.object());
}

TEST_F(Members, OpenAndSaveAsMoveTheDocumentToTheOtherFileAndFailuresLeaveItWhereItWas) {
  openDatabase();
  const QString other = path("Data/other.qyd");
  shelltest::makeDatabase(other, {u"X", u"Y"});
  auto filePath = [&] { return kelmot::test::utf8(text(call(doc(), u"GetFilePathOfDatabase"))); };

  EXPECT_TRUE(isTrue(call(doc(), u"Open", {str(other), flag(false)})));
  EXPECT_EQ(filePath(), other.toStdString());
  EXPECT_EQ(root()->getDiagLayerContainersCount(), 2u);
  EXPECT_FALSE(manager()->isReadOnly());
  // A missing file opens nothing (and creates none); the document keeps its database.
  call(doc(), u"Open", {str(path("Data/missing.qyd")), flag(false)});
  EXPECT_FALSE(QFile::exists(path("Data/missing.qyd")));
  ASSERT_TRUE(manager()->getDatabase());
  EXPECT_EQ(filePath(), other.toStdString());

  // Save As writes the database under the new name and the document goes with it.
  root()->getDiagLayerContainers(0)->setShortName(u"Renamed");
  manager()->getDatabase()->commit(true);
  const QString copy = path("Data/copy.qyd");
  EXPECT_TRUE(isTrue(call(doc(), u"SaveAs", {str(copy), flag(false)})));
  EXPECT_EQ(filePath(), copy.toStdString());
  auto firstContainer = [](const QString& file) {
    ODB* db = openKelmotDb(file.toStdU16String().c_str(), true);
    if (!db) return std::string("not readable");
    const std::string name = kelmot::test::utf8(CString(db->getRoot()->getDiagLayerContainers(0)->getShortName()));
    db->release();
    return name;
  };
  EXPECT_EQ(firstContainer(other), "X");
  // No name writes nothing and keeps the document's file.
  call(doc(), u"SaveAs", {str(u""), flag(false)});
  EXPECT_EQ(filePath(), copy.toStdString());
  call(app(), u"CloseActiveDocument", {flag(false)});
  EXPECT_EQ(firstContainer(copy), "Renamed");
}

}  // namespace
}  // namespace shelltest
