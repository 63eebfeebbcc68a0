// What a selection's dialog showed when it opened (title, mode, radio, text, tree, preselected
// item), and the pick the script makes before it closes it.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

#include "platform/orvadb/odx/odx_import.h"

#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/resources/resource.h"
#include "refselect_fixture.h"

namespace rstest {

struct CapturedRun {
    bool opened = false;
    std::string title, tree, text, preselected;
    std::string radio;  // the checked kind radio, "" for none
    int mode = 0;
};

// A table or row by the named owners from its layer (or spec) down, any other object by its
// owner's short name and its own; "-" for none.
inline std::string ownerPath(ODBObject* o) {
    if (!o) return "-";
    const DbObjectClass cls = o->getClassId();
    if (cls != eOmxClass_Table && cls != eOmxClass_TableRow)
        return (o->getParent() ? u8(o->getParent()->getShortName()) + "/" : std::string()) + u8(o->getShortName());
    std::string path = u8(o->getShortName());
    for (ODBObject* up = o->getParent(); up && up->getParent(); up = up->getParent()) {
        if (!up->getShortName().empty()) path = u8(up->getShortName()) + "/" + path;
        if (up->isA(eOmxClass_DiagLayer)) break;
    }
    return path;
}

// Scripts the next reference dialog: records what it shows, selects pick ("" keeps the preset,
// "-" clears the selection through Clear), then presses button.
inline void expectSelection(kelmot::test::PromptScript& script, CapturedRun& seen, std::string pick = "",
                            int button = IDOK, std::string png = "") {
    script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [&seen, pick, button, png](CDialog& d) {
        SelectReferenceDlg& s = asSelect(d);
        seen.opened = true;
        CString t;
        d.GetWindowText(t);
        seen.title = u8(t);
        seen.tree = treeLines(s.tree());
        seen.mode = s.mode;
        using namespace kelmot::refselect;
        seen.radio = checked(d, IDC_REF_ODXLINK) ? "OdxLink" : checked(d, IDC_REF_SNREF) ? "SnRef"
                   : checked(d, IDC_REF_SNPATHREF) ? "SnPathRef" : "";
        seen.text = itemText(d, IDC_REF_TEXT);
        seen.preselected = ownerPath(s.selectedObject.get());
        if (!png.empty()) kelmot::test::captureWindow(&d, png);
        if (pick == "-") {
            clickButton(d, kelmot::refselect::IDC_REF_CLEAR);
        } else if (!pick.empty()) {
            EXPECT_TRUE(selectItem(s.tree(), pick)) << pick << "\n" << seen.tree;
        }
        clickButton(d, button);
        return -1;
    });
}

// Imports somersault.pdx and the named files of odxtools/from-tests into db. present tells
// whether the test data is there; the result names what failed to import, "" when all did.
inline std::string importSomersault(ODB* db, std::initializer_list<const char*> fromTests, bool& present) {
    namespace fs = std::filesystem;
    const fs::path data = kelmot::test::testdataDir();
    present = !data.empty() && fs::exists(data / "odxtools/somersault.pdx");
    if (!present) return {};
    if (importPDXToDatabase(db, orvadb::fromUtf8((data / "odxtools/somersault.pdx").string()).c_str(), nullptr) ==
        kPdxImportFailed)
        return "somersault.pdx";
    std::vector<MString> files;
    for (const char* f : fromTests) files.push_back(orvadb::fromUtf8((data / "odxtools/from-tests" / f).string()));
    ImportSettings settings;
    return importODXToDatabase(db, files, nullptr, settings, nullptr) ? std::string() : std::string("odxtools/from-tests");
}

}  // namespace rstest
