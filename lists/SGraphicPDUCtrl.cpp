/*
 * Collects clicked points and draws them as one connected line, together with the short name of a
 * request. A click stores its point and invalidates the window, and the next paint calls draw.
 */
#include "lists/SGraphicPDUCtrl.h"

#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxmsg.h"
#include "platform/orvadb/classes.h"

IMPLEMENT_DYNAMIC(CSGraphicPDUCtrl, CScrollDrawCtrl)

BEGIN_MESSAGE_MAP(CSGraphicPDUCtrl, CScrollDrawCtrl)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CSGraphicPDUCtrl::draw(CDC* dc) {
    // A single point only sets the start position, so a line appears from the second click on.
    if (m_points.GetSize() > 0) {
        dc->MoveTo(m_points[0]);
        for (INT_PTR i = 1; i < m_points.GetSize(); ++i) dc->LineTo(m_points[i]);
    }
    constexpr DbObjectClass kRequest = eOmxClass_Request;
    if (m_object && m_object->getClassId() == kRequest) drawText(CPoint(0, 0), CString(m_object->getShortName()));
}

void CSGraphicPDUCtrl::OnLButtonDown(UINT flags, CPoint point) {
    m_points.Add(point);
    Invalidate(TRUE);
    CScrollDrawCtrl::OnLButtonDown(flags, point);
}
