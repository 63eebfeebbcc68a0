// The comparam value panel on a database built in the test: rows and cell texts over value
// structures, write-back, conversions of unsigned values, the tool tip, the commands, and a
// reference without value that is opened without writing.
#include "dialogs/layers/BaseValueDialog.h"
#include "dialogs/layers/resources/resource.h"
#include "layer_fixture.h"
#include "platform/mfc/afxres.h"
#include "platform/pavlet/jqvedit.h"

#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>
#include <QWidget>

#include <memory>

using namespace layertest;
using kelmot::test::PromptScript;

namespace {

constexpr UINT IDD_VALUE_HOST = 9510, IDC_VALUE_HOST_FRAME = 9511;

AFX_RESOURCES(value_panel_test_resources) {
    static const AFX_DLGITEM items[] = {RcLText(u"", IDC_VALUE_HOST_FRAME, 4, 4, 400, 250)};
    AfxRegisterDialogTemplate({IDD_VALUE_HOST, u"Values", 0, 0, 410, 260,
                               DS_SETFONT | WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, nullptr, 8, items,
                               AFX_DIALOG_ITEMS_COUNT(items)});
}

class CHost : public CColDialog, public DbView {
public:
    ~CHost() override { destroyView(); }
    CSubDlgFrame frame;
};

struct ValuePanel : LayerFixture {
    std::unique_ptr<CHost> host;
    OmxComparamSubsetPtr subset;
    // VC: A, D(E, F); A is unsigned 32-bit with limits 0 and 255.
    OmxComplexComparamPtr vc, d;
    OmxComparamPtr a, e, f;
    OmxDataObjectPropPtr unsignedDop, textDop;
    CBaseValueDialog* panel = nullptr;

    OmxComparamPtr comparam(const OmxComplexComparamPtr& owner, const char16_t* name, const char16_t* def) {
        OmxComparamPtr c(owner->appendComparams(332).object());
        c->setShortName(name);
        c->setPhysicalDefaultValue(def);
        return c;
    }
    void SetUp() override {
        LayerFixture::SetUp();
        subset = root()->appendComparamSubsets();
        subset->setShortName(u"SUB");
        unsignedDop = subset->appendDataObjectProps();
        unsignedDop->setShortName(u"U32");
        unsignedDop->setOdxId(u"U32");
        unsignedDop->getOrCreatePhysicalType()->setBaseDataType(eOmxPhysicalDataType_AUint32);
        unsignedDop->getOrCreatePhysConstr()->getOrCreateLowerLimit()->setContent(u"0");
        unsignedDop->getPhysConstr()->getOrCreateUpperLimit()->setContent(u"255");
        textDop = subset->appendDataObjectProps();
        textDop->setShortName(u"TXT");
        textDop->setOdxId(u"TXT");
        textDop->getOrCreatePhysicalType()->setBaseDataType(eOmxPhysicalDataType_AUnicode2string);
        vc = subset->appendComplexComparams();
        vc->setShortName(u"VC");
        vc->setOdxId(u"VC");
        a = comparam(vc, u"A", u"10");
        a->setDataObjectPropRefTarget(unsignedDop.object());
        d = OmxComplexComparamPtr(vc->appendComparams(325).object());
        d->setShortName(u"D");
        e = comparam(d, u"E", u"e");
        f = comparam(d, u"F", u"f");
        db()->commit(true);
    }
    void TearDown() override {
        closeHost();
        LayerFixture::TearDown();
    }
    void closeHost() {
        if (host && host->GetSafeHwnd()) host->DestroyWindow();
        host.reset();
        panel = nullptr;
    }
    void open(ODBObject* element, bool readOnly = false) {
        closeHost();
        host = std::make_unique<CHost>();
        ASSERT_TRUE(host->Create(IDD_VALUE_HOST, nullptr));
        host->setDbManager(&manager);
        ASSERT_TRUE(host->frame.SubclassDlgItem(IDC_VALUE_HOST_FRAME, host.get()));
        CArray<OmxBaseValuePtr, OmxBaseValuePtr> values;
        panel = new CBaseValueDialog(&values, ODBObjectPtr(element), &manager, readOnly);
        host->frame.createSubDialog(panel, IDD_BASE_VALUE, readOnly);
        values.RemoveAll();   // the host may let go of its list at once
        kelmot::test::showActive(host.get());
        list().SetFocus();
    }
    CBaseValueTreeList& list() { return panel->m_list; }
    // "caption=value" per row.
    std::string rows() {
        std::string out;
        for (int r = 0; r < list().GetItemCount(); ++r)
            out += (r ? " " : "") + u8(list().GetItemText(r, 0)) + "=" + u8(list().GetItemText(r, 1));
        return out;
    }
    std::string texts() {
        std::string out;
        for (const CString& t : list().valueTexts()) out += "[" + u8(t) + "]";
        return out;
    }
    // The stored values of a COMPLEX-VALUE, nested in parentheses.
    static std::string stored(ODBObject* value) {
        if (auto* simple = omxCast<OmxSimpleValue>(value)) return u8(simple->getContent());
        std::string out = "(";
        auto* complex = omxCast<OmxComplexValue>(value);
        for (uint32_t i = 0; complex && i < complex->getValuesCount(); ++i)
            out += (i ? "," : "") + stored(complex->getValues(i).object());
        return out + ")";
    }
    std::string storedDefaults() {
        std::string out;
        if (OmxComplexPhysicalDefaultValuePtr set = vc->getComplexPhysicalDefaultValue())
            for (uint32_t i = 0; i < set->getComplexValuesCount(); ++i) out += stored(set->getComplexValues(i).object());
        return out;
    }
    // A COMPLEX-VALUE from a compact description: "a,(e,f)".
    static void fill(const OmxComplexValuePtr& into, const std::string& spec, size_t& at) {
        while (at < spec.size() && spec[at] != ')') {
            if (spec[at] == ',') {
                ++at;
                continue;
            }
            if (spec[at] == '(') {
                ++at;
                OmxComplexValuePtr nested(into->appendValues(330).object());
                fill(nested, spec, at);
                ++at;
                continue;
            }
            const size_t end = spec.find_first_of(",()", at);
            const std::string text = spec.substr(at, end - at);
            OmxSimpleValuePtr(into->appendValues(329).object())->setContent(orvadb::fromUtf8(text));
            at = end;
        }
    }
    void addDefault(const std::string& spec) {
        OmxComplexValuePtr value = vc->getOrCreateComplexPhysicalDefaultValue()->appendComplexValues();
        size_t at = 0;
        fill(value, spec, at);
    }
    int rowOf(const char* caption, int nth = 0) {
        for (int r = 0; r < list().GetItemCount(); ++r)
            if (u8(list().GetItemText(r, 0)) == caption && nth-- == 0) return r;
        return -1;
    }
    void selectRows(std::initializer_list<int> rowsToSelect) {
        list().SetItemState(-1, 0, LVIS_SELECTED);
        for (int r : rowsToSelect) list().SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    }
    OmxComparamRefPtr reference() {
        OmxDiagLayerContainerPtr container = root()->appendDiagLayerContainers();
        container->setShortName(u"DLC");
        OmxProtocolPtr protocol = container->appendProtocols();
        protocol->setShortName(u"PR");
        OmxComparamRefPtr ref = protocol->appendComparamRefs();
        ref->setTargetTarget(vc.object());
        return ref;
    }
};

}  // namespace

TEST_F(ValuePanel, RowsFollowTheStructureAndTheValueTexts) {
    struct Case {
        const char* what;
        std::vector<std::string> defaults;
        std::string texts, rows;
    };
    const Case cases[] = {
        {"one copy", {"255,(e1,f1)"}, "[255][][e1][f1]", "Root= A=FF D= E=e1 F=f1"},
        {"two copies", {"1,(e1,f1)", "2,(e2,f2)"}, "[1][][e1][f1][2][][e2][f2]",
         "Root= A=1 D= E=e1 F=f1 A=2 D= E=e2 F=f2"},
        {"fewer texts than rows", {"1,(e1)"}, "[1][][e1]", "Root= A=1 D= E=e1 F=f"},
        {"empty set", {}, "", "Root="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vc->removeComplexPhysicalDefaultValue();
        if (c.defaults.empty()) vc->getOrCreateComplexPhysicalDefaultValue();
        for (const std::string& spec : c.defaults) addDefault(spec);
        db()->commit(true);
        open(vc.object());
        EXPECT_EQ(texts(), c.texts);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(list().getRowMark(), 4);
        EXPECT_FALSE(db()->hasPendingChanges());
    }
}

TEST_F(ValuePanel, AComplexComparamWithoutSubComparamsShowsRootOnly) {
    OmxComplexComparamPtr empty = subset->appendComplexComparams();
    empty->setShortName(u"EMPTY");
    empty->setOdxId(u"EMPTY");
    OmxComparamRefPtr ref = reference();
    ref->setTargetTarget(empty.object());
    OmxComplexValuePtr value(ref->createValue(330).object());
    OmxSimpleValuePtr(value->appendValues(329).object())->setContent(u"x");
    db()->commit(true);
    open(ref.object());
    EXPECT_EQ(texts(), "[x]");
    EXPECT_EQ(rows(), "Root=");
}

TEST_F(ValuePanel, UnsignedValuesAreStoredDecimalAndShownHexadecimal) {
    addDefault("255,(e1,f1)");
    db()->commit(true);
    open(vc.object());
    const int row = rowOf("A");
    ASSERT_GE(row, 0);
    struct Case {
        int presentation;
        const char* typed;
        const char* storedText;
        const char* shown;
    };
    const Case cases[] = {{0, "1A", "26", "1A"}, {1, "26", "26", "1A"}, {2, "101", "5", "5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        list().editCell(row, 1);
        auto* edit = dynamic_cast<CJQVEditUNumRadix*>(list().valueEditor());
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetDlgCtrlID(), static_cast<int>(CBaseValueTreeList::kUnsignedId));
        EXPECT_EQ(u8(list().toolTipText()), "Min Value: 0; Max Value: 255.");
        EXPECT_EQ(edit->GetQWidget()->toolTip().toStdString(), "Min Value: 0; Max Value: 255.");
        edit->SetValuePresentation(c.presentation);
        edit->SetWindowText(CString(orvadb::fromUtf8(c.typed).c_str()));
        list().commitValueEditor();
        EXPECT_EQ(u8(list().GetItemText(row, 1)), c.shown);
        EXPECT_EQ(storedDefaults(), std::string("(") + c.storedText + ",(e1,f1))");
    }
    // Without any constraint the tool tip keeps its fixed parts; text comparams get the text edit.
    list().editCell(rowOf("E"), 1);
    ASSERT_NE(list().valueEditor(), nullptr);
    EXPECT_EQ(list().valueEditor()->GetDlgCtrlID(), static_cast<int>(CBaseValueTreeList::kAsciiId));
    EXPECT_EQ(u8(list().toolTipText()), "Min Value: ; Max Value: .");
    list().valueEditor()->SetWindowText(u"E!");
    list().commitValueEditor();
    EXPECT_EQ(storedDefaults(), "(5,(E!,f1))");
    // Complex rows, the root and the name column get no editor.
    for (int r : {0, rowOf("D")}) {
        list().editCell(r, 1);
        EXPECT_EQ(list().valueEditor(), nullptr);
    }
    list().editCell(rowOf("E"), 0);
    EXPECT_EQ(list().valueEditor(), nullptr);
    // The tool tip of an editor goes with it: however many cells were edited, only the open
    // editor has one.
    EXPECT_EQ(list().toolTipCount(), 0);
    for (int i = 0; i < 5; ++i) list().editCell(row, 1);
    EXPECT_EQ(list().toolTipCount(), 1);
}

// An open editor stays over its cell when the author moves the list's bar sideways; Enter opens
// the editor of the column shown at the current position, also with the columns reordered.
TEST_F(ValuePanel, EditorsFollowASidewaysScrollAndEnterTakesTheColumnShown) {
    addDefault("255,(e1,f1)");
    db()->commit(true);
    open(vc.object());
    const int row = rowOf("A");
    ASSERT_GE(row, 0);
    // A name column wider than the list: the value cell lies beyond the right edge.
    CRect client;
    list().GetClientRect(&client);
    list().SetColumnWidth(0, client.Width() + 200);
    list().SetColumnWidth(1, client.Width());
    list().editCell(row, 1);
    CWnd* editor = list().valueEditor();
    ASSERT_NE(editor, nullptr);
    auto editorLeft = [&] {
        CRect r;
        editor->GetWindowRect(&r);
        list().ScreenToClient(&r);
        return r.left;
    };
    auto cellLeft = [&] {
        CRect r;
        list().GetSubItemRect(row, 1, LVIR_BOUNDS, r);
        return r.left;
    };
    EXPECT_NEAR(editorLeft(), cellLeft(), 1);   // the list scrolled to bring the cell in
    QScrollBar* bar = static_cast<QAbstractScrollArea*>(list().GetQWidget())->horizontalScrollBar();
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    kelmot::test::pump();
    ASSERT_GT(cellLeft(), 1);
    EXPECT_EQ(editorLeft(), cellLeft());
    list().SetColumnWidth(0, 100);

    // Enter at the second position: with the value column shown there it opens; with the columns
    // reordered the name column stands there and nothing opens.
    auto enterAt = [&](int position) {
        list().SetFocus();
        list().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        MSG key{};
        key.hwnd = list().GetSafeHwnd();
        key.message = WM_KEYDOWN;
        for (int i = 0; i < 3; ++i) {
            key.wParam = VK_LEFT;
            list().PreTranslateMessage(&key);
        }
        for (int i = 0; i < position; ++i) {
            key.wParam = VK_RIGHT;
            list().PreTranslateMessage(&key);
        }
        key.wParam = VK_RETURN;
        EXPECT_TRUE(list().PreTranslateMessage(&key));
        return list().valueEditor();
    };
    list().editCell(row, 0);   // closes the open editor
    ASSERT_EQ(list().valueEditor(), nullptr);
    EXPECT_NE(enterAt(1), nullptr);
    list().editCell(row, 0);
    // The header's sections as a drag of the author would leave them: the value column first.
    static_cast<QTreeView*>(list().GetQWidget())->header()->moveSection(1, 0);
    int order[2] = {-1, -1};
    ASSERT_TRUE(list().GetColumnOrderArray(order, 2));
    ASSERT_EQ(order[0], 1);
    EXPECT_EQ(enterAt(1), nullptr);
}

// A comparam whose data object has a text table: a click into its value cell opens a drop-down
// list of the texts in scale order with the current text chosen, a choice is stored at once and
// the list follows a sideways scroll; Enter on the row opens the plain text edit instead.
TEST_F(ValuePanel, TextTableValuesAreChosenFromTheirTextsAndEnterOpensAPlainEdit) {
    OmxDataObjectPropPtr states = subset->appendDataObjectProps();
    states->setShortName(u"STATES");
    states->setOdxId(u"STATES");
    states->getOrCreatePhysicalType()->setBaseDataType(eOmxPhysicalDataType_AUnicode2string);
    OmxCompuMethodPtr method = states->getOrCreateCompuMethod();
    method->setCategory(eOmxCompuCategory_Texttable);
    for (const char16_t* text : {u"stopped", u"running", u"paused"})
        method->getOrCreateCompuInternalToPhys()->appendCompuScales()->getOrCreateCompuConst()->getOrCreateVt()->setContent(text);
    e->setDataObjectPropRefTarget(states.object());
    addDefault("1,(running,f1)");
    db()->commit(true);
    open(vc.object());
    const int row = rowOf("E");
    ASSERT_GE(row, 0);
    CRect cell;
    list().GetSubItemRect(row, 1, LVIR_BOUNDS, cell);
    kelmot::test::click(&list(), cell.left + 5, cell.CenterPoint().y);
    CComboBox* combo = list().textTableEditor();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(list().valueEditor(), nullptr);
    EXPECT_EQ(combo->GetDlgCtrlID(), static_cast<int>(CBaseValueTreeList::kTextTableId));
    std::string entries;
    for (int i = 0; i < combo->GetCount(); ++i) {
        CString entry;
        combo->GetLBText(i, entry);
        entries += (i ? "," : "") + u8(entry);
    }
    EXPECT_EQ(entries, "stopped,running,paused");
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(u8(list().toolTipText()), "Min Value: ; Max Value: .");
    // The author picks the next text: it is stored at once, before the focus goes anywhere.
    kelmot::test::pressKey(combo, Qt::Key_Down);
    EXPECT_EQ(storedDefaults(), "(1,(paused,f1))");
    EXPECT_EQ(u8(list().GetItemText(row, 1)), "paused");

    // The drop-down list follows the cell when the list is scrolled sideways.
    CRect client;
    list().GetClientRect(&client);
    list().SetColumnWidth(0, client.Width() + 200);
    list().SetColumnWidth(1, client.Width());
    kelmot::test::click(&list(), client.right - 5, cell.CenterPoint().y);   // the name column: editors close
    ASSERT_EQ(list().textTableEditor(), nullptr);
    list().editCell(row, 1);
    combo = list().textTableEditor();
    ASSERT_NE(combo, nullptr);
    QScrollBar* bar = static_cast<QAbstractScrollArea*>(list().GetQWidget())->horizontalScrollBar();
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    kelmot::test::pump();
    CRect now, shown;
    list().GetSubItemRect(row, 1, LVIR_BOUNDS, now);
    combo->GetWindowRect(&shown);
    list().ScreenToClient(&shown);
    ASSERT_GT(now.left, 1);
    EXPECT_EQ(shown.left, now.left);
    EXPECT_EQ(shown.top, now.top);
    list().SetColumnWidth(0, 100);

    // Enter on the row, at the value column: a plain text edit, also for a text table.
    list().editCell(row, 0);
    list().SetFocus();
    list().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    kelmot::test::pressKey(&list(), Qt::Key_Right);
    kelmot::test::pressKey(&list(), Qt::Key_Return);
    ASSERT_NE(list().valueEditor(), nullptr);
    EXPECT_EQ(list().textTableEditor(), nullptr);
    EXPECT_EQ(list().valueEditor()->GetDlgCtrlID(), static_cast<int>(CBaseValueTreeList::kAsciiId));
}

// Enter opens an editor only on a selected row at a current column other than the first;
// otherwise the list takes it as any list does and it goes on to the dialog.
TEST_F(ValuePanel, EnterIsTakenOnlyOnASelectedRowPastTheFirstColumn) {
    addDefault("1,(e1,f1)");
    db()->commit(true);
    open(vc.object());
    struct Case {
        const char* what;
        bool selected;
        int position;
        bool taken;
    };
    const Case cases[] = {{"no selected row", false, 1, false},
                          {"the first column", true, 0, false},
                          {"the value column", true, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list().editCell(rowOf("E"), 0);   // closes what is open
        list().SetFocus();
        list().SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        if (c.selected) list().SetItemState(rowOf("E"), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        MSG key{};
        key.hwnd = list().GetSafeHwnd();
        key.message = WM_KEYDOWN;
        key.wParam = VK_LEFT;
        for (int i = 0; i < 3; ++i) list().PreTranslateMessage(&key);
        key.wParam = VK_RIGHT;
        for (int i = 0; i < c.position; ++i) list().PreTranslateMessage(&key);
        ASSERT_EQ(list().getCurrentColumn(), c.position);
        key.wParam = VK_RETURN;
        EXPECT_EQ(list().PreTranslateMessage(&key), c.taken ? TRUE : FALSE);
        EXPECT_EQ(list().valueEditor() != nullptr, c.taken);
    }
}

TEST_F(ValuePanel, ARowWithoutStoredValueShowsItsDefaultAndStoresNothing) {
    OmxComparamRefPtr ref = reference();
    OmxComplexValuePtr value(ref->createValue(330).object());
    size_t at = 0;
    fill(value, "1,(e1)", at);
    db()->commit(true);
    open(ref.object());
    const int row = rowOf("F");
    ASSERT_EQ(u8(list().GetItemText(row, 1)), "f");
    list().editCell(row, 1);
    ASSERT_NE(list().valueEditor(), nullptr);
    list().valueEditor()->SetWindowText(u"typed");
    list().commitValueEditor();
    EXPECT_EQ(u8(list().GetItemText(row, 1)), "f");
    EXPECT_EQ(stored(ref->getValue().object()), "(1,(e1))");
    EXPECT_FALSE(db()->hasPendingChanges());
}

TEST_F(ValuePanel, CommandsChangeValuesRowsAndTexts) {
    addDefault("1,(e1,f1)");
    db()->commit(true);
    open(vc.object());
    // Two copies cannot be added while rows exist; New is limited by the row mark.
    EXPECT_FALSE(list().canAddComplexValueStructure());
    EXPECT_FALSE(list().canAddValue());
    // Set complex default value on a row, then on Root.
    list().editCell(rowOf("E"), 1);
    list().valueEditor()->SetWindowText(u"x");
    list().SetFocus();   // the focus back in the list stores the edit
    EXPECT_EQ(storedDefaults(), "(1,(x,f1))");
    selectRows({rowOf("E")});
    list().setComplexDefaultValue();
    EXPECT_EQ(storedDefaults(), "(1,(e,f1))");
    selectRows({0});
    list().setComplexDefaultValue();
    EXPECT_EQ(storedDefaults(), "(10,(e,f))");
    EXPECT_EQ(rows(), "Root= A=A D= E=e F=f");
    // Delete with Root and another row deletes nothing; a row alone goes with its values.
    list().SetFocus();
    selectRows({0, rowOf("E")});
    list().deleteSelectedValues();
    EXPECT_EQ(storedDefaults(), "(10,(e,f))");
    selectRows({rowOf("D")});
    list().deleteSelectedValues();
    EXPECT_EQ(storedDefaults(), "(10)");
    EXPECT_EQ(texts(), "[10]");
    EXPECT_EQ(rows(), "Root= A=A");
    // New adds the next sub-comparam in structure order.
    list().addNextValue();
    EXPECT_EQ(storedDefaults(), "(10,(e,f))");
    EXPECT_EQ(rows(), "Root= A=A D= E=e F=f");
    // Root alone empties the set; the structure can then be added once.
    selectRows({0});
    list().deleteSelectedValues();
    EXPECT_EQ(storedDefaults(), "");
    EXPECT_TRUE(list().canAddComplexValueStructure());
    list().addComplexValueStructure();
    EXPECT_EQ(storedDefaults(), "(10,(e,f))");
    EXPECT_FALSE(list().canAddComplexValueStructure());
}

// The page's New and Delete (the frame's commands, through the DbManager) change the values of a
// writable panel and nothing in a read-only one.
TEST_F(ValuePanel, NewAndDeleteChangeNothingInAReadOnlyPanel) {
    addDefault("1,(e1,f1)");
    db()->commit(true);
    for (bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly);
        open(vc.object(), readOnly);
        const uint32_t steps = db()->getUndoCount();
        list().SetFocus();
        selectRows({rowOf("D")});
        manager.notifyDeleteCommand();
        db()->commit(true);
        EXPECT_EQ(storedDefaults(), readOnly ? "(1,(e1,f1))" : "(1)");
        manager.notifyNewCommand();
        db()->commit(true);
        EXPECT_EQ(storedDefaults(), readOnly ? "(1,(e1,f1))" : "(1,(e,f))");
        EXPECT_EQ(db()->getUndoCount(), readOnly ? steps : steps + 2);
    }
}

TEST_F(ValuePanel, NewOnAReferenceAddsTheNextSubComparamModuloTheirNumber) {
    OmxComparamRefPtr ref = reference();
    OmxComplexValuePtr value(ref->createValue(330).object());
    size_t at = 0;
    fill(value, "1,(e1,f1)", at);
    db()->commit(true);
    open(ref.object());
    EXPECT_TRUE(list().canAddValue());
    list().addNextValue();   // two sub-comparams below the root: 2 modulo 2 is A
    EXPECT_EQ(stored(ref->getValue().object()), "(1,(e1,f1),10)");
    list().addNextValue();
    EXPECT_EQ(stored(ref->getValue().object()), "(1,(e1,f1),10,(e,f))");
    EXPECT_EQ(rows(), "Root= A=1 D= E=e1 F=f1 A=A D= E=e F=f");
    EXPECT_TRUE(list().canAddComplexValueStructure());
    // Deleting every row of the reference removes its value.
    for (int i = 0; i < 4; ++i) {
        selectRows({1});
        list().deleteSelectedValues();
    }
    EXPECT_FALSE(ref->getValue());
}

TEST_F(ValuePanel, MovesExchangeValuesAndStopAtAComplexRow) {
    e->setDataObjectPropRefTarget(textDop.object());
    f->setDataObjectPropRefTarget(unsignedDop.object());
    addDefault("1,(12,255)");
    db()->commit(true);
    open(vc.object());
    ASSERT_EQ(rows(), "Root= A=1 D= E=12 F=FF");
    // E and F of different data types exchange their values as any two rows do.
    selectRows({rowOf("E")});
    list().moveValueDown();
    EXPECT_EQ(storedDefaults(), "(1,(255,12))");
    // The captions stay with their comparams: each row shows what its comparam now holds as that
    // comparam shows it, edits it with that comparam's editor, and the panel opened again shows
    // the same rows.
    EXPECT_EQ(rows(), "Root= A=1 D= E=255 F=C");
    EXPECT_EQ(list().getSelectedRow(), rowOf("F"));
    list().editCell(rowOf("E"), 1);
    ASSERT_NE(list().valueEditor(), nullptr);
    EXPECT_EQ(list().valueEditor()->GetDlgCtrlID(), static_cast<int>(CBaseValueTreeList::kAsciiId));
    open(vc.object());
    EXPECT_EQ(rows(), "Root= A=1 D= E=255 F=C");
    selectRows({rowOf("F")});
    list().moveValueUp();
    EXPECT_EQ(storedDefaults(), "(1,(12,255))");
    EXPECT_EQ(rows(), "Root= A=1 D= E=12 F=FF");
    // A and D: a complex row stops the move.
    selectRows({rowOf("A")});
    list().moveValueDown();
    EXPECT_EQ(storedDefaults(), "(1,(12,255))");
}

// The author moves an unsigned value onto a text row with the panel's arrows, opens the row's
// editor and clicks back into the list: the text row keeps the number, never its hexadecimal form.
TEST_F(ValuePanel, AValueMovedByTheArrowsKeepsItsTextWhenItsRowIsEdited) {
    e->setDataObjectPropRefTarget(textDop.object());
    f->setDataObjectPropRefTarget(unsignedDop.object());
    addDefault("1,(12,255)");
    db()->commit(true);
    open(vc.object());
    auto cellPoint = [&](int row, int column) {
        CRect r;
        list().GetSubItemRect(row, column, LVIR_BOUNDS, r);
        return CPoint(r.left + 5, r.CenterPoint().y);
    };
    CPoint at = cellPoint(rowOf("F"), 0);
    kelmot::test::click(&list(), at.x, at.y);
    ASSERT_EQ(list().getSelectedRow(), rowOf("F"));
    CWnd* spin = panel->GetDlgItem(IDC_BASE_VALUE_SPIN);
    ASSERT_NE(spin, nullptr);
    CRect arrows;
    spin->GetClientRect(&arrows);
    kelmot::test::click(spin, arrows.CenterPoint().x, arrows.top + 2);   // up
    EXPECT_EQ(storedDefaults(), "(1,(255,12))");
    EXPECT_EQ(rows(), "Root= A=1 D= E=255 F=C");
    at = cellPoint(rowOf("E"), 1);
    kelmot::test::click(&list(), at.x, at.y);
    ASSERT_NE(list().valueEditor(), nullptr);
    at = cellPoint(rowOf("A"), 0);
    kelmot::test::click(&list(), at.x, at.y);
    EXPECT_EQ(storedDefaults(), "(1,(255,12))");
    EXPECT_EQ(rows(), "Root= A=1 D= E=255 F=C");
}

TEST_F(ValuePanel, AReferenceWithoutValueOpensWithoutWritingAndTheFirstCommitMakesIt) {
    OmxComparamRefPtr ref = reference();
    db()->commit(true);
    for (bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly);
        const uint32_t undo = db()->getUndoCount();
        open(ref.object(), readOnly);
        EXPECT_EQ(rows(), "Root= A=A D= E=e F=f");
        EXPECT_FALSE(ref->getValue());
        EXPECT_FALSE(db()->hasPendingChanges());
        list().editCell(rowOf("E"), 1);
        if (list().valueEditor()) {
            list().valueEditor()->SetWindowText(u"first");
            list().commitValueEditor();
        }
        list().addComplexValueStructure();
        selectRows({0});
        list().setComplexDefaultValue();
        if (readOnly) {
            EXPECT_FALSE(ref->getValue());
            EXPECT_FALSE(db()->hasPendingChanges());
            EXPECT_EQ(db()->getUndoCount(), undo);
        } else {
            EXPECT_EQ(stored(ref->getValue().object()), "(10,(e,f),10,(e,f))");
        }
        closeHost();
    }
}

TEST_F(ValuePanel, TheFirstCommitOnAReferenceWithoutValueIsOneUndoStep) {
    OmxComparamRefPtr ref = reference();
    db()->commit(true);
    const uint32_t undo = db()->getUndoCount();
    open(ref.object());
    list().editCell(rowOf("E"), 1);
    ASSERT_NE(list().valueEditor(), nullptr);
    list().valueEditor()->SetWindowText(u"first");
    list().commitValueEditor();
    EXPECT_EQ(stored(ref->getValue().object()), "(10,(first,f))");
    db()->commit(true);
    EXPECT_EQ(db()->getUndoCount(), undo + 1);
    db()->undo();
    EXPECT_FALSE(ref->getValue());
}
