// A frame holding the ECU view's page host on a DbManager opened on a new file in a temporary
// folder: the host is told of selections as the frame's would be.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ecuview/EcuViewEmptyDlg.h"
#include "ecuview/EcuViewTreeView.h"
#include "ecuview/EcuViewPages.h"
#include "ecuview/pages/EcuViewBaseDlg.h"
#include "hub/DbManager.h"
#include "hub/ItemInfo.h"
#include "platform/mfc/afxdocview.h"
#include "platform/mfc/afxframe.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"
#include "tests/support/kelmot_test_support.h"

namespace ecuhost {

using kelmot::test::u8;

struct TempFolder {
    std::filesystem::path dir;
    TempFolder() {
        char tmpl[] = "/tmp/kelmot_ecuview_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~TempFolder() { std::filesystem::remove_all(dir); }
    CString file(const char* n) const { return CString((dir / n).string().c_str()); }
};

class HostFrame : public CFrameWnd {
public:
    CECUViewEmptyDlg* host = nullptr;
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext*) override {
        CCreateContext ctx;
        ctx.m_pNewViewClass = RUNTIME_CLASS(CECUViewEmptyDlg);
        host = static_cast<CECUViewEmptyDlg*>(CreateView(&ctx));
        return host != nullptr;
    }
};

struct HostFixture : ::testing::Test {
    TempFolder tmp;
    DbManager manager{nullptr};
    HostFrame* frame = nullptr;

    void SetUp() override {
        ASSERT_TRUE(manager.openDatabase(tmp.file("host.qyd"), false)) << u8(manager.getLastError());
        frame = new HostFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"ECU-View", WS_OVERLAPPEDWINDOW, CRect(0, 0, 700, 500)));
        frame->host->setDbManager(&manager);
        kelmot::test::showActive(frame);
        kelmot::test::pump(5);
    }
    void TearDown() override {
        if (frame && frame->GetSafeHwnd()) frame->DestroyWindow();
        kelmot::test::pump();
        manager.closeDatabase(true, false);
    }
    CECUViewEmptyDlg* host() const { return frame->host; }
    ODB* db() { return manager.getDatabase(); }
    OmxKelmotDbPtr root() { return manager.getDatabaseRoot(); }
};

// The ECU view's two panes without the shell: the tree beside the page host.
class PanesFrame : public CFrameWnd {
public:
    CSplitterWnd splitter;
    CEcuViewTreeView* tree = nullptr;
    CECUViewEmptyDlg* host = nullptr;
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) override {
        if (!splitter.CreateStatic(this, 1, 2)) return FALSE;
        if (!splitter.CreateView(0, 0, RUNTIME_CLASS(CEcuViewTreeView), CSize(250, 400), ctx)) return FALSE;
        if (!splitter.CreateView(0, 1, RUNTIME_CLASS(CECUViewEmptyDlg), CSize(400, 400), ctx)) return FALSE;
        tree = static_cast<CEcuViewTreeView*>(splitter.GetPane(0, 0));
        host = static_cast<CECUViewEmptyDlg*>(splitter.GetPane(0, 1));
        return TRUE;
    }
};

struct PanesFixture : ::testing::Test {
    // The profile the rule-set and table options are read from.
    CWinApp app{u"JQV Kelmot"};
    TempFolder tmp;
    DbManager manager{nullptr};
    PanesFrame* frame = nullptr;

    void SetUp() override {
        ASSERT_TRUE(manager.openDatabase(tmp.file("panes.qyd"), false)) << u8(manager.getLastError());
        frame = new PanesFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"ECU-View", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
        frame->tree->setDbManager(&manager);
        frame->host->setDbManager(&manager);
        frame->tree->initTreeStyleAndImages();
        kelmot::test::showActive(frame);
        kelmot::test::pump(5);
    }
    void TearDown() override {
        if (frame && frame->GetSafeHwnd()) frame->DestroyWindow();
        kelmot::test::pump();
        manager.closeDatabase(true, false);
    }
    CEcuViewTreeView* tree() const { return frame->tree; }
    ODB* db() { return manager.getDatabase(); }
    OmxKelmotDbPtr root() { return manager.getDatabaseRoot(); }
    // The tree for a base variant, as the frame builds it.
    void build(ODBObject* base) {
        manager.setCurrentDiagLayer(OmxDiagLayerPtr(base));
        tree()->clearTree(true);
        tree()->buildEcuRootItems(base);
        tree()->buildTree(base);
    }
    HTREEITEM find(const char* pathText) const {
        return findBelow(nullptr, CString::FromUtf8(pathText));
    }
    // The item whose item path text is that text, or null.
    HTREEITEM findBelow(HTREEITEM start, const CString& text) const {
        CTreeCtrl& c = tree()->GetTreeCtrl();
        for (HTREEITEM i = start ? c.GetChildItem(start) : c.GetRootItem(); i; i = c.GetNextSiblingItem(i)) {
            if (tree()->getItemPathText(i) == text) return i;
            if (HTREEITEM f = findBelow(i, text)) return f;
        }
        return nullptr;
    }
    std::string selectedPath() const {
        return u8(tree()->getItemPathText(tree()->GetTreeCtrl().GetSelectedItem()));
    }
};

// One line per item: two blanks per level, the caption, then what opts asks for:
// 'i' " #icon", 'f' " {flags hex}", 'k' " <kind>".
std::string ecuOutline(CEcuViewTreeView* tree, const char* opts = "", HTREEITEM start = nullptr, int depth = 0);

}  // namespace ecuhost
