// The colour and font dialogs: Qt's own dialogs in the normal mode, the script in tests.
#include <QtWidgets>

#include "platform/mfc/afxcommdlg.h"
#include "platform/mfc/afximpl.h"

using namespace afx;

// Shows Qt's colour or font dialog for a request and carries the user's choice back in the answer.
// Each DoModal copies its object's fields into an AfxPromptRequest, hands it to AfxRunPrompt and
// takes the chosen value over only on IDOK, so a cancelled dialog leaves the colour or font member
// as it was. The custom colours travel by pointer instead, and so are written back after a cancel
// too.
void showChoiceDialog(const AfxPromptRequest& r, AfxPromptAnswer& a) {
  if (r.kind == AfxPromptKind::Color) {
    QColorDialog dialog(qcolor(r.color), QApplication::activeWindow());
    if (r.customColors)
      for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, qcolor(r.customColors[i]));
    a.result = dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    if (r.customColors)
      for (int i = 0; i < 16; ++i) r.customColors[i] = colorref(QColorDialog::customColor(i));
    a.color = colorref(dialog.selectedColor());
    return;
  }
  QFont initial(qs(r.font.lfFaceName));
  if (r.font.lfHeight != 0) initial.setPixelSize(std::abs(static_cast<int>(r.font.lfHeight)));
  initial.setWeight(r.font.lfWeight >= 700 ? QFont::Bold : QFont::Normal);
  initial.setItalic(r.font.lfItalic != 0);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, initial, QApplication::activeWindow());
  a.result = ok ? IDOK : IDCANCEL;
  a.font = r.font;
  if (!ok) return;
  // At most 31 characters are kept, so that one of the zeros filled in next still ends the name in
  // LOGFONT's array of 32.
  const QString face = chosen.family().left(31);
  std::fill(std::begin(a.font.lfFaceName), std::end(a.font.lfFaceName), u'\0');
  for (int i = 0; i < face.size(); ++i) a.font.lfFaceName[i] = face[i].unicode();
  // A negative lfHeight means the height of the characters without the leading, so a font of 16
  // pixels is stored as -16.
  if (chosen.pixelSize() > 0) a.font.lfHeight = -chosen.pixelSize();
  a.font.lfWeight = chosen.bold() ? 700 : 400;
  a.font.lfItalic = chosen.italic() ? 1 : 0;
  a.font.lfUnderline = chosen.underline() ? 1 : 0;
  a.font.lfStrikeOut = chosen.strikeOut() ? 1 : 0;
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd*) : m_color(clrInit) {
  m_cc.Flags = dwFlags;
  m_cc.rgbResult = clrInit;
}

INT_PTR CColorDialog::DoModal() {
  AfxPromptRequest r;
  r.kind = AfxPromptKind::Color;
  r.className = u"CColorDialog";
  r.color = m_cc.rgbResult;
  r.customColors = m_cc.lpCustColors;
  r.flags = m_cc.Flags;
  AfxPromptAnswer a;
  AfxRunPrompt(r, a);
  if (a.result == IDOK) m_color = m_cc.rgbResult = a.color;
  return a.result;
}

CFontDialog::CFontDialog(const LOGFONT* initial, DWORD dwFlags, CWnd*) {
  if (initial) m_lf = *initial;
  m_cf.Flags = dwFlags;
}

INT_PTR CFontDialog::DoModal() {
  AfxPromptRequest r;
  r.kind = AfxPromptKind::Font;
  r.className = u"CFontDialog";
  r.font = m_lf;
  r.flags = m_cf.Flags;
  AfxPromptAnswer a;
  AfxRunPrompt(r, a);
  if (a.result == IDOK) m_lf = a.font;
  return a.result;
}
