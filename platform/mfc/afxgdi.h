// GDI over QPainter: device contexts, pens, brushes, fonts, bitmaps, regions. Included by afxwin.h.
#pragma once

namespace afx {
// Only named here: CDC holds this by pointer, so code that includes the header compiles without
// knowing what the state contains.
struct DcState;
struct GdiData;
}

// The derived classes add no fields of their own. Each one only creates its kind of object into
// m_hObject and gives the handle back under its own handle type, so a field added to one of them
// would not be present in an object made as a plain CGdiObject.
class CGdiObject : public CObject {
  DECLARE_DYNAMIC(CGdiObject)
 public:
  HGDIOBJ m_hObject = nullptr;
  CGdiObject() = default;
  ~CGdiObject() override;
  operator HGDIOBJ() const { return m_hObject; }
  // The test is made on what AfxLaunder returns because a compiler may assume that this is not
  // null and drop a direct comparison.
  HGDIOBJ GetSafeHandle() const {
    const CGdiObject* self = AfxLaunder(this);
    return self ? self->m_hObject : nullptr;
  }
  // The result is typed as the base class; the FromHandle of each derived class calls this one and
  // casts the pointer down.
  static CGdiObject* FromHandle(HGDIOBJ h);
  BOOL Attach(HGDIOBJ h);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  BOOL CreateStockObject(int nIndex);
  int GetObject(int nCount, LPVOID lpObject) const;
};

class CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)
 public:
  CPen() = default;
  // A constructor has no result, so the BOOL of CreatePen is lost here. Code that must know
  // whether the pen was made can construct an empty CPen and call CreatePen itself.
  CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
  BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
  // The width in a LOGPEN is a POINT, of which only x is used; y has no effect.
  BOOL CreatePenIndirect(const LOGPEN* lp) { return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor); }
  operator HPEN() const { return reinterpret_cast<HPEN>(m_hObject); }
  // The cast is unchecked: h must be the handle of a pen. A brush handle forced to HPEN would come
  // back as a CPen pointer without any error. The same holds for the FromHandle of the other
  // classes.
  static CPen* FromHandle(HPEN h) { return static_cast<CPen*>(CGdiObject::FromHandle(h)); }
};

class CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)
 public:
  CBrush() = default;
  // Explicit because a COLORREF is a plain integer, which could otherwise turn into a temporary
  // brush wherever a CBrush is accepted.
  explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
  // The hatch index comes first and the colour second. Both are integers, so swapped arguments
  // still compile.
  CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }
  BOOL CreateSolidBrush(COLORREF crColor);
  BOOL CreateHatchBrush(int nIndex, COLORREF crColor);
  BOOL CreateSysColorBrush(int nIndex);
  BOOL CreatePatternBrush(CBitmap* pBitmap);
  operator HBRUSH() const { return reinterpret_cast<HBRUSH>(m_hObject); }
  static CBrush* FromHandle(HBRUSH h) { return static_cast<CBrush*>(CGdiObject::FromHandle(h)); }
};

class CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)
 public:
  BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
  BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                  BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                  BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality,
                  BYTE nPitchAndFamily, LPCTSTR lpszFacename);
  // Height in tenths of a point.
  BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC = nullptr);
  int GetLogFont(LOGFONT* pLogFont) const;
  operator HFONT() const { return reinterpret_cast<HFONT>(m_hObject); }
  static CFont* FromHandle(HFONT h) { return static_cast<CFont*>(CGdiObject::FromHandle(h)); }
};

class CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)
 public:
  // From the layer's bitmap resources (afxres.h).
  BOOL LoadBitmap(UINT nIDResource);
  BOOL LoadBitmap(LPCTSTR lpszResourceName);
  BOOL LoadMappedBitmap(UINT nIDBitmap, UINT nFlags = 0, void* lpColorMap = nullptr, int nMapSize = 0);
  BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
  BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
  int GetBitmap(BITMAP* pBitMap) const;
  CSize GetBitmapDimension() const;
  operator HBITMAP() const { return reinterpret_cast<HBITMAP>(m_hObject); }
  static CBitmap* FromHandle(HBITMAP h) { return static_cast<CBitmap*>(CGdiObject::FromHandle(h)); }
};

class CRgn : public CGdiObject {
  DECLARE_DYNAMIC(CRgn)
 public:
  BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
  BOOL CreateRectRgnIndirect(LPCRECT lpRect);
  BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2);
  BOOL CreatePolygonRgn(const POINT* lpPoints, int nCount, int nMode);
  int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode);
  BOOL PtInRegion(int x, int y) const;
  BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
  int GetRgnBox(LPRECT lpRect) const;
  void SetRectRgn(int x1, int y1, int x2, int y2);
  operator HRGN() const { return reinterpret_cast<HRGN>(m_hObject); }
  static CRgn* FromHandle(HRGN h) { return static_cast<CRgn*>(CGdiObject::FromHandle(h)); }
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
};

// The overloads that take a POINT, SIZE, RECT or CString and have a body here only unpack it and
// call the form with separate values. A change in behaviour therefore belongs in that form, and
// the overloads follow.
class CDC : public CObject {
  DECLARE_DYNAMIC(CDC)
 public:
  // The HDC conversion and GetSafeHdc read this handle and not m_hAttribDC, so a change to the
  // other one alone does not show through them.
  HDC m_hDC = nullptr;
  HDC m_hAttribDC = nullptr;

  CDC();
  ~CDC() override;
  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const {
    const CDC* self = AfxLaunder(this);
    return self ? self->m_hDC : nullptr;
  }
  static CDC* FromHandle(HDC hDC);
  BOOL Attach(HDC hDC);
  HDC Detach();
  // A memory DC; selecting a bitmap into it makes the bitmap its surface.
  BOOL CreateCompatibleDC(CDC* pDC);
  BOOL DeleteDC();
  CWnd* GetWindow() const;

  // The overload is chosen by the pointer's static type. A CPen pointer gives back a CPen pointer,
  // ready to be selected again without a cast, while a CRgn pointer has no form of its own and
  // lands here. A bare nullptr fits several overloads equally and does not compile.
  CGdiObject* SelectObject(CGdiObject* pObject);
  CPen* SelectObject(CPen* pPen);
  CBrush* SelectObject(CBrush* pBrush);
  CFont* SelectObject(CFont* pFont);
  CBitmap* SelectObject(CBitmap* pBitmap);
  HGDIOBJ SelectObject(HGDIOBJ h);
  CGdiObject* SelectStockObject(int nIndex);
  CPen* GetCurrentPen() const;
  CBrush* GetCurrentBrush() const;
  CFont* GetCurrentFont() const;
  CBitmap* GetCurrentBitmap() const;
  int SaveDC();
  BOOL RestoreDC(int nSavedDC);

  COLORREF SetTextColor(COLORREF crColor);
  COLORREF GetTextColor() const;
  COLORREF SetBkColor(COLORREF crColor);
  COLORREF GetBkColor() const;
  int SetBkMode(int nBkMode);
  int GetBkMode() const;
  int SetROP2(int nDrawMode);
  UINT SetTextAlign(UINT nFlags);
  int GetDeviceCaps(int nIndex) const;

  int SetMapMode(int nMapMode);
  int GetMapMode() const;
  CSize SetWindowExt(int cx, int cy);
  CSize SetWindowExt(SIZE s) { return SetWindowExt(s.cx, s.cy); }
  CSize SetViewportExt(int cx, int cy);
  CSize SetViewportExt(SIZE s) { return SetViewportExt(s.cx, s.cy); }
  CPoint SetWindowOrg(int x, int y);
  CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
  CPoint SetViewportOrg(int x, int y);
  CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
  CPoint OffsetViewportOrg(int dx, int dy);
  CPoint OffsetWindowOrg(int dx, int dy);
  CPoint GetViewportOrg() const;
  CPoint GetWindowOrg() const;
  CSize GetViewportExt() const;
  CSize GetWindowExt() const;
  // The points are converted in place, so keep a copy if the logical values are needed later. With
  // nCount left at 1, an array has only its first point converted.
  void LPtoDP(LPPOINT lpPoints, int nCount = 1) const;
  void LPtoDP(LPRECT lpRect) const;
  void DPtoLP(LPPOINT lpPoints, int nCount = 1) const;
  void DPtoLP(LPRECT lpRect) const;

  int GetClipBox(LPRECT lpRect) const;
  int SelectClipRgn(CRgn* pRgn);
  int SelectClipRgn(CRgn* pRgn, int nMode);
  int IntersectClipRect(int x1, int y1, int x2, int y2);
  int IntersectClipRect(LPCRECT lpRect) { return IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
  int ExcludeClipRect(int x1, int y1, int x2, int y2);
  int ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
  BOOL PtVisible(int x, int y) const;

  void FillSolidRect(LPCRECT lpRect, COLORREF clr);
  // cx and cy are sizes, whereas Rectangle and Ellipse take the right and bottom edges. The RECT
  // 10, 20, 110, 50 is written here as 10, 20, 100, 30.
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
  void FillRect(LPCRECT lpRect, CBrush* pBrush);
  void FrameRect(LPCRECT lpRect, CBrush* pBrush);
  BOOL FillRgn(CRgn* pRgn, CBrush* pBrush);
  void InvertRect(LPCRECT lpRect);
  BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);
  BOOL Rectangle(int x1, int y1, int x2, int y2);
  BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
  BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
  // p is not a position: its x and y become x3 and y3, the width and height of the ellipse that
  // rounds the corners.
  BOOL RoundRect(LPCRECT r, POINT p) { return RoundRect(r->left, r->top, r->right, r->bottom, p.x, p.y); }
  BOOL Ellipse(int x1, int y1, int x2, int y2);
  BOOL Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
  BOOL Polygon(const POINT* lpPoints, int nCount);
  BOOL Polyline(const POINT* lpPoints, int nCount);
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  BOOL LineTo(int x, int y);
  BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
  CPoint GetCurrentPosition() const;
  COLORREF SetPixel(int x, int y, COLORREF crColor);
  COLORREF GetPixel(int x, int y) const;
  void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
  // The rectangle is not const because GDI's DrawEdge can hand back the inner area through it when
  // BF_ADJUST is set. Pass a copy if the outer rectangle is still needed.
  BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags);
  void DrawFocusRect(LPCRECT lpRect);
  BOOL DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState);
  BOOL DrawIcon(int x, int y, HICON hIcon);
  BOOL DrawIcon(POINT p, HICON hIcon) { return DrawIcon(p.x, p.y, hIcon); }

  BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount);
  // The count comes from the string itself, so an empty CString passes 0 and no terminator has to
  // be searched for.
  BOOL TextOut(int x, int y, const CString& str) { return TextOut(x, y, str.GetString(), str.GetLength()); }
  BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount, LPINT lpDxWidths);
  // lpRect is also an output: with DT_CALCRECT, GDI's DrawText stores the measured size in it and
  // draws nothing.
  int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
  int DrawText(const CString& str, LPRECT lpRect, UINT nFormat) { return DrawText(str.GetString(), str.GetLength(), lpRect, nFormat); }
  CSize GetTextExtent(LPCTSTR lpszString, int nCount) const;
  CSize GetTextExtent(const CString& str) const { return GetTextExtent(str.GetString(), str.GetLength()); }
  CSize GetOutputTextExtent(const CString& str) const { return GetTextExtent(str); }
  BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const;
  // The class has no setter for this spacing, so the answer is a constant.
  int GetTextCharacterExtra() const { return 0; }

  BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
  BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                  int nSrcWidth, int nSrcHeight, DWORD dwRop);
  int SetStretchBltMode(int) { return 0; }

  // The layer's own: the painter behind the DC (null while nothing can be drawn).
  QPainter* GetQPainter() const;
  afx::DcState* m_pState = nullptr;

 protected:
  // Protected so that derived DCs can call it. Their destructors run before that of CDC, and their
  // m_hWnd is gone by the time the base destructor runs, so any clean-up that needs both the
  // window and the drawing state has to happen in the derived one.
  void ReleaseState();
};

class CPaintDC : public CDC {
  DECLARE_DYNAMIC(CPaintDC)
 public:
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;
  // The braces zero the whole structure before the constructor body runs, so its fields hold
  // defined values even if nothing fills them.
  PAINTSTRUCT m_ps{};
  HWND m_hWnd = nullptr;
};

class CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)
 public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;
  HWND m_hWnd = nullptr;
};

// Adds nothing to CClientDC, so it draws on the same surface with the same origin. Without a
// DECLARE_DYNAMIC of its own it also reports the run-time class of CClientDC, and IsKindOf cannot
// tell the two apart.
class CWindowDC : public CClientDC {
 public:
  explicit CWindowDC(CWnd* pWnd) : CClientDC(pWnd) {}
};

// A declaration is enough for the prototypes below, even for the one that returns a QPixmap by
// value, but code that calls them must include the Qt header.
class QPixmap;
// Icons of the layer's own making: a new handle (freed by DestroyIcon), and the picture of one.
HICON AfxCreateIconFromPixmap(const QPixmap& pixmap);
// A shared icon, as LoadIcon's are: it lives as long as the process, and DestroyIcon leaves it.
HICON AfxCreateSharedIconFromPixmap(const QPixmap& pixmap);
QPixmap AfxPixmapFromIcon(HICON hIcon);

// Several of these functions share a name with a method above. Inside CGdiObject, CDC and their
// derived classes the method hides the function, so the handle version has to be called with a
// leading ::.
HGDIOBJ GetStockObject(int i);
BOOL DeleteObject(HGDIOBJ hObject);
int GetObject(HGDIOBJ h, int c, LPVOID pv);
HBRUSH CreateSolidBrush(COLORREF color);
HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
HFONT CreateFontIndirect(const LOGFONT* lplf);
HBITMAP LoadBitmap(HINSTANCE hInstance, LPCTSTR lpBitmapName);
HICON LoadIcon(HINSTANCE hInstance, LPCTSTR lpIconName);
// The result is an untyped HANDLE because type selects the kind of image; the caller casts it to
// the handle type it asked for.
HANDLE LoadImage(HINSTANCE hInst, LPCTSTR name, UINT type, int cx, int cy, UINT fuLoad);
BOOL DestroyIcon(HICON hIcon);
HICON CopyIcon(HICON hIcon);
BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth,
                UINT istepIfAniCur, HBRUSH hbrFlickerFreeDraw, UINT diFlags);
BOOL GetTextExtentPoint32(HDC hdc, LPCTSTR lpString, int c, LPSIZE psizl);
int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
// No object owns this DC, so each successful call needs a matching ReleaseDC with the same window
// on every way out. A CClientDC ties that to its scope instead.
HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
