// The file of an A-block: what the field shows for a link and for an external path, Clear,
// read-only, undo and the entry function, with the reference selection answered by a double.
#include <functional>

#include "editor_fixture.h"
#include "editors/reference/OdxFileRef.h"
#include "editors/reference/RefSelection.h"
#include "editors/reference/SpecialRefs.h"
#include "editors/resources/editor_resource.h"
#include "platform/orvadb/file_proxy.h"

using namespace edtest;
using namespace kelmot::editors;

namespace {

// Adds to the bench a document that can be linked, a second one as another target, and the file of
// an A-block, with the field already bound to that file.
struct FileRefBench : Bench {
    OmxComparamSpecPtr comparams;
    OmxFilePtr file;
    CABlockFileReference<OmxFileProxy> field;
    void SetUp() override {
        Bench::SetUp();
        container->setShortName(u"DLC");
        container->setOdxId(u"ID.DLC");
        comparams = manager.getDatabaseRoot()->appendComparamSpecs();
        comparams->setShortName(u"CPS");
        comparams->setOdxId(u"ID.CPS");
        auto catalog = manager.getDatabaseRoot()->appendCatalogs();
        catalog->setShortName(u"PDX");
        file = catalog->appendAblocks()->appendFiles();
        file->setContent(u"DLC.odx-d");
        // The commit makes this the state that an undo in a test can't go behind unless it goes
        // back more than one step.
        db()->commit(true);
        ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
        field.bind(file.object(), nullptr);
    }
    void TearDown() override {
        // The field leaves its window and the pointers let go of their elements before the base
        // class takes down its own part.
        field.UnsubclassWindow();
        comparams = OmxComparamSpecPtr();
        file = OmxFilePtr();
        Bench::TearDown();
    }
    std::string shown() const { return u8(text(IDC_EDIT1)); }
    // The installed selection answered by a double that writes the document or the path.
    void choose(ODBObject* document, const char16_t* path) {
        // The double ignores the element and the manager and returns true, as if the user had
        // confirmed. It is removed after the call, because the installed selection is shared and
        // would otherwise answer in later tests.
        refSelection().selectOdxFileRef = [document, path](ODBObject*, ODBObjectPtr& d, CString& p, DbManager*) {
            d = ODBObjectPtr(document);
            p = path;
            return true;
        };
        field.selectReference();
        refSelection().selectOdxFileRef = nullptr;
    }
};

}  // namespace

// The cases build on each other, so their order matters. The link set in the second case is still
// there in the third and fourth, which is how an external state is shown to win over it even with
// an empty path.
TEST_F(FileRefBench, ShowsTheLinkedDocumentOrTheStoredPath) {
    const struct {
        const char* name;
        std::function<void()> set;
        const char* shown;
    } cases[] = {
        {"nothing", [] {}, ""},
        {"a document", [&] {
             file->setDocumentRefTarget(container.object());
             file->setProxyState(eOmxFileLink_Internal);
         }, "->   DLC"},
        {"an external path wins over a link left behind", [&] {
             file->setProxyState(eOmxFileLink_External);
             file->setStoredPath(u"..\\java\\Job.jar");
         }, "..\\java\\Job.jar"},
        {"an external file without a path", [&] { file->setStoredPath(u""); }, ""},
        {"a path of a file that is not external", [&] {
             file->setProxyState(eOmxFileLink_None);
             file->setStoredPath(u"/somewhere/a.bin");
             file->setDocumentRefTarget(nullptr);
         }, ""},
        {"a link whose document is gone", [&] {
             // The link names an ID that no element has, so there is no document to show although
             // the state says internal.
             file->getDocumentRef()->setOdxLink(u"ID.GONE", u"GONE", u"CONTAINER");
             file->setProxyState(eOmxFileLink_Internal);
         }, ""},
    };
    for (const auto& c : cases) {
        c.set();
        field.bind(file.object(), nullptr);
        EXPECT_EQ(shown(), c.shown) << c.name;
        CString t;
        // The text for a list cell must agree with the field, so both are checked against the same
        // expected value.
        field.formatValue(file.object(), t);
        EXPECT_EQ(u8(t), c.shown) << c.name;
    }
}

TEST_F(FileRefBench, ClearReadOnlyAndUndo) {
    file->setDocumentRefTarget(container.object());
    file->setProxyState(eOmxFileLink_Internal);
    db()->commit(true);
    field.bind(file.object(), nullptr);

    // Read-only: shown, but no dialog opens and Clear keeps the link.
    field.bindTyped(file.get(), nullptr, true);
    {
        kelmot::test::PromptScript script;   // an unexpected prompt fails the script
        field.selectReference();
        field.SendMessage(WM_COMMAND, ID_REF_CLEAR);
        EXPECT_TRUE(script.log().empty());
    }
    EXPECT_EQ(shown(), "->   DLC");
    EXPECT_EQ(file->getDocumentRefTarget().get(), container.object());

    // A choice is one step of undo: the link comes back and the field follows.
    field.bindTyped(file.get(), nullptr, false);
    choose(nullptr, u"/x/y.bin");
    EXPECT_EQ(shown(), "/x/y.bin");
    // The new state, the path and the removed link are committed together, so a single undo must
    // bring back all three.
    db()->commit(true);
    db()->undo();
    EXPECT_EQ(file->getDocumentRefTarget().get(), container.object());
    EXPECT_EQ(file->getProxyState(), eOmxFileLink_Internal);
    // Before the choice there was no path at all, so undo has to remove it and not just leave it
    // empty.
    EXPECT_FALSE(file->hasStoredPath());
    // No bind comes after the undo: this field follows the model by itself, unlike the type
    // combos.
    EXPECT_EQ(shown(), "->   DLC");

    // Clear: no link kind, no document, no path.
    file->setStoredPath(u"/left/over");
    field.SendMessage(WM_COMMAND, ID_REF_CLEAR);
    EXPECT_EQ(file->getProxyState(), eOmxFileLink_None);
    EXPECT_EQ(file->getDocumentRef()->getKind(), 0u);
    EXPECT_EQ(u8(file->getStoredPath()), "");
    EXPECT_EQ(shown(), "");
}

TEST_F(FileRefBench, TheEntryFunctionWritesWhatTheInstalledSelectionAnswers) {
    OmxFlashPtr unnamed = manager.getDatabaseRoot()->appendFlashs();   // no ODX ID: no link can name it
    unnamed->removeOdxId();   // as a file may leave it out
    // Each row is one answer of the selection and the state expected after it. The rows run on the
    // same file and build on each other: the path /p/a.jar from the second row is still expected
    // in the third and fourth, which write no path.
    struct Answer {
        const char* name;
        ODBObject* context;
        ODBObject* document;
        const char16_t* path;
        ODBObject* linked;
        int kind;
        const char* stored;
    } answers[] = {
        {"a document", file.object(), comparams.object(), u"", comparams.object(), eOmxFileLink_Internal, ""},
        {"a path", file.object(), nullptr, u"/p/a.jar", nullptr, eOmxFileLink_External, "/p/a.jar"},
        {"a document that cannot be linked", file.object(), unnamed.object(), u"", nullptr, eOmxFileLink_External,
         "/p/a.jar"},
        {"a context that is no file: only the link", container.object(), container.object(), u"", container.object(),
         eOmxFileLink_External, "/p/a.jar"},
    };
    ODBObjectPtr presetSeen;
    for (const Answer& a : answers) {
        refSelection().selectOdxFileRef = [&](ODBObject*, ODBObjectPtr& document, CString& path, DbManager*) {
            // The document that comes in is what the selection would open on. It is saved before
            // the answer overwrites it, and after the loop it holds the value from the last row.
            presetSeen = document;
            document = ODBObjectPtr(a.document);
            path = a.path;
            return true;
        };
        // The context decides how much is written. With the file, the link, its state and the path
        // are set; with the container, only the reference passed as third argument changes.
        editOdxFileRef(a.context, nullptr, file->getDocumentRef().get(), &manager);
        EXPECT_EQ(file->getDocumentRefTarget().get(), a.linked) << a.name;
        EXPECT_EQ(file->getProxyState(), a.kind) << a.name;
        EXPECT_EQ(u8(file->getStoredPath()), a.stored) << a.name;
    }
    // The third row ended with no linked document, so the fourth call has none to offer.
    EXPECT_EQ(presetSeen.get(), nullptr) << "no document was linked before the last answer";
    // This double declines the dialog: false must reach the caller and the link must stay as it
    // was.
    refSelection().selectOdxFileRef = [&](ODBObject*, ODBObjectPtr& document, CString&, DbManager*) {
        presetSeen = document;
        return false;
    };
    EXPECT_FALSE(editOdxFileRef(file.object(), nullptr, file->getDocumentRef().get(), &manager));
    EXPECT_EQ(presetSeen.get(), container.object()) << "the selection opens on the linked document";
    EXPECT_EQ(file->getDocumentRefTarget().get(), container.object());
    // Without a reference there is nothing to write the answer to, so the call returns false.
    EXPECT_FALSE(editOdxFileRef(file.object(), nullptr, nullptr, &manager));
    // Nothing installed: false, nothing written, no dialog.
    refSelection().selectOdxFileRef = nullptr;
    {
        kelmot::test::PromptScript script;
        // The script would record a prompt, so its empty log shows that the call gave up without
        // asking the user.
        EXPECT_FALSE(editOdxFileRef(file.object(), nullptr, file->getDocumentRef().get(), &manager));
        EXPECT_TRUE(script.log().empty());
    }
    EXPECT_EQ(file->getDocumentRefTarget().get(), container.object());
}
