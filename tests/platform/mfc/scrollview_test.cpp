// Form views scroll as in Windows: the window's bars show while the form is larger than the
// client area, they take their room out of it, and scrolling moves the form's items. A window of
// the program's own class shows the bars its style asks for while their range can scroll.
#include <gtest/gtest.h>

#include <QtWidgets>

#include "platform/mfc/afxdocview.h"
#include "platform/mfc/afxres.h"
#include "tests/platform/mfc/mfc_test_util.h"

using namespace mfctest;

namespace {

constexpr UINT IDD_SCROLL_FORM = 9181;
constexpr int IDC_TOP_EDIT = 1181;

const AFX_DLGITEM scrollFormItems[] = {
    RcEditText(IDC_TOP_EDIT, 10, 10, 80, 14, WS_BORDER | WS_VISIBLE),
};

AFX_RESOURCES(scrollViewTestResources) {
  AfxRegisterDialogTemplate({IDD_SCROLL_FORM, u"", 0, 0, 300, 200, DS_SETFONT | WS_CHILD, 0, nullptr, 8, scrollFormItems,
                             AFX_DIALOG_ITEMS_COUNT(scrollFormItems)});
}

class SizeLogForm : public CFormView {
 public:
  SizeLogForm() : CFormView(IDD_SCROLL_FORM) {}
  std::vector<CSize> sizes;

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy) {
    sizes.emplace_back(cx, cy);
    CFormView::OnSize(type, cx, cy);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SizeLogForm, CFormView)
  ON_WM_SIZE()
END_MESSAGE_MAP()

class BarWindow : public CWnd {
 public:
  std::vector<std::pair<UINT, UINT>> scrolls;
  QScrollBar* bar(Qt::Orientation o) const {
    for (QScrollBar* b : GetQWidget()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
      if (b->orientation() == o) return b;
    return nullptr;
  }
  bool shows(Qt::Orientation o) const { return bar(o) && bar(o)->isVisibleTo(GetQWidget()); }
  CSize client() const {
    CRect r;
    GetClientRect(&r);
    return r.Size();
  }

 protected:
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar*) {
    scrolls.emplace_back(code, pos);
    if (code == SB_THUMBTRACK) SetScrollPos(SB_VERT, static_cast<int>(pos));
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BarWindow, CWnd)
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

struct ScrollForm : ::testing::Test {
  LogFrame top;
  SizeLogForm* form = new SizeLogForm;   // a view deletes itself with its window
  int bar = GetSystemMetrics(SM_CXVSCROLL);
  void SetUp() override {
    ASSERT_TRUE(top.CreateTop(900, 700));
    ASSERT_TRUE(form->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 150), &top, 1, nullptr));
  }
  void TearDown() override { top.DestroyWindow(); }
  CSize client() const {
    CRect r;
    form->GetClientRect(&r);
    return r.Size();
  }
  CPoint itemPos() const {
    CRect r;
    form->GetDlgItem(IDC_TOP_EDIT)->GetWindowRect(&r);
    form->ScreenToClient(&r);
    return r.TopLeft();
  }
};

}  // namespace

TEST_F(ScrollForm, BarsShowWhileTheTemplateIsLargerAndTakeTheirRoomFromTheClientArea) {
  const CSize total = form->GetTotalSize();
  EXPECT_GT(total.cx, 200);
  EXPECT_GT(total.cy, 150);
  EXPECT_TRUE(form->IsScrollBarVisible(SB_HORZ));
  EXPECT_TRUE(form->IsScrollBarVisible(SB_VERT));
  EXPECT_EQ(client(), CSize(200 - bar, 150 - bar));
  form->sizes.clear();
  form->MoveWindow(0, 0, total.cx + 10, total.cy + 10, TRUE);
  EXPECT_FALSE(form->IsScrollBarVisible(SB_HORZ));
  EXPECT_FALSE(form->IsScrollBarVisible(SB_VERT));
  EXPECT_EQ(client(), CSize(total.cx + 10, total.cy + 10));
  // The view hears the client size, not the window's.
  ASSERT_FALSE(form->sizes.empty());
  EXPECT_EQ(form->sizes.back(), client());
  // Only one dimension too small: one bar, unless that bar makes the other one needed.
  form->MoveWindow(0, 0, total.cx + 2 * bar, total.cy / 2, TRUE);
  EXPECT_TRUE(form->IsScrollBarVisible(SB_VERT));
  EXPECT_FALSE(form->IsScrollBarVisible(SB_HORZ));
  EXPECT_EQ(form->sizes.back(), CSize(total.cx + bar, total.cy / 2));
}

TEST_F(ScrollForm, ScrollingMovesTheItemsAndStopsAtTheEnd) {
  const CPoint home = itemPos();
  const CSize total = form->GetTotalSize();
  form->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  const int line = form->GetScrollPosition().y;
  EXPECT_GT(line, 0);
  EXPECT_EQ(itemPos(), CPoint(home.x, home.y - line));
  form->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  form->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  const CPoint end(total.cx - client().cx, total.cy - client().cy);
  EXPECT_EQ(form->GetScrollPosition(), end);
  EXPECT_EQ(itemPos(), CPoint(home.x - end.x, home.y - end.y));
  form->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
  EXPECT_EQ(form->GetScrollPosition(), end);
  form->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 5), 0);
  EXPECT_EQ(form->GetScrollPosition().x, 5);
  // The bar the user drags stands where the view puts it.
  QScrollBar* vbar = nullptr;
  for (QScrollBar* b : form->GetQWidget()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
    if (b->orientation() == Qt::Vertical) vbar = b;
  ASSERT_NE(vbar, nullptr);
  vbar->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(form->GetScrollPosition().y, 0);
  EXPECT_EQ(vbar->value(), 0);
  // A smaller total takes the bars away and brings the items home.
  form->ScrollToPosition(CPoint(5, 5));
  form->SetScrollSizes(MM_TEXT, CSize(10, 10));
  EXPECT_FALSE(form->IsScrollBarVisible(SB_VERT));
  EXPECT_EQ(form->GetScrollPosition(), CPoint(0, 0));
  EXPECT_EQ(itemPos(), home);
}

TEST_F(ScrollForm, TheWheelScrollsVertically) {
  form->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_GT(form->GetScrollPosition().y, 0);
  form->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(WHEEL_DELTA * 10)), 0);
  EXPECT_EQ(form->GetScrollPosition().y, 0);
}

TEST(WindowBars, AWindowOfItsOwnClassShowsItsBarsWhileTheirRangeCanScroll) {
  LogFrame top;
  ASSERT_TRUE(top.CreateTop(900, 700));
  const int extent = GetSystemMetrics(SM_CXVSCROLL);
  BarWindow w;
  ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW), nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL,
                         CRect(0, 0, 200, 150), &top, 5));
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMax = 400;
  info.nPage = 150;
  w.SetScrollInfo(SB_VERT, &info, TRUE);
  info.nMax = 100;
  info.nPage = 300;   // all of it in view: no bar
  w.SetScrollInfo(SB_HORZ, &info, TRUE);
  EXPECT_TRUE(w.shows(Qt::Vertical));
  EXPECT_FALSE(w.shows(Qt::Horizontal));
  EXPECT_EQ(w.client(), CSize(200 - extent, 150));

  // The user drags the bar: the window hears where to, and the bar stands where it puts it.
  QScrollBar* vbar = w.bar(Qt::Vertical);
  ASSERT_NE(vbar, nullptr);
  EXPECT_EQ(vbar->maximum(), 400 - 149);
  vbar->setSliderPosition(120);
  ASSERT_FALSE(w.scrolls.empty());
  EXPECT_EQ(w.scrolls.back(), std::make_pair(static_cast<UINT>(SB_THUMBTRACK), 120u));
  EXPECT_EQ(w.GetScrollPos(SB_VERT), 120);
  w.SetScrollPos(SB_VERT, 30, TRUE);
  EXPECT_EQ(vbar->value(), 30);

  // A page that covers the range takes the bar away and gives its room back; a wider range brings
  // the horizontal one although the style did not ask for it, as SetScrollInfo does in Windows.
  info.fMask = SIF_PAGE;
  info.nPage = 500;
  w.SetScrollInfo(SB_VERT, &info, TRUE);
  EXPECT_FALSE(w.shows(Qt::Vertical));
  EXPECT_EQ(w.client(), CSize(200, 150));
  info.fMask = SIF_RANGE;
  info.nMax = 600;
  w.SetScrollInfo(SB_HORZ, &info, TRUE);
  EXPECT_TRUE(w.shows(Qt::Horizontal));
  EXPECT_EQ(w.client(), CSize(200, 150 - extent));
  w.DestroyWindow();
  top.DestroyWindow();
}
