// A file dialog with an extra drop-down: the real (non-native) dialog shows it below the
// file-type list with its texts and selection, and the text chosen comes back; a script answers
// it with the selected text unless its step names another.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtWidgets/QApplication>

#include "platform/mfc/afxprompt.h"
#include "tests/support/kelmot_test_support.h"

namespace {

TEST(FileDialogChoice, TheDialogShowsTheChoiceAndGivesBackTheTextChosen) {
  QTemporaryDir dir;
  const QString file = dir.filePath("db.qyd");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  CFileDialog dlg(TRUE, u"qyd", nullptr, OFN_FILEMUSTEXIST, u"Corvane database (*.qyd)|*.qyd|");
  dlg.m_initialDir = CString::FromUtf8(dir.path().toStdString());
  dlg.m_okText = u"Open";
  dlg.AddChoice(u"View to open:", {CString(u"Expert-View"), CString(u"ECU-View")}, 0);
  QStringList seen;
  QString okText;
  // Acts on the dialog once it is shown.
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QFileDialog* fd = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) fd = d;
    if (!fd) return;
    poll.stop();
    auto* combo = fd->findChild<QComboBox*>("choiceCombo");
    auto* label = fd->findChild<QLabel*>("choiceLabel");
    auto* types = fd->findChild<QComboBox*>("fileTypeCombo");
    if (!combo || !label || !types) {
      ADD_FAILURE() << "the choice or the file-type list is missing";
      QMetaObject::invokeMethod(fd, "reject");
      return;
    }
    for (int i = 0; i < combo->count(); ++i) seen << combo->itemText(i);
    seen << label->text() << combo->currentText();
    // Below the file-type list.
    EXPECT_GT(combo->geometry().top(), types->geometry().top());
    okText = fd->labelText(QFileDialog::Accept);
    combo->setCurrentIndex(1);
    // Typed, as a user names the file: selectFile leaves a focused name field as it is, and
    // selects nothing in a folder the dialog is still reading, so accept would find no file.
    auto* name = fd->findChild<QLineEdit*>("fileNameEdit");
    if (!name) {
      ADD_FAILURE() << "the dialog has no file name field";
      QMetaObject::invokeMethod(fd, "reject");
      return;
    }
    name->setText(QFileInfo(file).fileName());
    QMetaObject::invokeMethod(fd, "accept");
    if (fd->isVisible()) {
      ADD_FAILURE() << "the dialog refused " << file.toStdString();
      QMetaObject::invokeMethod(fd, "reject");
    }
  });
  poll.start();
  AfxSetPromptMode(AfxPromptMode::Normal);
  const INT_PTR result = dlg.DoModal();
  AfxSetPromptMode(AfxPromptMode::Script);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(seen, (QStringList{"Expert-View", "ECU-View", "View to open:", "Expert-View"}));
  EXPECT_EQ(okText, QStringLiteral("Open"));
  EXPECT_EQ(dlg.GetChoiceText(), CString(u"ECU-View"));
  EXPECT_EQ(QDir(QString::fromUtf16(dlg.GetPathName().GetString())).canonicalPath(), QDir(file).canonicalPath());
}

TEST(FileDialogChoice, AScriptAnswersWithTheSelectedTextOrItsOwn) {
  kelmot::test::PromptScript script;
  script.file(AfxPromptKind::FileOpen, {CString(u"/tmp/a.qyd")});
  CFileDialog first(TRUE);
  first.AddChoice(u"View to open:", {CString(u"Expert-View"), CString(u"ECU-View")}, 0);
  EXPECT_EQ(first.DoModal(), IDOK);
  EXPECT_EQ(first.GetChoiceText(), CString(u"Expert-View"));
  AfxPromptStep step;
  step.kind = AfxPromptKind::FileOpen;
  step.paths = {CString(u"/tmp/b.qyd")};
  step.choice = u"ECU-View";
  AfxPromptScriptAdd(step);
  CFileDialog second(TRUE);
  second.AddChoice(u"View to open:", {CString(u"Expert-View"), CString(u"ECU-View")}, 0);
  EXPECT_EQ(second.DoModal(), IDOK);
  EXPECT_EQ(second.GetChoiceText(), CString(u"ECU-View"));
}

}  // namespace
