// Controls ask their parent for their colours before they paint: the message per control kind,
// the text colour and brush the parent gives, and the control's own answer through reflection.
#include <gtest/gtest.h>

#include <QtTest>
#include <QtWidgets>

#include "tests/platform/mfc/mfc_test_util.h"

using namespace mfctest;
using kelmot::test::showActive;

namespace {

constexpr int IDC_EDIT = 201, IDC_STATIC_TEXT = 202, IDC_BUTTON = 203, IDC_CHECK = 204, IDC_LIST = 205,
              IDC_READONLY = 206, IDC_OWN = 207;

// A parent that notes every colour request and answers two of the controls itself, leaving the
// others to the default of CWnd.
class ColorFrame : public LogFrame {
 public:
  std::map<int, UINT> kinds;  // control id -> the nCtlColor it asked with
  // The handler gives out this brush's raw handle, so the brush has to live as long as the
  // controls may paint.
  CBrush yellow;
  ColorFrame() { yellow.CreateSolidBrush(RGB(255, 255, 0)); }

 protected:
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
    kinds[id] = nCtlColor;
    if (id == IDC_EDIT || id == IDC_STATIC_TEXT) {
      // The answer has two parts: the text colour is set in the DC, and the returned brush fills
      // the background.
      pDC->SetTextColor(RGB(255, 0, 0));
      return static_cast<HBRUSH>(yellow.GetSafeHandle());
    }
    return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ColorFrame, LogFrame)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

// An edit that picks its own colours from the reflected message.
class BlueEdit : public CEdit {
 public:
  CBrush blue;
  BlueEdit() { blue.CreateSolidBrush(RGB(0, 0, 255)); }

 protected:
  // In MFC a brush returned from the reflected handler settles the colours, and a null one would
  // pass the question on to the parent.
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT) {
    pDC->SetTextColor(RGB(255, 255, 255));
    return static_cast<HBRUSH>(blue.GetSafeHandle());
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(BlueEdit, CEdit)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

int countPixels(const QImage& img, const std::function<bool(QColor)>& f) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (f(img.pixelColor(x, y))) ++n;
  return n;
}
// The limits admit only pixels near the full colour: a glyph edge blended halfway between red and
// yellow, about (255, 128, 0), counts as neither.
bool reddish(QColor c) { return c.red() > 170 && c.green() < 90 && c.blue() < 90; }
bool yellowish(QColor c) { return c.red() > 230 && c.green() > 230 && c.blue() < 40; }
bool bluish(QColor c) { return c.red() < 40 && c.green() < 40 && c.blue() > 200; }

class CtlColorTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so the tests can rely on every
  // control. The texts of wide letters give enough coloured pixels to count.
  void SetUp() override {
    ASSERT_TRUE(frame.CreateTop(400, 300));
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 200, 34), &frame, IDC_EDIT));
    ASSERT_TRUE(text.Create(u"WWWWWWWW", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(10, 40, 200, 64), &frame, IDC_STATIC_TEXT));
    ASSERT_TRUE(button.Create(u"Push", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 70, 100, 94), &frame, IDC_BUTTON));
    ASSERT_TRUE(check.Create(u"Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(110, 70, 200, 94), &frame, IDC_CHECK));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 100, 200, 160), &frame, IDC_LIST));
    ASSERT_TRUE(readOnly.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY, CRect(210, 10, 390, 34), &frame, IDC_READONLY));
    ASSERT_TRUE(own.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(210, 40, 390, 64), &frame, IDC_OWN));
    edit.SetWindowText(u"WWWWWWWW");
    own.SetWindowText(u"WWWW");
    list.AddString(u"item");
    showActive(&frame);
  }
  // Declared before the controls and so destroyed after them, which keeps the parent and its brush
  // alive until its children are gone.
  ColorFrame frame;
  CEdit edit, readOnly;
  BlueEdit own;
  CStatic text;
  CButton button, check;
  CListBox list;
};

TEST_F(CtlColorTest, EachControlKindAsksWithItsOwnCode) {
  // Capturing makes the control paint, and painting is what sends the request. The edit with its
  // own colours is left out because it is tested through reflection below.
  for (CWnd* w : std::initializer_list<CWnd*>{&edit, &text, &button, &check, &list, &readOnly})
    ASSERT_FALSE(kelmot::test::captureWindow(w, "mfc_ctlcolor_kind.png").empty());
  // A control that never asked would read as 0 from the map, which none of the expected codes
  // equals.
  EXPECT_EQ(frame.kinds[IDC_EDIT], static_cast<UINT>(CTLCOLOR_EDIT));
  EXPECT_EQ(frame.kinds[IDC_STATIC_TEXT], static_cast<UINT>(CTLCOLOR_STATIC));
  EXPECT_EQ(frame.kinds[IDC_BUTTON], static_cast<UINT>(CTLCOLOR_BTN));
  // Of the buttons only the push button uses the button code; a check box asks as a static, and so
  // does a read-only edit.
  EXPECT_EQ(frame.kinds[IDC_CHECK], static_cast<UINT>(CTLCOLOR_STATIC));
  EXPECT_EQ(frame.kinds[IDC_LIST], static_cast<UINT>(CTLCOLOR_LISTBOX));
  EXPECT_EQ(frame.kinds[IDC_READONLY], static_cast<UINT>(CTLCOLOR_STATIC));
}

TEST_F(CtlColorTest, ParentColoursDrawTheEditAndTheStatic) {
  for (CWnd* w : std::initializer_list<CWnd*>{&edit, &text}) {
    std::string path = kelmot::test::captureWindow(w, w == &edit ? "mfc_ctlcolor_edit.png" : "mfc_ctlcolor_static.png");
    ASSERT_FALSE(path.empty());
    QImage img(QString::fromStdString(path));
    ASSERT_FALSE(img.isNull());
    // Glyph strokes cover little, so ten red pixels are enough, while the brush must fill a third
    // of the image: 1520 pixels of 190 by 24.
    EXPECT_GT(countPixels(img, reddish), 10) << path;
    EXPECT_GT(countPixels(img, yellowish), img.width() * img.height() / 3) << path;
  }
  // A control the parent leaves alone keeps no red.
  std::string path = kelmot::test::captureWindow(&readOnly, "mfc_ctlcolor_plain.png");
  QImage img(QString::fromStdString(path));
  EXPECT_EQ(countPixels(img, reddish), 0);
}

TEST_F(CtlColorTest, ReflectedAnswerOfTheControlWins) {
  std::string path = kelmot::test::captureWindow(&own, "mfc_ctlcolor_reflect.png");
  ASSERT_FALSE(path.empty());
  QImage img(QString::fromStdString(path));
  // The parent gives no colour for this id, so the blue can only come from the edit's own handler.
  EXPECT_GT(countPixels(img, bluish), img.width() * img.height() / 3);
}
}  // namespace
