// The colour and font dialogs go through the prompter: scripted answers, cancel keeps the start.
#include <gtest/gtest.h>

#include "platform/mfc/afxcommdlg.h"
#include "tests/support/kelmot_test_support.h"

using kelmot::test::PromptScript;

TEST(CommonDialogs, ColourChoiceAndCancel) {
  PromptScript script;
  const COLORREF red = RGB(255, 0, 0);
  // Answers are queued in call order: the first dialog gets red, the second gets null, which
  // stands for cancel.
  script.color(&red).color(nullptr);
  COLORREF custom[16] = {};
  CColorDialog dialog(RGB(0, 0, 255), CC_FULLOPEN);
  dialog.m_cc.lpCustColors = custom;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetColor(), red);
  CColorDialog cancelled(RGB(0, 0, 255));
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_EQ(cancelled.GetColor(), RGB(0, 0, 255));
  // rfind with start 0 matches at the front alone, so this tests that the last log entry begins
  // with "colour".
  EXPECT_EQ(kelmot::test::utf8(script.log().back()).rfind("colour", 0), 0u);
}

TEST(CommonDialogs, FontChoiceAndCancel) {
  PromptScript script;
  LOGFONT chosen{};
  chosen.lfHeight = -20;
  chosen.lfWeight = 700;
  // The first dialog receives the chosen font, the second a cancel.
  script.font(&chosen).font(nullptr);
  LOGFONT start{};
  start.lfHeight = -11;
  CFontDialog dialog(&start);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  LOGFONT got{};
  dialog.GetCurrentFont(&got);
  EXPECT_EQ(got.lfHeight, -20);
  EXPECT_EQ(got.lfWeight, 700);
  CFontDialog cancelled(&start);
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  cancelled.GetCurrentFont(&got);
  // got still holds -20 from the first dialog, so -11 shows that the cancelled dialog wrote its
  // starting font back.
  EXPECT_EQ(got.lfHeight, -11);
}
