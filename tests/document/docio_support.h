// Shared pieces of the import, export and check command tests: a main window that records the
// end messages of jobs, a document open on a real database, small ODX fixtures.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "doc_support.h"
#include "document/DocumentJobs.h"
#include "platform/mfc/afxframe.h"
#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"
#include "platform/pavlet/progressbar.h"
#include "tests/support/kelmot_test_support.h"

namespace docio {

using namespace doctest;
using kelmot::test::PromptScript;

class JobMainWindow : public CFrameWnd {
public:
    std::vector<WPARAM> finished;
    bool ruleSet3 = false;
    // Posted before a command starts a job: the first pump of the job's wait runs duringJob.
    static constexpr UINT kProbeMessage = WM_APP + 71;
    std::function<void()> duringJob;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kProbeMessage) {
            if (duringJob) duringJob();
            return 0;
        }
        if (message == threadFinishedMessage()) {
            finished.push_back(wParam);
            if (auto* doc = reinterpret_cast<CKelEdiXDoc*>(lParam)) ruleSet3 = doc->m_importWithRuleSet3;
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

// Lowers the soft limit of this process's address space to what it uses now and `extra` bytes
// more (for a child process of a death test); false when it cannot.
inline bool limitAddressSpaceTo(uint64_t extra) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0) return false;
    limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + static_cast<rlim_t>(extra);
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

inline void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A layer container file with one base variant (and extra content inside it).
inline std::string containerOdx(const std::string& name, const std::string& inLayer = "", const std::string& attrs = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ODX MODEL-VERSION=\"2.2.0\"><DIAG-LAYER-CONTAINER ID=\"" + name +
           "\"" + attrs + "><SHORT-NAME>" + name + "</SHORT-NAME><BASE-VARIANTS><BASE-VARIANT ID=\"" + name +
           "_BV\"><SHORT-NAME>" + name + "_BV</SHORT-NAME>" + inLayer +
           "</BASE-VARIANT></BASE-VARIANTS></DIAG-LAYER-CONTAINER></ODX>\n";
}

struct DocIo : DocFixture {
    JobMainWindow* frame = new JobMainWindow;
    std::unique_ptr<CKelEdiXDoc> doc;
    fs::path dbPath;

    void SetUp() override {
        DocFixture::SetUp();
        ASSERT_TRUE(frame->Create(nullptr, u"main"));
        AfxGetApp()->m_pMainWnd = frame;
        COutputView::setJobOutputView(&output);
    }
    void TearDown() override {
        dropDocument();
        COutputView::setJobOutputView(nullptr);
        AfxGetApp()->m_pMainWnd = nullptr;
        frame->DestroyWindow();
        DocFixture::TearDown();
    }
    // End messages still queued go to this window, not to the next test's, and while the document
    // they name still exists.
    void dropDocument() {
        if (doc) doc->closeDatabase(true, false);
        kelmot::test::pump();
        doc.reset();
    }
    // A document on a new database "Engine.qyd" in the scratch folder.
    void open(const std::function<void(ODB*, OmxKelmotDbPtr)>& edit = {}, const char* name = "Engine.qyd") {
        dbPath = file(name);
        makeDatabase(dbPath, edit);
        dropDocument();
        doc = newDocument();
        ASSERT_TRUE(doc->OnOpenDocument(cs(dbPath)));
        doc->SetPathName(cs(dbPath), FALSE);
    }
    ODB* db() const { return doc->getDbManager()->getDatabase(); }
    OmxKelmotDbPtr root() const { return doc->getDbManager()->getDatabaseRoot(); }
    // The lines of a channel, once every queued line is stored.
    std::vector<std::string> lines(int channel) {
        kelmot::test::pump();
        output.flush();
        std::vector<std::string> out;
        for (int i = 0; i < output.getLineCount(channel); ++i) out.push_back(kelmot::test::utf8(output.getLineText(channel, i)));
        return out;
    }
    static size_t indexOf(const std::vector<std::string>& lines, const std::string& part, size_t from = 0) {
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].find(part) != std::string::npos) return i;
        return std::string::npos;
    }
    fs::path fixture(const std::string& name, const std::string& bytes) {
        writeFile(file("in") / name, bytes);
        return file("in") / name;
    }
    // Imports files into the document's database as the library does (for setting up).
    void importDirect(const std::vector<fs::path>& files) {
        std::vector<MString> paths;
        for (const auto& f : files) paths.push_back(orvadb::fromUtf8(f.string()));
        ImportSettings s;
        s.setImportProperties(false, false, false, true, true, false, false, false);
        ASSERT_TRUE(importODXToDatabase(db(), paths, nullptr, s, nullptr));
        db()->commit(true);
    }
};

// Every rule at its lowest severity for the test's time: real files alone leave references to
// files they came with open.
struct LenientChecker {
    LenientChecker() {
        DatabaseCheckConfig* c = getCheckerConfiguration();
        for (uint32_t i = 0; i < c->getRuleCount(); ++i) c->getRule(i)->setCurrentSeverity(c->getRule(i)->getMinimumSeverity());
    }
    ~LenientChecker() { getCheckerConfiguration()->resetToDefaults(); }
};

// The short names of the root's containers, in list order.
inline std::vector<std::string> containerNames(ODBObject* root) {
    std::vector<std::string> out;
    for (uint32_t l = 0; l < root->getListCount(); ++l)
        for (uint32_t i = 0; i < root->getChildCount(l); ++i) out.push_back(orvadb::toUtf8(root->getChild(l, i)->getShortName()));
    return out;
}

inline fs::path realData(const char* relative) {
    const fs::path dir = kelmot::test::testdataDir();
    return dir.empty() ? fs::path() : dir / relative;
}

#define SKIP_WITHOUT_TESTDATA()                                                          \
    if (kelmot::test::testdataDir().empty()) GTEST_SKIP() << "the real ODX files are not there"

}  // namespace docio
