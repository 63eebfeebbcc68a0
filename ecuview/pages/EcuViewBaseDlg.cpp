/*
 * Paints the title band and the area under it, and counts the messages a page is in the middle of.
 * OnInitDialog makes the title font once, OnEraseBkgnd draws band, title and image at each erase,
 * and OnSize invalidates the page so that a new erase follows.
 */
#include "ecuview/pages/EcuViewBaseDlg.h"

#include "hub/DbManager.h"
#include "platform/mfc/afxgdiext.h"

IMPLEMENT_DYNAMIC(CEcuViewBaseDlg, CDialog)

BEGIN_MESSAGE_MAP(CEcuViewBaseDlg, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CEcuViewBaseDlg::CEcuViewBaseDlg(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_pageTitle(kDefaultTitle) {}

CEcuViewBaseDlg::~CEcuViewBaseDlg() {
    if (m_titleFont.GetSafeHandle()) m_titleFont.DeleteObject();
    destroyView();
}

LRESULT CEcuViewBaseDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The destructor counts down on every way out, exceptions included. Messages nest: a click
    // that opens a modal dialog holds the depth at 1 while further messages raise it to 2, and it
    // is 0 again when the outermost one returns.
    struct Depth {
        int& d;
        explicit Depth(int& v) : d(v) { ++d; }
        ~Depth() { --d; }
    } depth(m_messageDepth);
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CEcuViewBaseDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!m_titleFont.GetSafeHandle())
        m_titleFont.CreateFont(32, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_STRING_PRECIS,
                               CLIP_STROKE_PRECIS, DEFAULT_QUALITY, FF_MODERN | DEFAULT_PITCH, u"Arial");
    return TRUE;
}

void CEcuViewBaseDlg::OnSize(UINT, int, int) {
    Default();
    InvalidateRect(nullptr, TRUE);
}

BOOL CEcuViewBaseDlg::OnEraseBkgnd(CDC* dc) {
    if (!dc) return TRUE;
    dc->SetBkMode(TRANSPARENT);
    CBrush band;
    band.CreateSolidBrush(kBandColour);
    CBrush* face = CBrush::FromHandle(GetSysColorBrush(COLOR_BTNFACE));
    CRect client;
    GetClientRect(&client);
    CBrush* previousBrush = dc->SelectObject(&band);
    dc->PatBlt(client.left, client.top, client.Width(), kBandHeight, PATCOPY);
    dc->SelectObject(face);
    dc->PatBlt(client.left, client.top + kBandHeight, client.Width(), client.Height() - kBandHeight, PATCOPY);
    // The band brush has to leave the device context before it is deleted below; the face brush
    // belongs to the system and is not deleted.
    dc->SelectObject(previousBrush);

    dc->SetTextColor(RGB(255, 255, 255));
    CFont* previousFont = m_titleFont.GetSafeHandle() ? dc->SelectObject(&m_titleFont) : nullptr;
    const CString text = CString(u" ") + m_pageTitle;
    // With client.top at 0 the text starts at 25 / 4 = 6, and the font of height 32 ends at 38,
    // inside the band of 40.
    dc->ExtTextOut(client.left, (client.top + 25) / 4, ETO_OPAQUE, nullptr, text.GetString(),
                   static_cast<UINT>(text.GetLength()), nullptr);
    if (previousFont) dc->SelectObject(previousFont);

    // Read at every erase, so a change of the rule set shows at the next one.
    const auto& load = dbHubServices().loadRuleSetImage;
    if (HBITMAP image = load ? load() : nullptr) {
        CBitmap bitmap;
        bitmap.Attach(image);
        CDC memory;
        if (memory.CreateCompatibleDC(dc)) {
            CBitmap* previousBitmap = memory.SelectObject(&bitmap);
            dc->BitBlt(client.Width() - kImageWidth, client.top, kImageWidth, kBandHeight, &memory, 0, 0, SRCCOPY);
            memory.SelectObject(previousBitmap);
            memory.DeleteDC();
        }
        // The attached handle is destroyed here, so the loader has to hand out a new one for each
        // erase.
        bitmap.DeleteObject();
    }
    band.DeleteObject();
    return TRUE;
}

BOOL CEcuViewBaseDlg::OnHelpInfo(HELPINFO* info) {
    if (const auto& show = dbHubServices().showHelpTopic) show(kHelpTopic);
    return CWnd::OnHelpInfo(info);
}
