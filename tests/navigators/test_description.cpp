// The description bar and view: read-only decisions, edits that reach the database on every
// occasion, and XHTML that comes back as it was.
#include <QTest>
#include <QTextEdit>

#include "layer_model.h"
#include "navigators/DescriptionBar.h"
#include "navigators/DescriptionView.h"
#include "platform/orvadb/meta.h"

using namespace navtest;

namespace {

class DescriptionFrame : public CFrameWnd {
public:
    CDescriptionBar bar;
    int OnCreate(LPCREATESTRUCT cs) {
        if (CFrameWnd::OnCreate(cs) == -1) return -1;
        if (!bar.Create(CDescriptionBar::kTitle, this, CSize(300, 100), TRUE, CDescriptionBar::kBarId)) return -1;
        bar.SetBarStyle(bar.GetBarStyle() | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
        bar.EnableDocking(CBRS_ALIGN_ANY);
        EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(DescriptionFrame, CFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

struct Description : Navigators {
    DescriptionFrame* main = nullptr;
    CDescriptionView* view = nullptr;
    void SetUp() override {
        Navigators::SetUp();
        main = new DescriptionFrame;
        ASSERT_TRUE(main->Create(nullptr, u"Kelmot", WS_OVERLAPPEDWINDOW, CRect(0, 0, 700, 500)));
        kelmot::test::showActive(main);
        view = main->bar.getDescriptionView();
        ASSERT_NE(view, nullptr);
        view->setDbManager(&manager);
        manager.registerView(view);
        kelmot::test::pump(10);
    }
    void TearDown() override {
        manager.unregisterView(view);
        if (main && main->GetSafeHwnd()) main->DestroyWindow();
        Navigators::TearDown();
    }
    void type(const char16_t* text, const char16_t* ti) {
        view->beginEdit();
        view->editor().typeText(text);
        if (ti) view->SetDlgItemText(CDescriptionView::kTiField, ti);
    }
    // A click into the area, Ctrl+A and the keys, as the author types.
    void typeAsUser(const char* text) {
        QTextEdit* edit = view->editor().editor();
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        kelmot::test::pump();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromUtf8(text));
    }
    static OmxDescriptionPtr descOf(ODBObject* o) { return static_cast<OmxNamedObject*>(o)->getDescription(); }
    static void setDesc(ODBObject* o, const char16_t* xhtml) {
        static_cast<OmxNamedObject*>(o)->getOrCreateDescription()->setContent(xhtml);
    }
};

}  // namespace

TEST_F(Description, ReadOnlyFollowsTheOwnerStateAndTheDatabase) {
    LayerModel m(root());
    OmxParamPtr inheritedParam = m.serviceId;   // of the base variant's request
    opened();
    ASSERT_TRUE(go(m.variant.get()));
    dbHubServices().activeDocument = nullptr;
    struct Case { const char* name; ODBObject* element; bool readOnly; };
    const Case cases[] = {
        {"own service", m.variantOwn.get(), false},
        {"overriding service", m.overriding.get(), false},
        {"inherited service", m.own.get(), true},
        {"eliminated service", m.eliminated.get(), true},
        {"parameter of an inherited request: its parent decides", inheritedParam.get(), true},
        {"a layer: no state of its own", m.variant.get(), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        view->showDescriptionOf(k.element);
        EXPECT_EQ(view->isReadOnly(), k.readOnly);
    }
    manager.setReadOnly();
    view->showDescriptionOf(m.variantOwn.get());
    EXPECT_TRUE(view->isReadOnly());
}

TEST_F(Description, TypedTextReachesTheFileOnSaveCloseHideAndTheNextSelection) {
    LayerModel m(root());
    setDesc(m.variantOwn.get(), u"<p>old</p>");
    db()->commit(true);
    opened();
    ASSERT_TRUE(go(m.variant.get()));
    // Save without another selection.
    manager.setDescriptionObject(m.variantOwn.get());
    type(u"new text", u"ti-1");
    manager.notifyBeforeSave();
    EXPECT_EQ(descOf(m.variantOwn.get())->getContent(), u"<p>new text</p>");
    EXPECT_EQ(descOf(m.variantOwn.get())->getTi(), u"ti-1");
    // An element without a description gets one for the text typed.
    manager.setDescriptionObject(m.overriding.get());
    ASSERT_FALSE(descOf(m.overriding.get()));
    type(u"created", nullptr);
    manager.setDescriptionObject(m.variantOwn.get());
    ASSERT_TRUE(descOf(m.overriding.get()));
    EXPECT_EQ(descOf(m.overriding.get())->getContent(), u"<p>created</p>");
    // Hiding the bar commits.
    type(u"hidden", nullptr);
    main->bar.ShowWindowCommitting(SW_HIDE);
    EXPECT_EQ(descOf(m.variantOwn.get())->getContent(), u"<p>hidden</p>");
    main->bar.ShowWindow(SW_SHOW);
    kelmot::test::pump();
    // Closing the document commits, and the view lets go of the manager.
    manager.setDescriptionObject(m.variantOwn.get());
    type(u"closing", u"ti-2");
    const CString path(db()->getFilePath());
    const uint32_t id = m.variantOwn->getId();
    frame->DestroyWindow();
    frame = nullptr;
    ASSERT_TRUE(manager.closeDatabase(true, true));
    EXPECT_EQ(view->shownDescription(), nullptr);
    EXPECT_EQ(view->getDbManager(), nullptr);
    ASSERT_TRUE(manager.openDatabase(path, false));
    ODBObjectPtr again = db()->findObjectById(id);
    ASSERT_TRUE(again);
    EXPECT_EQ(descOf(again.get())->getContent(), u"<p>closing</p>");
    EXPECT_EQ(descOf(again.get())->getTi(), u"ti-2");
}

// The road a user takes: an element selected in a navigator, a click into the Description Area,
// typing, and another element selected in the Data Navigator. The text reaches the element's
// DESC as one step that Undo takes back and Redo brings again.
TEST_F(Description, TextTypedForASelectedElementIsKeptWhenTheNavigatorSelectsAnother) {
    LayerModel m(root());
    setDesc(m.variantOwn.get(), u"<p>old</p>");
    setDesc(m.variant.get(), u"<p>layer</p>");
    db()->commit(true);
    opened();
    ASSERT_TRUE(go(m.variant.get()));
    kelmot::test::pump();
    QTextEdit* edit = view->editor().editor();
    auto select = [&](ODBObject* o) {
        HTREEITEM item = frame->items->itemOfObject(o);
        ASSERT_NE(item, nullptr);
        frame->items->GetTreeCtrl().Select(item, TVGN_CARET);
        kelmot::test::pump();
    };
    auto content = [](ODBObject* o) {
        OmxDescriptionPtr d = descOf(o);
        return d ? kelmot::test::utf8(CString(d->getContent())) : std::string("(none)");
    };
    // The layer shown by the Category Navigator is editable, and looks it.
    EXPECT_EQ(view->shownDescription(), descOf(m.variant.get()).get());
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(edit->isReadOnly());

    struct Case {
        const char* name;
        ODBObject* element;
        const char* before;
    };
    const Case cases[] = {
        {"a service with a description", m.variantOwn.get(), "<p>old</p>"},
        {"a service without one", m.overriding.get(), "(none)"},
    };
    // An inherited service shows its description read-only, greyed.
    select(m.own.get());
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_FALSE(edit->isEnabled());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.element);
        EXPECT_TRUE(edit->isEnabled());
        const uint32_t steps = db()->getUndoCount();
        typeAsUser("typed here");
        select(m.own.get());
        EXPECT_EQ(content(c.element), "<p>typed here</p>");
        EXPECT_EQ(db()->getUndoCount(), steps + 1);
        db()->undo();
        EXPECT_EQ(content(c.element), c.before);
        db()->redo();
        EXPECT_EQ(content(c.element), "<p>typed here</p>");
    }
    // Saving writes what was typed, without another selection.
    select(m.variantOwn.get());
    typeAsUser("saved");
    manager.notifyBeforeSave();
    EXPECT_EQ(content(m.variantOwn.get()), "<p>saved</p>");
}

TEST_F(Description, XhtmlComesBackAsItWasAndIsNeverLoadedOrWrittenWhenItCannotBeRead) {
    LayerModel m(root());
    const char16_t* withImage = u"<p>see <b>this</b></p><img src=\"http://127.0.0.1:9/x.png\"/><p>end</p>";
    setDesc(m.variantOwn.get(), withImage);
    setDesc(m.overriding.get(), u"<p>broken");
    db()->commit(true);
    opened();
    ASSERT_TRUE(go(m.variant.get()));
    manager.setDescriptionObject(m.variantOwn.get());
    CString x;
    ASSERT_TRUE(view->editor().getXHTML(x));
    EXPECT_EQ(x, CString(withImage));
    // A click without typing writes nothing new.
    view->beginEdit();
    manager.setDescriptionObject(m.overriding.get());
    EXPECT_EQ(descOf(m.variantOwn.get())->getContent(), withImage);
    // Unparseable XHTML is shown as text, read-only, and never written back.
    EXPECT_FALSE(view->editor().isEditable());
    EXPECT_FALSE(view->editor().getXHTML(x));
    view->beginEdit();
    view->editor().typeText(u"ignored");
    manager.setDescriptionObject(m.variantOwn.get());
    EXPECT_EQ(descOf(m.overriding.get())->getContent(), u"<p>broken");
    // An edit keeps the image it could not show.
    type(u"changed", nullptr);
    manager.setDescriptionObject(m.overriding.get());
    EXPECT_EQ(descOf(m.variantOwn.get())->getContent(), u"<p>changed</p><img src=\"http://127.0.0.1:9/x.png\"/>");
    EXPECT_FALSE(kelmot::test::captureWindow(main, "description_bar.png").empty());
}

// The area shows what belongs to the element selected now: after a service with its text, each
// selection shows its own description (or none), editable or not, and what is typed there reaches
// that element alone. A comparam reference that resolves nothing has a DESC of its own; a folder
// has none.
TEST_F(Description, EachSelectionShowsAndTakesItsOwnDescriptionOnly) {
    LayerModel m(root());
    OmxDiagServicePtr first = LayerModel::service(m.variant.get(), u"S_FIRST", nullptr);
    setDesc(first.get(), u"<p>first</p>");
    setDesc(m.variantOwn.get(), u"<p>service</p>");
    OmxComparamRefPtr unresolved = m.variant->appendComparamRefs();
    unresolved->getTarget()->setOdxLink(u"NO.SUCH.COMPARAM");
    db()->commit(true);
    opened();
    ASSERT_TRUE(go(m.variant.get()));
    kelmot::test::pump();
    QTextEdit* edit = view->editor().editor();
    auto selectItem = [&](HTREEITEM item) {
        ASSERT_NE(item, nullptr);
        frame->items->GetTreeCtrl().Select(item, TVGN_CARET);
        kelmot::test::pump();
    };
    auto contentOf = [](ODBObject* o) {
        const orvadb::MemberMeta* desc = o->getClassMeta()->member("Description");
        ODBObject* d = desc ? orvadb::getChildObject(o, desc) : nullptr;
        return d ? kelmot::test::utf8(CString(static_cast<OmxDescription*>(d)->getContent())) : std::string("(none)");
    };
    ASSERT_EQ(u8(frame->items->GetTreeCtrl().GetItemText(frame->items->itemOfObject(unresolved.get()))),
              "<Unnamed Object>");
    struct Case {
        const char* name;
        HTREEITEM item;
        ODBObject* owner;   // where typed text goes; null: nowhere
        const char* shown;  // "" for an empty area
        bool editable;
    };
    const Case cases[] = {
        {"a service with a description", frame->items->itemOfObject(m.variantOwn.get()), m.variantOwn.get(),
         "<p>service</p>", true},
        {"a service without one", frame->items->itemOfObject(m.overriding.get()), m.overriding.get(), "", true},
        {"an unresolved comparam reference", frame->items->itemOfObject(unresolved.get()), unresolved.get(), "", true},
        {"a folder", frame->items->findItemByText(u"Diagnostic services"), nullptr, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectItem(frame->items->itemOfObject(first.get()));
        typeAsUser("for the first");
        const std::string before = c.owner ? contentOf(c.owner) : "";
        selectItem(c.item);
        EXPECT_EQ(contentOf(first.get()), "<p>for the first</p>");
        CString shown;
        view->editor().getXHTML(shown);
        EXPECT_EQ(u8(shown), c.shown);
        EXPECT_EQ(edit->toPlainText().isEmpty(), *c.shown == 0);
        EXPECT_EQ(!view->isReadOnly(), c.editable);
        EXPECT_EQ(edit->isEnabled(), c.editable);
        const uint32_t steps = db()->getUndoCount();
        typeAsUser("typed here");
        selectItem(frame->items->itemOfObject(first.get()));
        EXPECT_EQ(contentOf(first.get()), "<p>for the first</p>");
        if (c.owner) {
            EXPECT_EQ(contentOf(c.owner), "<p>typed here</p>");
            db()->undo();
            EXPECT_EQ(contentOf(c.owner), before);
            db()->redo();
        } else {
            EXPECT_EQ(db()->getUndoCount(), steps);
        }
    }
}

// The view follows deletions of the element it shows, and nothing while the bar is hidden.
TEST_F(Description, DeletingTheShownElementEmptiesTheViewAndAHiddenBarIgnoresSelections) {
    LayerModel m(root());
    OmxRequestPtr request = m.variant->appendRequests();
    request->setShortName(u"RQ");
    OmxParamPtr shownParam = request->appendParams(), otherParam = request->appendParams();
    shownParam->setShortName(u"P_SHOWN");
    otherParam->setShortName(u"P_OTHER");
    setDesc(shownParam.get(), u"<p>shown</p>");
    setDesc(otherParam.get(), u"<p>other</p>");
    setDesc(m.variantOwn.get(), u"<p>service</p>");
    db()->commit(true);
    opened();
    ASSERT_TRUE(go(m.variant.get()));
    kelmot::test::pump();
    auto shown = [&] {
        CString xhtml;
        view->editor().getXHTML(xhtml);
        return u8(xhtml);
    };
    // A parameter chosen in its request's list, as the request's page reports it.
    auto choose = [&](ODBObject* element) {
        manager.notifyListSelection(element);
        kelmot::test::pump();
    };
    auto remove = [&](ODBObject* param) {
        request->removeParams(param);
        db()->commit(true);
        kelmot::test::pump();
    };
    choose(shownParam.get());
    ASSERT_EQ(shown(), "<p>shown</p>");
    // Another element's deletion changes nothing; the shown one's empties the view.
    remove(otherParam.get());
    EXPECT_EQ(shown(), "<p>shown</p>");
    EXPECT_FALSE(view->isReadOnly());
    remove(shownParam.get());
    EXPECT_EQ(shown(), "");
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_FALSE(view->editor().editor()->isEnabled());

    // Hidden, the bar keeps what it showed through selections and the shown element's deletion.
    HTREEITEM service = frame->items->itemOfObject(m.variantOwn.get());
    ASSERT_NE(service, nullptr);
    frame->items->GetTreeCtrl().Select(service, TVGN_CARET);
    kelmot::test::pump();
    ASSERT_EQ(shown(), "<p>service</p>");
    main->bar.ShowWindow(SW_HIDE);
    kelmot::test::pump();
    frame->items->GetTreeCtrl().Select(frame->items->itemOfObject(m.overriding.get()), TVGN_CARET);
    kelmot::test::pump();
    ASSERT_EQ(ODBObjectPtr(manager.getCurrentElement(), false).get(), m.overriding.get());
    EXPECT_EQ(shown(), "<p>service</p>");
    m.variant->removeDiagComms(m.variantOwn.get());
    db()->commit(true);
    kelmot::test::pump();
    EXPECT_EQ(shown(), "<p>service</p>");
    // Shown again, the bar looks at what it kept: the service went meanwhile, so nothing stands
    // and nothing typed goes into an element out of the database.
    main->bar.ShowWindowCommitting(SW_SHOW);
    kelmot::test::pump();
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(view->shownDescription(), nullptr);
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_FALSE(view->editor().editor()->isEnabled());

    // The same for a step taken back while hidden: the parameter came with it.
    OmxParamPtr added = request->appendParams();
    added->setShortName(u"P_ADDED");
    setDesc(added.get(), u"<p>added</p>");
    db()->commit(true);
    choose(added.get());
    ASSERT_EQ(shown(), "<p>added</p>");
    main->bar.ShowWindowCommitting(SW_HIDE);
    db()->undo();
    manager.notifyReload();
    kelmot::test::pump();
    ASSERT_FALSE(added->isAttached());
    main->bar.ShowWindowCommitting(SW_SHOW);
    kelmot::test::pump();
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(view->shownDescription(), nullptr);
}

// The deletion of an element above the shown one (its request) empties the view as the shown
// element's own deletion does.
TEST_F(Description, DeletingAnElementAboveTheShownOneEmptiesTheView) {
    LayerModel m(root());
    OmxRequestPtr request = m.variant->appendRequests();
    request->setShortName(u"RQ");
    OmxParamPtr param = request->appendParams();
    param->setShortName(u"P_SHOWN");
    setDesc(param.get(), u"<p>shown</p>");
    db()->commit(true);
    opened();
    ASSERT_TRUE(go(m.variant.get()));
    manager.notifyListSelection(param.get());
    kelmot::test::pump();
    CString xhtml;
    view->editor().getXHTML(xhtml);
    ASSERT_EQ(u8(xhtml), "<p>shown</p>");
    m.variant->removeRequests(request.get());
    db()->commit(true);
    kelmot::test::pump();
    view->editor().getXHTML(xhtml);
    EXPECT_EQ(u8(xhtml), "");
    EXPECT_EQ(view->shownDescription(), nullptr);
    EXPECT_TRUE(view->isReadOnly());
}
