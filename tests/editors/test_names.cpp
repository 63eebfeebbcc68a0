// Long names with the short-name marker, the description preview field, SI and ID fields.
#include "editor_fixture.h"
#include "editors/text/NameFamilies.h"

using namespace edtest;

// Without a long name the field shows the short name followed by a marker. Text that still ends
// with that marker is taken as the display form and is not stored as a long name.
TEST_F(Bench, LongNameFieldShowsTheShortNameMarkerAndStoresOnlyRealLongNames) {
    auto dop = dds->appendDataObjectProps();
    dop->setShortName(u"RPM");
    auto* named = omxCast<OmxDataObjectProp>(dop.object());
    CSnLnStringEdit<OmxDataObjectProp> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(named, nullptr, false);
    EXPECT_EQ(u8(text(IDC_EDIT1)), "RPM (SN!)");
    // Without a LONG-NAME object nothing can be stored.
    field.SetWindowText(u"RPM (SN!)x");
    EXPECT_FALSE(dop->hasLongName());

    auto ln = dop->getOrCreateLongName();
    const struct { const char16_t* typed; const char* stored; } cases[] = {
        {u"xRPM (SN!)", ""},                 // still ends with the marker
        {u"RPM (SN!)x", "RPM (SN!)x"},
        {u"RPM (SN", "RPM (SN"},
        {u"RPM (sn!)", "RPM (sn!)"},         // case-sensitive
        {u"", ""},
        {u"Engine speed", "Engine speed"},
    };
    for (const auto& k : cases) {
        // Starting each case from an empty long name keeps a refused text apart from a value left
        // over from the case before.
        ln->setContent(u"");
        field.SetWindowText(k.typed);
        EXPECT_EQ(u8(ln->getContent()), k.stored) << u8(CString(k.typed));
    }
    EXPECT_EQ(u8(dop->getShortName()), "RPM");
    CString cell;
    field.formatValue(dop.object(), cell);
    // The last case left a real long name, which the cell shows without the marker.
    EXPECT_EQ(u8(cell), "Engine speed");
    dop->setShortName(u"");
    ln->setContent(u"");
    field.formatValue(dop.object(), cell);
    // With both names empty the marker still appears, after the blank that would separate it from
    // the short name.
    EXPECT_EQ(u8(cell), " (SN!)");
    field.formatValue(variant.object(), cell);
    EXPECT_EQ(u8(cell), "");
}

// Leading blanks and tags are dropped, the rest is cut to ten characters and " ..." is added, even
// to short text. "Engine speed sensor</b></p>" becomes "Engine spe ...". Tags after the first text
// character stay, entities are not decoded, and only empty input gets no dots.
TEST(DescriptionPreviewField, StripsOnlyLeadingTags) {
    const struct { const char16_t* in; const char* out; } cases[] = {
        {u"<p><b>Engine speed sensor</b></p>", "Engine spe ..."},
        {u"abc", "abc ..."},
        {u"  <i>x</i>", "x</i> ..."},
        {u"</i>Note", "Note ..."},
        {u"<p></p>", " ..."},
        {u"&lt;x", "&lt;x ..."},
        {u"", ""},
    };
    for (const auto& k : cases)
        EXPECT_EQ(u8(CContentStringEditDlg<OmxDescription>::stripXhtmlForPreview(k.in)), k.out) << u8(CString(k.in));
}

TEST_F(Bench, DescriptionPreviewFieldIsShowOnly) {
    auto desc = variant->getOrCreateDescription();
    CContentStringEditDlg<OmxDescription> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(nullptr, nullptr, false);
    // No description at all gives a placeholder text, whereas a bound but empty one gives an empty
    // field.
    EXPECT_EQ(u8(text(IDC_EDIT1)), "strDescEditCellContentEmpty");
    field.bindTyped(desc.get(), nullptr, false);
    EXPECT_EQ(u8(text(IDC_EDIT1)), "");
    // Setting TI alone is enough for the description to count as filled, so the preview of its
    // still empty content is just the dots. The field follows the model without being bound again.
    desc->setTi(u"T");
    EXPECT_EQ(u8(text(IDC_EDIT1)), " ...");
    CString cell = u"stale";
    // The cell ignores TI and goes by the content, so it is emptied while the field shows dots.
    field.formatValue(desc.object(), cell);
    EXPECT_EQ(u8(cell), "");
    desc->setContent(u"<p>Hello</p>");
    EXPECT_EQ(u8(text(IDC_EDIT1)), "Hello</p> ...");
    field.SetWindowText(u"typed");
    EXPECT_EQ(u8(desc->getContent()), "<p>Hello</p>");
}

TEST_F(Bench, IdAndSiFieldsWriteAsTyped) {
    auto dop = dds->appendDataObjectProps();
    CXmlIdStringEdit<OmxNamedObject> id;
    ASSERT_TRUE(id.SubclassDlgItem(IDC_EDIT1, &host));
    id.bindTyped(omxCast<OmxNamedObject>(dop.object()), nullptr, false);
    // The ID is stored without being checked or trimmed: the blank inside it arrives in the model
    // too.
    id.SetWindowText(u"_ID.1 x");
    EXPECT_EQ(u8(dop->getOdxId()), "_ID.1 x");
    id.SetWindowText(u"");
    EXPECT_EQ(u8(dop->getOdxId()), "");

    auto sdg = variant->appendSdgs();
    CSiStringEdit<OmxSdg> si;
    ASSERT_TRUE(si.SubclassDlgItem(IDC_EDIT2, &host));
    si.bindTyped(sdg.get(), nullptr, false);
    si.SetWindowText(u"semantic info");
    EXPECT_EQ(u8(sdg->getSi()), "semantic info");
}
