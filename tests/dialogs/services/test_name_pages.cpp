// The name-only pages: variable groups and functional classes.
#include <gtest/gtest.h>

#include "dialogs/services/NamePages.h"
#include "panels/SnLnDescSubDlg.h"
#include "page_fixture.h"

// Shows the name-only pages of a variable group and a functional class and checks their naming
// panel, help topic and editability. Both elements are committed before a page opens, so the model
// state taken at the start of each round can be compared after deselecting. The runtime class of
// the property pane is supplied here too.
CRuntimeClass* navtest::propertyPaneClass() { return RUNTIME_CLASS(CEmptyDialog); }

using namespace svctest;

namespace {

TEST_F(Pages, VariableGroupAndFunctionalClassPages) {
    OmxVariableGroupPtr group = base->appendVariableGroups();
    group->setShortName(u"VG");
    OmxFunctClassPtr fc = base->appendFunctClasss();
    ASSERT_TRUE(fc);
    fc->setShortName(u"FC");
    db()->commit(true);
    struct Case { ODBObject* element; const char* topic; };
    const Case cases[] = {
        {group.object(), "Kelmot.chm::/Html/2726C279AF5B5D45937E283D5D20B161.html"},
        {fc.object(), "Kelmot.chm::/Html/0B82EF64A8FF6A4BB66B21E23F9ABE47.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        // Emptied in each round, so that equality with a one-element vector proves this page asked
        // for exactly one topic.
        topics.clear();
        const auto before = modelState();
        auto* page = show<CNameOnlyPage>(c.element, base.object());
        ASSERT_TRUE(page);
        ASSERT_TRUE(page->namePanel());
        EXPECT_FALSE(page->isReadOnly());
        page->SendMessage(WM_HELP, 0, 0);
        EXPECT_EQ(topics, std::vector<std::string>{c.topic});
        manager.selectElement(nullptr, true);
        EXPECT_EQ(modelState(), before);
    }
    // The functional class page is read-only in a blocked database even when the pane says not.
    registerPropertyPage("CFunctClassDialog", [this](const PropertyPageArgs& a) -> CDialog* {
        // The copy clears the flag the pane passed in, so a read-only page below can only result
        // from its own check of the database.
        PropertyPageArgs writable = a;
        writable.readOnly = false;
        return new CFunctClassDialog(writable);
    });
    blockEdits = true;
    auto* page = show<CFunctClassDialog>(fc.object(), base.object());
    // Reset before the assertions, because a failing ASSERT_TRUE leaves the test at once.
    blockEdits = false;
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isReadOnly());
    EXPECT_TRUE(page->namePanel()->readOnly);
    manager.setEditBlocked(false);
    registerServicePages();
}

}  // namespace
