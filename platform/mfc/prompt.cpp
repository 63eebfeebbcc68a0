// The prompter: message boxes, modal dialogs and file dialogs shown, scripted or answered hidden.
#include <QtWidgets>
#include <cstdio>
#include <mutex>

#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxfilefilter.h"
#include "platform/mfc/afximpl.h"
#include "platform/mfc/afxprompt.h"
#include "platform/mfc/afxres.h"

using namespace afx;

namespace {
// Picks the route in runOnUiThread. Hidden and Script are decided before g_custom is looked at, so
// an installed prompter takes effect only in Normal mode.
AfxPromptMode g_mode = AfxPromptMode::Normal;
// Held as a plain pointer and not deleted here: whoever sets it keeps the object alive until
// another is set. Null brings back the built-in dialogs.
CPrompter* g_custom = nullptr;
std::function<void(const CString&)> g_hiddenSink;
// Consumed strictly from the front: a step leaves the queue when a request matches it, and a later
// step is not searched for.
std::deque<AfxPromptStep> g_script;
std::function<void(const AfxPromptRequest&)> g_unexpected;
std::vector<CString> g_log;

const char16_t* kindName(AfxPromptKind k) {
  switch (k) {
    case AfxPromptKind::MessageBox: return u"message box";
    case AfxPromptKind::ModalDialog: return u"dialog";
    case AfxPromptKind::FileOpen: return u"file open";
    case AfxPromptKind::FileSave: return u"file save";
    case AfxPromptKind::Folder: return u"folder";
    case AfxPromptKind::Color: return u"colour";
    case AfxPromptKind::Font: return u"font";
  }
  return u"prompt";
}

// Gives the one-line form used by both the script log and the hidden output. A box with text
// "Save?" and caption "Editor" reads "message box: Save? (Editor)"; a dialog with template 130,
// class CFoo and caption "Options" reads "dialog: 130 CFoo "Options"". Tests or tools that compare
// these lines depend on the exact punctuation.
CString describe(const AfxPromptRequest& r) {
  QString s = QString::fromUtf16(kindName(r.kind)) + QStringLiteral(": ");
  if (r.kind == AfxPromptKind::ModalDialog) {
    s += QString::number(r.templateId) + QLatin1Char(' ') + qs(r.className.GetString());
    if (!r.caption.IsEmpty()) s += QStringLiteral(" \"") + qs(r.caption.GetString()) + QLatin1Char('"');
  } else {
    s += qs(r.text.GetString());
    if (!r.caption.IsEmpty()) s += QStringLiteral(" (") + qs(r.caption.GetString()) + QLatin1Char(')');
  }
  return cs(s);
}

// A zero templateId and an empty match text act as wildcards, so a step with neither accepts a
// request on its kind alone. The match text is a case-sensitive substring looked for in the text,
// caption and class name. CFileDialog::DoModal fills in no text, so its requests are matched by
// their caption.
bool matches(const AfxPromptStep& st, const AfxPromptRequest& r) {
  bool sameKind = st.kind == r.kind ||
                  (st.kind == AfxPromptKind::FileOpen && r.kind == AfxPromptKind::FileSave && false);
  if (!sameKind) return false;
  if (st.templateId && st.templateId != r.templateId) return false;
  if (st.match.IsEmpty()) return true;
  QString m = qs(st.match.GetString());
  return qs(r.text.GetString()).contains(m) || qs(r.caption.GetString()).contains(m) ||
         qs(r.className.GetString()).contains(m);
}

// A box without a caption bears the program's name, as the application's title string gives it.
QString programTitle() {
  if (LPCTSTR name = AfxGetAppName(); name && *name) return qs(name);
  if (LPCTSTR title = AfxFindStringResource(AFX_IDS_APP_TITLE); title && *title) return qs(title);
  return QApplication::applicationName();
}

int showMessageBox(const AfxPromptRequest& r) {
  QMessageBox box(QApplication::activeWindow());
  box.setText(qs(r.text.GetString()));
  box.setWindowTitle(r.caption.IsEmpty() ? programTitle() : qs(r.caption.GetString()));
  switch (r.type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  // The order within each list counts, since the default button is found by its position here. The
  // pairs also lead back from Qt's button value to the ID the caller expects.
  std::vector<std::pair<QMessageBox::StandardButton, int>> buttons;
  switch (r.type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE: buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}}; break;
    case MB_YESNOCANCEL: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
  }
  QMessageBox::StandardButtons set;
  for (auto& b : buttons) set |= b.first;
  box.setStandardButtons(set);
  // The default-button bits shifted down give a zero-based index: MB_DEFBUTTON2 is 0x100, so it
  // becomes 1, which is No in a Yes/No box. An index past the last button is ignored and the
  // choice is left to Qt.
  size_t def = ((r.type & MB_DEFMASK) >> 8);
  if (def < buttons.size()) box.setDefaultButton(buttons[def].first);
  int res = box.exec();
  for (auto& b : buttons)
    if (b.first == res) return b.second;
  // Reached when exec returns none of the listed buttons. A box with a single button has nothing
  // to cancel and so counts as OK.
  return buttons.size() == 1 ? IDOK : IDCANCEL;
}

// Splits on ";" and drops blanks and empty pieces, so "*.txt; *.log;" gives two patterns. The
// result may be empty, which callers take as "no patterns".
std::vector<CString> patternsOf(const QString& text) {
  std::vector<CString> out;
  for (const QString& p : text.split(QLatin1Char(';'))) {
    const QString t = p.trimmed();
    if (!t.isEmpty()) out.push_back(cs(t));
  }
  return out;
}

QString joined(const std::vector<CString>& patterns) {
  QStringList out;
  for (const CString& p : patterns) out << qs(p.GetString());
  return out.join(QLatin1Char(' '));
}

// Qt reads the patterns from the parentheses that end a filter's text, blank-separated; the
// patterns that an MFC text shows there are ";"-separated, so the text gets them anew.
QString qtFilterText(const AfxFileFilterEntry& e) {
  static const QRegularExpression shownPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  QString label = qs(e.label.GetString());
  label.remove(shownPatterns);
  label = label.trimmed();
  const QString patterns = joined(e.patterns);
  return label.isEmpty() ? patterns : label + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

// Qt's dialog leaves Open disabled for a name that its current filter hides; a name typed
// that names existing files may be opened all the same, as the common dialog lets it.
void enableOpenForTypedNames(QFileDialog& dialog) {
  // These are the object names inside Qt's own widget dialog, so they are found only when the
  // native dialog is off. The accept mode must be set before this call too, since it is tested
  // here once.
  auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  if (!edit || !box || dialog.acceptMode() != QFileDialog::AcceptOpen) return;
  auto update = [&dialog, edit, box] {
    QPushButton* open = box->button(QDialogButtonBox::Open);
    // Only ever turns the button on; turning it off stays with the dialog, which does so in its
    // own handling of the text.
    if (!open || open->isEnabled() || edit->text().trimmed().isEmpty()) return;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return;
    // Each selected name must be an existing file, so one missing name or a folder among several
    // leaves Open as it was. absoluteFilePath returns an absolute path unchanged, so full paths
    // typed by the user work as well as bare names.
    for (const QString& f : files)
      if (!QFileInfo(dialog.directory().absoluteFilePath(f)).isFile()) return;
    open->setEnabled(true);
  };
  // After the dialog's own handling of the same signal, which connected first.
  QObject::connect(edit, &QLineEdit::textChanged, &dialog, update);
  // Queued, so the check runs from the event loop after the dialog has finished reacting to the
  // change and set the button itself.
  for (auto signal : {&QFileDialog::directoryEntered, &QFileDialog::filterSelected, &QFileDialog::currentChanged})
    QObject::connect(&dialog, signal, &dialog, update, Qt::QueuedConnection);
}

// Qt's own file dialog (the same on every desktop), with the MFC filter's entries and, when
// the request has one, a label and a drop-down in a row below the file-type list.
void showFileDialog(const AfxPromptRequest& r, AfxPromptAnswer& a) {
  // The answer is judged by its paths below: none means cancelled. Paths left over from an earlier
  // use would turn a cancel into an OK.
  a.paths.clear();
  const QString title = qs(r.caption.GetString());
  // A folder request ends here, so filters, flags, OK text and choices have no effect on it.
  if (r.kind == AfxPromptKind::Folder) {
    const QString d = QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, qs(r.initialDir.GetString()));
    if (!d.isEmpty()) a.paths.push_back(cs(QDir::toNativeSeparators(d)));
    a.result = a.paths.empty() ? IDCANCEL : IDOK;
    return;
  }
  const std::vector<AfxFileFilterEntry> entries = AfxParseFileFilter(r.filter);
  QStringList filters;
  for (const AfxFileFilterEntry& e : entries) filters << qtFilterText(e);
  int selected = 0;
  // A name with wildcards is the filter the dialog opens with; the name box stays empty.
  const std::vector<CString> namePatterns = AfxFilePatternsOfName(r.fileName);
  QString name = namePatterns.empty() ? qs(r.fileName.GetString()) : QString();
  // With the filter "Text|*.txt|Bitmaps|*.bmp" the name "*.bmp" equals the second entry's patterns
  // and selects index 1. The name "*.png" equals none, so it is put in front as a filter of its
  // own and the untouched index 0 selects it. The patterns must agree in number and order to count
  // as equal.
  if (!namePatterns.empty()) {
    auto same = std::find_if(entries.begin(), entries.end(), [&](const AfxFileFilterEntry& e) { return e.patterns == namePatterns; });
    if (same != entries.end()) {
      selected = static_cast<int>(same - entries.begin());
    } else {
      filters.prepend(joined(namePatterns));
    }
  }

  QFileDialog dialog(QApplication::activeWindow(), title, qs(r.initialDir.GetString()));
  // Needed for more than looks: the choice row and enableOpenForTypedNames both reach into the
  // widgets and layout that only Qt's own dialog has.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  const bool save = r.kind == AfxPromptKind::FileSave;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : (r.flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  // Qt asks before replacing a file by default, so the question has to be switched off when the
  // caller's flags don't request it.
  if (save && !(r.flags & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!r.okText.IsEmpty()) dialog.setLabelText(QFileDialog::Accept, qs(r.okText.GetString()));
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters[selected]);
  }
  if (!name.isEmpty()) dialog.selectFile(name);
  QComboBox* combo = nullptr;
  if (!r.choices.empty()) {
    auto* label = new QLabel(qs(r.choiceLabel.GetString()), &dialog);
    label->setObjectName(QStringLiteral("choiceLabel"));
    combo = new QComboBox(&dialog);
    combo->setObjectName(QStringLiteral("choiceCombo"));
    for (const CString& c : r.choices) combo->addItem(qs(c.GetString()));
    // The list is known not to be empty here, which keeps the upper bound at 0 or more, as
    // std::clamp needs. With three choices, 7 becomes 2 and -1 becomes 0.
    combo->setCurrentIndex(std::clamp(r.choiceSelected, 0, static_cast<int>(r.choices.size()) - 1));
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
      // Taken before either widget is added, so that label and drop-down share the first row after
      // the existing ones.
      const int row = grid->rowCount();
      grid->addWidget(label, row, 0);
      grid->addWidget(combo, row, 1);
    }
  }
  enableOpenForTypedNames(dialog);
  const bool ok = dialog.exec() == QDialog::Accepted;
  // Read whether or not the dialog was accepted, so the drop-down's last state reaches the caller
  // even after a cancel.
  if (combo) a.choice = cs(combo->currentText());
  if (ok)
    for (const QString& f : dialog.selectedFiles()) a.paths.push_back(cs(f));
  a.result = a.paths.empty() ? IDCANCEL : IDOK;
}

void runOnUiThread(const AfxPromptRequest& r, AfxPromptAnswer& a);
}  // namespace
// Declared between the two anonymous namespaces on purpose: inside one it would name a different
// function, local to this source, and the call below would not link to the real one.
void showChoiceDialog(const AfxPromptRequest& r, AfxPromptAnswer& a);   // commdlg.cpp
namespace {

// Shows nothing and waits for nobody. Message boxes get their least committing button and every
// other kind is cancelled; the description goes to the sink or, with none set, to stderr as UTF-8.
// AfxRunPrompt also comes here when no Qt application exists.
void hiddenAnswer(const AfxPromptRequest& r, AfxPromptAnswer& a) {
  a.paths.clear();
  a.result = r.kind == AfxPromptKind::MessageBox ? AfxSafeMessageBoxAnswer(r.type) : IDCANCEL;
  CString line = describe(r);
  if (g_hiddenSink) {
    g_hiddenSink(line);
  } else {
    QByteArray u = qs(line.GetString()).toUtf8();
    fprintf(stderr, "%s\n", u.constData());
  }
}

void scriptedAnswer(const AfxPromptRequest& r, AfxPromptAnswer& a) {
  // Logged before matching, so the log holds unexpected prompts as well as scripted ones, in the
  // order they came.
  g_log.push_back(describe(r));
  // A mismatched step stays at the front, so an unexpected prompt doesn't use up the step meant
  // for a later one.
  if (g_script.empty() || !matches(g_script.front(), r)) {
    // Unexpected: answered as the hidden mode would, then reported.
    a.result = r.kind == AfxPromptKind::MessageBox ? AfxSafeMessageBoxAnswer(r.type) : IDCANCEL;
    a.paths.clear();
    if (g_unexpected) g_unexpected(r);
    return;
  }
  // Copied and removed before the dialog runs: prompts raised from inside it come back through
  // this function and must find the next step at the front.
  AfxPromptStep st = g_script.front();
  g_script.pop_front();
  if (r.kind == AfxPromptKind::ModalDialog && r.dialog) {
    CDialog* dlg = r.dialog;
    // The dialog really runs: built, initialised, shown and looped; the step acts inside.
    a.result = static_cast<int>(runModal(dlg, [dlg, st]() {
      int res = st.onDialog ? st.onDialog(*dlg) : st.answer;
      // onDialog may already have closed the dialog, for instance by pressing its OK button; that
      // result then stands and the step's own value is dropped.
      if (dlg->m_pLoop && !dlg->m_bEnded) dlg->EndDialog(res);
    }));
    return;
  }
  a.result = st.answer;
  a.paths = st.paths;
  a.color = st.color;
  a.font = st.font;
  // A step that names no choice keeps the preselected one, with the index clamped just as the real
  // dialog does.
  if (!r.choices.empty())
    a.choice = st.choice.IsEmpty() ? r.choices[static_cast<size_t>(std::clamp(r.choiceSelected, 0, static_cast<int>(r.choices.size()) - 1))] : st.choice;
  // Keeps the rule of showFileDialog that OK comes with at least one path; a step answering IDOK
  // without paths counts as cancelled.
  if ((r.kind == AfxPromptKind::FileOpen || r.kind == AfxPromptKind::FileSave || r.kind == AfxPromptKind::Folder) && a.paths.empty() && a.result == IDOK)
    a.result = IDCANCEL;
}

void runOnUiThread(const AfxPromptRequest& r, AfxPromptAnswer& a) {
  switch (g_mode) {
    case AfxPromptMode::Hidden:
      hiddenAnswer(r, a);
      return;
    case AfxPromptMode::Script:
      scriptedAnswer(r, a);
      return;
    case AfxPromptMode::Normal:
      break;
  }
  if (g_custom) {
    g_custom->Prompt(r, a);
    return;
  }
  switch (r.kind) {
    case AfxPromptKind::MessageBox:
      a.result = showMessageBox(r);
      break;
    case AfxPromptKind::ModalDialog:
      // A null callback lets the user drive the dialog, where the script passes one that acts in
      // their place.
      a.result = r.dialog ? static_cast<int>(runModal(r.dialog, nullptr)) : IDCANCEL;
      break;
    case AfxPromptKind::Color:
    case AfxPromptKind::Font:
      showChoiceDialog(r, a);
      break;
    default:
      showFileDialog(r, a);
      break;
  }
}
}  // namespace

AfxPromptMode AfxGetPromptMode() { return g_mode; }
void AfxSetPromptMode(AfxPromptMode m) { g_mode = m; }
void AfxSetPrompter(CPrompter* p) { g_custom = p; }
void AfxSetHiddenOutput(std::function<void(const CString&)> sink) { g_hiddenSink = std::move(sink); }
// Resets the steps and the log together; the mode, the prompter, the sink and the
// unexpected-prompt handler stay as they are.
void AfxPromptScriptClear() {
  g_script.clear();
  g_log.clear();
}
void AfxPromptScriptAdd(const AfxPromptStep& st) { g_script.push_back(st); }
// A count above zero at the end of a scripted run means that some expected prompts never came.
size_t AfxPromptScriptRemaining() { return g_script.size(); }
void AfxSetUnexpectedPromptHandler(std::function<void(const AfxPromptRequest&)> h) { g_unexpected = std::move(h); }
// Refers to the live log, so later prompts extend it and AfxPromptScriptClear empties it; copy it
// to keep a snapshot.
const std::vector<CString>& AfxPromptLog() { return g_log; }

// Reads label and pattern pairs: "Text|*.txt|All|*.*||" gives two entries, and the empty pair left
// by the closing bars ends the loop. A last label without patterns is ignored, and a pair with a
// blank label or no patterns drops everything after it too.
std::vector<AfxFileFilterEntry> AfxParseFileFilter(const CString& filter) {
  const QStringList parts = qs(filter.GetString()).split(QLatin1Char('|'));
  std::vector<AfxFileFilterEntry> out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    AfxFileFilterEntry e{cs(parts[i]), patternsOf(parts[i + 1])};
    if (parts[i].trimmed().isEmpty() || e.patterns.empty()) break;
    out.push_back(std::move(e));
  }
  return out;
}

// An empty result means an ordinary file name. "*.cpp;*.h" gives two patterns, which
// showFileDialog then uses as a filter instead of a name.
std::vector<CString> AfxFilePatternsOfName(const CString& name) {
  const QString n = qs(name.GetString());
  if (!n.contains(QLatin1Char('*')) && !n.contains(QLatin1Char('?'))) return {};
  return patternsOf(n);
}

// Prefers Cancel where the box has it, then No, then Abort. A plain OK box leaves only IDOK. Icon
// and default-button bits are masked off and don't matter.
int AfxSafeMessageBoxAnswer(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
    case MB_CANCELTRYCONTINUE: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
  }
}

void AfxRunPrompt(const AfxPromptRequest& r, AfxPromptAnswer& a) {
  // Without an application object no widget can be made, so this comes before the mode: even
  // Script mode gets the hidden answer here.
  if (!QCoreApplication::instance()) {
    hiddenAnswer(r, a);
    return;
  }
  if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
    // The caller blocks until the GUI thread has answered, which is why the request and answer can
    // be captured by reference. The GUI thread must be running its event loop and must not be
    // waiting for this thread. The thread test above matters as well, because a blocking queued
    // call to one's own thread deadlocks.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&]() { runOnUiThread(r, a); }, Qt::BlockingQueuedConnection);
    return;
  }
  runOnUiThread(r, a);
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT) {
  // The application's boxes always bear an icon: without one asked for, the one its buttons imply.
  if (!(type & MB_ICONMASK)) {
    const UINT buttons = type & MB_TYPEMASK;
    // Yes/No and Yes/No/Cancel get the question mark, every other set the exclamation mark.
    // MessageBox below doesn't do this and passes its type on unchanged.
    type |= buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? MB_ICONQUESTION : MB_ICONEXCLAMATION;
  }
  AfxPromptRequest r;
  r.kind = AfxPromptKind::MessageBox;
  r.text = CString(text ? text : u"");
  r.type = type;
  AfxPromptAnswer a;
  AfxRunPrompt(r, a);
  return a.result;
}
int AfxMessageBox(UINT id, UINT type, UINT help) {
  LPCTSTR s = AfxFindStringResource(id);
  // An id without a string still shows a box, with empty text, so the caller gets an answer either
  // way.
  return AfxMessageBox(s ? s : u"", type, help);
}
int MessageBox(HWND, LPCTSTR text, LPCTSTR caption, UINT type) {
  AfxPromptRequest r;
  r.kind = AfxPromptKind::MessageBox;
  r.text = CString(text ? text : u"");
  r.caption = CString(caption ? caption : u"");
  r.type = type;
  AfxPromptAnswer a;
  AfxRunPrompt(r, a);
  return a.result;
}

// ---- CFileDialog ----
CFileDialog::CFileDialog(BOOL open, LPCTSTR defExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter, CWnd*)
    : m_bOpen(open), m_defExt(defExt ? defExt : u""), m_fileName(fileName ? fileName : u""), m_filter(filter ? filter : u"") {
  m_ofn.Flags = flags;
}
INT_PTR CFileDialog::DoModal() {
  AfxPromptRequest r;
  r.kind = m_bOpen ? AfxPromptKind::FileOpen : AfxPromptKind::FileSave;
  // Values set directly in m_ofn win over the members, for the folder here and the title below.
  r.initialDir = m_ofn.lpstrInitialDir ? CString(m_ofn.lpstrInitialDir) : m_initialDir;
  r.fileName = m_fileName;
  r.filter = m_filter;
  r.defExt = m_defExt;
  r.flags = m_ofn.Flags;
  r.caption = m_ofn.lpstrTitle ? CString(m_ofn.lpstrTitle) : m_title;
  r.okText = m_okText;
  r.choiceLabel = m_choiceLabel;
  r.choices = m_choices;
  r.choiceSelected = m_choiceSelected;
  AfxPromptAnswer a;
  AfxRunPrompt(r, a);
  // Overwritten on every run, cancelled or not, so the getters don't report the paths of an
  // earlier run.
  m_paths = a.paths;
  m_choice = a.choice;
  if (a.result == IDOK && !m_paths.empty() && !m_defExt.IsEmpty() && !m_bOpen) {
    QString p = qs(m_paths[0].GetString());
    // "report" with the default extension "txt" becomes "report.txt", while "report.v2" already
    // has a suffix and is kept. This comes before the replace question so that the question tests
    // the completed name.
    if (QFileInfo(p).suffix().isEmpty()) m_paths[0] = cs(p + QLatin1Char('.') + qs(m_defExt.GetString()));
  }
  // The desktop's dialog asks itself before a file is replaced; a scripted answer stands for the
  // name the user chose in it, so the question is asked here.
  if (a.result == IDOK && !m_paths.empty() && !m_bOpen && (m_ofn.Flags & OFN_OVERWRITEPROMPT) &&
      AfxGetPromptMode() == AfxPromptMode::Script && QFileInfo::exists(qs(m_paths[0].GetString()))) {
    const CString text = cs(QFileInfo(qs(m_paths[0].GetString())).fileName()) + u" already exists.\nDo you want to replace it?";
    // In Script mode this question is a prompt of its own and takes the next step. With no
    // matching step it is answered IDNO, and the save is cancelled.
    if (AfxMessageBox(text, MB_YESNO | MB_ICONWARNING) != IDYES) {
      m_paths.clear();
      return IDCANCEL;
    }
  }
  return a.result == IDOK && !m_paths.empty() ? IDOK : IDCANCEL;
}
// Takes effect at the next DoModal. The index is stored unchecked and clamped when the list is
// shown, and an empty list means no extra row.
void CFileDialog::AddChoice(LPCTSTR label, const std::vector<CString>& texts, int selected) {
  m_choiceLabel = label ? label : u"";
  m_choices = texts;
  m_choiceSelected = selected;
}
// With several files selected this and the getters below speak of the first one alone.
CString CFileDialog::GetPathName() const { return m_paths.empty() ? CString() : m_paths[0]; }
CString CFileDialog::GetFileName() const { return cs(QFileInfo(qs(GetPathName().GetString())).fileName()); }
CString CFileDialog::GetFileExt() const { return cs(QFileInfo(qs(GetPathName().GetString())).suffix()); }
// Drops only the last suffix: "notes.tar.gz" has the title "notes.tar" and the extension "gz".
CString CFileDialog::GetFileTitle() const { return cs(QFileInfo(qs(GetPathName().GetString())).completeBaseName()); }
CString CFileDialog::GetFolderPath() const { return cs(QFileInfo(qs(GetPathName().GetString())).absolutePath()); }
