// The count of live GDI objects: each object made counts until it is deleted.
#include <gtest/gtest.h>

#include "platform/mfc/afxgdiext.h"
#include "platform/mfc/afxwin.h"

TEST(GdiObjectCount, EveryObjectMadeCountsUntilItIsDeleted) {
    const DWORD before = GetGuiResources(nullptr, GR_GDIOBJECTS);
    CBrush brush(RGB(1, 2, 3));
    CPen pen(PS_SOLID, 1, RGB(4, 5, 6));
    CFont font;
    font.CreatePointFont(90, u"Arial");
    EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), before + 3);
    brush.DeleteObject();
    pen.DeleteObject();
    font.DeleteObject();
    EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), before);
    EXPECT_EQ(GetGuiResources(nullptr, 1), 0u) << "other kinds are not counted";
}
