// What an author makes in Kelmot exports as valid ODX: a database made from the protocol template,
// a base variant, a service with its request and positive response, a DOP, and a CODED-CONST and
// a VALUE parameter with that DOP, all made through the commands and pages; exported and imported
// into a new database, every element that needs an ID has one and every ODXLINK resolves.
#include "tests/app/shell_fixture.h"
#include "tests/support/testdata.h"

#include <filesystem>
#include <set>

#include "app/resources/resource.h"
#include "appconfig/settings.h"
#include "dialogs/services/MessagePages.h"
#include "document/resources/resource.h"
#include "expertview/ExpertViewFrame.h"
#include "expertview/resources/resource.h"
#include "navigators/EmptyDialog.h"
#include "panels/CodedTypeDialog.h"
#include "panels/ParamDlg.h"
#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/odx/odx_export.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/pellacor/wizard.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/resources/resource.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;
using namespace kelmot::ev;
using kelmot::test::PromptScript;
using kelmot::test::pump;

std::string u8(const MString& s) { return orvadb::toUtf8(s); }

// The check's findings, as lines.
struct Findings : OdbEventCallback {
  std::vector<std::string> lines;
  void message(int, const MString& text) override { lines.push_back(u8(text)); }
  std::string with(const std::string& part) const {
    std::string out;
    for (const std::string& l : lines)
      if (l.find(part) != std::string::npos) out += l + "\n";
    return out;
  }
};

class AuthoredExport : public Shell {
 protected:
  CKelEdiXDoc* doc = nullptr;
  DbManager* manager = nullptr;

  void TearDown() override {
    ::unsetenv("BRAMKIT_INSTALLATION_PATH");
    ::unsetenv("TMPDIR");
    Shell::TearDown();
  }
  CExpertViewFrame* evFrame() const { return dynamic_cast<CExpertViewFrame*>(doc->getExpertViewFrame()); }
  void command(UINT id) { evFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
  // Runs a wizard command, naming what it makes.
  void wizard(UINT id, const char16_t* name) {
    PromptScript script;
    script.dialog(IDD_PELLACOR_WIZARD, [name](CDialog& d) {
      d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, name);
      d.SendMessage(WM_COMMAND, ID_WIZNEXT, 0);
      d.SendMessage(WM_COMMAND, ID_WIZFINISH, 0);
      return static_cast<int>(ID_WIZFINISH);
    });
    command(id);
    pump();
    EXPECT_EQ(script.remaining(), 0u) << id;
  }
  ODBObjectPtr current() const { return ODBObjectPtr(manager->getCurrentElement(), false); }
  CDialog* page() const {
    auto* pane = dynamic_cast<CEmptyDialog*>(evFrame()->propertyPane());
    return pane ? pane->getCurrentDialog() : nullptr;
  }
  // A new parameter of that kind through the request page's New.
  CParamDlg* newParam(CRequestDialog* requestPage, OmxRequestPtr request, const char* kind) {
    requestPage->grid().SetFocus();
    manager->notifyNewCommand();
    pump();
    OmxParamPtr param = request->getParams(request->getParamsCount() - 1);
    const int value = orvadb::enumByName("ParamType")->byText(kind)->value;
    EXPECT_TRUE(orvadb::setKindValue(param.object(), "Param", value));
    manager->getDatabase()->commit(true);
    pump();
    return requestPage->paramPanel();
  }
};

TEST_F(AuthoredExport, EveryMadeElementHasAnIdAndEveryLinkResolvesInANewDatabase) {
  ::setenv("BRAMKIT_INSTALLATION_PATH", (kelmot::test::binaryDir() / "bin").c_str(), 1);
  ::setenv("TMPDIR", path("tmp").toUtf8().constData(), 1);
  QDir().mkpath(path("tmp"));
  QDir().mkpath(path("new"));
  ASSERT_TRUE(start());
  setForceProject(0);
  createFromTemplate(path("new/authored.qyd"), u"UDS_on_CAN");
  ASSERT_EQ(app_->openDocuments().size(), 1u);
  doc = app_->openDocuments()[0];
  manager = doc->getDbManager();
  ASSERT_TRUE(evFrame());
  OmxKelmotDbPtr root = manager->getDatabaseRoot();
  ASSERT_EQ(root->getDiagLayerContainersCount(), 1u);
  OmxDiagLayerContainerPtr container = root->getDiagLayerContainers(0);

  // The base variant by its wizard, then the service, its messages and a DOP in it.
  wizard(ID_INSERT_BASE_VARIANT, u"BV_Authored");
  ASSERT_EQ(container->getBaseVariantsCount(), 1u);
  OmxBaseVariantPtr base = container->getBaseVariants(0);
  ASSERT_EQ(manager->getCurrentDiagLayer().object(), base.object());
  wizard(ID_NEW_SERVICE, u"ReadVIN");
  OmxDiagServicePtr service(current());
  wizard(ID_NEW_REQUEST, u"RQ_ReadVIN");
  OmxRequestPtr request(current());
  wizard(ID_NEW_RESPONSE, u"PR_ReadVIN");
  OmxPosResponsePtr response(current());
  wizard(ID_NEW_DOP_IDENTICAL, u"DOP_VIN");
  OmxDataObjectPropPtr dop(current());
  ASSERT_TRUE(service && request && response && dop);
  service->setRequestRefTarget(request.object());
  service->addPosResponseRefs(response.object());
  manager->getDatabase()->commit(true);

  // The request page: a CODED-CONST whose coded type its page makes, and a VALUE whose DOP the
  // author links.
  manager->selectElement(request.object(), true);
  pump(5);
  auto* requestPage = dynamic_cast<CRequestDialog*>(page());
  ASSERT_TRUE(requestPage);
  CParamDlg* codedConst = newParam(requestPage, request, "CODED-CONST");
  ASSERT_TRUE(codedConst);
  auto* codedType = dynamic_cast<CCodedTypeDialog*>(codedConst->codedTypePanel());
  ASSERT_TRUE(codedType);
  kelmot::test::typeText(&codedType->m_bitLength, "8");
  CParamDlg* value = newParam(requestPage, request, "VALUE");
  ASSERT_TRUE(value);
  {
    PromptScript script;
    script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [&](CDialog& d) {
      auto& dlg = dynamic_cast<SelectReferenceDlg&>(d);
      d.GetDlgItem(kelmot::refselect::IDC_REF_ODXLINK)->SendMessage(BM_CLICK);
      dlg.SetSelectedObject(ODBObjectPtr(dop.object()));
      d.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
      return -1;
    });
    value->m_dopRef.selectReference();
    EXPECT_EQ(script.remaining(), 0u);
  }
  manager->getDatabase()->commit(true);
  OmxParamPtr valueParam = request->getParams(request->getParamsCount() - 1);
  EXPECT_EQ(valueParam->getDopRef()->getKind(), ODBReference::OdxLink);
  ASSERT_TRUE(request->getParams(0)->getDiagCodedType());

  // Every authored element has its ID, each its own.
  const std::vector<ODBObject*> made = {base.object(), service.object(), request.object(), response.object(), dop.object()};
  std::set<std::string> ids;
  for (ODBObject* o : made) {
    const std::string id = u8(orvadb::getText(o, o->getClassMeta()->odxId));
    EXPECT_FALSE(id.empty()) << u8(o->getShortName());
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), made.size());

  // Exported, every document into its file, and imported into a new database.
  const fs::path out = fs::path(path("export").toStdString());
  fs::create_directories(out);
  ExportData data;
  data.exportFolder = orvadb::fromUtf8(out.string());
  for (uint32_t i = 0; i < root->getDiagLayerContainersCount(); ++i)
    data.entries.emplace_back(root->getDiagLayerContainers(i).object());
  for (uint32_t i = 0; i < root->getComparamSubsetsCount(); ++i)
    data.entries.emplace_back(root->getComparamSubsets(i).object());
  for (uint32_t i = 0; i < root->getComparamSpecsCount(); ++i)
    data.entries.emplace_back(root->getComparamSpecs(i).object());
  ASSERT_TRUE(startODXExport(manager->getDatabase(), data, nullptr));
  std::vector<MString> files;
  for (const auto& e : fs::directory_iterator(out)) files.push_back(orvadb::fromUtf8(e.path().string()));
  ASSERT_EQ(files.size(), data.entries.size());

  ODB* fresh = createKelmotDb(nullptr);
  ImportSettings settings;
  settings.setImportProperties(false, true, false, true, true, false, false, false);
  ASSERT_TRUE(importODXToDatabase(fresh, files, nullptr, settings, nullptr));
  {
    OmxKelmotDbPtr again = fresh->getRoot();
    OmxBaseVariantPtr base2 = again->getDiagLayerContainers(0)->findBaseVariants(u"BV_Authored");
    ASSERT_TRUE(base2);
    OmxRequestPtr request2 = base2->findRequests(u"RQ_ReadVIN");
    ASSERT_TRUE(request2);
    ODBObjectPtr linked(request2->getParams(request2->getParamsCount() - 1)->getDopRef()->getTarget(), false);
    ASSERT_TRUE(linked);
    EXPECT_EQ(u8(linked->getShortName()), "DOP_VIN");
    EXPECT_TRUE(request2->getParams(0)->getDiagCodedType());
    // The check of the new database: no element without its ID, no ODXLINK that finds nothing.
    Findings findings;
    fresh->setEventCallback(&findings);
    checkDatabase(again.get(), false, false);
    fresh->setEventCallback(nullptr);
    EXPECT_EQ(findings.with("Missing required attribute ID"), "");
    EXPECT_EQ(findings.with("Unresolved ODXLINK"), "");
  }
  fresh->release();
}

}  // namespace
}  // namespace shelltest
