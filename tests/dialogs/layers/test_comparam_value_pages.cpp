// The two pages of a COMPARAM-REF: the simple one with its typed value field and the referenced
// comparam's DOP, read-only always; the complex one with its value tree; both read-only alike.
#include "appconfig/settings.h"
#include "dialogs/layers/BaseValueDialog.h"
#include "dialogs/layers/ComparamValueDialog.h"
#include "dialogs/layers/ComplexComparamValueDialog.h"
#include "dialogs/layers/resources/link_resource.h"
#include "editors/reference/RefSelection.h"
#include "link_page_fixture.h"
#include "panels/ComparamDOPSubDlg.h"
#include "tests/support/naming_frame.h"

using namespace layertest;

namespace {

// Checks the property pages of two comparam references against a small database that SetUp builds.
// A subset holds the simple P, whose DOP is U32, and the complex CX with the children A and B; a
// base variant refers to both. A test opens a page with openSimple or openComplex, works its
// controls directly and reads the outcome from the references, the page or hasPendingChanges().
// SetUp ends with a commit, so a change found pending later was written after the set-up, by the
// page under test.
struct ValuePages : PageHostFixture {
    OmxComparamSubsetPtr subset;
    OmxDataObjectPropPtr u32, other;
    OmxComparamPtr p;
    OmxComplexComparamPtr cx;
    OmxComparamRefPtr simpleRef, complexRef;
    RefSelection savedSelection;

    void SetUp() override {
        PageHostFixture::SetUp();
        // refSelection() hands out a reference to shared hooks, so a copy is kept here for
        // TearDown to put back.
        savedSelection = refSelection();
        subset = root()->appendComparamSubsets();
        subset->setShortName(u"SUB");
        u32 = identified(subset->appendDataObjectProps(), u"U32");
        u32->getOrCreatePhysicalType()->setBaseDataType(eOmxPhysicalDataType_AUint32);
        other = identified(subset->appendDataObjectProps(), u"OTHER");
        p = identified(subset->appendComparams(), u"P");
        p->setDataObjectPropRefTarget(u32.object());
        cx = identified(subset->appendComplexComparams(), u"CX");
        appendSubComparams(cx, {u"A", u"B"}, u"5");
        OmxDiagLayerContainerPtr container = root()->appendDiagLayerContainers();
        container->setShortName(u"DLC");
        OmxBaseVariantPtr base = container->appendBaseVariants();
        base->setShortName(u"BV");
        simpleRef = OmxHierarchyElementPtr(base.object())->appendComparamRefs();
        simpleRef->setTargetTarget(p.object());
        // The content is the stored decimal text: 255 here is what the page later shows as FF.
        OmxSimpleValuePtr(simpleRef->createValue(329).object())->setContent(u"255");
        complexRef = OmxHierarchyElementPtr(base.object())->appendComparamRefs();
        // complexRef gets a target but no value. The test of the default structure depends on
        // that.
        complexRef->setTargetTarget(cx.object());
        db()->commit(true);
    }
    // A hook set by a test refers to locals of that test, so it must not stay installed for the
    // next one.
    void TearDown() override {
        PageHostFixture::TearDown();
        refSelection() = savedSelection;
    }
    // Passing false asks for the page row of the simple value, true for that of the complex one;
    // the row has to match the page class named in the template argument.
    CComparamValueDialog* openSimple(bool readOnly = false) {
        return openPage<CComparamValueDialog>(comparamValuePageRow(false), simpleRef.object(), readOnly);
    }
    CComplexComparamValueDialog* openComplex(bool readOnly = false) {
        return openPage<CComplexComparamValueDialog>(comparamValuePageRow(true), complexRef.object(), readOnly);
    }
};

}  // namespace

TEST_F(ValuePages, TheSimpleValueIsTypedByTheComparamsDopAndHasTheFocus) {
    CComparamValueDialog* page = openSimple();
    ASSERT_TRUE(page);
    // The physical type of U32, A_UINT32, decides which child of the value field is active. It is
    // reached from the reference through its target P.
    ASSERT_EQ(page->m_value.activeWindow, &page->m_value.unsignedChild);
    EXPECT_EQ(CWnd::GetFocus(), &page->m_value.unsignedChild);
    EXPECT_TRUE(page->m_value.unsignedChild.IsWindowEnabled());
    // Unsigned values start in hexadecimal and are stored decimal.
    CString text;
    page->m_value.unsignedChild.GetWindowText(text);
    EXPECT_EQ(u8(text), "FF");
    // This check has to come before the text is set: it shows that filling the field from the
    // stored value is not taken for an edit.
    EXPECT_FALSE(db()->hasPendingChanges());
    page->m_value.unsignedChild.SetWindowText(u"1A");
    // Setting the text is enough to write the value, with no commit() on the field: 1A is 1 * 16 +
    // 10, stored as 26.
    EXPECT_EQ(u8(OmxSimpleValuePtr(simpleRef->getValue().object())->getContent()), "26");
    EXPECT_TRUE(page->m_protocolRef.IsWindowEnabled());
    EXPECT_TRUE(page->m_protStackRef.IsWindowEnabled());
    EXPECT_FALSE(kelmot::test::captureWindow(host.get(), "comparam_value_page.png").empty());
}

TEST_F(ValuePages, TheDopOfTheReferencedComparamCannotBeChangedFromTheReference) {
    int asked = 0;
    // If the selection were ever asked, it would succeed and deliver OTHER, so a DOP that is not
    // locked would show up both in the counter and in P.
    refSelection().selectComparamDataObjectProp = [&](ODBObject*, ODBObjectPtr& dop, DbManager*) {
        ++asked;
        dop = ODBObjectPtr(other.object());
        return true;
    };
    // The writable page is tried as well, because the DOP panel must be locked by its reference
    // mode and not just by the page's read-only flag.
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly);
        CComparamValueDialog* page = openSimple(readOnly);
        ASSERT_TRUE(page);
        auto* dop = dynamic_cast<CComparamDOPSubDlg*>(page->m_dopFrame.getSubDialog());
        ASSERT_TRUE(dop);
        EXPECT_TRUE(dop->isReferenceMode());
        EXPECT_TRUE(dop->readOnly);
        // Both actions are called on the control itself, so the lock is tested in the code behind
        // it and not merely in disabled buttons.
        dop->m_referenceDop.selectReference();
        dop->m_referenceDop.clear();
        EXPECT_EQ(asked, 0);
        // A selection that got through would leave OTHER here, and a clear that got through would
        // leave null.
        EXPECT_EQ(p->getDataObjectPropRefTarget().get(), u32.object());
    }
}

TEST_F(ValuePages, ReadOnlyPagesDisableTheValueAndTheReferences) {
    CComparamValueDialog* simple = openSimple(true);
    ASSERT_TRUE(simple);
    EXPECT_FALSE(simple->m_value.IsWindowEnabled());
    // IsWindowEnabled() tells the state of one window and not of its parent, so the value field
    // and its typed child are checked separately.
    EXPECT_FALSE(simple->m_value.unsignedChild.IsWindowEnabled());
    EXPECT_FALSE(simple->m_protocolRef.IsWindowEnabled());
    EXPECT_FALSE(simple->m_protStackRef.IsWindowEnabled());
    CComplexComparamValueDialog* complex = openComplex(true);
    ASSERT_TRUE(complex);
    EXPECT_FALSE(complex->m_valueFrame.IsWindowEnabled());
    EXPECT_FALSE(complex->m_protocolRef.IsWindowEnabled());
    EXPECT_FALSE(complex->m_protStackRef.IsWindowEnabled());
    EXPECT_FALSE(db()->hasPendingChanges());
}

TEST_F(ValuePages, AComplexReferenceWithoutValueShowsTheStructureWithoutWriting) {
    CComplexComparamValueDialog* page = openComplex();
    ASSERT_TRUE(page);
    auto* panel = dynamic_cast<CBaseValueDialog*>(page->m_valueFrame.getSubDialog());
    ASSERT_TRUE(panel);
    // The panel belongs to the reference, although the rows it shows come from the structure of
    // CX.
    EXPECT_EQ(panel->owner(), complexRef.object());
    EXPECT_TRUE(panel->showsDefaultStructure());
    EXPECT_EQ(panel->m_list.GetItemCount(), 3);   // Root, A, B
    // Still null after the page has opened: the rows shown are a preview and no value was created
    // for them.
    EXPECT_FALSE(complexRef->getValue());
    EXPECT_FALSE(db()->hasPendingChanges());
    EXPECT_TRUE(page->m_valueFrame.IsWindowEnabled());
    // The value frame left, the two reference groups stacked at its right.
    CRect frame, protocol, stack;
    page->m_valueFrame.GetWindowRect(&frame);
    page->GetDlgItem(IDC_REF_PROTOCOL_GROUP)->GetWindowRect(&protocol);
    page->GetDlgItem(IDC_REF_PROT_STACK_GROUP)->GetWindowRect(&stack);
    // The gap between the frames is 8 pixels in both directions, and the first group starts level
    // with the value frame.
    EXPECT_EQ(protocol.left, frame.right + 8);
    EXPECT_EQ(protocol.top, frame.top);
    EXPECT_EQ(stack.top, protocol.bottom + 8);
    EXPECT_EQ(stack.Width(), protocol.Width());
}

TEST_F(ValuePages, TheNamingFrameFollowsTheRuleSetAndHelpHasOneTopic) {
    for (int authoring : {0, 2}) {
        SCOPED_TRACE(authoring);
        setAuthoring(authoring);
        CComparamValueDialog* simple = openSimple();
        ASSERT_TRUE(simple);
        CRect naming;
        simple->m_namingFrame.GetWindowRect(&naming);
        EXPECT_EQ(naming.Height(), kelmot::test::namingFramePixels(authoring));
        simple->SendMessage(WM_HELP, 0, 0);
        CComplexComparamValueDialog* complex = openComplex();
        ASSERT_TRUE(complex);
        complex->m_namingFrame.GetWindowRect(&naming);
        EXPECT_EQ(naming.Height(), kelmot::test::namingFramePixels(authoring));
        complex->SendMessage(WM_HELP, 0, 0);
    }
    // Two pages under two settings give 2 * 2 = 4 topics. The fatal check on the count also keeps
    // the loop below from passing on an empty list.
    ASSERT_EQ(topics.size(), 4u);
    for (const std::string& t : topics) EXPECT_EQ(t, "Kelmot.chm::/Html/9A06DAE3A4217B478271AF878016A79A.html");
}

TEST_F(ValuePages, AnElementOfAnotherClassShowsEmptyFields) {
    for (bool complex : {false, true}) {
        SCOPED_TRACE(complex);
        // The cast gives both branches of the conditional one type, the base class of the two
        // pages; the second branch then converts by itself.
        CComparamRefPage* page = complex ? static_cast<CComparamRefPage*>(
                                               openPage<CComplexComparamValueDialog>(comparamValuePageRow(true), p.object()))
                                         : openPage<CComparamValueDialog>(comparamValuePageRow(false), p.object());
        ASSERT_TRUE(page);
        // P is a comparam and not a reference to one. The page still opens, but holds no element
        // and must cope with null when it fills its fields.
        EXPECT_EQ(page->element(), nullptr);
        CString text;
        page->m_protocolRef.GetWindowText(text);
        EXPECT_TRUE(text.IsEmpty());
        EXPECT_FALSE(db()->hasPendingChanges());
    }
}
