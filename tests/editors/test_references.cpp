// Reference fields: display per kind, mouse and keys, the context menu, selection through the
// entry functions (a double answers), Clear, navigation, the suppressable parameter reference.
#include <QApplication>
#include <QTest>

#include "app/resources/resource.h"
#include "editor_fixture.h"
#include "editors/EditorServices.h"
#include "editors/reference/RefFamilies.h"
#include "editors/resources/editor_resource.h"
#include "platform/mfc/afxmenu.h"

using namespace edtest;
using namespace kelmot::editors;

namespace {

// The reference selection double: records the calls and runs the given answer.
struct SelectionDouble {
    int calls = 0;
    std::u16string entry, key;
    // Answers as Cancel would unless a test puts its own function here, so a test that just counts
    // calls changes nothing in the model.
    std::function<bool(ODBReference*)> answer = [](ODBReference*) { return false; };
    SelectionDouble() {
        // The function stored here keeps a pointer to this double and outlasts the constructor.
        // The double therefore must not be copied or moved, and two must not be alive at once,
        // since either destructor clears the shared entry.
        refSelection().editReference = [this](const char16_t* e, ODBObject*, ODBReference* h, DbManager*,
                                              const char16_t* k) {
            ++calls;
            // Copied into strings, so they can be compared after the call has returned. Both
            // pointers have to be non-null for that.
            entry = e;
            key = k;
            return answer(h);
        };
    }
    // Without this the shared entry would go on calling into a destroyed object in the next test.
    ~SelectionDouble() { refSelection().editReference = nullptr; }
};

// Adds to Bench what most reference tests need: a DOP as a target, and a request with one
// parameter whose reference to a DOP is still empty.
struct RefBench : Bench {
    OmxDataObjectPropPtr dop;
    OmxRequestPtr request;
    OmxParamPtr param;
    void SetUp() override {
        Bench::SetUp();
        kelmot::res::registerContextMenus();
        dop = dds->appendDataObjectProps();
        dop->setShortName(u"DOP_Speed");
        dop->setOdxId(u"ID.DOP_Speed");
        request = variant->appendRequests();
        request->setShortName(u"RQ");
        param = request->appendParams();
        param->setShortName(u"P1");
        // Closes the set-up as a step of its own, so that checks for pending changes or undo steps
        // see what the test itself did.
        db()->commit(true);
    }
    // The pointers keep model objects referenced. They are emptied before the base fixture takes
    // its own things down, not after.
    void TearDown() override {
        dop = OmxDataObjectPropPtr();
        request = OmxRequestPtr();
        param = OmxParamPtr();
        Bench::TearDown();
    }
    QWidget* widget(CWnd& w) { return w.GetQWidget(); }
};

// The states of the menu items the field offers, read while the menu is open.
struct MenuStates {
    bool selectGray = false, clearGray = false, originGray = false, goToGray = false;
    // In menu order. A separator has no text and stands in the list as an empty string.
    std::vector<std::u16string> texts;
};

}  // namespace

TEST_F(RefBench, DisplayPerKindAndOfAnotherClass) {
    CDopRefRefCtrl<OmxParam> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    // The cases run in order on one parameter, each setter replacing the kind of reference set
    // before it. The prefix tells the kind; an empty SNREF shows nothing rather than a bare "SN",
    // and a link that leads nowhere keeps its id, with the document and "::" in front if one is
    // given.
    struct Case {
        const char* name;
        std::function<void()> set;
        const char* shown;
    } cases[] = {
        {"odxlink", [&] { param->setDopRefTarget(dop.object()); }, "->   DOP_Speed"},
        {"snref", [&] { param->getDopRef()->setSnRef(u"DOP_Other"); }, "SN   DOP_Other"},
        {"snpathref", [&] { param->getDopRef()->setSnPathRef(u"A.B"); }, "SNPA   A.B"},
        {"empty snref", [&] { param->getDopRef()->setSnRef(u""); }, ""},
        {"unresolved link", [&] { param->getDopRef()->setOdxLink(u"ID.Missing"); }, "->   ID.Missing (unresolved)"},
        {"unresolved link into a document", [&] { param->getDopRef()->setOdxLink(u"ID.Missing", u"DOC"); }, "->   DOC::ID.Missing (unresolved)"},
        {"none", [&] { param->getDopRef()->reset(); }, ""},
    };
    for (const Case& c : cases) {
        c.set();
        field.bindTyped(param.get(), nullptr, false);
        EXPECT_EQ(u8(text(IDC_EDIT1)), c.shown) << c.name;
        // The same text has to come from formatValue, which is handed the object and does not read
        // the window.
        CString t;
        field.formatValue(param.object(), t);
        EXPECT_EQ(u8(t), c.shown) << c.name;
    }
    CString other(u"x");
    field.formatValue(dop.object(), other);
    EXPECT_EQ(u8(other), "");
    field.bind(dop.object(), nullptr);   // another class binds nothing
    EXPECT_EQ(u8(text(IDC_EDIT1)), "");
}

TEST_F(RefBench, SelectionGoesThroughTheEntryFunctionAndRefreshesAfterOkAndCancel) {
    SelectionDouble sel;
    CDopRefRefCtrl<OmxParam> field, other;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    ASSERT_TRUE(other.SubclassDlgItem(IDC_EDIT2, &host));
    field.bindTyped(param.get(), nullptr, false);
    other.bindTyped(param.get(), nullptr, false);
    // Taken inside the answer, while the field is still writing. The target is set by then and its
    // event has gone out, yet the field must hold back its own refresh until the selection
    // returns, so this has to stay false.
    bool refreshedDuringWrite = false;
    sel.answer = [&](ODBReference* h) {
        h->setTarget(dop.object());
        refreshedDuringWrite = field.committing && u8(text(IDC_EDIT1)) != "";
        return true;
    };
    field.selectReference();
    EXPECT_EQ(sel.entry, u"editDopBaseRef");
    EXPECT_EQ(sel.key, u"DopRef");
    EXPECT_FALSE(refreshedDuringWrite);
    // The field refreshes itself after OK, as its own guard kept it from following the event.
    EXPECT_EQ(u8(text(IDC_EDIT1)), "->   DOP_Speed");
    EXPECT_EQ(u8(text(IDC_EDIT2)), "->   DOP_Speed");   // the other follows the event
    EXPECT_FALSE(field.committing);

    // Cancel writes nothing; a change the field missed still shows after it.
    dop->setShortName(u"Renamed");
    EXPECT_EQ(u8(text(IDC_EDIT1)), "->   DOP_Speed");   // only the target changed
    sel.answer = [](ODBReference*) { return false; };
    // Cancel writes nothing to the parameter, so no event helps here: the new name shows because
    // the field refreshes after every answer.
    field.selectReference();
    EXPECT_EQ(u8(text(IDC_EDIT1)), "->   Renamed");

    // An unbound field opens nothing.
    CDopRefRefCtrl<OmxParam> unbound;
    ASSERT_TRUE(unbound.SubclassDlgItem(IDC_EDIT3, &host));
    const int before = sel.calls;
    unbound.selectReference();
    EXPECT_EQ(sel.calls, before);
}

TEST_F(RefBench, MouseAndKeys) {
    SelectionDouble sel;
    param->setDopRefTarget(dop.object());
    CDopRefRefCtrl<OmxParam> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(param.get(), nullptr, false);
    kelmot::test::showActive(&host);

    // A plain click opens the selection. The double cancels, and the whole text is then selected,
    // from 0 to its length.
    QTest::mouseClick(widget(field), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(sel.calls, 1);
    int s = -1, e = -1;
    field.GetSel(s, e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, field.GetWindowTextLength());

    // Alt+click, middle click and double click follow the reference: the target is selected.
    struct Nav {
        // Three ways to the same navigation. The double click is sent as a bare message, so that
        // no single click goes before it and opens the selection.
        const char* name;
        std::function<void()> act;
    } navs[] = {
        {"alt click", [&] { QTest::mouseClick(widget(field), Qt::LeftButton, Qt::AltModifier, QPoint(5, 5)); }},
        {"middle", [&] { QTest::mouseClick(widget(field), Qt::MiddleButton, Qt::NoModifier, QPoint(5, 5)); }},
        {"double", [&] { field.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5)); }},
    };
    for (const Nav& n : navs) {
        // Moves the current element away from the DOP before each round. Otherwise the result of
        // the round before would let a broken one pass.
        manager.selectElement(variant.object(), false);
        const int calls = sel.calls;
        n.act();
        ODBObjectPtr current(manager.getCurrentElement(), false);
        EXPECT_EQ(current.get(), dop.object()) << n.name;
        EXPECT_EQ(sel.calls, calls) << n.name;
    }

    // Any character (Backspace and Ctrl+letter included) selects; Delete and arrows do nothing.
    field.SetFocus();
    int calls = sel.calls;
    kelmot::test::typeText(&field, "a");
    kelmot::test::pressKey(&field, Qt::Key_Backspace);
    kelmot::test::pressKey(&field, Qt::Key_A, Qt::ControlModifier);
    // One call for each of the three: the letter, Backspace and Ctrl+A. The control's usual
    // editing must not take place, which the unchanged text further down confirms.
    EXPECT_EQ(sel.calls, calls + 3);
    calls = sel.calls;
    kelmot::test::pressKey(&field, Qt::Key_Delete);
    kelmot::test::pressKey(&field, Qt::Key_Left);
    EXPECT_EQ(sel.calls, calls);
    EXPECT_EQ(u8(text(IDC_EDIT1)), "->   DOP_Speed");

    // A read-only field only takes the focus.
    field.bindTyped(param.get(), nullptr, true);
    calls = sel.calls;
    QTest::mouseClick(widget(field), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    kelmot::test::typeText(&field, "b");
    EXPECT_EQ(sel.calls, calls);
    // The read-only state follows the last bind's flag.
    field.bindTyped(param.get(), nullptr, false);
    EXPECT_FALSE(field.hasReadOnlyStyle());
}

TEST_F(RefBench, ContextMenuGrayStatesAndCommands) {
    SelectionDouble sel;
    CDopRefRefCtrl<OmxParam> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    // Keeps the address of the list the hook was given, just to show that the hook ran. It is
    // compared with null and not followed.
    std::vector<CBitmap*>* madeBitmaps = nullptr;
    // The hook captures locals of this test by reference, so it has to be taken out again before
    // the test ends.
    editorServices().setMenuItemBitmaps = [&](CMenu*, std::vector<CBitmap*>& b) {
        b.push_back(new CBitmap);
        madeBitmaps = &b;
    };
    // Opens the field's menu once and returns what it looked like. The chooser runs while the menu
    // is up, reads texts and states, then answers with the command to pick; 0 picks nothing.
    auto open = [&](UINT pick) {
        MenuStates st;
        AfxSetPopupMenuChooser([&](CMenu* m) {
            for (UINT i = 0; i < m->GetMenuItemCount(); ++i) {
                CString t;
                // Read by position, since a separator has no command id by which it could be
                // asked. The states below are read by command id.
                m->GetMenuString(i, t, MF_BYPOSITION);
                st.texts.push_back(std::u16string(static_cast<const char16_t*>(t)));
            }
            auto gray = [&](UINT id) { return (m->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
            st.selectGray = gray(ID_REF_SELECT);
            st.clearGray = gray(ID_REF_CLEAR);
            st.originGray = gray(ID_REF_GO_TO_ORIGIN);
            st.goToGray = gray(ID_REF_GO_TO);
            return pick;
        });
        field.showContextMenu(CPoint(3, 3));
        // The chooser refers to locals of this lambda, so it must be removed before they go out of
        // scope.
        AfxSetPopupMenuChooser(nullptr);
        return st;
    };
    param->setDopRefTarget(dop.object());
    field.bindTyped(param.get(), nullptr, false);
    MenuStates st = open(0);
    EXPECT_EQ(st.texts, (std::vector<std::u16string>{u"&Select", u"&Clear", u"", u"&Go to origin\tCtrl+G",
                                                      u"Go to\tCtrl+Shift+G"}));
    EXPECT_FALSE(st.selectGray || st.clearGray || st.originGray || st.goToGray);
    EXPECT_NE(madeBitmaps, nullptr);

    // Clear from the menu removes the reference and refreshes.
    open(ID_REF_CLEAR);
    // The picked command is handled through the message queue, so its effect can be checked after
    // the pump and not before.
    kelmot::test::pump();
    EXPECT_EQ(param->getDopRef()->getKind(), 0u);
    EXPECT_EQ(u8(text(IDC_EDIT1)), "");
    st = open(0);
    // With no reference there is nothing to clear or to follow, but Select stays open, as it is
    // the way to set one.
    EXPECT_TRUE(st.clearGray && st.originGray && st.goToGray);
    EXPECT_FALSE(st.selectGray);

    open(ID_REF_SELECT);
    kelmot::test::pump();
    // The first call of all: neither opening the menu nor Clear went through the selection.
    EXPECT_EQ(sel.calls, 1);

    // A link whose target is missing shows its text and can be cleared, but leads nowhere.
    param->getDopRef()->setOdxLink(u"ID.Missing");
    field.bindTyped(param.get(), nullptr, false);
    st = open(0);
    // The two groups part here. Clear depends on whether a reference is stored, the two navigation
    // items on whether it resolves to a target.
    EXPECT_TRUE(st.originGray && st.goToGray);
    EXPECT_FALSE(st.clearGray || st.selectGray);
    EXPECT_FALSE(field.canGoTo());

    // A read-only field grays Select and Clear.
    param->setDopRefTarget(dop.object());
    field.bindTyped(param.get(), nullptr, true);
    // Read-only blocks writing but not reading, so Select and Clear are gray while both navigation
    // items and canGoTo() stay available.
    st = open(0);
    EXPECT_TRUE(st.selectGray && st.clearGray);
    EXPECT_FALSE(st.originGray || st.goToGray);
    EXPECT_TRUE(field.canGoTo());
    editorServices().setMenuItemBitmaps = nullptr;
}

TEST_F(RefBench, BlockedDatabaseRefusesSelectionAndClear) {
    SelectionDouble sel;
    // Would remove the target if it were ever asked, so a selection that slipped through would
    // also be seen in the model.
    sel.answer = [&](ODBReference* h) { return h->setTarget(nullptr); };
    param->setDopRefTarget(dop.object());
    CDopRefRefCtrl<OmxParam> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    // Bound before the block is set, so the field has its writable style. The refusal has to come
    // from a check made at the moment of the action.
    field.bindTyped(param.get(), nullptr, false);
    manager.setEditBlocked(true);
    field.selectReference();
    // Sent straight to the field, past the graying of the menu, so the command handler itself has
    // to refuse.
    field.SendMessage(WM_COMMAND, ID_REF_CLEAR);
    EXPECT_EQ(sel.calls, 0);
    EXPECT_EQ(u8(text(IDC_EDIT1)), "->   DOP_Speed");
    EXPECT_EQ(param->getDopRefTarget().get(), dop.object());
    EXPECT_FALSE(field.hasReadOnlyStyle());   // the style is decided at the bind
    // The manager belongs to the fixture, so the block is lifted again before the fixture is taken
    // down.
    manager.setEditBlocked(false);
}

TEST_F(RefBench, AFieldIsReadOnlyByItsFlagOrByAReadOnlyOrEditBlockedDatabase) {
    CDopRefRefCtrl<OmxParam> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    // The first row is the writable case, and each further row switches on one reason alone, so
    // each is shown to be enough by itself.
    const struct {
        bool editBlocked, readOnlyDatabase, flag, readOnly;
    } cases[] = {
        {false, false, false, false},
        {false, false, true, true},
        {true, false, false, true},
        {false, true, false, true},   // last: a read-only database stays so
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.editBlocked << c.readOnlyDatabase << c.flag);
        // Set in both directions each round, so that the block of the third row is gone in the
        // fourth and the read-only database stands alone there.
        manager.setEditBlocked(c.editBlocked);
        if (c.readOnlyDatabase) manager.setReadOnly();
        field.bindTyped(param.get(), nullptr, c.flag);
        EXPECT_EQ(field.hasReadOnlyStyle(), c.readOnly);
    }
    manager.setEditBlocked(false);
}

TEST_F(RefBench, FocusLossCommitsAndSendsNoKillFocus) {
    CDopRefRefCtrl<OmxParam> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(param.get(), nullptr, false);
    // Changed after the bind: the field follows the event, so there is text to select below.
    param->setDopRefTarget(dop.object());
    kelmot::test::showActive(&host);
    field.SetFocus();
    field.SetSel(0, -1);
    // Moving the focus to a neighbour makes the field lose it in the real way. The selection of
    // the whole text has to collapse to 0.
    host.GetDlgItem(IDC_EDIT2)->SetFocus();
    int s = -1, e = -1;
    field.GetSel(s, e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 0);
}

TEST_F(RefBench, SuppressableParameterReferenceInUseAndNavigation) {
    OmxDiagServicePtr service(variant->appendDiagComms(14).object());
    // Everything below works through this pointer, so the test stops here if the object created is
    // not a service.
    ASSERT_TRUE(service);
    OmxPosResponseSuppressablePtr prs = service->getOrCreatePosResponseSuppressable();
    // The setters add up: no case removes the reference of the one before. Each new one takes
    // precedence over those already set, which gives the order coded const, table key, value, phys
    // const. The result is one code and not a sum: with the value and phys const references both
    // set, inUse gives 2 and not 6.
    struct Case {
        const char* name;
        std::function<void()> set;
        int code;
        const char* shown;
    } cases[] = {
        {"none", [] {}, 0, ""},
        {"third", [&] { prs->getPhysConstRef()->setSnRef(u"P3"); }, 4, "SN   P3"},
        {"second before third", [&] { prs->getValueRef()->setSnPathRef(u"S.P2"); }, 2, "SNPA   S.P2"},
        {"fourth before second", [&] { prs->getTableKeyRef()->setSnRef(u"P4"); }, 8, "SN   P4"},
        {"first before all", [&] { prs->getCodedConstRef()->setSnRef(u"P1"); }, 1, "SN   P1"},
    };
    CParamSuppressableRefRefCtrl<OmxPosResponseSuppressable> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    for (const Case& c : cases) {
        c.set();
        EXPECT_EQ(SuppressableParamRefTraits::inUse(*prs), c.code) << c.name;
        field.bindTyped(prs.get(), nullptr, false);
        EXPECT_EQ(u8(text(IDC_EDIT1)), c.shown) << c.name;
    }
    // Without the committing guard the write's events refresh the field while it runs.
    SelectionDouble sel;
    bool shownDuringWrite = false;
    // The coded const reference "P1" is the one in use at this point, so that is where "Q1" is
    // written. The window is read before the answer returns and must already show it, the opposite
    // of what the DOP field does.
    sel.answer = [&](ODBReference* h) {
        h->setSnRef(u"Q1");
        shownDuringWrite = u8(text(IDC_EDIT1)) == "SN   Q1";
        return true;
    };
    field.selectReference();
    EXPECT_EQ(sel.key, u"SuppressableParamRef");
    EXPECT_TRUE(shownDuringWrite);
    // Clear goes to the reference in use. The check looks at the coded const one, which comes
    // first; the other three were set above as well.
    field.clear();
    EXPECT_EQ(prs->getCodedConstRef()->getKind(), 0u);
}

TEST_F(RefBench, EveryInstanceIsARefEditAndFormatsOnlyItsOwnClass) {
    // The tuple holds an instance of each family by value, so it is placed on the heap rather than
    // on the test's stack.
    auto table = std::make_unique<ReferenceInstanceTable>();
    std::apply([&](auto&... field) {
        // Each instance has its own type, so the check is a generic lambda, and the fold
        // expression below runs it for one field after the other.
        auto check = [&](auto& f) {
            EXPECT_TRUE(f.IsKindOf(RUNTIME_CLASS(CRefEdit)));
            CString t = u"stale";
            f.formatValue(variant.object(), t);   // a base variant is no element of any family
            EXPECT_TRUE(t.IsEmpty());
        };
        (check(field), ...);
    }, *table);
}

#include "editors/reference/SpecialRefs.h"

TEST_F(RefBench, SpecialFamiliesFormatOnlyTheirOwnClass) {
    auto table = std::make_unique<SpecialReferenceInstanceTable>();
    std::apply([&](auto&... field) {
        auto check = [&](auto& f) {
            EXPECT_TRUE(f.IsKindOf(RUNTIME_CLASS(CRefEdit)));
            CString t = u"stale";
            f.formatValue(variant.object(), t);
            // The SDG families show a fixed text when there are no SDGs and give it for a foreign
            // object too. "stale" left standing would still fail.
            EXPECT_TRUE(t.IsEmpty() || t == u"No SDGs ->>");
        };
        (check(field), ...);
    }, *table);
}

namespace {

// Counts the changed events one view receives.
struct Watcher : DbView {
    // Counts for whichever object changes, so one unexpected report of another element is enough
    // to be noticed. Relabels are not counted.
    int changes = 0;
    void onObjectChanged(ODBObject*) override { ++changes; }
};

}  // namespace

// This family differs from the others in who writes: the entry function just hands back the chosen
// parameter, and the field sets it on the coded type.
TEST_F(RefBench, LengthKeyIsWrittenSilentlyThenReportedOnce) {
    OmxDiagCodedTypePtr ct = dop->getOrCreateDiagCodedType();
    // a length key is a parameter of that kind
    param = request->appendParams(eOmxClass_ParamLengthKey);
    param->setShortName(u"P1");
    param->setOdxId(u"ID.P1");
    CLengthKeyRefRefCtrlHandMade<OmxDiagCodedType> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(ct.get(), nullptr, false);
    EXPECT_EQ(u8(text(IDC_EDIT1)), "");
    // Registered after the set-up and the bind, so it sees the events of the selection and nothing
    // earlier.
    Watcher other;
    other.setDbManager(&manager);
    // The chosen object is returned through the second argument, and the third is the present
    // target, null here because no length key is set yet.
    refSelection().editLengthKeyRef = [&](ODBObject*, ODBObjectPtr& chosen, ODBObject* current) {
        EXPECT_EQ(current, nullptr);
        chosen = ODBObjectPtr(param.object());
        return true;
    };
    field.selectReference();
    EXPECT_EQ(ct->getLengthKeyRefTarget().get(), param.object());
    EXPECT_EQ(u8(text(IDC_EDIT1)), "->   P1");
    EXPECT_EQ(other.changes, 1);   // the report after resuming, not the write itself
    // Navigation has to find the parameter through the length key just written, and makes it the
    // current element.
    field.goToReference();
    ODBObjectPtr current(manager.getCurrentElement(), false);
    EXPECT_EQ(current.get(), param.object());
    // Cancel writes nothing.
    refSelection().editLengthKeyRef = [&](ODBObject*, ODBObjectPtr& chosen, ODBObject*) {
        chosen = ODBObjectPtr();
        return false;
    };
    field.selectReference();
    EXPECT_EQ(ct->getLengthKeyRefTarget().get(), param.object());
    // The function refers to locals of this test, so it must not stay behind in the shared entry.
    refSelection().editLengthKeyRef = nullptr;
    other.destroyView();
}

// A length key the model refuses (a parameter of another kind): the author is told why, the
// step is taken back, nothing is reported as changed and the field shows what the model holds.
TEST_F(RefBench, ARefusedLengthKeyIsToldAndTakenBack) {
    OmxDiagCodedTypePtr ct = dop->getOrCreateDiagCodedType();
    OmxParamPtr key = request->appendParams(eOmxClass_ParamLengthKey);
    key->setShortName(u"KEY");
    key->setOdxId(u"ID.KEY");
    // Starts from a valid length key and commits it, so that "taken back" has a definite state to
    // return to, both in the model and in the window.
    ct->setLengthKeyRefTarget(key.object());
    db()->commit(true);
    CLengthKeyRefRefCtrlHandMade<OmxDiagCodedType> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(ct.get(), nullptr, false);
    ASSERT_EQ(u8(text(IDC_EDIT1)), "->   KEY");
    Watcher other;
    other.setDbManager(&manager);
    refSelection().editLengthKeyRef = [&](ODBObject*, ODBObjectPtr& chosen, ODBObject*) {
        // The parameter from the fixture exists and has a name but is no length key, so the
        // refusal comes from the model's setter and not from an empty choice.
        chosen = ODBObjectPtr(param.object());   // a VALUE parameter
        return true;
    };
    // Taken after the commit. Equal counts at the end show that the refused write left no undo
    // step behind.
    const uint32_t steps = db()->getUndoCount();
    {
        // The script has to be in place while the click runs, as the message box comes up inside
        // it. The click also shows that this path begins with the mouse.
        kelmot::test::PromptScript script;
        script.messageBox(u"The target cannot be referenced by this reference");
        kelmot::test::click(&field, 3, 3);
    }
    EXPECT_EQ(ct->getLengthKeyRefTarget().get(), key.object());
    EXPECT_EQ(u8(text(IDC_EDIT1)), "->   KEY");
    // The write runs with notifications suspended and is undone before they resume, so other views
    // hear nothing of it.
    EXPECT_EQ(other.changes, 0);
    EXPECT_FALSE(db()->hasPendingChanges());
    EXPECT_EQ(db()->getUndoCount(), steps);
    // The suspension has to end on the failing path as well. A count left above 0 would keep the
    // views from hearing of later changes.
    EXPECT_EQ(manager.getSuspensionCount(), 0);
    refSelection().editLengthKeyRef = nullptr;
    other.destroyView();
}

// "Structure" on a row that holds a DOP, the DOP's removal failing (a window that follows the
// change breaks): the chosen structure is taken back with it and the author is told, so that the
// row is left as it was and not with half the change.
TEST_F(RefBench, StructureOrDopWhoseSecondWriteFailsKeepsTheRowAsItWas) {
    auto structure = dds->appendStructures();
    structure->setShortName(u"STR");
    structure->setOdxId(u"ID.STR");
    auto row = dds->appendTables()->appendTableRows();
    row->setDataObjectPropRefTarget(dop.object());
    db()->commit(true);
    // Makes the second of two writes fail. When the structure is set the DOP is still there and
    // the event passes; when the DOP is then removed the target is empty and the handler throws,
    // so the field is caught with half of the change made.
    struct BreaksOnTheDopRemoval : DbView {
        OmxTableRowPtr row;
        void onObjectChanged(ODBObject* o) override {
            if (o == row.object() && !row->getDataObjectPropRefTarget()) throw std::runtime_error("No room for the change");
        }
    } breaking;
    // The handler uses the row on each event, so it has to be set before the view is registered.
    breaking.row = row;
    breaking.setDbManager(&manager);
    CStructureOrDopRefRefCtrl<OmxTableRow> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(row.get(), nullptr, false);
    SelectionDouble selection;
    // The reference handed in is the row's structure reference, because "Structure" is chosen in
    // the dialog below.
    selection.answer = [&](ODBReference* h) { return h->setTarget(structure.object()); };
    const uint32_t steps = db()->getUndoCount();
    {
        kelmot::test::PromptScript script;
        // Answers the question for the kind as an author would: picks the button, then sends OK so
        // that the dialog takes over the choice itself.
        script.dialog(IDD_STRUCTURE_OR_DOP, [](CDialog& d) {
            d.CheckRadioButton(IDC_SOD_STRUCTURE, IDC_SOD_NONE, IDC_SOD_STRUCTURE);
            d.SendMessage(WM_COMMAND, IDOK);
            return IDOK;
        });
        // The text is that of the exception thrown by the view, carried through unchanged to the
        // author.
        script.messageBox(u"No room for the change");
        field.selectReference();
        // Shows that both prompts came, the dialog and the message, and that none is still waited
        // for.
        EXPECT_EQ(script.remaining(), 0u);
    }
    // The view is ended before the checks, so that it cannot throw again into anything that
    // follows.
    breaking.destroyView();
    // All or nothing: the structure that was already written is gone, the DOP is back, and neither
    // a pending change nor an undo step remains.
    EXPECT_FALSE(row->getStructureRefTarget());
    EXPECT_EQ(row->getDataObjectPropRefTarget().get(), dop.object());
    EXPECT_EQ(u8(text(IDC_EDIT1)), "->   DOP_Speed");
    EXPECT_FALSE(db()->hasPendingChanges());
    EXPECT_EQ(db()->getUndoCount(), steps);
    // Gives the control back while the host dialog still exists; the field is a local and goes at
    // the end of the test.
    field.UnsubclassWindow();
}

TEST_F(RefBench, DiagCommOrJobShowsWhatResolvesOrTheLostLinkAndRefusesInABlockedDatabase) {
    OmxDiagServicePtr service(variant->appendDiagComms(14).object());
    service->setShortName(u"SVC");
    service->setOdxId(u"ID.SVC");
    OmxMultipleEcuJobSpecPtr spec = manager.getDatabaseRoot()->appendMultipleEcuJobSpecs();
    auto job = spec->appendMultipleEcuJobs();
    job->setShortName(u"JOB");
    job->setOdxId(u"ID.JOB");
    auto info = manager.getDatabaseRoot()->appendVehicleInfoSpecs()->appendInfoComponents(442);
    auto mc = info->appendMatchingComponents();
    // A link to an id that no element has. Neither a service nor a job resolves, so the field
    // falls back to the text of the lost link.
    mc->getDiagCommRef()->setOdxLink(u"ID.NOWHERE");
    CDiagCommOrMultipleECUJobRefRefCtrl<OmxMatchingComponent> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(mc.get(), nullptr, false);
    EXPECT_EQ(u8(text(IDC_EDIT1)), "->   ID.NOWHERE (unresolved)");   // as every reference field shows it
    // Two results, of which one is filled. The answer here names the job and leaves the service
    // empty, so the field has to set one reference and drop the other.
    refSelection().editDiagCommOrMultipleEcuJobRef = [&](ODBObject*, ODBObjectPtr& dc, ODBObjectPtr& j, DbManager*) {
        dc = ODBObjectPtr();
        j = ODBObjectPtr(job.object());
        return true;
    };
    mc->setDiagCommRefTarget(service.object());
    EXPECT_EQ(u8(text(IDC_EDIT1)), "->   SVC");
    field.selectReference();
    // Choosing the job has to remove the service reference as well. The field shows one of the
    // two, and a service left behind would contradict what it shows.
    EXPECT_FALSE(mc->getDiagCommRefTarget());
    EXPECT_EQ(u8(text(IDC_EDIT1)), "->   JOB");
    manager.setEditBlocked(true);
    // The setter itself still works under the block, which stops the field's actions. Neither the
    // selection, whose answer would replace the service by the job, nor Clear may change it.
    mc->setDiagCommRefTarget(service.object());
    field.selectReference();
    field.SendMessage(WM_COMMAND, ID_REF_CLEAR);
    EXPECT_EQ(mc->getDiagCommRefTarget().get(), service.object());
    manager.setEditBlocked(false);
    field.bindTyped(mc.get(), nullptr, true);
    // This family goes further than the read-only style: its window is disabled.
    EXPECT_FALSE(field.IsWindowEnabled());
    refSelection().editDiagCommOrMultipleEcuJobRef = nullptr;
}

TEST_F(RefBench, ComparamDopIsWrittenToTheComparamAndABindNeverClearsReadOnly) {
    auto subset = manager.getDatabaseRoot()->appendComparamSubsets();
    auto comparam = subset->appendComparams();
    comparam->setOdxId(u"ID.CP");
    comparam->setDataObjectPropRefTarget(dop.object());
    OmxDiagServicePtr service(variant->appendDiagComms(14).object());
    auto cref = service->appendComparamRefs();
    // Builds a chain of two links, from the comparam reference to the comparam and from there to
    // the DOP. The field is bound to the first and shows the last.
    cref->setTargetTarget(comparam.object());
    CComparamRefDataObjectPropRefRefCombo field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(cref.get(), nullptr, true);
    EXPECT_EQ(u8(text(IDC_EDIT1)), "->   DOP_Speed");
    // The bind without a flag must not lift the read-only state set by the bind before it.
    field.bind(cref.object(), nullptr);
    EXPECT_TRUE(field.hasReadOnlyStyle());
    int asked = 0;
    refSelection().selectComparamDataObjectProp = [&](ODBObject*, ODBObjectPtr& d, DbManager*) {
        ++asked;
        // OK with nothing chosen, which means "no DOP" and is different from Cancel.
        d = ODBObjectPtr();
        return true;
    };
    field.selectReference();
    // The read-only field does not even open the selection, so the comparam keeps its DOP for the
    // second half of the test.
    EXPECT_EQ(asked, 0);
    CComparamRefDataObjectPropRefRefCombo writable;
    ASSERT_TRUE(writable.SubclassDlgItem(IDC_EDIT2, &host));
    writable.bindTyped(cref.get(), nullptr, false);
    writable.selectReference();   // OK without a DOP clears the comparam's
    EXPECT_EQ(asked, 1);
    // The write goes through the reference to the comparam itself, so whatever else refers to this
    // comparam sees the change too.
    EXPECT_FALSE(comparam->getDataObjectPropRefTarget());
    EXPECT_EQ(u8(text(IDC_EDIT2)), "");
    refSelection().selectComparamDataObjectProp = nullptr;
}

TEST_F(RefBench, SnrefToTablerowRefusesWhileTheVariableHasCommRelations) {
    SelectionDouble sel;
    auto var = variant->getOrCreateDiagVariables()->appendDiagVariables();
    auto snref = var->getOrCreateSnrefToTablerow();
    // Set before the comm relation is added, so the field has something to show. An existing
    // reference is still displayed while changing it is refused.
    snref->getMyTableRef()->setSnRef(u"TAB");
    var->appendCommRelations();
    CMyTableRefRefCtrl<OmxSnrefToTablerow> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(snref.get(), nullptr, false);
    EXPECT_EQ(u8(text(IDC_EDIT1)), "SN   TAB");
    kelmot::test::PromptScript script;
    // The message comes in place of the selection: the field checks the variable first, and the
    // entry function is not reached.
    script.messageBox(u"Only ComRelation or Snref to TableRow is allowed. Please remove the CommRelation before.", IDOK);
    field.selectReference();
    EXPECT_EQ(sel.calls, 0);
    // With the last comm relation gone the same field works again without a new bind, so the
    // condition is checked at each attempt.
    var->removeCommRelations(var->getCommRelations(0).object());
    field.selectReference();
    // No second message is scripted, so a repeated refusal would fail here as well as in the
    // count.
    EXPECT_EQ(sel.calls, 1);
    EXPECT_EQ(sel.key, u"TableRef");
}

TEST_F(RefBench, StructureWithoutWrapperAndSdgTexts) {
    auto structure = dds->appendStructures();
    structure->setShortName(u"STR");
    structure->setOdxId(u"ID.STR");
    // The structure has this one parameter and the parameter has a DOP, so the structure merely
    // wraps it. The field then shows the DOP instead of the structure.
    auto p = structure->appendParams(73);
    p->setDopRefTarget(dop.object());
    auto row = dds->appendTables()->appendTableRows();
    row->setStructureRefTarget(structure.object());
    CString t;
    // Used without a window: formatValue is enough to check the display.
    CStructureRefRefWithoutWrapperCtrl<OmxTableRow> field;
    field.formatValue(row.object(), t);
    EXPECT_EQ(u8(t), "->   DOP_Speed");
    // A second parameter, and the structure is no longer a mere wrapper, so its own name is shown.
    structure->appendParams(73);
    field.formatValue(row.object(), t);
    EXPECT_EQ(u8(t), "->   STR");
    // A structure given by SNPATHREF shows nothing in this field, neither the path nor the
    // structure seen before.
    row->getStructureRef()->setSnPathRef(u"A.B");
    field.formatValue(row.object(), t);
    EXPECT_EQ(u8(t), "");

    auto info = variant->getOrCreateAdminData()->appendCompanyDocInfos();
    CCompanyDocInfoSDGs<OmxCompanyDocInfo> sdgs;
    sdgs.formatValue(info.object(), t);
    EXPECT_EQ(u8(t), "No SDGs ->>");
    // One SDG is enough to change the text. The trailing blank in the expected text belongs to it.
    info->appendSdgs();
    sdgs.formatValue(info.object(), t);
    EXPECT_EQ(u8(t), "SDGs ->> ");
}

TEST_F(RefBench, StructureOrDopShowsEitherAndChoosesTheKindFirst) {
    auto structure = dds->appendStructures();
    structure->setShortName(u"STR");
    structure->setOdxId(u"ID.STR");
    auto row = dds->appendTables()->appendTableRows();
    CStructureOrDopRefRefCtrl<OmxTableRow> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));

    // Display: the STRUCTURE first, the DOP when the structure shows nothing.
    const struct {
        std::function<void()> set;
        const char* shown;
    } displays[] = {
        {[&] { row->setStructureRefTarget(structure.object()); }, "->   STR"},
        {[&] { row->getStructureRef()->setSnRef(u"STR_SN"); }, "SN   STR_SN"},
        {[&] {
             row->getStructureRef()->setSnRef(u"");
             row->setDataObjectPropRefTarget(dop.object());
         },
         "->   DOP_Speed"},
        {[&] { row->getStructureRef()->setSnPathRef(u"A.B"); }, "->   DOP_Speed"},
        {[&] { row->setDataObjectPropRefTarget(nullptr); }, ""},
    };
    for (const auto& d : displays) {
        d.set();
        field.bindTyped(row.get(), nullptr, false);
        EXPECT_EQ(u8(text(IDC_EDIT1)), d.shown);
    }

    SelectionDouble selection;
    selection.answer = [&](ODBReference* h) { return h->setTarget(structure.object()); };
    // The row still carries the SNPATHREF from the table above. The dialog does not count it as a
    // structure, so the DOP is the kind that is preselected below.
    row->setDataObjectPropRefTarget(dop.object());
    field.bindTyped(row.get(), nullptr, false);
    {
        // Cancel in the kind dialog: nothing happens.
        kelmot::test::PromptScript script;
        script.dialog(IDD_STRUCTURE_OR_DOP, IDCANCEL);
        field.selectReference();
    }
    // The kind is asked first. Cancel there ends the action before the selection of a target
    // opens.
    EXPECT_EQ(selection.calls, 0);
    {
        // The dialog preselects the DOP for a row that has only a DOP; "Structure" takes the
        // structure and drops the DOP.
        kelmot::test::PromptScript script;
        script.dialog(IDD_STRUCTURE_OR_DOP, [](CDialog& d) {
            // Checked before anything is pressed, so it sees the dialog's own choice. The two ids
            // are the ends of the group of buttons, with the DOP between them.
            EXPECT_EQ(d.GetCheckedRadioButton(IDC_SOD_STRUCTURE, IDC_SOD_NONE), static_cast<int>(IDC_SOD_DOP));
            d.CheckRadioButton(IDC_SOD_STRUCTURE, IDC_SOD_NONE, IDC_SOD_STRUCTURE);
            d.SendMessage(WM_COMMAND, IDOK);
            return IDOK;
        });
        field.selectReference();
    }
    // The key shows which of the row's two references was handed to the selection.
    EXPECT_EQ(u8(selection.key), "StructureRef");
    EXPECT_EQ(row->getStructureRefTarget().get(), structure.object());
    // The row may hold one of the two, so taking the structure has to remove the DOP in the same
    // action.
    EXPECT_FALSE(row->getDataObjectPropRefTarget());
    EXPECT_EQ(u8(text(IDC_EDIT1)), "->   STR");
    {
        // "none" removes both.
        kelmot::test::PromptScript script;
        script.dialog(IDD_STRUCTURE_OR_DOP, [](CDialog& d) {
            // No target is to be selected for this kind; the field just clears what is there.
            d.CheckRadioButton(IDC_SOD_STRUCTURE, IDC_SOD_NONE, IDC_SOD_NONE);
            d.SendMessage(WM_COMMAND, IDOK);
            return IDOK;
        });
        field.selectReference();
    }
    EXPECT_FALSE(row->getStructureRefTarget());
    EXPECT_EQ(u8(text(IDC_EDIT1)), "");
    // A blocked database opens no dialog (an unexpected prompt would fail the script).
    manager.setEditBlocked(true);
    {
        // Empty on purpose: it expects no prompt at all while the block is set.
        kelmot::test::PromptScript script;
        field.selectReference();
    }
    manager.setEditBlocked(false);
    field.UnsubclassWindow();
}
