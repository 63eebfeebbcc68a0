// The short-name checker and the description preview.
#include "editor_fixture.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/EditorServices.h"
#include "editors/ShortName.h"
#include "platform/mfc/afxres.h"

using namespace edtest;

namespace {

constexpr UINT IDD_DESC_DOUBLE = 9150;

// Registers a dialog with a single OK button under the test's own number, so that DoModal finds a
// template to open.
AFX_RESOURCES(desc_double_resources) {
    static const AFX_DLGITEM items[] = {RcDefPushButton(u"OK", IDOK, 7, 7, 50, 14)};
    AfxRegisterDialogTemplate({IDD_DESC_DOUBLE, u"Description", 0, 0, 100, 40,
                               DS_SETFONT | WS_POPUP | WS_CAPTION, 0, nullptr, 8, items, 1});
}

// n must not be negative: the cast would make a huge length of it.
std::string repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

}  // namespace

TEST(ShortName, CheckCodes) {
    // Expected codes: -1 for an empty text, -2 for more than 64 characters, -5 for a character
    // other than an ASCII letter, a digit or an underscore. A bad character among the first 64
    // wins over the length. A leading digit is allowed.
    const struct { CString text; int code; } cases[] = {
        {u"", -1},
        {u"A", 0},
        {u"_1", 0},
        {u"9lives", 0},
        {CString(repeat('a', 64).c_str()), 0},
        {CString(repeat('a', 65).c_str()), -2},
        {CString(repeat('a', 70).c_str()), -2},
        {u"a-b", -5},
        {u"a b", -5},
        {CString(u"\u00C4x"), -5},
        {CString(u"x\u0416"), -5},
        // Only the first 64 characters are looked at.
        {CString((repeat('a', 64) + "-").c_str()), -2},
        {CString(("-" + repeat('a', 70)).c_str()), -5},
    };
    for (const auto& k : cases) {
        CJQVShortname name;
        EXPECT_EQ(name.setText(k.text), k.code) << u8(k.text);
        EXPECT_EQ(name.isEmpty, k.text.IsEmpty());
        CString back;
        // The text is kept as given even when the check refuses it.
        EXPECT_EQ(name.getText(back), k.text);
        EXPECT_EQ(name.kind(), 5);
    }
}

TEST(ShortName, MakeValidShortName) {
    // Outer blanks are trimmed first, and this form stays in the object's text; then each
    // character not allowed in a short name is dropped for the result. A text of 65 letters gives
    // an empty result and is not shortened. A null in the last column skips the check of the
    // trimmed text.
    const struct { CString in; const char* out; const char* trimmed; } cases[] = {
        {u"  My Company-1 ", "MyCompany1", "My Company-1"},
        {u"---", "", "---"},
        {CString(repeat('b', 65).c_str()), "", nullptr},
        {u"\t\r\n x \n", "x", "x"},
        {CString(u"\u00A0y\u00A0"), "y", nullptr},   // other blanks are not trimmed, but dropped
        {u"", "", ""},
    };
    for (const auto& k : cases) {
        CJQVShortname name;
        // The output starts filled, so a case with an empty result proves that it is overwritten.
        CString in = k.in, out = u"stale";
        name.makeValidShortName(out, in);
        EXPECT_EQ(u8(out), k.out) << u8(k.in);
        EXPECT_EQ(in, k.in) << "the caller's text stays";
        if (k.trimmed) EXPECT_EQ(u8(name.text), k.trimmed);
    }
    CString t;
    EXPECT_EQ(u8(decimalText(t, -5)), "-5");
    // All 32 bits set are read as a signed number, hence -1.
    EXPECT_EQ(u8(decimalText(t, static_cast<int32_t>(0xFFFFFFFFu))), "-1");
}

TEST(DescriptionPreview, Texts) {
    // Known tags are removed, entities are decoded once, and the first ten characters are kept:
    // "Engine speed sensor" becomes "Engine spe". Upper-case tags and tags with attributes stay as
    // text. The dots follow short texts too, but not an empty one. Leading blanks go, while a tab
    // or a blank after a tag stays.
    const struct { const char16_t* content; const char* preview; } cases[] = {
        {u"<p>Hello</p>", "Hello ..."},
        {u"<p><b>Engine speed sensor</b></p>", "Engine spe ..."},
        {u"&amp;lt;", "&lt; ..."},
        {u"&gt;&lt;&amp;&quot;", "><&\" ..."},
        {u"<P>x</P>", "<P>x</P> ..."},
        {u"<p class=\"a\">x", "<p class=\" ..."},
        {u"  <b> x</b>", " x ..."},
        {u"\tx", "\tx ..."},
        {u"<br><sup>2</sup><sub>1</sub><ul><li>a</li></ul>", "21a ..."},
        {u"", ""},
    };
    for (const auto& k : cases) {
        CString out = u"stale";
        makeDescriptionPreview(out, k.content);
        EXPECT_EQ(u8(out), k.preview) << u8(CString(k.content));
    }
}

namespace {

// One list of rows whose cells are the row elements' DESCs.
struct FakeList {
    std::vector<ODBObjectPtr> rows;
    std::vector<int> selected;
};

// Replaces the editor services with functions that answer from the list, so the field can be
// tested without a real list control.
struct DescriptionField : Bench {
    FakeList list;
    EditorServices saved;
    void SetUp() override {
        Bench::SetUp();
        saved = editorServices();
        // The list is no CEditListControl. The pointer serves only as an identity to compare in
        // these functions and must not be dereferenced.
        auto* l = reinterpret_cast<CEditListControl*>(&list);
        EditorServices& s = editorServices();
        s.getSelectedRows = [this, l](CEditListControl* c, std::vector<int>& out) {
            if (c == l) out = list.selected;
        };
        s.getRowObject = [this](CEditListControl*, int i) -> ODBObject* {
            return i >= 0 && i < static_cast<int>(list.rows.size()) ? list.rows[i].get() : nullptr;
        };
        s.getCellObject = [](CEditListControl*, ODBObject* row, unsigned column) -> ODBObjectPtr {
            // Column 3 is the one the field is created with; a row without a DESC gives a null
            // object.
            auto* named = omxCast<OmxNamedObject>(row);
            return named && column == 3 ? ODBObjectPtr(named->getDescription().object()) : ODBObjectPtr();
        };
        // Only opens the dialog; what it writes to the DESC comes from the prompt script of the
        // test.
        s.editDescription = [](ODBObject* desc, bool readOnly, DbManager*) {
            CDialog dlg(IDD_DESC_DOUBLE);
            dlg.DoModal();
        };
    }
    void TearDown() override {
        // The installed functions capture this fixture and must not outlive it.
        editorServices() = saved;
        Bench::TearDown();
    }
};

}  // namespace

TEST_F(DescriptionField, ShowsTheCurrentRowAndOpensTheDialog) {
    auto withDesc = dds->appendDataObjectProps();
    auto desc = withDesc->getOrCreateDescription();
    desc->setContent(u"<p>Hello</p>");
    auto onlyTi = dds->appendDataObjectProps();
    onlyTi->getOrCreateDescription()->setTi(u"T1");
    auto none = dds->appendDataObjectProps();
    list.rows = {ODBObjectPtr(withDesc.object()), ODBObjectPtr(onlyTi.object()), ODBObjectPtr(none.object())};

    CDescriptionEditDlg field(reinterpret_cast<CEditListControl*>(&list), 3, false, &manager);
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.setDbManager(&manager);
    CString cell;
    field.formatValue(desc.object(), cell);
    EXPECT_EQ(u8(cell), "Hello ...");
    field.formatValue(onlyTi->getDescription().object(), cell);
    // A DESC with only a TI still gets the dots, unlike the empty content in the preview test.
    EXPECT_EQ(u8(cell), " ...");
    cell = u"";
    field.formatValue(withDesc.object(), cell);   // no DESC: the text stays
    EXPECT_EQ(u8(cell), "");

    // With several rows selected the first one is shown.
    list.selected = {0, 2};
    field.refresh();
    EXPECT_EQ(u8(text(IDC_EDIT1)), "Hello ...");
    // Any reported change refreshes it.
    list.selected = {1};
    // The changed DESC belongs to row 0 while row 1 is selected, so the new text shows that the
    // field reacts to elements other than its own.
    desc->setTi(u"Z");
    EXPECT_EQ(u8(text(IDC_EDIT1)), " ...");

    // A click with either button or a character opens the dialog; the field follows what it wrote.
    for (UINT message : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_CHAR}) {
        list.selected = {0};
        kelmot::test::PromptScript script;
        script.dialog(IDD_DESC_DOUBLE, [&](CDialog&) {
            desc->setContent(u"<b>Changed text here</b>");
            return IDOK;
        });
        // SendMessage returns after the dialog has closed, so the results can be checked at once.
        field.SendMessage(message, message == WM_CHAR ? 'a' : 0);
        EXPECT_EQ(script.remaining(), 0u);
        EXPECT_EQ(u8(text(IDC_EDIT1)), "Changed te ...");
        // Puts the old text back; otherwise the next message would find the expected text already
        // there.
        desc->setContent(u"<p>Hello</p>");
    }
    // Keys do nothing, and a row without a DESC opens nothing and creates none.
    field.SendMessage(WM_KEYDOWN, VK_DELETE);
    EXPECT_EQ(u8(text(IDC_EDIT1)), "Hello ...");
    list.selected = {2};
    // No script is set up here, since no dialog may open. The field keeps the text of the row
    // shown before.
    field.SendMessage(WM_LBUTTONDOWN);
    EXPECT_FALSE(none->hasDescription());
    EXPECT_EQ(u8(text(IDC_EDIT1)), "Hello ...");
    EXPECT_STREQ(field.GetRuntimeClass()->m_lpszClassName, "CDescriptionEditDlg");
}
