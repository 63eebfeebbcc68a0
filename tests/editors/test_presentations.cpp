// One rule for every unsigned field: the field marks its presentation, the user switches it from
// the context menu, typed text is read in the presentation shown, and a typed "0x" means
// hexadecimal. Each row types into a real field bound to the model and leaves it.
#include "editor_fixture.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/typed/TypedValue.h"
#include "platform/mfc/afxmenu.h"
#include "platform/mfc/afxprompt.h"

using namespace edtest;

namespace {

enum Field { kBytePosition, kBitLength, kBitMask, kKey, kComparamValue, kCodedValue };
constexpr int kNoMenu = -1;

struct Case {
    Field field;
    int start;              // the presentation the host chooses
    int menu;               // the presentation chosen from the context menu before typing
    const char16_t* typed;  // keys typed over the whole text
    const char* stored;     // the attribute afterwards
    const char* shown;      // the field after leaving it
    const char* mark;       // the mark before the number then
};

const char* fieldName(Field f) {
    static const char* const names[] = {"byte position", "bit length", "bit mask", "key", "comparam value", "coded value"};
    return names[f];
}

UINT menuCommand(int presentation) {
    return presentation == e_JQVHex   ? CJQVEditUNumRadix::kCommandHex
           : presentation == e_JQVBin ? CJQVEditUNumRadix::kCommandBin
                                      : CJQVEditUNumRadix::kCommandDec;
}

CString windowText(CWnd& w) {
    CString t;
    w.GetWindowText(t);
    return t;
}

struct PresentationBench : Bench {
    OmxParamPtr param;
    OmxDiagCodedTypePtr codedType;
    OmxTableRowPtr row;
    OmxComparamPtr comparam;
    OmxParamPtr codedConst;

    void SetUp() override {
        Bench::SetUp();
        param = dds->appendStructures()->appendParams(73);
        param->setBytePosition(2);
        codedType = dds->appendDataObjectProps()->getOrCreateDiagCodedType();
        row = dds->appendTables()->appendTableRows();
        OmxDataObjectPropPtr dop = dds->appendDataObjectProps();
        dop->setOdxId(u"ID.DOP_Baudrate");
        dop->getOrCreatePhysicalType()->setBaseDataType(eOmxPhysicalDataType_AUint32);
        comparam = manager.getDatabaseRoot()->appendComparamSubsets()->appendComparams();
        comparam->setOdxId(u"ID.CP_Baudrate");
        comparam->setDataObjectPropRefTarget(dop.object());
        comparam->setPhysicalDefaultValue(u"500000");
        codedConst = dds->appendStructures()->appendParams(72);
        codedConst->getOrCreateDiagCodedType()->setBaseDataType(eOmxDataType_AUint32);
        codedConst->setCodedValue(u"16");
        db()->commit(true);
    }
    void TearDown() override {
        param = OmxParamPtr();
        codedType = OmxDiagCodedTypePtr();
        row = OmxTableRowPtr();
        comparam = OmxComparamPtr();
        codedConst = OmxParamPtr();
        Bench::TearDown();
    }

    std::string stored(Field f) {
        switch (f) {
        case kBytePosition: return param->hasBytePosition() ? std::to_string(param->getBytePosition()) : "absent";
        case kBitLength: return std::to_string(codedType->getBitLength());
        case kBitMask: return u8(codedType->getBitMask());
        case kKey: return u8(row->getKey());
        case kComparamValue: return u8(comparam->getPhysicalDefaultValue());
        case kCodedValue: return u8(codedConst->getCodedValue());
        }
        return {};
    }

    // The host's set-up, then the user's part: the menu, the keys over the whole text, leaving.
    template <class F, class T>
    void run(const Case& c, T* element) {
        F field;
        ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
        CJQVEditUNumRadix* edit = nullptr;
        if constexpr (requires { field.unsignedChild; }) {
            edit = &field.unsignedChild;
            field.unsignedChild.SetPresentationHandling(true, c.start);
            field.bindTyped(element, nullptr, false);
            ASSERT_EQ(field.activeWindow, edit) << "the unsigned child shows the value";
        } else {
            edit = &field;
            field.bindTyped(element, nullptr, false);
            field.SetPresentationHandling(true, c.start);
        }
        edit->SetFocus();
        if (c.menu != kNoMenu) {
            AfxSetPopupMenuChooser([&](CMenu*) { return menuCommand(c.menu); });
            edit->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit->GetSafeHwnd()), MAKELPARAM(5, 5));
            AfxSetPopupMenuChooser(nullptr);
        }
        edit->SetSel(0, -1);
        kelmot::test::typeText(edit, CString(c.typed).ToUtf8().c_str());
        edit->GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(edit->GetDlgCtrlID(), EN_KILLFOCUS),
                                       reinterpret_cast<LPARAM>(edit->GetSafeHwnd()));
        EXPECT_EQ(stored(c.field), c.stored);
        EXPECT_EQ(u8(windowText(*edit)), c.shown);
        EXPECT_EQ(u8(edit->GetPresentationMark()), c.mark);
        field.UnsubclassWindow();
    }
};

}  // namespace

TEST_F(PresentationBench, TypedTextIsReadInThePresentationShown) {
    const Case cases[] = {
        {kBytePosition, e_JQVDec, kNoMenu, u"12", "12", "12", ""},
        {kBytePosition, e_JQVDec, kNoMenu, u"0x1F", "31", "1F", "0x"},
        {kBytePosition, e_JQVDec, e_JQVHex, u"1F", "31", "1F", "0x"},
        {kBytePosition, e_JQVDec, e_JQVBin, u"101", "5", "101", "0b"},
        {kBitLength, e_JQVHex, kNoMenu, u"20", "32", "20", "0x"},
        {kBitLength, e_JQVDec, kNoMenu, u"250000", "250000", "250000", ""},
        {kBitLength, e_JQVBin, kNoMenu, u"0x10", "16", "10", "0x"},
        {kBitMask, e_JQVDec, kNoMenu, u"255", "FF", "255", ""},
        {kBitMask, e_JQVHex, kNoMenu, u"ff", "ff", "ff", "0x"},   // a hexadecimal text keeps its case
        {kBitMask, e_JQVDec, kNoMenu, u"0xff", "ff", "ff", "0x"},
        {kKey, e_JQVHex, kNoMenu, u"1F", "31", "1F", "0x"},
        {kKey, e_JQVHex, e_JQVDec, u"31", "31", "31", ""},
        {kComparamValue, e_JQVHex, kNoMenu, u"7A120", "500000", "7A120", "0x"},
        {kComparamValue, e_JQVHex, e_JQVDec, u"250000", "250000", "250000", ""},
        {kComparamValue, e_JQVHex, kNoMenu, u"0x3D090", "250000", "3D090", "0x"},
        {kCodedValue, e_JQVHex, kNoMenu, u"22", "34", "22", "0x"},
        {kCodedValue, e_JQVHex, e_JQVDec, u"22", "22", "22", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(fieldName(c.field)) + ": '" + u8(CString(c.typed)) + "' from presentation " +
                     std::to_string(c.start) + ", menu " + std::to_string(c.menu));
        switch (c.field) {
        case kBytePosition: run<CBytePositionUnsignedEditV<OmxParam>>(c, param.get()); break;
        case kBitLength: run<CBitLengthUnsignedEdit<OmxDiagCodedType>>(c, codedType.get()); break;
        case kBitMask: run<CBitMaskEdit<OmxDiagCodedType>>(c, codedType.get()); break;
        case kKey: run<CKeyStringToUnsignedEdit<OmxTableRow>>(c, row.get()); break;
        case kComparamValue: run<CValueAnyValueEdit<OmxComparam>>(c, comparam.get()); break;
        case kCodedValue: run<CValueAnyValueEdit<OmxParam>>(c, codedConst.get()); break;
        }
    }
}

// The mark says what the shown number is: it follows every switch, and a text that carries its
// own prefix needs none. A field whose presentation is fixed keeps it, whatever is asked.
TEST_F(PresentationBench, TheMarkFollowsThePresentationAndFixedFieldsKeepTheirs) {
    codedType->setBitLength(255);
    CBitLengthUnsignedEdit<OmxDiagCodedType> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(codedType.get(), nullptr, false);
    EXPECT_EQ(u8(field.GetPresentationMark()), "");
    field.SetPresentationHandling(true, e_JQVHex);
    EXPECT_EQ(u8(field.GetPresentationMark()), "0x");
    EXPECT_EQ(u8(windowText(field)), "FF");
    field.SendMessage(WM_KEYDOWN, VK_F9, 1);
    EXPECT_EQ(u8(field.GetPresentationMark()), "");
    field.SendMessage(WM_KEYDOWN, VK_F9, 1);
    EXPECT_EQ(u8(field.GetPresentationMark()), "0b");
    EXPECT_EQ(u8(windowText(field)), "11111111");
    field.SetValuePresentation(e_JQVHex);
    field.SetWindowText(u"0x1f");
    EXPECT_EQ(u8(field.GetPresentationMark()), "");
    EXPECT_EQ(codedType->getBitLength(), 31u);
    field.UnsubclassWindow();

    // Without presentation handling the user switches nothing: no menu of presentations, no 0x.
    CBitLengthUnsignedEdit<OmxDiagCodedType> fixedByHost;
    ASSERT_TRUE(fixedByHost.SubclassDlgItem(IDC_EDIT1, &host));
    fixedByHost.bindTyped(codedType.get(), nullptr, false);
    fixedByHost.SetFocus();
    fixedByHost.SetSel(0, -1);
    kelmot::test::typeText(&fixedByHost, "0x7");
    EXPECT_EQ(fixedByHost.GetValuePresentation(), e_JQVDec);
    EXPECT_EQ(u8(windowText(fixedByHost)), "07");
    EXPECT_EQ(codedType->getBitLength(), 7u);
    fixedByHost.UnsubclassWindow();

    // The level of a DTC is a byte shown in decimal: no presentation reaches it.
    CLevelByteEditV<OmxDtc> byte;
    byte.SetPresentationHandling(true, e_JQVHex);
    byte.SetValuePresentation(e_JQVBin);
    EXPECT_EQ(byte.GetValuePresentation(), e_JQVDec);
    EXPECT_FALSE(byte.CanSwitchPresentation());
}
