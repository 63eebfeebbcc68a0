// The file dialog takes MFC filter strings as they are: every "|"-separated entry is offered,
// each with all of its ";"-separated patterns; a file name with wildcards filters the folder
// instead of landing in the name box; a typed name of an existing file can be opened even when
// the filter chosen hides it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtWidgets/QApplication>
#include <functional>

#include "platform/mfc/afxfilefilter.h"
#include "platform/mfc/afxprompt.h"
#include "tests/support/kelmot_test_support.h"

namespace {

std::string describe(const std::vector<AfxFileFilterEntry>& entries) {
  std::string out;
  for (const AfxFileFilterEntry& e : entries) {
    out += "[" + kelmot::test::utf8(e.label) + ":";
    for (const CString& p : e.patterns) out += " " + kelmot::test::utf8(p);
    out += "]";
  }
  return out;
}

TEST(FileDialogFilter, EveryEntryWithAllItsPatterns) {
  const struct {
    const char16_t* filter;
    const char* entries;
  } cases[] = {
      {u"Text|*.a;*.b|All|*.*||", "[Text: *.a *.b][All: *.*]"},
      {u"ODX Files (*.odx)|*.odx||", "[ODX Files (*.odx): *.odx]"},
      {u"supported (*.odx; *.pdx)|*.odx; *.pdx; *odx-cs|PDX file (*.pdx)|*.pdx|all files (*.*)|*.*||",
       "[supported (*.odx; *.pdx): *.odx *.pdx *odx-cs][PDX file (*.pdx): *.pdx][all files (*.*): *.*]"},
      {u"Text|*.a", "[Text: *.a]"},                  // no closing "||"
      {u"Text|*.a||All|*.*||", "[Text: *.a]"},       // "||" ends the list
      {u"Text| ; |All|*.*||", ""},                   // an entry without patterns ends it too
      {u"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(AfxParseFileFilter(c.filter)), c.entries) << kelmot::test::utf8(CString(c.filter));

  const struct {
    const char16_t* name;
    std::vector<CString> patterns;
  } names[] = {
      {u"*.odx; *.odx-f;*.odx-d ;", {u"*.odx", u"*.odx-f", u"*.odx-d"}},
      {u"data?.bin", {u"data?.bin"}},
      {u"notes.odx", {}},
      {u"", {}},
  };
  for (const auto& n : names) EXPECT_EQ(AfxFilePatternsOfName(n.name), n.patterns) << kelmot::test::utf8(CString(n.name));
}

// Runs the dialog in the normal mode; act works on Qt's dialog once it shows.
INT_PTR runShown(CFileDialog& dlg, const std::function<void(QFileDialog&)>& act) {
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
        poll.stop();
        act(*d);
        if (d->isVisible()) QMetaObject::invokeMethod(d, "reject");
        return;
      }
  });
  poll.start();
  AfxSetPromptMode(AfxPromptMode::Normal);
  const INT_PTR result = dlg.DoModal();
  AfxSetPromptMode(AfxPromptMode::Script);
  return result;
}

// The rows the dialog's folder view shows, once it has read the folder.
QStringList shownFiles(QFileDialog& d, const QString& folder) {
  auto* model = d.findChild<QFileSystemModel*>();
  QStringList out;
  if (!model) return out;
  // The model applies a filter with its next sort, from the event loop.
  kelmot::test::pump(50);
  const QModelIndex root = model->index(folder);
  for (int waited = 0; waited < 3000 && model->rowCount(root) == 0; waited += 20) kelmot::test::pump(20);
  for (int i = 0; i < model->rowCount(root); ++i) out << model->index(i, 0, root).data().toString();
  out.sort();
  return out;
}

TEST(FileDialogFilter, TheDialogFiltersByTheWildcardNameAndOpensATypedName) {
  QTemporaryDir dir;
  for (const char* name : {"a.odx", "b.odx-d", "c.odx-cs", "notes.txt"}) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  CFileDialog dlg(TRUE, u"*.odx; *.odx-d", u"*.odx; *.odx-d; *odx-cs", OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT,
                  u"ODX Files (*.odx)|*.odx|All files|*.*||");
  dlg.m_initialDir = CString::FromUtf8(dir.path().toStdString());
  QStringList types, shownFirst, shownOdx;
  QString nameBox;
  bool openForTyped = false, openForMissing = true;
  const INT_PTR result = runShown(dlg, [&](QFileDialog& d) {
    auto* name = d.findChild<QLineEdit*>("fileNameEdit");
    auto* typeList = d.findChild<QComboBox*>("fileTypeCombo");
    auto* buttons = d.findChild<QDialogButtonBox*>("buttonBox");
    QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    if (!name || !typeList || !open) {
      ADD_FAILURE() << "the dialog lacks its name box, type list or Open button";
      return;
    }
    for (int i = 0; i < typeList->count(); ++i) types << typeList->itemText(i);
    nameBox = name->text();
    shownFirst = shownFiles(d, dir.path());
    // The entry the user picks hides the other ODX files; their exact names still open.
    d.selectNameFilter(typeList->itemText(1));
    shownOdx = shownFiles(d, dir.path());
    name->setText("nothing.odx-d");
    openForMissing = open->isEnabled();
    name->setText("b.odx-d");
    openForTyped = open->isEnabled();
    if (openForTyped) open->click();
  });
  EXPECT_EQ(types, (QStringList{"*.odx *.odx-d *odx-cs", "ODX Files (*.odx)", "All files (*.*)"}));
  EXPECT_EQ(nameBox, QString());
  EXPECT_EQ(shownFirst, (QStringList{"a.odx", "b.odx-d", "c.odx-cs"}));
  EXPECT_EQ(shownOdx, QStringList{"a.odx"});
  EXPECT_FALSE(openForMissing);
  EXPECT_TRUE(openForTyped);
  ASSERT_EQ(result, IDOK);
  EXPECT_EQ(QFileInfo(QString::fromUtf16(dlg.GetPathName().GetString())).fileName(), QStringLiteral("b.odx-d"));

  // A wildcard name that is one of the entries selects that entry; nothing is added.
  CFileDialog pdx(TRUE, u"*.pdx", u"*.pdx", OFN_FILEMUSTEXIST, u"PDX Files (*.pdx)|*.pdx|All files|*.*||");
  pdx.m_initialDir = dlg.m_initialDir;
  QString selected;
  types.clear();
  runShown(pdx, [&](QFileDialog& d) {
    if (auto* typeList = d.findChild<QComboBox*>("fileTypeCombo"))
      for (int i = 0; i < typeList->count(); ++i) types << typeList->itemText(i);
    selected = d.selectedNameFilter();
  });
  EXPECT_EQ(types, (QStringList{"PDX Files (*.pdx)", "All files (*.*)"}));
  EXPECT_EQ(selected, QStringLiteral("PDX Files (*.pdx)"));
}

}  // namespace
