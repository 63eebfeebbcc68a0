// Choice fields and check boxes: lists from the model, picks written at once, read-only, clear.
#include "editor_fixture.h"
#include "editors/DbCheckBox.h"
#include "editors/choice/ChoiceFamilies.h"
#include "platform/orvadb/odx/odx_import.h"

#include <functional>

using namespace edtest;

namespace {

// Reads the texts in list order, so a comparison with the result checks the order of the entries
// as well as their content.
std::vector<std::string> entries(CComboBox& c) {
    std::vector<std::string> out;
    for (int i = 0; i < c.GetCount(); ++i) {
        CString t;
        c.GetLBText(i, t);
        out.push_back(u8(t));
    }
    return out;
}

// The user picks entry i: selection and CBN_SELENDOK.
void pick(CHostDialog& host, CComboBox& c, int i) {
    // Setting the selection from code raises no notification, so the message a user's pick would
    // cause is sent to the host by hand. SendMessage returns after the handling, so callers can
    // check the model on the next line.
    c.SetCurSel(i);
    host.SendMessage(WM_COMMAND, MAKEWPARAM(c.GetDlgCtrlID(), CBN_SELENDOK), reinterpret_cast<LPARAM>(c.GetSafeHwnd()));
}

}  // namespace

TEST_F(Bench, EnumerationCombosListTheModelsValuesAndWriteThePick) {
    auto coded = dds->appendDataObjectProps()->getOrCreateDiagCodedType();
    coded->setBaseDataType(eOmxDataType_AUint32);
    // Two combos share one element, so the second can show whether a write by the first reaches
    // other fields.
    COmxDataTypeBaseDataTypeCombo<OmxDiagCodedType, eOmxDataType, 0> first, second;
    ASSERT_TRUE(first.SubclassDlgItem(IDC_DROPLIST, &host));
    ASSERT_TRUE(second.SubclassDlgItem(IDC_COMBO2, &host));
    first.bindTyped(coded.get(), nullptr, false);
    second.bindTyped(coded.get(), nullptr, false);
    std::vector<std::string> model;
    // The expected list is read from the model by index rather than typed in here, so it follows
    // the enumeration when values are added to it.
    for (uint32_t i = 0; i < getEnumCount(eOmxDataType{}); ++i) model.push_back(u8(getEnumStringByIndex(eOmxDataType{}, i)));
    EXPECT_EQ(entries(first), model);
    CString shown;
    first.getDisplayText(shown);
    EXPECT_EQ(u8(shown), "A_UINT32");

    // The entry is looked up by its text, with -1 to search from the top, so the test doesn't
    // depend on its position.
    int bytefield = first.FindStringExact(-1, u"A_BYTEFIELD");
    ASSERT_GE(bytefield, 0);
    pick(host, first, bytefield);
    EXPECT_EQ(coded->getBaseDataType(), eOmxDataType_ABytefield);
    // The second combo was not bound again: the write through the first one has to refresh it.
    second.getDisplayText(shown);
    EXPECT_EQ(u8(shown), "A_BYTEFIELD");
    CString cell;
    // Formatting uses the object passed in, not the bound one. For an object of another class it
    // must empty the text, and cell still holds A_BYTEFIELD from the call before, so leaving it
    // untouched would be noticed.
    first.formatValue(coded.object(), cell);
    EXPECT_EQ(u8(cell), "A_BYTEFIELD");
    first.formatValue(variant.object(), cell);
    EXPECT_EQ(u8(cell), "");

    // No selection writes nothing.
    first.SetCurSel(-1);
    host.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DROPLIST, CBN_SELENDOK), reinterpret_cast<LPARAM>(first.GetSafeHwnd()));
    EXPECT_EQ(coded->getBaseDataType(), eOmxDataType_ABytefield);

    // Read-only from the edit-blocked hub, not undone by a later bind; the value is still shown.
    manager.setEditBlocked(true);
    first.bindTyped(coded.get(), nullptr, false);
    manager.setEditBlocked(false);
    first.bindTyped(coded.get(), nullptr, false);
    EXPECT_FALSE(first.IsWindowEnabled());
    EXPECT_GE(first.GetCurSel(), 0);

    // Clear writes 0, which no entry carries: the field shows nothing.
    first.clear();
    EXPECT_EQ(static_cast<int32_t>(coded->getBaseDataType()), 0);
    // The second combo follows without a bind here too; -1 means that no entry is selected.
    EXPECT_EQ(second.GetCurSel(), -1);
}

TEST_F(Bench, CommRelationWithoutValueTypeFormatsEmpty) {
    auto rel = variant->getOrCreateDiagVariables()->appendDiagVariables()->appendCommRelations();
    COmxCommRelationValueTypeValueTypeCombo<OmxCommRelation> combo;
    // The text starts out filled so that a formatter which returns without writing is told apart
    // from one that empties it. The combo has no window, since formatting needs none.
    CString cell = u"stale";
    combo.formatValue(rel.object(), cell);
    EXPECT_EQ(u8(cell), "");
}

TEST_F(Bench, SemanticCombosOfferTheListOfTheElementsClassAndKeepOtherTexts) {
    auto service = variant->appendDiagComms(eOmxClass_DiagService);
    auto param = dds->appendStructures()->appendParams();
    param->setSemantic(u"MY-OWN");
    auto table = dds->appendTables();
    // Binds a combo to an element and returns what it lists. All three run on the same dialog
    // control, and a window can be attached to only one object at a time, so each combo lets go of
    // it before the next takes it.
    auto offered = [&](auto& combo, ODBObject* element) {
        EXPECT_TRUE(combo.SubclassDlgItem(IDC_COMBO1, &host));
        combo.bind(element, nullptr);
        auto list = entries(combo);
        combo.UnsubclassWindow();
        return list;
    };
    CSemanticStringEditCombo<OmxDiagComm> forService;
    CSemanticStringEditCombo<OmxParam> forParam;
    CSemanticStringEditCombo<OmxTable> forTable;
    auto services = offered(forService, service.object());
    auto params = offered(forParam, param.object());
    auto tables = offered(forTable, table.object());
    // The counts are fixed numbers, so a change to one of the semantic lists has to be repeated
    // here. The parameter already has the text MY-OWN when its 13 entries are counted.
    EXPECT_EQ(services.size(), 32u);
    EXPECT_EQ(services.front(), "COMMUNICATION");
    EXPECT_EQ(params.size(), 13u);
    EXPECT_EQ(params.front(), "ID");
    EXPECT_EQ(tables.size(), 6u);
    EXPECT_EQ(tables.back(), "ADDRESS");
    CSemanticStringEditCombo<OmxParam> combo;
    ASSERT_TRUE(combo.SubclassDlgItem(IDC_COMBO1, &host));
    combo.bindTyped(param.get(), nullptr, false);
    EXPECT_EQ(entries(combo).back(), "MY-OWN");
    EXPECT_EQ(u8(text(IDC_COMBO1)), "MY-OWN");
    // Index 4 is the fifth entry of the parameter list, DATA, and it replaces the element's own
    // text at once.
    pick(host, combo, 4);
    EXPECT_EQ(u8(param->getSemantic()), "DATA");
    // The selection goes first, because removing it also empties the edit part and would wipe out
    // a text set before. Text set from code raises no CBN_EDITCHANGE, so the message is sent by
    // hand.
    combo.SetCurSel(-1);
    combo.SetWindowText(u"TYPED");
    host.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_COMBO1, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
    EXPECT_EQ(u8(param->getSemantic()), "TYPED");

    param->setSysparam(u"NOT-LISTED");
    CSysparamStringEditCombo<OmxParam> sys;
    ASSERT_TRUE(sys.SubclassDlgItem(IDC_COMBO2, &host));
    sys.bindTyped(param.get(), nullptr, false);
    EXPECT_EQ(entries(sys).size(), 11u);
    // A text that the element holds is shown as it is, whatever the list offers.
    EXPECT_EQ(u8(text(IDC_COMBO2)), "NOT-LISTED");
}

TEST_F(Bench, BooleanCombosShowTheirElementWhenBoundAndClearToTrue) {
    auto row = dds->appendTables()->appendTableRows();
    // The flag starts as false because an absent one could read as true, and then the test could
    // not tell whether the combo looked at the element.
    row->setIsExecutable(false);
    CIsExecutableBoolCombo combo;
    ASSERT_TRUE(combo.SubclassDlgItem(IDC_DROPLIST, &host));
    combo.bind(row.object(), nullptr);
    EXPECT_EQ(entries(combo), (std::vector<std::string>{"true", "false"}));
    CString shown;
    combo.getDisplayText(shown);
    EXPECT_EQ(u8(shown), "false");
    pick(host, combo, 0);
    EXPECT_TRUE(row->getIsExecutable());
    // A change made elsewhere shows once the combo is bound again.
    row->setIsExecutable(false);
    // The combo keeps the true of the last pick. It doesn't follow the model by itself, unlike the
    // enumeration combos, where a second field changes along with the first.
    combo.getDisplayText(shown);
    EXPECT_EQ(u8(shown), "true");
    combo.bind(row.object(), nullptr);
    combo.getDisplayText(shown);
    EXPECT_EQ(u8(shown), "false");
    // The element holds false at this point, so reading true afterwards shows that the clear
    // reached it.
    combo.clear();
    EXPECT_TRUE(row->getIsExecutable());
    // A read-only database disables it too.
    manager.setEditBlocked(true);
    combo.bind(row.object(), nullptr);
    EXPECT_FALSE(combo.IsWindowEnabled());
    manager.setEditBlocked(false);
}

TEST_F(Bench, DropWidthFollowsTheWidestTextInTheControlsFont) {
    CIsExecutableBoolCombo combo;
    ASSERT_TRUE(combo.SubclassDlgItem(IDC_COMBO1, &host));
    // The control gets a known width, because that is the lower limit for the width of the dropped
    // list.
    combo.MoveWindow(0, 0, 200, 20);
    combo.ResetContent();
    combo.AddString(u"x");
    combo.adjustComboDropWidth();
    EXPECT_EQ(combo.GetDroppedWidth(), 200);   // 190 asked; the list is never narrower than the control
    // Two hundred wide letters need far more than 340 pixels, so the result shows the upper limit
    // and not a measured text.
    combo.AddString(CString(std::string(200, 'W').c_str()));
    combo.adjustComboDropWidth();
    EXPECT_EQ(combo.GetDroppedWidth(), 340);
}

TEST_F(Bench, CheckBoxesWriteEveryClickAndClearByRemoving) {
    auto comm = variant->appendDiagComms(eOmxClass_DiagService);
    auto* diagComm = omxCast<OmxDiagComm>(comm.object());
    diagComm->setIsMandatory(true);
    // The twin is bound to the same service and is never clicked, so its state shows whether a
    // write reaches other boxes.
    CIsMandatoryCheckBoxV<OmxDiagComm> box, twin;
    ASSERT_TRUE(box.SubclassDlgItem(IDC_CHECK1, &host));
    ASSERT_TRUE(twin.SubclassDlgItem(IDC_CHECK2, &host));
    box.bindTyped(diagComm, nullptr, false);
    twin.bindTyped(diagComm, nullptr, false);
    EXPECT_EQ(box.GetCheck(), BST_CHECKED);
    // The click turns the ticked box off and writes false at once, with no commit by the test. The
    // twin changes without a new bind.
    box.Click();
    EXPECT_FALSE(diagComm->getIsMandatory());
    EXPECT_EQ(twin.GetCheck(), BST_UNCHECKED);
    CString caption;
    // The display text of a check box is its caption, not its state.
    box.getDisplayText(caption);
    EXPECT_EQ(u8(caption), "Check 1");
    // After the click the flag is present with the value false, and an absent one reads as false
    // too. Only the question whether it is present can show that clear removed it instead of
    // writing false.
    box.clear();
    EXPECT_FALSE(diagComm->hasIsMandatory());
}

TEST_F(Bench, AnUnboundCheckBoxPutsItsStateBack) {
    CIsVisibleCheckBoxV<OmxDtcDop> box;
    ASSERT_TRUE(box.SubclassDlgItem(IDC_CHECK1, &host));
    box.bindTyped(nullptr, nullptr, false);
    // With neither an element nor a creator the click has nowhere to write, so the tick it set is
    // taken away again.
    box.Click();
    EXPECT_EQ(box.GetCheck(), BST_UNCHECKED);
    // With a creator the box shows what ODX reads of the element still to make (IS-VISIBLE
    // absent: true), and the first click creates it and writes the other value.
    auto dop = dds->appendDtcDops();
    CountingCreator creator;
    // The creator hands back an element made beforehand, so the test can look at it before and
    // after the click.
    creator.make = [&] { return ODBObjectPtr(dop.object()); };
    box.bindTyped(nullptr, &creator, false);
    EXPECT_EQ(box.GetCheck(), BST_CHECKED);
    // The tick shown by the bind is only the default. It must not have been written to the
    // element.
    EXPECT_FALSE(dop->hasIsVisible());
    box.Click();
    EXPECT_EQ(box.GetCheck(), BST_UNCHECKED);
    // Both questions are needed: the first shows that the click wrote the flag, the second that it
    // wrote false.
    EXPECT_TRUE(dop->hasIsVisible());
    EXPECT_FALSE(dop->getIsVisible());
    // Read-only pages disable the box but it shows the value.
    dop->setIsVisible(true);
    box.bindTyped(dop.get(), nullptr, true);
    EXPECT_FALSE(box.IsWindowEnabled());
    EXPECT_EQ(box.GetCheck(), BST_CHECKED);
}

// A box shows what the file means: the flags that ODX makes true when absent show ticked, an
// explicit value shows as written, and showing writes nothing, so that an export keeps absent
// attributes absent. Elements of real files and made ones, each with the box of its page.
TEST_F(Bench, CheckBoxesShowTheValueAnAbsentFlagHasInOdx) {
    const std::filesystem::path data = testdataDir() / "odxtools" / "from-tests";
    // The real files may be missing where the test runs, and then it is skipped instead of
    // failing.
    if (!std::filesystem::exists(data / "multiple_ecu_jobs.odx-m")) GTEST_SKIP() << "test data absent: " << data;
    ImportSettings settings;
    ASSERT_TRUE(importODXToDatabase(db(), {orvadb::fromUtf8((data / "multiple_ecu_jobs.odx-m").string()),
                                           orvadb::fromUtf8((data / "ecu_config.odx-e").string())},
                                    nullptr, settings, nullptr));
    ODBObject* paloma = nullptr;
    ODBObject* readAudience = nullptr;
    // Walks the whole tree with a stack of its own instead of recursion. Children are pushed in
    // order and taken from the end, so of two children A and B, B is visited first, and the
    // READ-AUDIENCE kept is the first in that order, not in file order.
    std::vector<ODBObject*> stack{manager.getDatabaseRoot().object()};
    while (!stack.empty()) {
        ODBObject* o = stack.back();
        stack.pop_back();
        if (o->getClassId() == eOmxClass_MultipleEcuJob && u8(o->getShortName()) == "paloma") paloma = o;
        if (o->getClassId() == eOmxClass_ReadAudience && !readAudience) readAudience = o;
        for (uint32_t l = 0; l < o->getListCount(); ++l)
            for (uint32_t i = 0; i < o->getChildCount(l); ++i) stack.push_back(o->getChild(l, i));
    }
    ASSERT_TRUE(paloma && readAudience);
    OmxMultipleEcuJobPtr job{ODBObjectPtr(paloma)};
    ASSERT_TRUE(job->getAudience());
    OmxAudience* jobAudience = job->getAudience().get();
    OmxAudience* optionAudience = omxCast<OmxAudience>(readAudience);
    auto* service = omxCast<OmxDiagComm>(variant->appendDiagComms(eOmxClass_DiagService).object());
    OmxEndOfPduFieldPtr field{ODBObjectPtr(dds->appendEndOfPduFields())};
    OmxMuxPtr mux = dds->appendMuxs();
    ASSERT_TRUE(service && field && mux);
    // The commit comes before the count, so the import and the elements made above are already in
    // it, and a later difference can only come from showing the boxes.
    db()->commit(true);
    const uint32_t steps = db()->getUndoCount();

    // The state a box shows for its element, as its page binds it.
    auto shown = [&](auto& box, auto* element) {
        EXPECT_TRUE(box.SubclassDlgItem(IDC_CHECK1, &host));
        box.bindTyped(element, nullptr, false);
        const bool ticked = box.GetCheck() == BST_CHECKED;
        box.UnsubclassWindow();
        return ticked;
    };
    struct Case {
        const char* what;
        std::function<bool()> ticked;
        bool expected;
    };
    // The texts say which rule a row checks: a written value shows as written, and an absent one
    // shows its own default. For the same service that is true for IS-EXECUTABLE but false for
    // IS-MANDATORY.
    const std::vector<Case> cases{
        {"job paloma, IS-EXECUTABLE false as written", [&] { CIsExecutableCheckBoxV<OmxMultipleEcuJob> b; return shown(b, job.get()); }, false},
        {"job audience, IS-DEVELOPMENT true as written", [&] { CIsDevelopmentCheckBoxV<OmxAudience> b; return shown(b, jobAudience); }, true},
        {"job audience without IS-SUPPLIER", [&] { CIsSupplierCheckBoxV<OmxAudience> b; return shown(b, jobAudience); }, true},
        {"job audience without IS-MANUFACTURING", [&] { CIsManufacturingCheckBoxV<OmxAudience> b; return shown(b, jobAudience); }, true},
        {"READ-AUDIENCE without IS-AFTERSALES", [&] { CIsAftersalesCheckBoxV<OmxAudience> b; return shown(b, optionAudience); }, true},
        {"READ-AUDIENCE, IS-AFTERMARKET true as written", [&] { CIsAftermarketCheckBoxV<OmxAudience> b; return shown(b, optionAudience); }, true},
        {"service without IS-EXECUTABLE", [&] { CIsExecutableCheckBoxV<OmxDiagComm> b; return shown(b, service); }, true},
        {"service without IS-MANDATORY", [&] { CIsMandatoryCheckBoxV<OmxDiagComm> b; return shown(b, service); }, false},
        {"END-OF-PDU-FIELD without IS-VISIBLE", [&] { CIsVisibleCheckBoxV<OmxField> b; return shown(b, omxCast<OmxField>(field.object())); }, true},
        {"MUX without IS-VISIBLE", [&] { CIsVisibleCheckBoxV<OmxMux> b; return shown(b, mux.get()); }, true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.ticked(), c.expected) << c.what;
    // Shown, not written: nothing absent became present, no step was made.
    EXPECT_FALSE(jobAudience->hasIsSupplier());
    // Presence is asked for rather than the value, because an absent flag reads as its default and
    // would look the same as a written one.
    EXPECT_FALSE(service->hasIsExecutable());
    EXPECT_FALSE(mux->hasIsVisible());
    EXPECT_EQ(db()->getUndoCount(), steps);
    // The author's click writes the other value.
    CIsExecutableCheckBoxV<OmxDiagComm> box;
    ASSERT_TRUE(box.SubclassDlgItem(IDC_CHECK1, &host));
    box.bindTyped(service, nullptr, false);
    // The flag is absent and shows as ticked, so the first click has to write false. Writing true
    // would make the click seem to do nothing.
    box.Click();
    EXPECT_TRUE(service->hasIsExecutable());
    EXPECT_FALSE(service->getIsExecutable());
    EXPECT_EQ(box.GetCheck(), BST_UNCHECKED);
    box.UnsubclassWindow();
}

#include "editors/choice/TypeCombos.h"

TEST_F(Bench, TypeCombosOfferTheKindsLessTheirExclusionsAndChangeTheKindInPlace) {
    auto rq = variant->appendRequests();
    auto param = rq->appendParams(81);   // TABLE-ENTRY, type 10
    // The results leave through the references because ASSERT_TRUE may only stand in a function
    // that returns void. The combo releases the window at the end, so the next one can attach to
    // the same control.
    auto run = [&](auto& combo, CString& shown, std::vector<std::string>& list) {
        ASSERT_TRUE(combo.SubclassDlgItem(IDC_DROPLIST, &host));
        combo.bind(param.object(), nullptr);
        combo.getDisplayText(shown);
        list = entries(combo);
        combo.UnsubclassWindow();
    };
    CString shown;
    // The parameter stays TABLE-ENTRY through all four blocks. The full list has 12 kinds and
    // shows the name; the two lists after it leave this kind out, so they show an empty text
    // although the element has a kind.
    std::vector<std::string> list;
    { COmxParamTypeCombo c; run(c, shown, list); EXPECT_EQ(list.size(), 12u); EXPECT_EQ(u8(shown), "TABLE-ENTRY"); }
    { COmxParamTypeComboWithoutTableEntry c; run(c, shown, list); EXPECT_EQ(list.size(), 10u); EXPECT_EQ(u8(shown), ""); }
    { COmxNegResponseParamTypeCombo c; run(c, shown, list); EXPECT_EQ(list.size(), 11u); EXPECT_EQ(u8(shown), ""); }
    { COmxHandmadeRequestParamTypeCombo c; run(c, shown, list); EXPECT_EQ(list.size(), 8u);
      EXPECT_EQ(std::count(list.begin(), list.end(), "DYNAMIC"), 0); }

    // A pick changes the class of the same object; an undo shows in the field once it is bound again.
    COmxParamTypeCombo combo;
    ASSERT_TRUE(combo.SubclassDlgItem(IDC_DROPLIST, &host));
    combo.bind(param.object(), nullptr);
    // The commit puts the set-up into a step of its own, so the undo below takes back the pick and
    // nothing else.
    db()->commit(true);
    // The class is to change while the identity stays. Had the pick replaced the element by a new
    // one, the id would differ.
    const uint32_t id = param.object()->getId();
    pick(host, combo, 0);   // CODED-CONST
    EXPECT_EQ(param.object()->getClassId(), 72);
    EXPECT_EQ(param.object()->getId(), id);
    db()->commit(true);
    db()->undo();
    EXPECT_EQ(param.object()->getClassId(), 81);
    // Undo restores the model but doesn't reach this combo, which still shows the kind that was
    // picked.
    combo.getDisplayText(shown);
    EXPECT_EQ(u8(shown), "CODED-CONST");
    combo.bind(param.object(), nullptr);
    combo.getDisplayText(shown);
    EXPECT_EQ(u8(shown), "TABLE-ENTRY");
    // Clearing asks the model for kind 0, which it refuses: the element keeps its kind, nothing
    // is recorded, and the combo shows the kind again over what was picked without a commit.
    db()->commit(true);
    const uint32_t steps = db()->getUndoCount();
    // Only the selection is set and no notification is sent, so the combo shows CODED-CONST while
    // the element is still TABLE-ENTRY. The clear has to bring the two together again.
    combo.SetCurSel(0);
    combo.clear();
    EXPECT_EQ(param.object()->getClassId(), 81);
    EXPECT_FALSE(db()->hasPendingChanges());
    EXPECT_EQ(db()->getUndoCount(), steps);
    combo.getDisplayText(shown);
    EXPECT_EQ(u8(shown), "TABLE-ENTRY");
    // In an edit-blocked database the combo is disabled and writes nothing.
    manager.setEditBlocked(true);
    combo.bind(param.object(), nullptr);
    EXPECT_FALSE(combo.IsWindowEnabled());
    combo.SetCurSel(0);
    // The commit is called directly, because the guard against writing must hold in the combo
    // itself and not only through the disabled window.
    combo.commit();
    EXPECT_EQ(param.object()->getClassId(), 81);
    manager.setEditBlocked(false);
    combo.UnsubclassWindow();

    // The ECU-configuration coded type offers the first four kinds; a read-only bind disables.
    auto ct = param->getOrCreateDiagCodedType(0);
    COmxEcuConfigDiagCodedTypeTypeCombo coded;
    ASSERT_TRUE(coded.SubclassDlgItem(IDC_DROPLIST, &host));
    // The database is writable again, so here it is the read-only argument alone that disables the
    // combo.
    coded.bindTyped(ct.object(), nullptr, true);
    EXPECT_EQ(entries(coded).size(), 4u);
    EXPECT_FALSE(coded.IsWindowEnabled());
}

TEST_F(Bench, TerminationValueComboListsTheTextTableOfItsDop) {
    auto dop = dds->appendDataObjectProps();
    dop->setOdxId(u"ID.TT");
    auto cm = dop->getOrCreateCompuMethod();
    // The combo takes its entries from the scales of a text table, so both the category and the
    // texts must be in place before the bind.
    cm->setCategory(eOmxCompuCategory_Texttable);
    // Each pass appends one scale with one text, which gives the entries OFF at index 0 and ON at
    // index 1.
    for (const char16_t* vt : {u"OFF", u"ON"})
        cm->getOrCreateCompuInternalToPhys()->appendCompuScales()->getOrCreateCompuConst()->getOrCreateVt()->setContent(vt);
    auto ref = dds->appendDynamicEndmarkerFields()->getOrCreateDynEndDopRef();
    ref->setDataObjectPropRefTarget(dop.object());
    // Stored in lower case, while the table has ON, to check that the match with entry 1 ignores
    // case.
    ref->setTerminationValue(u"on");
    CTerminationValueCombo<OmxDynEndDopRef> combo;
    ASSERT_TRUE(combo.SubclassDlgItem(IDC_COMBO1, &host));
    combo.bindTyped(ref.get(), nullptr, false);
    EXPECT_EQ(entries(combo), (std::vector<std::string>{"OFF", "ON"}));
    EXPECT_EQ(combo.GetCurSel(), 1);   // case-insensitive
    // As with the semantic combos, the text is set from code and the notification sent by hand;
    // the write to the reference follows at once.
    combo.SetWindowText(u"OFF");
    host.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_COMBO1, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
    EXPECT_EQ(u8(ref->getTerminationValue()), "OFF");
    // Another DOP kind leaves the list empty.
    cm->setCategory(eOmxCompuCategory_Linear);
    // The list is rebuilt when the combo is bound. The scales are still there, but the category no
    // longer makes them a text table, so the two old entries have to go.
    combo.bindTyped(ref.get(), nullptr, false);
    EXPECT_EQ(combo.GetCount(), 0);
    manager.setEditBlocked(true);
    combo.bindTyped(ref.get(), nullptr, false);
    EXPECT_FALSE(combo.IsWindowEnabled());
    manager.setEditBlocked(false);
}
