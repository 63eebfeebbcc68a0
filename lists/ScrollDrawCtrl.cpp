/*
 * Implements a child window that scrolls and zooms a picture drawn by its draw method. create must
 * run first: it makes the window, the memory DC and the back buffer, and resets the scroll state.
 * On each paint draw fills the bitmap unscaled, and OnPaint copies it to the window, with the
 * origin choosing the part and the mapping mode the scale. Scrolling changes the origin, zooming
 * the factor and the visible page, and both then ask for a repaint. The bitmap is selected into
 * the memory DC only while it is being used, so that it can be replaced at other times.
 */
#include "lists/ScrollDrawCtrl.h"

#include <cmath>

#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxmsg.h"

IMPLEMENT_DYNAMIC(CScrollDrawCtrl, CWnd)

BEGIN_MESSAGE_MAP(CScrollDrawCtrl, CWnd)
    ON_WM_PAINT()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
// The cast cuts towards zero, so half is added away from zero first: 2.5 gives 3 and -2.5 gives
// -3.
int roundHalfAway(float v) { return static_cast<int>(v < 0 ? v - 0.5f : v + 0.5f); }
}  // namespace

CScrollDrawCtrl::CScrollDrawCtrl() : m_backBuffer(new CBitmap) {}

CScrollDrawCtrl::~CScrollDrawCtrl() {
    delete m_memoryDC;
    delete m_backBuffer;
}

// The memory DC was made for this window and may not outlive it.
void CScrollDrawCtrl::OnDestroy() {
    delete m_memoryDC;
    m_memoryDC = nullptr;
    m_backBufferReady = 0;
    CWnd::OnDestroy();
}

// May be called again for another size: the old window is destroyed and the state starts over.
// Returns FALSE when the window, the DC or the bitmap cannot be made.
BOOL CScrollDrawCtrl::create(const RECT& rect, CWnd* parent, UINT id, int contentWidth, int contentHeight, COLORREF background) {
    m_contentWidth = contentWidth;
    m_contentHeight = contentHeight;
    m_background = background;
    m_id = id;
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (rect.right - rect.left < contentWidth) style |= WS_HSCROLL;
    if (rect.bottom - rect.top < contentHeight) style |= WS_VSCROLL;
    // The memory DC was made for the old window: it goes first.
    delete m_memoryDC;
    m_memoryDC = nullptr;
    // DestroyWindow runs OnDestroy, which deletes the memory DC too. The pointer is already null
    // by then, so nothing is deleted twice.
    if (GetSafeHwnd()) DestroyWindow();
    // Windows can send WM_SIZE while CreateEx is still running. With the flag at 0 OnSize returns
    // before it touches the back buffer.
    m_backBufferReady = 0;
    LPCTSTR windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
    if (!CreateEx(WS_EX_CLIENTEDGE, windowClass, nullptr, style, rect, parent, id)) return FALSE;
    m_memoryDC = new CDC;
    m_originX = m_originY = 0;
    GetClientRect(&m_clientRect);
    // The page starts as the client size, which is right for a zoom of 1; updatePageForZoom adapts
    // it later.
    m_clientWidth = m_pageWidth = m_clientRect.Width();
    m_clientHeight = m_pageHeight = m_clientRect.Height();
    if (!createBackBuffer(RGB(0, 0, 0))) return FALSE;
    m_scrollPosX = m_scrollPosY = 0;
    m_scrollMaxX = contentWidth;
    m_scrollMaxY = contentHeight;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = contentWidth;
    info.nPage = static_cast<UINT>(m_pageWidth);
    SetScrollInfo(SB_HORZ, &info, TRUE);
    info.nMax = contentHeight;
    info.nPage = static_cast<UINT>(m_pageHeight);
    SetScrollInfo(SB_VERT, &info, TRUE);
    return TRUE;
}

BOOL CScrollDrawCtrl::createBackBuffer(COLORREF textBackground) {
    m_backBufferReady = 1;
    // The bitmap covers the larger of content and client area in each direction.
    const int width = std::max(m_contentWidth, m_clientRect.Width());
    const int height = std::max(m_contentHeight, m_clientRect.Height());
    CClientDC client(this);
    if (!m_memoryDC->CreateCompatibleDC(&client)) return FALSE;
    m_memoryDC->SetBkColor(textBackground);
    delete m_backBuffer;
    m_backBuffer = new CBitmap;
    if (!m_backBuffer->CreateCompatibleBitmap(&client, width, height)) return FALSE;
    CBitmap* previous = m_memoryDC->SelectObject(m_backBuffer);
    m_memoryDC->FillSolidRect(0, 0, width, height, m_background);
    Invalidate(TRUE);
    // GDI does not delete a bitmap that is selected into a DC. Putting the former one back lets
    // OnSize and the next call replace it.
    m_memoryDC->SelectObject(previous);
    return TRUE;
}

// A factor of 1.1 gives 110. Rounding keeps the small errors of repeated float steps from costing
// a whole percent.
int CScrollDrawCtrl::zoomPercent(float zoom) { return roundHalfAway(static_cast<float>(zoom * 100.0)); }

int CScrollDrawCtrl::applyZoom(CDC* dc) {
    // The mode has to be set before the extents, which other mapping modes ignore. With a window
    // extent of 100, a viewport extent of 150 draws 100 units over 150 pixels.
    const int previous = dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(100, 100);
    const int z = zoomPercent(m_zoom);
    // Mode 1 stretches the width only and mode 2 the height only; other values scale both alike.
    if (m_zoomMode == 1)
        dc->SetViewportExt(z, 100);
    else if (m_zoomMode == 2)
        dc->SetViewportExt(100, z);
    else
        dc->SetViewportExt(z, z);
    return previous;
}

void CScrollDrawCtrl::OnPaint() {
    CPaintDC dc(this);
    // Beside and below the picture the window shows its background, at any zoom.
    CRect client;
    GetClientRect(&client);
    // Filled before applyZoom, while one unit is still one pixel; afterwards the client rectangle
    // would be scaled as well.
    dc.FillSolidRect(&client, m_background);
    applyZoom(&dc);
    if (!m_memoryDC) return;
    CBitmap* previous = m_memoryDC->SelectObject(m_backBuffer);
    // Clears what the last paint left in the bitmap, so draw starts on white and needs to erase
    // nothing.
    m_memoryDC->PatBlt(0, 0, m_contentWidth, m_contentHeight, WHITENESS);
    draw(m_memoryDC);
    // The origin offsets the source and is counted in unscaled picture units. The zoom is applied
    // only here, through the mapping of the target DC.
    dc.BitBlt(0, 0, m_contentWidth, m_contentHeight, m_memoryDC, m_originX, m_originY, SRCCOPY);
    m_memoryDC->SelectObject(previous);
}

void CScrollDrawCtrl::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    m_clientRect.right = m_clientRect.left + cx;
    m_clientRect.bottom = m_clientRect.top + cy;
    if (!m_backBufferReady) return;
    GetClientRect(&m_clientRect);
    CClientDC client(this);
    delete m_backBuffer;
    // The new bitmap is not filled, because OnPaint whitens its content area and draws it again.
    m_backBuffer = new CBitmap;
    m_backBuffer->CreateCompatibleBitmap(&client, std::max(m_contentWidth, m_clientRect.Width()),
                                         std::max(m_contentHeight, m_clientRect.Height()));
    Invalidate(FALSE);
}

void CScrollDrawCtrl::scrollBy(bool horizontal, UINT code, UINT position) {
    int& origin = horizontal ? m_originX : m_originY;
    int& scrollPos = horizontal ? m_scrollPosX : m_scrollPosY;
    // The furthest origin that still fills the page: content 800 and page 300 give 500, so a line
    // down from 495 stops at 500. If the content is smaller than the page, limit is negative and
    // the origin stays at 0.
    const int limit = (horizontal ? m_scrollMaxX - m_pageWidth : m_scrollMaxY - m_pageHeight);
    bool handled = true;
    bool stepped = true;
    switch (code) {
    case SB_LINEUP:
        if (origin > 0) origin = std::max(origin - 10, 0);
        break;
    case SB_LINEDOWN:
        if (origin < limit) origin = std::min(origin + 10, limit);
        break;
    case SB_PAGEUP:
        if (origin > 0) origin = std::max(origin - 50, 0);
        break;
    case SB_PAGEDOWN:
        if (origin < limit) origin = std::min(origin + 50, limit);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        // The scroll methods called below set the origin, the position and the bar themselves, so
        // the common update after the switch is skipped.
        stepped = false;
        const int target = static_cast<int>(position);
        const bool back = target < scrollPos;
        // position is absolute while the scroll methods take a direction and a distance: from 120
        // to 90 means back by 30.
        const int amount = std::abs(target - scrollPos);
        if (horizontal)
            scrollHorizontally(back, amount);
        else
            scrollVertically(back, amount);
        break;
    }
    default:
        // Other codes, such as the end of a scroll, move nothing and cause no repaint.
        handled = stepped = false;
    }
    if (stepped) {
        scrollPos = origin;
        SetScrollPos(horizontal ? SB_HORZ : SB_VERT, scrollPos, TRUE);
    }
    if (handled) Invalidate(TRUE);
}

void CScrollDrawCtrl::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
    scrollBy(true, code, position);
    CWnd::OnHScroll(code, position, bar);
}

void CScrollDrawCtrl::OnVScroll(UINT code, UINT position, CScrollBar* bar) {
    scrollBy(false, code, position);
    CWnd::OnVScroll(code, position, bar);
}

// A negative amount stands for half a page. The origin is held between 0 and the limit, and the
// bar is then set from it, so both agree even if the requested distance was too long.
void CScrollDrawCtrl::scrollHorizontally(bool back, int amount) {
    if (amount < 0) amount = m_pageWidth / 2;
    const int limit = m_scrollMaxX - m_pageWidth;
    if (back) {
        if (m_originX != 0) m_originX = std::max(m_originX - amount, 0);
    } else if (m_originX < limit) {
        m_originX = std::min(m_originX + amount, limit);
    }
    m_scrollPosX = m_originX;
    if (GetSafeHwnd()) SetScrollPos(SB_HORZ, m_scrollPosX, TRUE);
}

void CScrollDrawCtrl::scrollVertically(bool back, int amount) {
    // No movement means neither the position nor the bar has to be set.
    if (amount == 0) return;
    if (amount < 0) amount = m_pageHeight / 2;
    const int limit = m_scrollMaxY - m_pageHeight;
    if (back) {
        if (m_originY != 0) m_originY = std::max(m_originY - amount, 0);
    } else if (m_originY < limit) {
        m_originY = std::min(m_originY + amount, limit);
    }
    m_scrollPosY = m_originY;
    if (GetSafeHwnd()) SetScrollPos(SB_VERT, m_scrollPosY, TRUE);
}

void CScrollDrawCtrl::zoomIn() {
    if (m_zoom >= m_maxZoom) {
        AfxMessageBox(u"Maximal zoom reached!", MB_OK);
        return;
    }
    // The step counts in tenths: an m_zoomStep of 1 takes a factor of 1.0 to 1.1.
    m_zoom += static_cast<float>(m_zoomStep * 0.1);
    updatePageForZoom();
    if (GetSafeHwnd()) Invalidate(FALSE);
}

void CScrollDrawCtrl::zoomOut() {
    if (m_minZoom >= m_zoom) {
        AfxMessageBox(u"Minimal zoom reached!", MB_OK);
        return;
    }
    m_zoom -= static_cast<float>(m_zoomStep * 0.1);
    updatePageForZoom();
    if (GetSafeHwnd()) Invalidate(FALSE);
}

void CScrollDrawCtrl::updatePageForZoom() {
    auto page = [this](int client, int content, int& current) {
        // The page is the part of the content that fits the window, in content units: 300 pixels
        // show 150 units at zoom 2 and 600 at zoom 0.5. A smaller page raises the scroll limit, so
        // the far edge can still be reached when enlarged.
        const int q = roundHalfAway(static_cast<float>(client) / m_zoom);
        if (m_zoom < 1.0f) {
            // When shrunk, the page changes only while the content is larger than what fits;
            // otherwise the former page size stays.
            if (content > q) current = q;
        } else {
            current = q;
        }
    };
    page(m_clientWidth, m_contentWidth, m_pageWidth);
    page(m_clientHeight, m_contentHeight, m_pageHeight);
    if (!GetSafeHwnd()) return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    // Only the page is passed on, so range and position of the bars keep their values.
    info.fMask = SIF_PAGE;
    info.nPage = static_cast<UINT>(m_pageWidth);
    SetScrollInfo(SB_HORZ, &info, TRUE);
    info.nPage = static_cast<UINT>(m_pageHeight);
    SetScrollInfo(SB_VERT, &info, TRUE);
}

void CScrollDrawCtrl::drawText(CPoint point, const CString& text) {
    // Writes into the memory DC, so the text reaches the picture only when called from draw, while
    // OnPaint has the bitmap selected. Before create there is no DC and the call does nothing.
    if (m_memoryDC && m_memoryDC->GetSafeHdc()) m_memoryDC->TextOut(point.x, point.y, text);
}
