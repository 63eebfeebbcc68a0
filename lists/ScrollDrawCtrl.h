// The base of the owner-drawn pictures: the subclass paints its whole picture at content scale
// into a back buffer, which is copied to the screen through the zoom mapping, with scroll bars
// when the picture is larger than the window.
#pragma once

#include "platform/mfc/afxwin.h"

class CScrollDrawCtrl : public CWnd {
    DECLARE_DYNAMIC(CScrollDrawCtrl)
public:
    CScrollDrawCtrl();
    ~CScrollDrawCtrl() override;

    virtual BOOL create(const RECT& rect, CWnd* parent, UINT id, int contentWidth, int contentHeight, COLORREF background);
    // Paints the whole picture in content coordinates.
    virtual void draw(CDC* dc) = 0;

    void zoomIn();
    void zoomOut();
    void setMinZoom(float minimum) { m_minZoom = minimum; }
    void setZoomMode(int mode) { m_zoomMode = mode; }
    void updatePageForZoom();
    CDC* getMemoryDC() const { return m_memoryDC; }
    void drawText(CPoint point, const CString& text);
    void scrollHorizontally(bool back, int amount);
    void scrollVertically(bool back, int amount);
    BOOL createBackBuffer(COLORREF textBackground);
    int applyZoom(CDC* dc);

    float getZoom() const { return m_zoom; }
    int getZoomMode() const { return m_zoomMode; }
    CPoint getOrigin() const { return CPoint(m_originX, m_originY); }
    CSize getPage() const { return CSize(m_pageWidth, m_pageHeight); }
    CSize getContentSize() const { return CSize(m_contentWidth, m_contentHeight); }
    // Z of the zoom mapping: the factor x 100 rounded half away from zero.
    static int zoomPercent(float zoom);

protected:
    afx_msg void OnPaint();
    afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnDestroy();
    void scrollBy(bool horizontal, UINT code, UINT position);

    CDC* m_memoryDC = nullptr;
    int m_zoomMode = 0;
    int m_backBufferReady = 0;
    CBitmap* m_backBuffer = nullptr;
    float m_zoom = 1.0f;
    float m_zoomStep = 1.0f;
    float m_minZoom = 0.8f;
    float m_maxZoom = 3.0f;
    COLORREF m_background = 0;
    CRect m_clientRect{0, 0, 0, 0};
    int m_clientWidth = 0, m_clientHeight = 0;
    int m_pageWidth = 0, m_pageHeight = 0;
    int m_originX = 0, m_originY = 0;
    int m_scrollPosX = 0, m_scrollPosY = 0;
    int m_scrollMaxX = 0, m_scrollMaxY = 0;
    int m_contentWidth = 0, m_contentHeight = 0;
    UINT m_id = 0;

    DECLARE_MESSAGE_MAP()
};
