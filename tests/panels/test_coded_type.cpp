// The coded-type panel: enabled fields by owner and kind, the author's kind change, the host's
// internal-constraint panel on data-type changes, the ECU-configuration variant.
#include "panel_fixture.h"
#include "panels/CodedTypeDialog.h"
#include "panels/InternalConstraintHost.h"
#include "panels/ParamDlg.h"
#include "panels/resources/param_panel_resource.h"
#include "platform/mfc/afxres.h"
#include "platform/orvadb/kinds.h"
#include "platform/orvadb/meta.h"

using namespace panelstest;

namespace {

constexpr UINT IDD_CONSTRAINT_HOST = 9310;
constexpr UINT IDC_CONSTRAINT_HOST_FRAME = 9311;

AFX_RESOURCES(coded_type_test_resources) {
    static const AFX_DLGITEM items[] = {RcLText(u"", IDC_CONSTRAINT_HOST_FRAME, 0, 0, 159, 172)};
    AfxRegisterDialogTemplate({IDD_CONSTRAINT_HOST, u"", 0, 0, 160, 174, DS_SETFONT | DS_CONTROL | WS_CHILD, 0, nullptr, 8,
                               items, AFX_DIALOG_ITEMS_COUNT(items)});
}

// A DOP page's stand-in: counts the rebuilds of its internal-constraint panel.
class CConstraintHostPanel : public CSubDialog, public CInternalConstraintHost {
public:
    void enableControls(int) override {}
    void recreateInternalConstraintPanel() override { ++rebuilds; }
    BOOL OnInitDialog() override {
        CSubDialog::OnInitDialog();
        frame.SubclassDlgItem(IDC_CONSTRAINT_HOST_FRAME, this);
        return TRUE;
    }
    CSubDlgFrame frame;
    int rebuilds = 0;
};

// The fields in a fixed order: D data type, K length key, n min, x max, T termination,
// L bit length, M bit mask, C condensed; the letters of the enabled ones.
std::string enabledFields(CCodedTypeDialog* p) {
    std::string s;
    const std::pair<char, UINT> fields[] = {{'D', IDC_CT_DATATYPE}, {'K', IDC_CT_LENGTHKEY}, {'n', IDC_CT_MINLENGTH},
                                            {'x', IDC_CT_MAXLENGTH}, {'T', IDC_CT_TERMINATION}, {'L', IDC_CT_BITLENGTH},
                                            {'M', IDC_CT_BITMASK}, {'C', IDC_CT_CONDENSED}};
    for (auto [letter, id] : fields)
        if (p->GetDlgItem(id)->IsWindowEnabled()) s += letter;
    return s;
}

bool visible(CWnd* p, UINT id) { return (p->GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0; }

void pick(CWnd* panel, CComboBox& combo, int value) { pickItemData(panel, combo, value); }

struct CodedTypes : PanelHost {
    OmxRequestPtr request;
    OmxParamPtr lengthKey;
    void SetUp() override {
        PanelHost::SetUp();
        request = variant->appendRequests();
        request->setShortName(u"RQ");
        lengthKey = request->appendParams(eOmxClass_ParamLengthKey);
        lengthKey->setShortName(u"LK");
        lengthKey->setOdxId(u"ID.LK");
        db()->commit(true);
    }
    // A VALUE parameter whose kind the author changed to CODED-CONST.
    OmxParamPtr codedConstWithoutCodedType() {
        OmxParamPtr param = request->appendParams(eOmxClass_ParamValue);
        EXPECT_TRUE(orvadb::setKindValue(param.object(), "Param", orvadb::enumByName("ParamType")->byText("CODED-CONST")->value));
        // The kind brings a coded type; a file or an older database may hold one without.
        param->removeDiagCodedType();
        db()->commit(true);
        return OmxParamPtr(param.object());
    }
    void TearDown() override {
        request = OmxRequestPtr();
        lengthKey = OmxParamPtr();
        PanelHost::TearDown();
    }
    // A coded type of that kind with every kind's attribute set.
    OmxDiagCodedTypePtr fill(OmxDiagCodedTypePtr ct, int kind) {
        orvadb::setKindValue(ct.object(), "DiagCodedType", kind);
        ct->setBaseDataType(eOmxDataType_AUint32);
        ct->setBitLength(8);
        ct->setBitMask(u"FF");
        ct->setCondensed(true);
        ct->setMinLength(1);
        ct->setMaxLength(4);
        ct->setTermination(eOmxTermination_Zero);
        ct->setLengthKeyRefTarget(lengthKey.object());
        return ct;
    }
    CCodedTypeDialog* open(ODBObject* ct, bool readOnly = false) {
        if (host.frame.subDialog) {
            host.frame.subDialog->DestroyWindow();
            delete host.frame.subDialog;
            host.frame.subDialog = nullptr;
        }
        return show(new CCodedTypeDialog(ct, readOnly), IDD_CODED_TYPE, readOnly);
    }
};

}  // namespace

TEST_F(CodedTypes, EnabledFieldsFollowOwnerKindAndCategoryAndDisplayWritesNothing) {
    enum Owner { Param, Dop, DtcDop, EcuConfigDop, NoOwner };
    struct Case {
        const char* name;
        Owner owner;
        int kind;
        int category;   // -1: no compu method
        bool readOnly;
        const char* enabled;
    } cases[] = {
        {"param standard", Param, 1, -1, false, "DLMC"},
        {"param min-max", Param, 2, -1, false, "DnxT"},
        {"param leading length", Param, 3, -1, false, "DL"},
        {"param length key", Param, 4, -1, false, "DK"},
        {"param read-only", Param, 2, -1, true, ""},
        {"dop without compu method", Dop, 1, -1, false, ""},
        {"dop category none", Dop, 1, 0, false, ""},
        {"dop identical", Dop, 2, 1, false, "DnxT"},
        {"dop scale-rat-func", Dop, 4, 8, false, "DK"},
        {"dtc-dop without compu method", DtcDop, 3, -1, false, ""},
        {"dtc-dop texttable", DtcDop, 4, 4, false, "DK"},
        {"dtc-dop read-only", DtcDop, 1, 4, true, ""},
        {"ecu-config dop linear", EcuConfigDop, 1, 2, false, "DLMC"},
        {"no owner", NoOwner, 1, -1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OmxDiagCodedTypePtr ct;
        switch (c.owner) {
        case Param: ct = request->appendParams(eOmxClass_ParamCodedConst)->getOrCreateDiagCodedType(); break;
        case Dop: {
            auto dop = dds->appendDataObjectProps();
            if (c.category >= 0) dop->getOrCreateCompuMethod()->setCategory(static_cast<eOmxCompuCategory>(c.category));
            else dop->removeCompuMethod();
            ct = dop->getOrCreateDiagCodedType();
            break;
        }
        case DtcDop: {
            auto dop = dds->appendDtcDops();
            if (c.category >= 0) dop->getOrCreateCompuMethod()->setCategory(static_cast<eOmxCompuCategory>(c.category));
            else dop->removeCompuMethod();
            ct = dop->getOrCreateDiagCodedType();
            break;
        }
        case EcuConfigDop: {
            auto dop = manager.getDatabaseRoot()->appendEcuConfigs()->getOrCreateConfigDataDictionarySpec()->appendDataObjectProps();
            dop->getOrCreateCompuMethod()->setCategory(static_cast<eOmxCompuCategory>(c.category));
            ct = dop->getOrCreateDiagCodedType();
            break;
        }
        case NoOwner: ct = OmxDiagCodedTypePtr(orvadb::createDetached(db(), eOmxClass_StandardLengthType).get()); break;
        }
        ASSERT_TRUE(ct);
        fill(ct, c.kind);
        db()->commit(true);
        const uint32_t steps = db()->getUndoCount();
        CCodedTypeDialog* panel = open(ct.object(), c.readOnly);
        EXPECT_EQ(enabledFields(panel), c.enabled);
        db()->commit(true);
        // Showing removes nothing, whatever the kind.
        EXPECT_EQ(db()->getUndoCount(), steps);
        EXPECT_TRUE(ct->hasBitMask() && ct->hasLengthKeyRef() && ct->hasMaxLength());
        const bool ecu = c.owner == EcuConfigDop;
        EXPECT_EQ(visible(panel, IDC_CT_ECU_LENGTHINFO), ecu);
        EXPECT_EQ(visible(panel, IDC_CT_LENGTHINFO), !ecu);
        EXPECT_EQ(visible(panel, IDC_CT_LENGTHKEY), !ecu);
        EXPECT_EQ(visible(panel, IDC_CT_LENGTHKEY_LABEL), !ecu);
    }
}

TEST_F(CodedTypes, ACategoryGivenLaterEnablesThePanelAndNoCodedTypeLeavesItDisabled) {
    auto dop = dds->appendDataObjectProps();
    auto ct = fill(dop->getOrCreateDiagCodedType(), 2);
    auto method = dop->getOrCreateCompuMethod();
    method->removeCategory();   // as read from a file that gives none
    db()->commit(true);
    CCodedTypeDialog* panel = open(ct.object());
    EXPECT_EQ(enabledFields(panel), "");
    method->setCategory(eOmxCompuCategory_Linear);
    EXPECT_EQ(enabledFields(panel), "DnxT");
    // enableControls 0 then 1 restores every field; the next state update narrows them again
    panel->enableControls(0);
    panel->enableControls(1);
    EXPECT_EQ(enabledFields(panel), "DKnxTLMC");
    panel->updateControlStates();
    EXPECT_EQ(enabledFields(panel), "DnxT");

    panel = open(nullptr);
    EXPECT_EQ(enabledFields(panel), "");
    panel = open(request.object());   // another class
    EXPECT_EQ(panel->codedType(), nullptr);
}

TEST_F(CodedTypes, TheAuthorsKindChangeRemovesWhatTheNewKindDoesNotHoldInOneUndoStep) {
    struct Case {
        int from, to;
        bool lengthKey, minLength, maxLength, bitLength, bitMask, condensed;
        bool terminationNone;
    } cases[] = {
        {1, 2, false, true, true, false, false, false, false},
        {2, 1, false, false, false, true, true, true, true},
        {1, 3, false, false, false, true, false, false, true},
        {2, 4, true, false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        auto ct = fill(request->appendParams(eOmxClass_ParamCodedConst)->getOrCreateDiagCodedType(), c.from);
        db()->commit(true);
        CCodedTypeDialog* panel = open(ct.object());
        const uint32_t steps = db()->getUndoCount();
        pick(panel, panel->m_lengthInfo, c.to);
        db()->commit(true);
        EXPECT_EQ(orvadb::getKindValue(ct.object(), "DiagCodedType"), c.to);
        EXPECT_EQ(db()->getUndoCount(), steps + 1);
        EXPECT_EQ(ct->hasLengthKeyRef(), c.lengthKey);
        EXPECT_EQ(ct->hasMinLength(), c.minLength);
        EXPECT_EQ(ct->hasMaxLength(), c.maxLength);
        EXPECT_EQ(ct->hasBitLength(), c.bitLength);
        EXPECT_EQ(ct->hasBitMask(), c.bitMask);
        EXPECT_EQ(ct->hasCondensed(), c.condensed);
        EXPECT_EQ(static_cast<int>(ct->getTermination()) == 0, c.terminationNone);
        // one undo gives back the kind and every attribute; it removes nothing again
        db()->undo();
        db()->commit(true);
        EXPECT_EQ(orvadb::getKindValue(ct.object(), "DiagCodedType"), c.from);
        EXPECT_TRUE(ct->hasLengthKeyRef() && ct->hasMinLength() && ct->hasMaxLength() && ct->hasBitLength() &&
                    ct->hasBitMask() && ct->hasCondensed());
        EXPECT_EQ(ct->getTermination(), eOmxTermination_Zero);
    }
}

TEST_F(CodedTypes, AKindChangeElsewhereOrOnAReadOnlyPanelRemovesNothing) {
    auto ct = fill(request->appendParams(eOmxClass_ParamCodedConst)->getOrCreateDiagCodedType(), 1);
    db()->commit(true);
    CCodedTypeDialog* panel = open(ct.object());
    orvadb::setKindValue(ct.object(), "DiagCodedType", 2);
    db()->commit(true);
    EXPECT_TRUE(ct->hasBitLength() && ct->hasBitMask() && ct->hasLengthKeyRef());
    EXPECT_EQ(enabledFields(panel), "DnxT");

    // a read-only panel offers no pick at all
    panel = open(ct.object(), true);
    EXPECT_FALSE(panel->m_lengthInfo.IsWindowEnabled());
    EXPECT_TRUE(ct->hasBitLength() && ct->hasMinLength());
}

TEST_F(CodedTypes, DataTypeChangesFromOrToUnsignedAndByteFieldRebuildTheHostsConstraintPanel) {
    auto dop = dds->appendDataObjectProps();
    dop->getOrCreateCompuMethod()->setCategory(eOmxCompuCategory_Identical);
    auto ct = fill(dop->getOrCreateDiagCodedType(), 1);
    ct->setBaseDataType(eOmxDataType_AInt32);
    db()->commit(true);
    auto* hostPanel = show(new CConstraintHostPanel, IDD_CONSTRAINT_HOST);
    auto* panel = new CCodedTypeDialog(ct.object(), false);
    hostPanel->frame.createSubDialog(panel, IDD_CODED_TYPE, false);
    struct Step {
        int to;
        int rebuilds;
    } steps[] = {{eOmxDataType_AFloat32, 0}, {eOmxDataType_AUint32, 1}, {eOmxDataType_ABytefield, 2},
                 {eOmxDataType_ABytefield, 2}, {eOmxDataType_AInt32, 3}, {eOmxDataType_AFloat64, 3}};
    for (const Step& s : steps) {
        pick(panel, panel->m_dataType, s.to);
        EXPECT_EQ(static_cast<int>(ct->getBaseDataType()), s.to);
        EXPECT_EQ(panel->rememberedDataType(), static_cast<uint32_t>(s.to));
        EXPECT_EQ(hostPanel->rebuilds, s.rebuilds) << "after data type " << s.to;
    }
    // A parameter's coded type has no constraint panel to rebuild.
    auto paramType = fill(request->appendParams(eOmxClass_ParamCodedConst)->getOrCreateDiagCodedType(), 1);
    auto* paramPanel = new CCodedTypeDialog(paramType.object(), false);
    hostPanel->frame.subDialog->DestroyWindow();
    delete hostPanel->frame.subDialog;
    hostPanel->frame.subDialog = nullptr;
    hostPanel->frame.createSubDialog(paramPanel, IDD_CODED_TYPE, false);
    pick(paramPanel, paramPanel->m_dataType, eOmxDataType_ABytefield);
    EXPECT_EQ(hostPanel->rebuilds, 3);
}

TEST_F(CodedTypes, CapturedPanel) {
    auto ct = fill(request->appendParams(eOmxClass_ParamCodedConst)->getOrCreateDiagCodedType(), 2);
    db()->commit(true);
    open(ct.object());
    EXPECT_FALSE(kelmot::test::captureWindow(&host, "coded_type_1860.png").empty());
}

namespace {

// What a parameter's coded type holds: its kind, data type and bit length; "none" without one.
std::string codedTypeOf(const OmxParamPtr& param) {
    OmxDiagCodedTypePtr ct = param->getDiagCodedType();
    if (!ct) return "none";
    return std::to_string(orvadb::getKindValue(ct.object(), "DiagCodedType")) + " " +
           u8(CString(getEnumStringByValue(ct->getBaseDataType(), false))) + " " +
           (ct->hasBitLength() ? std::to_string(ct->getBitLength()) : "-");
}

CCodedTypeDialog* codedTypePanelOf(CParamDlg* panel) { return dynamic_cast<CCodedTypeDialog*>(panel->codedTypePanel()); }

// The parameter panel of the request page over the parameter, in place of the host's last panel.
CParamDlg* openParamPanel(PanelHost& t, ODBObject* param, bool readOnly) {
    if (t.host.frame.subDialog) {
        t.host.frame.subDialog->DestroyWindow();
        delete t.host.frame.subDialog;
        t.host.frame.subDialog = nullptr;
    }
    return t.show(new CParamDlg(param, &t.manager, readOnly), IDD_PARAM, readOnly);
}

}  // namespace

// A CODED-CONST without DIAG-CODED-TYPE: on an editable page the
// coded-type fields are enabled (those of the standard length), and the first input into any of
// them makes it whole (8 bits of the standard length unless typed), in that input's undo step. An
// undo takes it away and the fields are ready to make it again.
TEST_F(CodedTypes, ANewParametersFirstInputMakesItsCodedType) {
    struct Case {
        const char* name;
        void (*input)(CCodedTypeDialog*);
        const char* made;
    } cases[] = {
        {"bit length typed", [](CCodedTypeDialog* p) { kelmot::test::typeText(&p->m_bitLength, "8"); }, "1 A_UINT32 8"},
        {"data type picked", [](CCodedTypeDialog* p) { pick(p, p->m_dataType, eOmxDataType_AInt32); }, "1 A_INT32 8"},
        // a min-max length measures a text or bytes: it takes the first such type
        {"kind picked", [](CCodedTypeDialog* p) { pick(p, p->m_lengthInfo, 2); }, "2 A_ASCIISTRING -"},
        {"byte order clicked",
         [](CCodedTypeDialog* p) { kelmot::test::click(&p->m_byteOrder, 4, 4); },
         "1 A_UINT32 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OmxParamPtr param = codedConstWithoutCodedType();
        CParamDlg* paramPanel = openParamPanel(*this, param.object(), false);
        CCodedTypeDialog* panel = codedTypePanelOf(paramPanel);
        ASSERT_TRUE(panel);
        EXPECT_EQ(enabledFields(panel), "DLMC");
        const uint32_t steps = db()->getUndoCount();
        c.input(panel);
        db()->commit(true);
        EXPECT_EQ(codedTypeOf(param), c.made);
        EXPECT_EQ(db()->getUndoCount(), steps + 1);
        EXPECT_EQ(panel->codedType(), param->getDiagCodedType().object());
        db()->undo();
        EXPECT_EQ(codedTypeOf(param), "none");
        EXPECT_EQ(panel->codedType(), nullptr);
        EXPECT_EQ(enabledFields(panel), "DLMC");
        // The next input makes it again, never into the one taken away.
        kelmot::test::typeText(&panel->m_bitLength, "16");
        db()->commit(true);
        EXPECT_EQ(codedTypeOf(param), "1 A_UINT32 16");
        db()->undo();
        db()->redo();
        EXPECT_EQ(panel->codedType(), param->getDiagCodedType().object());
    }
    // Read-only, the fields stay disabled and nothing is made.
    OmxParamPtr param = codedConstWithoutCodedType();
    CParamDlg* paramPanel = openParamPanel(*this, param.object(), true);
    EXPECT_EQ(enabledFields(codedTypePanelOf(paramPanel)), "");
    EXPECT_EQ(codedTypeOf(param), "none");
}

// "BitMask (hex):" shows the stored mask as the file has it and takes what the author types as
// hexadecimal digits; showing it writes nothing.
TEST_F(CodedTypes, TheBitMaskFieldShowsAndTakesHexadecimalDigitsAsItsLabelSays) {
    OmxDiagCodedTypePtr ct = fill(request->appendParams(eOmxClass_ParamCodedConst)->getOrCreateDiagCodedType(), 1);
    ct->setBitMask(u"0132");
    db()->commit(true);
    const uint32_t steps = db()->getUndoCount();
    CCodedTypeDialog* panel = open(ct.object());
    CString text;
    panel->GetDlgItemText(IDC_CT_BITMASK_LABEL, text);
    EXPECT_EQ(u8(text), "BitMask (hex):");
    panel->m_bitMask.GetWindowText(text);
    EXPECT_EQ(u8(text), "0132");
    db()->commit(true);
    EXPECT_EQ(db()->getUndoCount(), steps);
    EXPECT_EQ(u8(ct->getBitMask()), "0132");
    panel->m_bitMask.SetWindowText(u"1F0");
    EXPECT_EQ(u8(ct->getBitMask()), "1F0");
}

namespace {

// Types text key by key into the field, as the author does; the reasons of the balloons that came
// up on the way, in order.
std::vector<std::string> typeSeeingBalloons(CWnd* field, const char* text) {
    std::vector<std::string> reasons;
    for (const char* c = text; *c; ++c) {
        const char key[2] = {*c, 0};
        kelmot::test::typeText(field, key);
        CString title, reason;
        if (AfxGetEditBalloonTip(field->m_hWnd, title, reason) && (reasons.empty() || reasons.back() != u8(reason)))
            reasons.push_back(u8(reason));
    }
    return reasons;
}

std::string shown(CWnd* field) {
    CString text;
    field->GetWindowText(text);
    return u8(text);
}

}  // namespace

// Every number field of a parameter's page that refuses a key says why in a balloon, and what it
// stores is what it shows: a letter, a sign or a digit beyond 32 bits never goes unsaid, and a
// hexadecimal mask typed as 0x12 is the byte 12.
TEST_F(CodedTypes, ANumberFieldSaysWhyItRefusesAKeyAndStoresWhatItShows) {
    const std::string decimalOnly = "Only decimal digits (0 to 9) can be typed here: the number has no sign, no point and no exponent.";
    const std::string xAtStart = "An \"x\" can only follow a 0 at the start, as in 0x1F: the digits after it are hexadecimal.";
    const std::string hexOnly = "Only hexadecimal digits (0 to 9, A to F) can be typed here.";
    const std::string tooLarge = "The number does not fit into 32 bits: the largest is 4294967295.";
    const std::string tooLargeHex = "The number does not fit into 32 bits: the largest is 0xFFFFFFFF.";
    struct Road {
        const char* what;
        std::function<CWnd*(CParamDlg*)> field;
        const char* typed;
        std::vector<std::string> balloons;
        const char* shows;
        std::function<std::string(OmxParam&)> stored;   // as the field shows it
    };
    auto codedType = [](CParamDlg* p) { return codedTypePanelOf(p); };
    auto bitLength = [](OmxParam& p) { return std::to_string(p.getDiagCodedType()->getBitLength()); };
    auto bitMask = [](OmxParam& p) { return orvadb::toUtf8(p.getDiagCodedType()->getBitMask()); };
    auto bytePosition = [](OmxParam& p) { return p.hasBytePosition() ? std::to_string(p.getBytePosition()) : std::string(); };
    // The coded value is kept as decimal text; the field shows it in hexadecimal.
    auto codedValue = [](OmxParam& p) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%lX", std::stoul(orvadb::toUtf8(p.getCodedValue())));
        return std::string(hex);
    };
    const Road roads[] = {
        {"BitLength, an exponent", [&](CParamDlg* p) { return &codedType(p)->m_bitLength; }, "1e400", {decimalOnly}, "1400", bitLength},
        {"BitLength, 2^32", [&](CParamDlg* p) { return &codedType(p)->m_bitLength; }, "4294967296", {tooLarge}, "429496729", bitLength},
        {"BitLength, 2^64", [&](CParamDlg* p) { return &codedType(p)->m_bitLength; }, "18446744073709551616", {tooLarge},
         "1844674407", bitLength},
        {"BytePosition, x and a minus", [](CParamDlg* p) { return &p->m_bytePosition; }, "x-1", {xAtStart, decimalOnly}, "1",
         bytePosition},
        {"BIT-MASK typed as 0x12", [&](CParamDlg* p) { return &codedType(p)->m_bitMask; }, "0x12", {}, "12", bitMask},
        {"BIT-MASK, a letter beyond F", [&](CParamDlg* p) { return &codedType(p)->m_bitMask; }, "0x1g", {hexOnly}, "1", bitMask},
        {"CodedValue, nine hexadecimal digits", [](CParamDlg* p) { return p->m_codedValue.activeWindow; }, "100000000",
         {tooLargeHex}, "10000000", codedValue},
        {"CodedValue, a letter beyond F", [](CParamDlg* p) { return p->m_codedValue.activeWindow; }, "1g", {hexOnly}, "1", codedValue},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        OmxParamPtr param = request->appendParams(eOmxClass_ParamCodedConst);
        param->setShortName(u"CC");
        param->setCodedValue(u"0");
        db()->commit(true);
        CParamDlg* page = openParamPanel(*this, param.object(), false);
        ASSERT_TRUE(page && codedTypePanelOf(page));
        CWnd* field = road.field(page);
        ASSERT_TRUE(field);
        field->SetFocus();
        static_cast<CEdit*>(field)->SetSel(0, -1);
        EXPECT_EQ(typeSeeingBalloons(field, road.typed), road.balloons);
        EXPECT_EQ(shown(field), road.shows);
        page->SetFocus();   // leaving the field
        db()->commit(true);
        EXPECT_EQ(shown(field), road.shows);
        EXPECT_EQ(road.stored(*param), road.shows);
    }
}
