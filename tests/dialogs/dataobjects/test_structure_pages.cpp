// The structure page and the choice between a table row's structure and DOP.
#include <gtest/gtest.h>

#include "dataobject_fixture.h"
#include "dialogs/dataobjects/StructureDialog.h"
#include "editors/reference/SpecialRefs.h"
#include "editors/resources/editor_resource.h"
#include "panels/ParamListDialogs.h"
#include "tests/support/kelmot_test_support.h"

using namespace doptest;
namespace structure_pages_test {

using kelmot::editors::IDC_SOD_DOP;
using kelmot::editors::IDC_SOD_NONE;
using kelmot::editors::IDC_SOD_STRUCTURE;
using kelmot::editors::IDD_STRUCTURE_OR_DOP;

// Asks for the base layer's dictionary on each call, so the tests append their structures, DOPs
// and tables there.
struct StructurePages : DataObjectPages {
    OmxDiagDataDictionarySpecPtr dds() { return dictionary(base.object()); }
};

}  // namespace structure_pages_test

using namespace structure_pages_test;

// BYTE-SIZE is typed in hexadecimal; an emptied edit removes it.
TEST_F(StructurePages, ByteSizeIsHexadecimalAndEmptyRemovesIt) {
    // One parameter is enough to show that the embedded list is filled from this structure.
    OmxStructurePtr structure = dds()->appendStructures();
    structure->setShortName(u"S");
    structure->appendParams(eOmxClass_ParamValue)->setShortName(u"P1");
    db()->commit(true);
    auto* page = show<CStructureDialog>(structure.object(), base.object());
    ASSERT_TRUE(page);
    CString text;
    page->m_byteSize.GetWindowText(text);
    // A structure without BYTE-SIZE shows an empty field, not "0".
    EXPECT_EQ(u8(text), "");
    // The parameter list is a dialog of its own inside the frame; the cast gives null for any
    // other kind, and the assertion stops before it is used.
    auto* params = dynamic_cast<CStructParamDialog*>(page->m_paramsFrame.getSubDialog());
    ASSERT_TRUE(params);
    EXPECT_EQ(params->m_params.GetItemCount(), 1);

    // The keys go to the focused edit one by one: "1A" is 1 * 16 + 10 = 26.
    page->m_byteSize.SetFocus();
    kelmot::test::typeText(&page->m_byteSize, "1A");
    EXPECT_TRUE(structure->hasByteSize());
    EXPECT_EQ(structure->getByteSize(), 26u);
    kelmot::test::captureWindow(page, "structure_page.png");
    // Pasted text that is no number stores what the conversion gives; empty removes.
    struct Case {
        const char16_t* text;
        bool has;
        uint32_t value;
    };
    // Conversion stops at the first character that is no hexadecimal digit: "1G" gives 1, and
    // "xyz" gives 0 but still counts as present. The empty text comes last so that there is a
    // value to remove.
    const Case cases[] = {{u"1G", true, 1u}, {u"xyz", true, 0u}, {u"", false, 0u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(u8(CString(c.text)));
        page->m_byteSize.SetWindowText(c.text);
        EXPECT_EQ(structure->hasByteSize(), c.has);
        // The value is read just where the attribute exists; for the empty text its absence is the
        // whole result.
        if (c.has) EXPECT_EQ(structure->getByteSize(), c.value);
    }
}

// The real structures open with their parameters; looking writes nothing.
TEST_F(StructurePages, SomersaultStructuresOpenWithTheirParameters) {
    if (!importSomersault()) GTEST_SKIP() << kNoSomersault;
    ODBObject* bv = somersaultLayer(u"BaseVariant", u"somersault_base_variant");
    ASSERT_TRUE(bv);
    OmxDiagDataDictionarySpecPtr real = OmxDiagLayerPtr(bv)->getDiagDataDictionarySpec();
    // The exact count keeps the loop below from passing without having opened a page.
    ASSERT_EQ(real->getStructuresCount(), 3u);
    for (uint32_t i = 0; i < real->getStructuresCount(); ++i) {
        OmxStructurePtr s = real->getStructures(i);
        SCOPED_TRACE(u8(CString(s->getShortName())));
        // Taken before the page opens, so that a write made while it is being built shows in the
        // comparison.
        const auto before = modelState();
        auto* page = show<CStructureDialog>(s.object(), bv);
        ASSERT_TRUE(page);
        auto* params = dynamic_cast<CStructParamDialog*>(page->m_paramsFrame.getSubDialog());
        ASSERT_TRUE(params);
        EXPECT_EQ(params->m_params.GetItemCount(), static_cast<int>(s->getParamsCount()));
        if (i == 0) kelmot::test::captureWindow(page, "structure_page_somersault.png");
        // Leaves the page before comparing, so a write made on closing it would be noticed as
        // well.
        manager.selectElement(nullptr, true);
        EXPECT_EQ(modelState(), before);
    }
}

// The choice preselects "DataObjectProp" only for a row that names a DOP and no structure;
// "none" reports neither, Cancel reports nothing; F1 shows the start page of the help.
TEST_F(StructurePages, StructureOrDopChoice) {
    // One structure, one DOP and one table serve all the cases; the cases differ only in what
    // their row refers to.
    OmxStructurePtr structure = dds()->appendStructures();
    structure->setShortName(u"S");
    OmxDataObjectPropPtr dop = dds()->appendDataObjectProps();
    dop->setShortName(u"D");
    OmxTablePtr table = dds()->appendTables();
    table->setShortName(u"T");
    db()->commit(true);
    // The Text kinds refer by short name, the Target kinds by the object itself; the preselection
    // has to treat both alike.
    enum Refs { Neither, DopText, DopTarget, StructureTarget, StructureText, Both };
    struct Case {
        const char* name;
        Refs refs;
        UINT preselected;
    };
    // "DataObjectProp" is expected in two cases only. A structure wins when both are named, and it
    // is also the default when neither is.
    const Case cases[] = {
        {"neither", Neither, IDC_SOD_STRUCTURE},
        {"a DOP short name", DopText, IDC_SOD_DOP},
        {"a DOP", DopTarget, IDC_SOD_DOP},
        {"a structure", StructureTarget, IDC_SOD_STRUCTURE},
        {"a structure short name", StructureText, IDC_SOD_STRUCTURE},
        {"both", Both, IDC_SOD_STRUCTURE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a row of its own, so no reference is carried over from the case before.
        OmxTableRowPtr row = table->appendTableRows();
        if (c.refs == DopText) row->getDataObjectPropRef()->setSnRef(u"D");
        if (c.refs == DopTarget || c.refs == Both) row->setDataObjectPropRefTarget(dop.object());
        if (c.refs == StructureTarget || c.refs == Both) row->setStructureRefTarget(structure.object());
        if (c.refs == StructureText) row->getStructureRef()->setSnRef(u"S");
        db()->commit(true);
        // Stays 0 if the scripted dialog never appears or no button is checked, which matches no
        // expected button.
        UINT seen = 0;
        CStructureOrDopDlg dlg(row.object(), frame);
        {
            // The script has to be in place before DoModal, which does not return until the dialog
            // is answered. The block ends it before the next dialog brings its own.
            kelmot::test::PromptScript script;
            script.dialog(IDD_STRUCTURE_OR_DOP, [&](CDialog& d) {
                seen = static_cast<UINT>(d.GetCheckedRadioButton(IDC_SOD_STRUCTURE, IDC_SOD_NONE));
                // OK is sent without touching the buttons, so the reported choice comes from the
                // preselection alone.
                d.SendMessage(WM_COMMAND, IDOK);
                return IDOK;
            });
            EXPECT_EQ(dlg.DoModal(), IDOK);
        }
        EXPECT_EQ(seen, c.preselected);
        // The button and the reported choice are separate values, so the mapping from one to the
        // other is checked too.
        EXPECT_EQ(dlg.choice, c.preselected == IDC_SOD_DOP ? CStructureOrDopDlg::kDataObjectProp
                                                           : CStructureOrDopDlg::kStructure);
    }

    // A row without references, used for both "none" and Cancel, so that any reference found at
    // the end would have come from the dialogs.
    OmxTableRowPtr row = table->appendTableRows();
    db()->commit(true);
    CStructureOrDopDlg none(row.object(), frame);
    {
        kelmot::test::PromptScript script;
        script.dialog(IDD_STRUCTURE_OR_DOP, [&](CDialog& d) {
            kelmot::test::captureWindow(&d, "structure_or_dop_choice.png");
            // Centred over its owner.
            CRect dialogRect, ownerRect;
            d.GetWindowRect(&dialogRect);
            frame->GetWindowRect(&ownerRect);
            // Two pixels of tolerance leave room for the rounding when odd sizes are halved.
            EXPECT_NEAR(dialogRect.CenterPoint().x, ownerRect.CenterPoint().x, 2);
            EXPECT_NEAR(dialogRect.CenterPoint().y, ownerRect.CenterPoint().y, 2);
            topics.clear();
            d.SendMessage(WM_HELP, 0, 0);
            EXPECT_EQ(topics, std::vector<std::string>{"Kelmot.chm::/Html/Kelmot.html"});
            // Checks "none" and clears the other buttons of the range, among them the preselected
            // structure.
            d.CheckRadioButton(IDC_SOD_STRUCTURE, IDC_SOD_NONE, IDC_SOD_NONE);
            d.SendMessage(WM_COMMAND, IDOK);
            return IDOK;
        });
        EXPECT_EQ(none.DoModal(), IDOK);
    }
    EXPECT_EQ(none.choice, CStructureOrDopDlg::kNone);
    CStructureOrDopDlg cancelled(row.object(), frame);
    {
        kelmot::test::PromptScript script;
        // Answers with Cancel directly; no handler is needed, as nothing in the dialog is looked
        // at.
        script.dialog(IDD_STRUCTURE_OR_DOP, IDCANCEL);
        EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    }
    // After OK with "none" and after Cancel the row still has no target: the answer is left in
    // `choice`.
    EXPECT_FALSE(row->getStructureRefTarget());
    EXPECT_FALSE(row->getDataObjectPropRefTarget());
}
