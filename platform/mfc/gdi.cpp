// GDI over QPainter: handles of pens, brushes, fonts, bitmaps, regions and icons, and the DCs.
#include <QtWidgets>
#include <mutex>
#include <unordered_set>

#include "platform/mfc/afxgdiext.h"
#include "platform/mfc/afximpl.h"
#include "platform/mfc/afxscreen.h"

using namespace afx;

// ================================================================ GDI objects
namespace {
// Guards the set below and is not recursive. gdi() and newGdi() take it themselves, so code that
// holds it must not call either; deleteGdi() does its lookup before it locks.
std::mutex g_gdiLock;
// A handle is simply the address of a GdiData. Membership in this set is what tells a live handle
// from a stale one, so an object that is not entered here counts as dead for gdi().
std::unordered_set<GdiData*>& liveGdi() {
  static std::unordered_set<GdiData*> s;
  return s;
}

// Builds a stock object on the first request for its index and hands out the same pointer from
// then on. An index outside 0 to 19 gives null.
GdiData* stockObject(int i) {
  static GdiData* stock[20] = {};
  if (i < 0 || i >= 20) return nullptr;
  if (!stock[i]) {
    auto* d = new GdiData;
    // The mark makes both DeleteObject functions and deleteGdi() refuse the object, and keeps
    // CGdiObject::Attach from recording an owner for it.
    d->stock = true;
    switch (i) {
      case WHITE_BRUSH: d->type = GdiData::Brush; d->brush = QBrush(Qt::white); break;
      case LTGRAY_BRUSH: d->type = GdiData::Brush; d->brush = QBrush(QColor(192, 192, 192)); break;
      case GRAY_BRUSH: d->type = GdiData::Brush; d->brush = QBrush(QColor(128, 128, 128)); break;
      case DKGRAY_BRUSH: d->type = GdiData::Brush; d->brush = QBrush(QColor(64, 64, 64)); break;
      case BLACK_BRUSH: d->type = GdiData::Brush; d->brush = QBrush(Qt::black); break;
      // The flag is kept beside the Qt brush because FillRect, DcState::apply and
      // CGdiObject::GetObject test the flag, not the brush style.
      case NULL_BRUSH: d->type = GdiData::Brush; d->nullBrush = true; d->brush = QBrush(Qt::NoBrush); break;
      // A QPen of width 0 is cosmetic: it stays one device pixel wide whatever scale the DC's
      // mapping mode sets.
      case WHITE_PEN: d->type = GdiData::Pen; d->pen = QPen(Qt::white, 0); break;
      case BLACK_PEN: d->type = GdiData::Pen; d->pen = QPen(Qt::black, 0); break;
      case NULL_PEN: d->type = GdiData::Pen; d->nullPen = true; d->pen = QPen(Qt::NoPen); break;
      case ANSI_VAR_FONT:
      case SYSTEM_FONT:
      case DEFAULT_GUI_FONT: d->type = GdiData::Font; d->font = QApplication::font(); break;
      // Other indices within range become a white brush, so a caller gets null only for an index
      // out of range.
      default: d->type = GdiData::Brush; d->brush = QBrush(Qt::white); break;
    }
    std::lock_guard<std::mutex> g(g_gdiLock);
    liveGdi().insert(d);
    stock[i] = d;
  }
  return stock[i];
}
}  // namespace

// Counts the whole live set, so stock objects, cached system colour brushes and shared icons are
// included along with what the program created. The process handle is ignored, and any flag but
// GR_GDIOBJECTS gives 0.
DWORD GetGuiResources(HANDLE, DWORD flags) {
  if (flags != GR_GDIOBJECTS) return 0;
  std::lock_guard<std::mutex> g(g_gdiLock);
  return static_cast<DWORD>(liveGdi().size());
}

namespace afx {
// Turns a handle into its object by looking the address up before anything reads through it, so a
// null or deleted handle gives null. The lock is gone on return: the pointer is good only until
// the object is deleted.
GdiData* gdi(HGDIOBJ h) {
  if (!h) return nullptr;
  auto* d = static_cast<GdiData*>(h);
  std::lock_guard<std::mutex> g(g_gdiLock);
  return liveGdi().count(d) ? d : nullptr;
}
// Enters a finished object into the live set and returns its address as the handle. Fill in the
// type and payload first, since other threads can find it from here on.
HGDIOBJ newGdi(GdiData* d) {
  std::lock_guard<std::mutex> g(g_gdiLock);
  liveGdi().insert(d);
  return d;
}
// Frees an object that is live and not stock, and ignores other handles. It does not touch
// d->owner; callers clear the owner's side before they get here.
void deleteGdi(HGDIOBJ h) {
  GdiData* d = gdi(h);
  if (!d || d->stock) return;
  {
    std::lock_guard<std::mutex> g(g_gdiLock);
    // Leaving the set comes before the delete, so a lookup cannot return an object that is already
    // being torn down.
    liveGdi().erase(d);
  }
  if (d->temp) {
    // The wrapper's destructor calls CGdiObject::DeleteObject, which returns at its first test
    // once the handle is null. Without this it would start a second deletion for the same handle.
    d->temp->m_hObject = nullptr;
    delete d->temp;
  }
  delete d;
}
// The type is not checked: a live handle gives whatever pixmap it holds, and a dead one a null
// QPixmap.
QPixmap iconPixmap(HICON h) {
  GdiData* d = gdi(reinterpret_cast<HGDIOBJ>(h));
  return d ? d->pixmap : QPixmap();
}
// Makes a fresh handle per call, which the receiver has to delete; AfxCreateSharedIconFromPixmap
// is the variant that cannot be deleted.
HICON iconFromPixmap(const QPixmap& p) {
  auto* d = new GdiData;
  d->type = GdiData::Icon;
  d->pixmap = p;
  return reinterpret_cast<HICON>(newGdi(d));
}
// A null, stale or non-font handle falls back to the application font, so the result can be used
// without a test.
QFont fontOf(HFONT h) {
  GdiData* d = gdi(reinterpret_cast<HGDIOBJ>(h));
  return d && d->type == GdiData::Font ? d->font : QApplication::font();
}
HFONT defaultGuiFont() { return reinterpret_cast<HFONT>(stockObject(DEFAULT_GUI_FONT)); }
}  // namespace afx

HGDIOBJ GetStockObject(int i) { return stockObject(i); }
HICON AfxCreateIconFromPixmap(const QPixmap& p) { return iconFromPixmap(p); }
HICON AfxCreateSharedIconFromPixmap(const QPixmap& p) {
  HICON h = iconFromPixmap(p);
  // Set after creation, this makes DestroyIcon return FALSE and leave the icon alone. LoadIcon
  // relies on it, as its cache gives one handle to many callers. The handle was made a line
  // earlier, so no lookup is needed.
  static_cast<GdiData*>(reinterpret_cast<HGDIOBJ>(h))->stock = true;
  return h;
}
QPixmap AfxPixmapFromIcon(HICON h) { return iconPixmap(h); }
// Deletes by handle. If a CGdiObject owns the handle, its m_hObject is cleared first, so that its
// destructor does not act on an object that is gone. Unknown and stock handles return FALSE.
BOOL DeleteObject(HGDIOBJ h) {
  GdiData* d = gdi(h);
  if (!d || d->stock) return FALSE;
  if (d->owner) d->owner->m_hObject = nullptr;
  deleteGdi(h);
  return TRUE;
}
// Keeps one brush per colour index, shared by callers and marked as stock so that DeleteObject
// refuses it. The colour is read on the first request for an index and stays with the brush after
// that.
HBRUSH GetSysColorBrush(int i) {
  // Never destroyed: the brushes are the process's, and stay reachable until its end.
  static auto& cache = *new std::map<int, GdiData*>;
  static std::mutex lock;
  std::lock_guard<std::mutex> g(lock);
  // operator[] adds a null entry for a new index, so the reference serves both as the lookup and
  // as the slot to fill. References into a std::map stay good when other entries are added.
  GdiData*& d = cache[i];
  if (!d) {
    d = new GdiData;
    d->type = GdiData::Brush;
    d->stock = true;
    d->brush = QBrush(qcolor(GetSysColor(i)));
    newGdi(d);
  }
  return reinterpret_cast<HBRUSH>(d);
}

static HGDIOBJ makeBrush(const QBrush& b) {
  auto* d = new GdiData;
  d->type = GdiData::Brush;
  d->brush = b;
  return newGdi(d);
}
// Styles without a case, PS_SOLID among them, become solid lines.
static Qt::PenStyle penStyle(int s) {
  switch (s) {
    case PS_DASH: return Qt::DashLine;
    case PS_DOT: return Qt::DotLine;
    case PS_DASHDOT: return Qt::DashDotLine;
    case PS_DASHDOTDOT: return Qt::DashDotDotLine;
    case PS_NULL: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}
HBRUSH CreateSolidBrush(COLORREF c) { return reinterpret_cast<HBRUSH>(makeBrush(QBrush(qcolor(c)))); }
// Widths up to 1 turn into Qt's cosmetic width 0, which stays one pixel under scaling; a width of
// 5 stays 5 logical units and grows with the mapping. The nullPen flag is set as well because
// apply() and GetObject look at that.
HPEN CreatePen(int style, int width, COLORREF c) {
  auto* d = new GdiData;
  d->type = GdiData::Pen;
  d->pen = QPen(qcolor(c), width <= 1 ? 0 : width, penStyle(style), Qt::FlatCap, Qt::MiterJoin);
  d->nullPen = style == PS_NULL;
  return reinterpret_cast<HPEN>(newGdi(d));
}
// Starts from the application font and overrides what the LOGFONT gives. The sign of lfHeight is
// dropped, so 13 and -13 both ask for 13 pixels, while 0 leaves the size to the fallback font.
static QFont fontFromLogFont(const LOGFONT& lf) {
  QFont f = QApplication::font();
  QString face = QString::fromUtf16(lf.lfFaceName);
  // Kept at 1 or more because Qt rejects a pixel size of 0. For height 0 the value goes unused:
  // both branches test lfHeight before they take it.
  const int pixels = std::max(1, std::abs(static_cast<int>(lf.lfHeight)));
  if (isWindowsDialogFace(face)) {
    f = lf.lfHeight != 0 ? dialogFaceFont(face, pixels) : dialogFont(lf.lfFaceName, 8);
  } else {
    if (!face.isEmpty()) f.setFamily(face);
    if (lf.lfHeight != 0) f.setPixelSize(pixels);
  }
  // Weights from 700 are bold, 600 to 699 demi-bold, 1 to 300 light, and the rest normal. The test
  // for more than 0 matters: 0 means no preference and would otherwise count as light.
  f.setWeight(lf.lfWeight >= FW_BOLD ? QFont::Bold : lf.lfWeight >= FW_SEMIBOLD ? QFont::DemiBold
              : lf.lfWeight > 0 && lf.lfWeight <= FW_LIGHT ? QFont::Light : QFont::Normal);
  f.setItalic(lf.lfItalic);
  f.setUnderline(lf.lfUnderline);
  f.setStrikeOut(lf.lfStrikeOut);
  // The low two bits hold the pitch and the high four the family, hence the two masks. The hint
  // guides Qt's choice of a substitute when the named face is not there.
  if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN) f.setStyleHint(QFont::Monospace);
  return f;
}
// Keeps the caller's LOGFONT beside the QFont, so that GetLogFont can return what was asked for,
// including fields the QFont does not carry. lf is read without a test and must not be null.
HFONT CreateFontIndirect(const LOGFONT* lf) {
  auto* d = new GdiData;
  d->type = GdiData::Font;
  d->lf = *lf;
  d->font = fontFromLogFont(*lf);
  return reinterpret_cast<HFONT>(newGdi(d));
}
// Takes numeric resource names only; a string name gives null. Unlike LoadIcon, each successful
// call makes a new object that the caller must delete.
HBITMAP LoadBitmap(HINSTANCE, LPCTSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  QPixmap p = findBitmap(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
  if (p.isNull()) return nullptr;
  auto* d = new GdiData;
  d->type = GdiData::Bitmap;
  d->pixmap = p;
  return reinterpret_cast<HBITMAP>(newGdi(d));
}
// Looks in the cache first, then in the program's icons, and last in the style's message box
// icons. The returned handle is shared, so DestroyIcon on it returns FALSE.
HICON LoadIcon(HINSTANCE, LPCTSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
  // Icons from resources are shared, as LoadIcon's are.
  static auto& cache = *new std::map<UINT, HICON>;
  static std::mutex lock;
  std::lock_guard<std::mutex> g(lock);
  auto it = cache.find(id);
  if (it != cache.end()) return it->second;
  // Asked before the style, so a program icon with one of the system's ids wins.
  QPixmap p = findIcon(id);
  // The system's message icons come from the style.
  if (p.isNull() && id >= 32513 && id <= 32516 && QApplication::style()) {
    const QStyle::StandardPixmap kinds[] = {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxQuestion,
                                            QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxInformation};
    // The four ids are consecutive and the table follows their order: 32515 gives index 2, the
    // warning icon.
    p = QApplication::style()->standardIcon(kinds[id - 32513]).pixmap(32, 32);
  }
  // A miss is not cached, so a later call for the same id searches again.
  if (p.isNull()) return nullptr;
  HICON h = AfxCreateSharedIconFromPixmap(p);
  cache[id] = h;
  return h;
}
// Three routes: a bitmap from a file path, a bitmap by resource id, and an icon for other types.
// With size 0 x 0 an icon request returns LoadIcon's shared handle; with a size it returns a new
// handle that the caller must destroy.
HANDLE LoadImage(HINSTANCE inst, LPCTSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  if ((fuLoad & LR_LOADFROMFILE) && type == IMAGE_BITMAP) {
    // A picture file by path; null when it cannot be read.
    if (IS_INTRESOURCE(name)) return nullptr;
    QPixmap p(QString::fromUtf16(name));
    if (p.isNull()) return nullptr;
    // Scales only when both sizes are positive; otherwise the picture keeps its own size.
    if (cx > 0 && cy > 0) p = p.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    auto* d = new GdiData;
    d->type = GdiData::Bitmap;
    d->pixmap = p;
    return reinterpret_cast<HBITMAP>(newGdi(d));
  }
  if (type == IMAGE_BITMAP) return LoadBitmap(inst, name);
  HICON h = LoadIcon(inst, name);
  if (!h || (cx == 0 && cy == 0)) return h;
  QPixmap p = iconPixmap(h);
  // scaled() returns a new pixmap, so the icon in LoadIcon's cache keeps its size for other
  // callers.
  return iconFromPixmap(p.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
BOOL DestroyIcon(HICON h) { return DeleteObject(reinterpret_cast<HGDIOBJ>(h)); }
// The copy has its own handle without the stock mark, so it can be destroyed even when the source
// is a shared icon.
HICON CopyIcon(HICON h) { return iconFromPixmap(iconPixmap(h)); }
int GetObject(HGDIOBJ h, int c, LPVOID pv) {
  CGdiObject* o = CGdiObject::FromHandle(h);
  return o ? o->GetObject(c, pv) : 0;
}

// ================================================================ CGdiObject and kinds
IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

CGdiObject::~CGdiObject() { DeleteObject(); }
// Returns the C++ object for a handle: the owner if one is recorded, else a temporary wrapper that
// is made once and reused until deleteGdi() frees it. A caller must not delete the result or keep
// it beyond the handle's life.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) {
  GdiData* d = gdi(h);
  if (!d) return nullptr;
  if (d->owner) return d->owner;
  if (!d->temp) {
    // The wrapper's class has to match the object's type, because the CDC::SelectObject overloads
    // and GetCurrentPen and its siblings downcast the result with static_cast.
    switch (d->type) {
      case GdiData::Pen: d->temp = new CPen; break;
      case GdiData::Brush: d->temp = new CBrush; break;
      case GdiData::Font: d->temp = new CFont; break;
      case GdiData::Bitmap: d->temp = new CBitmap; break;
      case GdiData::Region: d->temp = new CRgn; break;
      default: d->temp = new CGdiObject; break;
    }
    // Set directly and not through Attach: the wrapper must not become the owner. DeleteObject
    // recognises it by d->temp instead.
    d->temp->m_hObject = h;
  }
  return d->temp;
}
// Fails for a dead handle, and also when this object already holds one, since taking another would
// lose the first.
BOOL CGdiObject::Attach(HGDIOBJ h) {
  GdiData* d = gdi(h);
  if (!d || m_hObject) return FALSE;
  m_hObject = h;
  // Many objects may hold the same stock handle, so no single one is recorded as its owner.
  if (!d->stock) d->owner = this;
  return TRUE;
}
// Lets go without freeing. Whoever receives the handle has to delete it or attach it elsewhere.
HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  if (GdiData* d = gdi(h)) {
    if (d->owner == this) d->owner = nullptr;
  }
  m_hObject = nullptr;
  return h;
}
// Also run by the destructor and before each new handle is taken. The object ends up without a
// handle in every case; TRUE means that the GDI object itself was freed.
BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  GdiData* d = gdi(m_hObject);
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  // A temporary wrapper only views the object, and a stock object is shared, so neither case may
  // free it.
  if (!d || d->stock || d->temp == this) return FALSE;
  if (d->owner == this) d->owner = nullptr;
  deleteGdi(h);
  return TRUE;
}
// Sets the handle without an owner link. When this object is destroyed, DeleteObject sees the
// stock mark and only lets go.
BOOL CGdiObject::CreateStockObject(int i) {
  DeleteObject();
  m_hObject = stockObject(i);
  return m_hObject != nullptr;
}
// Returns the number of bytes written, or 0 for a dead handle, a null buffer, a buffer smaller
// than the structure, or a type without a case.
int CGdiObject::GetObject(int n, LPVOID p) const {
  GdiData* d = gdi(m_hObject);
  if (!d || !p) return 0;
  switch (d->type) {
    case GdiData::Font:
      if (n < static_cast<int>(sizeof(LOGFONT))) return 0;
      static_cast<const CFont*>(this)->GetLogFont(static_cast<LOGFONT*>(p));
      return sizeof(LOGFONT);
    case GdiData::Bitmap:
      // The answer is given as 32 bits per pixel with rows of width * 4 bytes, so a bitmap 100
      // pixels wide reports 400. The bits pointer is null: the pixels are not reachable this way.
      if (n < static_cast<int>(sizeof(BITMAP))) return 0;
      *static_cast<BITMAP*>(p) = BITMAP{0, d->pixmap.width(), d->pixmap.height(), d->pixmap.width() * 4, 1, 32, nullptr};
      return sizeof(BITMAP);
    case GdiData::Pen:
      if (n < static_cast<int>(sizeof(LOGPEN))) return 0;
      *static_cast<LOGPEN*>(p) = LOGPEN{d->nullPen ? static_cast<UINT>(PS_NULL) : 0u, {static_cast<LONG>(d->pen.width()), 0}, colorref(d->pen.color())};
      return sizeof(LOGPEN);
    case GdiData::Brush:
      if (n < static_cast<int>(sizeof(LOGBRUSH))) return 0;
      *static_cast<LOGBRUSH*>(p) = LOGBRUSH{d->nullBrush ? BS_NULL : BS_SOLID, colorref(d->brush.color()), 0};
      return sizeof(LOGBRUSH);
    default:
      return 0;
  }
}

// Shared end of the Create and Load methods: frees what the object held, then links object and
// handle both ways. The new handle was made by the caller beforehand, so a failed creation, passed
// in as null, leaves the object empty and returns FALSE.
static BOOL own(CGdiObject* o, HGDIOBJ h) {
  o->DeleteObject();
  if (!h) return FALSE;
  o->m_hObject = h;
  // Needed for FromHandle to return this object, and for the global DeleteObject to clear its
  // m_hObject. The lookup cannot fail for a handle that was just created.
  gdi(h)->owner = o;
  return TRUE;
}
BOOL CPen::CreatePen(int style, int width, COLORREF c) { return own(this, ::CreatePen(style, width, c)); }
BOOL CBrush::CreateSolidBrush(COLORREF c) { return own(this, ::CreateSolidBrush(c)); }
BOOL CBrush::CreateHatchBrush(int i, COLORREF c) {
  static const Qt::BrushStyle styles[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  // The index is clamped to the six entries, so 9 picks the last one and -1 the first.
  return own(this, makeBrush(QBrush(qcolor(c), styles[std::clamp(i, 0, 5)])));
}
// Makes a private brush of the current colour, which this object may free, unlike the shared one
// from GetSysColorBrush.
BOOL CBrush::CreateSysColorBrush(int i) { return own(this, ::CreateSolidBrush(GetSysColor(i))); }
BOOL CBrush::CreatePatternBrush(CBitmap* b) {
  GdiData* d = b ? gdi(b->m_hObject) : nullptr;
  if (!d) return FALSE;
  // QBrush holds its own implicitly shared copy of the pixmap, so the bitmap may be deleted once
  // the brush exists.
  return own(this, makeBrush(QBrush(d->pixmap)));
}
BOOL CFont::CreateFontIndirect(const LOGFONT* lf) { return own(this, ::CreateFontIndirect(lf)); }
// Packs the arguments into a LOGFONT and takes the common route. Width, escapement, orientation,
// character set, precision and quality do not shape the QFont; they are kept for GetLogFont.
BOOL CFont::CreateFont(int h, int w, int esc, int ori, int weight, BYTE italic, BYTE underline, BYTE strike, BYTE cs,
                       BYTE op, BYTE cp, BYTE q, BYTE pf, LPCTSTR face) {
  LOGFONT lf{};
  lf.lfHeight = h;
  lf.lfWidth = w;
  lf.lfEscapement = esc;
  lf.lfOrientation = ori;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strike;
  lf.lfCharSet = cs;
  lf.lfOutPrecision = op;
  lf.lfClipPrecision = cp;
  lf.lfQuality = q;
  lf.lfPitchAndFamily = pf;
  // Copies at most 31 characters, which leaves room for the terminator in the 32-character field.
  if (face) wcsncpy_s(lf.lfFaceName, 32, face, 31);
  return CreateFontIndirect(&lf);
}
// The size comes in tenths of a point. Adding 360, half of 720, rounds to the nearest pixel: 100
// gives (9600 + 360) / 720 = 13, stored as -13.
BOOL CFont::CreatePointFont(int tenths, LPCTSTR face, CDC*) {
  LOGFONT lf{};
  // Points to pixels at 96 dpi, as the screen DC would have it.
  lf.lfHeight = -((tenths * 96 + 360) / 720);
  lf.lfWeight = FW_NORMAL;
  if (face) wcsncpy_s(lf.lfFaceName, 32, face, 31);
  return CreateFontIndirect(&lf);
}
int CFont::GetLogFont(LOGFONT* lf) const {
  GdiData* d = gdi(m_hObject);
  if (!d || !lf) return 0;
  // A height or a face name shows that the font came from a LOGFONT, which is then returned as it
  // was given. Stock fonts have neither and are described from the QFont below.
  if (d->lf.lfHeight || d->lf.lfFaceName[0]) {
    *lf = d->lf;
  } else {
    *lf = LOGFONT{};
    QFontInfo fi(d->font);
    // QFontInfo gives the pixel size even for a font set in points, where QFont::pixelSize() would
    // return -1. The minus sign marks it as a character height, in the LOGFONT convention.
    lf->lfHeight = -fi.pixelSize();
    lf->lfWeight = d->font.bold() ? FW_BOLD : FW_NORMAL;
    lf->lfItalic = d->font.italic();
    QString fam = d->font.family();
    copyText(fam, lf->lfFaceName, 32);
  }
  return sizeof(LOGFONT);
}
BOOL CBitmap::LoadBitmap(UINT id) { return own(this, ::LoadBitmap(nullptr, MAKEINTRESOURCE(id))); }
BOOL CBitmap::LoadBitmap(LPCTSTR name) { return own(this, ::LoadBitmap(nullptr, name)); }
BOOL CBitmap::LoadMappedBitmap(UINT id, UINT, void*, int) { return LoadBitmap(id); }
// Sizes below 1 are raised, so 0 x 20 becomes 1 x 20, because QPainter cannot open on a null
// pixmap. The fill is needed since a new QPixmap has undefined contents.
BOOL CBitmap::CreateCompatibleBitmap(CDC*, int w, int h) {
  auto* d = new GdiData;
  d->type = GdiData::Bitmap;
  d->pixmap = QPixmap(std::max(1, w), std::max(1, h));
  d->pixmap.fill(Qt::black);
  return own(this, newGdi(d));
}
BOOL CBitmap::CreateBitmap(int w, int h, UINT, UINT bits, const void* data) {
  auto* d = new GdiData;
  d->type = GdiData::Bitmap;
  // Only 32-bit data is taken over. With another depth, or without data, the bitmap starts out
  // black.
  if (data && bits == 32) {
    QImage img(static_cast<const uchar*>(data), w, h, QImage::Format_RGB32);
    // The QImage above only wraps the caller's buffer, in rows of w * 4 bytes. The copy separates
    // the pixels from it, so the buffer may be freed after the call.
    d->pixmap = QPixmap::fromImage(img.copy());
  } else {
    d->pixmap = QPixmap(std::max(1, w), std::max(1, h));
    d->pixmap.fill(Qt::black);
  }
  return own(this, newGdi(d));
}
int CBitmap::GetBitmap(BITMAP* b) const { return GetObject(sizeof(BITMAP), b); }
CSize CBitmap::GetBitmapDimension() const {
  GdiData* d = gdi(m_hObject);
  return d ? CSize(d->pixmap.width(), d->pixmap.height()) : CSize();
}
static HGDIOBJ makeRegion(const QRegion& r) {
  auto* d = new GdiData;
  d->type = GdiData::Region;
  d->region = r;
  return newGdi(d);
}
// The right and bottom edges are exclusive: (10, 10, 30, 20) becomes 20 x 10 and covers x from 10
// to 29.
BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) { return own(this, makeRegion(QRegion(x1, y1, x2 - x1, y2 - y1))); }
BOOL CRgn::CreateRectRgnIndirect(LPCRECT r) { return CreateRectRgn(r->left, r->top, r->right, r->bottom); }
BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2) {
  return own(this, makeRegion(QRegion(x1, y1, x2 - x1, y2 - y1, QRegion::Ellipse)));
}
BOOL CRgn::CreatePolygonRgn(const POINT* p, int n, int mode) {
  QPolygon poly;
  for (int i = 0; i < n; ++i) poly << QPoint(p[i].x, p[i].y);
  // Mode 2 selects the winding rule, and other values the odd-even rule; the two differ where the
  // outline crosses itself.
  return own(this, makeRegion(QRegion(poly, mode == 2 ? Qt::WindingFill : Qt::OddEvenFill)));
}
// Stores the combination in this region, which must already have a handle, or ERROR is returned.
// The result is worked out in a copy and stored last, so this object may also be a or b. Only
// RGN_COPY may go without b.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
  GdiData* d = gdi(m_hObject);
  GdiData* da = a ? gdi(a->m_hObject) : nullptr;
  GdiData* db = b ? gdi(b->m_hObject) : nullptr;
  if (!d || !da) return ERROR;
  QRegion r = da->region;
  if (mode != RGN_COPY && !db) return ERROR;
  switch (mode) {
    case RGN_AND: r = r.intersected(db->region); break;
    case RGN_OR: r = r.united(db->region); break;
    case RGN_XOR: r = r.xored(db->region); break;
    case RGN_DIFF: r = r.subtracted(db->region); break;
    default: break;
  }
  d->region = r;
  return r.isEmpty() ? NULLREGION : r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
BOOL CRgn::PtInRegion(int x, int y) const {
  GdiData* d = gdi(m_hObject);
  return d && d->region.contains(QPoint(x, y));
}
int CRgn::GetRgnBox(LPRECT r) const {
  GdiData* d = gdi(m_hObject);
  if (!d) return ERROR;
  // QRect::right() is the last column inside, so the exclusive edge is computed as left plus
  // width: a region 20 wide at x 10 gives 30, where right() would give 29.
  QRect b = d->region.boundingRect();
  *r = CRect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
  return d->region.isEmpty() ? NULLREGION : SIMPLEREGION;
}
// Changes the shape in place; the handle and its owner stay the same. Without a live handle
// nothing happens.
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2) {
  if (GdiData* d = gdi(m_hObject)) d->region = QRegion(x1, y1, x2 - x1, y2 - y1);
}

// ================================================================ DCs
namespace afx {
// All that lies behind an HDC, which is this object's address. The settings live here and apply()
// pushes them to the painter before drawing. The painter is either borrowed from a paint session
// or opened on demand, on the selected bitmap or on `drawn`; ownsPainter tells which.
struct DcState {
  QPainter* painter = nullptr;
  bool ownsPainter = false;
  QWidget* widget = nullptr;
  KWindow* k = nullptr;
  CDC* owner = nullptr;
  CDC* temp = nullptr;
  // Null means nothing was selected, and defaults apply. The DC does not own these objects: pen,
  // brush and font are looked up at each use, so a deleted one falls back to the default.
  HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr, bitmap = nullptr;
  QPixmap* surface = nullptr;  // memory DC: the selected bitmap
  bool windowDc = false;       // a window's DC outside painting: draws into `drawn`
  QImage* drawn = nullptr;
  COLORREF text = 0, bk = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int rop = R2_COPYPEN;
  UINT align = TA_LEFT | TA_TOP;
  int mapMode = MM_TEXT;
  QPoint winOrg, vpOrg;
  QSize winExt{1, 1}, vpExt{1, 1};
  QPoint cur;
  // What SaveDC keeps. The selected bitmap, the raster operation, the text alignment and the
  // current position are not part of it; the clip goes with QPainter's own save and restore.
  struct Saved {
    HGDIOBJ pen, brush, font;
    COLORREF text, bk;
    int bkMode, mapMode;
    QPoint winOrg, vpOrg;
    QSize winExt, vpExt;
  };
  std::vector<Saved> saved;

  // Maps logical to device coordinates. With window extent 1000, viewport extent 200, window
  // origin 100 and viewport origin 10, the scale is 0.2 and the offset 10 - 100 * 0.2 = -10, so
  // logical 600 lands on 110.
  QTransform transform() const {
    // A zero window extent would divide by zero below, so it is handled like MM_TEXT, by moving
    // the origin only.
    if (mapMode == MM_TEXT || winExt.width() == 0 || winExt.height() == 0) {
      return QTransform::fromTranslate(vpOrg.x() - winOrg.x(), vpOrg.y() - winOrg.y());
    }
    double sx = static_cast<double>(vpExt.width()) / winExt.width();
    double sy = static_cast<double>(vpExt.height()) / winExt.height();
    // Both axes get the smaller scale, so shapes keep their proportions inside the viewport: 0.5
    // and 0.25 give 0.25 for both.
    if (mapMode == MM_ISOTROPIC) sx = sy = std::min(std::abs(sx), std::abs(sy));
    // device = (logical - windowOrg) * scale + viewportOrg
    return QTransform(sx, 0, 0, sy, vpOrg.x() - winOrg.x() * sx, vpOrg.y() - winOrg.y() * sy);
  }
  QFont qfont() const {
    if (GdiData* d = gdi(font)) return d->font;
    if (widget) return widget->font();
    return QApplication::font();
  }
  // Runs on each GetQPainter call and sets the transform, pen, brush, font and composition mode
  // anew. A drawing method may therefore leave those changed, but not other painter state such as
  // render hints or the clip. False means there is no active painter.
  bool apply() {
    if (!painter || !painter->isActive()) return false;
    painter->setWorldTransform(transform());
    GdiData* p = gdi(pen);
    painter->setPen(p ? (p->nullPen ? QPen(Qt::NoPen) : p->pen) : QPen(Qt::black, 0));
    GdiData* b = gdi(brush);
    painter->setBrush(b ? (b->nullBrush ? QBrush(Qt::NoBrush) : b->brush) : QBrush(Qt::white));
    painter->setFont(qfont());
    painter->setCompositionMode(rop == R2_XORPEN || rop == R2_NOT ? QPainter::RasterOp_SourceXorDestination
                                                                  : QPainter::CompositionMode_SourceOver);
    return true;
  }
  // Closes the painter this state opened on the selected bitmap, which must happen before the
  // pixels are read or another bitmap takes its place. The next beginSurface() opens a new one. A
  // borrowed painter is left alone, as is one on `drawn`.
  void endSurface() {
    if (surface && painter && ownsPainter) {
      painter->end();
      delete painter;
      painter = nullptr;
      ownsPainter = false;
    }
  }
  // Opens a painter only when something is about to be drawn, so a DC used for measuring alone
  // costs no image.
  void beginSurface() {
    if (surface && !painter) {
      painter = new QPainter(surface);
      ownsPainter = true;
    }
    // Outside painting, a window DC draws into an image of the widget's size, at least 1 x 1. The
    // window may have gone since the DC was made, so k is checked through fromHandle before
    // k->widget is read.
    if (windowDc && !painter && !drawn && fromHandle(toHandle(k)) && k->widget) {
      drawn = new QImage(k->widget->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
      // Transparent, so that only what gets drawn covers the window once the image is laid over
      // it.
      drawn->fill(Qt::transparent);
      painter = new QPainter(drawn);
      ownsPainter = true;
    }
  }
  // For a window DC this is the moment its drawing is handed over: the painter is ended first so
  // that the image is complete, then addOverlay receives it if the window still exists.
  ~DcState() {
    if (drawn) {
      if (painter && painter->isActive()) painter->end();
      delete painter;
      painter = nullptr;
      // Keeps the general clean-up below from deleting the same painter again.
      ownsPainter = false;
      if (fromHandle(toHandle(k))) addOverlay(k, *drawn);
      delete drawn;
    }
    if (ownsPainter) {
      if (painter && painter->isActive()) painter->end();
      delete painter;
    }
    if (temp) {
      // With its state pointer cleared, the wrapper's destructor returns at once from ReleaseState
      // and does not come back to this state.
      temp->m_pState = nullptr;
      temp->m_hDC = nullptr;
      delete temp;
    }
  }
};

// Creates the state but does not register it; the caller passes it to adoptDc or registerDc. The
// DC starts with the window's own font if one is set. With ownsPainter false, the painter must
// outlive the state.
DcState* newDcState(QPainter* painter, bool ownsPainter, QWidget* widget, KWindow* k) {
  auto* s = new DcState;
  s->painter = painter;
  s->ownsPainter = ownsPainter;
  s->widget = widget;
  s->k = k;
  if (k && k->font) s->font = k->font;
  return s;
}
QPixmap* dcSurface(CDC* dc) { return dc && dc->m_pState ? dc->m_pState->surface : nullptr; }
}  // namespace afx

namespace {
std::mutex g_dcLock;
std::unordered_set<DcState*>& liveDcs() {
  static std::unordered_set<DcState*> s;
  return s;
}
}  // namespace

IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)

CDC::CDC() = default;
CDC::~CDC() { ReleaseState(); }

// Deletes the state if this CDC is not merely its wrapper. The members are cleared first, so a
// second call does nothing. Deleting the state is also what puts a window DC's drawing on the
// window.
void CDC::ReleaseState() {
  if (!m_pState) return;
  DcState* s = m_pState;
  m_pState = nullptr;
  m_hDC = nullptr;
  if (s->temp == this) return;  // a wrapper: the state is not ours
  {
    std::lock_guard<std::mutex> g(g_dcLock);
    liveDcs().erase(s);
  }
  delete s;
}

// Needs m_pState to be set already. The link back to the CDC makes FromHandle return this object
// and not a new wrapper.
static void registerDc(CDC* dc) {
  dc->m_hDC = reinterpret_cast<HDC>(dc->m_pState);
  dc->m_pState->owner = dc;
  std::lock_guard<std::mutex> g(g_dcLock);
  liveDcs().insert(dc->m_pState);
}

namespace afx {
// The CDC takes over the state and deletes it later. Pass a CDC without a state, since the old
// pointer is overwritten.
void adoptDc(CDC* dc, DcState* s) {
  dc->m_pState = s;
  registerDc(dc);
}
// Sends WM_DRAWITEM to the parent while k is being painted; without a paint session or a parent it
// does nothing. The DC borrows the session's painter and ends with this function, so the handler
// must not keep the HDC.
void ownerDraw(KWindow* k, UINT ctlType, UINT itemID, UINT state, ULONG_PTR data, const QRect& r) {
  PaintSession* ps = currentPaint(k);
  if (!ps || !k->parent) return;
  CDC dc;
  adoptDc(&dc, newDcState(ps->get(), false, k->widget, k));
  DRAWITEMSTRUCT dis{ctlType, static_cast<UINT>(k->id), itemID, ODA_DRAWENTIRE, state, toHandle(k), dc.m_hDC,
                     CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()), data};
  callWndProc(k->parent, WM_DRAWITEM, static_cast<WPARAM>(k->id), reinterpret_cast<LPARAM>(&dis));
}
}  // namespace afx

// Returns the CDC registered for the state, or else a wrapper that is made once and freed with the
// state. h must be the address of an existing state, because its fields are read here.
CDC* CDC::FromHandle(HDC h) {
  if (!h) return nullptr;
  auto* s = reinterpret_cast<DcState*>(h);
  {
    std::lock_guard<std::mutex> g(g_dcLock);
    if (!liveDcs().count(s)) {
      // A state made by the layer for a paint or owner-draw call: its CDC is the owner.
      liveDcs().insert(s);
    }
  }
  if (s->owner) return s->owner;
  if (!s->temp) {
    s->temp = new CDC;
    s->temp->m_pState = s;
    s->temp->m_hDC = h;
  }
  return s->temp;
}
// From here on ReleaseState deletes the state along with this CDC, unless Detach is called first.
// Fails if the CDC already has a state.
BOOL CDC::Attach(HDC h) {
  if (m_pState || !h) return FALSE;
  m_pState = reinterpret_cast<DcState*>(h);
  m_hDC = h;
  return TRUE;
}
HDC CDC::Detach() {
  HDC h = m_hDC;
  m_pState = nullptr;
  m_hDC = nullptr;
  return h;
}
// Makes a memory DC. It has nothing to draw on until a bitmap is selected, and GetQPainter returns
// null until then. The source DC lends only its widget, which serves as the fallback for the font
// and the clip box.
BOOL CDC::CreateCompatibleDC(CDC* dc) {
  ReleaseState();
  m_pState = newDcState(nullptr, false, dc && dc->m_pState ? dc->m_pState->widget : nullptr, nullptr);
  registerDc(this);
  return TRUE;
}
BOOL CDC::DeleteDC() {
  ReleaseState();
  return TRUE;
}
CWnd* CDC::GetWindow() const { return m_pState && m_pState->k ? m_pState->k->wnd : nullptr; }
// The way to the painter for the drawing methods: opens one if needed, then brings it in line with
// the DC's settings. Null means there is nothing to draw on. Do not keep the pointer: selecting a
// bitmap, GetPixel, or a blit from this DC may delete the painter.
QPainter* CDC::GetQPainter() const {
  if (!m_pState) return nullptr;
  m_pState->beginSurface();
  if (!m_pState->apply()) return nullptr;
  return m_pState->painter;
}

// A new memory DC holds a 1 x 1 bitmap, as in Windows: selecting it back frees the bitmap the DC
// was drawing into.
static HGDIOBJ defaultBitmap() {
  static HGDIOBJ h = [] {
    auto* d = new GdiData;
    d->type = GdiData::Bitmap;
    // One bitmap serves all DCs, so callers must not be able to delete it.
    d->stock = true;
    d->pixmap = QPixmap(1, 1);
    return newGdi(d);
  }();
  return h;
}

// Puts the object into the slot for its type and returns what was there. If nothing was selected,
// the matching default object is returned, so the usual save and select-back sequence works on a
// new DC too. A null or dead handle changes nothing and returns null.
HGDIOBJ CDC::SelectObject(HGDIOBJ h) {
  if (!m_pState) return nullptr;
  GdiData* d = gdi(h);
  if (!d) return nullptr;
  HGDIOBJ old = nullptr;
  switch (d->type) {
    case GdiData::Pen: old = m_pState->pen ? m_pState->pen : GetStockObject(BLACK_PEN); m_pState->pen = h; break;
    case GdiData::Brush: old = m_pState->brush ? m_pState->brush : GetStockObject(WHITE_BRUSH); m_pState->brush = h; break;
    case GdiData::Font: old = m_pState->font ? m_pState->font : GetStockObject(SYSTEM_FONT); m_pState->font = h; break;
    case GdiData::Bitmap:
      old = m_pState->bitmap ? m_pState->bitmap : defaultBitmap();
      // The painter still draws into the old pixmap and has to end before `surface` moves on.
      m_pState->endSurface();
      m_pState->bitmap = h;
      // Points into the bitmap object itself, so drawing changes that bitmap directly, and the
      // bitmap must stay alive while it is selected.
      m_pState->surface = &d->pixmap;
      break;
    case GdiData::Region:
      // A region is not held in a slot but becomes the clip. The return value is then a region
      // kind, not a handle, and must not be selected back.
      SelectClipRgn(static_cast<CRgn*>(CGdiObject::FromHandle(h)));
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SIMPLEREGION));
    default:
      break;
  }
  return old;
}
// The previous object comes back as its owner or as a temporary wrapper. After a region it is
// null, since the region kind is not a live handle.
CGdiObject* CDC::SelectObject(CGdiObject* o) { return o ? CGdiObject::FromHandle(SelectObject(o->m_hObject)) : nullptr; }
// The downcast holds because a pen can only replace a pen, and FromHandle builds wrappers by type;
// the same goes for the overloads below.
CPen* CDC::SelectObject(CPen* o) { return static_cast<CPen*>(SelectObject(static_cast<CGdiObject*>(o))); }
CBrush* CDC::SelectObject(CBrush* o) { return static_cast<CBrush*>(SelectObject(static_cast<CGdiObject*>(o))); }
CFont* CDC::SelectObject(CFont* o) { return static_cast<CFont*>(SelectObject(static_cast<CGdiObject*>(o))); }
CBitmap* CDC::SelectObject(CBitmap* o) { return static_cast<CBitmap*>(SelectObject(static_cast<CGdiObject*>(o))); }
CGdiObject* CDC::SelectStockObject(int i) { return CGdiObject::FromHandle(SelectObject(GetStockObject(i))); }
// Null while nothing has been selected: unlike SelectObject, the getters do not report the
// defaults.
CPen* CDC::GetCurrentPen() const { return m_pState ? static_cast<CPen*>(CGdiObject::FromHandle(m_pState->pen)) : nullptr; }
CBrush* CDC::GetCurrentBrush() const { return m_pState ? static_cast<CBrush*>(CGdiObject::FromHandle(m_pState->brush)) : nullptr; }
CFont* CDC::GetCurrentFont() const { return m_pState ? static_cast<CFont*>(CGdiObject::FromHandle(m_pState->font)) : nullptr; }
CBitmap* CDC::GetCurrentBitmap() const { return m_pState ? static_cast<CBitmap*>(CGdiObject::FromHandle(m_pState->bitmap)) : nullptr; }
// Returns the new depth, which RestoreDC accepts as its level. The painter's own stack is pushed
// in step if a painter is active, which also saves the clip.
int CDC::SaveDC() {
  if (!m_pState) return 0;
  DcState& s = *m_pState;
  s.saved.push_back({s.pen, s.brush, s.font, s.text, s.bk, s.bkMode, s.mapMode, s.winOrg, s.vpOrg, s.winExt, s.vpExt});
  if (s.painter && s.painter->isActive()) s.painter->save();
  return static_cast<int>(s.saved.size());
}
BOOL CDC::RestoreDC(int n) {
  if (!m_pState || m_pState->saved.empty()) return FALSE;
  DcState& s = *m_pState;
  // Converts the level to an index; n has to name a level that was saved. With three saved, -1
  // gives index 2, the latest, and 1 gives index 0, so two newer entries are dropped first.
  size_t target = n < 0 ? s.saved.size() + static_cast<size_t>(n) : static_cast<size_t>(n - 1);
  while (s.saved.size() > target + 1) {
    s.saved.pop_back();
    if (s.painter && s.painter->isActive()) s.painter->restore();
  }
  DcState::Saved v = s.saved.back();
  s.saved.pop_back();
  if (s.painter && s.painter->isActive()) s.painter->restore();
  s.pen = v.pen;
  s.brush = v.brush;
  s.font = v.font;
  s.text = v.text;
  s.bk = v.bk;
  s.bkMode = v.bkMode;
  s.mapMode = v.mapMode;
  s.winOrg = v.winOrg;
  s.vpOrg = v.vpOrg;
  s.winExt = v.winExt;
  s.vpExt = v.vpExt;
  return TRUE;
}

// Opens the setters: returns ret when the DC has no state, and otherwise declares s for the rest
// of the function, so it can be used once per scope.
#define DC_STATE(ret)   \
  if (!m_pState) return ret; \
  DcState& s = *m_pState

COLORREF CDC::SetTextColor(COLORREF c) {
  DC_STATE(CLR_INVALID);
  COLORREF o = s.text;
  s.text = c;
  return o;
}
COLORREF CDC::GetTextColor() const { return m_pState ? m_pState->text : 0; }
COLORREF CDC::SetBkColor(COLORREF c) {
  DC_STATE(CLR_INVALID);
  COLORREF o = s.bk;
  s.bk = c;
  return o;
}
COLORREF CDC::GetBkColor() const { return m_pState ? m_pState->bk : 0; }
int CDC::SetBkMode(int m) {
  DC_STATE(0);
  int o = s.bkMode;
  s.bkMode = m;
  return o;
}
int CDC::GetBkMode() const { return m_pState ? m_pState->bkMode : OPAQUE; }
int CDC::SetROP2(int m) {
  DC_STATE(0);
  int o = s.rop;
  s.rop = m;
  return o;
}
UINT CDC::SetTextAlign(UINT f) {
  DC_STATE(0);
  UINT o = s.align;
  s.align = f;
  return o;
}
// The fixed 96 agrees with the resolution CreatePointFont uses. Capabilities without a case give
// 0.
int CDC::GetDeviceCaps(int i) const {
  switch (i) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return AfxGetScreenBitsPerPixel();
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    default: return 0;
  }
}
int CDC::SetMapMode(int m) {
  DC_STATE(0);
  int o = s.mapMode;
  s.mapMode = m;
  // The extents go back to 1, so a later switch to a scaling mode starts at scale 1. The origins
  // are kept.
  if (m == MM_TEXT) s.winExt = s.vpExt = QSize(1, 1);
  return o;
}
int CDC::GetMapMode() const { return m_pState ? m_pState->mapMode : MM_TEXT; }
CSize CDC::SetWindowExt(int cx, int cy) {
  DC_STATE(CSize());
  CSize o(s.winExt.width(), s.winExt.height());
  // Extents are taken only in the two scaling modes, so SetMapMode has to come first. In other
  // modes the call changes nothing and still returns the current extent.
  if (s.mapMode == MM_ANISOTROPIC || s.mapMode == MM_ISOTROPIC) s.winExt = QSize(cx, cy);
  return o;
}
CSize CDC::SetViewportExt(int cx, int cy) {
  DC_STATE(CSize());
  CSize o(s.vpExt.width(), s.vpExt.height());
  if (s.mapMode == MM_ANISOTROPIC || s.mapMode == MM_ISOTROPIC) s.vpExt = QSize(cx, cy);
  return o;
}
CPoint CDC::SetWindowOrg(int x, int y) {
  DC_STATE(CPoint());
  CPoint o(s.winOrg.x(), s.winOrg.y());
  s.winOrg = QPoint(x, y);
  return o;
}
CPoint CDC::SetViewportOrg(int x, int y) {
  DC_STATE(CPoint());
  CPoint o(s.vpOrg.x(), s.vpOrg.y());
  s.vpOrg = QPoint(x, y);
  return o;
}
CPoint CDC::OffsetViewportOrg(int dx, int dy) {
  DC_STATE(CPoint());
  CPoint o(s.vpOrg.x(), s.vpOrg.y());
  s.vpOrg += QPoint(dx, dy);
  return o;
}
CPoint CDC::OffsetWindowOrg(int dx, int dy) {
  DC_STATE(CPoint());
  CPoint o(s.winOrg.x(), s.winOrg.y());
  s.winOrg += QPoint(dx, dy);
  return o;
}
CPoint CDC::GetViewportOrg() const { return m_pState ? CPoint(m_pState->vpOrg.x(), m_pState->vpOrg.y()) : CPoint(); }
CPoint CDC::GetWindowOrg() const { return m_pState ? CPoint(m_pState->winOrg.x(), m_pState->winOrg.y()) : CPoint(); }
CSize CDC::GetViewportExt() const { return m_pState ? CSize(m_pState->vpExt.width(), m_pState->vpExt.height()) : CSize(1, 1); }
CSize CDC::GetWindowExt() const { return m_pState ? CSize(m_pState->winExt.width(), m_pState->winExt.height()) : CSize(1, 1); }
void CDC::LPtoDP(LPPOINT p, int n) const {
  if (!m_pState) return;
  QTransform t = m_pState->transform();
  for (int i = 0; i < n; ++i) {
    QPointF q = t.map(QPointF(p[i].x, p[i].y));
    p[i].x = qRound(q.x());
    p[i].y = qRound(q.y());
  }
}
// A RECT is laid out as two POINTs, left-top and right-bottom, so it can be converted as an array
// of two.
void CDC::LPtoDP(LPRECT r) const { LPtoDP(reinterpret_cast<LPPOINT>(r), 2); }
// Runs the inverse of the transform. In the example at transform(), device 110 goes back to
// logical 600.
void CDC::DPtoLP(LPPOINT p, int n) const {
  if (!m_pState) return;
  QTransform t = m_pState->transform().inverted();
  for (int i = 0; i < n; ++i) {
    QPointF q = t.map(QPointF(p[i].x, p[i].y));
    p[i].x = qRound(q.x());
    p[i].y = qRound(q.y());
  }
}
void CDC::DPtoLP(LPRECT r) const { DPtoLP(reinterpret_cast<LPPOINT>(r), 2); }

// Takes the bounds of the clip if one is set, else the selected bitmap, else the widget, and
// converts them from device to logical units. toAlignedRect rounds outwards, so partly covered
// pixels are included.
int CDC::GetClipBox(LPRECT r) const {
  DC_STATE(ERROR);
  QRect dev;
  if (s.painter && s.painter->isActive() && s.painter->hasClipping()) {
    dev = s.painter->clipBoundingRect().toAlignedRect();
    QRectF logical = s.painter->worldTransform().inverted().mapRect(QRectF(dev));
    (void)logical;
    // clipBoundingRect() is in the painter's logical units, so it is mapped to device units here,
    // like the other two sources.
    dev = s.painter->worldTransform().mapRect(s.painter->clipBoundingRect()).toAlignedRect();
  } else if (s.surface) {
    dev = QRect(QPoint(0, 0), s.surface->size());
  } else if (s.widget) {
    dev = s.widget->rect();
  }
  QRect l = s.transform().inverted().mapRect(QRectF(dev)).toAlignedRect();
  *r = CRect(l.left(), l.top(), l.left() + l.width(), l.top() + l.height());
  return SIMPLEREGION;
}
int CDC::SelectClipRgn(CRgn* rgn) { return SelectClipRgn(rgn, RGN_COPY); }
int CDC::SelectClipRgn(CRgn* rgn, int mode) {
  QPainter* p = GetQPainter();
  if (!p) return ERROR;
  // Clip regions are in device units.
  p->setWorldTransform(QTransform());
  // A null region, or one without a live handle, removes the clip.
  GdiData* d = rgn ? gdi(rgn->m_hObject) : nullptr;
  if (!d) {
    p->setClipping(false);
  } else {
    p->setClipRegion(d->region, mode == RGN_AND ? Qt::IntersectClip : Qt::ReplaceClip);
  }
  // Brings the logical transform back. The clip stays where it was set, since QPainter does not
  // move an existing clip when the transform changes.
  m_pState->apply();
  return SIMPLEREGION;
}
int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) {
  QPainter* p = GetQPainter();
  if (!p) return ERROR;
  // The rectangle is in logical units, because GetQPainter has set the transform. With no clip
  // yet, it becomes the clip.
  p->setClipRect(QRect(x1, y1, x2 - x1, y2 - y1), p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  return SIMPLEREGION;
}
int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) {
  QPainter* p = GetQPainter();
  if (!p) return ERROR;
  // Without a clip there is nothing to subtract from, so a square reaching 100000 units each way
  // from the origin stands for the unclipped plane.
  QRegion base = p->hasClipping() ? p->clipRegion() : QRegion(QRect(-100000, -100000, 200000, 200000));
  p->setClipRegion(base.subtracted(QRegion(x1, y1, x2 - x1, y2 - y1)));
  return COMPLEXREGION;
}
// Tests against the bounding box of the clip, not its exact shape, with the right and bottom edges
// outside.
BOOL CDC::PtVisible(int x, int y) const {
  CRect r;
  GetClipBox(&r);
  return r.PtInRect(CPoint(x, y));
}

// Turns exclusive right and bottom edges into a size: (10, 10, 30, 20) becomes 20 x 10, whose
// QRect::right() is 29.
static QRect qrect(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

void CDC::FillSolidRect(LPCRECT r, COLORREF c) { FillSolidRect(r->left, r->top, r->right - r->left, r->bottom - r->top, c); }
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c) {
  if (m_pState) m_pState->bk = c;  // as MFC's does
  QPainter* p = GetQPainter();
  if (p) p->fillRect(QRect(x, y, cx, cy), qcolor(c));
}
void CDC::FillRect(LPCRECT r, CBrush* b) {
  QPainter* p = GetQPainter();
  GdiData* d = b ? gdi(b->m_hObject) : nullptr;
  if (p && d && !d->nullBrush) p->fillRect(qrect(r->left, r->top, r->right, r->bottom), d->brush);
}
// Draws four strips, one unit thick, inside the rectangle. For left 10 and right 30 the right-hand
// strip is at x 29, as q.right() is the last column inside. The current pen plays no part.
void CDC::FrameRect(LPCRECT r, CBrush* b) {
  QPainter* p = GetQPainter();
  GdiData* d = b ? gdi(b->m_hObject) : nullptr;
  if (!p || !d) return;
  QRect q = qrect(r->left, r->top, r->right, r->bottom);
  p->fillRect(QRect(q.left(), q.top(), q.width(), 1), d->brush);
  p->fillRect(QRect(q.left(), q.bottom(), q.width(), 1), d->brush);
  p->fillRect(QRect(q.left(), q.top(), 1, q.height()), d->brush);
  p->fillRect(QRect(q.right(), q.top(), 1, q.height()), d->brush);
}
BOOL CDC::FillRgn(CRgn* rgn, CBrush* b) {
  QPainter* p = GetQPainter();
  GdiData* r = rgn ? gdi(rgn->m_hObject) : nullptr;
  GdiData* d = b ? gdi(b->m_hObject) : nullptr;
  if (!p || !r || !d) return FALSE;
  // The region is filled in logical units through the transform, whereas SelectClipRgn takes a
  // region in device units.
  for (const QRect& q : r->region) p->fillRect(q, d->brush);
  return TRUE;
}
void CDC::InvertRect(LPCRECT r) {
  QPainter* p = GetQPainter();
  if (!p) return;
  // XOR with white flips each colour bit, so inverting the same rectangle twice restores the
  // picture.
  p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p->fillRect(qrect(r->left, r->top, r->right, r->bottom), Qt::white);
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}
BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop) {
  QPainter* p = GetQPainter();
  if (!p) return FALSE;
  QRect q(x, y, w, h);
  switch (rop) {
    case WHITENESS: p->fillRect(q, Qt::white); break;
    case BLACKNESS: p->fillRect(q, Qt::black); break;
    // DSTINVERT flips the destination by XOR with white; PATINVERT combines it with the selected
    // brush instead. Codes without a case fill with that brush.
    case DSTINVERT:
    case PATINVERT:
      p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      p->fillRect(q, rop == DSTINVERT ? QBrush(Qt::white) : p->brush());
      p->setCompositionMode(QPainter::CompositionMode_SourceOver);
      break;
    default: p->fillRect(q, p->brush()); break;
  }
  return TRUE;
}
// Qt strokes an outline one pixel beyond the rectangle's size, hence the 1 taken off: (0, 0, 10,
// 10) is drawn as 9 x 9, and a one-pixel pen covers 0 to 9.
BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) {
  QPainter* p = GetQPainter();
  if (!p) return FALSE;
  // GDI leaves out the right and bottom edges.
  p->drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
  return TRUE;
}
BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
  QPainter* p = GetQPainter();
  if (!p) return FALSE;
  p->setRenderHint(QPainter::Antialiasing, true);
  // The corner arguments are the width and height of the corner ellipse, while Qt takes radii, so
  // they are halved.
  p->drawRoundedRect(QRectF(x1, y1, x2 - x1 - 1, y2 - y1 - 1), w / 2.0, h / 2.0);
  // apply() does not reset render hints, so antialiasing has to be switched off here, or later
  // straight lines would come out blurred.
  p->setRenderHint(QPainter::Antialiasing, false);
  return TRUE;
}
BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) {
  QPainter* p = GetQPainter();
  if (!p) return FALSE;
  p->setRenderHint(QPainter::Antialiasing, true);
  p->drawEllipse(QRectF(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
  p->setRenderHint(QPainter::Antialiasing, false);
  return TRUE;
}
BOOL CDC::Polygon(const POINT* pts, int n) {
  QPainter* p = GetQPainter();
  if (!p || n < 2) return FALSE;
  QPolygon poly;
  for (int i = 0; i < n; ++i) poly << QPoint(pts[i].x, pts[i].y);
  p->drawPolygon(poly);
  return TRUE;
}
BOOL CDC::Polyline(const POINT* pts, int n) {
  QPainter* p = GetQPainter();
  if (!p || n < 2) return FALSE;
  QPolygon poly;
  for (int i = 0; i < n; ++i) poly << QPoint(pts[i].x, pts[i].y);
  p->drawPolyline(poly);
  return TRUE;
}
CPoint CDC::MoveTo(int x, int y) {
  DC_STATE(CPoint());
  CPoint o(s.cur.x(), s.cur.y());
  s.cur = QPoint(x, y);
  return o;
}
// The current position moves even when there is no painter, so the next LineTo still starts at the
// right point.
BOOL CDC::LineTo(int x, int y) {
  QPainter* p = GetQPainter();
  if (m_pState && p) p->drawLine(m_pState->cur, QPoint(x, y));
  if (m_pState) m_pState->cur = QPoint(x, y);
  return p != nullptr;
}
CPoint CDC::GetCurrentPosition() const { return m_pState ? CPoint(m_pState->cur.x(), m_pState->cur.y()) : CPoint(); }
COLORREF CDC::SetPixel(int x, int y, COLORREF c) {
  QPainter* p = GetQPainter();
  if (!p) return CLR_INVALID;
  // A filled 1 x 1 rectangle does not depend on the selected pen, as drawPoint would.
  p->fillRect(QRect(x, y, 1, 1), qcolor(c));
  return c;
}
// Works only on a DC with a bitmap selected. The painter is closed before the pixels are read, and
// the next drawing call opens it again. A point outside the bitmap gives CLR_INVALID.
COLORREF CDC::GetPixel(int x, int y) const {
  if (!m_pState || !m_pState->surface) return CLR_INVALID;
  m_pState->endSurface();
  QImage img = m_pState->surface->toImage();
  COLORREF c = img.valid(x, y) ? colorref(img.pixelColor(x, y)) : CLR_INVALID;
  return c;
}
void CDC::Draw3dRect(LPCRECT r, COLORREF tl, COLORREF br) { Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, tl, br); }
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF tl, COLORREF br) {
  QPainter* p = GetQPainter();
  if (!p) return;
  // The two strips in tl stop one short, so br gets the top-right and bottom-left corners. At 10 x
  // 5 the top strip covers x 0 to 8, and the right one, at x 9, has all five rows.
  p->fillRect(QRect(x, y, cx - 1, 1), qcolor(tl));
  p->fillRect(QRect(x, y, 1, cy - 1), qcolor(tl));
  p->fillRect(QRect(x + cx - 1, y, 1, cy), qcolor(br));
  p->fillRect(QRect(x, y + cy - 1, cx, 1), qcolor(br));
}
BOOL CDC::DrawEdge(LPRECT r, UINT edge, UINT) {
  // One sunken bit, outer or inner, is enough to swap the colours, which puts the shadow at the
  // top left.
  bool sunken = edge & (BDR_SUNKENOUTER | BDR_SUNKENINNER);
  COLORREF hi = GetSysColor(COLOR_BTNHIGHLIGHT), sh = GetSysColor(COLOR_BTNSHADOW);
  Draw3dRect(r, sunken ? sh : hi, sunken ? hi : sh);
  return TRUE;
}
void CDC::DrawFocusRect(LPCRECT r) {
  QPainter* p = GetQPainter();
  if (!p) return;
  p->save();
  p->setPen(QPen(Qt::black, 0, Qt::DotLine));
  p->setBrush(Qt::NoBrush);
  p->drawRect(QRect(r->left, r->top, r->right - r->left - 1, r->bottom - r->top - 1));
  p->restore();
}
// Translates the state bits into a style option and lets the application style draw. Types other
// than DFC_SCROLL and DFC_BUTTON draw nothing and still return TRUE.
BOOL CDC::DrawFrameControl(LPRECT r, UINT type, UINT state) {
  QPainter* p = GetQPainter();
  if (!p) return FALSE;
  QStyle* st = QApplication::style();
  QStyleOptionButton bo;
  bo.rect = qrect(r->left, r->top, r->right, r->bottom);
  bo.state = QStyle::State_Enabled;
  if (state & DFCS_PUSHED) bo.state |= QStyle::State_Sunken;
  if (state & DFCS_INACTIVE) bo.state &= ~QStyle::State_Enabled;
  if (state & DFCS_CHECKED) bo.state |= QStyle::State_On;
  if (type == DFC_SCROLL) {
    st->drawControl(QStyle::CE_PushButtonBevel, &bo, p);
    QStyleOption o;
    // Leaves three pixels on each side so that the button's bevel shows around the arrow.
    o.rect = bo.rect.adjusted(3, 3, -3, -3);
    o.state = bo.state;
    // The low four bits hold the direction as a number, and DFCS_SCROLLUP is 0, so the kinds are
    // compared and not tested as bits.
    UINT kind = state & 0xF;
    QStyle::PrimitiveElement e = kind == DFCS_SCROLLUP ? QStyle::PE_IndicatorArrowUp
                                 : kind == DFCS_SCROLLLEFT ? QStyle::PE_IndicatorArrowLeft
                                 : kind == DFCS_SCROLLRIGHT ? QStyle::PE_IndicatorArrowRight
                                                            : QStyle::PE_IndicatorArrowDown;
    st->drawPrimitive(e, &o, p);
  } else if (type == DFC_BUTTON) {
    UINT kind = state & 0x1F;
    if (kind == DFCS_BUTTONPUSH) st->drawControl(QStyle::CE_PushButtonBevel, &bo, p);
    else st->drawPrimitive(kind & DFCS_BUTTONRADIO ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &bo, p);
  }
  return TRUE;
}
BOOL CDC::DrawIcon(int x, int y, HICON h) {
  QPainter* p = GetQPainter();
  if (!p) return FALSE;
  p->drawPixmap(x, y, iconPixmap(h));
  return TRUE;
}

// Works out the top-left corner of the text cell from the alignment, fills the cell if the
// background is opaque, then draws the text over it.
BOOL CDC::TextOut(int x, int y, LPCTSTR str, int n) {
  QPainter* p = GetQPainter();
  if (!p || !str) return FALSE;
  QString t = qs(str, n);
  QFontMetrics fm(p->font());
  int w = fm.horizontalAdvance(t);
  UINT a = m_pState->align;
  // TA_CENTER contains the TA_RIGHT bit, so it is compared as a whole and tested first. With x 100
  // and a width of 40, centred text starts at 80 and right-aligned text at 60.
  if ((a & TA_CENTER) == TA_CENTER) x -= w / 2;
  else if (a & TA_RIGHT) x -= w;
  int top = y;
  // TA_BASELINE contains the TA_BOTTOM bit, so it too comes first. With y 50 and an ascent of 12
  // the cell starts at 38.
  if ((a & TA_BASELINE) == TA_BASELINE) top = y - fm.ascent();
  else if (a & TA_BOTTOM) top = y - fm.height();
  if (m_pState->bkMode == OPAQUE) p->fillRect(QRect(x, top, w, fm.height()), qcolor(m_pState->bk));
  p->setPen(qcolor(m_pState->text));
  // drawText takes the baseline, not the top, so the ascent is added back.
  p->drawText(x, top + fm.ascent(), t);
  return TRUE;
}
BOOL CDC::ExtTextOut(int x, int y, UINT opts, LPCRECT r, LPCTSTR str, UINT n, LPINT) {
  QPainter* p = GetQPainter();
  if (!p) return FALSE;
  if (r && (opts & 2)) p->fillRect(qrect(r->left, r->top, r->right, r->bottom), qcolor(m_pState->bk));  // ETO_OPAQUE
  if (!str || !n) return TRUE;
  int mode = m_pState->bkMode;
  // Keeps TextOut from painting its own background over the rectangle filled above; the caller's
  // mode is put back after it.
  m_pState->bkMode = TRANSPARENT;
  BOOL ok = TextOut(x, y, str, static_cast<int>(n));
  m_pState->bkMode = mode;
  return ok;
}
// Translates the format bits to Qt flags, measures the text, and then draws it unless DT_CALCRECT
// is set. Returns the measured height, even when there is no painter.
int CDC::DrawText(LPCTSTR str, int n, LPRECT r, UINT fmt) {
  if (!m_pState || !str || !r) return 0;
  QString t = qs(str, n);
  QFont f = m_pState->qfont();
  QFontMetrics fm(f);
  int flags = 0;
  flags |= (fmt & DT_CENTER) ? Qt::AlignHCenter : (fmt & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
  // Vertical alignment counts only for single-line text; other text starts at the top.
  if (fmt & DT_SINGLELINE) flags |= (fmt & DT_VCENTER) ? Qt::AlignVCenter : (fmt & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
  else flags |= Qt::AlignTop;
  if (fmt & DT_WORDBREAK) flags |= Qt::TextWordWrap;
  if (fmt & DT_SINGLELINE) t.replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (fmt & DT_EXPANDTABS) flags |= Qt::TextExpandTabs;
  if (!(fmt & DT_NOPREFIX)) flags |= Qt::TextShowMnemonic;
  QRect box = qrect(r->left, r->top, r->right, r->bottom);
  // Shortened before measuring, so DT_CALCRECT reports the size of the text with its ellipsis.
  if (fmt & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
    t = fm.elidedText(t, (fmt & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight, box.width());
  // The real box limits the text only when words are to wrap and it has a width. Otherwise a very
  // large box is used, so the natural size comes out.
  QRect need = fm.boundingRect(box.width() > 0 && (fmt & DT_WORDBREAK) ? box : QRect(box.topLeft(), QSize(100000, 100000)), flags, t);
  // Returns before a painter is asked for, so measuring also works on a DC that has nothing to
  // draw on.
  if (fmt & DT_CALCRECT) {
    r->right = r->left + need.width();
    r->bottom = r->top + need.height();
    return need.height();
  }
  QPainter* p = GetQPainter();
  if (!p) return need.height();
  if (!(fmt & DT_NOCLIP)) {
    // The save and the restore below confine the clip to this call, so the caller's own clip
    // returns unchanged.
    p->save();
    p->setClipRect(box, p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  }
  // The low eight bits of the flags are Qt's alignment; the mask removes the text options. Only
  // the area behind the text is filled, not the whole box.
  if (m_pState->bkMode == OPAQUE) p->fillRect(QStyle::alignedRect(Qt::LeftToRight, Qt::Alignment(flags & 0xFF), need.size(), box), qcolor(m_pState->bk));
  p->setPen(qcolor(m_pState->text));
  p->drawText(box, flags, t);
  if (!(fmt & DT_NOCLIP)) p->restore();
  return need.height();
}
CSize CDC::GetTextExtent(LPCTSTR str, int n) const {
  if (!str) return CSize();
  QFont f = m_pState ? m_pState->qfont() : QApplication::font();
  QFontMetrics fm(f);
  QString t = qs(str, n);
  CSize s(fm.horizontalAdvance(t), fm.height());
  if (m_pState && m_pState->mapMode != MM_TEXT) {
    // Font metrics are in device pixels. Both the origin and the size are converted and then
    // subtracted, so that the DC's offsets cancel out: at scale 2, an extent of 40 x 16 becomes 20
    // x 8.
    POINT pts[2] = {{0, 0}, {s.cx, s.cy}};
    DPtoLP(pts, 2);
    s = CSize(pts[1].x - pts[0].x, pts[1].y - pts[0].y);
  }
  return s;
}
BOOL CDC::GetTextMetrics(LPTEXTMETRIC tm) const {
  if (!tm) return FALSE;
  QFont f = m_pState ? m_pState->qfont() : QApplication::font();
  QFontMetrics fm(f);
  *tm = TEXTMETRIC{};
  tm->tmHeight = fm.height();
  tm->tmAscent = fm.ascent();
  tm->tmDescent = fm.descent();
  // The part of the cell height beyond the font's pixel size: height 16 and size 13 give 3.
  // Clamped because some fonts are lower than their nominal size.
  tm->tmInternalLeading = std::max(0, fm.height() - QFontInfo(f).pixelSize());
  tm->tmExternalLeading = std::max(0, fm.leading());
  tm->tmAveCharWidth = fm.averageCharWidth();
  tm->tmMaxCharWidth = fm.maxWidth();
  tm->tmWeight = f.bold() ? FW_BOLD : FW_NORMAL;
  tm->tmItalic = f.italic();
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFFFC;
  tm->tmDefaultChar = u'?';
  tm->tmBreakChar = u' ';
  return TRUE;
}
BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop) {
  // Operations that need no source picture go to PatBlt, so src may be null for them.
  if (rop != SRCCOPY && rop != SRCPAINT && rop != SRCAND && rop != SRCINVERT && rop != NOTSRCCOPY) return PatBlt(x, y, w, h, rop);
  return StretchBlt(x, y, w, h, src, xs, ys, w, h, rop);
}
BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD rop) {
  if (!src || !src->m_pState || !src->m_pState->surface) return FALSE;
  DcState* ss = src->m_pState;
  // The source's painter must be done before its pixels are read.
  ss->endSurface();
  QPainter* p = GetQPainter();
  if (!p) return FALSE;
  QRect from(xs, ys, ws, hs);
  // The source corner goes through the source DC's own mapping: with a viewport origin of 10, xs 5
  // reads from pixel 15 of the bitmap.
  QPointF o = ss->transform().map(QPointF(xs, ys));
  from.moveTo(o.toPoint());
  switch (rop) {
    case SRCAND: p->setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case SRCPAINT: p->setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    case SRCINVERT: p->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    default: break;
  }
  p->drawPixmap(QRect(x, y, w, h), *ss->surface, from);
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  return TRUE;
}

// Borrows the painter of the paint session under way for the window. Without a session the DC has
// no painter, and drawing calls do nothing.
CPaintDC::CPaintDC(CWnd* w) {
  KWindow* k = fromHandle(w ? w->GetSafeHwnd() : nullptr);
  m_hWnd = w ? w->GetSafeHwnd() : nullptr;
  PaintSession* ps = currentPaint(k);
  QPainter* p = ps ? ps->get() : nullptr;
  m_pState = newDcState(p, false, k ? (ps ? ps->target : k->widget) : nullptr, k);
  registerDc(this);
  m_ps.hdc = m_hDC;
  // Tells the handler whether it still has to erase the background.
  m_ps.fErase = ps ? !ps->erased : FALSE;
  QRect r = ps ? ps->rect : (k ? k->widget->rect() : QRect());
  m_ps.rcPaint = CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
  if (p && ps->target != k->widget) {
    // A scroll area paints on its viewport: the DC keeps the window's client origin.
    m_pState->vpOrg = -ps->target->pos();
  }
}
CPaintDC::~CPaintDC() = default;

CClientDC::CClientDC(CWnd* w) {
  KWindow* k = fromHandle(w ? w->GetSafeHwnd() : nullptr);
  m_hWnd = w ? w->GetSafeHwnd() : nullptr;
  PaintSession* ps = currentPaint(k);
  m_pState = newDcState(ps ? ps->get() : nullptr, false, k ? k->widget : nullptr, k);
  // During a paint session the DC shares its painter. Outside one, this flag makes beginSurface()
  // open an image on the first drawing call, and the drawing reaches the window when the DC is
  // destroyed.
  m_pState->windowDc = !ps && k;
  registerDc(this);
}
CClientDC::~CClientDC() = default;

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT) {
  CDC* dc = CDC::FromHandle(hdc);
  QPainter* p = dc ? dc->GetQPainter() : nullptr;
  if (!p) return FALSE;
  QPixmap px = iconPixmap(icon);
  if (px.isNull()) return FALSE;
  // A size of 0 means the icon's own size, decided separately for width and height.
  p->drawPixmap(QRect(x, y, cx ? cx : px.width(), cy ? cy : px.height()), px);
  return TRUE;
}
BOOL GetTextExtentPoint32(HDC hdc, LPCTSTR s, int c, LPSIZE sz) {
  CDC* dc = CDC::FromHandle(hdc);
  if (!dc || !sz) return FALSE;
  CSize e = dc->GetTextExtent(s, c);
  *sz = e;
  return TRUE;
}
int FillRect(HDC hdc, const RECT* r, HBRUSH b) {
  CDC* dc = CDC::FromHandle(hdc);
  if (!dc) return 0;
  dc->FillRect(r, CBrush::FromHandle(b));
  return 1;
}
// Returns the handle of the CDC that CWnd::GetDC gives. Pair it with ReleaseDC, which deletes that
// CDC.
HDC GetDC(HWND h) {
  CWnd* w = CWnd::FromHandle(h);
  if (!w) return nullptr;
  CDC* dc = w->GetDC();
  return dc->m_hDC;
}
int ReleaseDC(HWND, HDC hdc) {
  CDC* dc = CDC::FromHandle(hdc);
  // Deletes only a CDC that owns its state, not a wrapper, which goes with the state. The CDC must
  // be on the heap, so do not pass the handle of a CPaintDC or CClientDC declared as a local
  // variable.
  if (dc && dc->m_pState && dc->m_pState->owner == dc) delete dc;
  return 1;
}
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  CDC* dc = CDC::FromHandle(hdc);
  return dc ? dc->SelectObject(h) : nullptr;
}
