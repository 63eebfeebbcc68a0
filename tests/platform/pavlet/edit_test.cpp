/*
 * Checks the value edits, which filter what is typed or pasted, convert between text and number
 * and explain refusals. A host dialog made from a small template owns one plain edit control; each
 * test subclasses that control with the editor under test, feeds it messages, clipboard text or
 * events, and compares the shown text with the value the editor holds. Typed input goes through
 * the character filter, while text set by the program does not. Since the control outlives each
 * editor, blocks and loops that try several editors must clear the text and unsubclass before the
 * next one attaches.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/mfc/afxres.h"
#include "platform/pavlet/jqvedit.h"
#include "tests/support/kelmot_test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QWidget>

#include "platform/mfc/afxprompt.h"

namespace {

constexpr UINT kHostTemplate = 28901;
constexpr int kEditId = 1000;

// The host has this single control, and its id links the template, the host's message map and
// every SubclassDlgItem call.
const AFX_DLGITEM kHostItems[] = {
    RcEditText(kEditId, 7, 7, 120, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
};

AFX_RESOURCES(pavletEditTest) {
  AfxRegisterDialogTemplate({kHostTemplate, u"Host", 0, 0, 140, 30,
                             DS_SETFONT | WS_POPUP | WS_CAPTION, 0, nullptr, 0, kHostItems,
                             AFX_DIALOG_ITEMS_COUNT(kHostItems)});
}

// A dialog that counts the EN_CHANGE notifications it sees of its edit.
class CHostDialog : public CDialog {
 public:
  CHostDialog() : CDialog(kHostTemplate, nullptr) {}
  int changes = 0;

 protected:
  afx_msg void OnEditChange() { ++changes; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHostDialog, CDialog)
  ON_EN_CHANGE(kEditId, OnEditChange)
END_MESSAGE_MAP()

// An editor as the field editors build them: its own reflected EN_CHANGE first ("ends here"),
// the value edit's map behind it.
class CCountingUNumEdit : public CJQVEditUNumRadix {
 public:
  int commits = 0;

 protected:
  // Being reflected, this handler sees EN_CHANGE before the parent does, so commits and the host's
  // changes tell which of the two got a notification.
  afx_msg void onChangeNotify() { ++commits; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingUNumEdit, CJQVEditUNumRadix)
  ON_CONTROL_REFLECT(EN_CHANGE, onChangeNotify)
END_MESSAGE_MAP()

class ValueEdit : public ::testing::Test {
 protected:
  // The control must exist before a test can subclass it. Editors local to a test body are
  // destroyed before TearDown destroys the host.
  void SetUp() override { ASSERT_TRUE(host.Create(kHostTemplate, nullptr)); }
  void TearDown() override { host.DestroyWindow(); }

  CString text(CWnd& w) {
    CString s;
    w.GetWindowText(s);
    return s;
  }
  // Types one character as the keyboard would deliver it.
  void type(CWnd& w, const char16_t* keys) {
    // Sends one WM_CHAR per character straight to the window, so the field needs no focus. A
    // backspace in the string is sent like any other character and deletes the one before the
    // caret.
    for (; *keys; ++keys) w.SendMessage(WM_CHAR, *keys, 1);
  }

  CHostDialog host;
};

TEST_F(ValueEdit, RadixPresentationsConvertTheShownNumber) {
  CJQVEditUNumRadix edit;
  EXPECT_EQ(edit.GetValuePresentation(), e_JQVDec);  // state before the window exists is kept
  edit.SetValuePresentation(e_JQVHex);
  ASSERT_TRUE(edit.SubclassDlgItem(kEditId, &host));
  EXPECT_EQ(edit.GetValuePresentation(), e_JQVHex);
  edit.SetWindowText(u"ff");
  // The text was set in lower case, but GetString returns the number's normal form.
  EXPECT_EQ(edit.GetString(0), u"FF");
  edit.SetPresentationHandling(true, e_JQVDec);
  // The shown text is converted and not just relabelled: FF is 15 * 16 + 15 = 255, and below in
  // binary eight ones.
  EXPECT_EQ(text(edit), u"255");
  edit.SetValuePresentation(e_JQVBin);
  EXPECT_EQ(text(edit), u"11111111");
  edit.SetValuePresentation(7);  // any other value is decimal
  EXPECT_EQ(edit.GetValuePresentation(), e_JQVDec);
  EXPECT_EQ(text(edit), u"255");
  // F9 cycles the presentation while presentation handling is on.
  edit.SendMessage(WM_KEYDOWN, VK_F9, 1);
  // The cycle runs from decimal to binary to hexadecimal and back to decimal.
  EXPECT_EQ(edit.GetValuePresentation(), e_JQVBin);
  edit.SendMessage(WM_KEYDOWN, VK_F9, 1);
  EXPECT_EQ(edit.GetValuePresentation(), e_JQVHex);
  EXPECT_EQ(text(edit), u"FF");
  EXPECT_TRUE(edit.IsKindOf(RUNTIME_CLASS(CJQVEditUNum)));
  EXPECT_TRUE(edit.IsKindOf(RUNTIME_CLASS(CEdit)));
}

TEST_F(ValueEdit, SettingTheTextNotifiesTheParentEveryTime) {
  CJQVEditUNumRadix edit;
  ASSERT_TRUE(edit.SubclassDlgItem(kEditId, &host));
  // Counting starts here, so that notifications from attaching the editor do not matter.
  host.changes = 0;
  edit.SetString(u"0x1F");  // decimal: reads 0 up to the x, an invalid text
  EXPECT_EQ(host.changes, 1);
  edit.SetValuePresentation(e_JQVHex);
  // In hexadecimal the same text is valid, and its 0x is dropped from what is shown.
  EXPECT_TRUE(edit.SetString(u"0x1F"));
  EXPECT_EQ(text(edit), u"1F");
  const int before = host.changes;
  edit.SetWindowText(u"1F");  // the same text again
  EXPECT_EQ(host.changes, before + 1);
  edit.SetWindowText(u"0x1f");
  // Replaces the text set by the program with the normal form of its value: 0x1f becomes 1F.
  edit.CopyValidString();
  EXPECT_EQ(text(edit), u"1F");
}

TEST_F(ValueEdit, TypingAndPastingRefuseCharactersOfAnotherKind) {
  CJQVEditUNumRadix edit;
  // The range is set before the window exists. It does not limit typing: 256 goes in below
  // although the upper end is 255.
  edit.SetRange(0, 255);
  ASSERT_TRUE(edit.SubclassDlgItem(kEditId, &host));
  edit.SetPresentationHandling(true, e_JQVDec);
  edit.SetWindowText(u"");
  type(edit, u"2a56");  // 'a' is no decimal digit; the range refuses nothing
  EXPECT_EQ(text(edit), u"256");
  edit.SetWindowText(u"");
  type(edit, u"-1-");  // an unsigned number takes no sign
  EXPECT_EQ(text(edit), u"1");
  // No digit that would carry the number beyond 32 bits, in any presentation.
  const struct { int presentation; const char16_t* typed; const char16_t* shown; } wide[] = {
      {e_JQVDec, u"42949672950", u"4294967295"}, {e_JQVDec, u"4294967296", u"429496729"},
      {e_JQVDec, u"00004294967295", u"00004294967295"}, {e_JQVHex, u"1FFFFFFFF", u"1FFFFFFF"},
      {e_JQVHex, u"FFFFFFFF0", u"FFFFFFFF"}, {e_JQVBin, u"111111111111111111111111111111111", u"11111111111111111111111111111111"},
  };
  // The limit is the value and not the number of digits. 4294967295 is 2^32 - 1 and fits, so only
  // the eleventh digit of 42949672950 is refused; in 4294967296 the last 6 would make 2^32, which
  // leaves 429496729. Leading zeros add nothing to the value and are all kept. Eight hexadecimal
  // or 32 binary ones-filled digits are the most that fit.
  for (const auto& k : wide) {
    edit.SetValuePresentation(k.presentation);
    edit.SetWindowText(u"");
    type(edit, k.typed);
    EXPECT_EQ(text(edit), k.shown) << kelmot::test::utf8(CString(k.typed));
  }
  edit.SetValuePresentation(e_JQVDec);
  // What the program sets is read as before: a minus stores the number's unsigned pattern.
  edit.SetWindowText(u"-1");
  // The same minus that typing refuses is taken here, and -1 wraps to 2^32 - 1.
  EXPECT_EQ(edit.GetString(0), u"4294967295");
  edit.SetWindowText(u"");
  edit.SetValuePresentation(e_JQVHex);
  type(edit, u"0xfg");
  // The x and the g leave no trace. The typed leading zero stays in the field, while GetString
  // below gives the number without it.
  EXPECT_EQ(text(edit), u"0f");
  EXPECT_EQ(edit.GetString(0), u"F");
  edit.SetValuePresentation(e_JQVBin);
  edit.SetWindowText(u"");
  type(edit, u"1021");
  EXPECT_EQ(text(edit), u"101");
  // A value beyond the range is kept as it is.
  edit.SetValuePresentation(e_JQVDec);
  EXPECT_TRUE(edit.SetString(u"300"));
  EXPECT_EQ(text(edit), u"300");
  EXPECT_TRUE(edit.TestValue(u"256"));
  EXPECT_EQ(text(edit), u"300");  // testing leaves the field alone

  // Paste: per kind only what could be typed; a pasted 0x dropped in hexadecimal.
  struct Paste {
    int presentation;
    const char16_t* pasted;
    const char16_t* shown;
  } pastes[] = {
      {e_JQVHex, u"0x1A2b", u"1A2b"}, {e_JQVHex, u"zz FF", u"FF"}, {e_JQVDec, u"-12a3", u"123"},
      {e_JQVDec, u"1-2", u"12"},      {e_JQVBin, u"10201", u"1001"},
  };
  // Unfit characters are left out one by one and the rest is kept, so a paste is not refused as a
  // whole: -12a3 gives 123 in decimal, and 10201 gives 1001 in binary. The blank in zz FF goes
  // too.
  for (const Paste& p : pastes) {
    edit.SetValuePresentation(p.presentation);
    edit.SetWindowText(u"");
    QGuiApplication::clipboard()->setText(QString::fromUtf16(p.pasted));
    edit.Paste();
    EXPECT_EQ(text(edit), p.shown) << kelmot::test::utf8(CString(p.pasted));
  }
}

TEST_F(ValueEdit, SignedFloatAndPdu) {
  {
    CJQVEditSNum edit;
    ASSERT_TRUE(edit.SubclassDlgItem(kEditId, &host));
    edit.SetWindowText(u"");
    type(edit, u"-1x2");
    // The minus is accepted because it comes first; the x is dropped and the 2 after it still goes
    // in.
    EXPECT_EQ(text(edit), u"-12");
    EXPECT_EQ(edit.GetString(0), u"-12");
    EXPECT_EQ(edit.GetType(), e_JQVSNum);
    // Both texts are a limit of the signed 32-bit range, -2147483648 or 2147483647, with one digit
    // too many, so the expected text is the input without its last character.
    for (const char16_t* typed : {u"-21474836489", u"21474836479"}) {
      edit.SetWindowText(u"");
      type(edit, typed);
      EXPECT_EQ(text(edit), CString(typed).Left(CString(typed).GetLength() - 1));
    }
    // Releases the control so that the next block's editor can subclass it.
    edit.UnsubclassWindow();
  }
  {
    CJQVEditFloat edit;
    ASSERT_TRUE(edit.SubclassDlgItem(kEditId, &host));
    edit.SetWindowText(u"");
    type(edit, u"1.5.e3");
    // Only the second point is refused; the exponent after it is still accepted.
    EXPECT_EQ(text(edit), u"1.5e3");
    edit.OnChange();
    // The value is held as a number and written out plainly: 1.5 * 10^3 is 1500.
    EXPECT_EQ(edit.GetValue().GetString(), u"1500");
    // No exponent that overflows the field's bit length; small ones are fine.
    edit.SetWindowText(u"");
    type(edit, u"-1e400");
    // -1e40 still fits a 64-bit number, whose limit is near 1.8e308; the last zero would make
    // -1e400 and is refused.
    EXPECT_EQ(text(edit), u"-1e40");
    edit.SetWindowText(u"");
    type(edit, u"1e-400");
    EXPECT_EQ(text(edit), u"1e-400");
    edit.SetBitLength(e_JQVFloat32);
    edit.SetWindowText(u"");
    type(edit, u"1e39");
    // With 32 bits the limit is near 3.4e38, so 1e39 loses its 9 and 1e3 remains.
    EXPECT_EQ(text(edit), u"1e3");
    // Text set by the program is not cut to fit as typing is; the overflow shows in the result
    // instead.
    EXPECT_FALSE(edit.SetString(u"1e40"));
    EXPECT_FALSE(edit.GetErrorText().IsEmpty() && edit.Check());
    edit.UnsubclassWindow();
  }
  {
    CJQVEditPdu edit;
    ASSERT_TRUE(edit.SubclassDlgItem(kEditId, &host));
    edit.SetWindowText(u"");
    type(edit, u"1a zb2");
    // Blanks are allowed between bytes and the z is not. The field keeps the case as typed, and
    // GetString returns capitals.
    EXPECT_EQ(text(edit), u"1a b2");
    EXPECT_EQ(edit.GetString(0), u"1A B2");
    EXPECT_FALSE(edit.IsNull());
    edit.SetWindowText(u"");
    EXPECT_TRUE(edit.IsNull());
    QGuiApplication::clipboard()->setText(QStringLiteral("1A,zz 2B"));
    edit.SetFocus();
    // A real key press goes to the focused widget, hence SetFocus first. The comma and both z are
    // dropped, and the blank stays.
    kelmot::test::pressKey(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(edit), u"1A 2B");
    edit.UnsubclassWindow();
  }
}

// A digit or paste that would carry a number beyond its width, and a character of another kind,
// are refused with the reason in a balloon below the field.
TEST_F(ValueEdit, ANumberThatDoesNotFitSaysWhy) {
  // Each row names an editor, its input, the text that must remain and the balloon's wording. The
  // limit is worded in the field's own presentation, so hexadecimal and binary limits carry their
  // 0x or 0b.
  const struct {
    const char* what;
    std::function<CJQVEdit*()> make;
    const char16_t* input;
    bool pasted;
    const char16_t* shown;
    const char16_t* reason;   // null: no balloon
  } cases[] = {
      {"decimal, typed", [] { return new CJQVEditUNumRadix; }, u"42949672950", false, u"4294967295",
       u"The number does not fit into 32 bits: the largest is 4294967295."},
      {"hexadecimal, pasted", [] { auto* e = new CJQVEditUNumRadix; e->SetValuePresentation(e_JQVHex); return e; },
       u"1FFFFFFFF", true, u"1FFFFFFF", u"The number does not fit into 32 bits: the largest is 0xFFFFFFFF."},
      {"binary, typed", [] { auto* e = new CJQVEditUNumRadix; e->SetValuePresentation(e_JQVBin); return e; },
       u"111111111111111111111111111111111", false, u"11111111111111111111111111111111",
       u"The number does not fit into 32 bits: the largest is 0b11111111111111111111111111111111."},
      {"signed, typed", [] { return new CJQVEditSNum; }, u"-21474836489", false, u"-2147483648",
       u"The number does not fit into 32 bits: it lies from -2147483648 to 2147483647."},
      {"float, typed", [] { auto* e = new CJQVEditFloat; e->SetBitLength(e_JQVFloat32); return e; }, u"1e39", false,
       u"1e3", u"The number does not fit into a 32-bit floating-point number."},
      {"a letter in a decimal field", [] { return new CJQVEditUNumRadix; }, u"12a", false, u"12",
       u"Only decimal digits (0 to 9) can be typed here: the number has no sign, no point and no exponent."},
      {"a letter pasted into a signed field", [] { return new CJQVEditSNum; }, u"1x2", true, u"12",
       u"Only decimal digits (0 to 9), with a minus in front, can be typed here."},
      {"a minus inside a signed number", [] { return new CJQVEditSNum; }, u"12-", false, u"12",
       u"Only decimal digits (0 to 9), with a minus in front, can be typed here."},
      {"a second point in a float", [] { return new CJQVEditFloat; }, u"1.2.", false, u"1.2",
       u"Only a decimal number can be typed here: digits, a sign in front, one \".\" and an exponent (1.5e-3)."},
      {"an x that follows no leading 0", [] { auto* e = new CJQVEditUNumRadix; e->SetPresentationHandling(true, e_JQVDec); return e; },
       u"12x", false, u"12", u"An \"x\" can only follow a 0 at the start, as in 0x1F: the digits after it are hexadecimal."},
      {"a letter in a byte string", [] { return new CJQVEditPdu; }, u"12g", false, u"12",
       u"Only hexadecimal digits (0 to 9, A to F) and blanks can be typed here."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The factories return a bare pointer from new; the unique_ptr takes ownership, so each row's
    // editor is freed before the next row starts.
    std::unique_ptr<CJQVEdit> edit(c.make());
    ASSERT_TRUE(edit->SubclassDlgItem(kEditId, &host));
    // The control still shows the previous row's text, which would otherwise count towards the new
    // number.
    edit->SetWindowText(u"");
    if (c.pasted) {
      QGuiApplication::clipboard()->setText(QString::fromUtf16(c.input));
      edit->Paste();
    } else {
      type(*edit, c.input);
    }
    EXPECT_EQ(text(*edit), c.shown);
    CString title, reason;
    // Returns whether a balloon is up and fills in its title and text. In typed rows the balloon
    // belongs to the last character, since that is the one refused.
    EXPECT_EQ(AfxGetEditBalloonTip(edit->m_hWnd, title, reason), c.reason != nullptr);
    if (c.reason) {
      EXPECT_EQ(title, u"Invalid input");
      EXPECT_EQ(reason, c.reason);
    }
    // Hidden so that the next row cannot find this balloon and pass without one of its own.
    edit->HideBalloonTip();
    edit->UnsubclassWindow();
  }
}

// The edit's other ways of taking text go through the same filter as typing and Ctrl+V: the
// context menu's Paste (also where the presentation cannot be switched), an input method's text.
TEST_F(ValueEdit, TextFromTheMenuOrAnInputMethodIsFilteredAsTyped) {
  const CString decimalOnly = u"Only decimal digits (0 to 9) can be typed here: the number has no sign, no point and no exponent.";
  auto menuPaste = [](CJQVEdit& edit) {
    QGuiApplication::clipboard()->setText(QStringLiteral("x-1"));
    // The chooser stands in for the user: it gets the opened menu and returns the id of the item
    // to pick. Paste is found by its label and not by a position; 0 picks nothing.
    AfxSetPopupMenuChooser([](CMenu* menu) {
      for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
        CString item;
        menu->GetMenuString(i, item, MF_BYPOSITION);
        if (item == u"&Paste") return menu->GetMenuItemID(static_cast<int>(i));
      }
      return 0u;
    });
    edit.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit.GetSafeHwnd()), MAKELPARAM(5, 5));
    // The chooser is global and would otherwise answer menus opened by later tests.
    AfxSetPopupMenuChooser(nullptr);
  };
  auto inputMethod = [](CJQVEdit& edit) {
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("x-1"));
    // sendEvent delivers before it returns, so the event may live on the stack. An input method
    // commits a whole string at once, without a WM_CHAR per character.
    QCoreApplication::sendEvent(edit.GetQWidget(), &commit);
  };
  const struct {
    const char* road;
    std::function<void(CJQVEdit&)> give;
  } roads[] = {
      {"the context menu's Paste", menuPaste},
      {"an input method", inputMethod},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.road);
    CJQVEditUNumRadix edit;
    ASSERT_TRUE(edit.SubclassDlgItem(kEditId, &host));
    edit.SetWindowText(u"");
    edit.SetFocus();
    r.give(edit);
    // Of x-1 only the digit passes the filter, whichever way the text came.
    EXPECT_EQ(text(edit), u"1");
    EXPECT_EQ(edit.GetValue().GetString(), u"1") << "the value is what the field shows";
    CString title, reason;
    // The balloon stays up although the last character, the 1, was accepted.
    EXPECT_TRUE(AfxGetEditBalloonTip(edit.m_hWnd, title, reason));
    EXPECT_EQ(reason, decimalOnly);
    edit.HideBalloonTip();
    edit.UnsubclassWindow();
  }
}

// Leaving the field after a refusal says it again with what the field keeps; what the author
// took out since, or a field entered anew, has nothing to say. A text that is no value says why.
TEST_F(ValueEdit, LeavingAfterARefusalSaysWhatTheFieldKeeps) {
  // A refusal stays pending after a later accepted key, as x-1 shows, but not after the author
  // edits it away: the backspace turns 4294967295 into 429496729 and nothing is said. Unfinished
  // texts were never refused while typing; they are reported on leaving, with the number read so
  // far: 0 for a lone minus, 1 for 1e.
  const struct {
    const char* what;
    std::function<CJQVEdit*()> make;
    std::function<void(CJQVEdit&)> input;
    const char16_t* said;   // null: nothing
  } cases[] = {
      {"a digit beyond 32 bits", [] { return new CJQVEditUNumRadix; },
       [this](CJQVEdit& e) { type(e, u"42949672950"); },
       u"The number does not fit into 32 bits: the largest is 4294967295.\nThe field keeps 4294967295."},
      {"an x and a minus, then a digit", [] { return new CJQVEditUNumRadix; },
       [this](CJQVEdit& e) { type(e, u"x-1"); },
       u"Only decimal digits (0 to 9) can be typed here: the number has no sign, no point and no exponent.\n"
       u"The field keeps 1."},
      {"hexadecimal", [] { auto* e = new CJQVEditUNumRadix; e->SetValuePresentation(e_JQVHex); return e; },
       [this](CJQVEdit& e) { type(e, u"1FFFFFFFF"); },
       u"The number does not fit into 32 bits: the largest is 0xFFFFFFFF.\nThe field keeps 0x1FFFFFFF."},
      {"refused, then taken out", [] { return new CJQVEditUNumRadix; },
       [this](CJQVEdit& e) { type(e, u"42949672950\b"); }, nullptr},
      {"refused, then entered anew", [] { return new CJQVEditUNumRadix; },
       [this](CJQVEdit& e) {
         type(e, u"42949672950");
         // Giving the focus to the host and back starts a new visit to the field, which forgets
         // the refusal of the earlier one.
         e.GetParent()->SetFocus();
         e.SetFocus();
       },
       nullptr},
      {"a minus alone", [] { return new CJQVEditSNum; }, [this](CJQVEdit& e) { type(e, u"-"); },
       u"The text is no whole number.\nThe field keeps 0."},
      {"an exponent without digits", [] { return new CJQVEditFloat; }, [this](CJQVEdit& e) { type(e, u"1e"); },
       u"The text is no number.\nThe field keeps 1."},
      {"a whole number", [] { return new CJQVEditSNum; }, [this](CJQVEdit& e) { type(e, u"-12"); }, nullptr},
  };
  kelmot::test::showActive(&host);   // a hidden field has nobody to tell
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<CJQVEdit> edit(c.make());
    ASSERT_TRUE(edit->SubclassDlgItem(kEditId, &host));
    edit->SetWindowText(u"");
    edit->SetFocus();
    c.input(*edit);
    // Takes away the balloon shown while typing, so that the one looked for below can only come
    // from SayRefusal.
    edit->HideBalloonTip();
    EXPECT_EQ(edit->SayRefusal(), c.said != nullptr);
    CString title, reason;
    EXPECT_EQ(AfxGetEditBalloonTip(edit->m_hWnd, title, reason), c.said != nullptr);
    if (c.said) EXPECT_EQ(reason, c.said);
    EXPECT_FALSE(edit->SayRefusal()) << "said once";
    edit->HideBalloonTip();
    edit->UnsubclassWindow();
  }
}

TEST_F(ValueEdit, HolderFollowsTheTextThroughReflection) {
  CJQVEditPdu edit;
  ASSERT_TRUE(edit.SubclassDlgItem(kEditId, &host));
  edit.SetWindowText(u"ab 1");
  // Setting the text sends EN_CHANGE, which is reflected to the editor and updates the holder at
  // once. The single digit is filled up to a whole byte, so ab 1 becomes AB 01.
  EXPECT_EQ(edit.GetValue().GetString(), u"AB 01");  // the holder, without reading the window
}

TEST_F(ValueEdit, DerivedEditorsChainToTheValueEditsMap) {
  // The derived class has a map entry for EN_CHANGE only, so characters and F9 must find their
  // handlers in the base class's map.
  CCountingUNumEdit edit;
  ASSERT_TRUE(edit.SubclassDlgItem(kEditId, &host));
  edit.SetPresentationHandling(true, e_JQVHex);
  host.changes = 0;
  edit.SetWindowText(u"");
  type(edit, u"fz1");  // the key check of the base map still applies
  EXPECT_EQ(text(edit), u"f1");
  // The refused z changes no text and so sends no notification: emptying, f and 1 make three.
  EXPECT_EQ(edit.commits, 3);  // one change for the emptying, one per accepted key
  EXPECT_EQ(host.changes, 0);  // the derived entry ends the notification
  edit.SendMessage(WM_KEYDOWN, VK_F9, 1);
  // F9 goes on from hexadecimal to decimal: f1 is 15 * 16 + 1 = 241.
  EXPECT_EQ(text(edit), u"241");
}

TEST_F(ValueEdit, ReadOnlyEditTakesNoKeys) {
  CJQVEditUNumRadix edit;
  ASSERT_TRUE(edit.SubclassDlgItem(kEditId, &host));
  edit.SetWindowText(u"12");
  edit.SetReadOnly(TRUE);
  // Puts the caret at the end, where an accepted key would give 123.
  edit.SetSel(2, 2);
  type(edit, u"3");
  EXPECT_EQ(text(edit), u"12");
}

}  // namespace
