// The Description Area shows the description of what the active database shows: never one
// database's text after a window switch to another, a new database or a step taken back.
#include <functional>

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
    OmxDiagServicePtr described;
};

TEST_F(DescriptionFollows, NoRoadLeavesAnotherDatabasesOrAGoneElementsDescription) {
    openDocument();
    ASSERT_NE(view(), nullptr);
    const std::string text = "<p>ISO UDS On Can</p>";
    auto describe = [&] {
        described = addService(variant.object(), u"S_UDS");
        described->getOrCreateDescription()->setContent(u"<p>ISO UDS On Can</p>");
        manager->getDatabase()->commit(true);
    };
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

}  // namespace
}  // namespace evtest
