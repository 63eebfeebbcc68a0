// Typed values: the child that follows the DOP, the unsigned child's presentations, the text
// table and its Clear command, rebinding as a list's column editor, and what binding and leaving
// a child must not write.
#include <stdexcept>

#include "app/resources/resource.h"
#include "editor_fixture.h"
#include "editors/EditorServices.h"
#include "editors/resources/editor_resource.h"
#include "editors/reference/SpecialRefs.h"
#include "editors/typed/TypedValue.h"
#include "platform/mfc/afxmenu.h"
#include "platform/orvadb/odx/odx_import.h"

using namespace edtest;
using namespace kelmot::editors;

namespace {

// A Bench with one committed comparam subset. The tests build a DOP with makeDop, hang it on a
// comparam with makeComparam, and bind an editor to that comparam.
struct TypedBench : Bench {
    OmxComparamSubsetPtr subset;
    void SetUp() override {
        Bench::SetUp();
        // Registered before a test body runs, since one of the tests opens the text table's
        // context menu.
        kelmot::res::registerContextMenus();
        subset = manager.getDatabaseRoot()->appendComparamSubsets();
        // Commits the new subset, so that a test body starts with no step open; several tests
        // check hasPendingChanges.
        db()->commit(true);
    }
    void TearDown() override {
        // Drops the pointer into the database before the base class takes the bench down.
        subset = OmxComparamSubsetPtr();
        Bench::TearDown();
    }
    // A DOP of that physical type (0: none) and compu category (0: none).
    OmxDataObjectPropPtr makeDop(int physical, int category = 0) {
        // The new DOP is left uncommitted here; a makeComparam that follows commits it along with
        // the comparam.
        OmxDataObjectPropPtr d = dds->appendDataObjectProps();
        d->setOdxId(u"ID." + std::u16string(d->getShortName()));
        // 0: a DOP without that part (a new one has them all)
        if (physical) d->getOrCreatePhysicalType()->setBaseDataType(physical);
        else d->removePhysicalType();
        // Category 0 is not the same as Identical: with 0 the DOP has no compu method at all, with
        // Identical it has one that names the category.
        if (category) d->getOrCreateCompuMethod()->setCategory(category);
        else d->removeCompuMethod();
        return d;
    }
    // A null dop makes a comparam without a DOP reference. The value is stored as given, with no
    // check against the DOP's type.
    OmxComparamPtr makeComparam(ODBObject* dop, const char16_t* value) {
        OmxComparamPtr c = subset->appendComparams();
        c->setOdxId(u"ID." + std::u16string(c->getShortName()));
        if (dop) c->setDataObjectPropRefTarget(dop);
        c->setPhysicalDefaultValue(value);
        // Closes the step, so that a pending change or a new undo step seen later comes from the
        // editor and not from this setup.
        db()->commit(true);
        return c;
    }
};

// Which child a typed-value editor shows.
template <class F>
std::string activeKind(F& f) {
    // The kind is found by comparing the address of the active window with the editor's own child
    // members.
    CWnd* w = f.activeWindow;
    // Some editors have only the unsigned and the text child. For them the requires test is false
    // and the branch is discarded, so the same helper compiles for both sorts.
    if constexpr (requires { f.intChild; }) {
        if (w == &f.intChild) return "int";
        // One child serves both float types; its bit length, set when the DOP is bound, is what
        // tells them apart.
        if (w == &f.doubleChild) return f.doubleChild.GetBitLength() == e_JQVFloat32 ? "float32" : "float64";
        if (w == &f.textTableChild) return "texttable";
        if (w == &f.bitfieldChild) return "bytes";
    }
    if (w == &f.unsignedChild) return "unsigned";
    if (w == &f.stringChild) return "text";
    return "none";
}

CString windowText(CWnd& w) {
    CString t;
    w.GetWindowText(t);
    return t;
}

// Only the active child is visible and enabled.
template <class F>
void expectOnlyActiveShown(F& f) {
    // Reads the style bit of each child rather than IsWindowVisible, which would also depend on
    // whether the parents are shown.
    for (INT_PTR i = 0; i < f.children.GetSize(); ++i) {
        CWnd* c = f.children[i];
        EXPECT_EQ((c->GetStyle() & WS_VISIBLE) != 0, c == f.activeWindow) << i;
    }
}

}  // namespace

TEST_F(TypedBench, ChildFollowsThePhysicalType) {
    const struct {
        int physical;
        int category;
        const char* kind;
    } cases[] = {
        {eOmxPhysicalDataType_AInt32, 0, "int"},
        {eOmxPhysicalDataType_AUint32, 0, "unsigned"},
        {eOmxPhysicalDataType_AFloat32, 0, "float32"},
        {eOmxPhysicalDataType_AFloat64, 0, "float64"},
        {eOmxPhysicalDataType_AUnicode2string, eOmxCompuCategory_Texttable, "texttable"},
        {eOmxPhysicalDataType_AUnicode2string, eOmxCompuCategory_Identical, "text"},
        {eOmxPhysicalDataType_AUnicode2string, 0, "text"},
        {eOmxPhysicalDataType_ABytefield, 0, "bytes"},
    };
    // One field goes through the whole table, so each bind also has to hide the child that the
    // case before it chose.
    CValueAnyValueEdit<OmxComparam> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    for (const auto& k : cases) {
        OmxDataObjectPropPtr dop = makeDop(k.physical, k.category);
        // "12" can be read as an integer, a float, a text or a byte. The text table of the fifth
        // case has no entries, so there the value matches nothing and must still stay as it is.
        OmxComparamPtr c = makeComparam(dop.object(), u"12");
        // Taken after makeComparam has committed, so that the count below can only differ if the
        // bind itself made a step.
        const uint32_t undo = db()->getUndoCount();
        field.bindTyped(c.get(), nullptr, false);
        EXPECT_EQ(activeKind(field), k.kind) << k.physical << "/" << k.category;
        expectOnlyActiveShown(field);
        EXPECT_EQ(u8(c->getPhysicalDefaultValue()), "12");
        EXPECT_FALSE(db()->hasPendingChanges()) << "binding wrote the value back for " << k.kind;
        EXPECT_EQ(db()->getUndoCount(), undo);
    }
    // Without a DOP the text child shows the value as stored.
    OmxComparamPtr plain = makeComparam(nullptr, u"0x10 raw");
    field.bindTyped(plain.get(), nullptr, false);
    EXPECT_EQ(activeKind(field), "text");
    EXPECT_EQ(u8(windowText(field.stringChild)), "0x10 raw");
    field.UnsubclassWindow();
}

TEST_F(TypedBench, HexShownDecimalStored) {
    OmxComparamPtr c = makeComparam(makeDop(eOmxPhysicalDataType_AUint32).object(), u"255");
    CValueAnyValueEdit<OmxComparam> field;
    // Set on the child before the window is attached; the bind that follows keeps it, so 255
    // appears as FF.
    field.unsignedChild.SetPresentationHandling(true, e_JQVHex);
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(c.get(), nullptr, false);
    ASSERT_EQ(activeKind(field), "unsigned");
    EXPECT_EQ(u8(windowText(field.unsignedChild)), "FF");
    // Changing the text is enough to write it, with no loss of focus or commit. 1F is 1 * 16 + 15
    // = 31, and the model gets the decimal form.
    field.unsignedChild.SetWindowText(u"1F");
    EXPECT_EQ(u8(c->getPhysicalDefaultValue()), "31");
    EXPECT_EQ(u8(windowText(field.unsignedChild)), "1F");
    CString shown;
    // The display text is the stored decimal form, not the hexadecimal text that stands in the
    // child.
    field.getDisplayText(shown);
    EXPECT_EQ(u8(shown), "31");
    // Emptying the field stores the empty text.
    field.unsignedChild.SetWindowText(u"");
    EXPECT_EQ(u8(c->getPhysicalDefaultValue()), "");

    // A text that is no decimal number switches the child to decimal and shows it as stored.
    c->setPhysicalDefaultValue(u"0x10");
    EXPECT_EQ(field.unsignedChild.GetValuePresentation(), e_JQVDec);
    EXPECT_EQ(u8(windowText(field.unsignedChild)), "0x10");
    EXPECT_EQ(u8(c->getPhysicalDefaultValue()), "0x10");
    field.UnsubclassWindow();
}

TEST_F(TypedBench, UnsignedChildTexts) {
    // (stored decimal text, presentation) -> shown; and shown -> decimal again.
    const struct {
        // What the model holds before the bind. 4294967296 is 2^32, one more than 32 bits can
        // hold, and is shown as the largest value, FFFFFFFF. "00" would come back from a number as
        // "0", so it is treated like "abc" and shown unchanged.
        const char16_t* stored;
        int presentation;
        const char* shown;
        // The presentation after the bind. It differs from the one asked for in the "abc" and "00"
        // rows, where the child falls back to decimal.
        int after;
    } cases[] = {
        {u"255", e_JQVHex, "FF", e_JQVHex},     {u"0", e_JQVHex, "0", e_JQVHex},
        {u"5", e_JQVBin, "101", e_JQVBin},      {u"4294967295", e_JQVHex, "FFFFFFFF", e_JQVHex},
        {u"4294967296", e_JQVHex, "FFFFFFFF", e_JQVHex},
        {u"", e_JQVHex, "", e_JQVHex},          {u"abc", e_JQVHex, "abc", e_JQVDec},
        {u"00", e_JQVHex, "00", e_JQVDec},      {u"17", e_JQVDec, "17", e_JQVDec},
    };
    // Each case takes a new field, because a fallback to decimal would otherwise carry over into
    // the next case.
    for (const auto& k : cases) {
        CValueAnyValueEdit<OmxComparam> field;
        field.unsignedChild.SetPresentationHandling(true, k.presentation);
        ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
        OmxComparamPtr c = makeComparam(makeDop(eOmxPhysicalDataType_AUint32).object(), k.stored);
        field.bindTyped(c.get(), nullptr, false);
        EXPECT_EQ(u8(windowText(field.unsignedChild)), k.shown) << u8(CString(k.stored));
        EXPECT_EQ(field.unsignedChild.GetValuePresentation(), k.after) << u8(CString(k.stored));
        // Showing a value in another form must not write it: 4294967296 stays stored although the
        // child shows FFFFFFFF.
        EXPECT_EQ(u8(c->getPhysicalDefaultValue()), u8(CString(k.stored)));
        // The next round attaches a new field to the same IDC_EDIT1, so this one has to let go of
        // it first.
        field.UnsubclassWindow();
    }
}

TEST_F(TypedBench, TextTableListsItsTextsAndClears) {
    OmxDataObjectPropPtr dop = makeDop(eOmxPhysicalDataType_AUnicode2string, eOmxCompuCategory_Texttable);
    auto i2p = dop->getCompuMethod()->getOrCreateCompuInternalToPhys();
    // Three scales in an order that is not alphabetical, the middle one without a text. The list
    // is expected to hold two entries, with "alpha" before "zeta".
    for (const char16_t* t : {u"zeta", u"", u"alpha"}) {
        auto scale = i2p->appendCompuScales();
        // For the empty string the scale is left without a compu const, which gives the list a
        // scale it has to pass over.
        if (*t) scale->getOrCreateCompuConst()->getOrCreateVt()->setContent(t);
    }
    // Written in capitals while the table has "alpha", so that the selection has to ignore case.
    OmxComparamPtr c = makeComparam(dop.object(), u"ALPHA");
    CValueAnyValueEdit<OmxComparam> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(c.get(), nullptr, false);
    ASSERT_EQ(activeKind(field), "texttable");
    CComboBox& list = field.textTableChild;
    ASSERT_EQ(list.GetCount(), 2);
    CString first, second;
    list.GetLBText(0, first);
    list.GetLBText(1, second);
    EXPECT_EQ(u8(first), "alpha");
    EXPECT_EQ(u8(second), "zeta");
    EXPECT_EQ(list.GetCurSel(), 0) << "the stored value selects its entry, case ignored";

    // A pick writes the entry's text.
    list.SetCurSel(1);
    // SetCurSel sends no notification to the parent, so the test sends the one that a user's pick
    // would cause.
    field.SendMessage(WM_COMMAND, MAKEWPARAM(0, CBN_SELENDOK), reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
    EXPECT_EQ(u8(c->getPhysicalDefaultValue()), "zeta");

    // A value that is no text of the table selects nothing.
    c->setPhysicalDefaultValue(u"omega");
    // The selection is cleared rather than left on "zeta", which would show a value the model no
    // longer has.
    EXPECT_EQ(list.GetCurSel(), -1);

    // The context menu: sub-menu 15 with its one item; Clear stores the empty text.
    c->setPhysicalDefaultValue(u"zeta");
    std::vector<std::u16string> items;
    // The chooser stands in for the user: it is handed the popup menu, notes the item texts and
    // returns the command to run, here that of the first item.
    AfxSetPopupMenuChooser([&](CMenu* m) {
        for (UINT i = 0; i < m->GetMenuItemCount(); ++i) {
            CString t;
            m->GetMenuString(i, t, MF_BYPOSITION);
            items.push_back(std::u16string(static_cast<const char16_t*>(t)));
        }
        return m->GetMenuItemID(0);
    });
    field.textTableChild.showContextMenu(CPoint(3, 3));
    // The chooser holds references to locals of this test, so it is removed before they go out of
    // scope.
    AfxSetPopupMenuChooser(nullptr);
    EXPECT_EQ(items, (std::vector<std::u16string>{u"&Clear"}));
    EXPECT_EQ(u8(c->getPhysicalDefaultValue()), "");
    // The empty text matches no entry, as the scale without a text was not listed.
    EXPECT_EQ(list.GetCurSel(), -1);
    field.UnsubclassWindow();
}

TEST_F(TypedBench, KeptChildShowsTheNewElementsValue) {
    // A DOP without physical type (or of a type without a child) keeps the child chosen before,
    // but with the value of the element now bound; typing there writes that element.
    OmxComparamPtr first = makeComparam(makeDop(eOmxPhysicalDataType_AInt32).object(), u"-5");
    // This DOP has no physical type, so by itself it gives the editor nothing to choose a child
    // by.
    OmxComparamPtr untyped = makeComparam(makeDop(0).object(), u"7");
    CValueAnyValueEdit<OmxComparam> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(first.get(), nullptr, false);
    ASSERT_EQ(activeKind(field), "int");
    field.bindTyped(untyped.get(), nullptr, false);
    EXPECT_EQ(activeKind(field), "int");
    EXPECT_EQ(u8(windowText(field.intChild)), "7");
    // Changing the shown text from -5 to 7 during the rebind must not be taken for input and
    // written to the element bound before.
    EXPECT_EQ(u8(first->getPhysicalDefaultValue()), "-5");
    field.intChild.SetWindowText(u"8");
    EXPECT_EQ(u8(untyped->getPhysicalDefaultValue()), "8");
    EXPECT_EQ(u8(first->getPhysicalDefaultValue()), "-5");
    field.UnsubclassWindow();
}

// A child has no DbManager: leaving it writes what it shows but leaves the step open for the
// next commit of the page (undo then takes it back with that step).
TEST_F(TypedBench, LeavingAChildLeavesTheStepOpen) {
    OmxComparamPtr c = makeComparam(makeDop(eOmxPhysicalDataType_AFloat64).object(), u"1.5");
    CValueAnyValueEdit<OmxComparam> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(c.get(), nullptr, false);
    ASSERT_EQ(activeKind(field), "float64");
    // The new text reaches the model at once, but no commit follows, so the step is open even
    // before the focus leaves.
    field.doubleChild.SetWindowText(u"2.25");
    EXPECT_EQ(u8(c->getPhysicalDefaultValue()), "2.25");
    EXPECT_TRUE(db()->hasPendingChanges());
    // The notification is sent to the field by hand, as the child would send it to its parent on
    // losing the focus.
    field.SendMessage(WM_COMMAND, MAKEWPARAM(0, EN_KILLFOCUS),
                      reinterpret_cast<LPARAM>(field.doubleChild.GetSafeHwnd()));
    EXPECT_TRUE(db()->hasPendingChanges());

    // The text child too.
    OmxComparamPtr t = makeComparam(nullptr, u"a");
    field.bindTyped(t.get(), nullptr, false);
    // The blank at the end is part of the value: the text child must not trim what was typed.
    field.stringChild.SetWindowText(u"a b ");
    EXPECT_EQ(u8(t->getPhysicalDefaultValue()), "a b ");
    field.SendMessage(WM_COMMAND, MAKEWPARAM(0, EN_KILLFOCUS),
                      reinterpret_cast<LPARAM>(field.stringChild.GetSafeHwnd()));
    EXPECT_TRUE(db()->hasPendingChanges());
    field.UnsubclassWindow();
}

TEST_F(TypedBench, ReadOnlyDisablesTheWindowAndTheActiveChild) {
    OmxComparamPtr c = makeComparam(nullptr, u"x");
    CValueAnyValueEdit<OmxComparam> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    // The last argument of bindTyped asks for read-only.
    field.bindTyped(c.get(), nullptr, true);
    EXPECT_FALSE(field.IsWindowEnabled());
    EXPECT_FALSE(field.stringChild.IsWindowEnabled());
    // A later writable bind keeps the window disabled.
    field.bindTyped(c.get(), nullptr, false);
    EXPECT_FALSE(field.IsWindowEnabled());
    field.UnsubclassWindow();

    manager.setEditBlocked(true);
    // A second field on another control, because the first window is already disabled and could
    // not show that the manager's block has an effect of its own. The bind here asks for a
    // writable field.
    CValueAnyValueEdit<OmxComparam> blocked;
    ASSERT_TRUE(blocked.SubclassDlgItem(IDC_EDIT2, &host));
    blocked.bindTyped(c.get(), nullptr, false);
    EXPECT_FALSE(blocked.IsWindowEnabled());
    manager.setEditBlocked(false);
    blocked.UnsubclassWindow();
}

TEST_F(TypedBench, ParameterValueByTypeAndDop) {
    OmxRequestPtr request = variant->appendRequests();
    request->setShortName(u"RQ");
    // CODED-CONST without DOP, coded type A_UINT32: unsigned, in hexadecimal.
    OmxParamPtr coded = request->appendParams(omxClassIdOf<OmxParamCodedConst>);
    // Decimal 16, which the hexadecimal child is expected to show as 10.
    coded->setCodedValue(u"16");
    coded->getOrCreateDiagCodedType()->setBaseDataType(eOmxDataType_AUint32);
    // VALUE with its DOP given by the short name of a DOP of another layer.
    OmxBaseVariantPtr other = container->appendBaseVariants();
    other->setShortName(u"BV2");
    OmxDataObjectPropPtr dop = other->getOrCreateDiagDataDictionarySpec()->appendDataObjectProps();
    dop->setShortName(u"DOP_Temp");
    dop->getOrCreatePhysicalType()->setBaseDataType(eOmxPhysicalDataType_AFloat32);
    OmxParamPtr value = request->appendParams(omxClassIdOf<OmxParamValue>);
    value->setPhysicalDefaultValue(u"0.5");
    // A reference by name only. It holds no pointer to the DOP, so it has to be resolved when the
    // child is chosen.
    value->getDopRef()->setSnRef(u"DOP_Temp");
    // NRC-CONST: no value of its own in this field. Without the coded type a new one gets, as a
    // file may bring it.
    OmxParamPtr nrc = request->appendParams(omxClassIdOf<OmxParamNrcConst>);
    nrc->removeDiagCodedType();
    db()->commit(true);

    CValueAnyValueEdit<OmxParam> field;
    field.unsignedChild.SetPresentationHandling(true, e_JQVHex);
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(coded.get(), nullptr, false);
    EXPECT_EQ(activeKind(field), "unsigned");
    EXPECT_EQ(u8(windowText(field.unsignedChild)), "10");

    // Makes BV2, the layer that holds DOP_Temp, the current location before the parameter that
    // names this DOP is bound.
    manager.setCurrentLocation(other.object());
    field.bindTyped(value.get(), nullptr, false);
    EXPECT_EQ(activeKind(field), "float32");
    EXPECT_EQ(u8(windowText(field.doubleChild)), "0.5");

    // A name that names no DOP: the text child.
    value->getDopRef()->setSnRef(u"DOP_None");
    EXPECT_EQ(activeKind(field), "text");
    // A change of the parameter's DOP reference switches the child at once.
    OmxDataObjectPropPtr bytes = makeDop(eOmxPhysicalDataType_ABytefield);
    value->setDopRefTarget(bytes.object());
    EXPECT_EQ(activeKind(field), "bytes");

    field.bindTyped(nrc.get(), nullptr, false);
    EXPECT_EQ(u8(windowText(field.stringChild)), "");
    // Typing is accepted by the child but goes nowhere: neither a coded value nor a physical
    // default value may be created on the parameter.
    field.stringChild.SetWindowText(u"12");
    EXPECT_FALSE(nrc->hasCodedValue());
    EXPECT_FALSE(nrc->hasPhysicalDefaultValue());
    field.UnsubclassWindow();
}

TEST_F(TypedBench, ComparamReferenceSimpleValue) {
    OmxComparamPtr c = makeComparam(makeDop(eOmxPhysicalDataType_AUint32).object(), u"1");
    OmxProtocolPtr protocol = container->appendProtocols();
    OmxComparamRefPtr ref = protocol->appendComparamRefs();
    // The reference has no DOP itself; the unsigned child comes from the DOP of the comparam it
    // points to.
    ref->setTargetTarget(c.object());
    db()->commit(true);
    CValueAnyValueEdit<OmxComparamRef> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(ref.get(), nullptr, false);
    EXPECT_EQ(activeKind(field), "unsigned");
    // The reference has no value yet. The field stays empty and does not show the comparam's own
    // default, "1".
    EXPECT_EQ(u8(windowText(field.unsignedChild)), "");
    field.unsignedChild.SetWindowText(u"42");
    // The typed pointer is null if the value is missing or of another class; the check on the
    // complex value below relies on the same rule.
    OmxSimpleValuePtr simple(ref->getValue());
    ASSERT_TRUE(simple) << "the simple value is made on the first input";
    EXPECT_EQ(u8(simple->getContent()), "42");

    // A complex value is no simple value: shown empty, never written.
    OmxComparamRefPtr complex = protocol->appendComparamRefs();
    complex->createValue(omxClassIdOf<OmxComplexValue>);
    field.bindTyped(complex.get(), nullptr, false);
    field.stringChild.SetWindowText(u"9");
    EXPECT_FALSE(OmxSimpleValuePtr(complex->getValue()));
    CString cell;
    // formatValue works on the object it is given, not on the bound one: the field is bound to the
    // complex reference while it formats the first.
    field.formatValue(ref.object(), cell);
    EXPECT_EQ(u8(cell), "42");
    field.UnsubclassWindow();
}

TEST_F(TypedBench, NrcCodedValueAndLimitFollowTheirCodedType) {
    OmxPosResponsePtr response = variant->appendPosResponses();
    OmxParamPtr nrc = response->appendParams(omxClassIdOf<OmxParamNrcConst>);
    // The coded type sits on the parameter, and the coded value appended below takes its child
    // from there.
    nrc->getOrCreateDiagCodedType()->setBaseDataType(eOmxDataType_AUint32);
    OmxNrcCodedValuePtr value = nrc->appendCodedValues();
    OmxDataObjectPropPtr dop = makeDop(eOmxPhysicalDataType_AUint32);
    dop->getOrCreateDiagCodedType()->setBaseDataType(eOmxDataType_AUint32);
    // The limit belongs to the internal constraint, so it follows the DOP's coded type. Changing
    // that type further down, with the physical type untouched, shows which of the two counts.
    OmxLimitPtr limit(dop->getOrCreateInternalConstr()->getOrCreateLowerLimit().object());
    limit->setContent(u"32");
    db()->commit(true);

    CValueAnyValueEdit<OmxNrcCodedValue> codes;
    codes.unsignedChild.SetPresentationHandling(true, e_JQVHex);
    ASSERT_TRUE(codes.SubclassDlgItem(IDC_EDIT1, &host));
    codes.bindTyped(value.get(), nullptr, false);
    EXPECT_EQ(activeKind(codes), "unsigned");
    EXPECT_EQ(u8(windowText(codes.unsignedChild)), "") << "a value that is not set shows nothing";
    // 7F is 7 * 16 + 15 = 127.
    codes.unsignedChild.SetWindowText(u"7F");
    EXPECT_EQ(u8(value->getContent()), "127");

    CValueHexStringValueEdit<OmxLimit> bound;
    bound.unsignedChild.SetPresentationHandling(true, e_JQVHex);
    ASSERT_TRUE(bound.SubclassDlgItem(IDC_EDIT2, &host));
    bound.bindTyped(limit.get(), nullptr, false);
    // This editor has just the unsigned and the text child, so a signed type ends up in the text
    // child.
    EXPECT_EQ(bound.children.GetSize(), 2);
    EXPECT_EQ(activeKind(bound), "unsigned");
    // Decimal 32 is 2 * 16 + 0, shown as 20.
    EXPECT_EQ(u8(windowText(bound.unsignedChild)), "20");
    dop->getDiagCodedType()->setBaseDataType(eOmxDataType_AInt32);
    // The limit stays bound while its type and then its content change; the editor has to swap the
    // child and the text without a new bind.
    limit->setContent(u"-3");
    EXPECT_EQ(activeKind(bound), "text");
    EXPECT_EQ(u8(windowText(bound.stringChild)), "-3");
    codes.UnsubclassWindow();
    bound.UnsubclassWindow();
}

TEST_F(TypedBench, ListEditorRebindsAcrossRowsOfDifferentDops) {
    std::vector<OmxComparamPtr> rows = {
        makeComparam(makeDop(eOmxPhysicalDataType_AUint32).object(), u"10"),
        makeComparam(makeDop(eOmxPhysicalDataType_AInt32).object(), u"-1"),
        makeComparam(nullptr, u"free"),
        makeComparam(makeDop(eOmxPhysicalDataType_ABytefield).object(), u"01 02"),
    };
    CValueAnyValueEdit<OmxComparam> column;
    // Created as a window of its own, not attached to a dialog control. Only WS_CHILD is passed,
    // so the border checked next is added by the editor.
    ASSERT_TRUE(column.Create(nullptr, u"", WS_CHILD, CRect(0, 0, 120, 20), &host, 0));
    EXPECT_NE(column.GetStyle() & WS_BORDER, 0u);
    EXPECT_EQ(column.children.GetSize(), 6);
    const char* kinds[] = {"unsigned", "int", "text", "bytes"};
    const uint32_t undo = db()->getUndoCount();
    // The second round makes the step from the last row back to the first and binds each element
    // again after others have been shown.
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < rows.size(); ++i) {
            column.bind(rows[i].object(), nullptr);
            EXPECT_EQ(activeKind(column), kinds[i]);
            CString cell;
            column.formatValue(rows[i].object(), cell);
            CString shown;
            // The open editor and the painted cell have to show the same text, or the cell would
            // change its look when editing starts.
            column.getDisplayText(shown);
            EXPECT_EQ(u8(shown), u8(cell));
        }
    EXPECT_FALSE(db()->hasPendingChanges());
    EXPECT_EQ(db()->getUndoCount(), undo);
    // Another class binds nothing.
    column.bind(variant.object(), nullptr);
    EXPECT_TRUE(column.isBoundTo(nullptr));

    // Resizing places every child over the new client area; the combo reaches below it.
    column.MoveWindow(0, 0, 200, 24);
    CRect client;
    column.GetClientRect(&client);
    CRect edit, combo;
    column.intChild.GetWindowRect(&edit);
    column.textTableChild.GetWindowRect(&combo);
    EXPECT_EQ(edit.Width(), client.Width());
    EXPECT_GT(combo.Width(), client.Width());
    // This window was created by the editor, so it is destroyed and not merely detached.
    column.DestroyWindow();
}

// A value whose writer throws, to see what a refused write leaves.
template <> struct TypedValueAccess<OmxVt> {
    // Reading works as usual; only the write fails. The specialization has to stand before the
    // first use of the editor with OmxVt, which would otherwise instantiate the general template.
    static CString text(OmxVt& e) { return CString(e.getContent()); }
    static void setText(OmxVt&, const char16_t*) { throw std::runtime_error("refused"); }
    // No DOP and a coded type of 0 leave the editor nothing to choose by, so it uses the text
    // child.
    static ODBObjectPtr dop(OmxVt&, DbManager*) { return {}; }
    static int codedDataType(OmxVt&) { return 0; }
};

TEST_F(TypedBench, AWriteThatThrowsLeavesTheModelsValueShown) {
    // The chain is built only to get an OmxVt that lives in the database. The DOP's text table
    // plays no part, as the access above reports no DOP.
    OmxVtPtr vt = makeDop(eOmxPhysicalDataType_AUnicode2string, eOmxCompuCategory_Texttable)
                      ->getCompuMethod()
                      ->getOrCreateCompuInternalToPhys()
                      ->appendCompuScales()
                      ->getOrCreateCompuConst()
                      ->getOrCreateVt();
    vt->setContent(u"kept");
    CValueAnyValueEdit<OmxVt> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(vt.get(), nullptr, false);
    // The exception must not come out of this call, and the typed text must not stay in the child.
    field.stringChild.SetWindowText(u"typed");
    // Neither flag may stay set after the exception, since each marks work that has ended.
    EXPECT_FALSE(field.committing);
    EXPECT_FALSE(field.stringChild.refreshing);
    EXPECT_EQ(u8(vt->getContent()), "kept");
    EXPECT_EQ(u8(windowText(field.stringChild)), "kept");
    field.UnsubclassWindow();
}

TEST(TypedValueTable, EveryInstanceFormatsOnlyItsOwnClass) {
    expectEveryInstanceFormatsOnlyItsOwnClass<TypedValueInstanceTable>();
}

// The DOPs of a real file choose their children.
TEST_F(TypedBench, ChildPerDopOfTheRealFile) {
    const std::filesystem::path pdx = testdataDir() / "odxtools" / "somersault.pdx";
    if (!std::filesystem::exists(pdx)) GTEST_SKIP() << "test data absent: " << pdx;
    // Codes up to kPdxImportedWithWarnings count as success, so warnings from the real file do not
    // fail the test.
    ASSERT_LE(importPDXToDatabase(db(), orvadb::fromUtf8(pdx.string()).c_str(), nullptr), kPdxImportedWithWarnings);
    db()->commit(true);
    std::map<std::string, int> seen;
    CValueAnyValueEdit<OmxInputParam> probe;
    CValueAnyValueEdit<OmxComparam> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    // A subset of its own for the comparams that the walk makes, one for each DOP it meets.
    OmxComparamSubsetPtr scratch = manager.getDatabaseRoot()->appendComparamSubsets();
    // A std::function, because the lambda has to call itself by name.
    std::function<void(ODBObject*)> walk = [&](ODBObject* o) {
        // The typed pointer is null for an object that is not a DOP, so other elements are only
        // passed through.
        if (OmxDataObjectPropPtr dop{o}) {
            OmxComparamPtr c = scratch->appendComparams();
            c->setDataObjectPropRefTarget(o);
            c->setPhysicalDefaultValue(u"1");
            field.bindTyped(c.get(), nullptr, false);
            ++seen[activeKind(field)];
        }
        // An element keeps its children in several lists. The walk goes through them list by list
        // and into each child before the next.
        for (uint32_t l = 0; l < o->getListCount(); ++l)
            for (uint32_t i = 0; i < o->getChildCount(l); ++i) walk(o->getChild(l, i));
    };
    walk(manager.getDatabaseRoot().object());
    // Looking up a kind that was never chosen gives 0, so the check fails with its name. float64
    // and text are not asked for.
    for (const char* kind : {"texttable", "unsigned", "float32", "bytes", "int"})
        EXPECT_GT(seen[kind], 0) << "no DOP of the file chose " << kind;
    field.UnsubclassWindow();
}

// A page with typed values and a table row's reference, as its author sees it.
TEST_F(TypedBench, CapturedPage) {
    OmxDataObjectPropPtr hex = makeDop(eOmxPhysicalDataType_AUint32);
    OmxDataObjectPropPtr table = makeDop(eOmxPhysicalDataType_AUnicode2string, eOmxCompuCategory_Texttable);
    table->setShortName(u"DOP_Mode");
    table->setOdxId(u"ID.DOP_Mode");
    auto i2p = table->getCompuMethod()->getOrCreateCompuInternalToPhys();
    for (const char16_t* t : {u"Normal", u"Sport", u"Eco"})
        i2p->appendCompuScales()->getOrCreateCompuConst()->getOrCreateVt()->setContent(t);
    // 4660 is 1 * 4096 + 2 * 256 + 3 * 16 + 4, which the hexadecimal child shows as 1234.
    OmxComparamPtr a = makeComparam(hex.object(), u"4660");
    OmxComparamPtr b = makeComparam(table.object(), u"Sport");
    auto row = dds->appendTables()->appendTableRows();
    row->setDataObjectPropRefTarget(table.object());
    db()->commit(true);

    CValueAnyValueEdit<OmxComparam> value;
    value.unsignedChild.SetPresentationHandling(true, e_JQVHex);
    CValueAnyValueEdit<OmxComparam> mode;
    CStructureOrDopRefRefCtrl<OmxTableRow> rowRef;
    ASSERT_TRUE(value.SubclassDlgItem(IDC_EDIT1, &host));
    ASSERT_TRUE(mode.SubclassDlgItem(IDC_EDIT2, &host));
    ASSERT_TRUE(rowRef.SubclassDlgItem(IDC_EDIT3, &host));
    value.bindTyped(a.get(), nullptr, false);
    mode.bindTyped(b.get(), nullptr, false);
    rowRef.bindTyped(row.get(), nullptr, false);
    EXPECT_EQ(u8(windowText(value.unsignedChild)), "1234");
    // The list is sorted as Eco, Normal, Sport, so Sport has index 2 although it is the second
    // scale.
    EXPECT_EQ(mode.textTableChild.GetCurSel(), 2);
    kelmot::test::showActive(&host);
    // Lets the waiting messages run, so that the windows are painted before the picture is taken.
    kelmot::test::pump(20);
    EXPECT_FALSE(kelmot::test::captureWindow(&host, "editors_typed_values.png").empty());
    value.UnsubclassWindow();
    mode.UnsubclassWindow();
    rowRef.UnsubclassWindow();
}
