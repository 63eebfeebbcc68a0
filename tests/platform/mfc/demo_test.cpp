// A demo dialog with each control, captured to PNG so it can be looked at; and GDI drawing
// checked pixel by pixel.
#include <gtest/gtest.h>

#include <QtWidgets>

#include "platform/mfc/afxres.h"
#include "tests/platform/mfc/mfc_test_util.h"

using kelmot::test::PromptScript;

namespace {

constexpr UINT IDD_DEMO = 9201;
enum {
  IDC_D_EDIT = 2001, IDC_D_RO, IDC_D_MULTI, IDC_D_CHECK, IDC_D_RADIO1, IDC_D_RADIO2, IDC_D_DROP, IDC_D_LIST,
  IDC_D_LISTBOX, IDC_D_LISTVIEW, IDC_D_TREE, IDC_D_TAB, IDC_D_SPINEDIT, IDC_D_SPIN, IDC_D_PROGRESS, IDC_D_CANVAS
};

const AFX_DLGITEM demoItems[] = {
    RcLText(u"&Edit:", IDC_STATIC, 7, 9, 40, 8),
    RcEditText(IDC_D_EDIT, 50, 7, 90, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
    RcEditText(IDC_D_RO, 150, 7, 90, 14, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP),
    RcEditText(IDC_D_MULTI, 250, 7, 100, 40, ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
    RcGroupBox(u"Options", IDC_STATIC, 7, 26, 135, 45),
    RcAutoCheckBox(u"Check box", IDC_D_CHECK, 14, 37, 60, 10),
    RcAutoRadioButton(u"One", IDC_D_RADIO1, 14, 52, 40, 10, WS_GROUP),
    RcAutoRadioButton(u"Two", IDC_D_RADIO2, 60, 52, 40, 10),
    RcComboBox(IDC_D_DROP, 150, 26, 90, 80, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
    RcComboBox(IDC_D_LIST, 150, 44, 90, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    RcListBox(IDC_D_LISTBOX, 250, 52, 100, 40, LBS_NOTIFY | LBS_SORT | WS_BORDER | WS_VSCROLL | WS_TABSTOP),
    RcControl(u"", IDC_D_LISTVIEW, u"SysListView32", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 78, 170, 70),
    RcControl(u"", IDC_D_TREE, u"SysTreeView32", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | WS_BORDER | WS_TABSTOP, 185, 98, 165, 70),
    RcControl(u"", IDC_D_TAB, u"SysTabControl32", WS_TABSTOP, 7, 152, 170, 16),
    RcEditText(IDC_D_SPINEDIT, 7, 174, 40, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
    RcControl(u"", IDC_D_SPIN, u"msctls_updown32", UDS_SETBUDDYINT | UDS_ARROWKEYS, 47, 174, 10, 14),
    RcControl(u"", IDC_D_PROGRESS, u"msctls_progress32", WS_BORDER, 65, 176, 112, 10),
    RcControl(u"", IDC_D_CANVAS, u"STATIC", SS_OWNERDRAW | WS_BORDER, 185, 172, 165, 40),
    RcDefPushButton(u"OK", IDOK, 7, 196, 50, 14),
    RcPushButton(u"Cancel", IDCANCEL, 62, 196, 50, 14),
};

AFX_RESOURCES(demoResources) {
  AfxRegisterDialogTemplate({IDD_DEMO, u"Window layer demo", 0, 0, 360, 216, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0,
                             u"MS Sans Serif", 8, demoItems, AFX_DIALOG_ITEMS_COUNT(demoItems)});
}

// Draws the canvas item with GDI: shapes, text, and a zoomed copy of a memory bitmap.
void drawCanvas(CDC* dc, const CRect& r) {
  dc->FillSolidRect(&r, RGB(255, 255, 255));
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  CBrush blue(RGB(212, 240, 255));
  CPen* oldPen = dc->SelectObject(&red);
  CBrush* oldBrush = dc->SelectObject(&blue);
  dc->Rectangle(r.left + 4, r.top + 4, r.left + 40, r.top + 30);
  dc->Ellipse(r.left + 46, r.top + 4, r.left + 80, r.top + 30);
  POINT tri[3] = {{r.left + 86, r.top + 30}, {r.left + 100, r.top + 4}, {r.left + 114, r.top + 30}};
  dc->Polygon(tri, 3);
  dc->MoveTo(r.left + 4, r.bottom - 4);
  dc->LineTo(r.right - 4, r.bottom - 4);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(0, 128, 0));
  dc->TextOut(r.left + 120, r.top + 6, CString(u"GDI"));
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

class DemoDialog : public CDialog {
 public:
  DemoDialog() : CDialog(IDD_DEMO) {}
  CImageList images;

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_D_EDIT, u"editable");
    SetDlgItemText(IDC_D_RO, u"read-only");
    GetDlgItem(IDC_D_RO)->SendMessage(EM_SETREADONLY, TRUE);
    SetDlgItemText(IDC_D_MULTI, u"first line\r\nsecond line");
    CheckDlgButton(IDC_D_CHECK, BST_CHECKED);
    CheckDlgButton(IDC_D_RADIO1, BST_CHECKED);
    auto* drop = static_cast<CComboBox*>(GetDlgItem(IDC_D_DROP));
    for (const char16_t* s : {u"zeta", u"Eta", u"theta"}) drop->AddString(s);
    drop->SetWindowText(u"typed text");
    auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_D_LIST));
    for (const char16_t* s : {u"first", u"second"}) list->AddString(s);
    list->SetCurSel(1);
    auto* lb = static_cast<CListBox*>(GetDlgItem(IDC_D_LISTBOX));
    for (const char16_t* s : {u"pear", u"apple", u"fig"}) lb->AddString(s);
    lb->SetCurSel(1);
    auto* lv = static_cast<CListCtrl*>(GetDlgItem(IDC_D_LISTVIEW));
    lv->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    lv->InsertColumn(0, u"Parameter", LVCFMT_LEFT, 110);
    lv->InsertColumn(1, u"Value", LVCFMT_RIGHT, 80);
    for (int i = 0; i < 4; ++i) {
      CString n;
      n.Format(u"PARAM_%d", i);
      lv->InsertItem(i, n);
      CString v;
      v.Format(u"0x%02X", i * 17);
      lv->SetItemText(i, 1, v);
    }
    lv->SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    auto* tree = static_cast<CTreeCtrl*>(GetDlgItem(IDC_D_TREE));
    images.Create(16, 16, ILC_COLOR4 | ILC_MASK, 0, 4);
    QPixmap px(16, 16);
    px.fill(QColor(0, 128, 0));
    HICON icon = AfxCreateIconFromPixmap(px);
    images.Add(icon);
    DestroyIcon(icon);
    tree->SetImageList(&images, TVSIL_NORMAL);
    HTREEITEM root = tree->InsertItem(u"ECU", 0, 0);
    HTREEITEM layer = tree->InsertItem(u"Base variant", 0, 0, root);
    tree->InsertItem(u"Services", 0, 0, layer);
    tree->InsertItem(u"Parameters", 0, 0, layer);
    tree->Expand(root, TVE_EXPAND);
    tree->Expand(layer, TVE_EXPAND);
    tree->SelectItem(layer);
    auto* tab = static_cast<CTabCtrl*>(GetDlgItem(IDC_D_TAB));
    tab->InsertItem(0, u"General");
    tab->InsertItem(1, u"Details");
    auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_D_SPIN));
    spin->SetBuddy(GetDlgItem(IDC_D_SPINEDIT));
    spin->SetRange32(0, 10);
    spin->SetPos32(3);
    SetDlgItemText(IDC_D_SPINEDIT, u"3");
    auto* prog = static_cast<CProgressCtrl*>(GetDlgItem(IDC_D_PROGRESS));
    prog->SetRange32(0, 100);
    prog->SetPos(60);
    return TRUE;
  }

 protected:
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT d) {
    if (id == IDC_D_CANVAS) drawCanvas(CDC::FromHandle(d->hDC), CRect(d->rcItem));
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(DemoDialog, CDialog)
  ON_WM_DRAWITEM()
END_MESSAGE_MAP()

TEST(Demo, EachControlIsShownAndCaptured) {
  PromptScript script;
  std::string path;
  script.dialog(IDD_DEMO, [&](CDialog& d) {
    // The spin button steps its buddy: up increases.
    CWnd* spin = d.GetDlgItem(IDC_D_SPIN);
    CRect r;
    spin->GetClientRect(&r);
    kelmot::test::click(spin, r.Width() / 2, 2);
    CString t;
    d.GetDlgItemText(IDC_D_SPINEDIT, t);
    EXPECT_EQ(kelmot::test::utf8(t), "4");
    path = kelmot::test::captureWindow(&d, "mfc_demo_dialog.png");
    return IDOK;
  });
  DemoDialog dlg;
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ASSERT_FALSE(path.empty());
  QImage img(QString::fromStdString(path));
  EXPECT_GT(img.width(), 400);
  EXPECT_GT(img.height(), 250);
}

TEST(Gdi, MemoryDcPrimitivesAndZoomedCopy) {
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateCompatibleBitmap(nullptr, 40, 20));
  CDC mem;
  ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
  CBitmap* old = mem.SelectObject(&bmp);
  mem.FillSolidRect(0, 0, 40, 20, RGB(255, 255, 255));
  EXPECT_EQ(mem.GetBkColor(), RGB(255, 255, 255));  // FillSolidRect sets it, as MFC's does
  CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
  CBrush brush(RGB(0, 0, 255));
  mem.SelectObject(&pen);
  mem.SelectObject(&brush);
  mem.Rectangle(2, 2, 10, 10);
  // The outline is drawn with the pen, the inside with the brush, the right edge left out.
  EXPECT_EQ(mem.GetPixel(2, 5), RGB(255, 0, 0));
  EXPECT_EQ(mem.GetPixel(5, 5), RGB(0, 0, 255));
  EXPECT_EQ(mem.GetPixel(9, 5), RGB(255, 0, 0));
  EXPECT_EQ(mem.GetPixel(10, 5), RGB(255, 255, 255));

  // A copy into a DC mapped for a zoom of 200 % stretches.
  CBitmap target;
  target.CreateCompatibleBitmap(nullptr, 80, 40);
  CDC zoom;
  zoom.CreateCompatibleDC(nullptr);
  zoom.SelectObject(&target);
  zoom.FillSolidRect(0, 0, 80, 40, RGB(0, 0, 0));
  zoom.SetMapMode(MM_ANISOTROPIC);
  zoom.SetWindowExt(100, 100);
  zoom.SetViewportExt(200, 200);
  zoom.BitBlt(0, 0, 40, 20, &mem, 0, 0, SRCCOPY);
  zoom.SetMapMode(MM_TEXT);
  EXPECT_EQ(zoom.GetPixel(11, 11), RGB(0, 0, 255));  // (5,5) doubled
  EXPECT_EQ(zoom.GetPixel(30, 11), RGB(255, 255, 255));
  CPoint p(10, 10);
  zoom.SetMapMode(MM_ANISOTROPIC);
  zoom.SetWindowExt(100, 100);
  zoom.SetViewportExt(300, 300);
  zoom.LPtoDP(&p);
  EXPECT_EQ(p, CPoint(30, 30));
  // What a new DC gave back when its first bitmap went in takes that bitmap out again, so that
  // another DC can draw into it.
  ASSERT_NE(old, nullptr);
  mem.SelectObject(old);
  CDC other;
  other.CreateCompatibleDC(nullptr);
  CBitmap* otherOld = other.SelectObject(&bmp);
  other.FillSolidRect(0, 0, 40, 20, RGB(0, 255, 0));
  EXPECT_EQ(other.GetPixel(5, 5), RGB(0, 255, 0));
  other.SelectObject(otherOld);
}

// A window that paints itself and keeps the background when WM_ERASEBKGND says it did.
class Painted : public CWnd {
 public:
  int paints = 0;
  bool skipErase = false;
  CSize extent;

 protected:
  afx_msg BOOL OnEraseBkgnd(CDC* dc) { return skipErase ? TRUE : CWnd::OnEraseBkgnd(dc); }
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    ++paints;
    extent = dc.GetTextExtent(CString(u"Hello"));
    dc.FillSolidRect(0, 0, 10, 10, RGB(255, 0, 0));
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Painted, CWnd)
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(Gdi, PaintMessagesDrawOnTheWindow) {
  Painted w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, u"p", WS_OVERLAPPED, CRect(0, 0, 60, 40), nullptr, 0));
  kelmot::test::showActive(&w);
  QImage img = w.GetQWidget()->grab().toImage();
  EXPECT_GE(w.paints, 1);
  EXPECT_GT(w.extent.cx, 10);
  EXPECT_GT(w.extent.cy, 5);
  EXPECT_EQ(img.pixelColor(5, 5), QColor(255, 0, 0));
  EXPECT_EQ(img.pixelColor(30, 30), w.GetQWidget()->palette().color(QPalette::Window));
  // With no text extent font selected, a control's DC measures with the control's font.
  CClientDC dc(&w);
  EXPECT_EQ(dc.GetTextExtent(CString(u"Hello")), w.extent);
}

}  // namespace

namespace {

// Where a group box's frame is drawn, scanned down a column of the box painted alone.
int firstDrawnRow(const QImage& img, int x) {
  for (int y = 0; y < img.height(); ++y)
    if (qAlpha(img.pixel(x, y)) != 0) return y;
  return -1;
}

}  // namespace

// A titled group box is drawn as Windows draws one: its frame's top line runs through the middle
// of the title, broken where the title stands, so the controls a template places below the title
// lie inside the frame.
TEST(Demo, AGroupBoxDrawsItsTopLineThroughItsTitle) {
  PromptScript script;
  script.dialog(IDD_DEMO, [&](CDialog& d) {
    CWnd* group = d.GetWindow(GW_CHILD);
    while (group && !qobject_cast<QGroupBox*>(group->GetQWidget())) group = group->GetWindow(GW_HWNDNEXT);
    if (!group) {
      ADD_FAILURE() << "no group box";
      return IDCANCEL;
    }
    QWidget* box = group->GetQWidget();
    QImage img(box->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    box->render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    const QFontMetrics fm(box->font());
    const int line = fm.height() / 2 - 1, title = fm.horizontalAdvance(QStringLiteral("Options"));
    EXPECT_EQ(firstDrawnRow(img, box->width() - 4), line) << "the top line at the right";
    EXPECT_EQ(firstDrawnRow(img, 3), line) << "the top line left of the title";
    EXPECT_EQ(qAlpha(img.pixel(6, line)), 0) << "the gap before the title";
    EXPECT_EQ(qAlpha(img.pixel(7 + title, line)), 0) << "the gap after the title";
    EXPECT_NE(qAlpha(img.pixel(7 + title + 1, line)), 0) << "the line after the title";
    EXPECT_LT(firstDrawnRow(img, 7 + title / 2), line) << "the title stands over the line";
    // The check box the template puts 11 units below the group's top is inside the frame.
    CRect boxRect, check;
    group->GetWindowRect(&boxRect);
    d.GetDlgItem(IDC_D_CHECK)->GetWindowRect(&check);
    EXPECT_GT(check.top - boxRect.top, line + 1);
    // An untitled one, the place of a panel whose labels start at its top, has its line there.
    CButton place;
    EXPECT_TRUE(place.Create(u"", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, CRect(10, 10, 110, 60), &d, 999));
    QImage bare(place.GetQWidget()->size(), QImage::Format_ARGB32_Premultiplied);
    bare.fill(Qt::transparent);
    place.GetQWidget()->render(&bare, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(firstDrawnRow(bare, bare.width() / 2), 0);
    return IDOK;
  });
  DemoDialog dlg;
  EXPECT_EQ(dlg.DoModal(), IDOK);
}
