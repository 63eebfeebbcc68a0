// Double-clicking a check finding: its path selects exactly the element it names in the Data
// Navigator, among siblings whose names begin alike and references told apart by position only.
#include "layer_model.h"
#include "hub/OutputView.h"

using namespace navtest;

TEST_F(Navigators, AFindingSelectsExactlyTheElementItsPathNames) {
    LayerModel m(root());
    OmxDiagDataDictionarySpecPtr dictionary = m.base->getOrCreateDiagDataDictionarySpec();
    auto dop = [&](const char16_t* name) {
        OmxDataObjectPropPtr d = dictionary->appendDataObjectProps();
        d->setShortName(name);
        return d;
    };
    OmxDataObjectPropPtr raw = dop(u"RawECU"), raw558 = dop(u"RawECU_558"), status = dop(u"DOP_Status1"),
                         reserved = dop(u"DOP_Reserved_Value12"), twin = dop(u"DOP_Reserved_Value12");
    OmxCompuMethodPtr compu = reserved->getOrCreateCompuMethod();
    std::vector<OmxComparamRefPtr> refs;
    for (const OmxComparamPtr& c :
         comparamSubset(root(), {"CP_1", "CP_2", "CP_3", "CP_4", "CP_5", "CP_6", "CP_7", "CP_8", "CP_9"})) {
        refs.push_back(m.base->appendComparamRefs());
        refs.back()->setTargetTarget(c.get());
    }
    db()->commit(true);
    opened();
    COutputView output;
    output.setActiveChildFrame(frame);
    auto path = [](ODBObject* o) { return orvadb::toUtf8(o->getPath()); };
    struct Case { std::string line; ODBObject* selected; };
    const Case cases[] = {
        {"Error  104 (E2): Duplicate ID in document \"X\" " + path(raw558.get()) + ", first used by " + path(raw.get()),
         raw558.get()},
        {"Error  106 (E2): Missing required element DIAG-CODED-TYPE " + path(raw.get()), raw.get()},
        {"Error  106 (E2): Missing required element DIAG-CODED-TYPE " + path(status.get()), status.get()},
        {"Error  101 (E2): Unresolved ODXLINK UNIT-REF \"U\" " + path(reserved.get()), reserved.get()},
        {"Error  106 (E2): Missing required element CATEGORY " + path(compu.get()), reserved.get()},   // its element
        {"Warning  120: Value out of range " + path(refs[7].get()), refs[7].get()},   // "<ComparamRef::8>"
        {"Warning  120: Value out of range " + path(refs[0].get()), refs[0].get()},
        {"Warning  120: Value out of range " + path(refs[8].get()), refs[8].get()},
    };
    CItemTree* tree = frame->items;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        tree->GetTreeCtrl().Select(nullptr, TVGN_CARET);
        EXPECT_TRUE(output.navigateFromLine(CString(orvadb::fromUtf8(k.line).c_str())));
        CItemInfo* selected = tree->getSelectedRecord();
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected->object, k.selected) << u8(CString(selected->object ? selected->object->getPath() : u""));
    }
    // The second element of one name has a node of its own, but its path names the first one
    // too: the line selects one of the two, and counts as handled, so a double click does not go
    // on to the next finding.
    ASSERT_NE(tree->itemOfObject(twin.get()), nullptr);
    tree->selectByPath(CString(status->getPath()));
    const std::string twinLine = "Error  105 (E2): Duplicate short name " + path(twin.get());
    EXPECT_TRUE(output.navigateFromLine(CString(orvadb::fromUtf8(twinLine).c_str())));
    const ODBObject* chosen = tree->getSelectedRecord()->object;
    EXPECT_TRUE(chosen == reserved.get() || chosen == twin.get());
    EXPECT_EQ(manager.getCurrentDiagLayer().get(), m.base.get());
}
