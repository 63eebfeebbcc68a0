// Number cells of an unsigned column: they carry the mark of the column editor's presentation,
// and follow it when the user switches it in the cell's editor.
#include <QtWidgets>

#include "editors/numeric/NumericFamilies.h"
#include "list_fixture.h"
#include "platform/mfc/afxprompt.h"

using namespace liststest;
using kelmot::test::pressKey;

namespace {

class DtcList : public CEditListControl {
public:
    ODBObjectPtr getCellObject(ODBObject* rowObject, int) override { return ODBObjectPtr(rowObject); }
};

struct CodeList {
    Model m;
    ListHost<DtcList> h;
    std::vector<OmxDtcPtr> dtcs;
    CTroubleCodeUnsignedEdit<OmxDtc>* code = new CTroubleCodeUnsignedEdit<OmxDtc>;
    CodeList() {
        dtcs = {m.addDtc(u"A", 255), m.addDtc(u"B", 16)};
        m.manager.getDatabase()->commit(true);
        clearLayout(u"TEST_PRESENTATION_CELLS");
        h.list.init(&m.manager, u"TEST_PRESENTATION_CELLS", 100);
        ColumnDescriptor d = column(1, kColUNum, u"TroubleCode");
        d.editor = code;
        h.list.addColumn(d);
        code->SetPresentationHandling(true, e_JQVHex);
        h.list.finishColumnSetup();
        for (const OmxDtcPtr& dtc : dtcs) h.list.setRowForObject(dtc.get(), 1, nullptr, true);
        kelmot::test::showActive(&h.host);
        h.list.SetFocus();
    }
    std::vector<std::string> marks() {
        std::vector<std::string> out;
        for (int r = 0; r < h.list.GetItemCount(); ++r)
            out.push_back(u8(CEditListControl::cellMark(h.list.getColumnData(0), h.list.GetItemText(r, 0))));
        return out;
    }
    void chooseFromMenu(UINT command) {
        AfxSetPopupMenuChooser([command](CMenu*) { return command; });
        code->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(code->GetSafeHwnd()), MAKELPARAM(3, 3));
        AfxSetPopupMenuChooser(nullptr);
    }
};

}  // namespace

TEST(EditListPresentations, CellsCarryTheMarkAndFollowASwitchInTheEditor) {
    CodeList f;
    EXPECT_EQ(columnTexts(f.h.list, 0), (std::vector<std::string>{"FF", "10"}));
    EXPECT_EQ(f.marks(), (std::vector<std::string>{"0x", "0x"}));

    // Decimal from the editor's menu: every cell of the column in decimal, without a mark.
    ASSERT_TRUE(f.h.list.selectCellOf(f.dtcs[1].get(), 0));
    pressKey(&f.h.list, Qt::Key_Return);
    ASSERT_TRUE(f.h.list.isEditing());
    EXPECT_EQ(u8(f.code->GetPresentationMark()), "0x");
    f.chooseFromMenu(CJQVEditUNumRadix::kCommandDec);
    EXPECT_EQ(u8(f.code->GetPresentationMark()), "");
    EXPECT_EQ(f.dtcs[1]->getTroubleCode(), 16u);
    pressKey(f.code, Qt::Key_Return);
    EXPECT_FALSE(f.h.list.isEditing());
    EXPECT_EQ(columnTexts(f.h.list, 0), (std::vector<std::string>{"255", "16"}));
    EXPECT_EQ(f.marks(), (std::vector<std::string>{"", ""}));

    // A typed 0x: hexadecimal again, the typed digits read as such.
    pressKey(&f.h.list, Qt::Key_Return);
    ASSERT_TRUE(f.h.list.isEditing());
    f.code->SetSel(0, -1);
    kelmot::test::typeText(f.code, "0x20");
    pressKey(f.code, Qt::Key_Return);
    EXPECT_EQ(f.dtcs[1]->getTroubleCode(), 32u);
    EXPECT_EQ(columnTexts(f.h.list, 0), (std::vector<std::string>{"FF", "20"}));
    EXPECT_EQ(f.marks(), (std::vector<std::string>{"0x", "0x"}));
    // A cell that is no number of the presentation has no mark.
    EXPECT_EQ(u8(CEditListControl::cellMark(f.h.list.getColumnData(0), u"n.a.")), "");
}
