// The Description Area shows the description of what the active database shows: never one
// database's text after a window switch to another, a new database or a step taken back.
#include <functional>

#include "app/resources/resource.h"
#include "ev_fixture.h"
#include "navigators/DescriptionView.h"

namespace evtest {
namespace {

class DescriptionFollows : public ExpertView {
protected:
    CDescriptionView* view() { return dynamic_cast<CDescriptionView*>(frame()->descriptionView()); }
    std::string shown() {
        CString xhtml;
        view()->editor().getXHTML(xhtml);
        return u8(xhtml);
    }
    void activate(CKelEdiXDoc* d) { focusFrame(frameOf(d)); }
    // The first database's element with a description, chosen in a list of its page.
    void showDescribed() {
        activate(doc);
        manager->notifyListSelection(described.object());
        pump();
    }
    // A service of the first database with a description, in a step of its own.
    void describe(const char16_t* name, const char16_t* xhtml) {
        described = addService(variant.object(), name);
        described->getOrCreateDescription()->setContent(xhtml);
        manager->getDatabase()->commit(true);
    }
    OmxDiagServicePtr described;
};

TEST_F(DescriptionFollows, NoRoadLeavesAnotherDatabasesOrAGoneElementsDescription) {
    openDocument();
    ASSERT_NE(view(), nullptr);
    const std::string text = "<p>ISO UDS On Can</p>";
    auto describe = [&] { this->describe(u"S_UDS", u"<p>ISO UDS On Can</p>"); };
    describe();
    struct Road {
        const char* name;
        std::function<void()> step;
    };
    const Road roads[] = {
        {"a switch to another database's window",
         [&] {
             CKelEdiXDoc* other = openAnother("db/b.qyd");
             ASSERT_NE(other, nullptr);
             activate(other);
         }},
        {"File > New",
         [&] {
             setForceProject(0);
             app_->m_presetNewDatabase = cs(path("db/new.qyd"));
             app_->m_overwriteWithoutAsking = 1;
             app_->OnCmdMsg(ID_FILE_NEW, 0, nullptr, nullptr);
             pump();
         }},
        {"the undo of the step that brought the element",
         [&] {
             command(frameOf(doc), 57643);   // Edit > Undo
             pump();
         }},
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.name);
        if (!described->isAttached()) describe();
        showDescribed();
        ASSERT_EQ(shown(), text);
        r.step();
        EXPECT_EQ(shown(), "");
    }
}

// Hidden, the area hears nothing; shown again by View > Description Area it shows what is so now:
// an element deleted or taken back meanwhile, or one of a database no longer active, stands no
// more, and nothing typed then goes into an element out of the database. Shown, the deletion of an
// element above the one shown empties it too.
TEST_F(DescriptionFollows, TheAreaShowsWhatIsSoNowAfterItsBarWasHiddenOrTheElementsOwnerWent) {
    openDocument();
    ASSERT_NE(view(), nullptr);
    const std::string text = "<p>kept</p>";
    auto toggleBar = [&] {
        frame()->SendMessage(WM_COMMAND, MAKEWPARAM(kelmot::res::ID_VIEW_DESCRIPTION, 0), 0);
        pump();
    };
    struct Road {
        const char* name;
        bool hidden;
        std::function<void()> step;
    };
    const Road roads[] = {
        {"hidden: the element deleted",
         true,
         [&] {
             variant->removeDiagComms(described.object());
             manager->getDatabase()->commit(true);
         }},
        {"hidden: the step that brought the element taken back", true, [&] { command(frameOf(doc), 57643); }},
        {"hidden: another database's window", true,
         [&] {
             CKelEdiXDoc* other = openAnother("db/b.qyd");
             ASSERT_NE(other, nullptr);
             activate(other);
         }},
        {"shown: the element's layer deleted", false,
         [&] {
             OmxDiagLayerContainerPtr container{ODBObjectPtr(variant->getParent())};
             ASSERT_TRUE(container);
             container->removeEcuVariants(variant.object());
             manager->getDatabase()->commit(true);
         }},
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.name);
        if (!described || !described->isAttached()) describe(u"S_KEPT", u"<p>kept</p>");
        // Chosen in the Data Navigator: the element the page and the area show.
        activate(doc);
        manager->selectElement(described.object(), true);
        pump();
        ASSERT_EQ(shown(), text);
        if (r.hidden) {
            toggleBar();
            ASSERT_FALSE(frame()->descriptionBar()->IsVisible());
        }
        r.step();
        pump();
        if (r.hidden) EXPECT_EQ(shown(), text) << "a hidden bar keeps what it showed";
        pump();
        if (r.hidden) toggleBar();
        ASSERT_TRUE(frame()->descriptionBar()->IsVisible());
        EXPECT_EQ(shown(), "");
        EXPECT_TRUE(!view()->shownDescription() || view()->shownDescription()->isAttached());
        EXPECT_TRUE(view()->isReadOnly() || !view()->shownDescription());
    }
}

}  // namespace
}  // namespace evtest
