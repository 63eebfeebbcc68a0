// The dialog font: templates name the Windows dialog faces, which a metric-compatible face stands
// in for, so that a template comes out in the pixel sizes Windows gives it and its texts fit.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>
#include <QWidget>

#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxres.h"
#include "platform/mfc/afxwin.h"
#include "tests/support/kelmot_test_support.h"

namespace {

constexpr UINT IDD_FACES = 9440;   // one template per face, from here on
constexpr UINT IDC_FACE_LABEL = 9460;

// The Windows dialog faces as templates name them (none: the template default).
const char16_t* const kFaces[] = {u"MS Shell Dlg", u"MS Shell Dlg 2", u"MS Sans Serif", u"Microsoft Sans Serif",
                                  u"Tahoma", nullptr};
constexpr int kFaceCount = static_cast<int>(std::size(kFaces));

// The Find dialog's label, as narrow as Windows needs it.
const AFX_DLGITEM kFaceItems[] = {RcLText(u"String or", IDC_FACE_LABEL, 8, 9, 33, 12)};

AFX_RESOURCES(dialogFontResources) {
  for (int i = 0; i < kFaceCount; ++i)
    AfxRegisterDialogTemplate({IDD_FACES + static_cast<UINT>(i), u"Face", 0, 0, 322, 106,
                               WS_POPUP | WS_CAPTION | DS_SETFONT, 0, kFaces[i], 8, kFaceItems, 1});
}

bool hasStandIn() { return QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")); }

CRect mapped(const CDialog& dlg, CRect units) {
  dlg.MapDialogRect(&units);
  return units;
}

}  // namespace

// 8 pt at 96 dpi: 6 x 13 pixels per 4 x 8 dialog units, as Windows gives its dialog font; the
// controls, the dialog and the fonts of a LOGFONT naming a dialog face follow.
TEST(DialogFont, WindowsDialogFacesGiveWindowsBaseUnits) {
  if (!hasStandIn()) GTEST_SKIP() << "Liberation Sans (fonts-liberation) is not installed";
  for (int i = 0; i < kFaceCount; ++i) {
    SCOPED_TRACE(kFaces[i] ? kelmot::test::utf8(CString(kFaces[i])) : std::string("template default"));
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_FACES + static_cast<UINT>(i), nullptr));
    EXPECT_EQ(mapped(dlg, CRect(0, 0, 4, 8)), CRect(0, 0, 6, 13));
    EXPECT_EQ(mapped(dlg, CRect(8, 9, 8 + 33, 9 + 12)), CRect(12, 15, 62, 35));
    CRect client;
    dlg.GetClientRect(&client);
    EXPECT_EQ(client.Size(), CSize(483, 172));
    QFontInfo face(dlg.GetQWidget()->font());
    EXPECT_EQ(face.family().toStdString(), "Liberation Sans");
    EXPECT_EQ(face.pixelSize(), 11);
    CWnd* label = dlg.GetDlgItem(IDC_FACE_LABEL);
    ASSERT_NE(label, nullptr);
    CRect r;
    label->GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 50);
    EXPECT_LE(label->GetQWidget()->fontMetrics().horizontalAdvance(QStringLiteral("String or")), r.Width());
    dlg.DestroyWindow();
  }
  // A font made from a LOGFONT that names a dialog face takes the same stand-in at its height.
  LOGFONT lf{};
  lf.lfHeight = -13;
  const char16_t name[] = u"MS Shell Dlg";
  std::copy(std::begin(name), std::end(name), lf.lfFaceName);
  CFont font;
  ASSERT_TRUE(font.CreateFontIndirect(&lf));
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), u"host", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
  host.SetFont(&font);
  QFontInfo made(host.GetQWidget()->font());
  EXPECT_EQ(made.family().toStdString(), "Liberation Sans");
  EXPECT_EQ(made.pixelSize(), 13);
  host.DestroyWindow();
}

// Without a metric-compatible face (run with a font configuration that has none) the system's
// sans face is made small enough that the texts laid out for Windows still fit.
TEST(DialogFontFallback, TheSansFaceKeepsWithinWindowsWidths) {
  if (hasStandIn()) GTEST_SKIP() << "runs where Liberation Sans is not installed";
  CDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_FACES, nullptr));
  EXPECT_LE(mapped(dlg, CRect(0, 0, 4, 8)).Width(), 6);
  EXPECT_GT(mapped(dlg, CRect(0, 0, 4, 8)).Height(), 8);
  CWnd* label = dlg.GetDlgItem(IDC_FACE_LABEL);
  ASSERT_NE(label, nullptr);
  CRect r;
  label->GetWindowRect(&r);
  EXPECT_LE(label->GetQWidget()->fontMetrics().horizontalAdvance(QStringLiteral("String or")), r.Width());
  dlg.DestroyWindow();
}

// In list mode (LVS_LIST) the column is as wide as the widest item, its check box included, as
// Windows lays the items out, and no header stands above the items.
TEST(ListMode, TheColumnFitsTheWidestItem) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), u"host", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_LIST | LVS_SHOWSELALWAYS, CRect(0, 0, 270, 165), &host, 1));
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_CHECKBOXES);
  list.InsertItem(0, u"UDS_on_CAN");
  list.InsertItem(1, u"KWP2000_on_KLine");
  kelmot::test::pump();
  auto* view = qobject_cast<QTreeView*>(list.GetQWidget());
  ASSERT_NE(view, nullptr);
  const int box = view->style()->pixelMetric(QStyle::PM_IndicatorWidth);
  const QRect cell = view->visualRect(view->model()->index(1, 0));
  EXPECT_GE(cell.width(), view->fontMetrics().horizontalAdvance(QStringLiteral("KWP2000_on_KLine")) + box);
  EXPECT_TRUE(view->header()->isHidden());
  host.DestroyWindow();
}

// A dropped list is as wide as its widest item, however narrow its combo box (a grid cell's).
TEST(ComboList, TheDroppedListFitsItsWidestItem) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), u"host", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
  kelmot::test::showActive(&host);
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(0, 0, 60, 120), &host, 1));
  for (const char16_t* kind : {u"VALUE", u"CODED-CONST", u"TABLE-STRUCT"}) combo.AddString(kind);
  combo.ShowDropDown(TRUE);
  kelmot::test::pump();
  auto* box = qobject_cast<QComboBox*>(combo.GetQWidget());
  ASSERT_NE(box, nullptr);
  EXPECT_GE(box->view()->width(), box->view()->fontMetrics().horizontalAdvance(QStringLiteral("TABLE-STRUCT")) + 6);
  combo.ShowDropDown(FALSE);
  host.DestroyWindow();
}
