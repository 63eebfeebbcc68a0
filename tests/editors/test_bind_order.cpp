// Every editor family binds with one argument order: (element, creator, read-only).
#include "editor_fixture.h"
#include "editors/DbCheckBox.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/list/ListEdit.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/reference/RefFamilies.h"
#include "editors/special/SpecialTexts.h"
#include "editors/text/NameFamilies.h"
#include "editors/typed/TypedValue.h"

using namespace edtest;

namespace {

// A control counts as read-only when it is disabled or carries the edit style ES_READONLY, so one
// test serves the edits as well as the combo and the check box.
bool writable(CWnd& w) { return w.IsWindowEnabled() && !(w.GetStyle() & ES_READONLY); }
CString windowText(CWnd& w) {
    CString t;
    w.GetWindowText(t);
    return t;
}

}  // namespace

TEST_F(Bench, EveryFamilyBindsElementCreatorReadOnly) {
    // Each element gets a value its editor must show after binding: bit length 8, a mandatory
    // flag, the references DOP_A and DOP_X. The shows functions below look for exactly these.
    auto coded = dds->appendDataObjectProps()->getOrCreateDiagCodedType();
    coded->setBaseDataType(eOmxDataType_AUint32);
    coded->setBitLength(8);
    auto comm = variant->appendDiagComms(eOmxClass_DiagService);
    auto* diagComm = omxCast<OmxDiagComm>(comm.object());
    diagComm->setIsMandatory(true);
    auto request = variant->appendRequests();
    auto param = request->appendParams();
    param->getDopRef()->setSnRef(u"DOP_A");
    auto ni = variant->appendParentRefs()->appendNotInheritedDops();
    ni->getDopBaseRef()->setSnRef(u"DOP_X");
    // One variant object is seen through two types, because the short name editor binds a named
    // object and the list editor binds a layer.
    auto* named = reinterpret_cast<OmxNamedObject*>(variant.object());
    auto* layer = reinterpret_cast<OmxDiagLayer*>(variant.object());
    // The commit closes the set-up, so the pending-changes check at the end can only fail on
    // something that a bind wrote.
    db()->commit(true);

    CShortNameStringEdit<OmxNamedObject> text;
    COmxDataTypeBaseDataTypeCombo<OmxDiagCodedType, eOmxDataType, 0> choice;
    CDopRefRefCtrl<OmxParam> reference;
    CBitLengthUnsignedEdit<OmxDiagCodedType> numeric;
    CIsMandatoryCheckBoxV<OmxDiagComm> check;
    CNotInheritedDopEdit<OmxNotInheritedDop> special;
    CBussesEdit<OmxDiagLayer> list;
    ASSERT_TRUE(text.SubclassDlgItem(IDC_EDIT1, &host));
    ASSERT_TRUE(choice.SubclassDlgItem(IDC_DROPLIST, &host));
    ASSERT_TRUE(reference.SubclassDlgItem(IDC_EDIT2, &host));
    ASSERT_TRUE(numeric.SubclassDlgItem(IDC_EDIT3, &host));
    ASSERT_TRUE(check.SubclassDlgItem(IDC_CHECK1, &host));
    ASSERT_TRUE(special.SubclassDlgItem(IDC_EDIT4, &host));
    ASSERT_TRUE(list.SubclassDlgItem(IDC_COMBO1, &host));

    // The lambdas hide each editor's own element type behind one signature, so the loop can run
    // the same steps on every family. The list has no value set up, so its shows function is true
    // in any state.
    struct Case {
        const char* family;
        CWnd* control;
        std::function<void(CVDlgCtrlParent*, bool)> bind;
        std::function<bool()> shows;
    } cases[] = {
        {"text", &text, [&](CVDlgCtrlParent* c, bool ro) { text.bindTyped(named, c, ro); },
         [&] { return u8(windowText(text)) == "BV"; }},
        {"choice", &choice, [&](CVDlgCtrlParent* c, bool ro) { choice.bindTyped(coded.get(), c, ro); },
         [&] { return choice.GetCurSel() >= 0; }},
        {"reference", &reference, [&](CVDlgCtrlParent* c, bool ro) { reference.bindTyped(param.get(), c, ro); },
         [&] { return u8(windowText(reference)).find("DOP_A") != std::string::npos; }},
        {"numeric", &numeric, [&](CVDlgCtrlParent* c, bool ro) { numeric.bindTyped(coded.get(), c, ro); },
         [&] { return u8(windowText(numeric)) == "8"; }},
        {"check box", &check, [&](CVDlgCtrlParent* c, bool ro) { check.bindTyped(diagComm, c, ro); },
         [&] { return check.GetCheck() == BST_CHECKED; }},
        {"special text", &special, [&](CVDlgCtrlParent* c, bool ro) { special.bindTyped(ni.get(), c, ro); },
         [&] { return u8(windowText(special)) == "DOP_X"; }},
        {"list", &list, [&](CVDlgCtrlParent* c, bool ro) { list.bindTyped(layer, c, ro); }, [] { return true; }},
    };
    // The editable bind comes first, which makes the second bind prove that the read-only argument
    // takes the control out of use while the value stays visible. A new creator for each family
    // keeps the count to that family.
    for (const Case& k : cases) {
        CountingCreator creator;
        k.bind(nullptr, false);
        EXPECT_TRUE(k.shows()) << k.family;
        EXPECT_TRUE(writable(*k.control)) << k.family;
        k.bind(&creator, true);
        EXPECT_TRUE(k.shows()) << k.family;
        EXPECT_FALSE(writable(*k.control)) << k.family;
        // The element is given here, so there is nothing to create and the creator must be left
        // alone.
        EXPECT_EQ(creator.asked, 0) << k.family << ": binding asked the creator";
    }
    // The typed values take the same order.
    CValueAnyValueEdit<OmxParam> typed;
    // This editor is bound without being attached to a window, so the test can look only at the
    // object it holds.
    typed.bindTyped(param.get(), nullptr, true);
    EXPECT_EQ(typed.boundObject(), param.get());
    // Fourteen binds of the controls and one of the typed value have run since the commit, and
    // none may have written to the model.
    EXPECT_FALSE(db()->hasPendingChanges());
}
