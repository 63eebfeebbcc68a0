// The documentation window's figures over a generated element with 500 doc revisions (10
// modifications each), 200 company datas and 5,000 SDGs and SDs: the announcement to the shown
// window (the first, which makes the pages, and a later one, which rebinds them), the tree fill, an SD's changed SI reaching the tree, and the clipboard text of an
// SDG of 10,000 SDs written and read back.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "dialogs/admin/AtomDocuDlg.h"
#include "dialogs/admin/SDGDialog.h"
#include "dialogs/admin/SdgClipboardText.h"
#include "dialogs/admin/SdgHolders.h"
#include "hub/DbManager.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"

namespace {

// Milliseconds with a fraction. Where the call stands among printf's arguments it is evaluated
// before anything is written, so the output is not part of the figure.
double ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Answers the questions parseSdgClipboardText may put about its surroundings: the selection is the
// object set beforehand, and the root element is empty.
struct Selection : SdgPasteContext {
  ODBObjectPtr selected;
  bool currentSelection(ODBObjectPtr& object) override {
    object = selected;
    return true;
  }
  ODBObjectPtr rootElement() override { return {}; }
};

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "kelmot_admin_docs_bench.qyd";
  // The name is the same in each run, so a file left by a run that stopped early is removed first.
  std::filesystem::remove(file);
  DbManager manager(nullptr);
  if (!manager.openDatabase(CString(file.string().c_str()), false)) return 1;
  manager.getDatabase()->setUndoRecording(false);
  OmxDiagLayerContainerPtr container = manager.getDatabaseRoot()->appendDiagLayerContainers();
  container->setShortName(u"DLC");
  OmxBaseVariantPtr element = container->appendBaseVariants();
  element->setShortName(u"BV");
  // 1,000 SDGs with four SDs each
  OmxSdPtr lastSd;
  // 1,000 groups and 4,000 SDs make the 5,000 elements of the figures. After the loops lastSd is
  // the S3 entry of G999, which the SI change below edits.
  for (int i = 0; i < 1000; ++i) {
    OmxSdgPtr g = appendSdgToHolder(element.object());
    g->getOrCreateSdgCaption()->setShortName(u"G" + orvadb::fromUtf8(std::to_string(i)));
    for (int j = 0; j < 4; ++j) {
      lastSd = OmxSdPtr(g->appendSpecialDatas(eOmxClass_Sd).object());
      lastSd->setSi(u"S" + orvadb::fromUtf8(std::to_string(j)));
      lastSd->setContent(u"value");
    }
  }
  OmxAdminDataPtr admin = element->getOrCreateAdminData();
  for (int i = 0; i < 500; ++i) {
    OmxDocRevisionPtr revision = admin->appendDocRevisions();
    revision->setRevisionLabel(u"R" + orvadb::fromUtf8(std::to_string(i)));
    for (int j = 0; j < 10; ++j) revision->appendModifications()->setChange(u"change");
  }
  for (int i = 0; i < 200; ++i) element->appendCompanyDatas()->setShortName(u"C" + orvadb::fromUtf8(std::to_string(i)));
  // A second element to announce in between, so that the later announcement of the first is a real
  // change of element.
  OmxBaseVariantPtr other = container->appendBaseVariants();
  other->setShortName(u"OTHER");
  manager.getDatabase()->commit(true);

  auto* window = new CAtomDocuDlg(&manager, nullptr, nullptr);
  window->createModeless();
  // The clock starts after createModeless, which leaves the making of the window itself out of the
  // first figure.
  auto t0 = std::chrono::steady_clock::now();
  manager.setDescriptionObject(element.object());
  std::printf("first announcement to the shown window (pages made), 500 revisions, 200 company datas, 5,000 SDGs and SDs: "
              "%.1f ms (bar 150 ms)\n",
              ms(t0));
  // Not timed: it moves the window off the element, so the next call has to bind the pages again.
  manager.setDescriptionObject(other.object());
  t0 = std::chrono::steady_clock::now();
  manager.setDescriptionObject(element.object());
  std::printf("a later announcement of the same element (pages rebound): %.1f ms (bar 150 ms)\n", ms(t0));

  // Asked for after the first announcement, since that is what makes the pages.
  CSDGDialog* page = window->sdgPage();
  if (!page) return 1;
  // The array is gathered before the clock starts, so the figure holds only the page's own reload.
  SdgArray sdgs;
  for (uint32_t i = 0; i < element->getSdgsCount(); ++i) sdgs.Add(element->getSdgs(i));
  t0 = std::chrono::steady_clock::now();
  page->reload(&sdgs, false, element.object());
  std::printf("SDG tree fill, 5,000 SDGs and SDs: %.1f ms (bar 100 ms)\n", ms(t0));

  t0 = std::chrono::steady_clock::now();
  // Just this one call is timed, so the figure holds the tree's update as far as it happens inside
  // the setter.
  lastSd->setSi(u"changed");
  std::printf("an SD's changed SI reaching the tree: %.3f ms (bar 2 ms)\n", ms(t0));

  // The large group hangs under the container and not under the element that the window shows.
  OmxSdgPtr big = appendSdgToHolder(container.object());
  big->getOrCreateSdgCaption()->setShortName(u"BIG");
  for (int i = 0; i < 10000; ++i) {
    OmxSdPtr d(big->appendSpecialDatas(eOmxClass_Sd).object());
    d->setSi(u"S" + orvadb::fromUtf8(std::to_string(i)));
    d->setContent(u"value");
  }
  OmxSdgPtr target = appendSdgToHolder(container.object());
  t0 = std::chrono::steady_clock::now();
  // The clock runs over the whole round trip: the text is written, sdgClipboardBody takes the part
  // to parse, and the parser builds new objects from it.
  const MString text = makeSdgClipboardText(big.object());
  Selection selection;
  // The selection is the empty target group, so the group read back becomes its first entry. Its
  // count, printed below, should equal the 10,000 SDs written.
  selection.selected = ODBObjectPtr(target.object());
  parseSdgClipboardText(nullptr, sdgClipboardBody(text), selection);
  std::printf("writing and reading back an SDG of 10,000 SDs: %.1f ms (bar 100 ms; %zu characters, %u made)\n", ms(t0),
              text.size(), OmxSdgPtr(target->getSpecialDatas(0))->getSpecialDatasCount());

  // The window was given the manager, so it is destroyed and deleted before the database closes.
  window->DestroyWindow();
  delete window;
  manager.closeDatabase(false, false);
  std::filesystem::remove(file);
  return 0;
}
