// Common controls over Qt item views: list (report view) and its header, tree, tab, spin,
// progress; image lists; the default C++ objects of windows built from templates.
#include <QtWidgets>
#include <algorithm>

#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afximpl.h"

using namespace afx;

// ================================================================ image lists
namespace afx {
// The record an HIMAGELIST stands for: the handle is simply this struct's address. cx and cy give
// the cell size that strips are cut by and icons are scaled to, and images holds one pixmap per
// cell.
struct ImageListData {
  int cx = 16, cy = 16;
  std::vector<QPixmap> images;
  // Kept for SetBkColor to hand back; Draw and DrawEx paint the pixmaps without looking at it.
  COLORREF bk = CLR_NONE;
  // The CImageList whose DeleteImageList frees this record. It is null for a list made by
  // ImageList_Create, and after Detach, until some object attaches the handle.
  CImageList* owner = nullptr;
  // A wrapper FromHandle made while there was no owner. It belongs to the record and goes with it.
  CImageList* temp = nullptr;
};
}  // namespace afx

static ImageListData* ild(HIMAGELIST h) { return reinterpret_cast<ImageListData*>(h); }

IMPLEMENT_DYNAMIC(CImageList, CObject)

CImageList::~CImageList() { DeleteImageList(); }
// Gives the C++ object of a handle: the owner when there is one, else a wrapper made on the first
// call and kept in the record, so that repeated calls return the same pointer.
CImageList* CImageList::FromHandle(HIMAGELIST h) {
  ImageListData* d = ild(h);
  if (!d) return nullptr;
  if (d->owner) return d->owner;
  if (!d->temp) {
    // The wrapper gets the handle but is not entered as owner, so its destructor forgets the
    // handle without freeing the record under it.
    d->temp = new CImageList;
    d->temp->m_hImageList = h;
  }
  return d->temp;
}
// Any list held before is dropped first, and the new record has this object as its owner. The
// flags and the initial and growth counts are not used, because the vector grows by itself.
BOOL CImageList::Create(int cx, int cy, UINT, int, int) {
  DeleteImageList();
  auto* d = new ImageListData;
  d->cx = cx;
  d->cy = cy;
  d->owner = this;
  m_hImageList = reinterpret_cast<HIMAGELIST>(d);
  return TRUE;
}
// Cuts a bitmap resource into cells of width cx and takes the cell height from the bitmap. A 70
// pixel wide strip with cx 16 gives four images, at 0, 16, 32 and 48; the last 6 pixels do not
// fill a cell and are dropped.
BOOL CImageList::Create(UINT id, int cx, int, COLORREF mask) {
  QPixmap strip = findBitmap(id);
  if (strip.isNull()) return FALSE;
  Create(cx, strip.height(), 0, 0, 0);
  // The conversion gives each pixel an alpha channel, which the mask loop below needs in order to
  // write transparent pixels.
  QImage img = strip.toImage().convertToFormat(QImage::Format_ARGB32);
  if (mask != CLR_NONE) {
    // The comparison covers the low 24 bits, so alpha plays no part in it. A pixel of the mask
    // colour becomes 0, which is fully transparent.
    QRgb m = qcolor(mask).rgb();
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) == (m & 0xFFFFFF)) img.setPixel(x, y, 0);
  }
  for (int x = 0; x + cx <= img.width(); x += cx) ild(m_hImageList)->images.push_back(QPixmap::fromImage(img.copy(x, 0, cx, img.height())));
  return TRUE;
}
// Lets go of the list and frees it when this object is the owner. An object that merely refers to
// the list, such as a FromHandle wrapper, just forgets the handle. FALSE means there was nothing
// to let go of.
BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  ImageListData* d = ild(m_hImageList);
  m_hImageList = nullptr;
  if (d->owner == this) {
    // The wrapper goes first: its destructor runs DeleteImageList, which still reads the owner
    // field of d.
    delete d->temp;
    delete d;
  }
  return TRUE;
}
// Takes over the ownership of h, also from another CImageList that had it; that one will then no
// longer free the record. Refused when this object already holds a list or h is null.
BOOL CImageList::Attach(HIMAGELIST h) {
  if (m_hImageList || !h) return FALSE;
  m_hImageList = h;
  ild(h)->owner = this;
  return TRUE;
}
// Gives the handle away with the record intact. With the owner cleared, the record lives until
// ImageList_Destroy is called or another CImageList attaches and deletes it.
HIMAGELIST CImageList::Detach() {
  HIMAGELIST h = m_hImageList;
  if (h && ild(h)->owner == this) ild(h)->owner = nullptr;
  m_hImageList = nullptr;
  return h;
}
int CImageList::GetImageCount() const { return m_hImageList ? static_cast<int>(ild(m_hImageList)->images.size()) : 0; }
// The mask bitmap is not used: CLR_NONE makes the other overload keep the pixels as they are.
int CImageList::Add(CBitmap* bm, CBitmap*) { return Add(bm, CLR_NONE); }
// Cuts the bitmap into cells like the resource form of Create and returns the index of the first
// new image. With three images present and cx 16, a 32 pixel wide bitmap becomes images 3 and 4
// and the answer is 3. The answer is -1 without a list or a bitmap.
int CImageList::Add(CBitmap* bm, COLORREF mask) {
  ImageListData* d = ild(m_hImageList);
  GdiData* g = bm ? gdi(bm->m_hObject) : nullptr;
  if (!d || !g) return -1;
  QImage img = g->pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  if (mask != CLR_NONE) {
    QRgb m = qcolor(mask).rgb() & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) == m) img.setPixel(x, y, 0);
  }
  int first = static_cast<int>(d->images.size());
  for (int x = 0; x + d->cx <= img.width(); x += d->cx) d->images.push_back(QPixmap::fromImage(img.copy(x, 0, d->cx, img.height())));
  return first;
}
// Index -1 tells ImageList_ReplaceIcon to append.
int CImageList::Add(HICON h) { return Replace(-1, h); }
int CImageList::Replace(int i, HICON h) { return ImageList_ReplaceIcon(m_hImageList, i, h); }
// A negative index empties the list. Otherwise the images after i move down by one, so an item
// that held the index i + 1 now shows what used to be image i + 2.
BOOL CImageList::Remove(int i) {
  ImageListData* d = ild(m_hImageList);
  if (!d) return FALSE;
  if (i < 0) {
    d->images.clear();
    return TRUE;
  }
  if (i >= static_cast<int>(d->images.size())) return FALSE;
  d->images.erase(d->images.begin() + i);
  return TRUE;
}
HICON CImageList::ExtractIcon(int i) { return ImageList_GetIcon(m_hImageList, i, 0); }
BOOL CImageList::Draw(CDC* dc, int i, POINT pt, UINT) {
  ImageListData* d = ild(m_hImageList);
  QPainter* p = dc ? dc->GetQPainter() : nullptr;
  if (!d || !p || i < 0 || i >= static_cast<int>(d->images.size())) return FALSE;
  p->drawPixmap(pt.x, pt.y, d->images[static_cast<size_t>(i)]);
  return TRUE;
}
// A zero in sz stands for the image's own width or height. The size crops from the top left corner
// and does not scale: 8 by 0 on a 16 by 16 image draws its left 8 by 16 pixels.
BOOL CImageList::DrawEx(CDC* dc, int i, POINT pt, SIZE sz, COLORREF, COLORREF, UINT) {
  ImageListData* d = ild(m_hImageList);
  QPainter* p = dc ? dc->GetQPainter() : nullptr;
  if (!d || !p || i < 0 || i >= static_cast<int>(d->images.size())) return FALSE;
  const QPixmap& px = d->images[static_cast<size_t>(i)];
  int w = sz.cx ? sz.cx : px.width(), h = sz.cy ? sz.cy : px.height();
  p->drawPixmap(pt.x, pt.y, px, 0, 0, w, h);
  return TRUE;
}
COLORREF CImageList::SetBkColor(COLORREF cr) {
  ImageListData* d = ild(m_hImageList);
  if (!d) return CLR_NONE;
  COLORREF old = d->bk;
  d->bk = cr;
  return old;
}
// The rectangle is the cell size placed at the origin, whatever i is, since images are kept as
// separate pixmaps and not side by side in one strip. The other fields come back zeroed.
BOOL CImageList::GetImageInfo(int i, IMAGEINFO* info) const {
  ImageListData* d = ild(m_hImageList);
  if (!d || !info || i < 0 || i >= static_cast<int>(d->images.size())) return FALSE;
  *info = IMAGEINFO{};
  info->rcImage = CRect(0, 0, d->cx, d->cy);
  return TRUE;
}
// Shrinking drops images from the end. Growing adds pixmaps of the cell size whose pixels are
// undefined until Replace fills them.
BOOL CImageList::SetImageCount(UINT n) {
  ImageListData* d = ild(m_hImageList);
  if (!d) return FALSE;
  d->images.resize(n, QPixmap(d->cx, d->cy));
  return TRUE;
}

// The record starts without an owner, so it has to end through ImageList_Destroy or through a
// CImageList that attaches it.
HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int) {
  auto* d = new ImageListData;
  d->cx = cx;
  d->cy = cy;
  return reinterpret_cast<HIMAGELIST>(d);
}
BOOL ImageList_Destroy(HIMAGELIST h) {
  ImageListData* d = ild(h);
  if (!d) return FALSE;
  // The owner loses its handle first; otherwise its destructor would free the same record a second
  // time.
  if (d->owner) d->owner->m_hImageList = nullptr;
  delete d->temp;
  delete d;
  return TRUE;
}
// The common end of CImageList::Add and Replace for icons. A negative i appends and returns the
// new index, a valid i overwrites and returns i, and an index past the end or an icon without
// pixels gives -1.
int ImageList_ReplaceIcon(HIMAGELIST h, int i, HICON icon) {
  ImageListData* d = ild(h);
  if (!d || !icon) return -1;
  QPixmap px = iconPixmap(icon);
  if (px.isNull()) return -1;
  // Icons of another size are stretched to the cell, without keeping their proportions, so that
  // each icon fills its place.
  if (px.width() != d->cx || px.height() != d->cy) px = px.scaled(d->cx, d->cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (i < 0) {
    d->images.push_back(px);
    return static_cast<int>(d->images.size()) - 1;
  }
  if (i >= static_cast<int>(d->images.size())) return -1;
  d->images[static_cast<size_t>(i)] = px;
  return i;
}
int ImageList_AddIcon(HIMAGELIST h, HICON icon) { return ImageList_ReplaceIcon(h, -1, icon); }
HICON ImageList_GetIcon(HIMAGELIST h, int i, UINT) {
  ImageListData* d = ild(h);
  if (!d || i < 0 || i >= static_cast<int>(d->images.size())) return nullptr;
  return iconFromPixmap(d->images[static_cast<size_t>(i)]);
}
int ImageList_GetImageCount(HIMAGELIST h) { return ild(h) ? static_cast<int>(ild(h)->images.size()) : 0; }
BOOL ImageList_Draw(HIMAGELIST h, int i, HDC dc, int x, int y, UINT style) {
  // FromHandle makes a wrapper when the list has no owner, so a bare handle is drawn by the same
  // code as a CImageList.
  CImageList* l = CImageList::FromHandle(h);
  return l ? l->Draw(CDC::FromHandle(dc), i, CPoint(x, y), style) : FALSE;
}

// Answers a null pixmap for a missing list, a negative index or one past the end. The callers use
// -1 for "no image" and test isNull, so they need no range checks of their own.
static QPixmap imageAt(const CImageList* l, int i) {
  if (!l || !l->m_hImageList || i < 0) return QPixmap();
  ImageListData* d = ild(l->m_hImageList);
  return i < static_cast<int>(d->images.size()) ? d->images[static_cast<size_t>(i)] : QPixmap();
}

// The state image goes left of the item's image, as in Windows: one decoration holds both.
static QPixmap withStateImage(const CImageList* st, int index, const QPixmap& main) {
  // When one of the two images is missing the other is returned as it is, with no gap kept.
  // Otherwise the widths add up and each image is centred in the greater height: a 16 by 16 state
  // image beside a 32 by 32 one gives 48 by 32, with the state image at y = 8.
  QPixmap sp = imageAt(st, index);
  if (sp.isNull()) return main;
  if (main.isNull()) return sp;
  QPixmap out(sp.width() + main.width(), std::max(sp.height(), main.height()));
  // A new pixmap starts with undefined pixels, which would show above and below the smaller image.
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.drawPixmap(0, (out.height() - sp.height()) / 2, sp);
  p.drawPixmap(sp.width(), (out.height() - main.height()) / 2, main);
  return out;
}
static QSize decorationSize(const CImageList* st, const CImageList* main) {
  QSize a = st && st->m_hImageList ? QSize(ild(st->m_hImageList)->cx, ild(st->m_hImageList)->cy) : QSize();
  QSize b = main && main->m_hImageList ? QSize(ild(main->m_hImageList)->cx, ild(main->m_hImageList)->cy) : QSize();
  return QSize(a.width() + b.width(), std::max(a.height(), b.height()));
}

// ================================================================ label editing
// The edit a list or tree lays over an item's label is an ordinary edit window, child of the
// control: GetEditControl gives it, and the program may limit or subclass it. Below its C++
// object, as in Windows, it wants every key, and Enter, Escape and losing the focus end it.
namespace {

// The label editing state that the list and the tree each keep in their widget's data. The edit is
// held as a handle and not as a pointer, so that fromHandle can tell when the window has gone.
struct LabelEdit {
  HWND edit = nullptr;
  bool ending = false;  // in the end notification, where GetEditControl still answers
  bool armed = false;   // the button went down on the label of the selected item
  // Made at the first armed click as a child of the control's widget, and reused after that.
  QTimer* wait = nullptr;
};

using EndLabelFn = void (*)(KWindow* owner, bool cancel);

// Wraps the native behaviour of an ordinary edit window and owns it. What is not handled here goes
// on to inner_. The control is remembered by handle, since it may be destroyed while its edit
// still receives messages.
class LabelEditNative : public NativeClass {
 public:
  LabelEditNative(NativeClass* inner, HWND owner, EndLabelFn end) : inner_(inner), owner_(owner), end_(end) {}
  bool focusable(KWindow* k) const override { return inner_->focusable(k); }
  LRESULT proc(KWindow* k, UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_GETDLGCODE:
        // Adding to the inner answer keeps the flags the edit reports by itself; wanting all keys
        // stops a dialog from taking Enter and Escape for its buttons.
        return inner_->proc(k, msg, wp, lp) | DLGC_WANTALLKEYS | DLGC_WANTARROWS;
      case WM_KEYDOWN:
        if (wp == VK_RETURN || wp == VK_ESCAPE) {
          // Ending the edit can destroy this very window, so the method returns at once and does
          // not touch k again.
          finish(wp == VK_ESCAPE);
          return 0;
        }
        break;
      case WM_CHAR:
        // 13 and 27 are the characters that follow the Enter and Escape key presses dealt with
        // above. They are swallowed in case the edit is still there.
        if (wp == 13 || wp == 27) return 0;
        break;
      case WM_KILLFOCUS: {
        // The inner handling may destroy the window, so the handle is taken before it and looked
        // up after it. When the focus is lost because the edit is already being closed,
        // closeLabelEdit sees the ending flag or the cleared handle and does nothing.
        HWND self = toHandle(k);
        LRESULT r = inner_->proc(k, msg, wp, lp);
        // Focus going elsewhere keeps the typed text, as Windows does.
        if (fromHandle(self)) finish(false);
        return r;
      }
      default:
        break;
    }
    return inner_->proc(k, msg, wp, lp);
  }

 private:
  void finish(bool cancel) {
    // end_ is endListLabelEdit or endLabelEdit, depending on which control opened the edit.
    if (KWindow* o = fromHandle(owner_)) end_(o, cancel);
  }
  std::unique_ptr<NativeClass> inner_;
  HWND owner_;
  EndLabelFn end_;
};

// Makes the (hidden) edit over r holding text; the owner notifies before showing it.
KWindow* makeLabelEdit(KWindow* owner, LabelEdit& le, const QRect& r, const QString& text, EndLabelFn end) {
  // The style leaves out WS_VISIBLE, so the window stays hidden until offerLabelEdit shows it.
  // Since le.edit is set before this function returns, a handler of the begin notification can
  // already reach the edit through GetEditControl.
  KWindow* e = createWindow(nullptr, u"Edit", reinterpret_cast<LPCTSTR>(text.utf16()),
                            WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, r, owner, 1);
  if (!e) return nullptr;
  // release passes the edit's own native to the wrapper before reset installs the wrapper; a plain
  // reset would have deleted it.
  e->native.reset(new LabelEditNative(e->native.release(), toHandle(owner), end));
  e->widget->setFont(owner->widget->font());
  le.edit = toHandle(e);
  return e;
}

// The handle is cleared before the window is destroyed, so that the focus loss during the
// destruction finds no edit to close.
void dropLabelEdit(LabelEdit& le) {
  HWND e = le.edit;
  le.edit = nullptr;
  if (fromHandle(e)) ::DestroyWindow(e);
}

// Sends the begin notification (TRUE refuses), then shows the edit with its text selected.
// False when the edit ended there.
bool offerLabelEdit(KWindow* owner, LabelEdit& le, NMHDR* begin) {
  HWND oh = toHandle(owner), eh = le.edit;
  bool refused = sendNotify(owner, begin) != 0;
  // The handler may have destroyed the control, ended the edit or opened another. The owner is
  // tested first because le lies in the owner's widget and must not be read once that is gone.
  if (!fromHandle(oh) || le.edit != eh) return false;
  if (refused) {
    dropLabelEdit(le);
    return false;
  }
  KWindow* e = fromHandle(eh);
  if (!e) return false;
  e->widget->show();
  e->widget->raise();
  setFocusTo(e, Qt::OtherFocusReason);
  // Moving the focus runs handlers that may already have ended the edit, so the handle is looked
  // up once more. The range 0 to -1 selects the whole text.
  if (fromHandle(eh)) callWndProc(e, EM_SETSEL, 0, -1);
  return true;
}

// Scrolling ends an edit keeping its text, as Windows does: the edit would stand over another item.
void endLabelOnScroll(QAbstractScrollArea* w, HWND owner, EndLabelFn end) {
  // Both bars report here, for the user's scrolling and the program's alike. The lambda holds the
  // owner's handle, and w as context ends the connection together with the widget.
  for (QScrollBar* b : {w->horizontalScrollBar(), w->verticalScrollBar()})
    QObject::connect(b, &QScrollBar::valueChanged, w, [owner, end](int) {
      if (KWindow* k = fromHandle(owner)) end(k, false);
    });
}

// Null as soon as the window has gone, even while the handle is still stored.
CEdit* editOf(const LabelEdit& le) {
  KWindow* e = fromHandle(le.edit);
  return e ? static_cast<CEdit*>(e->wnd) : nullptr;
}

// Ends the edit: notify gets the text (null when cancelled) and answers whether to keep it.
// True when the owner should take *kept as the item's text.
template <class Notify>
bool closeLabelEdit(KWindow* owner, LabelEdit& le, bool cancel, QString* kept, Notify notify) {
  KWindow* e = fromHandle(le.edit);
  // The ending flag stops a second run: a parent that shows a message box from the end
  // notification takes the focus from the edit, and that focus loss asks to close it again.
  if (!e || le.ending) return false;
  HWND eh = le.edit, oh = toHandle(owner);
  le.ending = true;
  CString text;
  e->wnd->GetWindowText(text);
  // The parent gets a writable copy, and *kept is read from that copy after the notification, so a
  // change made in place reaches the item.
  std::u16string buf(text.GetString(), static_cast<size_t>(text.GetLength()));
  // The notification is sent for a cancelled edit too, but its answer cannot then keep the text.
  // The length counts the terminating null: "abc" is passed as 4.
  bool keep = notify(cancel ? nullptr : buf.data(), static_cast<int>(buf.size()) + 1) && !cancel;
  if (!fromHandle(oh)) return false;
  if (le.edit != eh) {  // a new edit was opened from the notification
    // le now describes the new edit, so only the old window is destroyed here. The callers see
    // label.edit still set and leave their record of the edited item alone, as it too belongs to
    // the new edit.
    le.ending = false;
    if (fromHandle(eh)) ::DestroyWindow(eh);
    return false;
  }
  // Windows gives the focus back to the control when its focused edit goes.
  if ((e = fromHandle(eh)) && e->widget->hasFocus()) setFocusTo(owner, Qt::OtherFocusReason);
  // Handing the focus back runs handlers that may destroy the control, so it is looked up again
  // before le is touched.
  if (!fromHandle(oh)) return false;
  dropLabelEdit(le);
  le.ending = false;
  *kept = QString::fromUtf16(buf.data(), static_cast<qsizetype>(buf.size()));
  return keep;
}

// The user starts an edit as in Windows: a click on the label of the item that was already
// selected and focused, in a control that had the focus, edits it once the double-click time
// has passed; the second click of a double click cancels that. No key starts one by itself.
using StartLabelFn = void (*)(KWindow* owner);

// Undoes both halves of a pending click, the armed press and the running wait. It is called on a
// new press, on a double click, when the focus goes and when EditLabel is called.
void cancelLabelClick(LabelEdit& le) {
  le.armed = false;
  if (le.wait) le.wait->stop();
}

// On button up: the wait starts when the button went down on the selected label.
void waitForLabelClick(KWindow* owner, LabelEdit& le, StartLabelFn start) {
  if (!le.armed) return;
  le.armed = false;
  if (!le.wait) {
    // One timer per control, connected once on creation: later clicks just restart it and start
    // runs once per wait. Its parent is the control's widget, so it cannot outlive that.
    le.wait = new QTimer(owner->widget);
    le.wait->setSingleShot(true);
    HWND h = toHandle(owner);
    QObject::connect(le.wait, &QTimer::timeout, owner->widget, [h, start]() {
      if (KWindow* k = fromHandle(h)) start(k);
    });
  }
  le.wait->start(static_cast<int>(GetDoubleClickTime()));
}

// Whether a button-down may start an edit: no Shift or Ctrl, the style asks for it, the
// control had the focus and no edit is open.
bool mayArmLabelClick(KWindow* k, const LabelEdit& le, WPARAM keys, DWORD editStyle) {
  // To be asked before the press is handed on: the press itself gives the control the focus, and a
  // click that merely brings the focus must not count. For the same reason the callers read the
  // selection before the press changes it.
  return !(keys & (MK_SHIFT | MK_CONTROL)) && (k->style & editStyle) && !le.edit && ::GetFocus() == toHandle(k);
}

}  // namespace

// ================================================================ list control
namespace {

inline QString uq(const std::u16string& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

// One row as the program gave it. texts may be shorter than the number of columns; the readers
// take a missing entry as empty, and SetItem lengthens the vector when a later cell is set.
struct LvRow {
  std::vector<std::u16string> texts;  // short texts stay inside the string: no allocation
  LPARAM data = 0;
  // -1 is no image; imageAt turns it into a null pixmap.
  int image = -1;
  // The LVIS_ bits. Bits 12 to 15 hold the state image index, so index 2 is 0x2000; with check
  // boxes, 1 means unchecked and 2 checked.
  UINT state = 0;
  int indent = 0;
};

// One record serves the list's column and the header's item. fmt is the format the list calls see
// and hdFmt the one the header calls see; setHeaderItem keeps their alignment equal.
struct LvColumn {
  QString title;
  int fmt = LVCFMT_LEFT;
  int width = 80;
  int hdFmt = HDF_STRING | HDF_LEFT;  // the header item's own format (sort arrows, bitmap)
  LPARAM lParam = 0;
  HBITMAP hbm = nullptr;
};

// The list's contents as a flat Qt table. rows and cols hold the real data, while Qt is told of
// the first committed rows only, so code that changes the structure in the middle has to flush
// first.
class ListModel : public QAbstractTableModel {
 public:
  std::vector<LvRow> rows;
  std::vector<LvColumn> cols;
  CImageList* small = nullptr;
  CImageList* state = nullptr;
  bool checkboxes = false;
  int rowHeight = 0;

  // Rows appended in a run are told to the view in one go (at the next other call on the list
  // or when the event loop runs): inserting 100,000 rows one signal each is too slow.
  int committed = 0;
  bool flushQueued = false;
  // Announces the waiting rows as one block: with 5 committed and 8 present it inserts rows 5 to
  // 7. committed is raised between begin and end, because Qt expects rowCount to give the new
  // number by the time the insertion ends.
  void flush() {
    int n = static_cast<int>(rows.size());
    if (committed < n) {
      beginInsertRows(QModelIndex(), committed, n - 1);
      committed = n;
      endInsertRows();
    }
  }
  void queueFlush() {
    // The flag keeps a run of appends down to one timer. Because the model is the timer's context,
    // the call is dropped when the model goes before the event loop gets to it.
    if (flushQueued) return;
    flushQueued = true;
    QTimer::singleShot(0, this, [this]() {
      flushQueued = false;
      flush();
    });
  }
  int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : committed; }
  // At least one column is reported even when the program has made none, so that a list without
  // columns still shows the first text of its rows. insertColumn and deleteColumn handle the step
  // between no column and one specially for this reason.
  int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : std::max<int>(1, static_cast<int>(cols.size())); }
  QVariant data(const QModelIndex& i, int role) const override {
    if (!i.isValid() || i.row() >= static_cast<int>(rows.size())) return QVariant();
    const LvRow& r = rows[static_cast<size_t>(i.row())];
    switch (role) {
      case Qt::DisplayRole:
        return i.column() < static_cast<int>(r.texts.size()) ? uq(r.texts[static_cast<size_t>(i.column())]) : QString();
      case Qt::DecorationRole:
        if (i.column() == 0 && (small || state)) {
          // List state images count from one: image n - 1 of the list.
          QPixmap p = withStateImage(state, static_cast<int>((r.state & LVIS_STATEIMAGEMASK) >> 12) - 1,
                                     imageAt(small, r.image));
          if (!p.isNull()) return p;
        }
        return QVariant();
      case Qt::CheckStateRole:
        // Qt's own check box appears when no state image list is set; with one, the image above
        // shows the state instead. State image 2 is checked, and 0 and 1 are both unchecked.
        if (i.column() == 0 && checkboxes && !state) return ((r.state & LVIS_STATEIMAGEMASK) >> 12) == 2 ? Qt::Checked : Qt::Unchecked;
        return QVariant();
      case Qt::TextAlignmentRole: {
        int fmt = i.column() < static_cast<int>(cols.size()) ? cols[static_cast<size_t>(i.column())].fmt : 0;
        int j = fmt & LVCFMT_JUSTIFYMASK;
        return static_cast<int>((j == LVCFMT_RIGHT ? Qt::AlignRight : j == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
      }
      case Qt::SizeHintRole:
        // Set by ListNative::measure for owner-drawn lists. At 0 the view works out the height
        // itself.
        if (rowHeight > 0) return QSize(10, rowHeight);
        return QVariant();
      default:
        return QVariant();
    }
  }
  bool setData(const QModelIndex& i, const QVariant& v, int role) override;
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (checkboxes && i.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
  }
  QVariant headerData(int s, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || s < 0 || s >= static_cast<int>(cols.size())) return QVariant();
    const LvColumn& c = cols[static_cast<size_t>(s)];
    switch (role) {
      case Qt::DisplayRole:
        return c.title;
      case Qt::TextAlignmentRole: {
        int j = c.hdFmt & HDF_JUSTIFYMASK;
        return static_cast<int>((j == HDF_RIGHT ? Qt::AlignRight : j == HDF_CENTER ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
      }
      case Qt::DecorationRole:
        if ((c.hdFmt & HDF_BITMAP) && gdi(c.hbm)) return gdi(c.hbm)->pixmap;
        return QVariant();
      default:
        return QVariant();
    }
  }
  using QAbstractItemModel::beginInsertColumns;
  using QAbstractItemModel::beginInsertRows;
  using QAbstractItemModel::beginRemoveColumns;
  using QAbstractItemModel::beginRemoveRows;
  using QAbstractItemModel::beginResetModel;
  using QAbstractItemModel::endInsertColumns;
  using QAbstractItemModel::endInsertRows;
  using QAbstractItemModel::endRemoveColumns;
  using QAbstractItemModel::endRemoveRows;
  using QAbstractItemModel::endResetModel;
  void rowChanged(int r) {
    // Rows that are not committed have no place in the view yet. Their current contents are read
    // when flush announces them, so no signal is due here.
    if (r < committed) emit dataChanged(index(r, 0), index(r, columnCount(QModelIndex()) - 1));
  }
  void cellChanged(int r, int c) {
    if (r < committed) emit dataChanged(index(r, c), index(r, c));
  }
  // Takes in waiting rows as well, so that a flush still queued finds nothing left to do.
  void reset() {
    beginResetModel();
    committed = static_cast<int>(rows.size());
    endResetModel();
  }
  // The list's window, set in attach. setData needs it to notify the parent.
  KWindow* kw = nullptr;
};

// Lives inside the ListWidget and is destroyed with it. Any notification may lead to that, which
// is why code that goes on after one fetches the pointer again through the window handle.
struct ListData {
  ListModel* model = nullptr;
  DWORD exStyle = 0;
  // Set while the layer itself changes the selection or the rows. The selection handlers then
  // return at once, so that they neither rewrite row states nor notify a second time.
  bool guard = false;
  // -1 when there is none. InsertItem and DeleteItem shift it along with the rows.
  int selectionMark = -1;
  KWindow* header = nullptr;
  LabelEdit label;
  // The row being edited, -1 when none. DeleteItem moves it down when a row above goes, so that
  // the text ends up on the right item.
  int editItem = -1;
  int clickItem = -1;  // the item whose label was clicked while selected
  bool headerQuiet = false;  // the layer resizes a section itself: no HDN_ITEMCHANGED of Qt's
  UINT pendingHScroll = SB_ENDSCROLL;  // the user's bar action whose WM_HSCROLL follows the move
};

// ---- custom draw: the stages of one paint, shared by the list and the tree.
// One NM_CUSTOMDRAW stage, drawn through a DC over painter in the control's client coordinates.
// font gets the DC's font as the parent left it.
LRESULT sendCustomDraw(KWindow* k, QAbstractScrollArea* w, QPainter* painter, NMCUSTOMDRAW& cd, QFont* font = nullptr) {
  CDC dc;
  adoptDc(&dc, newDcState(painter, false, w->viewport(), k));
  const QPoint off = w->viewport()->pos();
  // The painter starts at the viewport's corner, but the parent draws in coordinates of the whole
  // control. With the viewport at (1, 25) under a header, the client point (1, 25) has to land on
  // the painter's (0, 0), hence the negated offset.
  dc.SetViewportOrg(-off.x(), -off.y());
  cd.hdc = dc.m_hDC;
  cd.hdr.code = NM_CUSTOMDRAW;
  // Keeps the parent's changes to pen, clip and the like out of the drawing that follows. The font
  // it selected is wanted, so that one is passed back separately through font.
  painter->save();
  LRESULT answer = sendNotify(k, &cd.hdr);
  if (font)
    if (CFont* f = dc.GetCurrentFont())
      if (GdiData* g = gdi(f->GetSafeHandle())) *font = g->font;
  painter->restore();
  return answer;
}

RECT clientRect(QAbstractScrollArea* w, const QRect& vp) {
  const QRect r = vp.translated(w->viewport()->pos());
  // QRect's right and bottom are the last pixels inside, RECT's the first ones outside: 10 pixels
  // from 0 have right() 9 and become a right edge of 10.
  return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

// The whole paint's stages: CDDS_PREPAINT before the items, CDDS_POSTPAINT after them when
// asked; the items ask only when the first answer said CDRF_NOTIFYITEMDRAW.
template <class Q, class Base>
void paintWithCustomDraw(Q* w, QPaintEvent* e, LRESULT& cycle, Base base) {
  KWindow* k = w->kw;
  // Without a parent there is no one to ask, and the control paints itself as Qt would.
  if (!k || !k->parent) {
    cycle = CDRF_DODEFAULT;
    base();
    return;
  }
  HWND h = toHandle(k);
  // Parents read the list's or the tree's larger record at every stage, so that is what they get.
  union StageRecord {
    NMCUSTOMDRAW cd;
    NMLVCUSTOMDRAW list;
    NMTVCUSTOMDRAW tree;
  } record{};
  // The three records share this beginning, so filling in the plain one sets the same fields of
  // the larger ones.
  NMCUSTOMDRAW& cd = record.cd;
  cd.dwDrawStage = CDDS_PREPAINT;
  cd.rc = clientRect(w, e->rect());
  {
    // The inner block ends this painter before base() opens its own on the same viewport; Qt
    // allows one active painter per widget at a time.
    QPainter p(w->viewport());
    // cycle is the widget's own member, which drawRow reads for each row while base() runs.
    cycle = sendCustomDraw(k, w, &p, cd);
  }
  // CDRF_SKIPDEFAULT leaves the whole paint to the parent: no items, no post-paint.
  if (!fromHandle(h) || (cycle & CDRF_SKIPDEFAULT)) {
    cycle = CDRF_DODEFAULT;
    return;
  }
  base();
  // The items' handlers may have destroyed the control, so the handle is checked before w is used
  // again.
  if ((cycle & CDRF_NOTIFYPOSTPAINT) && fromHandle(h)) {
    QPainter p(w->viewport());
    cd.dwDrawStage = CDDS_POSTPAINT;
    sendCustomDraw(k, w, &p, cd);
  }
  cycle = CDRF_DODEFAULT;
}

// Draws one cell (or tree item) with the colours custom draw gave; CLR_DEFAULT keeps the
// control's own.
void drawCellColoured(const QAbstractItemView* w, QPainter* painter, QStyleOptionViewItem opt, const QModelIndex& index,
                      COLORREF text, COLORREF textBk, bool selected, const QFont* font, const QRect& fill) {
  opt.state &= ~QStyle::State_MouseOver;  // the parent's colours stand as given
  // For a selected cell the style uses its selection colours, and text and textBk have no effect.
  // Otherwise the background is filled first and the delegate draws over it.
  if (selected) {
    opt.state |= QStyle::State_Selected;
  } else {
    opt.state &= ~QStyle::State_Selected;
    if (textBk != CLR_DEFAULT && textBk != CLR_NONE) painter->fillRect(fill, qcolor(textBk));
    if (text != CLR_DEFAULT && text != CLR_NONE) opt.palette.setColor(QPalette::Text, qcolor(text));
  }
  if (font) opt.font = *font;
  w->itemDelegate(index)->paint(painter, opt, index);
}

// The report view: a QTreeView over a flat model. paintEvent runs the stages of the whole paint
// and leaves the parent's answer in cycle_, by which drawRow chooses how each row is drawn.
class ListWidget : public LayerScrollWidget<QTreeView> {
 public:
  using LayerScrollWidget<QTreeView>::LayerScrollWidget;
  ListData data;

 protected:
  void paintEvent(QPaintEvent* e) override {
    paintWithCustomDraw(this, e, cycle_, [this, e]() { QTreeView::paintEvent(e); });
  }
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  void drawCustomRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  LRESULT cycle_ = CDRF_DODEFAULT;  // the CDDS_PREPAINT answer of the paint in progress
};

// Null for a null window and for one that is no list, so ldata(fromHandle(h)) tests in one step
// whether the control is still there.
ListData* ldata(KWindow* k) {
  auto* w = dynamic_cast<ListWidget*>(k ? k->widget : nullptr);
  return w ? &w->data : nullptr;
}
ListWidget* lwidget(KWindow* k) { return dynamic_cast<ListWidget*>(k ? k->widget : nullptr); }
void endListLabelEdit(KWindow* k, bool cancel);
void startListLabelEdit(KWindow* k);

void sendItemChanged(KWindow* k, int row, UINT oldState, UINT newState) {
  NMLISTVIEW nm{};
  nm.hdr.code = LVN_ITEMCHANGED;
  nm.iItem = row;
  nm.iSubItem = 0;
  nm.uOldState = oldState;
  nm.uNewState = newState;
  nm.uChanged = LVIF_STATE;
  ListData* d = ldata(k);
  // The row's own value goes along, as in the real control; a row out of range sends 0.
  nm.lParam = d && row >= 0 && row < static_cast<int>(d->model->rows.size()) ? d->model->rows[static_cast<size_t>(row)].data : 0;
  sendNotify(k, &nm.hdr);
}

// Qt calls this when the user toggles a check box; other roles are refused, since labels are
// edited through a separate edit window.
bool ListModel::setData(const QModelIndex& i, const QVariant& v, int role) {
  if (role != Qt::CheckStateRole || !i.isValid()) return false;
  LvRow& r = rows[static_cast<size_t>(i.row())];
  UINT old = r.state;
  bool on = v.toInt() == Qt::Checked;
  // Replaces the state image index and leaves the other bits: a selected and focused row going
  // from unchecked to checked changes from 0x1003 to 0x2003.
  r.state = (r.state & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(on ? 2 : 1);
  rowChanged(i.row());
  if (kw) sendItemChanged(kw, i.row(), old, r.state);
  return true;
}

// One row under custom draw: CDDS_ITEMPREPAINT, then with CDRF_NOTIFYSUBITEMDRAW each cell's
// CDDS_ITEMPREPAINT | CDDS_SUBITEM; the post-paint stages where an answer asked for them. As in
// Windows one structure serves the row: colours a cell sets stay for the cells after it, and a
// row drawn selected (CDIS_SELECTED left set) shows the selection colours instead.
void ListWidget::drawCustomRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  KWindow* k = kw;
  HWND h = toHandle(k);
  const int row = index.row();
  const LvRow& r = data.model->rows[static_cast<size_t>(row)];
  const QHeaderView* hv = header();
  const int ncols = hv->count();
  // The row's rectangle is the union of its visible sections, in viewport coordinates. It comes
  // out empty when no section is visible, and the rectangle Qt gave is used then.
  QRect bounds;
  for (int c = 0; c < ncols; ++c)
    if (!hv->isSectionHidden(c)) bounds |= QRect(hv->sectionViewportPosition(c), option.rect.top(), hv->sectionSize(c), option.rect.height());
  if (bounds.isEmpty()) bounds = option.rect;
  NMLVCUSTOMDRAW nm{};
  nm.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
  nm.nmcd.rc = clientRect(const_cast<ListWidget*>(this), bounds);
  nm.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
  // The flags come from the row's own state bits, which the parent may clear or set in nm before
  // the cells are drawn.
  if (r.state & LVIS_SELECTED) nm.nmcd.uItemState |= CDIS_SELECTED;
  if (r.state & LVIS_FOCUSED) nm.nmcd.uItemState |= CDIS_FOCUS;
  if (!isEnabled()) nm.nmcd.uItemState |= CDIS_DISABLED;
  nm.nmcd.lItemlParam = r.data;
  // The colours offered are the ones the control would use. The parent overwrites them in nm, and
  // the drawing below reads them from there.
  nm.clrText = colorref(palette().color(QPalette::Text));
  nm.clrTextBk = colorref(palette().color(QPalette::Base));
  auto* self = const_cast<ListWidget*>(this);
  QFont font;
  const LRESULT item = sendCustomDraw(k, self, painter, nm.nmcd, &font);
  // The handler may have destroyed the list, so this is tested before any member is used.
  // CDRF_SKIPDEFAULT means that the parent has drawn the row itself, and its post-paint stage is
  // left out as well.
  if (!fromHandle(h) || (item & CDRF_SKIPDEFAULT)) return;
  const bool newFont = item & CDRF_NEWFONT;
  // v runs over the places from left to right and c is the column standing there. Sub-item numbers
  // and row texts go by c, the cell's end or middle look by v.
  for (int v = 0; v < ncols; ++v) {
    const int c = hv->logicalIndex(v);
    if (hv->isSectionHidden(c)) continue;
    const QRect cell(hv->sectionViewportPosition(c), option.rect.top(), hv->sectionSize(c), option.rect.height());
    LRESULT sub = CDRF_DODEFAULT;
    // Without a stage of its own a cell uses the row's font; with one, sendCustomDraw replaces
    // this by the font selected for the cell.
    QFont subFont = font;
    if (item & CDRF_NOTIFYSUBITEMDRAW) {
      nm.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
      nm.iSubItem = c;
      // As GetSubItemRect: the first column's bounds are the whole row.
      nm.nmcd.rc = clientRect(self, c == 0 ? bounds : cell);
      sub = sendCustomDraw(k, self, painter, nm.nmcd, &subFont);
      if (!fromHandle(h)) return;
    }
    if (!(sub & CDRF_SKIPDEFAULT)) {
      QStyleOptionViewItem opt = option;
      opt.rect = cell;
      opt.state &= ~QStyle::State_HasFocus;  // one focus mark for the row, below
      opt.viewItemPosition = ncols == 1 ? QStyleOptionViewItem::OnlyOne
                             : v == 0   ? QStyleOptionViewItem::Beginning
                             : v == ncols - 1 ? QStyleOptionViewItem::End
                                              : QStyleOptionViewItem::Middle;
      const bool selected = nm.nmcd.uItemState & CDIS_SELECTED;
      if (isActiveWindow()) opt.state |= QStyle::State_Active;
      else opt.state &= ~QStyle::State_Active;
      // Where cells are asked one by one, each cell's answer decides whether a new font counts;
      // otherwise the answer for the row decides for all its cells.
      const bool ownFont = (item & CDRF_NOTIFYSUBITEMDRAW) ? (sub & CDRF_NEWFONT) : newFont;
      drawCellColoured(this, painter, opt, data.model->index(row, c), nm.clrText, nm.clrTextBk, selected,
                       ownFont ? &subFont : nullptr, cell);
    }
    if ((item & CDRF_NOTIFYSUBITEMDRAW) && (sub & CDRF_NOTIFYPOSTPAINT)) {
      nm.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT | CDDS_SUBITEM;
      sendCustomDraw(k, self, painter, nm.nmcd);
      if (!fromHandle(h)) return;
    }
  }
  // The frame is drawn once around the whole row, and the parent can suppress it by clearing
  // CDIS_FOCUS.
  if ((nm.nmcd.uItemState & CDIS_FOCUS) && currentIndex().row() == row && hasFocus()) {
    QStyleOptionFocusRect fo;
    // Copies the part common to all style options, such as state and palette; the fields special
    // to the focus rectangle are set after it.
    fo.QStyleOption::operator=(option);
    fo.rect = bounds;
    fo.state |= QStyle::State_KeyboardFocusChange;
    fo.backgroundColor = palette().color(QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fo, painter, this);
  }
  // nm still carries the last cell's stage, number and rectangle, so these are set back to the
  // row's.
  if (item & CDRF_NOTIFYPOSTPAINT) {
    nm.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
    nm.iSubItem = 0;
    nm.nmcd.rc = clientRect(self, bounds);
    sendCustomDraw(k, self, painter, nm.nmcd);
  }
}

void ListWidget::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  KWindow* k = kw;
  // A row is drawn in one of three ways: under custom draw, by the parent through WM_DRAWITEM, or
  // by Qt. The owner-draw style rules out custom draw of its rows. Grid lines come last and lie
  // over any of them.
  if (k && !(k->style & LVS_OWNERDRAWFIXED) && (cycle_ & CDRF_NOTIFYITEMDRAW)) {
    drawCustomRow(painter, option, index);
    if (!fromHandle(toHandle(k))) return;
  } else if (k && (k->style & LVS_OWNERDRAWFIXED)) {
    const LvRow& r = data.model->rows[static_cast<size_t>(index.row())];
    QRect rc = option.rect;
    // An owner-drawn item spans the whole row, from 0 to the end of the columns or of the
    // viewport, whichever is further. setRight takes the last pixel inside, hence the -1.
    rc.setLeft(0);
    rc.setRight(std::max(viewport()->width(), header()->length()) - 1);
    QPoint off = viewport()->pos();
    painter->save();
    UINT st = 0;
    if (r.state & LVIS_SELECTED) st |= ODS_SELECTED;
    if (r.state & LVIS_FOCUSED) st |= ODS_FOCUS;
    if (!isEnabled()) st |= ODS_DISABLED;
    // The rectangle is moved from viewport to client coordinates, and the DC below is shifted to
    // match. hDC stays null here and is filled in once the DC exists.
    DRAWITEMSTRUCT dis{ODT_LISTVIEW, static_cast<UINT>(k->id), static_cast<UINT>(index.row()), ODA_DRAWENTIRE, st,
                       toHandle(k), nullptr, CRect(rc.left() + off.x(), rc.top() + off.y(), rc.right() + 1 + off.x(), rc.bottom() + 1 + off.y()),
                       static_cast<ULONG_PTR>(r.data)};
    CDC dc;
    adoptDc(&dc, newDcState(painter, false, viewport(), k));
    dc.SetViewportOrg(-off.x(), -off.y());
    dis.hDC = dc.m_hDC;
    if (k->parent) callWndProc(k->parent, WM_DRAWITEM, static_cast<WPARAM>(k->id), reinterpret_cast<LPARAM>(&dis));
    painter->restore();
  } else {
    QTreeView::drawRow(painter, option, index);
  }
  if (data.exStyle & LVS_EX_GRIDLINES) {
    painter->save();
    painter->setPen(QColor(0xC0, 0xC0, 0xC0));
    QRect rc = option.rect;
    // The lines run along the last pixel row of the item and the last pixel column of each
    // section: a section at 0 that is 80 wide gets its line at x = 79.
    painter->drawLine(0, rc.bottom(), std::max(viewport()->width(), header()->length()), rc.bottom());
    for (int c = 0; c < header()->count(); ++c) {
      int x = header()->sectionViewportPosition(c) + header()->sectionSize(c) - 1;
      painter->drawLine(x, rc.top(), x, rc.bottom());
    }
    painter->restore();
  }
}

// The header's messages are the other form of its methods.
class HeaderNative : public NativeClass {
 public:
  LRESULT proc(KWindow* k, UINT msg, WPARAM wp, LPARAM lp) override {
    auto* h = static_cast<CHeaderCtrl*>(k->wnd);
    auto* item = reinterpret_cast<HDITEM*>(lp);
    const int i = static_cast<int>(wp);
    switch (msg) {
      // h is null for a window without a C++ object; the count and the insertion then answer -1,
      // the other calls FALSE.
      case HDM_GETITEMCOUNT: return h ? h->GetItemCount() : -1;
      case HDM_INSERTITEM: return h ? h->InsertItem(i, item) : -1;
      case HDM_DELETEITEM: return h && h->DeleteItem(i);
      case HDM_GETITEM: return h && h->GetItem(i, item);
      case HDM_SETITEM: return h && h->SetItem(i, item);
      default: return NativeClass::proc(k, msg, wp, lp);
    }
  }
};

// ---- the list's columns are its header's items: the list's column calls and the header's
// item calls share these.

// The first sort flag among the header items becomes the Qt header's sort indicator; Qt draws
// one at a time. Qt points its ascending indicator down; HDF_SORTUP shows Windows' up arrow.
void showSortArrow(KWindow* k) {
  ListData* d = ldata(k);
  if (!d) return;
  QHeaderView* hv = lwidget(k)->header();
  const auto& cols = d->model->cols;
  for (size_t i = 0; i < cols.size(); ++i) {
    if (cols[i].hdFmt & (HDF_SORTUP | HDF_SORTDOWN)) {
      // With the signals blocked, nothing connected to the header takes the program's arrow for a
      // click by the user.
      QSignalBlocker block(hv);
      hv->setSortIndicator(static_cast<int>(i), (cols[i].hdFmt & HDF_SORTUP) ? Qt::DescendingOrder : Qt::AscendingOrder);
      hv->setSortIndicatorShown(true);
      return;
    }
  }
  QSignalBlocker block(hv);
  hv->setSortIndicatorShown(false);
}

// The sectionResized handler still stores the new width in the column but returns before sending
// HDN_ITEMCHANGED. Callers that owe the parent a notification send it themselves.
void resizeQuietly(KWindow* k, int col, int width) {
  ListData* d = ldata(k);
  d->headerQuiet = true;
  lwidget(k)->header()->resizeSection(col, width);
  d->headerQuiet = false;
}

// Inserts before nCol (appends past the end); returns the index. Windows sends nothing.
int insertColumn(KWindow* k, int nCol, const LvColumn& col) {
  ListData* d = ldata(k);
  ListModel* m = d->model;
  // The rows Qt knows must be complete before the column structure changes.
  m->flush();
  // Inserting at 9 in a list of three columns gives index 3.
  int at = std::clamp<int>(nCol, 0, static_cast<int>(m->cols.size()));
  if (m->cols.empty()) {
    // The model already reported one column while it had none, so just the header's text changes.
    // Announcing an insertion would make Qt count two.
    m->cols.push_back(col);
    emit m->headerDataChanged(Qt::Horizontal, 0, 0);
  } else {
    m->beginInsertColumns(QModelIndex(), at, at);
    m->cols.insert(m->cols.begin() + at, col);
    // A row gets an empty text at the new place if it reaches that far: {a, b} with a column
    // inserted at 1 becomes {a, empty, b}, but stays as it is for one inserted at 2.
    for (auto& r : m->rows)
      if (static_cast<int>(r.texts.size()) > at) r.texts.insert(r.texts.begin() + at, std::u16string());
    m->endInsertColumns();
  }
  // The section exists in the header only from here on, so its width cannot be set earlier. A
  // negative width falls back to 80.
  resizeQuietly(k, at, col.width < 0 ? 80 : col.width);
  // The columns after the new one have moved, and the arrow has to follow its column.
  showSortArrow(k);
  return at;
}

bool deleteColumn(KWindow* k, int nCol) {
  ListData* d = ldata(k);
  ListModel* m = d->model;
  m->flush();
  if (nCol < 0 || nCol >= static_cast<int>(m->cols.size())) return false;
  // The reported number of columns stays at one when the last real column goes, so this is a reset
  // and not a removal. The rows stay, with their first text emptied.
  if (m->cols.size() == 1) {
    m->cols.clear();
    for (auto& r : m->rows)
      if (!r.texts.empty()) r.texts[0].clear();
    m->reset();
  } else {
    m->beginRemoveColumns(QModelIndex(), nCol, nCol);
    m->cols.erase(m->cols.begin() + nCol);
    for (auto& r : m->rows)
      if (static_cast<int>(r.texts.size()) > nCol) r.texts.erase(r.texts.begin() + nCol);
    m->endRemoveColumns();
  }
  showSortArrow(k);
  return true;
}

// Fields the mask does not name keep the defaults of LvColumn, so a caller changing an existing
// column must copy by mask, as setHeaderItem does.
LvColumn columnOf(const HDITEM* it) {
  LvColumn col;
  if (it->mask & HDI_TEXT) col.title = qs(it->pszText);
  if (it->mask & HDI_WIDTH) col.width = it->cxy;
  if (it->mask & HDI_FORMAT) {
    col.hdFmt = it->fmt;
    // The header's and the list's alignment values are the same numbers, so the bits can be taken
    // over directly.
    col.fmt = it->fmt & HDF_JUSTIFYMASK;
  }
  if (it->mask & HDI_LPARAM) col.lParam = it->lParam;
  if (it->mask & HDI_BITMAP) col.hbm = it->hbm;
  return col;
}

// HDM_SETITEM: HDN_ITEMCHANGING (TRUE refuses), the change, HDN_ITEMCHANGED; also for the
// program's own changes, as in Windows.
bool setHeaderItem(KWindow* k, int i, const HDITEM* it) {
  ListData* d = ldata(k);
  if (!d || !d->header || i < 0 || i >= static_cast<int>(d->model->cols.size()) || !it) return false;
  HWND h = toHandle(k), hh = toHandle(d->header);
  // The notification points to a copy; what the parent writes there is not applied, because the
  // change below reads *it.
  HDITEM item = *it;
  NMHEADER nm{};
  nm.hdr.code = HDN_ITEMCHANGING;
  nm.iItem = i;
  nm.pitem = &item;
  if (sendNotify(d->header, &nm.hdr)) return false;
  // The handler may have destroyed the list or its header, or removed columns, so all three are
  // checked before the column is touched.
  if (!(d = ldata(fromHandle(h))) || !fromHandle(hh) || i >= static_cast<int>(d->model->cols.size())) return false;
  ListModel* m = d->model;
  LvColumn& col = m->cols[static_cast<size_t>(i)];
  LvColumn given = columnOf(it);
  if (it->mask & HDI_TEXT) col.title = given.title;
  if (it->mask & HDI_FORMAT) {
    col.hdFmt = given.hdFmt;
    // The header knows nothing of the list's other format bits, so only the alignment is replaced.
    col.fmt = (col.fmt & ~LVCFMT_JUSTIFYMASK) | given.fmt;
  }
  if (it->mask & HDI_LPARAM) col.lParam = given.lParam;
  if (it->mask & HDI_BITMAP) col.hbm = given.hbm;
  if (it->mask & HDI_WIDTH) {
    col.width = given.width;
    // Resized without the handler's notification, since HDN_ITEMCHANGED is sent once below for the
    // whole change.
    resizeQuietly(k, i, given.width);
  }
  emit m->headerDataChanged(Qt::Horizontal, i, i);
  // Alignment may have changed for each cell of the column. With no committed rows there is no
  // valid last index to announce.
  if (m->committed > 0) emit m->dataChanged(m->index(0, i), m->index(m->committed - 1, i));
  showSortArrow(k);
  // The parent may have written to the copy in the first notification; the second one shows what
  // was really applied.
  item = *it;
  nm.hdr.code = HDN_ITEMCHANGED;
  sendNotify(d->header, &nm.hdr);
  return true;
}

// The list's behaviour as a window: attach builds the model and turns Qt's signals into Windows
// notifications, and proc turns messages into calls on the widget or on the CListCtrl.
class ListNative : public NativeClass {
 public:
  bool focusable(KWindow*) const override { return true; }
  void attach(KWindow* k) override {
    ListWidget* w = lwidget(k);
    // The view does not own its model: the widget does, so that both go together.
    w->data.model = new ListModel;
    w->data.model->setParent(w);
    w->data.model->kw = k;
    w->setModel(w->data.model);
    w->setRootIsDecorated(false);
    // Lets Qt measure one row and use its height for the rest, which matters with very many rows.
    // The height reported by the model is therefore the same for each row.
    w->setUniformRowHeights(true);
    w->setItemsExpandable(false);
    w->setAllColumnsShowFocus(true);
    w->setSelectionBehavior(QAbstractItemView::SelectRows);
    w->setSelectionMode((k->style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    // Qt's in-place editors stay off; labels are edited in a window made by makeLabelEdit.
    w->setEditTriggers(QAbstractItemView::NoEditTriggers);
    w->header()->setStretchLastSection(false);
    // As in Windows a column can be narrowed to any width, down to 0.
    w->header()->setMinimumSectionSize(0);
    w->header()->setSectionsMovable(false);
    w->header()->setSectionsClickable(!(k->style & LVS_NOSORTHEADER));
    if (k->style & LVS_NOCOLUMNHEADER) w->header()->hide();
    // In list mode Windows makes the column as wide as the widest item (no label is cut) and
    // shows no header.
    if ((k->style & LVS_TYPEMASK) == LVS_LIST) {
        w->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        w->header()->hide();
    }
    // The handlers below capture handles and not pointers, because a signal can arrive after a
    // window has been destroyed.
    HWND h = toHandle(k);
    // The header as a child window of the list.
    auto* hk = new KWindow;
    hk->widget = w->header();
    hk->kind = Kind::Header;
    hk->native.reset(new HeaderNative);
    hk->style = WS_CHILD | WS_VISIBLE;
    // With the list as parent, the header's notifications arrive in the WM_NOTIFY case of proc.
    hk->parent = k;
    hk->wnd = makeDefaultObject(Kind::Header);
    // The default CHeaderCtrl belongs to hk. GetHeaderCtrl hands out this object.
    hk->ownsWnd = true;
    registerWindow(hk);
    hk->wnd->m_hWnd = toHandle(hk);
    w->data.header = hk;
    // No window destroys the header's: it ends with its widget, which goes with the list's.
    hk->widgetGoneLink = QObject::connect(w->header(), &QObject::destroyed, [hk]() { widgetGone(hk); });
    HWND hh = toHandle(hk);
    QObject::connect(w->header(), &QHeaderView::sectionClicked, w, [h, hh](int s) {
      KWindow* hk2 = fromHandle(hh);
      if (!hk2 || !fromHandle(h)) return;
      // Qt flips its sort indicator on a click; the arrows are the program's to set.
      showSortArrow(fromHandle(h));
      NMHEADER nm{};
      nm.hdr.code = HDN_ITEMCLICK;
      nm.iItem = s;
      sendNotify(hk2, &nm.hdr);
    });
    QObject::connect(w->header(), &QHeaderView::sectionResized, w, [h, hh](int s, int, int size) {
      KWindow* hk2 = fromHandle(hh);
      KWindow* lk = fromHandle(h);
      if (!hk2 || !lk) return;
      if (ListData* d = ldata(lk)) {
        // The width is recorded for each resize, by the user or the program; headerQuiet holds
        // back just the notification.
        if (s < static_cast<int>(d->model->cols.size())) d->model->cols[static_cast<size_t>(s)].width = size;
        if (d->headerQuiet) return;
      }
      HDITEM item{};
      item.mask = HDI_WIDTH;
      item.cxy = size;
      NMHEADER nm{};
      nm.hdr.code = HDN_ITEMCHANGED;
      nm.iItem = s;
      nm.pitem = &item;
      sendNotify(hk2, &nm.hdr);
    });
    endLabelOnScroll(w, h, endListLabelEdit);
    // The user's move of the list's own horizontal bar reaches the list as WM_HSCROLL, as in
    // Windows (the list has scrolled when it arrives); the program's own scrolling sends none.
    QScrollBar* hbar = w->horizontalScrollBar();
    QObject::connect(hbar, &QAbstractSlider::actionTriggered, w, [h, hbar](int action) {
      ListData* d = ldata(fromHandle(h));
      if (!d) return;
      const UINT code = scrollCodeOf(action);
      // When this signal comes, the slider position is already the new one and the value still the
      // old one. If they are equal, as on a click at the end of the bar, no valueChanged will
      // follow, and a code left pending would be sent with some later scroll of the program.
      d->pendingHScroll = code != SB_ENDSCROLL && hbar->sliderPosition() != hbar->value() ? code : SB_ENDSCROLL;
    });
    QObject::connect(hbar, &QAbstractSlider::valueChanged, w, [h](int value) {
      KWindow* lk = fromHandle(h);
      ListData* d = ldata(lk);
      if (!d || d->pendingHScroll == SB_ENDSCROLL) return;
      const UINT code = d->pendingHScroll;
      // Cleared before the call, so that scrolling done by the WM_HSCROLL handler is not reported
      // as the user's.
      d->pendingHScroll = SB_ENDSCROLL;
      callWndProc(lk, WM_HSCROLL, MAKEWPARAM(code, value), 0);
    });
    QObject::connect(w->selectionModel(), &QItemSelectionModel::selectionChanged, w,
                     [h](const QItemSelection& sel, const QItemSelection& desel) {
                       KWindow* lk = fromHandle(h);
                       ListData* d = ldata(lk);
                       if (!d || d->guard) return;
                       // The changes are collected before anything is sent, since a handler may
                       // alter the selection or the rows. Selecting a row selects all its cells,
                       // and taking column 0 alone gives one entry per row. Deselected rows come
                       // first.
                       std::vector<std::pair<int, bool>> changes;
                       for (const QModelIndex& i : desel.indexes())
                         if (i.column() == 0) changes.push_back({i.row(), false});
                       for (const QModelIndex& i : sel.indexes())
                         if (i.column() == 0) changes.push_back({i.row(), true});
                       for (auto [row, on] : changes) {
                         // Each notification may have destroyed the list or shortened it, so both
                         // are checked for every entry.
                         if (!(lk = fromHandle(h)) || row >= static_cast<int>(d->model->rows.size())) return;
                         LvRow& r = d->model->rows[static_cast<size_t>(row)];
                         UINT old = r.state;
                         r.state = on ? (r.state | LVIS_SELECTED) : (r.state & ~LVIS_SELECTED);
                         // A row whose bit already stood that way is not reported again.
                         if (old != r.state) sendItemChanged(lk, row, old, r.state);
                       }
                     });
    QObject::connect(w->selectionModel(), &QItemSelectionModel::currentChanged, w,
                     [h](const QModelIndex& cur, const QModelIndex& prev) {
                       KWindow* lk = fromHandle(h);
                       ListData* d = ldata(lk);
                       if (!d || d->guard) return;
                       auto& rows = d->model->rows;
                       // The row losing the focus is updated and reported before the one gaining
                       // it, so at no time do two rows carry LVIS_FOCUSED. The handler may act on
                       // the list in between, hence the new lookup below.
                       if (prev.isValid() && prev.row() < static_cast<int>(rows.size())) {
                         LvRow& r = rows[static_cast<size_t>(prev.row())];
                         UINT old = r.state;
                         r.state &= ~LVIS_FOCUSED;
                         if (old != r.state) sendItemChanged(lk, prev.row(), old, r.state);
                       }
                       if ((lk = fromHandle(h)) && cur.isValid() && cur.row() < static_cast<int>(rows.size())) {
                         LvRow& r = rows[static_cast<size_t>(cur.row())];
                         UINT old = r.state;
                         r.state |= LVIS_FOCUSED;
                         // The user's move of the focus also sets the mark that GetSelectionMark
                         // returns.
                         d->selectionMark = cur.row();
                         if (old != r.state) sendItemChanged(lk, cur.row(), old, r.state);
                       }
                     });
  }

  // Sends a mouse notification with the row and column under the point. pt is in the control's
  // coordinates and is mapped to the viewport for indexAt; beside the rows the parent still gets
  // the notification, with item -1.
  static void notifyItem(KWindow* k, UINT code, CPoint pt) {
    ListWidget* w = lwidget(k);
    QPoint vp = w->viewport()->mapFrom(w, QPoint(pt.x, pt.y));
    QModelIndex i = w->indexAt(vp);
    NMITEMACTIVATE nm{};
    nm.hdr.code = code;
    nm.iItem = i.isValid() ? i.row() : -1;
    nm.iSubItem = i.isValid() ? i.column() : 0;
    nm.ptAction = pt;
    sendNotify(k, &nm.hdr);
  }

  LRESULT proc(KWindow* k, UINT msg, WPARAM wp, LPARAM lp) override {
    HWND h = toHandle(k);
    // Before any message is handled the waiting rows are announced, so painting, keys and hit
    // tests work on the full list.
    if (ListData* d = ldata(k)) d->model->flush();
    switch (msg) {
      case WM_KEYDOWN: {
        NMLVKEYDOWN nm{};
        nm.hdr.code = LVN_KEYDOWN;
        nm.wVKey = static_cast<WORD>(wp);
        // The parent hears of the key before the list acts on it, and may destroy the list in
        // reply.
        sendNotify(k, &nm.hdr);
        if (fromHandle(h)) runNative(k, msg, wp, lp);
        return 0;
      }
      case WM_LBUTTONDOWN:
        if (ListData* d = ldata(k)) {
          cancelLabelClick(d->label);
          LVHITTESTINFO hit{};
          hit.pt = CPoint(lp);
          const int item = mayArmLabelClick(k, d->label, wp, LVS_EDITLABELS) && k->wnd
                               ? static_cast<CListCtrl*>(k->wnd)->HitTest(&hit) : -1;
          const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
          // The press counts when the row was already selected and focused and the point lies on
          // its label in the first column. This is worked out before the press is handed on below,
          // as that would select the row and make the test true for any click.
          d->label.armed = item >= 0 && hit.iSubItem == 0 && (hit.flags & LVHT_ONITEMLABEL) &&
                           (d->model->rows[static_cast<size_t>(item)].state & both) == both;
          d->clickItem = d->label.armed ? item : -1;
        }
        return NativeClass::proc(k, msg, wp, lp);
      case WM_LBUTTONUP:
        // The list handles the release first, so that the parent finds the selection up to date
        // when NM_CLICK arrives.
        runNative(k, msg, wp, lp);
        if (fromHandle(h)) notifyItem(k, NM_CLICK, CPoint(lp));
        // Started after NM_CLICK, whose handler may have destroyed the list; in that case ldata
        // answers null.
        if (ListData* d = ldata(fromHandle(h))) waitForLabelClick(k, d->label, startListLabelEdit);
        return 0;
      case WM_LBUTTONDBLCLK:
        // The first click of the pair may have started the wait for a label edit, and a double
        // click must not end in one.
        if (ListData* d = ldata(k)) cancelLabelClick(d->label);
        if (focusable(k)) setFocusTo(k, Qt::MouseFocusReason);
        runNative(k, msg, wp, lp);
        if (fromHandle(h)) notifyItem(k, NM_DBLCLK, CPoint(lp));
        return 0;
      case WM_RBUTTONUP:
        runNative(k, msg, wp, lp);
        if (fromHandle(h)) notifyItem(k, NM_RCLICK, CPoint(lp));
        return 0;
      case WM_SETFOCUS:
      case WM_KILLFOCUS: {
        if (ListData* d = ldata(k); d && msg == WM_KILLFOCUS) cancelLabelClick(d->label);
        runNative(k, msg, wp, lp);
        NMHDR nm{nullptr, 0, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS};
        if (fromHandle(h)) sendNotify(k, &nm);
        return 0;
      }
      case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        ListData* d = ldata(k);
        // Only the list's own header is answered here; its item click becomes LVN_COLUMNCLICK, and
        // after that the header's own notification is passed on as well.
        if (!d || !d->header || hdr->hwndFrom != toHandle(d->header)) return 0;
        if (hdr->code == HDN_ITEMCLICK) {
          NMLISTVIEW nm{};
          nm.hdr.code = LVN_COLUMNCLICK;
          nm.iItem = -1;
          nm.iSubItem = reinterpret_cast<NMHEADER*>(lp)->iItem;
          sendNotify(k, &nm.hdr);
          if (!fromHandle(h)) return 0;
        }
        // As in Windows, the list passes its header's notifications on to its own parent.
        return k->parent ? callWndProc(k->parent, WM_NOTIFY, hdr->idFrom, lp) : 0;
      }
      case WM_SETFONT: {
        NativeClass::proc(k, msg, wp, lp);
        // Measured after the base class has set the font, because the height proposed to the
        // parent comes from the new font.
        measure(k);
        return 0;
      }
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
      case LVM_GETITEMCOUNT:
        return ldata(k) ? static_cast<LRESULT>(ldata(k)->model->rows.size()) : 0;
      case LVM_GETCOLUMNORDERARRAY: {
        ListData* d = ldata(k);
        auto* out = reinterpret_cast<int*>(lp);
        // The caller's array is filled up to its size or the number of columns, whichever is
        // smaller. Entry i is the column standing at place i.
        int n = std::min<int>(static_cast<int>(wp), static_cast<int>(d->model->cols.size()));
        for (int i = 0; i < n; ++i) out[i] = lwidget(k)->header()->logicalIndex(i);
        return TRUE;
      }
      case LVM_GETHEADER:
        return ldata(k) && ldata(k)->header ? reinterpret_cast<LRESULT>(toHandle(ldata(k)->header)) : 0;
      case LVM_EDITLABEL:
      case LVM_GETEDITCONTROL: {
        // Both messages go through the C++ object; without one the answer is 0.
        auto* l = static_cast<CListCtrl*>(k->wnd);
        CEdit* e = !l ? nullptr : msg == LVM_EDITLABEL ? l->EditLabel(static_cast<int>(wp)) : l->GetEditControl();
        return reinterpret_cast<LRESULT>(e ? e->GetSafeHwnd() : nullptr);
      }
      default:
        return NativeClass::proc(k, msg, wp, lp);
    }
  }

  // Owner-drawn rows take their height from the parent's WM_MEASUREITEM.
  static void measure(KWindow* k) {
    ListData* d = ldata(k);
    if (!d || !(k->style & LVS_OWNERDRAWFIXED) || !k->parent) return;
    // The parent is offered the font's height plus 4 and may overwrite it. What stands in mi
    // afterwards becomes the height of all rows, and the reset makes the view ask for it again.
    MEASUREITEMSTRUCT mi{ODT_LISTVIEW, static_cast<UINT>(k->id), 0, 0,
                         static_cast<UINT>(k->widget->fontMetrics().height() + 4), 0};
    callWndProc(k->parent, WM_MEASUREITEM, static_cast<WPARAM>(k->id), reinterpret_cast<LPARAM>(&mi));
    d->model->rowHeight = static_cast<int>(mi.itemHeight);
    d->model->reset();
  }
};

QWidget* makeList(DWORD style, QWidget* parent) {
  auto* w = new ListWidget(parent);
  w->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  return w;
}

// ================================================================ tree control
struct TvNode {
  // Null for the model's root, which is where walks up the tree end. An HTREEITEM is the address
  // of such a node, so a handle stays good when siblings are inserted or sorted.
  TvNode* parent = nullptr;
  std::vector<TvNode*> children;
  QString text;
  int image = 0;
  int selImage = 0;
  LPARAM data = 0;
  // TVIS_SELECTED follows TreeData::selected, and TVIS_EXPANDEDONCE records that the item has been
  // open. Whether it is open now is asked from the view in GetItemState.
  UINT state = 0;
  int cChildren = 0;  // TVIF_CHILDREN: 1 shows a button before children exist
  // The row this node was last seen at among its siblings. It is a guess that rowOf checks before
  // using it.
  int rowHint = 0;
  bool kidsSorted = true;  // the children stand in TVI_SORT order: a sorted insert may search
};

// The tree's items as a Qt model. Each index carries its TvNode in the internal pointer; the root
// has no index of its own and is what an invalid index stands for.
class TreeModel : public QAbstractItemModel {
 public:
  TvNode root;
  CImageList* normal = nullptr;
  CImageList* state = nullptr;
  // The items in the whole tree, not counting the root; kept by the insert and delete calls so
  // that GetCount need not walk.
  size_t count = 0;

  ~TreeModel() override { clear(&root); }
  // Frees everything below n but not n itself, so it serves for the root, which is a member, and
  // for an item that the caller deletes afterwards.
  static void clear(TvNode* n) {
    for (TvNode* c : n->children) {
      clear(c);
      delete c;
    }
    n->children.clear();
  }
  static int rowOf(TvNode* n) {
    TvNode* p = n->parent;
    if (!p) return 0;
    // Qt asks for rows constantly, and a search among many siblings each time would be slow. After
    // an insertion in front, a node with hint 3 may stand at 4; the check then fails, and the
    // search below stores the new row.
    if (n->rowHint < static_cast<int>(p->children.size()) && p->children[static_cast<size_t>(n->rowHint)] == n) return n->rowHint;
    auto it = std::find(p->children.begin(), p->children.end(), n);
    n->rowHint = static_cast<int>(it - p->children.begin());
    return n->rowHint;
  }
  TvNode* node(const QModelIndex& i) const {
    return i.isValid() ? static_cast<TvNode*>(i.internalPointer()) : const_cast<TvNode*>(&root);
  }
  QModelIndex indexOf(TvNode* n) const {
    if (!n || n == &root) return QModelIndex();
    return createIndex(rowOf(n), 0, n);
  }
  QModelIndex index(int r, int c, const QModelIndex& p) const override {
    TvNode* n = node(p);
    if (r < 0 || r >= static_cast<int>(n->children.size()) || c != 0) return QModelIndex();
    TvNode* ch = n->children[static_cast<size_t>(r)];
    // The row is known for sure here, so the hint is refreshed and later parent lookups need no
    // search.
    ch->rowHint = r;
    return createIndex(r, 0, ch);
  }
  QModelIndex parent(const QModelIndex& i) const override {
    if (!i.isValid()) return QModelIndex();
    TvNode* n = node(i);
    return indexOf(n->parent);
  }
  int rowCount(const QModelIndex& p) const override { return static_cast<int>(node(p)->children.size()); }
  int columnCount(const QModelIndex&) const override { return 1; }
  bool hasChildren(const QModelIndex& p) const override {
    TvNode* n = node(p);
    // cChildren makes Qt show a button on an item that has no children yet, so the user can open
    // it and the program can add them in TVN_ITEMEXPANDING.
    return !n->children.empty() || (n != &root && n->cChildren > 0);
  }
  QVariant data(const QModelIndex& i, int role) const override {
    if (!i.isValid()) return QVariant();
    TvNode* n = node(i);
    switch (role) {
      case Qt::DisplayRole:
        return n->text;
      case Qt::DecorationRole:
        if (normal || state) {
          // Tree state images index the list directly; image 0 is never drawn.
          int si = static_cast<int>((n->state & TVIS_STATEIMAGEMASK) >> 12);
          // Index 0 becomes -1, which imageAt treats as no image. Index 2 shows image 2 here,
          // whereas a list would show image 1.
          QPixmap p = withStateImage(state, si > 0 ? si : -1,
                                     imageAt(normal, (n->state & TVIS_SELECTED) ? n->selImage : n->image));
          if (!p.isNull()) return p;
        }
        return QVariant();
      case Qt::FontRole:
        if (n->state & TVIS_BOLD) {
          // Only the weight is set on this font; the view's own font supplies family and size.
          QFont f;
          f.setBold(true);
          return f;
        }
        return QVariant();
      default:
        return QVariant();
    }
  }
  Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled | Qt::ItemIsSelectable; }
  void changed(TvNode* n) {
    QModelIndex i = indexOf(n);
    emit dataChanged(i, i);
  }
  using QAbstractItemModel::beginInsertRows;
  using QAbstractItemModel::beginRemoveRows;
  using QAbstractItemModel::beginResetModel;
  using QAbstractItemModel::endInsertRows;
  using QAbstractItemModel::endRemoveRows;
  using QAbstractItemModel::endResetModel;
};

// Lives in the TreeWidget and is destroyed with it. selected is the caret as the program sees it;
// Qt's current item is made to follow it and not the other way round.
struct TreeData {
  TreeModel* model = nullptr;
  TvNode* selected = nullptr;
  // Set while the layer itself selects, expands or removes items, so that the handlers of Qt's
  // signals do not notify or undo the change.
  bool guard = false;
  LabelEdit label;
  // The item under the label edit. DeleteItem ends the edit when this item or one above it goes.
  TvNode* editing = nullptr;
  TvNode* clicked = nullptr;  // the selected item whose label was clicked
};

class TreeWidget : public LayerScrollWidget<QTreeView> {
 public:
  using LayerScrollWidget<QTreeView>::LayerScrollWidget;
  TreeData data;

 protected:
  void paintEvent(QPaintEvent* e) override {
    paintWithCustomDraw(this, e, cycle_, [this, e]() { QTreeView::paintEvent(e); });
  }
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // A Windows tree selects on the press and never by dragging: a move with a button held selects
  // nothing (Qt's drag selection would highlight an item the caret is not on).
  void mouseMoveEvent(QMouseEvent* e) override {
    if (e->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)) return;
    QTreeView::mouseMoveEvent(e);
  }
  // Nor does the release select: Qt selects the item under a release when the press began on the
  // selected item, which would highlight an item the caret is not on.
  void mouseReleaseEvent(QMouseEvent* e) override {
    // The release may lead to the widget being destroyed, and the QPointer turns null in that
    // case.
    QPointer<TreeWidget> self(this);
    QTreeView::mouseReleaseEvent(e);
    if (self) highlightCaretOnly();
  }

 private:
  void highlightCaretOnly() {
    if (data.guard || !data.model) return;
    const QModelIndex caret = data.selected ? data.model->indexOf(data.selected) : QModelIndex();
    const QModelIndexList lit = selectionModel()->selectedIndexes();
    // Nothing to do when the highlight is already on the caret alone, or when there is no caret
    // and nothing is lit. This also avoids needless repaints on each click.
    if (caret.isValid() ? (lit.size() == 1 && lit[0] == caret) : lit.isEmpty()) return;
    data.guard = true;
    if (caret.isValid()) selectionModel()->select(caret, QItemSelectionModel::ClearAndSelect);
    else selectionModel()->clearSelection();
    data.guard = false;
  }
  // The parent's answer to CDDS_PREPAINT for the paint in progress; drawRow asks per item when it
  // contains CDRF_NOTIFYITEMDRAW.
  LRESULT cycle_ = CDRF_DODEFAULT;
};

// A tree item under custom draw: CDDS_ITEMPREPAINT offers the colours it would use (the
// selection's for the selected item while the tree has the focus), and draws with the answer.
void TreeWidget::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  KWindow* k = kw;
  if (!k || !(cycle_ & CDRF_NOTIFYITEMDRAW)) {
    QTreeView::drawRow(painter, option, index);
    return;
  }
  HWND h = toHandle(k);
  auto* self = const_cast<TreeWidget*>(this);
  TvNode* n = data.model->node(index);
  NMTVCUSTOMDRAW nm{};
  nm.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
  nm.nmcd.rc = clientRect(self, QRect(0, option.rect.top(), std::max(viewport()->width(), option.rect.right() + 1), option.rect.height()));
  // The parent gets the item's HTREEITEM here, where a list passes the row number.
  nm.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(n);
  nm.nmcd.lItemlParam = n->data;
  const bool selected = n->state & TVIS_SELECTED;
  if (selected) nm.nmcd.uItemState |= CDIS_SELECTED;
  if (selected && hasFocus()) nm.nmcd.uItemState |= CDIS_FOCUS;
  // The root is not counted: an item at the top has level 0, its child level 1.
  for (TvNode* p = n->parent; p && p->parent; p = p->parent) ++nm.iLevel;
  const bool highlighted = selected && (hasFocus() || (k->style & TVS_SHOWSELALWAYS));
  // Kept beside the values in nm to see what the parent changed. Colours it left alone are not
  // applied, so Qt's own drawing stands.
  const COLORREF text0 = colorref(palette().color(highlighted ? QPalette::HighlightedText : QPalette::Text));
  const COLORREF bk0 = colorref(palette().color(highlighted ? QPalette::Highlight : QPalette::Base));
  nm.clrText = text0;
  nm.clrTextBk = bk0;
  QFont font;
  const LRESULT answer = sendCustomDraw(k, self, painter, nm.nmcd, &font);
  if (!fromHandle(h) || (answer & CDRF_SKIPDEFAULT)) return;
  QStyleOptionViewItem opt = option;
  // Both text roles are set, since Qt picks one or the other depending on whether the item is
  // highlighted.
  if (nm.clrText != text0 && nm.clrText != CLR_DEFAULT) {
    opt.palette.setColor(QPalette::Text, qcolor(nm.clrText));
    opt.palette.setColor(QPalette::HighlightedText, qcolor(nm.clrText));
  }
  if (nm.clrTextBk != bk0 && nm.clrTextBk != CLR_DEFAULT && nm.clrTextBk != CLR_NONE) {
    // For a selected item Qt paints the highlight in this colour; an unselected one has no
    // background of its own, so the item's rectangle is filled before it is drawn.
    opt.palette.setColor(QPalette::Highlight, qcolor(nm.clrTextBk));
    if (!selected) painter->fillRect(visualRect(index), qcolor(nm.clrTextBk));
  }
  if (answer & CDRF_NEWFONT) opt.font = font;
  QTreeView::drawRow(painter, opt, index);
  if ((answer & CDRF_NOTIFYPOSTPAINT) && fromHandle(h)) {
    nm.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
    sendCustomDraw(k, self, painter, nm.nmcd);
  }
}

TreeData* tdata(KWindow* k) {
  auto* w = dynamic_cast<TreeWidget*>(k ? k->widget : nullptr);
  return w ? &w->data : nullptr;
}
TreeWidget* twidget(KWindow* k) { return dynamic_cast<TreeWidget*>(k ? k->widget : nullptr); }
// A plain cast without any check. The special values such as TVI_ROOT are not nodes and must be
// sorted out before.
TvNode* tnode(HTREEITEM h) { return reinterpret_cast<TvNode*>(h); }
HTREEITEM thandle(TvNode* n) { return reinterpret_cast<HTREEITEM>(n); }

// A null node gives a null handle and zeros, which is how a notification says that there is no old
// or no new item.
void fillItem(TVITEM& it, TvNode* n) {
  it.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  it.hItem = thandle(n);
  it.lParam = n ? n->data : 0;
  it.state = n ? n->state : 0;
  it.iImage = n ? n->image : 0;
  it.iSelectedImage = n ? n->selImage : 0;
}

// Used for selecting, expanding and deleting. For the codes sent before a change, an answer other
// than 0 refuses it.
LRESULT treeNotify(KWindow* k, UINT code, UINT action, TvNode* oldN, TvNode* newN) {
  NMTREEVIEW nm{};
  nm.hdr.code = code;
  nm.action = action;
  fillItem(nm.itemOld, oldN);
  fillItem(nm.itemNew, newN);
  return sendNotify(k, &nm.hdr);
}

// The user's action that is moving a tree's caret now, and the tree it is for: a tree that Qt
// moves meanwhile (one given the focus by the other's selection handler) is not the user's.
UINT g_lastSelAction = TVC_UNKNOWN;
HWND g_lastSelTree = nullptr;

// Runs the tree's own handling of a key or click as the user's action on that tree; a handling
// nested in it (another tree's) leaves the outer one's action as it was.
template <class F>
void asUserSelection(KWindow* k, UINT action, F&& run) {
  const UINT outerAction = g_lastSelAction;
  const HWND outerTree = g_lastSelTree;
  g_lastSelAction = action;
  g_lastSelTree = toHandle(k);
  run();
  // run may have destroyed the tree, so only these globals are touched after it.
  g_lastSelAction = outerAction;
  g_lastSelTree = outerTree;
}

// Moves the caret with Windows' notifications; false when the parent refused.
bool treeSelect(KWindow* k, TvNode* n, UINT action) {
  // The one way the caret moves, for the user's actions and the program's. The parent is asked
  // first, then the node states, Qt's selection and the record in TreeData change together, and
  // TVN_SELCHANGED follows.
  TreeData* d = tdata(k);
  if (!d) return false;
  HWND h = toHandle(k);
  TvNode* old = d->selected;
  // Selecting the caret item again counts as success and sends nothing.
  if (old == n) return true;
  if (treeNotify(k, TVN_SELCHANGING, action, old, n)) return false;
  if (!fromHandle(h)) return false;
  if (old) {
    old->state &= ~TVIS_SELECTED;
    // The item is redrawn because it goes back from its selected image to the normal one.
    d->model->changed(old);
  }
  d->selected = n;
  TreeWidget* w = twidget(k);
  // Moving Qt's current item fires currentChanged, whose handler would otherwise start a second
  // selection.
  d->guard = true;
  if (n) {
    n->state |= TVIS_SELECTED;
    QModelIndex i = d->model->indexOf(n);
    w->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    w->scrollTo(i);
    d->model->changed(n);
  } else {
    w->selectionModel()->clear();
  }
  // Lowered before TVN_SELCHANGED goes out, so that the handler can move the caret itself.
  d->guard = false;
  treeNotify(k, TVN_SELCHANGED, action, old, n);
  return true;
}

void endLabelEdit(KWindow* k, bool cancel);
void startTreeLabelEdit(KWindow* k);

// The tree's behaviour as a window. proc marks keys and clicks as the user's action while the
// widget handles them, and the currentChanged handler set up in attach lets only such moves reach
// treeSelect.
class TreeNative : public NativeClass {
 public:
  bool focusable(KWindow*) const override { return true; }
  void attach(KWindow* k) override {
    TreeWidget* w = twidget(k);
    w->data.model = new TreeModel;
    w->data.model->setParent(w);
    w->setModel(w->data.model);
    w->setHeaderHidden(true);
    // A label wider than the tree shows whole and the tree scrolls sideways to it.
    w->setTextElideMode(Qt::ElideNone);
    w->header()->setStretchLastSection(false);
    w->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    w->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    w->setUniformRowHeights(true);
    w->setRootIsDecorated(k->style & TVS_LINESATROOT);
    w->setItemsExpandable(k->style & TVS_HASBUTTONS);
    w->setExpandsOnDoubleClick(true);
    // As in the list, Qt's editors stay off and EditLabel opens its own edit window.
    w->setEditTriggers(QAbstractItemView::NoEditTriggers);
    w->setSelectionMode(QAbstractItemView::SingleSelection);
    HWND h = toHandle(k);
    endLabelOnScroll(w, h, endLabelEdit);
    QObject::connect(w->selectionModel(), &QItemSelectionModel::currentChanged, w,
                     [h](const QModelIndex& cur, const QModelIndex&) {
                       KWindow* tk = fromHandle(h);
                       TreeData* d = tdata(tk);
                       if (!d || d->guard) return;
                       TvNode* n = cur.isValid() ? d->model->node(cur) : nullptr;
                       // Only the user's keys and clicks move the caret; Qt's own moves (on
                       // focus or layout) are put back.
                       if (g_lastSelAction == TVC_UNKNOWN || g_lastSelTree != h || !treeSelect(tk, n, g_lastSelAction)) {
                         // treeSelect may have asked the parent, whose handler can destroy the
                         // tree.
                         if (!(tk = fromHandle(h))) return;
                         // Refused: put the caret back.
                         d->guard = true;
                         // A refused treeSelect leaves d->selected as it was, so it still tells
                         // where the caret belongs. The guard keeps this move from coming back to
                         // the handler.
                         if (d->selected)
                           twidget(tk)->selectionModel()->setCurrentIndex(d->model->indexOf(d->selected),
                                                                          QItemSelectionModel::ClearAndSelect);
                         else
                           twidget(tk)->selectionModel()->clear();
                         d->guard = false;
                       }
                     });
    auto onExpand = [h](const QModelIndex& i, bool expand) {
      KWindow* tk = fromHandle(h);
      TreeData* d = tdata(tk);
      if (!d || d->guard) return;
      TvNode* n = d->model->node(i);
      UINT action = expand ? TVE_EXPAND : TVE_COLLAPSE;
      // Qt reports the change after making it, so a refusal has to be undone. The guard hides the
      // signal of the undoing.
      if (treeNotify(tk, TVN_ITEMEXPANDING, action, nullptr, n)) {
        d->guard = true;
        if (expand) twidget(tk)->collapse(i);
        else twidget(tk)->expand(i);
        d->guard = false;
        return;
      }
      if (!(tk = fromHandle(h))) return;
      // TVIS_EXPANDEDONCE stays set when the item is closed again; Expand looks at it to decide
      // whether to notify.
      if (expand) n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
      else n->state &= ~TVIS_EXPANDED;
      treeNotify(tk, TVN_ITEMEXPANDED, action, nullptr, n);
    };
    QObject::connect(w, &QTreeView::expanded, w, [onExpand](const QModelIndex& i) { onExpand(i, true); });
    QObject::connect(w, &QTreeView::collapsed, w, [onExpand](const QModelIndex& i) { onExpand(i, false); });
  }

  static void notifySimple(KWindow* k, UINT code) {
    NMHDR nm{nullptr, 0, code};
    sendNotify(k, &nm);
  }

  LRESULT proc(KWindow* k, UINT msg, WPARAM wp, LPARAM lp) override {
    HWND h = toHandle(k);
    switch (msg) {
      case WM_STYLECHANGED:
        if (TreeWidget* w = twidget(k)) {
          // Lines at the root and expand buttons can be switched after creation; both are read
          // from the new style, as in attach.
          w->setRootIsDecorated(k->style & TVS_LINESATROOT);
          w->setItemsExpandable(k->style & TVS_HASBUTTONS);
        }
        return 0;
      case WM_KEYDOWN: {
        NMTVKEYDOWN nm{};
        nm.hdr.code = TVN_KEYDOWN;
        nm.wVKey = static_cast<WORD>(wp);
        sendNotify(k, &nm.hdr);
        // While this runs, a caret move reported by Qt for this tree counts as made by keyboard
        // and goes through the parent.
        if (fromHandle(h)) asUserSelection(k, TVC_BYKEYBOARD, [&] { runNative(k, msg, wp, lp); });
        return 0;
      }
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
        if (TreeData* d = tdata(k)) {
          cancelLabelClick(d->label);
          UINT flags = 0;
          HTREEITEM hit = msg == WM_LBUTTONDOWN && mayArmLabelClick(k, d->label, wp, TVS_EDITLABELS) && k->wnd
                              ? static_cast<CTreeCtrl*>(k->wnd)->HitTest(CPoint(lp), &flags) : nullptr;
          // Unlike the list, one comparison is enough: the item must be the caret before this
          // press, and the point must be on its text.
          d->label.armed = hit && tnode(hit) == d->selected && (flags & TVHT_ONITEMLABEL);
          d->clicked = d->label.armed ? tnode(hit) : nullptr;
        }
        // The focus is moved before the user's action begins. An item that Qt makes current on
        // getting the focus is then put back, and only the click itself moves the caret.
        if (focusable(k)) setFocusTo(k, Qt::MouseFocusReason);
        asUserSelection(k, TVC_BYMOUSE, [&] { runNative(k, msg, wp, lp); });
        return 0;
      case WM_LBUTTONUP:
        runNative(k, msg, wp, lp);
        // Sent after Qt's handling, so the parent sees the result of the click. The wait for a
        // label edit starts after that, if the tree still exists.
        if (fromHandle(h)) notifySimple(k, NM_CLICK);
        if (TreeData* d = tdata(fromHandle(h))) waitForLabelClick(k, d->label, startTreeLabelEdit);
        return 0;
      case WM_LBUTTONDBLCLK:
        if (TreeData* d = tdata(k)) cancelLabelClick(d->label);
        asUserSelection(k, TVC_BYMOUSE, [&] { runNative(k, msg, wp, lp); });
        if (fromHandle(h)) notifySimple(k, NM_DBLCLK);
        return 0;
      case WM_RBUTTONUP:
        runNative(k, msg, wp, lp);
        if (fromHandle(h)) notifySimple(k, NM_RCLICK);
        return 0;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        if (TreeData* d = tdata(k); d && msg == WM_KILLFOCUS) cancelLabelClick(d->label);
        runNative(k, msg, wp, lp);
        if (fromHandle(h)) notifySimple(k, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
      case TVM_EDITLABEL:
      case TVM_GETEDITCONTROL: {
        auto* t = static_cast<CTreeCtrl*>(k->wnd);
        CEdit* e = !t ? nullptr
                   : msg == TVM_EDITLABEL ? t->EditLabel(reinterpret_cast<HTREEITEM>(lp))
                                          : t->GetEditControl();
        return reinterpret_cast<LRESULT>(e ? e->GetSafeHwnd() : nullptr);
      }
      case TVM_ENDEDITLABELNOW:
        // Without a C++ object the answer is FALSE.
        return k->wnd && static_cast<CTreeCtrl*>(k->wnd)->EndEditLabelNow(static_cast<BOOL>(wp));
      default:
        return NativeClass::proc(k, msg, wp, lp);
    }
  }
};

QWidget* makeTree(DWORD style, QWidget* parent) { return new TreeWidget(parent); }

// ================================================================ tab, spin, progress
class TabNative : public NativeClass {
 public:
  // Set while this class changes the tabs itself, so that the handler of currentChanged sends no
  // notifications.
  bool guard = false;
  // The tab the parent last agreed to, -1 for none. The handler goes back to it, because Qt has
  // already switched by the time it reports a click.
  int current = -1;
  bool focusable(KWindow*) const override { return true; }
  void attach(KWindow* k) override {
    auto* t = qobject_cast<QTabBar*>(k->widget);
    t->setExpanding(false);
    t->setDrawBase(true);
    HWND h = toHandle(k);
    QObject::connect(t, &QTabBar::currentChanged, t, [this, h, t](int i) {
      KWindow* tk = fromHandle(h);
      if (!tk || guard) return;
      NMHDR nm{nullptr, 0, TCN_SELCHANGING};
      int now = i;
      guard = true;
      t->setCurrentIndex(current);  // as it was while the parent is asked
      guard = false;
      // A refusal needs no further step, as the old tab is already showing again.
      if (sendNotify(tk, &nm)) return;
      if (!(tk = fromHandle(h))) return;
      guard = true;
      t->setCurrentIndex(now);
      guard = false;
      // Recorded before TCN_SELCHANGE, so that a handler changing the tab again starts from the
      // right one.
      current = now;
      NMHDR nm2{nullptr, 0, TCN_SELCHANGE};
      sendNotify(tk, &nm2);
    });
  }
  LRESULT proc(KWindow* k, UINT msg, WPARAM wp, LPARAM lp) override {
    auto* t = qobject_cast<QTabBar*>(k->widget);
    switch (msg) {
      case TCM_INSERTITEM: {
        auto* it = reinterpret_cast<TCITEM*>(lp);
        // A position past the end appends.
        int at = std::clamp<int>(static_cast<int>(wp), 0, t->count());
        guard = true;
        at = t->insertTab(at, (it->mask & TCIF_TEXT) ? stripMnemonic(qs(it->pszText)) : QString());
        // Each tab keeps its item's lParam in Qt's tab data, 0 when none was given, so it moves
        // along when tabs are inserted or removed.
        t->setTabData(at, QVariant::fromValue<qlonglong>((it->mask & TCIF_PARAM) ? it->lParam : 0));
        // Qt selects the first tab by itself and shifts the current index when a tab goes in
        // before it. That is taken over here without a notification, as the guard is up.
        current = t->currentIndex();
        guard = false;
        return at;
      }
      case TCM_DELETEITEM:
        if (static_cast<int>(wp) >= t->count()) return FALSE;
        guard = true;
        t->removeTab(static_cast<int>(wp));
        current = t->currentIndex();
        guard = false;
        return TRUE;
      case TCM_DELETEALLITEMS:
        guard = true;
        while (t->count()) t->removeTab(0);
        // Qt has no current tab now, and a later selection must not go back to an old index.
        current = -1;
        guard = false;
        return TRUE;
      case TCM_GETITEMCOUNT:
        return t->count();
      case TCM_GETCURSEL:
        return t->currentIndex();
      case TCM_SETCURSEL: {
        int old = t->currentIndex();
        int i = static_cast<int>(wp);
        // An index out of range changes nothing and answers -1. A valid one switches without TCN_
        // notifications and answers the former tab.
        if (i < 0 || i >= t->count()) return -1;
        guard = true;
        t->setCurrentIndex(i);
        current = i;
        guard = false;
        return old;
      }
      case TCM_GETITEM: {
        auto* it = reinterpret_cast<TCITEM*>(lp);
        int i = static_cast<int>(wp);
        if (i < 0 || i >= t->count()) return FALSE;
        if ((it->mask & TCIF_TEXT) && it->pszText) copyText(t->tabText(i), it->pszText, it->cchTextMax);
        if (it->mask & TCIF_PARAM) it->lParam = static_cast<LPARAM>(t->tabData(i).toLongLong());
        return TRUE;
      }
      case TCM_SETITEM: {
        auto* it = reinterpret_cast<TCITEM*>(lp);
        int i = static_cast<int>(wp);
        if (i < 0 || i >= t->count()) return FALSE;
        if (it->mask & TCIF_TEXT) t->setTabText(i, stripMnemonic(qs(it->pszText)));
        if (it->mask & TCIF_PARAM) t->setTabData(i, QVariant::fromValue<qlonglong>(it->lParam));
        return TRUE;
      }
      case TCM_GETITEMRECT: {
        QRect r = t->tabRect(static_cast<int>(wp));
        *reinterpret_cast<LPRECT>(lp) = CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        // Qt gives an invalid rectangle for an index that does not exist, which makes the answer
        // FALSE.
        return r.isValid();
      }
      case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<LPRECT>(lp);
        // With no tab to measure, the bar's preferred height is used.
        int tabH = t->count() ? t->tabRect(0).height() : t->sizeHint().height();
        if (wp) {
          // Turns a display area into the window around it; the other branch goes the opposite
          // way. With tabs 24 high, a display top of 28 becomes 2 and then 0, and a window top of
          // 0 becomes 26 and then 28.
          r->top -= tabH + 2;
          InflateRect(r, 2, 2);
        } else {
          r->top += tabH + 2;
          InflateRect(r, -2, -2);
        }
        return 0;
      }
      case TCM_HITTEST: {
        auto* p = reinterpret_cast<POINT*>(lp);
        // tabAt answers -1 where there is no tab.
        return t->tabAt(QPoint(p->x, p->y));
      }
      default:
        return NativeClass::proc(k, msg, wp, lp);
    }
  }
};

// Draws the two arrow buttons. It keeps no state: the direction comes from the window's style, and
// clicks are handled in SpinNative.
class SpinWidget : public LayerWidget<QWidget> {
 public:
  using LayerWidget<QWidget>::LayerWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QStyleOption o;
    o.initFrom(this);
    bool horz = kw && (kw->style & UDS_HORZ);
    QRect a = horz ? QRect(0, 0, width() / 2, height()) : QRect(0, 0, width(), height() / 2);
    // The second half takes the odd pixel: a width of 17 is split into 8 and 9. The mouse handling
    // divides at the same width / 2 or height / 2, so the picture and the clickable halves agree.
    QRect b = horz ? QRect(width() / 2, 0, width() - width() / 2, height()) : QRect(0, height() / 2, width(), height() - height() / 2);
    for (int i = 0; i < 2; ++i) {
      QStyleOptionButton bo;
      bo.initFrom(this);
      bo.rect = i ? b : a;
      style()->drawControl(QStyle::CE_PushButtonBevel, &bo, &p, this);
      o.rect = bo.rect.adjusted(2, 2, -2, -2);
      style()->drawPrimitive(horz ? (i ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowLeft)
                                  : (i ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowUp),
                             &o, &p, this);
    }
  }
};

struct SpinData {
  int lo = 100, hi = 0, pos = 0;  // Windows' default range runs backwards
  HWND buddy = nullptr;
  // 10 or 16; decides how step writes the position into the buddy.
  int base = 10;
};

class SpinNative : public NativeClass {
 public:
  SpinData s;
  // Moves the position by one click; dir is 1 for up or right and -1 for the other arrow. The
  // parent is asked first, then the position, the buddy's text and the scroll message follow.
  void step(KWindow* k, int dir) {
    HWND h = toHandle(k);
    // Up moves towards hi, wherever that lies. In the default range from 100 down to 0, up from 50
    // gives a change of -1 and the position 49.
    int delta = s.lo <= s.hi ? dir : -dir;
    NMUPDOWN nm{};
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = s.pos;
    nm.iDelta = delta;
    if (sendNotify(k, &nm.hdr)) return;  // the parent refused the change
    if (!fromHandle(h)) return;
    int lo = std::min(s.lo, s.hi), hi = std::max(s.lo, s.hi);
    // nm.iDelta is read back after the notification, so a parent can set a larger step there.
    int np = s.pos + nm.iDelta;
    // In a range of 0 to 10, a step from 10 to 11 stays at 10, or with UDS_WRAP goes on at 0.
    // Stepping below the range works the same way round.
    if (np > hi) np = (k->style & UDS_WRAP) ? lo : hi;
    if (np < lo) np = (k->style & UDS_WRAP) ? hi : lo;
    s.pos = np;
    if ((k->style & UDS_SETBUDDYINT) && fromHandle(s.buddy)) {
      // Base 16 writes at least four digits, so 255 becomes 0x00ff.
      QString t = s.base == 16 ? QStringLiteral("0x%1").arg(np, 4, 16, QLatin1Char('0')) : QString::number(np);
      ::SendMessage(s.buddy, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.utf16()));
    }
    // Setting the buddy's text runs its parent's handlers, which may have destroyed this control.
    if (fromHandle(h) && k->parent)
      callWndProc(k->parent, (k->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, np),
                  reinterpret_cast<LPARAM>(h));
  }
  LRESULT proc(KWindow* k, UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_LBUTTONDOWN: {
        CPoint p(lp);
        bool first = (k->style & UDS_HORZ) ? p.x < k->widget->width() / 2 : p.y < k->widget->height() / 2;
        // Up (or right) increases the position.
        step(k, (k->style & UDS_HORZ) ? (first ? -1 : 1) : (first ? 1 : -1));
        return 0;
      }
      case UDM_SETRANGE:
        // The low word is the upper limit. The cast to SHORT restores the sign, so 0xFFFF is read
        // as -1.
        s.hi = static_cast<SHORT>(LOWORD(lp));
        s.lo = static_cast<SHORT>(HIWORD(lp));
        return 0;
      case UDM_SETRANGE32:
        s.lo = static_cast<int>(wp);
        s.hi = static_cast<int>(lp);
        return 0;
      case UDM_GETRANGE:
        return MAKELONG(s.hi, s.lo);
      case UDM_GETRANGE32:
        if (wp) *reinterpret_cast<int*>(wp) = s.lo;
        if (lp) *reinterpret_cast<int*>(lp) = s.hi;
        return 0;
      case UDM_SETPOS:
      case UDM_SETPOS32: {
        int old = s.pos;
        // The limits may be stored backwards, and std::clamp needs the smaller one first. A
        // position outside the range is moved to the nearer end.
        int lo = std::min(s.lo, s.hi), hi = std::max(s.lo, s.hi);
        s.pos = std::clamp(msg == UDM_SETPOS ? static_cast<int>(static_cast<SHORT>(LOWORD(lp))) : static_cast<int>(lp), lo, hi);
        return old;
      }
      case UDM_GETPOS:
        // Only the low 16 bits of the position fit here, with the high word 0 for success;
        // UDM_GETPOS32 gives the whole value.
        return MAKELONG(s.pos, 0);
      case UDM_GETPOS32:
        // The caller's error flag is cleared, as the position is always known here.
        if (lp) *reinterpret_cast<BOOL*>(lp) = FALSE;
        return s.pos;
      case UDM_SETBUDDY: {
        HWND old = s.buddy;
        s.buddy = reinterpret_cast<HWND>(wp);
        return reinterpret_cast<LRESULT>(old);
      }
      case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(s.buddy);
      case UDM_SETBASE: {
        int old = s.base;
        // Any value other than 16 means decimal.
        s.base = wp == 16 ? 16 : 10;
        return old;
      }
      default:
        return NativeClass::proc(k, msg, wp, lp);
    }
  }
};

// Answers the PBM_ messages on a QProgressBar. Range and position live in the Qt widget; only the
// step is kept here.
class ProgressNative : public NativeClass {
 public:
  int step = 10;
  LRESULT proc(KWindow* k, UINT msg, WPARAM wp, LPARAM lp) override {
    auto* p = qobject_cast<QProgressBar*>(k->widget);
    switch (msg) {
      case PBM_SETRANGE: {
        // The former range goes back with the minimum in the low word and the maximum in the high
        // word, read before it is replaced.
        LRESULT old = MAKELONG(p->minimum(), p->maximum());
        p->setRange(static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp)));
        return old;
      }
      case PBM_SETRANGE32: {
        LRESULT old = MAKELONG(p->minimum(), p->maximum());
        p->setRange(static_cast<int>(wp), static_cast<int>(lp));
        return old;
      }
      case PBM_GETRANGE:
        return wp ? p->minimum() : p->maximum();
      case PBM_SETPOS: {
        int old = p->value();
        // QProgressBar ignores a value outside its range, so the value is clamped first and the
        // bar goes to the nearer end.
        p->setValue(std::clamp(static_cast<int>(wp), p->minimum(), p->maximum()));
        return old;
      }
      case PBM_DELTAPOS: {
        int old = p->value();
        // wp carries a signed amount; the casts bring a negative one back, so the bar can also
        // move backwards.
        p->setValue(std::clamp(old + static_cast<int>(static_cast<INT_PTR>(wp)), p->minimum(), p->maximum()));
        return old;
      }
      case PBM_SETSTEP: {
        int old = step;
        step = static_cast<int>(wp);
        return old;
      }
      case PBM_STEPIT: {
        int old = p->value();
        int v = old + step;
        // In a range of 0 to 100, a step of 10 from 95 gives 105, which continues at 5.
        if (v > p->maximum()) v = p->minimum() + (v - p->maximum());  // wraps as Windows does
        p->setValue(v);
        return old;
      }
      case PBM_GETPOS:
        return p->value();
      case PBM_SETBARCOLOR: {
        QPalette pal = p->palette();
        // The bar is painted in the palette's highlight colour, so changing that role for this
        // widget colours it.
        pal.setColor(QPalette::Highlight, qcolor(static_cast<COLORREF>(lp)));
        p->setPalette(pal);
        return CLR_DEFAULT;
      }
      default:
        return NativeClass::proc(k, msg, wp, lp);
    }
  }
};

QWidget* makeTab(DWORD, QWidget* parent) { return new LayerWidget<QTabBar>(parent); }
QWidget* makeSpin(DWORD, QWidget* parent) { return new SpinWidget(parent); }
QWidget* makeProgress(DWORD style, QWidget* parent) {
  auto* p = new LayerWidget<QProgressBar>(parent);
  p->setTextVisible(false);
  p->setRange(0, 100);
  // A new QProgressBar has no value yet; setting 0 makes PBM_GETPOS begin there.
  p->setValue(0);
  p->setOrientation((style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
  return p;
}

// Gives registerClass a plain function to call for each kind of native object. Each call makes a
// new one, because natives such as SpinNative hold the state of one window.
template <class N>
NativeClass* makeNative() {
  return new N;
}

// Ties each Windows class name to its kind, the function that makes the widget and the one that
// makes the native. Creating a window by one of these names depends on this having run.
struct CommonClasses {
  CommonClasses() {
    registerClass(u"SysListView32", {Kind::ListView, &makeList, &makeNative<ListNative>});
    registerClass(u"SysTreeView32", {Kind::TreeView, &makeTree, &makeNative<TreeNative>});
    registerClass(u"SysTabControl32", {Kind::Tab, &makeTab, &makeNative<TabNative>});
    registerClass(u"msctls_updown32", {Kind::Spin, &makeSpin, &makeNative<SpinNative>});
    registerClass(u"msctls_progress32", {Kind::Progress, &makeProgress, &makeNative<ProgressNative>});
  }
};

// The function's static object makes the registration happen once, no matter how many of the entry
// points below ask for it.
void ensureCommonClasses() { static CommonClasses once; }

}  // namespace

void InitCommonControls() { ensureCommonClasses(); }
// The argument is not looked at: all the classes are registered together, whichever the caller
// asked for.
BOOL InitCommonControlsEx(const void*) {
  ensureCommonClasses();
  return TRUE;
}

namespace afx {
// Makes the C++ object for a window that the program has not supplied one for; a kind without a
// class of its own gets a plain CWnd. The caller takes ownership, as ListNative::attach does for
// the header with ownsWnd.
CWnd* makeDefaultObject(Kind kind) {
  switch (kind) {
    case Kind::Edit: return new CEdit;
    case Kind::Button: return new CButton;
    case Kind::Static: return new CStatic;
    case Kind::Combo: return new CComboBox;
    case Kind::ListBox: return new CListBox;
    case Kind::ListView: return new CListCtrl;
    case Kind::Header: return new CHeaderCtrl;
    case Kind::TreeView: return new CTreeCtrl;
    case Kind::Tab: return new CTabCtrl;
    case Kind::Spin: return new CSpinButtonCtrl;
    case Kind::Progress: return new CProgressCtrl;
    case Kind::ScrollBar: return new CScrollBar;
    default: return new CWnd;
  }
}
// Template items of the common classes must be creatable before any control object exists.
struct CommonClassesInit {
  // Runs while static objects are being constructed, so registerClass has to work that early.
  CommonClassesInit() { ensureCommonClasses(); }
} g_commonInit;
}  // namespace afx

// ================================================================ CHeaderCtrl
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

static QHeaderView* hview(const CHeaderCtrl* h) { return qobject_cast<QHeaderView*>(h->GetQWidget()); }
// The list whose header this is.
static KWindow* headerList(const CHeaderCtrl* h) {
  // The header's data belongs to the list, so the list is found through the parent and must name
  // this window as its header. Otherwise the result is null, and the item calls below answer with
  // their failure values.
  KWindow* hk = fromHandle(h->GetSafeHwnd());
  ListData* d = hk ? ldata(hk->parent) : nullptr;
  return d && d->header == hk ? hk->parent : nullptr;
}

int CHeaderCtrl::GetItemCount() const {
  KWindow* lk = headerList(this);
  return lk ? static_cast<int>(ldata(lk)->model->cols.size()) : 0;
}
BOOL CHeaderCtrl::GetItem(int i, HDITEM* it) const {
  KWindow* lk = headerList(this);
  if (!lk || !it || i < 0 || i >= static_cast<int>(ldata(lk)->model->cols.size())) return FALSE;
  const LvColumn& col = ldata(lk)->model->cols[static_cast<size_t>(i)];
  QHeaderView* v = lwidget(lk)->header();
  // The width and the order are taken from the Qt header, which shows them; the other fields come
  // from the stored column. Only what the mask names is filled in.
  if (it->mask & HDI_WIDTH) it->cxy = v->sectionSize(i);
  if ((it->mask & HDI_TEXT) && it->pszText) copyText(col.title, it->pszText, it->cchTextMax);
  if (it->mask & HDI_FORMAT) it->fmt = col.hdFmt;
  if (it->mask & HDI_LPARAM) it->lParam = col.lParam;
  if (it->mask & HDI_BITMAP) it->hbm = col.hbm;
  if (it->mask & HDI_ORDER) it->iOrder = v->visualIndex(i);
  return TRUE;
}
BOOL CHeaderCtrl::SetItem(int i, HDITEM* it) {
  KWindow* lk = headerList(this);
  return lk && setHeaderItem(lk, i, it);
}
BOOL CHeaderCtrl::GetItemRect(int i, LPRECT r) const {
  QHeaderView* v = hview(this);
  if (!v || i < 0 || i >= v->count()) return FALSE;
  // In the header's own coordinates, as Windows gives them: the list's sideways scroll moves the
  // header, not its items.
  int x = v->sectionPosition(i);
  *r = CRect(x, 0, x + v->sectionSize(i), v->height());
  return TRUE;
}
int CHeaderCtrl::InsertItem(int nPos, HDITEM* it) {
  KWindow* lk = headerList(this);
  // A position past the end is accepted, since insertColumn turns it into an append.
  if (!lk || !it || nPos < 0) return -1;
  return insertColumn(lk, nPos, columnOf(it));
}
BOOL CHeaderCtrl::DeleteItem(int nPos) {
  KWindow* lk = headerList(this);
  return lk && deleteColumn(lk, nPos);
}
BOOL CHeaderCtrl::GetOrderArray(LPINT a, int n) const {
  QHeaderView* v = hview(this);
  if (!v) return FALSE;
  // Stops at the caller's size or at the last section, whichever comes first.
  for (int i = 0; i < n && i < v->count(); ++i) a[i] = v->logicalIndex(i);
  return TRUE;
}
int CHeaderCtrl::OrderToIndex(int o) const {
  QHeaderView* v = hview(this);
  return v ? v->logicalIndex(o) : o;
}

// ================================================================ CListCtrl
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

#define LIST_DATA_NOFLUSH(ret)            \
  KWindow* k = fromHandle(GetSafeHwnd()); \
  ListData* d = ldata(k);                 \
  if (!d) return ret;                     \
  ListModel* m = d->model;                \
  (void)m
#define LIST_DATA(ret)     \
  LIST_DATA_NOFLUSH(ret); \
  m->flush()

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"SysListView32", nullptr, style, rect, parent, id);
}
BOOL CListCtrl::CreateEx(DWORD ex, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::CreateEx(ex, u"SysListView32", nullptr, style, rect, parent, id);
}
DWORD CListCtrl::GetExtendedStyle() const {
  // LIST_DATA leaves with the given value when the window has gone or is no list. It also
  // announces rows that are still waiting, so what follows can use model indexes for any row.
  LIST_DATA(0);
  return d->exStyle;
}
DWORD CListCtrl::SetExtendedStyle(DWORD s) {
  LIST_DATA(0);
  DWORD old = d->exStyle;
  d->exStyle = s;
  m->checkboxes = s & LVS_EX_CHECKBOXES;
  // Rows without a state image get index 1, unchecked; those that already have one keep it.
  // Switching the style off leaves these bits in the rows.
  if (m->checkboxes) {
    for (auto& r : m->rows)
      if (!(r.state & LVIS_STATEIMAGEMASK)) r.state |= INDEXTOSTATEIMAGEMASK(1);
  }
  lwidget(k)->setAllColumnsShowFocus(true);
  lwidget(k)->viewport()->update();
  return old;
}
CImageList* CListCtrl::SetImageList(CImageList* l, int type) {
  LIST_DATA(nullptr);
  // slot refers to the chosen pointer in the model, so one piece of code reads and replaces
  // either. The model keeps the pointer only, and the caller's list must live as long as it is set
  // here.
  CImageList*& slot = type == LVSIL_STATE ? m->state : m->small;
  CImageList* old = slot;
  slot = l;
  if (m->small || m->state) lwidget(k)->setIconSize(decorationSize(m->state, m->small));
  // New images can change what each row shows and how high it is, so the view starts afresh.
  m->reset();
  return old;
}
CImageList* CListCtrl::GetImageList(int type) const {
  LIST_DATA(nullptr);
  return type == LVSIL_STATE ? m->state : m->small;
}
CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
  LIST_DATA(nullptr);
  return d->header ? static_cast<CHeaderCtrl*>(d->header->wnd) : nullptr;
}
static COLORREF paletteColor(KWindow* k, QPalette::ColorRole r) {
  return k ? colorref(k->widget->palette().color(r)) : 0;
}
static void setPaletteColor(KWindow* k, QPalette::ColorRole r, COLORREF c) {
  if (!k) return;
  QPalette p = k->widget->palette();
  p.setColor(r, qcolor(c));
  k->widget->setPalette(p);
}
COLORREF CListCtrl::GetBkColor() const { return paletteColor(fromHandle(GetSafeHwnd()), QPalette::Base); }
BOOL CListCtrl::SetBkColor(COLORREF c) {
  setPaletteColor(fromHandle(GetSafeHwnd()), QPalette::Base, c);
  return TRUE;
}
COLORREF CListCtrl::GetTextColor() const { return paletteColor(fromHandle(GetSafeHwnd()), QPalette::Text); }
BOOL CListCtrl::SetTextColor(COLORREF c) {
  setPaletteColor(fromHandle(GetSafeHwnd()), QPalette::Text, c);
  return TRUE;
}
COLORREF CListCtrl::GetTextBkColor() const { return GetBkColor(); }
// One palette role stands for both backgrounds, so this colours the whole control.
BOOL CListCtrl::SetTextBkColor(COLORREF c) { return SetBkColor(c); }

// What of a column's format its header item shows.
static int headerFormat(int lvFmt) { return HDF_STRING | (lvFmt & (LVCFMT_JUSTIFYMASK | LVCFMT_IMAGE | LVCFMT_BITMAP_ON_RIGHT)); }

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* c) {
  LIST_DATA(-1);
  // A negative index is refused here, while one past the end is allowed and appends.
  if (!c || nCol < 0) return -1;
  LvColumn col;
  if (c->mask & LVCF_TEXT) col.title = qs(c->pszText);
  if (c->mask & LVCF_FMT) col.fmt = c->fmt;
  if (c->mask & LVCF_WIDTH) col.width = c->cx;
  // The header item starts with the column's alignment and image flags; sort arrows come later
  // through the header's own calls.
  col.hdFmt = headerFormat(col.fmt);
  return insertColumn(k, nCol, col);
}
int CListCtrl::InsertColumn(int nCol, LPCTSTR heading, int fmt, int width, int sub) {
  LVCOLUMN c{};
  // A negative width is left out of the mask, and the column then gets the default width of
  // LvColumn.
  c.mask = LVCF_TEXT | LVCF_FMT | (width >= 0 ? LVCF_WIDTH : 0);
  c.pszText = const_cast<LPTSTR>(heading);
  c.fmt = fmt;
  c.cx = width;
  c.iSubItem = sub;
  return InsertColumn(nCol, &c);
}
BOOL CListCtrl::DeleteColumn(int nCol) {
  LIST_DATA(FALSE);
  return deleteColumn(k, nCol);
}
BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* c) const {
  LIST_DATA(FALSE);
  if (nCol < 0 || nCol >= static_cast<int>(m->cols.size())) return FALSE;
  const LvColumn& col = m->cols[static_cast<size_t>(nCol)];
  if (c->mask & LVCF_FMT) c->fmt = col.fmt;
  if (c->mask & LVCF_WIDTH) c->cx = lwidget(k)->header()->sectionSize(nCol);
  if ((c->mask & LVCF_TEXT) && c->pszText) copyText(col.title, c->pszText, c->cchTextMax);
  if (c->mask & LVCF_SUBITEM) c->iSubItem = nCol;
  if (c->mask & LVCF_ORDER) c->iOrder = lwidget(k)->header()->visualIndex(nCol);
  return TRUE;
}
BOOL CListCtrl::SetColumn(int nCol, const LVCOLUMN* c) {
  LIST_DATA(FALSE);
  if (!c || nCol < 0 || nCol >= static_cast<int>(m->cols.size())) return FALSE;
  // The header item changes with the column, keeping its sort arrows and bitmap.
  HDITEM it{};
  if (c->mask & LVCF_TEXT) {
    it.mask |= HDI_TEXT;
    it.pszText = c->pszText;
  }
  if (c->mask & LVCF_WIDTH) {
    it.mask |= HDI_WIDTH;
    it.cxy = c->cx;
  }
  if (c->mask & LVCF_FMT) {
    it.mask |= HDI_FORMAT;
    // headerFormat(~0) is the set of bits a list format governs. Only those are replaced: an item
    // with a sort arrow and left alignment that is set to right keeps its arrow.
    it.fmt = (m->cols[static_cast<size_t>(nCol)].hdFmt & ~headerFormat(~0)) | headerFormat(c->fmt);
  }
  HWND self = m_hWnd;
  if (it.mask && !setHeaderItem(k, nCol, &it)) return FALSE;
  // setHeaderItem has sent notifications, so the list and the column may have gone.
  if (!(d = ldata(fromHandle(self))) || nCol >= static_cast<int>(d->model->cols.size())) return FALSE;
  // setHeaderItem took over the alignment bits only; the list's full format is stored here.
  if (c->mask & LVCF_FMT) d->model->cols[static_cast<size_t>(nCol)].fmt = c->fmt;
  return TRUE;
}
int CListCtrl::GetColumnWidth(int nCol) const {
  LIST_DATA(0);
  if (nCol < 0 || nCol >= static_cast<int>(m->cols.size())) return 0;
  return lwidget(k)->header()->sectionSize(nCol);
}
BOOL CListCtrl::SetColumnWidth(int nCol, int cx) {
  LIST_DATA(FALSE);
  if (nCol < 0 || nCol >= static_cast<int>(m->cols.size())) return FALSE;
  QHeaderView* hv = lwidget(k)->header();
  if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
    // The header's own hint holds its margins and sort mark, so that the title is never cut.
    int w = cx == LVSCW_AUTOSIZE_USEHEADER
                ? std::max(hv->sectionSizeHint(nCol), hv->fontMetrics().horizontalAdvance(m->cols[static_cast<size_t>(nCol)].title) + 12)
                : 0;
    // Each row's text is measured, so the time grows with the list. The 12 pixels are for the
    // margins: with texts of 40 and 60 pixels the width becomes 72.
    for (const auto& r : m->rows)
      if (nCol < static_cast<int>(r.texts.size())) w = std::max(w, lwidget(k)->fontMetrics().horizontalAdvance(uq(r.texts[static_cast<size_t>(nCol)])) + 12);
    cx = w;
  }
  HDITEM it{};
  it.mask = HDI_WIDTH;
  it.cxy = cx;
  // Going through the header item sends HDN_ITEMCHANGING, with which the parent can refuse the new
  // width.
  return setHeaderItem(k, nCol, &it);
}
BOOL CListCtrl::GetColumnOrderArray(LPINT a, int n) {
  LIST_DATA(FALSE);
  // A negative count means all the columns.
  if (n < 0) n = static_cast<int>(m->cols.size());
  return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(a)));
}

int CListCtrl::GetItemCount() const {
  // The number comes from the stored rows and not from the view, so asking for it in the middle of
  // a run of inserts does not end the run.
  LIST_DATA_NOFLUSH(0);
  return static_cast<int>(m->rows.size());
}

int CListCtrl::InsertItem(const LVITEM* it) {
  // No flush here, or a run of appended rows would reach the view one at a time.
  LIST_DATA_NOFLUSH(-1);
  // A new row starts with its first text; the other cells are set afterwards with SetItem.
  if (!it || it->iSubItem != 0) return -1;
  int n = static_cast<int>(m->rows.size());
  // An index that is negative or past the end appends: 10 in a list of three rows becomes 3.
  int at = it->iItem < 0 || it->iItem > n ? n : it->iItem;
  LvRow r;
  r.texts.resize(std::max<size_t>(1, m->cols.size()));
  // The callback marker is not a real string and must not be copied; the text stays empty then.
  if ((it->mask & LVIF_TEXT) && it->pszText && it->pszText != LPSTR_TEXTCALLBACK) r.texts[0] = it->pszText;
  if (it->mask & LVIF_PARAM) r.data = it->lParam;
  if (it->mask & LVIF_IMAGE) r.image = it->iImage;
  if (it->mask & LVIF_INDENT) r.indent = it->iIndent;
  if (it->mask & LVIF_STATE) r.state = it->state & it->stateMask;
  if (m->checkboxes && !(r.state & LVIS_STATEIMAGEMASK)) r.state |= INDEXTOSTATEIMAGEMASK(1);
  if (GetStyle() & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
    bool asc = GetStyle() & LVS_SORTASCENDING;
    // A sorted list ignores the index asked for and looks for the first row that belongs after the
    // new one. "B" goes between "a" and "c", and a text equal to existing ones goes behind them.
    at = 0;
    while (at < n) {
      int c = uq(m->rows[static_cast<size_t>(at)].texts[0]).compare(uq(r.texts[0]), Qt::CaseInsensitive);
      if (asc ? c > 0 : c < 0) break;
      ++at;
    }
  }
  if (at == n) {
    // The cheap way: the row is only stored, and the view hears of it with the others in the next
    // flush.
    m->rows.push_back(std::move(r));
    m->queueFlush();
  } else {
    // Qt must know all the earlier rows before one goes in between them. The new row is counted as
    // committed by hand, before the insertion is declared finished.
    m->flush();
    m->beginInsertRows(QModelIndex(), at, at);
    m->rows.insert(m->rows.begin() + at, std::move(r));
    ++m->committed;
    m->endInsertRows();
  }
  // The marked row has moved down by one. A mark of -1 is below any position and stays.
  if (d->selectionMark >= at) ++d->selectionMark;
  NMLISTVIEW nm{};
  nm.hdr.code = LVN_INSERTITEM;
  nm.iItem = at;
  sendNotify(k, &nm.hdr);
  return at;
}
int CListCtrl::InsertItem(int nItem, LPCTSTR text) { return InsertItem(LVIF_TEXT, nItem, text, 0, 0, 0, 0); }
int CListCtrl::InsertItem(int nItem, LPCTSTR text, int image) {
  return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, text, 0, 0, image, 0);
}
int CListCtrl::InsertItem(UINT mask, int nItem, LPCTSTR text, UINT state, UINT stateMask, int image, LPARAM lp) {
  LVITEM it{};
  it.mask = mask;
  it.iItem = nItem;
  it.pszText = const_cast<LPTSTR>(text);
  it.state = state;
  it.stateMask = stateMask;
  it.iImage = image;
  it.lParam = lp;
  return InsertItem(&it);
}
BOOL CListCtrl::DeleteItem(int nItem) {
  LIST_DATA(FALSE);
  if (nItem < 0 || nItem >= static_cast<int>(m->rows.size())) return FALSE;
  // The edited item going takes its edit with it; the text must not land on another row.
  if (d->label.edit && d->editItem == nItem) {
    endListLabelEdit(k, true);
    // The end notification may have destroyed the list or removed rows, so the index is checked
    // again; the same holds after LVN_DELETEITEM below.
    if (!(d = ldata(fromHandle(m_hWnd))) || nItem >= static_cast<int>(m->rows.size())) return FALSE;
  }
  NMLISTVIEW nm{};
  nm.hdr.code = LVN_DELETEITEM;
  nm.iItem = nItem;
  nm.lParam = m->rows[static_cast<size_t>(nItem)].data;
  sendNotify(k, &nm.hdr);
  if (!(d = ldata(fromHandle(m_hWnd))) || nItem >= static_cast<int>(m->rows.size())) return FALSE;
  // Qt moves its current item when a row goes, and the handlers would write that into the wrong
  // rows and notify the parent.
  d->guard = true;
  m->beginRemoveRows(QModelIndex(), nItem, nItem);
  m->rows.erase(m->rows.begin() + nItem);
  --m->committed;
  m->endRemoveRows();
  d->guard = false;
  // A mark on the deleted row is dropped, and one below it moves up with its row.
  if (d->selectionMark == nItem) d->selectionMark = -1;
  else if (d->selectionMark > nItem) --d->selectionMark;
  if (d->editItem > nItem) --d->editItem;
  return TRUE;
}
BOOL CListCtrl::DeleteAllItems() {
  LIST_DATA(FALSE);
  if (d->label.edit) {
    endListLabelEdit(k, true);
    if (!(d = ldata(fromHandle(m_hWnd)))) return FALSE;
  }
  NMLISTVIEW nm{};
  nm.hdr.code = LVN_DELETEALLITEMS;
  nm.iItem = -1;
  // A parent answering TRUE asks for no LVN_DELETEITEM per item.
  if (!sendNotify(k, &nm.hdr)) {
    for (int i = 0; i < static_cast<int>(m->rows.size()); ++i) {
      NMLISTVIEW one{};
      one.hdr.code = LVN_DELETEITEM;
      one.iItem = i;
      one.lParam = m->rows[static_cast<size_t>(i)].data;
      sendNotify(k, &one.hdr);
    }
  }
  // The notifications may have destroyed the list.
  if (!(d = ldata(fromHandle(m_hWnd)))) return FALSE;
  d->guard = true;
  m->beginResetModel();
  m->rows.clear();
  // Nothing is committed any more, so a flush that is still queued finds no rows and does nothing.
  m->committed = 0;
  m->endResetModel();
  d->guard = false;
  d->selectionMark = -1;
  return TRUE;
}
BOOL CListCtrl::GetItem(LVITEM* it) const {
  LIST_DATA(FALSE);
  if (!it || it->iItem < 0 || it->iItem >= static_cast<int>(m->rows.size())) return FALSE;
  const LvRow& r = m->rows[static_cast<size_t>(it->iItem)];
  if ((it->mask & LVIF_TEXT) && it->pszText) {
    // A cell that was never set reads as an empty text.
    QString t = it->iSubItem < static_cast<int>(r.texts.size()) ? uq(r.texts[static_cast<size_t>(it->iSubItem)]) : QString();
    copyText(t, it->pszText, it->cchTextMax);
  }
  if (it->mask & LVIF_PARAM) it->lParam = r.data;
  if (it->mask & LVIF_IMAGE) it->iImage = r.image;
  if (it->mask & LVIF_STATE) it->state = r.state & it->stateMask;
  if (it->mask & LVIF_INDENT) it->iIndent = r.indent;
  return TRUE;
}
BOOL CListCtrl::SetItem(const LVITEM* it) {
  // Setting the cells of rows just appended is part of the same run, so there is no flush.
  // cellChanged and rowChanged skip rows that the view does not know yet.
  LIST_DATA_NOFLUSH(FALSE);
  if (!it || it->iItem < 0 || it->iItem >= static_cast<int>(m->rows.size())) return FALSE;
  LvRow& r = m->rows[static_cast<size_t>(it->iItem)];
  if (it->mask & LVIF_TEXT) {
    // A sub-item must be an existing column, or 0 in a list without columns.
    if (it->iSubItem < 0 || it->iSubItem >= std::max<int>(1, static_cast<int>(m->cols.size()))) return FALSE;
    if (static_cast<int>(r.texts.size()) <= it->iSubItem) r.texts.resize(static_cast<size_t>(it->iSubItem) + 1);
    r.texts[static_cast<size_t>(it->iSubItem)] = it->pszText ? it->pszText : u"";
  }
  if (it->mask & LVIF_PARAM) r.data = it->lParam;
  if (it->mask & LVIF_IMAGE) r.image = it->iImage;
  if (it->mask & LVIF_INDENT) r.indent = it->iIndent;
  // A change of text alone repaints one cell, which keeps filling a large list quick.
  if ((it->mask & ~LVIF_TEXT) == 0) m->cellChanged(it->iItem, it->iSubItem);
  else m->rowChanged(it->iItem);
  // State goes through SetItemState, which also moves Qt's selection and notifies the parent.
  if (it->mask & LVIF_STATE) return SetItemState(it->iItem, it->state, it->stateMask);
  return TRUE;
}
BOOL CListCtrl::SetItem(int nItem, int nSub, UINT mask, LPCTSTR text, int image, UINT state, UINT stateMask, LPARAM lp) {
  LVITEM it{};
  it.mask = mask;
  it.iItem = nItem;
  it.iSubItem = nSub;
  it.pszText = const_cast<LPTSTR>(text);
  it.iImage = image;
  it.state = state;
  it.stateMask = stateMask;
  it.lParam = lp;
  return SetItem(&it);
}
CString CListCtrl::GetItemText(int nItem, int nSub) const {
  LIST_DATA_NOFLUSH(CString());
  if (nItem < 0 || nItem >= static_cast<int>(m->rows.size())) return CString();
  const LvRow& r = m->rows[static_cast<size_t>(nItem)];
  return nSub >= 0 && nSub < static_cast<int>(r.texts.size()) ? CString(r.texts[static_cast<size_t>(nSub)]) : CString();
}
int CListCtrl::GetItemText(int nItem, int nSub, LPTSTR buf, int n) const {
  CString s = GetItemText(nItem, nSub);
  return copyText(qs(s.GetString()), buf, n);
}
BOOL CListCtrl::SetItemText(int nItem, int nSub, LPCTSTR text) {
  LVITEM it{};
  it.mask = LVIF_TEXT;
  it.iItem = nItem;
  it.iSubItem = nSub;
  it.pszText = const_cast<LPTSTR>(text ? text : u"");
  return SetItem(&it);
}
DWORD_PTR CListCtrl::GetItemData(int nItem) const {
  LIST_DATA_NOFLUSH(0);
  if (nItem < 0 || nItem >= static_cast<int>(m->rows.size())) return 0;
  return static_cast<DWORD_PTR>(m->rows[static_cast<size_t>(nItem)].data);
}
BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR v) {
  LIST_DATA_NOFLUSH(FALSE);
  if (nItem < 0 || nItem >= static_cast<int>(m->rows.size())) return FALSE;
  // No repaint is needed, as this value is not shown.
  m->rows[static_cast<size_t>(nItem)].data = static_cast<LPARAM>(v);
  return TRUE;
}
UINT CListCtrl::GetItemState(int nItem, UINT mask) const {
  LIST_DATA(0);
  if (nItem < 0 || nItem >= static_cast<int>(m->rows.size())) return 0;
  return m->rows[static_cast<size_t>(nItem)].state & mask;
}
BOOL CListCtrl::SetItemState(int nItem, UINT state, UINT mask) {
  LIST_DATA(FALSE);
  HWND h = m_hWnd;
  int first = nItem, last = nItem;
  // Index -1 applies the change to all rows. In an empty list last is then -1, and the loop does
  // not run.
  if (nItem == -1) {
    first = 0;
    last = static_cast<int>(m->rows.size()) - 1;
  } else if (nItem < 0 || nItem >= static_cast<int>(m->rows.size())) {
    return FALSE;
  }
  ListWidget* w = lwidget(k);
  for (int i = first; i <= last; ++i) {
    // Each pass ends in a notification whose handler may have destroyed the list or removed rows.
    if (!fromHandle(h) || i >= static_cast<int>(m->rows.size())) return FALSE;
    LvRow& r = m->rows[static_cast<size_t>(i)];
    UINT old = r.state;
    // Only the bits in mask change: 0x1001 with state 0x2 and mask 0x3 becomes 0x1002.
    r.state = (r.state & ~mask) | (state & mask);
    if (old == r.state) continue;
    // Qt's selection is changed below with its handlers silenced; the one notification for the row
    // is sent at the end of the pass.
    d->guard = true;
    QModelIndex idx = m->index(i, 0);
    if ((mask & LVIS_SELECTED)) {
      w->selectionModel()->select(idx, ((r.state & LVIS_SELECTED) ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                           QItemSelectionModel::Rows);
    }
    if ((mask & LVIS_FOCUSED) && (r.state & LVIS_FOCUSED)) {
      // One row at most holds the focus, so the former one loses its bit before Qt's current item
      // moves. NoUpdate moves that item without touching the selection.
      QModelIndex prev = w->selectionModel()->currentIndex();
      if (prev.isValid() && prev.row() != i && prev.row() < static_cast<int>(m->rows.size()))
        m->rows[static_cast<size_t>(prev.row())].state &= ~LVIS_FOCUSED;
      w->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
      d->selectionMark = i;
    }
    d->guard = false;
    m->rowChanged(i);
    sendItemChanged(k, i, old, r.state);
  }
  return TRUE;
}
BOOL CListCtrl::SetItemState(int nItem, LVITEM* it) { return SetItemState(nItem, it->state, it->stateMask); }
// State image 2 is checked and gives 1 after the subtraction. Index 1 gives 0, and a row without a
// state image wraps round to a huge unsigned value; both read as unchecked.
BOOL CListCtrl::GetCheck(int nItem) const { return ((GetItemState(nItem, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1; }
BOOL CListCtrl::SetCheck(int nItem, BOOL f) { return SetItemState(nItem, INDEXTOSTATEIMAGEMASK(f ? 2 : 1), LVIS_STATEIMAGEMASK); }
UINT CListCtrl::GetSelectedCount() const {
  LIST_DATA(0);
  UINT n = 0;
  for (const auto& r : m->rows)
    if (r.state & LVIS_SELECTED) ++n;
  return n;
}
int CListCtrl::GetNextItem(int nItem, int flags) const {
  LIST_DATA(-1);
  int n = static_cast<int>(m->rows.size());
  // A row must have all the wanted bits. With none asked for, any row matches, and the result is
  // just the next or previous index.
  UINT want = 0;
  if (flags & LVNI_SELECTED) want |= LVIS_SELECTED;
  if (flags & LVNI_FOCUSED) want |= LVIS_FOCUSED;
  if (flags & LVNI_ABOVE) {
    for (int i = nItem - 1; i >= 0; --i)
      if ((m->rows[static_cast<size_t>(i)].state & want) == want) return i;
    return -1;
  }
  // The search begins after nItem, so -1 starts at the first row and passing back each result
  // visits all the matches.
  for (int i = nItem + 1; i < n; ++i)
    if ((m->rows[static_cast<size_t>(i)].state & want) == want) return i;
  return -1;
}
int CListCtrl::GetSelectionMark() const {
  LIST_DATA(-1);
  return d->selectionMark;
}
int CListCtrl::SetSelectionMark(int i) {
  LIST_DATA(-1);
  int old = d->selectionMark;
  d->selectionMark = i;
  return old;
}
// A position is the row index plus one stored as a pointer, so that row 0 differs from null: row 4
// is held as 5.
void* CListCtrl::GetFirstSelectedItemPosition() const {
  int i = GetNextItem(-1, LVNI_SELECTED);
  return i < 0 ? nullptr : reinterpret_cast<void*>(static_cast<intptr_t>(i) + 1);
}
// Returns the row that pos stands for and moves pos to the next selected one, or to null after the
// last. pos must not be null on entry.
int CListCtrl::GetNextSelectedItem(void*& pos) const {
  int i = static_cast<int>(reinterpret_cast<intptr_t>(pos)) - 1;
  int next = GetNextItem(i, LVNI_SELECTED);
  pos = next < 0 ? nullptr : reinterpret_cast<void*>(static_cast<intptr_t>(next) + 1);
  return i;
}
int CListCtrl::FindItem(LVFINDINFO* fi, int start) const {
  LIST_DATA(-1);
  int n = static_cast<int>(m->rows.size());
  QString s = (fi->flags & (LVFI_STRING | LVFI_PARTIAL)) ? qs(fi->psz) : QString();
  // c limits the search to n rows, so that a wrapping search ends. In a list of five with start 3
  // and LVFI_WRAP, the rows are visited in the order 4, 0, 1, 2, 3.
  for (int c = 0, i = start + 1; c < n; ++c, ++i) {
    if (i >= n) {
      if (!(fi->flags & LVFI_WRAP)) break;
      i = 0;
    }
    const LvRow& r = m->rows[static_cast<size_t>(i)];
    if ((fi->flags & LVFI_PARAM) && r.data == fi->lParam) return i;
    if (fi->flags & LVFI_PARTIAL) {
      if (uq(r.texts[0]).startsWith(s, Qt::CaseInsensitive)) return i;
    } else if ((fi->flags & LVFI_STRING) && uq(r.texts[0]).compare(s, Qt::CaseInsensitive) == 0) {
      return i;
    }
  }
  return -1;
}

static QRect clientRectOf(ListWidget* w, const QRect& vpRect) { return vpRect.translated(w->viewport()->pos()); }

BOOL CListCtrl::GetItemRect(int nItem, LPRECT r, UINT code) const {
  LIST_DATA(FALSE);
  if (nItem < 0 || nItem >= static_cast<int>(m->rows.size())) return FALSE;
  ListWidget* w = lwidget(k);
  QRect row = w->visualRect(m->index(nItem, 0));
  int last = std::max(0, static_cast<int>(m->cols.size()) - 1);
  QRect lastR = w->visualRect(m->index(nItem, last));
  QRect bounds = clientRectOf(w, row.united(lastR));
  bounds.setLeft(clientRectOf(w, row).left());
  QRect first = clientRectOf(w, row);
  int iconW = m->small ? ild(m->small->m_hImageList)->cx : 0;
  // A check box takes 16 pixels at the left of the first column, then comes the icon, then the
  // label. With a first column from 0 to 100 and 16 pixel icons, the icon is at 16 to 32 and the
  // label at 32 to 100.
  int stateW = m->checkboxes ? 16 : 0;
  QRect rc = bounds;
  switch (code) {
    case LVIR_ICON:
      rc = QRect(first.left() + stateW, first.top(), iconW, first.height());
      break;
    case LVIR_LABEL:
      rc = QRect(first.left() + stateW + iconW, first.top(), first.width() - stateW - iconW, first.height());
      break;
    case LVIR_SELECTBOUNDS:
      rc = QRect(first.left() + stateW, bounds.top(), bounds.width() - stateW, bounds.height());
      break;
    default:
      break;
  }
  *r = CRect(rc.left(), rc.top(), rc.right() + 1, rc.bottom() + 1);
  return TRUE;
}
BOOL CListCtrl::GetSubItemRect(int iItem, int iSub, int area, CRect& ref) const {
  LIST_DATA(FALSE);
  if (iItem < 0 || iItem >= static_cast<int>(m->rows.size()) || iSub < 0 || iSub >= std::max<int>(1, static_cast<int>(m->cols.size()))) return FALSE;
  if (iSub == 0) {
    // As in Windows, the first column's bounds are the whole row.
    if (area == LVIR_BOUNDS) return GetItemRect(iItem, &ref, LVIR_BOUNDS);
    return GetItemRect(iItem, &ref, static_cast<UINT>(area));
  }
  ListWidget* w = lwidget(k);
  QRect rc = clientRectOf(w, w->visualRect(m->index(iItem, iSub)));
  ref = CRect(rc.left(), rc.top(), rc.right() + 1, rc.bottom() + 1);
  return TRUE;
}
int CListCtrl::HitTest(LVHITTESTINFO* info) const {
  LIST_DATA(-1);
  ListWidget* w = lwidget(k);
  // The point is in the control's coordinates, and the header above the viewport has to be taken
  // off before Qt can find the row.
  QPoint vp = w->viewport()->mapFrom(w, QPoint(info->pt.x, info->pt.y));
  QModelIndex i = w->indexAt(vp);
  info->iItem = -1;
  info->iSubItem = 0;
  info->flags = LVHT_NOWHERE;
  if (!i.isValid()) return -1;
  info->iItem = i.row();
  info->iSubItem = i.column();
  CRect icon, label;
  GetItemRect(i.row(), &icon, LVIR_ICON);
  GetItemRect(i.row(), &label, LVIR_LABEL);
  CPoint p(info->pt);
  int stateW = m->checkboxes ? 16 : 0;
  // Outside the first column the whole cell counts as label. In the first one the label is tried
  // before the icon and the check box, and any space left over counts as label too.
  if (i.column() > 0 || label.PtInRect(p)) info->flags = LVHT_ONITEMLABEL;
  else if (icon.PtInRect(p)) info->flags = LVHT_ONITEMICON;
  else if (stateW && p.x < icon.left) info->flags = LVHT_ONITEMSTATEICON;
  else info->flags = LVHT_ONITEMLABEL;
  return i.row();
}
int CListCtrl::HitTest(CPoint pt, UINT* flags) const {
  LVHITTESTINFO info{};
  info.pt = pt;
  int r = HitTest(&info);
  if (flags) *flags = info.flags;
  return r;
}
int CListCtrl::SubItemHitTest(LPLVHITTESTINFO info) { return HitTest(info) < 0 ? -1 : info->iItem; }
BOOL CListCtrl::EnsureVisible(int nItem, BOOL) {
  LIST_DATA(FALSE);
  if (nItem < 0 || nItem >= static_cast<int>(m->rows.size())) return FALSE;
  lwidget(k)->scrollTo(m->index(nItem, 0));
  return TRUE;
}
int CListCtrl::GetTopIndex() const {
  LIST_DATA(0);
  // A point just inside the viewport's corner hits the first visible row. An empty list answers 0.
  QModelIndex i = lwidget(k)->indexAt(QPoint(1, 1));
  return i.isValid() ? i.row() : 0;
}
int CListCtrl::GetCountPerPage() const {
  LIST_DATA(0);
  ListWidget* w = lwidget(k);
  // An empty list has no row to measure, so the owner-draw height or an estimate from the font is
  // used.
  int rh = m->rows.empty() ? (m->rowHeight > 0 ? m->rowHeight : w->fontMetrics().height() + 4)
                           : w->visualRect(m->index(0, 0)).height();
  // Only rows that fit completely count: 105 pixels at 20 each give 5.
  return rh > 0 ? w->viewport()->height() / rh : 0;
}
BOOL CListCtrl::Scroll(CSize s) {
  LIST_DATA(FALSE);
  ListWidget* w = lwidget(k);
  w->horizontalScrollBar()->setValue(w->horizontalScrollBar()->value() + s.cx);
  int rh = m->rows.empty() ? 1 : std::max(1, w->visualRect(m->index(0, 0)).height());
  // The vertical bar is moved in rows and the horizontal one in pixels. With rows 20 high, a cy of
  // 45 scrolls by 2 rows.
  w->verticalScrollBar()->setValue(w->verticalScrollBar()->value() + s.cy / rh);
  return TRUE;
}
BOOL CListCtrl::RedrawItems(int first, int last) {
  LIST_DATA(FALSE);
  int n = static_cast<int>(m->rows.size());
  if (n == 0) return TRUE;
  // Indexes outside the list are pulled to its ends. The empty list has returned before this, as
  // the limits would then be 0 and -1.
  first = std::clamp(first, 0, n - 1);
  last = std::clamp(last, 0, n - 1);
  emit m->dataChanged(m->index(first, 0), m->index(last, m->columnCount(QModelIndex()) - 1));
  lwidget(k)->viewport()->update();
  return TRUE;
}
BOOL CListCtrl::Update(int nItem) { return RedrawItems(nItem, nItem); }

// The common part of SortItems and SortItemsEx. The comparison function gets the rows' data
// values, or with byIndex their row numbers.
static BOOL sortRows(KWindow* k, PFNLVCOMPARE cmp, DWORD_PTR data, bool byIndex) {
  ListData* d = ldata(k);
  if (!d || !cmp) return FALSE;
  ListModel* m = d->model;
  m->flush();
  std::vector<int> order(m->rows.size());
  // Numbers are sorted and not the rows themselves, so each row keeps its place while cmp runs and
  // the program can look up its text by index.
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // Rows that compare equal keep their order, so sorting by one column and then by another works
  // as expected.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    LPARAM la = byIndex ? a : m->rows[static_cast<size_t>(a)].data;
    LPARAM lb = byIndex ? b : m->rows[static_cast<size_t>(b)].data;
    return cmp(la, lb, static_cast<LPARAM>(data)) < 0;
  });
  emit m->layoutAboutToBeChanged();
  std::vector<LvRow> sorted;
  sorted.reserve(order.size());
  for (int i : order) sorted.push_back(std::move(m->rows[static_cast<size_t>(i)]));
  m->rows = std::move(sorted);
  d->guard = true;
  ListWidget* w = lwidget(k);
  // Qt's selection goes by position and would now mark other rows, so it is rebuilt from the state
  // bits that moved with the rows. With the guard up the parent hears nothing, since no row's
  // state has changed.
  w->selectionModel()->clearSelection();
  for (int i = 0; i < static_cast<int>(m->rows.size()); ++i) {
    if (m->rows[static_cast<size_t>(i)].state & LVIS_SELECTED)
      w->selectionModel()->select(m->index(i, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (m->rows[static_cast<size_t>(i)].state & LVIS_FOCUSED)
      w->selectionModel()->setCurrentIndex(m->index(i, 0), QItemSelectionModel::NoUpdate);
  }
  d->guard = false;
  emit m->layoutChanged();
  return TRUE;
}
BOOL CListCtrl::SortItems(PFNLVCOMPARE cmp, DWORD_PTR data) { return sortRows(fromHandle(m_hWnd), cmp, data, false); }
BOOL CListCtrl::SortItemsEx(PFNLVCOMPARE cmp, DWORD_PTR data) { return sortRows(fromHandle(m_hWnd), cmp, data, true); }
namespace {
void endListLabelEdit(KWindow* k, bool cancel) {
  ListData* d = ldata(k);
  if (!d) return;
  // Taken before the notification, whose handler may open another edit and so change editItem.
  int item = d->editItem;
  QString text;
  bool keep = closeLabelEdit(k, d->label, cancel, &text, [&](LPTSTR s, int n) {
    NMLVDISPINFO nm{};
    nm.hdr.code = LVN_ENDLABELEDIT;
    nm.item.mask = LVIF_TEXT;
    nm.item.iItem = item;
    nm.item.pszText = s;
    nm.item.cchTextMax = n;
    if (item >= 0 && item < static_cast<int>(d->model->rows.size())) {
      nm.item.mask |= LVIF_PARAM;
      nm.item.lParam = d->model->rows[static_cast<size_t>(item)].data;
    }
    return sendNotify(k, &nm.hdr) != 0;
  });
  // Either the list has gone, or an edit is open still; in the second case editItem belongs to
  // that edit.
  if (!(d = ldata(k)) || d->label.edit) return;
  d->editItem = -1;
  // The handler may have removed rows, so the index is checked before the text is stored. It goes
  // in through SetItemText, like a change by the program.
  if (keep && k->wnd && item >= 0 && item < static_cast<int>(d->model->rows.size()))
    static_cast<CListCtrl*>(k->wnd)->SetItemText(item, 0, reinterpret_cast<LPCTSTR>(text.utf16()));
}
}  // namespace

namespace {
// The wait after a click on the selected label is over: the item must still be the one.
void startListLabelEdit(KWindow* k) {
  ListData* d = ldata(k);
  // An edit started after the wait would steal the focus if the user has moved on meanwhile.
  if (!d || !k->wnd || ::GetFocus() != toHandle(k)) return;
  const int item = d->clickItem;
  const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
  d->clickItem = -1;
  // During the wait the program or the keyboard may have moved the selection or removed rows.
  if (item >= 0 && item < static_cast<int>(d->model->rows.size()) && (d->model->rows[static_cast<size_t>(item)].state & both) == both)
    static_cast<CListCtrl*>(k->wnd)->EditLabel(item);
}
}  // namespace

CEdit* CListCtrl::EditLabel(int nItem) {
  LIST_DATA(nullptr);
  HWND self = m_hWnd;
  // An edit opened by the program makes a click still waiting pointless.
  cancelLabelClick(d->label);
  // An edit in progress ends keeping its text; -1 cancels it.
  if (d->label.edit) {
    endListLabelEdit(k, nItem < 0);
    if (!(d = ldata(fromHandle(self)))) return nullptr;
  }
  if (!(GetStyle() & LVS_EDITLABELS) || nItem < 0 || nItem >= static_cast<int>(m->rows.size())) return nullptr;
  setFocusTo(k, Qt::OtherFocusReason);
  // Has to come before the edit is made: scrolling ends an open edit through endLabelOnScroll, and
  // the label's rectangle is valid only after the list has moved.
  EnsureVisible(nItem, FALSE);
  CRect r;
  if (!fromHandle(self) || !GetItemRect(nItem, &r, LVIR_LABEL)) return nullptr;
  QString text = uq(m->rows[static_cast<size_t>(nItem)].texts[0]);
  // The edit needs room for its border, so it may be higher than the row and is centred on it: 22
  // pixels over a row of 16 start 3 pixels above it.
  int h = std::max<int>(r.Height(), lwidget(k)->fontMetrics().height() + 6);
  KWindow* e = makeLabelEdit(k, d->label, QRect(r.left, r.top + (r.Height() - h) / 2, std::max<int>(r.Width(), 40), h), text,
                             endListLabelEdit);
  if (!e) return nullptr;
  // Set before the begin notification, so that an edit ended from its handler knows its row.
  d->editItem = nItem;
  // A writable copy, so that the handler cannot reach the row's own string through pszText.
  std::u16string buf = m->rows[static_cast<size_t>(nItem)].texts[0];
  NMLVDISPINFO nm{};
  nm.hdr.code = LVN_BEGINLABELEDIT;
  nm.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  nm.item.iItem = nItem;
  nm.item.state = m->rows[static_cast<size_t>(nItem)].state;
  nm.item.stateMask = ~0u;
  nm.item.lParam = m->rows[static_cast<size_t>(nItem)].data;
  nm.item.pszText = buf.data();
  nm.item.cchTextMax = static_cast<int>(buf.size()) + 1;
  if (!offerLabelEdit(k, d->label, &nm.hdr)) {
    // If the handler opened another edit, editItem is that one's row and must stay.
    if ((d = ldata(fromHandle(self))) && !d->label.edit) d->editItem = -1;
    return nullptr;
  }
  // Asked again from the stored handle, because giving the edit the focus may already have ended
  // it; the result is null then.
  return GetEditControl();
}
CEdit* CListCtrl::GetEditControl() const {
  LIST_DATA_NOFLUSH(nullptr);
  return editOf(d->label);
}
int CListCtrl::GetStringWidth(LPCTSTR s) const {
  QWidget* w = GetQWidget();
  return w ? w->fontMetrics().horizontalAdvance(qs(s)) : 0;
}
BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // The base class goes first, and what it handles is not offered to DrawItem or MeasureItem.
  if (CWnd::OnChildNotify(message, wParam, lParam, pResult)) return TRUE;
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  if (message == WM_MEASUREITEM) {
    MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  return FALSE;
}

// ================================================================ CTreeCtrl
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

#define TREE_DATA(ret)                    \
  KWindow* k = fromHandle(GetSafeHwnd()); \
  TreeData* d = tdata(k);                 \
  if (!d) return ret;                     \
  TreeModel* m = d->model;                \
  (void)m

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"SysTreeView32", nullptr, style, rect, parent, id);
}
CImageList* CTreeCtrl::SetImageList(CImageList* l, int type) {
  TREE_DATA(nullptr);
  // As in the list, the model keeps only the pointer, and the image list must outlive its use
  // here.
  CImageList*& slot = type == TVSIL_STATE ? m->state : m->normal;
  CImageList* old = slot;
  slot = l;
  if (m->normal || m->state) twidget(k)->setIconSize(decorationSize(m->state, m->normal));
  twidget(k)->viewport()->update();
  return old;
}
CImageList* CTreeCtrl::GetImageList(UINT type) const {
  TREE_DATA(nullptr);
  return type == TVSIL_STATE ? m->state : m->normal;
}

HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT is) {
  TREE_DATA(nullptr);
  // Both TVI_ROOT and a null parent mean the top level.
  TvNode* parent = is->hParent == TVI_ROOT || !is->hParent ? &m->root : tnode(is->hParent);
  auto* n = new TvNode;
  const TVITEM& it = is->item;
  if ((it.mask & TVIF_TEXT) && it.pszText && it.pszText != LPSTR_TEXTCALLBACK) n->text = qs(it.pszText);
  if (it.mask & TVIF_IMAGE) n->image = it.iImage;
  // Without an image of its own for the selected state, an item keeps the normal one when
  // selected.
  n->selImage = (it.mask & TVIF_SELECTEDIMAGE) ? it.iSelectedImage : n->image;
  if (it.mask & TVIF_PARAM) n->data = it.lParam;
  // Selected and expanded are left out: the caret moves through treeSelect and items open through
  // Expand, which keep the view and the notifications in step.
  if (it.mask & TVIF_STATE) n->state = it.state & it.stateMask & ~(TVIS_SELECTED | TVIS_EXPANDED);
  if (it.mask & TVIF_CHILDREN) n->cChildren = it.cChildren;
  n->parent = parent;
  auto& sibs = parent->children;
  int at = static_cast<int>(sibs.size());
  HTREEITEM after = is->hInsertAfter;
  if (after == TVI_FIRST) {
    at = 0;
  } else if (after == TVI_SORT) {
    // By caption among the siblings, ignoring case as Windows' TVI_SORT does: before the first
    // one that sorts after it. Siblings in that order are searched by halves.
    auto later = [&](const TvNode* s) { return s->text.compare(n->text, Qt::CaseInsensitive) > 0; };
    if (parent->kidsSorted) {
      // partition_point finds the place by halving, after any equal captions: "B" among a, b, b, d
      // goes to position 3. A million siblings take about twenty comparisons and not a million.
      at = static_cast<int>(std::partition_point(sibs.begin(), sibs.end(), [&](const TvNode* s) { return !later(s); }) - sibs.begin());
    } else {
      at = 0;
      while (at < static_cast<int>(sibs.size()) && !later(sibs[static_cast<size_t>(at)])) ++at;
    }
  } else if (after && after != TVI_LAST) {
    TvNode* a = tnode(after);
    // An item of another parent cannot be a neighbour here, and the new item then goes to the end.
    if (a->parent == parent) at = TreeModel::rowOf(a) + 1;
  }
  // An item placed by position may break the caption order. Comparing it with its two neighbours
  // is enough, as the others were in order before; once the order is lost, sorted inserts search
  // one by one.
  if (after != TVI_SORT && parent->kidsSorted) {
    const size_t i = static_cast<size_t>(at);
    if ((i > 0 && sibs[i - 1]->text.compare(n->text, Qt::CaseInsensitive) > 0) ||
        (i < sibs.size() && n->text.compare(sibs[i]->text, Qt::CaseInsensitive) > 0))
      parent->kidsSorted = false;
  }
  // The row is known here, so the first lookup needs no search.
  n->rowHint = at;
  m->beginInsertRows(m->indexOf(parent), at, at);
  sibs.insert(sibs.begin() + at, n);
  m->endInsertRows();
  ++m->count;
  return thandle(n);
}
HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCTSTR text, int image, int selImage, UINT state, UINT stateMask, LPARAM lp,
                                HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCT is{};
  is.hParent = parent;
  is.hInsertAfter = after;
  is.item.mask = mask;
  is.item.pszText = const_cast<LPTSTR>(text);
  is.item.iImage = image;
  is.item.iSelectedImage = selImage;
  is.item.state = state;
  is.item.stateMask = stateMask;
  is.item.lParam = lp;
  return InsertItem(&is);
}
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, HTREEITEM parent, HTREEITEM after) {
  return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, int image, int selImage, HTREEITEM parent, HTREEITEM after) {
  return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selImage, 0, 0, 0, parent, after);
}

// True when n is top or lies below it. A null n gives false.
static bool contains(TvNode* top, TvNode* n) {
  for (; n; n = n->parent)
    if (n == top) return true;
  return false;
}

// Children are reported before their parent, while the whole branch still exists, so the handler
// can read each item it is told about.
static void notifyDeleted(KWindow* k, TvNode* n) {
  for (TvNode* c : n->children) notifyDeleted(k, c);
  treeNotify(k, TVN_DELETEITEM, 0, n, nullptr);
}

// Counts n together with everything below it.
static size_t countOf(TvNode* n) {
  size_t c = 1;
  for (TvNode* ch : n->children) c += countOf(ch);
  return c;
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM h) {
  TREE_DATA(FALSE);
  HWND hw = m_hWnd;
  if (h == TVI_ROOT || !h) return DeleteAllItems();
  TvNode* n = tnode(h);
  if (d->editing && contains(n, d->editing)) {
    endLabelEdit(k, true);
    // The end notification may have destroyed the tree.
    if (!fromHandle(hw)) return FALSE;
  }
  if (d->clicked && contains(n, d->clicked)) d->clicked = nullptr;
  // When the selected item goes, the selection moves on as in Windows (next sibling, else
  // previous, else parent), with the notifications.
  if (d->selected && contains(n, d->selected)) {
    TvNode* p = n->parent;
    int row = TreeModel::rowOf(n);
    TvNode* next = row + 1 < static_cast<int>(p->children.size()) ? p->children[static_cast<size_t>(row + 1)]
                   : row > 0 ? p->children[static_cast<size_t>(row - 1)]
                   : (p == &m->root ? nullptr : p);
    // TVC_UNKNOWN tells the parent that no key or click moved the caret.
    treeSelect(k, next, TVC_UNKNOWN);
    if (!fromHandle(hw)) return FALSE;
    // The parent may have refused the move. The item goes all the same, so the caret is taken off
    // it and the tree has none.
    if (d->selected && contains(n, d->selected)) {
      d->selected->state &= ~TVIS_SELECTED;
      d->selected = nullptr;
    }
  }
  notifyDeleted(k, n);
  if (!fromHandle(hw)) return FALSE;
  TvNode* p = n->parent;
  // The row is worked out anew, because the handlers may have added or removed siblings since.
  int row = TreeModel::rowOf(n);
  d->guard = true;
  m->beginRemoveRows(m->indexOf(p), row, row);
  p->children.erase(p->children.begin() + row);
  m->endRemoveRows();
  d->guard = false;
  // Counted before clear, which takes the descendants away.
  m->count -= countOf(n);
  TreeModel::clear(n);
  delete n;
  return TRUE;
}
BOOL CTreeCtrl::DeleteAllItems() {
  TREE_DATA(FALSE);
  HWND hw = m_hWnd;
  if (d->editing) {
    endLabelEdit(k, true);
    if (!fromHandle(hw)) return FALSE;
  }
  d->clicked = nullptr;
  // The parent is told that the caret goes. If it refuses, the caret is dropped nevertheless,
  // since its item is about to be deleted.
  if (d->selected) {
    treeSelect(k, nullptr, TVC_UNKNOWN);
    if (!fromHandle(hw)) return FALSE;
    d->selected = nullptr;
  }
  for (TvNode* c : m->root.children) notifyDeleted(k, c);
  if (!fromHandle(hw)) return FALSE;
  d->guard = true;
  m->beginResetModel();
  TreeModel::clear(&m->root);
  m->count = 0;
  m->endResetModel();
  d->guard = false;
  return TRUE;
}
UINT CTreeCtrl::GetCount() const {
  TREE_DATA(0);
  return static_cast<UINT>(m->count);
}
UINT CTreeCtrl::GetVisibleCount() const {
  TREE_DATA(0);
  TreeWidget* w = twidget(k);
  int rh = w->sizeHintForRow(0);
  return rh > 0 ? static_cast<UINT>(w->viewport()->height() / rh) : 0;
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM h, UINT code) const {
  TREE_DATA(nullptr);
  // Null and TVI_ROOT both give no node; the codes for a first child then mean the top level, and
  // those that need an item answer null.
  TvNode* n = h && h != TVI_ROOT ? tnode(h) : nullptr;
  TreeWidget* w = twidget(k);
  switch (code) {
    case TVGN_ROOT:
      return m->root.children.empty() ? nullptr : thandle(m->root.children.front());
    case TVGN_CHILD: {
      TvNode* p = n ? n : &m->root;
      return p->children.empty() ? nullptr : thandle(p->children.front());
    }
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
      if (!n) return nullptr;
      int row = TreeModel::rowOf(n) + (code == TVGN_NEXT ? 1 : -1);
      auto& s = n->parent->children;
      return row >= 0 && row < static_cast<int>(s.size()) ? thandle(s[static_cast<size_t>(row)]) : nullptr;
    }
    case TVGN_PARENT:
      // The root node is internal and is not handed out, so an item at the top has no parent.
      return n && n->parent != &m->root ? thandle(n->parent) : nullptr;
    case TVGN_CARET:
      return thandle(d->selected);
    case TVGN_DROPHILITE:
      return nullptr;
    case TVGN_FIRSTVISIBLE: {
      // The item just inside the viewport's corner; when that place is empty, the first item of
      // the tree is given.
      QModelIndex i = w->indexAt(QPoint(1, 1));
      if (!i.isValid()) return m->root.children.empty() ? nullptr : thandle(m->root.children.front());
      return thandle(m->node(i));
    }
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      if (!n) return nullptr;
      QModelIndex i = code == TVGN_NEXTVISIBLE ? w->indexBelow(m->indexOf(n)) : w->indexAbove(m->indexOf(n));
      return i.isValid() ? thandle(m->node(i)) : nullptr;
    }
    case TVGN_LASTVISIBLE: {
      // Goes down through the last child of each open item. The root counts as open, and an empty
      // tree gives null.
      TvNode* p = &m->root;
      while (!p->children.empty() && (p == &m->root || w->isExpanded(m->indexOf(p)))) p = p->children.back();
      return p == &m->root ? nullptr : thandle(p);
    }
    default:
      return nullptr;
  }
}
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM h) const {
  TREE_DATA(FALSE);
  TvNode* n = h && h != TVI_ROOT ? tnode(h) : &m->root;
  return !n->children.empty() || n->cChildren > 0;
}
BOOL CTreeCtrl::GetItem(TVITEM* it) const {
  TREE_DATA(FALSE);
  TvNode* n = tnode(it->hItem);
  if (!n) return FALSE;
  if ((it->mask & TVIF_TEXT) && it->pszText) copyText(n->text, it->pszText, it->cchTextMax);
  if (it->mask & TVIF_IMAGE) it->iImage = n->image;
  if (it->mask & TVIF_SELECTEDIMAGE) it->iSelectedImage = n->selImage;
  if (it->mask & TVIF_PARAM) it->lParam = n->data;
  // Asked through GetItemState, which knows whether the item is open. A mask of 0 is read as a
  // request for all 16 state bits.
  if (it->mask & TVIF_STATE) it->state = GetItemState(it->hItem, it->stateMask ? it->stateMask : 0xFFFF);
  // Real children count before what the program announced in cChildren.
  if (it->mask & TVIF_CHILDREN) it->cChildren = n->children.empty() ? n->cChildren : 1;
  return TRUE;
}
BOOL CTreeCtrl::SetItem(TVITEM* it) {
  TREE_DATA(FALSE);
  TvNode* n = tnode(it->hItem);
  if (!n) return FALSE;
  if (it->mask & TVIF_TEXT) {
    n->text = qs(it->pszText);
    if (n->parent) n->parent->kidsSorted = false;   // a new caption may leave the order
  }
  if (it->mask & TVIF_IMAGE) n->image = it->iImage;
  if (it->mask & TVIF_SELECTEDIMAGE) n->selImage = it->iSelectedImage;
  if (it->mask & TVIF_PARAM) n->data = it->lParam;
  if (it->mask & TVIF_CHILDREN) n->cChildren = it->cChildren;
  m->changed(n);
  // Done last, as it may move the caret and send notifications.
  if (it->mask & TVIF_STATE) SetItemState(it->hItem, it->state, it->stateMask);
  return TRUE;
}
BOOL CTreeCtrl::SetItem(HTREEITEM h, UINT mask, LPCTSTR text, int image, int selImage, UINT state, UINT stateMask, LPARAM lp) {
  TVITEM it{};
  it.hItem = h;
  it.mask = mask;
  it.pszText = const_cast<LPTSTR>(text);
  it.iImage = image;
  it.iSelectedImage = selImage;
  it.state = state;
  it.stateMask = stateMask;
  it.lParam = lp;
  return SetItem(&it);
}
CString CTreeCtrl::GetItemText(HTREEITEM h) const {
  TREE_DATA(CString());
  return tnode(h) ? cs(tnode(h)->text) : CString();
}
BOOL CTreeCtrl::SetItemText(HTREEITEM h, LPCTSTR text) {
  TREE_DATA(FALSE);
  if (!tnode(h)) return FALSE;
  tnode(h)->text = qs(text);
  // The new caption may stand out of order among its siblings.
  if (tnode(h)->parent) tnode(h)->parent->kidsSorted = false;
  m->changed(tnode(h));
  return TRUE;
}
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM h) const {
  TREE_DATA(0);
  return tnode(h) ? static_cast<DWORD_PTR>(tnode(h)->data) : 0;
}
BOOL CTreeCtrl::SetItemData(HTREEITEM h, DWORD_PTR v) {
  TREE_DATA(FALSE);
  if (!tnode(h)) return FALSE;
  tnode(h)->data = static_cast<LPARAM>(v);
  return TRUE;
}
BOOL CTreeCtrl::GetItemImage(HTREEITEM h, int& img, int& sel) const {
  TREE_DATA(FALSE);
  if (!tnode(h)) return FALSE;
  img = tnode(h)->image;
  sel = tnode(h)->selImage;
  return TRUE;
}
BOOL CTreeCtrl::SetItemImage(HTREEITEM h, int img, int sel) {
  TREE_DATA(FALSE);
  if (!tnode(h)) return FALSE;
  tnode(h)->image = img;
  tnode(h)->selImage = sel;
  m->changed(tnode(h));
  return TRUE;
}
UINT CTreeCtrl::GetItemState(HTREEITEM h, UINT mask) const {
  TREE_DATA(0);
  TvNode* n = tnode(h);
  if (!n) return 0;
  // The view decides whether the item is open, so the stored bit is masked out and set from there.
  UINT s = n->state & ~TVIS_EXPANDED;
  if (twidget(k)->isExpanded(m->indexOf(n))) s |= TVIS_EXPANDED;
  return s & mask;
}
BOOL CTreeCtrl::SetItemState(HTREEITEM h, UINT state, UINT mask) {
  TREE_DATA(FALSE);
  TvNode* n = tnode(h);
  if (!n) return FALSE;
  if (mask & TVIS_SELECTED) {
    // Goes through the caret's normal path, so the parent is notified and may refuse. Clearing the
    // bit matters only for the item that has the caret.
    if (state & TVIS_SELECTED) SelectItem(h);
    else if (d->selected == n) SelectItem(nullptr);
  }
  if (mask & TVIS_EXPANDED) {
    // Opening or closing an item through its state sends no expand notifications.
    d->guard = true;
    if (state & TVIS_EXPANDED) twidget(k)->expand(m->indexOf(n));
    else twidget(k)->collapse(m->indexOf(n));
    d->guard = false;
  }
  UINT keep = TVIS_SELECTED | TVIS_EXPANDED;
  // Only the other bits are written here. Selected and expanded stay as the steps above left them,
  // so a refused selection does not mark the item.
  n->state = (n->state & (keep | ~mask)) | (state & mask & ~keep);
  m->changed(n);
  return TRUE;
}
// As in the list, state image 2 is checked. An item without a state image wraps round in the
// subtraction and reads as unchecked.
BOOL CTreeCtrl::GetCheck(HTREEITEM h) const { return ((GetItemState(h, TVIS_STATEIMAGEMASK) >> 12) - 1) == 1; }
BOOL CTreeCtrl::SetCheck(HTREEITEM h, BOOL f) { return SetItemState(h, INDEXTOSTATEIMAGEMASK(f ? 2 : 1), TVIS_STATEIMAGEMASK); }

BOOL CTreeCtrl::SelectItem(HTREEITEM h) { return Select(h, TVGN_CARET); }
BOOL CTreeCtrl::Select(HTREEITEM h, UINT code) {
  TREE_DATA(FALSE);
  if (code == TVGN_FIRSTVISIBLE) return SelectSetFirstVisible(h);
  if (code != TVGN_CARET) return TRUE;
  TvNode* n = h && h != TVI_ROOT ? tnode(h) : nullptr;
  if (n) {
    // Selecting makes the item visible.
    d->guard = true;
    // All items above n are opened up to the root, silently because of the guard. The caret is
    // moved only after that, so that treeSelect can scroll to it.
    for (TvNode* p = n->parent; p && p != &m->root; p = p->parent) twidget(k)->expand(m->indexOf(p));
    d->guard = false;
  }
  return treeSelect(k, n, TVC_UNKNOWN);
}
BOOL CTreeCtrl::SelectDropTarget(HTREEITEM) { return TRUE; }
BOOL CTreeCtrl::SelectSetFirstVisible(HTREEITEM h) {
  TREE_DATA(FALSE);
  if (!tnode(h)) return FALSE;
  twidget(k)->scrollTo(m->indexOf(tnode(h)), QAbstractItemView::PositionAtTop);
  return TRUE;
}
BOOL CTreeCtrl::Expand(HTREEITEM h, UINT code) {
  TREE_DATA(FALSE);
  TvNode* n = tnode(h);
  if (!n) return FALSE;
  TreeWidget* w = twidget(k);
  QModelIndex i = m->indexOf(n);
  bool isOpen = w->isExpanded(i);
  // The action sits in the two lowest bits; flags such as TVE_COLLAPSERESET lie above them.
  UINT action = code & 3;
  bool open = action == TVE_EXPAND || (action == TVE_TOGGLE && !isOpen);
  // The parent is told what really happens, expand or collapse, and never toggle.
  if (action == TVE_TOGGLE) action = open ? TVE_EXPAND : TVE_COLLAPSE;
  // An item already in the wanted state counts as success, with no notification.
  if (open == isOpen) return TRUE;
  // As in Windows, a programmatic expand notifies only until the item was expanded once.
  bool notify = !(n->state & TVIS_EXPANDEDONCE);
  HWND hw = m_hWnd;
  if (notify && treeNotify(k, TVN_ITEMEXPANDING, action, nullptr, n)) return FALSE;
  if (!fromHandle(hw)) return FALSE;
  // The view's own signals would otherwise send the notifications a second time through the
  // handler set up in attach.
  d->guard = true;
  if (open) w->expand(i);
  else w->collapse(i);
  d->guard = false;
  if (open) n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  else n->state &= ~TVIS_EXPANDED;
  if (code & TVE_COLLAPSERESET) {
    // The item is to look as if it had never been open: the next Expand notifies again, and the
    // program can fill in the children anew.
    n->state &= ~TVIS_EXPANDEDONCE;
    // DeleteItem removes each child from n->children, so the loop runs over a copy.
    for (TvNode* c : std::vector<TvNode*>(n->children)) DeleteItem(thandle(c));
  }
  if (notify && fromHandle(hw)) treeNotify(k, TVN_ITEMEXPANDED, action, nullptr, n);
  return TRUE;
}
BOOL CTreeCtrl::EnsureVisible(HTREEITEM h) {
  TREE_DATA(FALSE);
  TvNode* n = tnode(h);
  if (!n) return FALSE;
  d->guard = true;
  // Opens what lies above the item without notifying; the caret stays where it is.
  for (TvNode* p = n->parent; p && p != &m->root; p = p->parent) twidget(k)->expand(m->indexOf(p));
  d->guard = false;
  twidget(k)->scrollTo(m->indexOf(n));
  return TRUE;
}
BOOL CTreeCtrl::SortChildren(HTREEITEM h) {
  TREE_DATA(FALSE);
  TvNode* p = h && h != TVI_ROOT ? tnode(h) : &m->root;
  emit m->layoutAboutToBeChanged();
  // Sorts the direct children only, ignoring case, and leaves equal captions in their order.
  std::stable_sort(p->children.begin(), p->children.end(),
                   [](TvNode* a, TvNode* b) { return a->text.compare(b->text, Qt::CaseInsensitive) < 0; });
  // All rows have changed, so the hints are set right before Qt asks for them in layoutChanged.
  for (size_t i = 0; i < p->children.size(); ++i) p->children[i]->rowHint = static_cast<int>(i);
  emit m->layoutChanged();
  return TRUE;
}
BOOL CTreeCtrl::SortChildrenCB(LPTVSORTCB s) {
  TREE_DATA(FALSE);
  TvNode* p = s->hParent && s->hParent != TVI_ROOT ? tnode(s->hParent) : &m->root;
  emit m->layoutAboutToBeChanged();
  std::stable_sort(p->children.begin(), p->children.end(),
                   [s](TvNode* a, TvNode* b) { return s->lpfnCompare(a->data, b->data, s->lParam) < 0; });
  for (size_t i = 0; i < p->children.size(); ++i) p->children[i]->rowHint = static_cast<int>(i);
  emit m->layoutChanged();
  return TRUE;
}
HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* flags) const {
  TVHITTESTINFO info{};
  info.pt = pt;
  HTREEITEM h = HitTest(&info);
  if (flags) *flags = info.flags;
  return h;
}
HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* info) const {
  TREE_DATA(nullptr);
  TreeWidget* w = twidget(k);
  QPoint vp = w->viewport()->mapFrom(w, QPoint(info->pt.x, info->pt.y));
  info->hItem = nullptr;
  info->flags = TVHT_NOWHERE;
  // Tested in the viewport's coordinates: points above or below it hit no item.
  if (vp.y() < 0) {
    info->flags = TVHT_ABOVE;
    return nullptr;
  }
  if (vp.y() >= w->viewport()->height()) {
    info->flags = TVHT_BELOW;
    return nullptr;
  }
  QModelIndex i = w->indexAt(vp);
  if (!i.isValid()) return nullptr;
  TvNode* n = m->node(i);
  info->hItem = thandle(n);
  QRect r = w->visualRect(i);
  // The icon takes its list's width and a gap of 3, the text its own width and 6. For an item at
  // 20 with a 16 pixel icon and a 40 pixel text, the indent ends at 20, the icon at 39 and the
  // label at 85; the rest is to the right of the item.
  int iconW = m->normal && m->normal->m_hImageList ? ild(m->normal->m_hImageList)->cx + 3 : 0;
  int textW = w->fontMetrics().horizontalAdvance(n->text) + 6;
  if (vp.x() < r.left()) info->flags = TVHT_ONITEMINDENT;
  else if (vp.x() < r.left() + iconW) info->flags = TVHT_ONITEMICON;
  else if (vp.x() < r.left() + iconW + textW) info->flags = TVHT_ONITEMLABEL;
  else info->flags = TVHT_ONITEMRIGHT;
  return info->hItem;
}
BOOL CTreeCtrl::GetItemRect(HTREEITEM h, LPRECT r, BOOL textOnly) const {
  TREE_DATA(FALSE);
  TvNode* n = tnode(h);
  if (!n) return FALSE;
  TreeWidget* w = twidget(k);
  QRect vr = w->visualRect(m->indexOf(n));
  // An item under a closed parent has no rectangle, and the answer is FALSE.
  if (!vr.isValid()) return FALSE;
  vr.translate(w->viewport()->pos());
  if (textOnly) {
    int iconW = m->normal && m->normal->m_hImageList ? ild(m->normal->m_hImageList)->cx + 3 : 0;
    // The same sums as in HitTest, so the rectangle given here is the area that counts as the
    // label there. EditLabel places its edit by it.
    vr = QRect(vr.left() + iconW, vr.top(), w->fontMetrics().horizontalAdvance(n->text) + 6, vr.height());
  } else {
    vr.setLeft(w->viewport()->pos().x());
    vr.setRight(w->viewport()->pos().x() + w->viewport()->width() - 1);
  }
  *r = CRect(vr.left(), vr.top(), vr.right() + 1, vr.bottom() + 1);
  return TRUE;
}
UINT CTreeCtrl::GetIndent() const {
  TREE_DATA(0);
  return static_cast<UINT>(twidget(k)->indentation());
}
void CTreeCtrl::SetIndent(UINT n) {
  KWindow* k = fromHandle(GetSafeHwnd());
  if (TreeWidget* w = twidget(k)) w->setIndentation(static_cast<int>(n));
}
SHORT CTreeCtrl::GetItemHeight() const {
  TREE_DATA(0);
  int h = twidget(k)->sizeHintForRow(0);
  // In an empty tree the height is estimated from the font.
  return static_cast<SHORT>(h > 0 ? h : twidget(k)->fontMetrics().height() + 2);
}
COLORREF CTreeCtrl::SetBkColor(COLORREF c) {
  KWindow* k = fromHandle(GetSafeHwnd());
  COLORREF old = paletteColor(k, QPalette::Base);
  setPaletteColor(k, QPalette::Base, c);
  return old;
}
COLORREF CTreeCtrl::SetTextColor(COLORREF c) {
  KWindow* k = fromHandle(GetSafeHwnd());
  COLORREF old = paletteColor(k, QPalette::Text);
  setPaletteColor(k, QPalette::Text, c);
  return old;
}

// Label editing: TVN_BEGINLABELEDIT may refuse; TVN_ENDLABELEDIT gets the text (null when
// cancelled) and the item keeps it when the parent says TRUE.
namespace {
void endLabelEdit(KWindow* k, bool cancel) {
  TreeData* d = tdata(k);
  if (!d || !d->editing) return;
  // Kept in a local, as the notification's handler may start to edit another item.
  TvNode* n = d->editing;
  QString text;
  bool keep = closeLabelEdit(k, d->label, cancel, &text, [&](LPTSTR s, int len) {
    NMTVDISPINFO nm{};
    nm.hdr.code = TVN_ENDLABELEDIT;
    fillItem(nm.item, n);
    // Narrows what fillItem announced to the fields that count when an edit ends.
    nm.item.mask = TVIF_TEXT | TVIF_HANDLE | TVIF_PARAM;
    nm.item.pszText = s;
    nm.item.cchTextMax = len;
    return sendNotify(k, &nm.hdr) != 0;
  });
  // The tree has gone, or a new edit is open and editing already names its item.
  if (!(d = tdata(k)) || d->label.edit) return;
  d->editing = nullptr;
  if (keep) {
    n->text = text;
    if (n->parent) n->parent->kidsSorted = false;
    d->model->changed(n);
  }
}
}  // namespace

namespace {
void startTreeLabelEdit(KWindow* k) {
  TreeData* d = tdata(k);
  if (!d || !k->wnd || ::GetFocus() != toHandle(k)) return;
  TvNode* n = d->clicked;
  d->clicked = nullptr;
  // The clicked item must still have the caret after the wait.
  if (n && n == d->selected) static_cast<CTreeCtrl*>(k->wnd)->EditLabel(thandle(n));
}
}  // namespace

CEdit* CTreeCtrl::EditLabel(HTREEITEM h) {
  TREE_DATA(nullptr);
  HWND self = m_hWnd;
  TvNode* n = tnode(h);
  cancelLabelClick(d->label);
  if (d->label.edit) {
    // Unlike the list's EditLabel, which cancels on -1, this keeps the text of an edit in
    // progress.
    endLabelEdit(k, false);
    if (!(d = tdata(fromHandle(self)))) return nullptr;
  }
  if (!n) return nullptr;
  // Windows selects the item and gives the tree the focus first.
  SelectItem(h);
  // Selecting notifies the parent, which may destroy the tree; so may the change of focus below.
  if (!fromHandle(self)) return nullptr;
  setFocusTo(k, Qt::OtherFocusReason);
  CRect r;
  if (!fromHandle(self) || !GetItemRect(h, &r, TRUE)) return nullptr;
  // 40 pixels more than the label, and at least 60, leave room to type a longer text.
  KWindow* e = makeLabelEdit(k, d->label, QRect(r.left, r.top, std::max<int>(r.Width() + 40, 60), r.Height()), n->text,
                             endLabelEdit);
  if (!e) return nullptr;
  // Set before the begin notification, because ending the edit from its handler does nothing while
  // editing is null.
  d->editing = n;
  NMTVDISPINFO nm{};
  nm.hdr.code = TVN_BEGINLABELEDIT;
  fillItem(nm.item, n);
  std::u16string buf(reinterpret_cast<const char16_t*>(n->text.utf16()), static_cast<size_t>(n->text.size()));
  nm.item.mask |= TVIF_TEXT;
  nm.item.pszText = buf.data();
  nm.item.cchTextMax = static_cast<int>(buf.size()) + 1;
  if (!offerLabelEdit(k, d->label, &nm.hdr)) {
    // Left alone when the handler has opened another edit, whose item it then names.
    if ((d = tdata(fromHandle(self))) && !d->label.edit) d->editing = nullptr;
    return nullptr;
  }
  return GetEditControl();
}
CEdit* CTreeCtrl::GetEditControl() const {
  TREE_DATA(nullptr);
  return editOf(d->label);
}
BOOL CTreeCtrl::EndEditLabelNow(BOOL cancel) {
  KWindow* k = fromHandle(GetSafeHwnd());
  endLabelEdit(k, cancel);
  return TRUE;
}

// ================================================================ tab, spin, progress, rich edit
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"SysTabControl32", nullptr, style, rect, parent, id);
}
// These calls are sent as messages and answered by TabNative, so they and a program's own TCM_
// messages act on the same state.
LONG CTabCtrl::InsertItem(int i, TCITEM* it) { return static_cast<LONG>(SendMessage(TCM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(it))); }
LONG CTabCtrl::InsertItem(int i, LPCTSTR text) {
  TCITEM it{};
  it.mask = TCIF_TEXT;
  it.pszText = const_cast<LPTSTR>(text);
  return InsertItem(i, &it);
}
BOOL CTabCtrl::DeleteItem(int i) { return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(i))); }
BOOL CTabCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS)); }
int CTabCtrl::GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
BOOL CTabCtrl::GetItem(int i, TCITEM* it) const { return static_cast<BOOL>(SendMessage(TCM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(it))); }
BOOL CTabCtrl::SetItem(int i, TCITEM* it) { return static_cast<BOOL>(SendMessage(TCM_SETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(it))); }
int CTabCtrl::GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
int CTabCtrl::SetCurSel(int i) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(i))); }
BOOL CTabCtrl::GetItemRect(int i, LPRECT r) const { return static_cast<BOOL>(SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(r))); }
void CTabCtrl::AdjustRect(BOOL larger, LPRECT r) { SendMessage(TCM_ADJUSTRECT, larger, reinterpret_cast<LPARAM>(r)); }
CImageList* CTabCtrl::SetImageList(CImageList*) { return nullptr; }
int CTabCtrl::HitTest(POINT pt) const { return static_cast<int>(SendMessage(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&pt))); }

IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"msctls_updown32", nullptr, style, rect, parent, id);
}
// UDM_SETRANGE wants the upper limit in the low word, the opposite of PBM_SETRANGE below.
void CSpinButtonCtrl::SetRange(short lo, short hi) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(hi, lo)); }
void CSpinButtonCtrl::SetRange32(int lo, int hi) { SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lo), hi); }
void CSpinButtonCtrl::GetRange32(int& lo, int& hi) const {
  SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
}
// The position passes through 16 bits and is read back with its sign, so it must lie between
// -32768 and 32767; SetPos32 has no such limit.
int CSpinButtonCtrl::SetPos(int p) { return static_cast<int>(SendMessage(UDM_SETPOS, 0, MAKELPARAM(p, 0))); }
int CSpinButtonCtrl::GetPos() const { return static_cast<int>(SendMessage(UDM_GETPOS)); }
int CSpinButtonCtrl::SetPos32(int p) { return static_cast<int>(SendMessage(UDM_SETPOS32, 0, p)); }
int CSpinButtonCtrl::GetPos32(LPBOOL err) const { return static_cast<int>(SendMessage(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(err))); }
// Returns the former buddy, and a null b leaves the control without one. SpinNative keeps the
// handle only.
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* b) {
  return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(b ? b->GetSafeHwnd() : nullptr))));
}
CWnd* CSpinButtonCtrl::GetBuddy() const { return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY))); }
int CSpinButtonCtrl::SetBase(int b) { return static_cast<int>(SendMessage(UDM_SETBASE, static_cast<WPARAM>(b))); }

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"msctls_progress32", nullptr, style, rect, parent, id);
}
void CProgressCtrl::SetRange(short lo, short hi) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lo, hi)); }
void CProgressCtrl::SetRange32(int lo, int hi) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lo), hi); }
void CProgressCtrl::GetRange(int& lo, int& hi) const {
  // TRUE asks for the lower limit and FALSE for the upper one, each as a full int.
  lo = static_cast<int>(SendMessage(PBM_GETRANGE, TRUE));
  hi = static_cast<int>(SendMessage(PBM_GETRANGE, FALSE));
}
int CProgressCtrl::GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
int CProgressCtrl::SetPos(int p) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(p))); }
int CProgressCtrl::OffsetPos(int p) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(static_cast<INT_PTR>(p)))); }
int CProgressCtrl::SetStep(int s) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(s))); }
int CProgressCtrl::StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
COLORREF CProgressCtrl::SetBarColor(COLORREF c) { return static_cast<COLORREF>(SendMessage(PBM_SETBARCOLOR, 0, c)); }

IMPLEMENT_DYNAMIC(CRichEditCtrl, CEdit)
BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // ES_MULTILINE is added whatever style the caller passes.
  return CWnd::Create(u"RICHEDIT20W", nullptr, style | ES_MULTILINE, rect, parent, id);
}
void CRichEditCtrl::SetBackgroundColor(BOOL sys, COLORREF c) {
  QWidget* w = GetQWidget();
  if (!w) return;
  QPalette p = w->palette();
  // With sys set, the colour c is ignored and the application's own background comes back.
  p.setColor(QPalette::Base, sys ? QApplication::palette().color(QPalette::Base) : qcolor(c));
  w->setPalette(p);
}
