// A long name typed into an element that has none, on a real PDX, through the road a user
// takes: the element selected in the Data Navigator, its page's long-name field, another
// element selected and the first one again.
#include <QLineEdit>
#include <QTest>

#include "dialogs/services/DiagServiceDialog.h"
#include "dialogs/services/MessagePages.h"
#include "page_fixture.h"
#include "panels/SnLnDescSubDlg.h"
#include "platform/orvadb/odx/odx_import.h"

namespace {

using svctest::Pages;
using svctest::u8;

// A fixture for typing long names into imported data. importSomersault() has to run first, because
// it sets layer, from which the test takes its elements. select() then goes through the tree,
// naming() finds the name panel of whichever page that brought up, and longNameOf() reads the
// model directly, so a test can compare what the page shows with what is stored.
struct LongName : Pages {
    OmxBaseVariantPtr layer;

    void importSomersault() {
        const std::filesystem::path dir = kelmot::test::testdataDir();
        ASSERT_NE(importPDXToDatabase(db(), orvadb::fromUtf8((dir / "odxtools/somersault.pdx").string()).c_str(), nullptr),
                  kPdxImportFailed);
        db()->commit(true);
        opened();
        OmxKelmotDbPtr r = root();
        // The !layer condition ends the outer loop once a container has given a match. The inner
        // loop still runs to the end of that container.
        for (uint32_t c = 0; c < r->getDiagLayerContainersCount() && !layer; ++c)
            for (uint32_t b = 0; b < r->getDiagLayerContainers(c)->getBaseVariantsCount(); ++b)
                if (r->getDiagLayerContainers(c)->getBaseVariants(b)->getShortName() == u"somersault_base_variant")
                    layer = r->getDiagLayerContainers(c)->getBaseVariants(b);
        ASSERT_TRUE(layer);
        ASSERT_TRUE(go(layer.get()));
        kelmot::test::pump(5);
    }
    void select(ODBObject* o) {
        HTREEITEM item = frame->items->itemOfObject(o);
        ASSERT_NE(item, nullptr) << u8(CString(o->getShortName().c_str()));
        frame->items->GetTreeCtrl().Select(item, TVGN_CARET);
        kelmot::test::pump(5);
    }
    // The two page classes each have their own m_nameFrame, so both casts are tried. Null comes
    // back for no page, another kind of page, or a frame whose sub-dialog is not a
    // CSnLnDescSubDlg. The local frame hides the fixture's frame.
    CSnLnDescSubDlg* naming() {
        CWnd* page = pane()->getCurrentDialog();
        CSubDlgFrame* frame = nullptr;
        if (auto* s = dynamic_cast<CDiagServiceDialog*>(page)) frame = &s->m_nameFrame;
        if (auto* m = dynamic_cast<CMessagePage*>(page)) frame = &m->m_nameFrame;
        return frame ? dynamic_cast<CSnLnDescSubDlg*>(frame->subDialog) : nullptr;
    }
    // A missing long-name object gives "(none)", one with empty content gives "". That lets the
    // test see that undo takes the object away and does not just blank its text.
    static std::string longNameOf(ODBObject* o) {
        auto ln = omxCast<OmxNamedObject>(o)->getLongName();
        return ln ? u8(CString(ln->getContent().c_str())) : std::string("(none)");
    }
};

}  // namespace

TEST_F(LongName, TypedIntoAnElementWithoutOneIsKeptAndUndoneAsOneStep) {
    if (kelmot::test::testdataDir().empty() ||
        !std::filesystem::exists(kelmot::test::testdataDir() / "odxtools/somersault.pdx"))
        GTEST_SKIP() << "somersault.pdx is not in the test data";
    importSomersault();
    const struct Case {
        const char* name;
        ODBObject* element;
        ODBObject* elsewhere;
        Qt::Key leave;
    } cases[] = {
        {"a service, left by Tab", layer->findDiagComms(u"session_start").get(),
         layer->findDiagComms(u"session_stop").get(), Qt::Key_Tab},
        {"a request, left by Enter", layer->findRequests(u"schroedinger_request").get(),
         layer->findRequests(u"start_session").get(), Qt::Key_Return},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.element && c.elsewhere);
        ASSERT_EQ(longNameOf(c.element), "(none)");
        select(c.element);
        CSnLnDescSubDlg* panel = naming();
        ASSERT_NE(panel, nullptr);
        auto* field = qobject_cast<QLineEdit*>(panel->m_longName.GetQWidget());
        ASSERT_NE(field, nullptr);
        // Counted before the first key, so the typing, the leaving key and both selections
        // together may add just one step.
        const uint32_t steps = undoCount();
        field->setFocus();
        kelmot::test::pump();
        QTest::keyClicks(field, QStringLiteral("Base long name"));
        QTest::keyClick(field, c.leave);
        select(c.elsewhere);
        select(c.element);
        // Fetched again, since the selections in between may have replaced the page and its panel.
        panel = naming();
        ASSERT_NE(panel, nullptr);
        CString shown;
        panel->m_longName.GetWindowText(shown);
        EXPECT_EQ(u8(shown), "Base long name");
        EXPECT_EQ(longNameOf(c.element), "Base long name");
        EXPECT_EQ(undoCount(), steps + 1);
        // The page stays open and nothing is selected again, so the field itself has to follow
        // undo and redo.
        db()->undo();
        EXPECT_EQ(longNameOf(c.element), "(none)");
        panel->m_longName.GetWindowText(shown);
        EXPECT_EQ(u8(shown), "");
        db()->redo();
        EXPECT_EQ(longNameOf(c.element), "Base long name");
        panel->m_longName.GetWindowText(shown);
        EXPECT_EQ(u8(shown), "Base long name");
    }
}
