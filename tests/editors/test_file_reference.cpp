// The file of an A-block: what the field shows for a link and for an external path, the choice
// "Internal"/"External" answered through the prompter, Clear, read-only, undo, the entry function.
#include <functional>

#include "editor_fixture.h"
#include "editors/reference/SelectOdxFileRefDlg.h"
#include "editors/reference/SpecialRefs.h"
#include "editors/resources/editor_resource.h"
#include "platform/orvadb/file_proxy.h"

using namespace edtest;
using namespace kelmot::editors;

namespace {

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
        db()->commit(true);
        ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
        field.bind(file.object(), nullptr);
    }
    void TearDown() override {
        field.UnsubclassWindow();
        comparams = OmxComparamSpecPtr();
        file = OmxFilePtr();
        Bench::TearDown();
    }
    std::string shown() const { return u8(text(IDC_EDIT1)); }
    // The selection dialog, answered by `act` inside its loop.
    void choose(std::function<int(CSelectOdxFileRefDlg&)> act) {
        kelmot::test::PromptScript script;
        script.dialog(IDD_SELECT_ODX_FILE_REF, [&](CDialog& d) { return act(static_cast<CSelectOdxFileRefDlg&>(d)); });
        field.selectReference();
        EXPECT_EQ(script.remaining(), 0u);
    }
};

CTreeCtrl& treeOf(CDialog& d) { return *static_cast<CTreeCtrl*>(d.GetDlgItem(IDC_SOF_TREE)); }

std::vector<std::string> documentsIn(CDialog& d) {
    std::vector<std::string> out;
    CTreeCtrl& tree = treeOf(d);
    for (HTREEITEM i = tree.GetChildItem(tree.GetRootItem()); i; i = tree.GetNextSiblingItem(i))
        out.push_back(u8(tree.GetItemText(i)));
    return out;
}

void selectDocument(CDialog& d, const char* name) {
    CTreeCtrl& tree = treeOf(d);
    for (HTREEITEM i = tree.GetChildItem(tree.GetRootItem()); i; i = tree.GetNextSiblingItem(i))
        if (u8(tree.GetItemText(i)) == name) tree.SelectItem(i);
}

int confirm(CDialog& d) {
    d.SendMessage(WM_COMMAND, IDOK);
    return IDOK;
}

std::string dialogText(CDialog& d, UINT id) {
    CString t;
    d.GetDlgItemText(id, t);
    return u8(t);
}

}  // namespace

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
             file->getDocumentRef()->setOdxLink(u"ID.GONE", u"GONE", u"CONTAINER");
             file->setProxyState(eOmxFileLink_Internal);
         }, ""},
    };
    for (const auto& c : cases) {
        c.set();
        field.bind(file.object(), nullptr);
        EXPECT_EQ(shown(), c.shown) << c.name;
        CString t;
        field.formatValue(file.object(), t);
        EXPECT_EQ(u8(t), c.shown) << c.name;
    }
}

TEST_F(FileRefBench, ChoosesADocumentAPathOrNothing) {
    // Internal: the documents of the database in their order, the chosen one linked.
    choose([&](CSelectOdxFileRefDlg& d) {
        CString caption;
        d.GetWindowText(caption);
        EXPECT_EQ(u8(caption), "Select Reference . . .");
        EXPECT_EQ(d.GetCheckedRadioButton(IDC_SOF_INTERNAL, IDC_SOF_EXTERNAL), static_cast<int>(IDC_SOF_INTERNAL));
        EXPECT_EQ(documentsIn(d), (std::vector<std::string>{"DLC", "CPS"}));
        EXPECT_FALSE(d.GetDlgItem(IDC_SOF_TEXT)->IsWindowEnabled());
        selectDocument(d, "CPS");
        return confirm(d);
    });
    EXPECT_EQ(file->getDocumentRefTarget().get(), comparams.object());
    EXPECT_EQ(file->getProxyState(), eOmxFileLink_Internal);
    EXPECT_TRUE(file->hasStoredPath() && file->getStoredPath().empty());
    EXPECT_EQ(shown(), "->   CPS");

    // External: the tree gives way to the text, even with a document selected before.
    choose([&](CSelectOdxFileRefDlg& d) {
        EXPECT_EQ(u8(treeOf(d).GetItemText(treeOf(d).GetSelectedItem())), "CPS");
        kelmot::test::click(d.GetDlgItem(IDC_SOF_EXTERNAL), 3, 3);
        EXPECT_FALSE(treeOf(d).IsWindowEnabled());
        EXPECT_TRUE(d.GetDlgItem(IDC_SOF_BROWSE)->IsWindowEnabled());
        EXPECT_EQ(dialogText(d, IDC_SOF_TEXT), "");
        d.SetDlgItemText(IDC_SOF_TEXT, u"/proj/java/Job.jar");
        return confirm(d);
    });
    EXPECT_FALSE(file->getDocumentRefTarget());
    EXPECT_EQ(file->getDocumentRef()->getKind(), 0u);
    EXPECT_TRUE(isExternalFile(*file));
    EXPECT_EQ(u8(file->getStoredPath()), "/proj/java/Job.jar");
    EXPECT_EQ(shown(), "/proj/java/Job.jar");

    // Cancel writes nothing; the field still shows what the model holds.
    file->setStoredPath(u"/proj/java/Other.jar");
    choose([&](CSelectOdxFileRefDlg& d) {
        EXPECT_EQ(d.GetCheckedRadioButton(IDC_SOF_INTERNAL, IDC_SOF_EXTERNAL), static_cast<int>(IDC_SOF_EXTERNAL));
        EXPECT_EQ(dialogText(d, IDC_SOF_TEXT), "/proj/java/Other.jar");
        d.SetDlgItemText(IDC_SOF_TEXT, u"");
        return IDCANCEL;
    });
    EXPECT_EQ(u8(file->getStoredPath()), "/proj/java/Other.jar");
    EXPECT_EQ(shown(), "/proj/java/Other.jar");

    // External with an empty path: the file is linked nowhere.
    choose([&](CSelectOdxFileRefDlg& d) {
        d.SetDlgItemText(IDC_SOF_TEXT, u"");
        return confirm(d);
    });
    EXPECT_EQ(file->getProxyState(), eOmxFileLink_None);
    EXPECT_EQ(u8(file->getStoredPath()), "");
    EXPECT_FALSE(file->getDocumentRefTarget());
    EXPECT_EQ(shown(), "");
}

TEST_F(FileRefBench, BrowseFillsThePathAndClearEmptiesTheChoice) {
    kelmot::test::PromptScript script;
    script.dialog(IDD_SELECT_ODX_FILE_REF, [&](CDialog& d) {
        kelmot::test::click(d.GetDlgItem(IDC_SOF_EXTERNAL), 3, 3);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SOF_BROWSE, BN_CLICKED),
                      reinterpret_cast<LPARAM>(d.GetDlgItem(IDC_SOF_BROWSE)->GetSafeHwnd()));
        EXPECT_EQ(dialogText(d, IDC_SOF_TEXT), "/data/flash.bin");
        return confirm(d);
    });
    script.file(AfxPromptKind::FileOpen, {CString(u"/data/flash.bin")});
    field.selectReference();
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_EQ(u8(file->getStoredPath()), "/data/flash.bin");

    // Clear in the dialog: Internal without a document unlinks the file.
    file->setDocumentRefTarget(container.object());
    file->setProxyState(eOmxFileLink_Internal);
    choose([&](CSelectOdxFileRefDlg& d) {
        EXPECT_EQ(u8(treeOf(d).GetItemText(treeOf(d).GetSelectedItem())), "DLC");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SOF_CLEAR, BN_CLICKED),
                      reinterpret_cast<LPARAM>(d.GetDlgItem(IDC_SOF_CLEAR)->GetSafeHwnd()));
        EXPECT_TRUE(d.GetSafeHwnd());   // Clear does not end the dialog
        return confirm(d);
    });
    EXPECT_FALSE(file->getDocumentRefTarget());
    EXPECT_EQ(file->getProxyState(), eOmxFileLink_None);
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
    choose([&](CSelectOdxFileRefDlg& d) {
        kelmot::test::click(d.GetDlgItem(IDC_SOF_EXTERNAL), 3, 3);
        d.SetDlgItemText(IDC_SOF_TEXT, u"/x/y.bin");
        return confirm(d);
    });
    EXPECT_EQ(shown(), "/x/y.bin");
    db()->commit(true);
    db()->undo();
    EXPECT_EQ(file->getDocumentRefTarget().get(), container.object());
    EXPECT_EQ(file->getProxyState(), eOmxFileLink_Internal);
    EXPECT_FALSE(file->hasStoredPath());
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
            presetSeen = document;
            document = ODBObjectPtr(a.document);
            path = a.path;
            return true;
        };
        editOdxFileRef(a.context, nullptr, file->getDocumentRef().get(), &manager);
        EXPECT_EQ(file->getDocumentRefTarget().get(), a.linked) << a.name;
        EXPECT_EQ(file->getProxyState(), a.kind) << a.name;
        EXPECT_EQ(u8(file->getStoredPath()), a.stored) << a.name;
    }
    EXPECT_EQ(presetSeen.get(), nullptr) << "no document was linked before the last answer";
    refSelection().selectOdxFileRef = [&](ODBObject*, ODBObjectPtr& document, CString&, DbManager*) {
        presetSeen = document;
        return false;
    };
    EXPECT_FALSE(editOdxFileRef(file.object(), nullptr, file->getDocumentRef().get(), &manager));
    EXPECT_EQ(presetSeen.get(), container.object()) << "the selection opens on the linked document";
    EXPECT_EQ(file->getDocumentRefTarget().get(), container.object());
    EXPECT_FALSE(editOdxFileRef(file.object(), nullptr, nullptr, &manager));
    refSelection().selectOdxFileRef = nullptr;
}

TEST_F(FileRefBench, TheSelectionAsTheAuthorSeesIt) {
    file->setProxyState(eOmxFileLink_External);
    file->setStoredPath(u"C:\\proj\\java\\Job.jar");
    choose([&](CSelectOdxFileRefDlg& d) {
        kelmot::test::showActive(&d);
        EXPECT_FALSE(kelmot::test::captureWindow(&d, "select_odx_file_ref.png").empty());
        return IDCANCEL;
    });
}
