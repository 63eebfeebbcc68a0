// The request page's drawing surface: the request's short name and a line through the points
// the user clicked. The page never shows it.
#pragma once

#include "lists/ScrollDrawCtrl.h"
#include "platform/mfc/afxcoll.h"
#include "platform/orvadb/types.h"

class CSGraphicPDUCtrl : public CScrollDrawCtrl {
    DECLARE_DYNAMIC(CSGraphicPDUCtrl)
public:
    void draw(CDC* dc) override;
    virtual void setObject(ODBObjectPtr object) { m_object = object; }
    const CArray<CPoint, CPoint&>& getPoints() const { return m_points; }

protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);

    ODBObjectPtr m_object;
    CArray<CPoint, CPoint&> m_points;

    DECLARE_MESSAGE_MAP()
};
