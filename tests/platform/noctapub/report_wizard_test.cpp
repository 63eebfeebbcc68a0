// The report wizard: its page, the RTF file it writes, the picture of its own resources.
#include "platform/noctapub/ReportWizard.h"
#include "platform/noctapub/resources/resource.h"
#include "platform/mfc/afxgdi.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/omx.h"
#include "tests/support/kelmot_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One container, one variant and two services. The names hold characters that RTF reserves
// (braces, a backslash) and one non-ASCII letter, so the report has to escape them. Reset has no
// long name, which covers an entry with a short name alone.
const char* kLayer = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX MODEL-VERSION="2.2.0"><DIAG-LAYER-CONTAINER ID="DLC"><SHORT-NAME>Body_{Ctrl}</SHORT-NAME><LONG-NAME>Body control</LONG-NAME>
 <BASE-VARIANTS><BASE-VARIANT ID="BV"><SHORT-NAME>BV</SHORT-NAME><LONG-NAME>Türmodul</LONG-NAME>
  <DIAG-COMMS>
   <DIAG-SERVICE ID="S1"><SHORT-NAME>ReadVIN</SHORT-NAME><LONG-NAME>Read VIN \ number</LONG-NAME></DIAG-SERVICE>
   <DIAG-SERVICE ID="S2"><SHORT-NAME>Reset</SHORT-NAME></DIAG-SERVICE>
  </DIAG-COMMS>
 </BASE-VARIANT></BASE-VARIANTS>
</DIAG-LAYER-CONTAINER></ODX>
)";

// Each test gets a folder named after the process id, with the document above imported into a new
// database there.
struct Fixture {
    fs::path dir = fs::temp_directory_path() / ("noctapub_test." + std::to_string(::getpid()));
    ODB* db = nullptr;
    Fixture() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the import opens the file.
        std::ofstream(dir / "body.odx-d") << kLayer;
        const MString path = orvadb::fromUtf8((dir / "Body.qyd").string());
        db = createKelmotDb(path.c_str());
        ImportSettings s;
        s.setImportProperties(false, false, false, true, true, false, false, false);
        EXPECT_TRUE(importODXToDatabase(db, {orvadb::fromUtf8((dir / "body.odx-d").string())}, nullptr, s, nullptr));
    }
    ~Fixture() {
        // The database goes first, since its path lies in the folder deleted next.
        db->release();
        std::error_code ec;
        // The error_code form does not throw when the delete fails, which matters in a destructor.
        fs::remove_all(dir, ec);
    }
    std::string read(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

}  // namespace

TEST(ReportWizard, WritesTheRtfReportOfContainersLayersAndServices) {
    Fixture f;
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(IDB_NOCTAPUB_REPORT));   // its own resources hold the picture
    OmxKelmotDbPtr root = f.db->getRoot();
    CReportWizard wizard(u"Report Wizard", root.get(), nullptr, 0, static_cast<HBITMAP>(bitmap.GetSafeHandle()), nullptr,
                         static_cast<HBITMAP>(bitmap.GetSafeHandle()));
    kelmot::test::PromptScript script;
    // DoModal blocks until the page ends, so the checks are queued beforehand and run while it is
    // open. The IDOK sent inside ends the page, and that result stands although the callback then
    // returns IDCANCEL.
    script.dialog(IDD_NOCTAPUB_REPORT_FILE, [&](CDialog& d) {
        auto& w = static_cast<CReportWizard&>(d);
        CString caption, file;
        w.GetWindowText(caption);
        w.m_fileEdit.GetWindowText(file);
        EXPECT_EQ(kelmot::test::utf8(caption), "Report Wizard");
        EXPECT_EQ(kelmot::test::utf8(file), (f.dir / "Body.rtf").string());
        EXPECT_TRUE(w.m_header.IsWindowVisible());
        kelmot::test::captureWindow(&w, "noctapub_report_wizard.png");
        w.SendMessage(WM_COMMAND, IDOK, 0);
        return IDCANCEL;
    });
    EXPECT_EQ(wizard.DoModal(), IDOK);
    const std::string rtf = f.read(f.dir / "Body.rtf");
    // rfind from position 0 can match only at the start, so this asks whether the text begins with
    // the RTF mark.
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    for (const char* part : {"\\b Body_\\{Ctrl\\}\\b0\\tab Body control", "\\b BV\\b0\\tab T\\u252?rmodul",
                             "\\b ReadVIN\\b0\\tab Read VIN \\\\ number", "\\b Reset\\b0\\par"})
        EXPECT_NE(rtf.find(part), std::string::npos) << part << "\n" << rtf;
    EXPECT_LT(rtf.find("ReadVIN"), rtf.find("Reset"));
    EXPECT_LT(rtf.find("BV"), rtf.find("ReadVIN"));
}

TEST(ReportWizard, WithoutPicturesAndOnCancelOrBadFolder) {
    Fixture f;
    OmxKelmotDbPtr root = f.db->getRoot();
    CReportWizard wizard(u"Report Wizard", root.get(), nullptr, 0, nullptr, nullptr, nullptr);
    kelmot::test::PromptScript script;
    script.dialog(IDD_NOCTAPUB_REPORT_FILE, [&](CDialog& d) {
        auto& w = static_cast<CReportWizard&>(d);
        EXPECT_FALSE(w.m_header.IsWindowVisible());
        EXPECT_FALSE(w.m_watermark.IsWindowVisible());
        w.m_fileEdit.SetWindowText(CString((f.dir / "no" / "such" / "r.rtf").string().c_str()));
        w.SendMessage(WM_COMMAND, IDOK, 0);   // refused with a message, the page stays
        // OK left the page open, so here the callback's answer decides what DoModal returns.
        return IDCANCEL;
    });
    // Queued before DoModal, because the message appears while the callback is still sending OK.
    script.messageBox(u"cannot be written", IDOK);
    EXPECT_EQ(wizard.DoModal(), IDCANCEL);
    EXPECT_FALSE(fs::exists(f.dir / "Body.rtf"));
    EXPECT_EQ(CReportWizard::reportText(nullptr).rfind("{\\rtf1", 0), 0u);
}
