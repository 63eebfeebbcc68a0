/*
 * Shows the about and support boxes and the help pages. Both boxes run the same dialog class over
 * the same control list and differ in template id, title and details text; the templates are
 * registered as resources under the ids that the two functions pass on. Help goes another way:
 * helpPagePath turns a topic into a file path, and showHelp loads that file into a single browser
 * window that is reused while it is open.
 */
#include "platform/pavlet/stdboxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxres.h"

namespace {

class CStdBox : public CDialog {
 public:
  // The texts are kept as members because the controls do not exist until OnInitDialog, which
  // fills them.
  CStdBox(UINT id, LPCTSTR caption, LPCTSTR text, UINT iconId, LPCTSTR details, CWnd* parent)
      : CDialog(id, parent), m_caption(caption), m_text(text), m_details(details), m_iconId(iconId) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetWindowText(m_caption);
    SetDlgItemText(IDC_JQV_BOX_TEXT, m_text);
    SetDlgItemText(IDC_JQV_BOX_DETAILS, m_details);
    if (HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(m_iconId)))
      if (auto* st = static_cast<CStatic*>(GetDlgItem(IDC_JQV_BOX_ICON))) st->SetIcon(icon);
    return TRUE;
  }

 private:
  CString m_caption, m_text, m_details;
  UINT m_iconId;
};

// Shared by both templates. OnInitDialog finds the three empty controls by id, so these ids must
// match the ones it uses.
const AFX_DLGITEM kBoxItems[] = {
    RcControl(u"", IDC_JQV_BOX_ICON, u"STATIC", SS_ICON, 7, 7, 20, 20),
    RcLText(u"", IDC_JQV_BOX_TEXT, 40, 10, 180, 10),
    RcLText(u"", IDC_JQV_BOX_DETAILS, 40, 24, 180, 40),
    RcDefPushButton(u"OK", IDOK, 170, 70, 50, 14),
};

AFX_RESOURCES(pavlet_boxes) {
  AfxRegisterDialogTemplate({IDD_JQV_ABOUTBOX, u"About", 0, 0, 230, 92, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, nullptr, 0,
                             kBoxItems, AFX_DIALOG_ITEMS_COUNT(kBoxItems)});
  AfxRegisterDialogTemplate({IDD_JQV_SUPPORTBOX, u"Support", 0, 0, 230, 92, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, nullptr, 0,
                             kBoxItems, AFX_DIALOG_ITEMS_COUNT(kBoxItems)});
}

// The window deletes itself when closed; the pointer then turns null, and the next showHelp
// creates a new one.
QPointer<QTextBrowser>& helpWindow() {
  static QPointer<QTextBrowser> w;
  return w;
}

}  // namespace

INT_PTR StdDlgAboutBox(LPCTSTR caption, LPCTSTR text, UINT iconId, CWnd* pParent) {
  // The version is the one set on the Qt application object.
  CString details = u"Version " + CString::FromUtf8(QCoreApplication::applicationVersion().toStdString());
  CStdBox box(IDD_JQV_ABOUTBOX, caption, text, iconId, details, pParent);
  return box.DoModal();
}

INT_PTR StdDlgSupportBox(LPCTSTR caption, LPCTSTR text, UINT iconId, LPCTSTR extra, CWnd* pParent) {
  CString details = u"For support, write to your JQV contact and name the version shown in the About box.";
  if (extra && *extra) details += CString(u"\n") + extra;
  CStdBox box(IDD_JQV_SUPPORTBOX, caption, text, iconId, details, pParent);
  return box.DoModal();
}

// For "X.chm::/Html/Y.html" the separator is at 5, which gives "X.chm" and "/Html/Y.html"; without
// extension and leading slash they become "X" and "Html/Y.html", joined to "help/X/Html/Y.html" in
// the program's folder.
CString helpPagePath(LPCTSTR topic) {
  CString t(topic ? topic : u"");
  int sep = t.Find(u"::");
  // Refuses both a topic without "::" (-1) and one with nothing before it (0).
  if (sep <= 0) return CString();
  CString file = t.Left(sep), page = t.Mid(sep + 2);
  if (file.Right(4).CompareNoCase(u".chm") != 0) return CString();
  file = file.Left(file.GetLength() - 4);
  // Backslashes are turned first, so that the loop below strips a leading one as well.
  page.Replace(u"\\", u"/");
  while (!page.IsEmpty() && page[0] == u'/') page = page.Mid(1);
  // Two adjacent dots anywhere in the page refuse the topic, so "a..b.html" fails just as
  // "../b.html" does.
  if (file.IsEmpty() || page.IsEmpty() || file.Find(u"/") >= 0 || file.Find(u"\\") >= 0 || page.Find(u"..") >= 0)
    return CString();
  QString dir = QCoreApplication::applicationDirPath();
  return CString::FromUtf8(QDir(dir).filePath(QStringLiteral("help/") + QString::fromUtf16(file.GetString()) + u'/' +
                                              QString::fromUtf16(page.GetString())).toStdString());
}

bool showHelp(LPCTSTR topic, bool inModal) {
  CString path = helpPagePath(topic);
  if (path.IsEmpty()) return false;
  QString file = QString::fromUtf16(path.GetString());
  // Checked before the window is touched, so a missing page leaves an open help window as it was.
  if (!QFileInfo(file).isFile()) return false;
  auto& w = helpWindow();
  if (!w) {
    w = new QTextBrowser;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(QStringLiteral("JQV Kelmot Help"));
    w->resize(800, 600);
  }
  w->setSource(QUrl::fromLocalFile(file));
  w->show();
  if (inModal) w->raise();
  return true;
}
