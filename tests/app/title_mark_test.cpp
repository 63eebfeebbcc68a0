// The title's " *" says what closing will ask: whether the database holds work that no file
// keeps. An undo back to the saved state takes the mark and the question away; a fresh import,
// whose content lies only in a temporary database, has both.
#include "expertview/ExpertViewFrame.h"
#include "navigators/EmptyDialog.h"
#include "panels/resources/panel_resource.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

using kelmot::test::pump;
using kelmot::test::u8;

// The control of that id below the window, at any depth.
CWnd* controlBelow(CWnd* parent, int id) {
    for (CWnd* c = parent ? parent->GetWindow(GW_CHILD) : nullptr; c; c = c->GetWindow(GW_HWNDNEXT)) {
        if (c->GetDlgCtrlID() == id) return c;
        if (CWnd* below = controlBelow(c, id)) return below;
    }
    return nullptr;
}

class TitleMark : public ShellWithDocument {
protected:
    OmxDiagServicePtr service;
    void TearDown() override {
        service = nullptr;
        ShellWithDocument::TearDown();
    }
    // The database with a service in the variant, saved.
    void openSaved() {
        openDocument();
        manager->setCurrentLocation(variant.object());
        service = OmxDiagServicePtr(static_cast<OmxDiagService*>(variant->appendDiagComms(eOmxClass_DiagService).get()));
        service->setShortName(u"S");
        manager->getDatabase()->commit(true);
        press(Qt::Key_S, Qt::ControlModifier);
        pump(5);
    }
    bool markedAfterIdle() {
        app_->OnIdle(0);
        const CString t = doc->GetTitle();
        return t.GetLength() >= 2 && t.Right(2) == u" *";
    }
    void press(int key, int modifiers) {
        kelmot::test::showActive(frame());
        CWnd* focus = CWnd::GetFocus();
        kelmot::test::pressKey(focus ? focus : frame(), key, modifiers);
        pump();
    }
    // The long name typed into the service's page, as an author edits.
    void typeLongName(const char* text) {
        manager->selectElement(service.object(), true);
        pump(5);
        auto* frameOfDoc = dynamic_cast<CExpertViewFrame*>(doc->getExpertViewFrame());
        auto* pane = frameOfDoc ? dynamic_cast<CEmptyDialog*>(frameOfDoc->propertyPane()) : nullptr;
        CDialog* page = pane ? pane->getCurrentDialog() : nullptr;
        ASSERT_NE(page, nullptr);
        CWnd* field = controlBelow(page, IDC_LONGNAME);
        ASSERT_NE(field, nullptr);
        kelmot::test::showActive(frame());
        field->SetFocus();
        field->SendMessage(EM_SETSEL, 0, -1);
        kelmot::test::typeText(field, text);
        pump();
    }
    // Exit as the author closes Kelmot: the questions it asks, answered as given.
    std::vector<std::string> exitAsking(int saveAnswer) {
        kelmot::test::PromptScript script;
        script.messageBox(u"before saving?", IDNO);
        if (saveAnswer) script.messageBox(u"Save changes in", saveAnswer);
        frame()->SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
        pump(20);
        std::vector<std::string> asked;
        for (const CString& seen : script.log()) asked.push_back(kelmot::test::utf8(seen));
        return asked;
    }
};

TEST_F(TitleMark, AnUndoBackToTheSavedStateLeavesNoMarkAndExitAsksNothing) {
    openSaved();
    ASSERT_FALSE(markedAfterIdle());
    ASSERT_NO_FATAL_FAILURE(typeLongName("Saved"));
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(markedAfterIdle()) << "after the save";
    ASSERT_NO_FATAL_FAILURE(typeLongName("Not saved"));
    EXPECT_TRUE(markedAfterIdle()) << "after the second edit";
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(markedAfterIdle()) << "the undo is back at the saved state";
    // One step further back, and forth again.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(markedAfterIdle()) << "before the saved state";
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_FALSE(markedAfterIdle()) << "redone to the saved state";
    const std::vector<std::string> asked = exitAsking(0);
    EXPECT_EQ(asked.size(), 1u) << (asked.empty() ? "" : asked.back());
    EXPECT_EQ(u8(CString(service->getLongName()->getContent().c_str())), "Saved");
}

// Undone past the saved state and edited anew: as many steps as at the save, other content.
TEST_F(TitleMark, ANewEditAfterUndoingPastTheSaveIsMarkedAndAsked) {
    openSaved();
    ASSERT_NO_FATAL_FAILURE(typeLongName("Saved"));
    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(markedAfterIdle());
    press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NO_FATAL_FAILURE(typeLongName("Other"));
    manager->getDatabase()->commit(true);
    EXPECT_TRUE(markedAfterIdle());
    const std::vector<std::string> asked = exitAsking(IDNO);
    EXPECT_EQ(asked.size(), 2u);
}

}  // namespace
}  // namespace shelltest
