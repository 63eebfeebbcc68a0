// Window classes: creation, and the own behaviour of the edit, button, static, combo box,
// list box and scroll bar classes with Windows' notifications.
#include <QToolTip>
#include <QtWidgets>
#include <mutex>

#include "platform/mfc/afximpl.h"

using namespace afx;

namespace {

// Builds Windows-style controls out of Qt widgets. createWindow finds the class name in the table
// of classes(), whose entry makes both the widget and a NativeClass object: its attach turns Qt
// signals into notifications to the parent, its proc answers window messages by acting on the
// widget. The control classes at the end mostly pack their arguments into such messages. A
// notification can run program code that destroys the window, so code that goes on after one looks
// the handle up again with fromHandle. Guard flags and signal blockers keep the program's own
// changes from passing for the user's.
int clampSel(int v, int n) { return v < 0 ? n : std::min(v, n); }

// ---------------------------------------------------------------- balloon tip of an edit
// As Windows' balloon it stays below its edit until the edit is typed into, hidden or gone, the
// balloon is clicked or its time is up; Qt's tool tip would go with the next move of the mouse.
constexpr char kBalloonName[] = "kelmotBalloonTip";
constexpr int kBalloonMilliseconds = 10000;

// The label is a child of its edit, so Qt deletes it together with the edit. The object name lets
// of() find it again, which is how one edit gets by with a single balloon.
class BalloonTip : public QLabel {
 public:
  explicit BalloonTip(QWidget* edit) : QLabel(edit, Qt::ToolTip), m_edit(edit) {
    setObjectName(QString::fromLatin1(kBalloonName));
    // The edit's window must stay active while the balloon appears, since the user goes on typing
    // there.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setPalette(QToolTip::palette());
    setFont(QToolTip::font());
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMargin(4);
    // showTip hands over HTML, so the format is fixed here and not left to Qt's guess from the
    // text.
    setTextFormat(Qt::RichText);
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
    // The filter sees the edit's events before the edit does; eventFilter takes the balloon down
    // from there.
    edit->installEventFilter(this);
  }
  static BalloonTip* of(QWidget* edit) {
    // The search stays with the direct children, where the constructor puts the label. A null edit
    // gives null.
    return edit ? edit->findChild<BalloonTip*>(QString::fromLatin1(kBalloonName), Qt::FindDirectChildrenOnly) : nullptr;
  }
  void showTip(const QString& title, const QString& text) {
    // Escaping comes before the line breaks are turned into tags; the other way round, the break
    // tags would be escaped too and show as text.
    QString shown = text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
    if (!title.isEmpty()) shown = QLatin1String("<b>") + title.toHtmlEscaped() + QLatin1String("</b><br>") + shown;
    setText(shown);
    adjustSize();
    // Below the edit's left end; an edit near the screen's edge (a grid's last column) would push
    // it off, so it moves in, and above the edit when there is no room below.
    // Its frame is known once it shows.
    const QPoint top = m_edit->mapToGlobal(QPoint(0, 0));
    move(top.x(), top.y() + m_edit->height());
    show();
    if (QScreen* screen = m_edit->screen()) {
      const QRect area = screen->availableGeometry();
      QRect g = frameGeometry();
      // With no room below, the balloon moves above the edit: if the edit's top is at y 700, the
      // balloon's last row lands on 699.
      if (g.bottom() > area.bottom()) g.moveBottom(top.y() - 1);
      if (g.right() > area.right()) g.moveRight(area.right());
      // The left and top corrections come last, so a balloon larger than the screen keeps its
      // beginning in view and loses its end.
      if (g.left() < area.left()) g.moveLeft(area.left());
      if (g.top() < area.top()) g.moveTop(area.top());
      if (g.topLeft() != pos()) move(g.topLeft());
    }
    raise();
    // Starting a running timer begins its time anew, so a tip shown again stays for the full
    // period.
    m_timer.start(kBalloonMilliseconds);
  }

 protected:
  // The result is false, so the edit still handles the event itself after the balloon has reacted
  // to it.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == m_edit) {
      if (e->type() == QEvent::Hide) hide();
      // A key typed into the edit ends it; the key's own handling may show it again.
      if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // The keys from Key_Shift to Key_ScrollLock are modifiers and locks, which type nothing.
        // Pressing Shift alone therefore leaves the balloon up, while a letter or Return hides it.
        if (key < Qt::Key_Shift || key > Qt::Key_ScrollLock) hide();
      }
    }
    return false;
  }
  void mousePressEvent(QMouseEvent*) override { hide(); }

 private:
  QWidget* m_edit;
  QTimer m_timer;
};

// ---------------------------------------------------------------- edit
class EditNative : public NativeClass {
 public:
  // Up while the program itself changes the text. The contentsChange connection of a multi-line
  // edit then stays quiet, and the message that made the change reports it afterwards.
  bool guard = false;

  // makeEdit builds either a line edit or a plain text edit according to ES_MULTILINE, so one of
  // le and pe gives null; the methods below choose their branch by that.
  static QLineEdit* le(KWindow* k) { return qobject_cast<QLineEdit*>(k->widget); }
  static QPlainTextEdit* pe(KWindow* k) { return qobject_cast<QPlainTextEdit*>(k->widget); }

  bool focusable(KWindow*) const override { return true; }

  // Sends EN_UPDATE and then EN_CHANGE, in Windows' order. The handler of the first may destroy
  // the window, so the handle is looked up again before the second. While createWindow is still
  // putting in the first text, nothing is sent.
  static void changed(HWND h) {
    KWindow* k = fromHandle(h);
    if (!k || k->creating) return;
    notifyParent(k, EN_UPDATE);
    if ((k = fromHandle(h))) notifyParent(k, EN_CHANGE);
  }

  void attach(KWindow* k) override {
    // The connections keep the handle and not the KWindow pointer, so a signal that comes after
    // the window's end finds no window instead of a dead object.
    HWND h = toHandle(k);
    if (QLineEdit* l = le(k)) {
      QObject::connect(l, &QLineEdit::textEdited, l, [h](const QString&) { changed(h); });
    } else if (QPlainTextEdit* p = pe(k)) {
      QObject::connect(p->document(), &QTextDocument::contentsChange, p, [this, h](int, int removed, int added) {
        if (!guard && (removed || added)) changed(h);
      });
    }
  }

  // Gives the text with Windows' line ends. Qt's document separates lines by LF alone, so a
  // multi-line "a", break, "b" is 3 characters in Qt and 4 here.
  QString text(KWindow* k) const {
    if (QLineEdit* l = le(k)) return l->text();
    if (QPlainTextEdit* p = pe(k)) {
      QString t = p->toPlainText();
      t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
      return t;
    }
    return QString();
  }
  // Replaces the whole text with the guard up and sends nothing itself; WM_SETTEXT calls changed()
  // afterwards. Line ends go from CR LF to LF, the reverse of text().
  void setText(KWindow* k, QString t) {
    guard = true;
    if (QLineEdit* l = le(k)) {
      l->setText(t);
      // QLineEdit leaves the caret at the end of a new text; Windows has it at the start, which
      // also keeps the beginning of a long text in view.
      l->setCursorPosition(0);
      l->setModified(false);
    } else if (QPlainTextEdit* p = pe(k)) {
      t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
      p->setPlainText(t);
    }
    guard = false;
  }
  // Gives the selection as start and end, the end being one past the last selected character;
  // without a selection both are the caret. With "bcd" selected in "abcdef" the result is 1 and 4.
  void getSel(KWindow* k, int& s, int& e) const {
    if (QLineEdit* l = le(k)) {
      if (l->hasSelectedText()) {
        s = l->selectionStart();
        e = s + static_cast<int>(l->selectedText().size());
      } else {
        s = e = l->cursorPosition();
      }
    } else if (QPlainTextEdit* p = pe(k)) {
      QTextCursor c = p->textCursor();
      s = c.selectionStart();
      e = c.selectionEnd();
    } else {
      s = e = 0;
    }
  }
  // A start of -1 removes the selection. An end of -1 means the end of the text, which clampSel
  // supplies: in "hello", 1 and -1 select "ello", and 0 and 99 select the whole word.
  void setSel(KWindow* k, int s, int e) {
    int n = static_cast<int>(text(k).size());
    if (QLineEdit* l = le(k)) {
      if (s == -1) {
        l->deselect();
        return;
      }
      s = clampSel(s, n);
      e = clampSel(e, n);
      if (s == e) l->setCursorPosition(s);
      else l->setSelection(s, e - s);
    } else if (QPlainTextEdit* p = pe(k)) {
      QTextCursor c = p->textCursor();
      // Qt's cursor counts a line break as one position, while n counts CR LF as two. The bound
      // must come from Qt's own text, or a position past the document's end could reach
      // setPosition, which refuses it.
      int len = static_cast<int>(p->toPlainText().size());
      if (s == -1) {
        c.clearSelection();
      } else {
        // The first call sets anchor and caret together, the second moves the caret alone, so the
        // caret ends up at e.
        c.setPosition(clampSel(s, len));
        c.setPosition(clampSel(e, len), QTextCursor::KeepAnchor);
      }
      p->setTextCursor(c);
    }
  }
  bool readOnly(KWindow* k) const {
    if (QLineEdit* l = le(k)) return l->isReadOnly();
    if (QPlainTextEdit* p = pe(k)) return p->isReadOnly();
    return false;
  }
  // Runs a programmatic edit and reports it as Windows does when the text changed.
  template <class F>
  void edit(KWindow* k, F f) {
    // The text is compared before and after, so an undo with nothing to undo, or a cut with
    // nothing selected, is not reported as a change.
    QString before = text(k);
    guard = true;
    f();
    guard = false;
    if (text(k) != before) changed(toHandle(k));
  }

  LRESULT proc(KWindow* k, UINT msg, WPARAM wp, LPARAM lp) override {
    QLineEdit* l = le(k);
    QPlainTextEdit* p = pe(k);
    switch (msg) {
      case WM_SETTEXT: {
        setText(k, qs(reinterpret_cast<LPCTSTR>(lp)));
        // Windows reports every WM_SETTEXT, also one that leaves the text as it was.
        changed(toHandle(k));
        return TRUE;
      }
      case WM_GETTEXT:
        return copyText(text(k), reinterpret_cast<LPTSTR>(lp), static_cast<int>(wp));
      case WM_GETTEXTLENGTH:
        return text(k).size();
      case EM_SETSEL:
        // A start of -1 arrives as a WPARAM with its bits all set; going through INT_PTR makes it
        // -1 again for setSel.
        setSel(k, static_cast<int>(static_cast<INT_PTR>(wp)), static_cast<int>(lp));
        return 0;
      case EM_GETSEL: {
        int s, e;
        getSel(k, s, e);
        if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(s);
        if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(e);
        // The packed result has 16 bits for each end, so positions above 65535 come out whole only
        // through the two pointers, either of which may be null.
        return MAKELRESULT(s, e);
      }
      case EM_SETREADONLY: {
        bool ro = wp != 0;
        if (l) l->setReadOnly(ro);
        if (p) p->setReadOnly(ro);
        // The style bit follows the widget, so that code reading the window's style sees the
        // present state and not the one it was created with.
        if (ro) k->style |= ES_READONLY;
        else k->style &= ~ES_READONLY;
        // Windows draws read-only edits on the dialog background.
        QPalette pal = k->widget->palette();
        pal.setColor(QPalette::Base, QApplication::palette().color(ro ? QPalette::Window : QPalette::Base));
        k->widget->setPalette(pal);
        return TRUE;
      }
      case EM_REPLACESEL: {
        QString t = qs(reinterpret_cast<LPCTSTR>(lp));
        // The new text replaces the selection, or goes in at the caret if there is none. Read-only
        // is not tested here, unlike for undo, cut, paste and clear: it binds the user, not the
        // program.
        edit(k, [&] {
          if (l) l->insert(t);
          if (p) p->insertPlainText(QString(t).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        });
        return 0;
      }
      case EM_SCROLLCARET:
        if (p) p->ensureCursorVisible();
        return TRUE;
      case EM_LINELENGTH: {
        if (l) {
          int s, e;
          getSel(k, s, e);
          return static_cast<int>(l->text().size()) - (e - s);
        }
        if (p) {
          // wp is a character position somewhere in the wanted line, not a line number; a negative
          // one stands for the line of the caret.
          int idx = static_cast<int>(static_cast<INT_PTR>(wp));
          QTextBlock b = idx < 0 ? p->textCursor().block() : p->document()->findBlock(idx);
          // A block's length includes its closing separator, so one comes off: the line "abc" has
          // a block length of 4 and gives 3.
          return b.isValid() ? b.length() - 1 : 0;
        }
        return 0;
      }
      case EM_GETLINECOUNT:
        // A line is a block of the document, which means a paragraph: one that wraps over three
        // rows on the screen counts once. The other messages that take or give line numbers
        // through blocks count the same way.
        return p ? p->document()->blockCount() : 1;
      case EM_LINEINDEX: {
        if (!p) return 0;
        int line = static_cast<int>(static_cast<INT_PTR>(wp));
        // A negative line number asks for the line of the caret. A number past the last line has
        // no block and gives -1.
        QTextBlock b = line < 0 ? p->textCursor().block() : p->document()->findBlockByNumber(line);
        return b.isValid() ? b.position() : -1;
      }
      case EM_LINEFROMCHAR: {
        if (!p) return 0;
        int idx = static_cast<int>(static_cast<INT_PTR>(wp));
        QTextBlock b = idx < 0 ? p->textCursor().block() : p->document()->findBlock(idx);
        return b.isValid() ? b.blockNumber() : 0;
      }
      case EM_GETLINE: {
        auto* buf = reinterpret_cast<LPTSTR>(lp);
        if (!buf) return 0;
        // The caller leaves the size of its buffer in the buffer's first WORD, which has to be
        // read before the text overwrites it. As in Windows no closing zero is written, so the
        // caller must go by the returned count.
        int max = *reinterpret_cast<WORD*>(buf);
        QString t = l ? l->text() : QString();
        if (p) {
          QTextBlock b = p->document()->findBlockByNumber(static_cast<int>(wp));
          t = b.isValid() ? b.text() : QString();
        }
        int n = std::min<int>(static_cast<int>(t.size()), max);
        memcpy(buf, t.utf16(), static_cast<size_t>(n) * 2);
        return n;
      }
      case EM_GETFIRSTVISIBLELINE:
        return p ? p->cursorForPosition(QPoint(0, 0)).blockNumber() : 0;
      case EM_LINESCROLL:
        // The vertical bar of a QPlainTextEdit counts in lines, not pixels, so lp can be added as
        // it is. wp, the distance sideways, is not used.
        if (p) p->verticalScrollBar()->setValue(p->verticalScrollBar()->value() + static_cast<int>(lp));
        return TRUE;
      case EM_SHOWBALLOONTIP: {
        const auto* tip = reinterpret_cast<const EDITBALLOONTIP*>(lp);
        if (!tip || !k->widget) return FALSE;
        // The title, text and icon are kept as properties of the widget, where
        // AfxGetEditBalloonTip reads them back. Null pointers for title or text are replaced
        // before the conversion.
        k->widget->setProperty("kelmotBalloonTitle", QString::fromUtf16(tip->pszTitle ? tip->pszTitle : u""));
        k->widget->setProperty("kelmotBalloonText", QString::fromUtf16(tip->pszText ? tip->pszText : u""));
        k->widget->setProperty("kelmotBalloonIcon", tip->ttiIcon);
        // A balloon made earlier is used again, so a second tip on the same edit takes the place
        // of the first instead of covering it.
        BalloonTip* balloon = BalloonTip::of(k->widget);
        if (!balloon) balloon = new BalloonTip(k->widget);
        balloon->showTip(k->widget->property("kelmotBalloonTitle").toString(),
                         k->widget->property("kelmotBalloonText").toString());
        return TRUE;
      }
      case EM_HIDEBALLOONTIP:
        if (!k->widget) return FALSE;
        // Setting an invalid QVariant removes the property, and AfxGetEditBalloonTip takes the
        // missing text as a sign that there is no balloon.
        k->widget->setProperty("kelmotBalloonTitle", QVariant());
        k->widget->setProperty("kelmotBalloonText", QVariant());
        if (BalloonTip* balloon = BalloonTip::of(k->widget)) balloon->hide();
        return TRUE;
      case EM_LIMITTEXT:
        // Zero asks for the largest limit, which is 32767 here, as it is in a QLineEdit by
        // default. A multi-line edit takes no limit; EM_GETLIMITTEXT answers with a very large
        // number for it.
        if (l) l->setMaxLength(wp == 0 || wp > 32767 ? 32767 : static_cast<int>(wp));
        return 0;
      case EM_GETLIMITTEXT:
        return l ? l->maxLength() : 0x7FFFFFFE;
      case EM_GETMODIFY:
        return l ? l->isModified() : (p ? p->document()->isModified() : 0);
      case EM_SETMODIFY:
        if (l) l->setModified(wp != 0);
        if (p) p->document()->setModified(wp != 0);
        return 0;
      case EM_CANUNDO:
        return l ? l->isUndoAvailable() : (p ? p->document()->isUndoAvailable() : 0);
      case EM_UNDO:
      case WM_UNDO:
        if (readOnly(k)) return FALSE;
        edit(k, [&] {
          if (l) l->undo();
          if (p) p->undo();
        });
        return TRUE;
      case EM_EMPTYUNDOBUFFER:
        if (p) p->document()->clearUndoRedoStacks();
        return 0;
      case EM_SETPASSWORDCHAR:
        // A character other than zero turns masking on, but the mask shown is the one of Qt's
        // style, not the character passed.
        if (l) l->setEchoMode(wp ? QLineEdit::Password : QLineEdit::Normal);
        return 0;
      case EM_SETMARGINS:
        if (l) l->setTextMargins((wp & 1) ? LOWORD(lp) : 0, 0, (wp & 2) ? HIWORD(lp) : 0, 0);
        return 0;
      case WM_COPY:
        if (l) l->copy();
        if (p) p->copy();
        return 0;
      case WM_CUT:
        if (readOnly(k)) return 0;
        edit(k, [&] {
          if (l) l->cut();
          if (p) p->cut();
        });
        return 0;
      case WM_PASTE:
        if (readOnly(k)) return 0;
        edit(k, [&] {
          if (l) l->paste();
          if (p) p->paste();
        });
        return 0;
      case WM_CLEAR:
        if (readOnly(k)) return 0;
        edit(k, [&] {
          if (l) l->del();
          if (p) p->textCursor().removeSelectedText();
        });
        return 0;
      case WM_KILLFOCUS:
        // The widget's own handling comes before the parent hears of the focus change. The window
        // may have gone in between, so the handle is tested before notifyParent; the focus
        // messages of the other classes keep the same order.
        runNative(k, msg, wp, lp);
        if (fromHandle(toHandle(k))) notifyParent(k, EN_KILLFOCUS);
        return 0;
      case WM_SETFOCUS:
        runNative(k, msg, wp, lp);
        if (fromHandle(toHandle(k))) notifyParent(k, EN_SETFOCUS);
        return 0;
      case WM_GETDLGCODE: {
        LRESULT c = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // A multi-line edit that wants returns takes Enter, but in a dialog Tab moves on, as the
        // Windows edit does (a program that wants Tab typed answers DLGC_WANTTAB itself).
        const auto* m = reinterpret_cast<const MSG*>(lp);
        // lp holds the key message the question is about, or null if it is asked in general. With
        // null there is no Tab to single out, and a multi-line edit with ES_WANTRETURN claims all
        // keys.
        const bool tab = m && (m->message == WM_KEYDOWN || m->message == WM_CHAR) && m->wParam == VK_TAB;
        if (p && (k->style & ES_WANTRETURN) && !tab) c |= DLGC_WANTALLKEYS;
        return c;
      }
      default:
        return NativeClass::proc(k, msg, wp, lp);
    }
  }
};

// ---------------------------------------------------------------- button
class ButtonNative : public NativeClass {
 public:
  static QAbstractButton* btn(KWindow* k) { return qobject_cast<QAbstractButton*>(k->widget); }
  static DWORD type(KWindow* k) { return k->style & BS_TYPEMASK; }
  bool focusable(KWindow* k) const override { return type(k) != BS_GROUPBOX; }

  void attach(KWindow* k) override {
    QAbstractButton* b = btn(k);
    // A group box is a QGroupBox and no QAbstractButton, so it has no clicks to connect.
    if (!b) return;
    HWND h = toHandle(k);
    QObject::connect(b, &QAbstractButton::clicked, b, [h]() {
      KWindow* kk = fromHandle(h);
      if (!kk) return;
      DWORD t = type(kk);
      if (t == BS_CHECKBOX || t == BS_RADIOBUTTON || t == BS_3STATE) {
        // Not an automatic button: the state is the program's to set.
        QAbstractButton* bb = btn(kk);
        QSignalBlocker block(bb);
        // Qt has changed the check by the time clicked arrives. On a two-state button changing it
        // once more restores the old state, and the program decides about it in its BN_CLICKED
        // handler. The blocker keeps this step from sending signals of its own.
        bb->setChecked(!bb->isChecked());
      } else if (t == BS_AUTORADIOBUTTON) {
        // The group is put in order before BN_CLICKED goes out, so the parent's handler reads the
        // new state from each button. The messages sent on the way may end this window, hence the
        // new lookup.
        checkAutoRadio(kk);
        if (!(kk = fromHandle(h))) return;
      }
      notifyParent(kk, BN_CLICKED);
    });
  }

  // An automatic radio button checks itself (a click on a checked one too) and clears the
  // other automatic radio buttons its parent's group walk reaches.
  static void checkAutoRadio(KWindow* k) {
    HWND h = toHandle(k);
    // The message goes through the window's procedure and not straight to proc, so a class of the
    // program that handles BM_SETCHECK sees it as well.
    callWndProc(k, BM_SETCHECK, BST_CHECKED, 0);
    if (!(k = fromHandle(h)) || !k->parent || !k->parent->wnd || !k->wnd) return;
    CWnd* parent = k->parent->wnd;
    // The walk wraps round inside the group and could enter a ring that does not contain this
    // button. Keeping the handles met so far ends it at the first repetition, whichever button
    // that is.
    std::vector<HWND> seen{h};
    for (CWnd* s = parent->GetNextDlgGroupItem(k->wnd); s && std::find(seen.begin(), seen.end(), s->m_hWnd) == seen.end();
         s = parent->GetNextDlgGroupItem(s)) {
      seen.push_back(s->m_hWnd);
      KWindow* sk = fromHandle(s->m_hWnd);
      if (sk && sk->kind == Kind::Button && type(sk) == BS_AUTORADIOBUTTON) s->SendMessage(BM_SETCHECK, BST_UNCHECKED);
      // BM_SETCHECK can run program code, so the walk stops if this button or the parent has gone;
      // the next step would need both.
      if (!fromHandle(h) || !fromHandle(parent->m_hWnd)) return;
    }
  }

  LRESULT proc(KWindow* k, UINT msg, WPARAM wp, LPARAM lp) override {
    QAbstractButton* b = btn(k);
    switch (msg) {
      case BM_GETCHECK:
        if (auto* c = qobject_cast<QCheckBox*>(k->widget)) {
          Qt::CheckState s = c->checkState();
          return s == Qt::Checked ? BST_CHECKED : s == Qt::PartiallyChecked ? BST_INDETERMINATE : BST_UNCHECKED;
        }
        if (qobject_cast<QRadioButton*>(k->widget)) return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        return BST_UNCHECKED;
      case BM_SETCHECK:
        if (auto* c = qobject_cast<QCheckBox*>(k->widget)) {
          // A check set by the program is not a click, so Qt's signals are held back while it
          // changes.
          QSignalBlocker block(c);
          if (wp == BST_INDETERMINATE) {
            c->setTristate(true);
            c->setCheckState(Qt::PartiallyChecked);
          } else {
            c->setCheckState(wp == BST_CHECKED ? Qt::Checked : Qt::Unchecked);
          }
        } else if (auto* r = qobject_cast<QRadioButton*>(k->widget)) {
          QSignalBlocker block(r);
          r->setChecked(wp == BST_CHECKED);
          // Windows moves the tab stop with the check, so Tab enters a group at its checked button.
          if (wp) k->style |= WS_TABSTOP;
          else k->style &= ~WS_TABSTOP;
        }
        return 0;
      case BM_GETSTATE: {
        // Starts from the check state and adds the pressed and focus flags as bits: a checked box
        // that has the focus gives 1 | 8 = 9.
        LRESULT s = proc(k, BM_GETCHECK, 0, 0);
        if (b && b->isDown()) s |= BST_PUSHED;
        if (k->widget->hasFocus()) s |= BST_FOCUS;
        return s;
      }
      case BM_SETSTATE:
        if (b) b->setDown(wp != 0);
        return 0;
      case BM_CLICK:
        // click() makes Qt emit clicked, so the handler from attach runs as for the mouse, with
        // the automatic radio buttons and BN_CLICKED. On a disabled button Qt does nothing.
        if (b) b->click();
        return 0;
      case BM_SETSTYLE: {
        // Only the type bits are exchanged, the other styles stay. The widget remains the one
        // makeButton chose, so this moves the default mark between push buttons but cannot turn
        // one into a check box.
        k->style = (k->style & ~BS_TYPEMASK) | (static_cast<DWORD>(wp) & BS_TYPEMASK);
        if (auto* pb = qobject_cast<QPushButton*>(k->widget)) pb->setDefault(type(k) == BS_DEFPUSHBUTTON);
        return 0;
      }
      case BM_SETIMAGE: {
        LRESULT old = 0;
        if (b) {
          QPixmap px = wp == IMAGE_ICON ? iconPixmap(reinterpret_cast<HICON>(lp))
                                        : (gdi(reinterpret_cast<HGDIOBJ>(lp)) ? gdi(reinterpret_cast<HGDIOBJ>(lp))->pixmap : QPixmap());
          b->setIcon(QIcon(px));
          // Qt scales an icon down to the button's icon size, so that size is set to the image's
          // own to show it unchanged.
          b->setIconSize(px.size());
        }
        return old;
      }
      case WM_SETTEXT:
        // The text is kept as the program gave it, with its '&' marks; WM_GETTEXT and
        // WM_GETTEXTLENGTH answer from this copy and not from the widget.
        k->text = qs(reinterpret_cast<LPCTSTR>(lp));
        if (auto* g = qobject_cast<QGroupBox*>(k->widget)) g->setTitle(k->text);
        else if (b) b->setText(k->text);
        return TRUE;
      case WM_GETTEXT:
        return copyText(k->text, reinterpret_cast<LPTSTR>(lp), static_cast<int>(wp));
      case WM_GETTEXTLENGTH:
        return k->text.size();
      case WM_GETDLGCODE: {
        DWORD t = type(k);
        if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (t == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        // A group box is a button by class, but it cannot take the focus, so it answers as a
        // static does.
        if (t == BS_GROUPBOX) return DLGC_STATIC;
        return DLGC_BUTTON;
      }
      case WM_SETFOCUS:
        runNative(k, msg, wp, lp);
        // The focus notifications need BS_NOTIFY, while BN_CLICKED goes out without it.
        if ((k->style & BS_NOTIFY) && fromHandle(toHandle(k))) notifyParent(k, BN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        runNative(k, msg, wp, lp);
        if ((k->style & BS_NOTIFY) && fromHandle(toHandle(k))) notifyParent(k, BN_KILLFOCUS);
        return 0;
      case WM_PAINT:
        if (type(k) == BS_OWNERDRAW) {
          // An owner-drawn button is painted through ownerDraw alone, with its state as flags:
          // pressed while it has the focus gives ODS_SELECTED | ODS_FOCUS. The painting of the
          // base class is left out.
          UINT st = 0;
          if (b && b->isDown()) st |= ODS_SELECTED;
          if (k->widget->hasFocus()) st |= ODS_FOCUS;
          if (!k->widget->isEnabled()) st |= ODS_DISABLED;
          ownerDraw(k, ODT_BUTTON, 0, st, 0, k->widget->rect());
          return 0;
        }
        return NativeClass::proc(k, msg, wp, lp);
      default:
        return NativeClass::proc(k, msg, wp, lp);
    }
  }
};

// ---------------------------------------------------------------- static
class StaticNative : public NativeClass {
 public:
  LRESULT proc(KWindow* k, UINT msg, WPARAM wp, LPARAM lp) override {
    auto* label = qobject_cast<QLabel*>(k->widget);
    switch (msg) {
      case WM_SETTEXT:
        k->text = qs(reinterpret_cast<LPCTSTR>(lp));
        if (label && !(k->style & (SS_ICON | SS_BITMAP)))
          label->setText((k->style & SS_NOPREFIX) ? k->text : stripMnemonic(k->text));
        return TRUE;
      case WM_GETTEXT:
        return copyText(k->text, reinterpret_cast<LPTSTR>(lp), static_cast<int>(wp));
      case WM_GETTEXTLENGTH:
        return k->text.size();
      case STM_SETICON:
      case STM_SETIMAGE: {
        // extra holds the handle of the current image, so that the get messages can return it and
        // the next set message can give the old one back. Icons and bitmaps share this one slot.
        auto old = k->extra;
        // STM_SETICON carries its handle in wp, whereas STM_SETIMAGE has the kind of image in wp
        // and the handle in lp.
        k->extra = reinterpret_cast<void*>(msg == STM_SETICON ? wp : lp);
        if (label) {
          bool icon = msg == STM_SETICON || wp == IMAGE_ICON;
          QPixmap px = icon ? iconPixmap(reinterpret_cast<HICON>(k->extra))
                            : (gdi(k->extra) ? gdi(k->extra)->pixmap : QPixmap());
          label->setPixmap(px);
        }
        return reinterpret_cast<LRESULT>(old);
      }
      case STM_GETICON:
      case STM_GETIMAGE:
        return reinterpret_cast<LRESULT>(k->extra);
      case WM_LBUTTONUP:
        // A static reports clicks only if it was created with SS_NOTIFY. The click counts on
        // release; the press is answered below without further handling.
        if (k->style & SS_NOTIFY) notifyParent(k, STN_CLICKED);
        return 0;
      case WM_LBUTTONDBLCLK:
        if (k->style & SS_NOTIFY) notifyParent(k, STN_DBLCLK);
        return 0;
      case WM_LBUTTONDOWN:
        return 0;
      case WM_GETDLGCODE:
        return DLGC_STATIC;
      case WM_PAINT:
        if ((k->style & SS_TYPEMASK) == SS_OWNERDRAW) {
          ownerDraw(k, ODT_STATIC, 0, 0, 0, k->widget->rect());
          return 0;
        }
        return NativeClass::proc(k, msg, wp, lp);
      default:
        return NativeClass::proc(k, msg, wp, lp);
    }
  }
};

// ---------------------------------------------------------------- combo box
class ComboWidget : public LayerWidget<QComboBox> {
 public:
  using LayerWidget<QComboBox>::LayerWidget;
  // The least width asked for with CB_SETDROPPEDWIDTH. At 0 the width follows from the combo box
  // and its widest item.
  int droppedWidth = 0;
  // Tells the parent first and measures afterwards: a program may fill the list in its
  // CBN_DROPDOWN handler, and the row height and the widths must be those of the items then
  // present.
  void showPopup() override {
    HWND h = toHandle(kw);
    if (kw) notifyParent(kw, CBN_DROPDOWN);
    // The handler may have destroyed the combo box, and with it this object, so nothing of it may
    // be touched before this test. The same holds after the colours are asked for below.
    if (!fromHandle(h)) return;
    if (kw && kw->listHeight > 0) {
      // Turns the list height into a number of rows: 200 pixels with rows of 16 give 12. An empty
      // list has no row to measure, so the font's height plus 2 stands in, and at least one row is
      // shown.
      int ih = std::max(1, view()->sizeHintForRow(0) > 0 ? view()->sizeHintForRow(0) : fontMetrics().height() + 2);
      setMaxVisibleItems(std::max(1, kw->listHeight / ih));
    }
    // The list also takes the width of its widest item, which Qt would elide in the middle.
    int widest = view()->sizeHintForColumn(0) + 2 * view()->frameWidth();
    // With more items than rows a scroll bar appears inside the list; without this allowance it
    // would take its width from the widest text.
    if (count() > maxVisibleItems()) widest += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    view()->setMinimumWidth(std::max({droppedWidth, width(), widest}));
    if (kw) applyCtlColor(kw, view(), WM_CTLCOLORLISTBOX);
    if (!fromHandle(h)) return;
    QComboBox::showPopup();
  }
  // The program closing the list hears CBN_CLOSEUP at once. When the user closes it, Qt hides
  // the list before it takes the item picked; the notification follows once the pick is
  // made, so that the selection read on CBN_CLOSEUP is the one the user chose.
  bool closingByProgram = false;
  void hidePopup() override {
    // Visibility is read before the base class hides the list. hidePopup can also be called with
    // the list already closed, and then no CBN_CLOSEUP may go out.
    bool was = view()->isVisible();
    QComboBox::hidePopup();
    if (!was || !kw) return;
    if (closingByProgram) {
      notifyParent(kw, CBN_CLOSEUP);
      return;
    }
    HWND h = toHandle(kw);
    // The queued call runs when control is back in the event loop, so CBN_SELENDOK and
    // CBN_SELCHANGE come before CBN_CLOSEUP. With this widget as its context, Qt drops the call if
    // the widget is deleted first.
    QMetaObject::invokeMethod(
        this,
        [this, h] {
          // A list dropped again meanwhile closes later with its own notification.
          if (KWindow* k = fromHandle(h); k && !view()->isVisible()) notifyParent(k, CBN_CLOSEUP);
        },
        Qt::QueuedConnection);
  }
};

// The edit field of a drop-down combo box is a window of its own in Windows, which takes the
// focus when it is clicked. Qt hands the click to the combo's line edit, which gives the focus
// only by the combo's policy: the layer's combos take it by Tab alone.
class ComboEditClick : public QObject {
 public:
  // The filter is a child of the line edit it watches, so nobody has to keep or delete it.
  ComboEditClick(QLineEdit* edit, HWND combo) : QObject(edit), combo_(combo) { edit->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    // Qt sends a double click in place of the second press, so both types count as a click.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
      if (KWindow* k = fromHandle(combo_); k && k->widget->isEnabled()) setFocusTo(k, Qt::MouseFocusReason);
    // The event goes on to the line edit, which still has to place the caret or select a word.
    return false;
  }

 private:
  HWND combo_;
};

class ComboNative : public NativeClass {
 public:
  static QComboBox* cb(KWindow* k) { return qobject_cast<QComboBox*>(k->widget); }
  // The two lowest style bits hold the kind of combo box: 1 is simple, 2 a drop-down with an edit
  // field, 3 a drop-down list without one.
  static bool isList(KWindow* k) { return (k->style & 3) == CBS_DROPDOWNLIST; }
  bool focusable(KWindow*) const override { return true; }

  void attach(KWindow* k) override {
    QComboBox* c = cb(k);
    HWND h = toHandle(k);
    // activated is sent when the user picks an item, even the one already chosen, and not when the
    // program sets the index. CBN_SELCHANGE therefore stands for a choice of the user.
    QObject::connect(c, QOverload<int>::of(&QComboBox::activated), c, [h](int) {
      KWindow* kk = fromHandle(h);
      if (!kk) return;
      notifyParent(kk, CBN_SELENDOK);
      if ((kk = fromHandle(h))) notifyParent(kk, CBN_SELCHANGE);
    });
    // Only an editable combo box has a line edit; makeCombo has settled that before attach runs.
    if (QLineEdit* e = c->lineEdit()) {
      new ComboEditClick(e, h);
      QObject::connect(e, &QLineEdit::textEdited, c, [h](const QString&) {
        KWindow* kk = fromHandle(h);
        if (!kk) return;
        notifyParent(kk, CBN_EDITUPDATE);
        if ((kk = fromHandle(h))) notifyParent(kk, CBN_EDITCHANGE);
      });
    }
  }

  // Changes the list keeping the selection and the edit text as they were (Qt would select
  // the first item of an empty combo).
  template <class F>
  static void keep(QComboBox* c, F f) {
    QSignalBlocker block(c);
    int sel = c->currentIndex();
    QString text = c->isEditable() ? c->currentText() : QString();
    bool wasEmpty = c->count() == 0;
    f();
    // Adding the first item to an empty list makes Qt select it. Taking the index back to -1
    // leaves CB_GETCURSEL at CB_ERR, as it was before the addition.
    if (wasEmpty && sel < 0) c->setCurrentIndex(-1);
    // The text is restored last, because a change of the current index writes to the edit field as
    // well.
    if (c->isEditable()) c->setEditText(text);
  }

  // Looks through the list once in a circle, beginning after start, so start itself comes last:
  // with 3 items and a start of 1 the order is 2, 0, 1. A start outside the list, such as -1,
  // begins at item 0. Case is ignored, and without exact a matching beginning is enough.
  static int find(QComboBox* c, int start, const QString& s, bool exact) {
    int n = c->count();
    if (n == 0) return CB_ERR;
    int from = start < 0 || start >= n ? 0 : start + 1;
    for (int i = 0; i < n; ++i) {
      int j = (from + i) % n;
      QString t = c->itemText(j);
      bool hit = exact ? t.compare(s, Qt::CaseInsensitive) == 0 : t.startsWith(s, Qt::CaseInsensitive);
      if (hit) return j;
    }
    return CB_ERR;
  }

  LRESULT proc(KWindow* k, UINT msg, WPARAM wp, LPARAM lp) override {
    QComboBox* c = cb(k);
    // The cast holds because makeCombo builds a ComboWidget for each window of this class.
    auto* cw = static_cast<ComboWidget*>(c);
    switch (msg) {
      case CB_ADDSTRING:
      case CB_INSERTSTRING: {
        QString s = qs(reinterpret_cast<LPCTSTR>(lp));
        int at = c->count();
        if (msg == CB_INSERTSTRING) {
          int i = static_cast<int>(static_cast<INT_PTR>(wp));
          // An index of -1 appends. Insertion at an index pays no regard to CBS_SORT, which only
          // CB_ADDSTRING follows.
          at = i < 0 || i > c->count() ? c->count() : i;
        } else if (k->style & CBS_SORT) {
          // Finds the place behind the items that are less or equal without regard to case: "b"
          // added to "A", "B", "C" goes to index 2. This relies on the list being in order
          // already.
          at = 0;
          while (at < c->count() && c->itemText(at).compare(s, Qt::CaseInsensitive) <= 0) ++at;
        }
        keep(c, [&] { c->insertItem(at, s, QVariant::fromValue<qlonglong>(0)); });
        return at;
      }
      case CB_DELETESTRING: {
        int i = static_cast<int>(wp);
        if (i < 0 || i >= c->count()) return CB_ERR;
        QSignalBlocker block(c);
        // When the current item is removed, Qt moves to another one and puts its text in the edit
        // field. What stood there is saved and set again.
        QString text = c->isEditable() ? c->currentText() : QString();
        c->removeItem(i);
        if (c->isEditable()) c->setEditText(text);
        return c->count();
      }
      case CB_RESETCONTENT: {
        QSignalBlocker block(c);
        c->clear();
        if (c->isEditable()) c->setEditText(QString());
        return CB_OKAY;
      }
      case CB_GETCOUNT:
        return c->count();
      case CB_GETCURSEL:
        return c->currentIndex() < 0 ? CB_ERR : c->currentIndex();
      case CB_SETCURSEL: {
        int i = static_cast<int>(static_cast<INT_PTR>(wp));
        QSignalBlocker block(c);
        if (i < 0 || i >= c->count()) {
          // An index of -1 is the regular way to clear the selection. The result is CB_ERR in that
          // case too, as in Windows, so it does not tell a wish to clear from a bad index.
          c->setCurrentIndex(-1);
          if (c->isEditable()) c->setEditText(QString());
          return CB_ERR;
        }
        c->setCurrentIndex(i);
        return i;
      }
      case CB_GETLBTEXT: {
        int i = static_cast<int>(wp);
        if (i < 0 || i >= c->count()) return CB_ERR;
        QString t = c->itemText(i);
        // The message carries no buffer size. The caller must have room for the length given by
        // CB_GETLBTEXTLEN and a closing zero, as CComboBox::GetLBText provides.
        if (lp) copyText(t, reinterpret_cast<LPTSTR>(lp), static_cast<int>(t.size()) + 1);
        return t.size();
      }
      case CB_GETLBTEXTLEN: {
        int i = static_cast<int>(wp);
        return i < 0 || i >= c->count() ? CB_ERR : c->itemText(i).size();
      }
      case CB_SETITEMDATA: {
        int i = static_cast<int>(static_cast<INT_PTR>(wp));
        if (i < 0 || i >= c->count()) return CB_ERR;
        c->setItemData(i, QVariant::fromValue<qlonglong>(static_cast<qlonglong>(lp)));
        return CB_OKAY;
      }
      case CB_GETITEMDATA: {
        int i = static_cast<int>(wp);
        if (i < 0 || i >= c->count()) return CB_ERR;
        return static_cast<LRESULT>(c->itemData(i).toLongLong());
      }
      case CB_FINDSTRING:
      case CB_FINDSTRINGEXACT:
        return find(c, static_cast<int>(static_cast<INT_PTR>(wp)), qs(reinterpret_cast<LPCTSTR>(lp)),
                    msg == CB_FINDSTRINGEXACT);
      case CB_SELECTSTRING: {
        // Matches by the beginning of the text. If nothing fits, the selection stays as it was; if
        // something does, it is selected without a notification, since the program asked for it.
        int i = find(c, static_cast<int>(static_cast<INT_PTR>(wp)), qs(reinterpret_cast<LPCTSTR>(lp)), false);
        if (i >= 0) {
          QSignalBlocker block(c);
          c->setCurrentIndex(i);
        }
        return i;
      }
      case CB_SETDROPPEDWIDTH:
        // The width is only noted here and takes effect when showPopup next runs. The answer is
        // the larger of it and the combo's own width.
        cw->droppedWidth = static_cast<int>(wp);
        return std::max<int>(static_cast<int>(wp), c->width());
      case CB_GETDROPPEDWIDTH:
        return std::max(cw->droppedWidth, c->width());
      case CB_SHOWDROPDOWN:
        if (wp) {
          c->showPopup();
        } else {
          // The flag tells hidePopup that the program closes the list, so CBN_CLOSEUP goes out
          // before this message returns. The earlier value is put back because the handler may
          // send this message again.
          const bool was = cw->closingByProgram;
          cw->closingByProgram = true;
          c->hidePopup();
          cw->closingByProgram = was;
        }
        return TRUE;
      case CB_GETDROPPEDSTATE:
        return c->view()->isVisible();
      case CB_GETDROPPEDCONTROLRECT: {
        auto* r = reinterpret_cast<LPRECT>(lp);
        // The rectangle is in screen coordinates and includes the list below the closed box: a box
        // of 22 pixels with a listHeight of 178 gives a height of 200.
        QPoint g = c->mapToGlobal(QPoint(0, 0));
        *r = CRect(g.x(), g.y(), g.x() + c->width(), g.y() + c->height() + k->listHeight);
        return TRUE;
      }
      case CB_LIMITTEXT:
        if (c->lineEdit()) c->lineEdit()->setMaxLength(wp == 0 || wp > 32767 ? 32767 : static_cast<int>(wp));
        return TRUE;
      case CB_GETEDITSEL: {
        QLineEdit* e = c->lineEdit();
        int s = 0, en = 0;
        if (e) {
          s = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
          en = e->hasSelectedText() ? s + static_cast<int>(e->selectedText().size()) : s;
        }
        if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(s);
        if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(en);
        return MAKELRESULT(s, en);
      }
      case CB_SETEDITSEL: {
        QLineEdit* e = c->lineEdit();
        if (!e) return CB_ERR;
        int n = static_cast<int>(e->text().size());
        // The halves are read as signed, so 0xFFFF becomes -1. SetEditSel(0, -1) thus selects the
        // whole text, as clampSel turns the end into its length, and a negative start removes the
        // selection.
        int s = static_cast<SHORT>(LOWORD(lp)), en = static_cast<SHORT>(HIWORD(lp));
        if (s < 0) {
          e->deselect();
          return TRUE;
        }
        s = clampSel(s, n);
        en = clampSel(en, n);
        e->setSelection(s, en - s);
        return TRUE;
      }
      case CB_SETITEMHEIGHT:
        return 0;
      case CB_GETITEMHEIGHT:
        // An index of -1 means the closed box and not a row. For a row the answer is the font's
        // height plus 2, the same estimate that showPopup uses for an empty list.
        return wp == static_cast<WPARAM>(-1) ? c->height() : c->fontMetrics().height() + 2;
      case WM_SETTEXT:
        // A drop-down list has no edit field: Windows fails the call.
        if (isList(k) || !c->isEditable()) return CB_ERR;
        c->setEditText(qs(reinterpret_cast<LPCTSTR>(lp)));
        return TRUE;
      case WM_GETTEXT:
        return copyText(c->currentText(), reinterpret_cast<LPTSTR>(lp), static_cast<int>(wp));
      case WM_GETTEXTLENGTH:
        return c->currentText().size();
      case WM_COPY:
        if (c->lineEdit()) c->lineEdit()->copy();
        return 0;
      case WM_CUT:
        if (c->lineEdit()) c->lineEdit()->cut();
        return 0;
      case WM_PASTE:
        if (c->lineEdit()) c->lineEdit()->paste();
        return 0;
      case WM_CLEAR:
        if (c->lineEdit()) c->lineEdit()->del();
        return 0;
      case WM_KILLFOCUS:
        runNative(k, msg, wp, lp);
        if (fromHandle(toHandle(k))) notifyParent(k, CBN_KILLFOCUS);
        return 0;
      case WM_SETFOCUS:
        runNative(k, msg, wp, lp);
        // As Windows does: a combo box that gets the focus selects its whole edit text, so typing replaces it.
        if (QLineEdit* e = c->lineEdit()) e->selectAll();
        if (fromHandle(toHandle(k))) notifyParent(k, CBN_SETFOCUS);
        return 0;
      case WM_GETDLGCODE:
        // While the list is open the combo box claims all keys, so that Enter and Escape act on
        // the list and not on the dialog around it.
        return DLGC_WANTCHARS | DLGC_WANTARROWS | (c->view()->isVisible() ? DLGC_WANTALLKEYS : 0);
      default:
        return NativeClass::proc(k, msg, wp, lp);
    }
  }
};

// ---------------------------------------------------------------- list box
class ListBoxNative : public NativeClass {
 public:
  // Up while the program changes the list. itemSelectionChanged does not tell who caused it, so
  // without the flag LBN_SELCHANGE would also follow the program's own changes.
  bool guard = false;
  static QListWidget* lb(KWindow* k) { return qobject_cast<QListWidget*>(k->widget); }
  bool focusable(KWindow*) const override { return true; }

  void attach(KWindow* k) override {
    QListWidget* l = lb(k);
    HWND h = toHandle(k);
    QObject::connect(l, &QListWidget::itemSelectionChanged, l, [this, h]() {
      KWindow* kk = fromHandle(h);
      if (!kk || guard || !(kk->style & LBS_NOTIFY)) return;
      notifyParent(kk, LBN_SELCHANGE);
    });
    QObject::connect(l, &QListWidget::itemDoubleClicked, l, [h](QListWidgetItem*) {
      KWindow* kk = fromHandle(h);
      if (kk && (kk->style & LBS_NOTIFY)) notifyParent(kk, LBN_DBLCLK);
    });
  }

  // Searches in the same circular order as ComboNative::find, and an empty list gives LB_ERR.
  static int find(QListWidget* l, int start, const QString& s, bool exact) {
    int n = l->count();
    if (!n) return LB_ERR;
    int from = start < 0 || start >= n ? 0 : start + 1;
    for (int i = 0; i < n; ++i) {
      int j = (from + i) % n;
      QString t = l->item(j)->text();
      if (exact ? t.compare(s, Qt::CaseInsensitive) == 0 : t.startsWith(s, Qt::CaseInsensitive)) return j;
    }
    return LB_ERR;
  }

  LRESULT proc(KWindow* k, UINT msg, WPARAM wp, LPARAM lp) override {
    QListWidget* l = lb(k);
    // Lowers the flag on each way out of a case, early returns included. It does not remember an
    // earlier value, so two of them must not be nested.
    struct Guard {
      bool& g;
      explicit Guard(bool& b) : g(b) { g = true; }
      ~Guard() { g = false; }
    };
    switch (msg) {
      case LB_ADDSTRING:
      case LB_INSERTSTRING: {
        Guard gd(guard);
        QString s = qs(reinterpret_cast<LPCTSTR>(lp));
        int at = l->count();
        if (msg == LB_INSERTSTRING) {
          int i = static_cast<int>(static_cast<INT_PTR>(wp));
          at = i < 0 || i > l->count() ? l->count() : i;
        } else if (k->style & LBS_SORT) {
          // As in the combo box, a new item goes behind those equal to it, which needs a list that
          // is already in order.
          at = 0;
          while (at < l->count() && l->item(at)->text().compare(s, Qt::CaseInsensitive) <= 0) ++at;
        }
        auto* it = new QListWidgetItem(s);
        it->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(0));
        // From here on the list widget owns the item and deletes it with its contents.
        l->insertItem(at, it);
        return at;
      }
      case LB_DELETESTRING: {
        Guard gd(guard);
        int i = static_cast<int>(wp);
        if (i < 0 || i >= l->count()) return LB_ERR;
        // takeItem hands the item back to the caller, so it has to be deleted here.
        delete l->takeItem(i);
        return l->count();
      }
      case LB_RESETCONTENT: {
        Guard gd(guard);
        l->clear();
        return 0;
      }
      case LB_GETCOUNT:
        return l->count();
      case LB_GETCURSEL:
        // With several selections possible there is no single selected row, so the answer is the
        // row that has the focus, whether selected or not. In single selection it is the selected
        // row, or LB_ERR without one.
        if (l->selectionMode() != QAbstractItemView::SingleSelection) return l->currentRow();
        return l->selectedItems().isEmpty() ? LB_ERR : l->row(l->selectedItems().front());
      case LB_SETCURSEL: {
        Guard gd(guard);
        int i = static_cast<int>(static_cast<INT_PTR>(wp));
        if (i < 0 || i >= l->count()) {
          // Qt keeps the selection and the current row apart, so both are reset; a current row
          // left over would still be where the arrow keys start from.
          l->clearSelection();
          l->setCurrentRow(-1);
          return LB_ERR;
        }
        l->setCurrentRow(i);
        l->scrollToItem(l->item(i));
        return i;
      }
      case LB_GETSEL: {
        int i = static_cast<int>(wp);
        return i < 0 || i >= l->count() ? LB_ERR : l->item(i)->isSelected();
      }
      case LB_SETSEL: {
        Guard gd(guard);
        // This message has its arguments the other way round: the row is in lp and the new state
        // in wp. A row of -1 applies the state to the whole list.
        int i = static_cast<int>(static_cast<INT_PTR>(lp));
        if (i < 0) {
          for (int j = 0; j < l->count(); ++j) l->item(j)->setSelected(wp != 0);
        } else if (i < l->count()) {
          l->item(i)->setSelected(wp != 0);
        } else {
          return LB_ERR;
        }
        return 0;
      }
      case LB_GETSELCOUNT:
        return l->selectedItems().size();
      case LB_GETSELITEMS: {
        auto* out = reinterpret_cast<int*>(lp);
        int n = 0;
        // Stops when the caller's array of wp entries is full: with rows 1, 3 and 4 selected and
        // room for 2, it writes 1 and 3 and returns 2.
        for (int j = 0; j < l->count() && n < static_cast<int>(wp); ++j)
          if (l->item(j)->isSelected()) out[n++] = j;
        return n;
      }
      case LB_GETTEXT: {
        int i = static_cast<int>(wp);
        if (i < 0 || i >= l->count()) return LB_ERR;
        QString t = l->item(i)->text();
        // No buffer size comes with the message, so the caller provides for the text and its
        // closing zero, as CListBox::GetText does.
        copyText(t, reinterpret_cast<LPTSTR>(lp), static_cast<int>(t.size()) + 1);
        return t.size();
      }
      case LB_GETTEXTLEN: {
        int i = static_cast<int>(wp);
        return i < 0 || i >= l->count() ? LB_ERR : l->item(i)->text().size();
      }
      case LB_SETITEMDATA: {
        int i = static_cast<int>(static_cast<INT_PTR>(wp));
        if (i < 0 || i >= l->count()) return LB_ERR;
        l->item(i)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(static_cast<qlonglong>(lp)));
        return 0;
      }
      case LB_GETITEMDATA: {
        int i = static_cast<int>(wp);
        if (i < 0 || i >= l->count()) return LB_ERR;
        return static_cast<LRESULT>(l->item(i)->data(Qt::UserRole).toLongLong());
      }
      case LB_FINDSTRING:
      case LB_FINDSTRINGEXACT:
        return find(l, static_cast<int>(static_cast<INT_PTR>(wp)), qs(reinterpret_cast<LPCTSTR>(lp)), msg == LB_FINDSTRINGEXACT);
      case LB_GETTOPINDEX: {
        // The row under a point just inside the upper left corner is the first one in view.
        // Without a row there, as in an empty list, the answer is 0.
        QModelIndex i = l->indexAt(QPoint(1, 1));
        return i.isValid() ? i.row() : 0;
      }
      case LB_SETTOPINDEX: {
        int i = static_cast<int>(wp);
        if (i < 0 || i >= l->count()) return LB_ERR;
        l->scrollToItem(l->item(i), QAbstractItemView::PositionAtTop);
        return 0;
      }
      case LB_GETITEMRECT: {
        int i = static_cast<int>(wp);
        if (i < 0 || i >= l->count()) return LB_ERR;
        QRect r = l->visualItemRect(l->item(i));
        // Qt measures from the viewport, the message from the list box itself, whose frame lies
        // between the two. The 1 added next is due to QRect, whose right and bottom are the last
        // pixels inside: a row 100 wide from 0 has right 99, and the RECT needs 100.
        r.translate(l->viewport()->pos());
        *reinterpret_cast<LPRECT>(lp) = CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        return 0;
      }
      case LB_GETITEMHEIGHT:
        // The first row can speak for the others because makeListBox sets uniform item sizes.
        return l->count() ? l->visualItemRect(l->item(0)).height() : l->fontMetrics().height() + 2;
      case LB_SETITEMHEIGHT:
        return 0;
      case WM_KILLFOCUS:
        runNative(k, msg, wp, lp);
        if ((k->style & LBS_NOTIFY) && fromHandle(toHandle(k))) notifyParent(k, LBN_KILLFOCUS);
        return 0;
      case WM_SETFOCUS:
        runNative(k, msg, wp, lp);
        if ((k->style & LBS_NOTIFY) && fromHandle(toHandle(k))) notifyParent(k, LBN_SETFOCUS);
        return 0;
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
      default:
        return NativeClass::proc(k, msg, wp, lp);
    }
  }
};

// ---------------------------------------------------------------- scroll bar
}  // namespace

// Translates a slider action of Qt to a scroll code of Windows. The vertical names serve
// horizontal bars as well, since SB_LINEDOWN and SB_LINERIGHT are the same number. An action
// without a counterpart gives SB_ENDSCROLL, on which ScrollBarNative sends nothing.
UINT afx::scrollCodeOf(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return SB_ENDSCROLL;
  }
}

namespace {

class ScrollBarNative : public NativeClass {
 public:
  void attach(KWindow* k) override {
    auto* sb = qobject_cast<QScrollBar*>(k->widget);
    HWND h = toHandle(k);
    // actionTriggered comes while sliderPosition has the new place and value still the old one, so
    // the position for the message is taken from sliderPosition.
    QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [h, sb](int action) {
      KWindow* kk = fromHandle(h);
      if (!kk || !kk->parent) return;
      const UINT code = scrollCodeOf(action);
      if (code == SB_ENDSCROLL) return;
      // The lowest style bit is SBS_VERT; makeScrollBar chooses the orientation by the same bit.
      UINT msg = (kk->style & 1) ? WM_VSCROLL : WM_HSCROLL;
      // lp carries the bar's handle, by which the parent can tell a scroll bar control from the
      // bars of its own window. The position has only the 16 bits of the high word.
      callWndProc(kk->parent, msg, MAKEWPARAM(code, sb->sliderPosition()), reinterpret_cast<LPARAM>(h));
    });
  }
};

// ---------------------------------------------------------------- registry of classes
template <class W>
QWidget* makePlain(DWORD, QWidget* parent) {
  return new W(parent);
}

QWidget* makeEdit(DWORD style, QWidget* parent) {
  if (style & ES_MULTILINE) {
    auto* p = new LayerScrollWidget<QPlainTextEdit>(parent);
    // An edit that can scroll sideways does not wrap its lines, as in Windows; one without either
    // style wraps at its width.
    p->setLineWrapMode((style & ES_AUTOHSCROLL) || (style & WS_HSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    p->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    p->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Tab leaves the field instead of being typed, in line with the answer to WM_GETDLGCODE.
    p->setTabChangesFocus(true);
    if (style & ES_READONLY) p->setReadOnly(true);
    return p;
  }
  auto* l = new LayerWidget<QLineEdit>(parent);
  if (style & ES_PASSWORD) l->setEchoMode(QLineEdit::Password);
  if (style & ES_READONLY) l->setReadOnly(true);
  l->setAlignment((style & ES_RIGHT) ? Qt::AlignRight | Qt::AlignVCenter
                  : (style & ES_CENTER) ? Qt::AlignHCenter | Qt::AlignVCenter
                                        : Qt::AlignLeft | Qt::AlignVCenter);
  l->setFrame(style & WS_BORDER);
  return l;
}

// A group box drawn as Windows draws one: the etched frame's top line runs through the middle
// of the title at the top left, so the controls a template places below the title lie inside
// the frame (Qt's own styles draw the line below the title). An untitled one, mostly the place
// of a panel whose first row starts at its top, has its line at its top edge: the layer's labels
// are transparent and would show a line behind them struck through.
class GroupBoxWidget : public LayerWidget<QGroupBox> {
 public:
  using LayerWidget<QGroupBox>::LayerWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QFontMetrics fm(font());
    const QString text = title();
    // Puts the line at half the title's height: a font 16 pixels high gives 16 / 2 - 1 = 7.
    // Without a title it runs along the top edge.
    const int top = text.isEmpty() ? 0 : fm.height() / 2 - 1;
    QRect caption;
    if (!text.isEmpty()) {
      caption = QRect(7, 0, fm.size(Qt::TextShowMnemonic, text).width(), fm.height());
      // The line stops a pixel short of either side of the title.
      p.setClipRegion(QRegion(rect()).subtracted(caption.adjusted(-1, 0, 1, 0)));
    }
    const QRect frame = rect().adjusted(0, top, -1, -1);
    p.setPen(palette().color(QPalette::Mid));
    // The etched look comes from two outlines, a dark one and a light one moved a pixel right and
    // down. drawRect reaches a pixel beyond the size given, so in a box 100 wide the dark one
    // covers x 0 to 98 and the light one 1 to 99.
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(frame.adjusted(1, 1, 0, 0));
    if (caption.isNull()) return;
    // The title lies in the very area cut out of the clip region for the line, so clipping must
    // end before it is drawn.
    p.setClipping(false);
    style()->drawItemText(&p, caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, palette(), isEnabled(), text,
                          QPalette::WindowText);
  }
};

QWidget* makeButton(DWORD style, QWidget* parent) {
  switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
      auto* c = new LayerWidget<QCheckBox>(parent);
      // Both three-state kinds need Qt's third state. Whether a click changes the state by itself
      // is decided in ButtonNative::attach.
      c->setTristate((style & BS_TYPEMASK) == BS_3STATE || (style & BS_TYPEMASK) == BS_AUTO3STATE);
      return c;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
      // Groups are Windows' (WS_GROUP), not Qt's exclusive siblings.
      auto* r = new LayerWidget<QRadioButton>(parent);
      r->setAutoExclusive(false);
      return r;
    }
    case BS_GROUPBOX:
      return new GroupBoxWidget(parent);
    default: {
      // Types without a case of their own come here too, owner-drawn buttons among them;
      // ButtonNative paints those differently.
      auto* b = new LayerWidget<QPushButton>(parent);
      // Qt must not pick a default button by itself; BS_DEFPUSHBUTTON and later BM_SETSTYLE decide
      // which one it is.
      b->setAutoDefault(false);
      b->setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
      return b;
    }
  }
}

QWidget* makeStatic(DWORD style, QWidget* parent) {
  auto* l = new LayerWidget<QLabel>(parent);
  DWORD t = style & SS_TYPEMASK;
  Qt::Alignment v = (style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
  l->setAlignment((t == SS_CENTER ? Qt::AlignHCenter : t == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft) | v);
  // Only the three plain text types break lines; the other types keep their text on one line.
  l->setWordWrap(t == SS_LEFT || t == SS_CENTER || t == SS_RIGHT);
  switch (t) {
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
      l->setFrameStyle(QFrame::Box | QFrame::Plain);
      break;
    case SS_ETCHEDFRAME:
      l->setFrameStyle(QFrame::Box | QFrame::Sunken);
      break;
    case SS_ETCHEDHORZ:
      l->setFrameStyle(QFrame::HLine | QFrame::Sunken);
      break;
    case SS_ETCHEDVERT:
      l->setFrameStyle(QFrame::VLine | QFrame::Sunken);
      break;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT: {
      // A label does not paint its background unless told to, so without this the rectangle's
      // colour would not show.
      l->setAutoFillBackground(true);
      QPalette p = l->palette();
      p.setColor(QPalette::Window, t == SS_BLACKRECT ? Qt::black : t == SS_GRAYRECT ? Qt::gray : Qt::white);
      l->setPalette(p);
      break;
    }
    default:
      break;
  }
  // SS_SUNKEN is a bit outside the type and can go with any of them. Applied after the switch, it
  // replaces a frame chosen there.
  if (style & SS_SUNKEN) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  if (t == SS_ICON || t == SS_BITMAP) l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

QWidget* makeCombo(DWORD style, QWidget* parent) {
  auto* c = new ComboWidget(parent);
  bool edit = (style & 3) != CBS_DROPDOWNLIST;
  c->setEditable(edit);
  if (edit) {
    // By default Qt adds a typed text to the list on Return and completes it from the items while
    // it is typed. A Windows combo box does neither by itself, so both are turned off.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setCompleter(nullptr);
  }
  // Holds as long as the window has no listHeight; otherwise showPopup works out the number of
  // rows from that.
  c->setMaxVisibleItems(30);
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  return c;
}

QWidget* makeListBox(DWORD style, QWidget* parent) {
  auto* l = new LayerScrollWidget<QListWidget>(parent);
  // The styles are tested in this order, so with several set LBS_MULTIPLESEL wins over
  // LBS_EXTENDEDSEL, and that over LBS_NOSEL.
  if (style & LBS_MULTIPLESEL) l->setSelectionMode(QAbstractItemView::MultiSelection);
  else if (style & LBS_EXTENDEDSEL) l->setSelectionMode(QAbstractItemView::ExtendedSelection);
  else if (style & LBS_NOSEL) l->setSelectionMode(QAbstractItemView::NoSelection);
  else l->setSelectionMode(QAbstractItemView::SingleSelection);
  l->setUniformItemSizes(true);
  return l;
}

QWidget* makeScrollBar(DWORD style, QWidget* parent) {
  return new LayerWidget<QScrollBar>((style & 1) ? Qt::Vertical : Qt::Horizontal, parent);
}

QWidget* makeGeneric(DWORD, QWidget* parent) {
  auto* w = new LayerWidget<QWidget>(parent);
  // Windows reports mouse moves with no button pressed as well; Qt does so only with tracking on.
  w->setMouseTracking(true);
  return w;
}

// A registered class of the program's own draws the bars its style asks for.
QWidget* makeOwnClass(DWORD style, QWidget* parent) {
  // The result is either a window with bars from makeWindowWithBars or the same plain widget that
  // a generic window gets.
  if (style & (WS_HSCROLL | WS_VSCROLL)) return makeWindowWithBars(style, parent);
  return makeGeneric(style, parent);
}

template <class N>
NativeClass* makeNative() {
  // A new object for each window, so state such as EditNative::guard belongs to one control.
  // createWindow puts it in the window's native pointer.
  return new N;
}

struct ClassEntry {
  // Has to be in upper case: findClass turns the name it looks for into upper case and compares
  // the two exactly.
  std::u16string name;
  ClassInfo info;
};

// The table is built on the first call, with the built-in classes in front. The rich edit names
// lead to the plain edit, so they bring no formatting, and "#32770" is Windows' class name for
// dialogs.
std::vector<ClassEntry>& classes() {
  static std::vector<ClassEntry> v = {
      {u"EDIT", {Kind::Edit, &makeEdit, &makeNative<EditNative>}},
      {u"BUTTON", {Kind::Button, &makeButton, &makeNative<ButtonNative>}},
      {u"STATIC", {Kind::Static, &makeStatic, &makeNative<StaticNative>}},
      {u"COMBOBOX", {Kind::Combo, &makeCombo, &makeNative<ComboNative>}},
      {u"LISTBOX", {Kind::ListBox, &makeListBox, &makeNative<ListBoxNative>}},
      {u"SCROLLBAR", {Kind::ScrollBar, &makeScrollBar, &makeNative<ScrollBarNative>}},
      {u"RICHEDIT20W", {Kind::Edit, &makeEdit, &makeNative<EditNative>}},
      {u"RICHEDIT50W", {Kind::Edit, &makeEdit, &makeNative<EditNative>}},
      {u"#32770", {Kind::Dialog, &makeGeneric, &makeNative<NativeClass>}},
  };
  return v;
}

// Held by registerClass while it adds to the table and by findClass while it searches it.
std::mutex g_classLock;

}  // namespace

namespace afx {

// Removes the marks of the access keys and turns a doubled '&' into a single one: "&Save && Close"
// becomes "Save & Close". A lone '&' at the end is dropped.
QString stripMnemonic(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == QLatin1Char('&')) {
      if (i + 1 < s.size() && s[i + 1] == QLatin1Char('&')) {
        out += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    out += s[i];
  }
  return out;
}

// New classes go to the end and findClass takes the first match, so registering a name again, or
// one of the built-in names, does not replace the earlier entry.
void registerClass(const char16_t* name, const ClassInfo& info) {
  std::lock_guard<std::mutex> g(g_classLock);
  QString up = QString::fromUtf16(name).toUpper();
  classes().push_back({std::u16string(reinterpret_cast<const char16_t*>(up.utf16()), static_cast<size_t>(up.size())), info});
}

// Does not return null: no name gives the generic class, and an unknown name the class for windows
// of the program's own. createWindow can therefore use the result without a test.
const ClassInfo* findClass(LPCTSTR name, DWORD) {
  static const ClassInfo generic{Kind::Generic, &makeGeneric, &makeNative<NativeClass>};
  if (!name || !*name) return &generic;
  QString up = QString::fromUtf16(name).toUpper();
  std::lock_guard<std::mutex> g(g_classLock);
  for (auto& e : classes())
    if (QString::fromUtf16(e.name.data(), static_cast<qsizetype>(e.name.size())) == up) return &e.info;
  static const ClassInfo own{Kind::Generic, &makeOwnClass, &makeNative<NativeClass>};
  return &own;  // a class of the program's own (AfxRegisterWndClass, custom controls)
}

// Makes the widget, wraps it in a KWindow, registers that and ties it to the CWnd; position,
// signals and text follow in this order. Null comes back only if there is no QApplication yet,
// without which Qt cannot make widgets.
KWindow* createWindow(CWnd* wnd, LPCTSTR cls, LPCTSTR name, DWORD style, DWORD exStyle,
                      const QRect& rect, KWindow* parent, int id) {
  if (!QApplication::instance()) return nullptr;
  const ClassInfo* ci = findClass(cls, style);
  bool child = style & WS_CHILD;
  // Only a child window lies inside its parent's widget. Another window takes the parent's
  // top-level window as its owner further down.
  QWidget* pw = child && parent ? parent->widget : nullptr;
  QWidget* w = ci->make(style, pw);
  if (!child) {
    QWidget* owner = parent ? parent->widget->window() : nullptr;
    Qt::WindowFlags f = (style & WS_CAPTION) || (style & WS_POPUP) ? Qt::Dialog : Qt::Window;
    // A popup without a caption becomes a frameless tool window, in place of the dialog flag
    // chosen on the line before.
    if ((style & WS_POPUP) && !(style & WS_CAPTION)) f = Qt::Tool | Qt::FramelessWindowHint;
    w->setParent(owner, f);
  }
  auto* k = new KWindow;
  k->widget = w;
  k->kind = ci->kind;
  k->native.reset(ci->native());
  k->style = style;
  k->exStyle = exStyle;
  if (ci->kind == Kind::Dialog || (style & DS_CONTROL)) {
    if (style & DS_CONTROL) k->exStyle |= WS_EX_CONTROLPARENT;
  }
  k->id = child ? id : 0;
  k->parent = parent;
  // Up until the first text is in place, so that EditNative::changed does not tell a parent about
  // a control it may not know yet.
  k->creating = true;
  // Gives the widget its way back to the window; ComboWidget::showPopup, for example, notifies the
  // parent through kw.
  if (auto* host = dynamic_cast<LayerHost*>(w)) host->kw = k;
  // Has to come before attach, whose signal handlers find the window by its handle.
  registerWindow(k);
  HWND h = toHandle(k);
  // A control made without an object of the program's gets a default one for its kind; ownsWnd
  // records that it belongs to the window.
  if (!wnd) {
    wnd = makeDefaultObject(k->kind);
    k->ownsWnd = true;
  }
  k->wnd = wnd;
  wnd->m_hWnd = h;
  // Qt itself gives the focus by Tab only, and a window that is not focusable, such as a group
  // box, gets none at all.
  w->setFocusPolicy(k->native->focusable(k) ? Qt::TabFocus : Qt::NoFocus);
  if (k->kind == Kind::Combo) {
    // The height given for a combo box includes its dropped list, as in Windows. With a rectangle
    // 200 high and a closed box of 22, the widget gets 22 and listHeight keeps 178 for showPopup.
    // A rectangle lower than the box gives 0.
    int closed = w->sizeHint().height();
    k->listHeight = std::max(0, rect.height() - closed);
    w->setGeometry(rect.x(), rect.y(), rect.width(), closed);
  } else {
    w->setGeometry(rect);
  }
  if (style & WS_DISABLED) {
    // A disabled static only takes on the colour of disabled text and remains enabled as a Qt
    // widget; the other controls are really disabled.
    if (k->kind == Kind::Static) {
      QPalette p = w->palette();
      p.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
      w->setPalette(p);
    } else {
      w->setEnabled(false);
    }
  }
  if (!(style & WS_VISIBLE)) w->hide();
  // Qt deletes a widget along with its parent, without asking the layer. This connection tells the
  // layer of it, and the link is kept in the window so that the connection can be addressed later.
  k->widgetGoneLink = QObject::connect(w, &QObject::destroyed, [k]() { widgetGone(k); });
  k->native->attach(k);
  // The text goes straight to the native object and not through the window's procedure, so the
  // program's handlers do not see this WM_SETTEXT.
  if (name && *name) k->native->proc(k, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name));
  k->creating = false;
  return k;
}

}  // namespace afx

// ================================================================ control classes
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"STATIC", text, style, rect, parent, id);
}
HICON CStatic::SetIcon(HICON h) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(h))); }
HICON CStatic::GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }
HBITMAP CStatic::SetBitmap(HBITMAP h) {
  return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(h)));
}
HBITMAP CStatic::GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }

BOOL CButton::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"BUTTON", text, style, rect, parent, id);
}
int CButton::GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
void CButton::SetCheck(int n) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(n)); }
UINT CButton::GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
void CButton::SetState(BOOL b) { SendMessage(BM_SETSTATE, b); }
// The button's own styles are in the low word; the general window styles in the high word are cut
// off.
UINT CButton::GetButtonStyle() const { return GetStyle() & 0xFFFF; }
void CButton::SetButtonStyle(UINT s, BOOL r) { SendMessage(BM_SETSTYLE, s, r); }
HBITMAP CButton::SetBitmap(HBITMAP h) {
  return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(h)));
}
HICON CButton::SetIcon(HICON h) {
  return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(h)));
}
void CButton::Click() { SendMessage(BM_CLICK); }
// Takes a draw request that concerns this button and passes it to DrawItem, so a derived class can
// paint itself. TRUE marks the request as handled; other messages go to the base class.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"EDIT", nullptr, style, rect, parent, id);
}
BOOL CEdit::SetReadOnly(BOOL b) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, b)); }
void CEdit::SetSel(int s, int e, BOOL) {
  SendMessage(EM_SETSEL, static_cast<WPARAM>(static_cast<INT_PTR>(s)), static_cast<LPARAM>(e));
}
// Takes both ends from one DWORD and reads them as signed: 0xFFFF0000 means 0 and -1, which
// selects the whole text.
void CEdit::SetSel(DWORD sel, BOOL b) { SetSel(static_cast<SHORT>(LOWORD(sel)), static_cast<SHORT>(HIWORD(sel)), b); }
// Asks through the two pointers, so the ends are not cut to 16 bits as in the packed form below.
void CEdit::GetSel(int& s, int& e) const {
  DWORD a = 0, b = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  s = static_cast<int>(a);
  e = static_cast<int>(b);
}
DWORD CEdit::GetSel() const { return static_cast<DWORD>(SendMessage(EM_GETSEL)); }
void CEdit::ReplaceSel(LPCTSTR t, BOOL u) { SendMessage(EM_REPLACESEL, u, reinterpret_cast<LPARAM>(t)); }
int CEdit::LineLength(int n) const { return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(static_cast<INT_PTR>(n)))); }
int CEdit::GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
int CEdit::LineIndex(int n) const { return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(static_cast<INT_PTR>(n)))); }
int CEdit::LineFromChar(int n) const { return static_cast<int>(SendMessage(EM_LINEFROMCHAR, static_cast<WPARAM>(static_cast<INT_PTR>(n)))); }
int CEdit::GetLine(int i, LPTSTR buf, int max) const {
  // The size travels in the first WORD of the buffer, so there must be room for at least one
  // character.
  if (!buf || max <= 0) return 0;
  *reinterpret_cast<WORD*>(buf) = static_cast<WORD>(max);
  return static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf)));
}
BOOL CEdit::ShowBalloonTip(LPCWSTR title, LPCWSTR text, INT icon) {
  // The structure lives only for this call. That is enough, since the handler copies both strings
  // into properties before SendMessage returns.
  EDITBALLOONTIP tip{sizeof(EDITBALLOONTIP), title, text, icon};
  return static_cast<BOOL>(SendMessage(EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip)));
}

BOOL CEdit::HideBalloonTip() { return static_cast<BOOL>(SendMessage(EM_HIDEBALLOONTIP)); }

// Reports the balloon now on show. A key, a click or the timer hides the label but leaves the
// properties in place, so the label's visibility is tested as well. Without a balloon the result
// is false and the outputs stay untouched; icon may be null.
bool AfxGetEditBalloonTip(HWND h, CString& title, CString& text, int* icon) {
  KWindow* k = fromHandle(h);
  if (!k || !k->widget || !k->widget->property("kelmotBalloonText").isValid()) return false;
  const BalloonTip* balloon = BalloonTip::of(k->widget);
  if (!balloon || !balloon->isVisible()) return false;
  title = cs(k->widget->property("kelmotBalloonTitle").toString());
  text = cs(k->widget->property("kelmotBalloonText").toString());
  if (icon) *icon = k->widget->property("kelmotBalloonIcon").toInt();
  return true;
}

void CEdit::LimitText(int n) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(n)); }
UINT CEdit::GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
BOOL CEdit::GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
void CEdit::SetModify(BOOL b) { SendMessage(EM_SETMODIFY, b); }
BOOL CEdit::CanUndo() const { return static_cast<BOOL>(SendMessage(EM_CANUNDO)); }
BOOL CEdit::Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
void CEdit::EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
void CEdit::Clear() { SendMessage(WM_CLEAR); }
void CEdit::Copy() { SendMessage(WM_COPY); }
void CEdit::Cut() { SendMessage(WM_CUT); }
void CEdit::Paste() { SendMessage(WM_PASTE); }
void CEdit::SetPasswordChar(TCHAR ch) { SendMessage(EM_SETPASSWORDCHAR, ch); }
// The 3 selects both margins, the left one in the low word and the right one in the high word.
void CEdit::SetMargins(UINT l, UINT r) { SendMessage(EM_SETMARGINS, 3, MAKELPARAM(l, r)); }
int CEdit::GetFirstVisibleLine() const { return static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE)); }
// The message wants its arguments the other way round: characters in wp and lines in lp.
void CEdit::LineScroll(int lines, int chars) { SendMessage(EM_LINESCROLL, static_cast<WPARAM>(chars), lines); }

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"COMBOBOX", nullptr, style, rect, parent, id);
}
int CComboBox::GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
int CComboBox::GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
int CComboBox::SetCurSel(int i) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(static_cast<INT_PTR>(i)))); }
int CComboBox::AddString(LPCTSTR s) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
int CComboBox::InsertString(int i, LPCTSTR s) {
  return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(static_cast<INT_PTR>(i)), reinterpret_cast<LPARAM>(s)));
}
int CComboBox::DeleteString(UINT i) { return static_cast<int>(SendMessage(CB_DELETESTRING, i)); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
int CComboBox::FindString(int start, LPCTSTR s) const {
  return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(static_cast<INT_PTR>(start)), reinterpret_cast<LPARAM>(s)));
}
int CComboBox::FindStringExact(int start, LPCTSTR s) const {
  return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(static_cast<INT_PTR>(start)), reinterpret_cast<LPARAM>(s)));
}
int CComboBox::SelectString(int start, LPCTSTR s) {
  return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(static_cast<INT_PTR>(start)), reinterpret_cast<LPARAM>(s)));
}
void CComboBox::GetLBText(int i, CString& s) const {
  // The length is asked for first, as CB_GETLBTEXT is given no buffer size. A bad index gives
  // CB_ERR, which is negative, and leaves s empty.
  int n = GetLBTextLen(i);
  if (n < 0) {
    s.Empty();
    return;
  }
  std::u16string buf(static_cast<size_t>(n) + 1, u'\0');
  SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf.data()));
  s = CString(buf.data(), n);
}
int CComboBox::GetLBText(int i, LPTSTR t) const { return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t))); }
int CComboBox::GetLBTextLen(int i) const { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(i))); }
DWORD_PTR CComboBox::GetItemData(int i) const { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(i))); }
int CComboBox::SetItemData(int i, DWORD_PTR d) {
  return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(static_cast<INT_PTR>(i)), static_cast<LPARAM>(d)));
}
int CComboBox::SetDroppedWidth(UINT w) { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, w)); }
int CComboBox::GetDroppedWidth() const { return static_cast<int>(SendMessage(CB_GETDROPPEDWIDTH)); }
void CComboBox::ShowDropDown(BOOL b) { SendMessage(CB_SHOWDROPDOWN, b); }
BOOL CComboBox::GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
void CComboBox::GetDroppedControlRect(LPRECT r) const { SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(r)); }
BOOL CComboBox::LimitText(int n) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(n))); }
DWORD CComboBox::GetEditSel() const { return static_cast<DWORD>(SendMessage(CB_GETEDITSEL)); }
BOOL CComboBox::SetEditSel(int s, int e) { return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(s, e))); }
int CComboBox::SetItemHeight(int i, UINT h) { return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(i), h)); }
int CComboBox::GetItemHeight(int i) const { return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(i))); }
void CComboBox::Clear() { SendMessage(WM_CLEAR); }
void CComboBox::Copy() { SendMessage(WM_COPY); }
void CComboBox::Cut() { SendMessage(WM_CUT); }
void CComboBox::Paste() { SendMessage(WM_PASTE); }

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"LISTBOX", nullptr, style, rect, parent, id);
}
int CListBox::GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
int CListBox::GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
int CListBox::SetCurSel(int i) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(static_cast<INT_PTR>(i)))); }
int CListBox::GetSel(int i) const { return static_cast<int>(SendMessage(LB_GETSEL, static_cast<WPARAM>(i))); }
int CListBox::SetSel(int i, BOOL b) { return static_cast<int>(SendMessage(LB_SETSEL, b, i)); }
int CListBox::GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }
int CListBox::GetSelItems(int n, LPINT out) const { return static_cast<int>(SendMessage(LB_GETSELITEMS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(out))); }
int CListBox::AddString(LPCTSTR s) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
int CListBox::InsertString(int i, LPCTSTR s) {
  return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(static_cast<INT_PTR>(i)), reinterpret_cast<LPARAM>(s)));
}
int CListBox::DeleteString(UINT i) { return static_cast<int>(SendMessage(LB_DELETESTRING, i)); }
void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT); }
int CListBox::FindString(int start, LPCTSTR s) const {
  return static_cast<int>(SendMessage(LB_FINDSTRING, static_cast<WPARAM>(static_cast<INT_PTR>(start)), reinterpret_cast<LPARAM>(s)));
}
int CListBox::FindStringExact(int start, LPCTSTR s) const {
  return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(static_cast<INT_PTR>(start)), reinterpret_cast<LPARAM>(s)));
}
void CListBox::GetText(int i, CString& s) const {
  int n = GetTextLen(i);
  if (n < 0) {
    s.Empty();
    return;
  }
  // One more than the length, for the closing zero that LB_GETTEXT counts on.
  std::u16string buf(static_cast<size_t>(n) + 1, u'\0');
  SendMessage(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf.data()));
  s = CString(buf.data(), n);
}
int CListBox::GetTextLen(int i) const { return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(i))); }
DWORD_PTR CListBox::GetItemData(int i) const { return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(i))); }
int CListBox::SetItemData(int i, DWORD_PTR d) {
  return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(static_cast<INT_PTR>(i)), static_cast<LPARAM>(d)));
}
int CListBox::GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
int CListBox::SetTopIndex(int i) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(i))); }
int CListBox::GetItemRect(int i, LPRECT r) const { return static_cast<int>(SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(r))); }
int CListBox::GetItemHeight(int i) const { return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(i))); }
int CListBox::SetItemHeight(int i, UINT h) { return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(i), h)); }

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"SCROLLBAR", nullptr, style, rect, parent, id);
}
// The scroll bar's methods use the QScrollBar directly and send no messages. Before the window
// exists there is no widget, and the position reads as 0.
int CScrollBar::GetScrollPos() const {
  auto* sb = qobject_cast<QScrollBar*>(GetQWidget());
  return sb ? sb->value() : 0;
}
int CScrollBar::SetScrollPos(int pos, BOOL) {
  auto* sb = qobject_cast<QScrollBar*>(GetQWidget());
  if (!sb) return 0;
  int old = sb->value();
  QSignalBlocker b(sb);
  // Qt keeps the value within the bar's range, so the range has to be set first: a new QScrollBar
  // ends at 99, and a position of 150 would become 99.
  sb->setValue(pos);
  return old;
}
void CScrollBar::SetScrollRange(int lo, int hi, BOOL) {
  auto* sb = qobject_cast<QScrollBar*>(GetQWidget());
  if (sb) sb->setRange(lo, hi);
}
