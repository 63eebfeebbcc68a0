// The binding protocol and the text-field base: write-through, guards, creator, read-only,
// focus loss and the two text functions.
#include <stdexcept>

#include "editor_fixture.h"
#include "editors/text/NameFamilies.h"

using namespace edtest;

namespace {

// Counts the change events of one object.
struct ChangeCounter : DbView {
    // The test sets this before it registers the counter. Objects are told apart by id and not by
    // pointer, so events of the other elements of the database go by uncounted.
    uint32_t id = 0;
    int changes = 0;
    void onObjectChanged(ODBObject* o) override {
        if (o && o->getId() == id) ++changes;
    }
    // A relabel counts like a change. A write reported through both calls would therefore give 2,
    // so the expected count of 1 covers both ways of reporting.
    void onObjectRelabelled(ODBObject* o) override { onObjectChanged(o); }
};

// Accessor pair in the form CStringEditT takes as its second argument. Reading works, so a bound
// field can show the model, while writing throws before it touches the object.
struct ThrowingShortName {
    template <class T> static MString get(const T& e) { return e.getShortName(); }
    template <class T, class V> static void set(T&, V) { throw std::runtime_error("refused"); }
};

}  // namespace

// Two fields share one element. The first is typed into, the second shows whether the write
// reaches other views through the database's events, without any direct link between the fields.
TEST_F(Bench, KeystrokeWritesTheWholeTextOnceAndOtherFieldsFollow) {
    CShortNameStringEdit<OmxNamedObject> first, second;
    ASSERT_TRUE(first.SubclassDlgItem(IDC_EDIT1, &host));
    ASSERT_TRUE(second.SubclassDlgItem(IDC_EDIT2, &host));
    // Binding shows the element's text in the control at once, so the control has to be subclassed
    // before it.
    first.bindTyped(reinterpret_cast<OmxNamedObject*>(variant.object()), nullptr, false);
    second.bindTyped(reinterpret_cast<OmxNamedObject*>(variant.object()), nullptr, false);
    EXPECT_EQ(u8(text(IDC_EDIT1)), "BV");
    // The counter is registered after both binds and just before the typing, so what it counts
    // comes from the keystroke.
    ChangeCounter counter;
    counter.id = variant.object()->getId();
    counter.setDbManager(&manager);

    // A window has to be shown and active before SetFocus can give a control the keyboard focus,
    // which the typed key needs.
    kelmot::test::showActive(&host);
    first.SetFocus();
    // Puts the caret behind the two characters of "BV", so that "x" is appended: the text becomes
    // "BVx" and the caret has to stand at 3 afterwards.
    first.SetSel(2, 2);
    kelmot::test::typeText(&first, "x");
    EXPECT_EQ(u8(variant->getShortName()), "BVx");
    // One key, one event. The second field refreshes on that event, and if its refresh wrote the
    // text back, the count would be higher.
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(u8(text(IDC_EDIT2)), "BVx");
    // Starts at -1, a value no caret has, so that a GetSel that filled in nothing would be
    // noticed.
    int start = -1, end = -1;
    first.GetSel(start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 3);
    // Both guards have to be down again once the keystroke is handled, or they would still be set
    // when the next one arrives.
    EXPECT_FALSE(first.committing);
    EXPECT_FALSE(first.refreshing);

    // Blanks are kept, the empty text is passed as empty.
    first.SetWindowText(u"  a b ");
    EXPECT_EQ(u8(variant->getShortName()), "  a b ");
    first.SetWindowText(u"");
    EXPECT_EQ(u8(variant->getShortName()), "");
    EXPECT_EQ(u8(text(IDC_EDIT2)), "");
    // The counter is a local while the manager belongs to the fixture and outlives it, so the view
    // is ended here, before it goes out of scope.
    counter.destroyView();
}

TEST_F(Bench, RefreshWithAnUnchangedTextKeepsCaretAndRelabelRefreshes) {
    CShortNameStringEdit<OmxNamedObject> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(reinterpret_cast<OmxNamedObject*>(variant.object()), nullptr, false);
    // A selection of one character, not at the start. Setting an edit control's text anew puts the
    // caret at 0, so 1 and 2 survive the refresh only if the equal text is not set again.
    field.SetSel(1, 2);
    field.refresh();
    int s = 0, e = 0;
    field.GetSel(s, e);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(e, 2);
    // Written straight to the model and without a refresh() call, so the new text can reach the
    // field only through the notification.
    variant->setShortName(u"Renamed");
    EXPECT_EQ(u8(text(IDC_EDIT1)), "Renamed");
}

TEST_F(Bench, UnboundFieldAsksTheCreatorOnTheFirstKeystrokeOnly) {
    CContentStringEdit<OmxText> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    CountingCreator creator;
    // The long name comes into being when the creator runs and not before, which is why
    // hasLongName() below proves that the first keystroke asked for it.
    creator.make = [&] { return ODBObjectPtr(variant->getOrCreateLongName().object()); };
    field.bindTyped(nullptr, &creator, false);
    // "L" finds no object, asks the creator and binds what it gives. "Lo" then goes to the object
    // already bound, so the creator's count stays at 1 and the content ends as "Lo".
    field.SetWindowText(u"L");
    field.SetWindowText(u"Lo");
    EXPECT_EQ(creator.asked, 1);
    ASSERT_TRUE(variant->hasLongName());
    EXPECT_EQ(u8(variant->getLongName()->getContent()), "Lo");

    // Without a creator nothing is stored and the text goes at the next refresh.
    CContentStringEdit<OmxText> orphan;
    ASSERT_TRUE(orphan.SubclassDlgItem(IDC_EDIT2, &host));
    orphan.bindTyped(nullptr, nullptr, false);
    // With no object and no creator there is nowhere to write. The control keeps the typed text
    // for the moment, and refresh() then replaces it by the text of no object, which is empty.
    orphan.SetWindowText(u"lost");
    EXPECT_EQ(u8(text(IDC_EDIT2)), "lost");
    orphan.refresh();
    EXPECT_EQ(u8(text(IDC_EDIT2)), "");
    // A creator that gives an object of another class binds nothing.
    CountingCreator wrong;
    // The variant is no OmxText, so the field must not take it as its object although the creator
    // did answer.
    wrong.make = [&] { return ODBObjectPtr(variant.object()); };
    orphan.bindTyped(nullptr, &wrong, false);
    orphan.SetWindowText(u"x");
    EXPECT_EQ(orphan.boundObject, nullptr);
}

// Three independent reasons for read-only, one in each round. Afterwards a bind with the flag off
// must not make the field writable again, unlike the reference fields, where the state follows the
// last bind.
TEST_F(Bench, ReadOnlyFromEachSourceIsNotUndoneByALaterBind) {
    enum Source { Flag, ReadOnlyDb, EditBlocked };
    for (Source source : {Flag, ReadOnlyDb, EditBlocked}) {
        SCOPED_TRACE(source);
        // Each round has its own page and field, because the read-only style of a text field stays
        // once set and would hide whether the next source works.
        CHostDialog page;
        ASSERT_TRUE(page.Create(IDD_HOST, nullptr));
        // A second manager takes the read-only state, since that state cannot be taken back and
        // the fixture's manager is needed writable in the other rounds.
        DbManager other(nullptr);
        if (source == ReadOnlyDb) {
            other.setReadOnly();
            page.setDbManager(&other);
        } else {
            page.setDbManager(&manager);
            // In the Flag round this passes false, so that the flag is the one reason left for the
            // style.
            manager.setEditBlocked(source == EditBlocked);
        }
        CShortNameStringEdit<OmxNamedObject> field;
        ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &page));
        field.bindTyped(reinterpret_cast<OmxNamedObject*>(variant.object()), nullptr, source == Flag);
        EXPECT_TRUE(field.GetStyle() & ES_READONLY);
        // In the Flag and EditBlocked rounds no reason for read-only is left at the second bind,
        // yet the style has to stay.
        manager.setEditBlocked(false);
        field.bindTyped(reinterpret_cast<OmxNamedObject*>(variant.object()), nullptr, false);
        EXPECT_TRUE(field.GetStyle() & ES_READONLY);
        // The window is destroyed while the field and the second manager still exist. Both are
        // declared after the page and would otherwise be gone before it.
        page.DestroyWindow();
    }
}

TEST_F(Bench, LeavingAFieldCommitsTheDatabaseOnce) {
    CShortNameStringEdit<OmxNamedObject> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(reinterpret_cast<OmxNamedObject*>(variant.object()), nullptr, false);
    field.SetWindowText(u"Typed");
    // Typing writes to the model but leaves the commit open. The commit comes when the field loses
    // the focus, so that a series of keystrokes becomes one step.
    EXPECT_TRUE(db()->hasPendingChanges());
    // Selects the last two characters of "Typed". Leaving the field has to drop this selection and
    // put the caret at 0.
    field.SetSel(3, 5);
    leave(field);
    EXPECT_FALSE(db()->hasPendingChanges());
    int s = -1, e = -1;
    field.GetSel(s, e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 0);

    // A field of a page without a DbManager commits nothing and does not fail.
    CHostDialog loose;
    // The page is never given a DbManager, so the field finds none to commit with.
    ASSERT_TRUE(loose.Create(IDD_HOST, nullptr));
    CShortNameStringEdit<OmxNamedObject> free;
    ASSERT_TRUE(free.SubclassDlgItem(IDC_EDIT1, &loose));
    free.bindTyped(reinterpret_cast<OmxNamedObject*>(variant.object()), nullptr, false);
    EXPECT_EQ(free.getDbManager(), nullptr);
    free.SetWindowText(u"Free");
    // Sends by hand what an edit control tells its parent on losing the focus: its id in the low
    // word, the notification code in the high word and its window handle as the second parameter.
    loose.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EDIT1, EN_KILLFOCUS), reinterpret_cast<LPARAM>(free.GetSafeHwnd()));
    // The first half of the test left nothing pending, so what is pending here is the text "Free":
    // written to the model, but not committed.
    EXPECT_TRUE(db()->hasPendingChanges());
    loose.DestroyWindow();
}

TEST_F(Bench, ASetterThatThrowsLeavesTheFieldShowingTheModel) {
    CStringEditT<OmxNamedObject, ThrowingShortName> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(reinterpret_cast<OmxNamedObject*>(variant.object()), nullptr, false);
    // The setter throws inside the handling of this text change. The field has to catch it, drop
    // both guards on that path too and replace "Nope" by the model's "BV".
    field.SetWindowText(u"Nope");
    EXPECT_FALSE(field.committing);
    EXPECT_FALSE(field.refreshing);
    EXPECT_EQ(u8(variant->getShortName()), "BV");
    EXPECT_EQ(u8(text(IDC_EDIT1)), "BV");
}

TEST_F(Bench, FormatValueOfForeignAndNullObjects) {
    // Neither subclassed nor bound: formatValue works on the object it is handed and needs no
    // window.
    CContentStringEdit<OmxText> field;
    // Filled beforehand so that a formatter that returns without touching the text is caught. Null
    // and an object of another class both have to empty it.
    CString t = u"stale";
    field.formatValue(nullptr, t);
    EXPECT_TRUE(t.IsEmpty());
    t = u"stale";
    field.formatValue(variant.object(), t);
    EXPECT_TRUE(t.IsEmpty());
    auto ln = variant->getOrCreateLongName();
    ln->setContent(u"Long");
    field.formatValue(ln.object(), t);
    EXPECT_EQ(u8(t), "Long");
}

TEST(TextFunctions, FormatDoubleShort) {
    // The expected texts are those printf gives for %g: no trailing zeros, and an exponent of at
    // least two digits once the number is too large or too small. So 100 stays "100", 0.000001
    // becomes "1e-06" and 1e20 becomes "1e+20".
    const struct { double v; const char* text; } cases[] = {
        {0.5, "0.5"}, {100, "100"}, {1e20, "1e+20"}, {0.1, "0.1"}, {3, "3"}, {2.5, "2.5"}, {0.000001, "1e-06"},
        {-1.25, "-1.25"}, {HUGE_VAL, "inf"},
    };
    for (const auto& k : cases) {
        CString t;
        formatDoubleShort(t, k.v);
        EXPECT_EQ(u8(t), k.text) << k.v;
    }
}

TEST_F(Bench, SetWindowTextIfChangedComparesExactly) {
    CWnd* edit = host.GetDlgItem(IDC_EDIT3);
    setWindowTextIfChanged(edit, u"Abc");
    EXPECT_EQ(u8(text(IDC_EDIT3)), "Abc");
    // Differs from the present text in case alone. A comparison that ignored case would take the
    // two as equal and leave "Abc" standing.
    setWindowTextIfChanged(edit, u"abc");
    EXPECT_EQ(u8(text(IDC_EDIT3)), "abc");
    // A null pointer counts as the empty text and clears the control.
    setWindowTextIfChanged(edit, nullptr);
    EXPECT_EQ(u8(text(IDC_EDIT3)), "");
}

#include "editors/text/AttributeFamilies.h"

TEST(AttributeStringTable, EveryInstanceFormatsOnlyItsOwnClass) {
    expectEveryInstanceFormatsOnlyItsOwnClass<AttributeStringInstanceTable>();
}

// PARAM-CLASS of the comparam base (COMPARAM, COMPLEX-COMPARAM) and SEMANTIC of the configuration
// item base (CONFIG-ID-ITEM, DATA-ID-ITEM, OPTION-ITEM, SYSTEM-ITEM): each class's editor writes the
// one attribute of the base, formats it for its own class only and clears it.
TEST_F(Bench, SharedBaseAttributesAreWrittenThroughEachClassesEditor) {
    OmxComparamSubsetPtr subset = manager.getDatabaseRoot()->appendComparamSubsets();
    OmxConfigRecordPtr record = manager.getDatabaseRoot()->appendEcuConfigs()->appendConfigDatas()->appendConfigRecords();
    struct Case {
        const char* what;
        // Held through the common base, as each editor here is its own template instance. The
        // window side is reached by a cross-cast in the loop.
        std::unique_ptr<CDbControl> field;
        ODBObjectPtr element;
        ODBObjectPtr sibling;   // of another class over the same base
        std::function<std::string(ODBObject*)> stored;
    };
    // The casts go to the shared base and are valid because each case pairs its elements with the
    // reader of their own base.
    auto paramClass = [](ODBObject* o) { return u8(static_cast<OmxBaseComparam*>(o)->getParamClass()); };
    auto semantic = [](ODBObject* o) { return u8(static_cast<OmxEcuConfigElement*>(o)->getSemantic()); };
    ODBObjectPtr comparam(subset->appendComparams().object()), complex(subset->appendComplexComparams().object());
    ODBObjectPtr configId(record->getOrCreateConfigIdItem().object()), dataId(record->getOrCreateDataIdItem().object());
    ODBObjectPtr option(record->appendOptionItems().object()), system(record->appendSystemItems().object());
    // The siblings are chosen so that each editor meets a class it is close to: the two comparams
    // point at each other, the four items form a ring from CONFIG-ID-ITEM through to SYSTEM-ITEM
    // and back.
    Case cases[] = {
        {"COMPARAM", std::make_unique<CParamClassStringEdit<OmxComparam>>(), comparam, complex, paramClass},
        {"COMPLEX-COMPARAM", std::make_unique<CParamClassStringEdit<OmxComplexComparam>>(), complex, comparam, paramClass},
        {"CONFIG-ID-ITEM", std::make_unique<CSemanticStringEdit<OmxConfigIdItem>>(), configId, dataId, semantic},
        {"DATA-ID-ITEM", std::make_unique<CSemanticStringEdit<OmxDataIdItem>>(), dataId, option, semantic},
        {"OPTION-ITEM", std::make_unique<CSemanticStringEdit<OmxOptionItem>>(), option, system, semantic},
        {"SYSTEM-ITEM", std::make_unique<CSemanticStringEdit<OmxSystemItem>>(), system, configId, semantic},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* edit = dynamic_cast<CWnd*>(c.field.get());
        ASSERT_TRUE(edit && edit->SubclassDlgItem(IDC_EDIT1, &host));
        c.field->bind(c.element.get(), nullptr);
        // The sibling's text is remembered before the write and compared after it, so the check
        // does not depend on what an earlier round left there.
        const std::string siblings = c.stored(c.sibling.get());
        edit->SetWindowText(u"SHARED");
        EXPECT_EQ(c.stored(c.element.get()), "SHARED");
        EXPECT_EQ(c.stored(c.sibling.get()), siblings);
        CString cell;
        c.field->formatValue(c.element.get(), cell);
        EXPECT_EQ(u8(cell), "SHARED");
        // The cell still holds "SHARED" from the call before, so an empty result shows that the
        // editor cleared it for the foreign class.
        c.field->formatValue(c.sibling.get(), cell);
        EXPECT_EQ(u8(cell), "");
        c.field->clear();
        EXPECT_EQ(c.stored(c.element.get()), "");
        // The next round subclasses the same control, so this editor has to let go of it first.
        // The editors themselves live until the end of the test.
        edit->UnsubclassWindow();
    }
}

// The SUPPORTED-DYN-ID field: cleared, it leaves no text at all (the others an empty one); a
// relabel of its element leaves what it shows, where the other families show the element anew.
TEST_F(Bench, TheDynIdFieldClearsToNoTextAndKeepsItsTextOnARelabel) {
    OmxSupportedDynIdPtr dynId =
        variant->getOrCreateDynDefinedSpec()->appendDynIdDefModeInfos()->appendSupportedDynIds();
    OmxTableRowPtr row = dds->appendTables()->appendTableRows();
    CDynIdStringEdit field;
    // A field of an ordinary family beside it, taken through the same steps, so that each
    // difference is seen against the usual behaviour.
    CSemanticStringEdit<OmxTableRow> other;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    ASSERT_TRUE(other.SubclassDlgItem(IDC_EDIT2, &host));
    field.bindTyped(dynId.get(), nullptr, false);
    other.bindTyped(row.get(), nullptr, false);
    setText(field, u"0xF300");
    setText(other, u"DATA");
    EXPECT_EQ(u8(dynId->getDynId()), "0xF300");
    // Both elements change while nobody is told, then the database reports a relabel of each.
    manager.suspendNotifications(false);
    dynId->setDynId(u"F301");
    row->setSemantic(u"ID");
    manager.suspendNotifications(true);
    // At this point the model holds "F301" and "ID" while the fields still show "0xF300" and
    // "DATA". The relabel updates the second field and leaves the first.
    manager.objectRelabelled(dynId.object());
    manager.objectRelabelled(row.object());
    EXPECT_EQ(u8(text(IDC_EDIT1)), "0xF300");
    EXPECT_EQ(u8(text(IDC_EDIT2)), "ID");
    // A change notification shows the element's text.
    manager.objectChanged(dynId.object());
    EXPECT_EQ(u8(text(IDC_EDIT1)), "F301");
    field.clear();
    other.clear();
    // Asks for the presence of the attribute, since an absent text and an empty one could look
    // alike when read as text.
    EXPECT_FALSE(dynId->hasDynId());
    EXPECT_TRUE(row->hasSemantic());
    EXPECT_EQ(u8(row->getSemantic()), "");
}

