/*
 * Runs a dialog that asks for a target path and writes a database tree there as RTF. OnInitDialog
 * binds the controls and proposes a path; OnOK reads the path back, has reportText build the whole
 * document in memory and only then touches the disk. reportText walks three levels below the root,
 * and the names it prints go through rtf, so text from the database cannot break the markup.
 */
#include "platform/noctapub/ReportWizard.h"

#include "platform/noctapub/resources/resource.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_export.h"
#include "platform/orvadb/omx.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace orvadb;
namespace fs = std::filesystem;

namespace {

constexpr DbObjectClass kDiagLayer = 1;
constexpr DbObjectClass kDiagComm = 9;

// RTF text of a UTF-16 text: the control characters escaped, everything beyond ASCII as \uN?.
std::string rtf(std::u16string_view s) {
    std::string out;
    for (char16_t c : s) {
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == u'\n') {
            // Control characters below 0x20 other than the newline match no branch and are
            // dropped.
            out += "\\line ";
        } else if (c >= 0x20 && c < 0x80) {
            out += static_cast<char>(c);
        } else if (c >= 0x80) {
            // RTF takes this number as a signed 16-bit value, so 0xFFFD is written as -3. A
            // character stored as a surrogate pair gives two escapes in a row.
            out += "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
        }
    }
    return out;
}

// Resolves both steps by member name through the class metadata; a class without the member, or an
// object without the child, gives an empty string instead of an error.
MString longNameOf(const ODBObject* o) {
    const MemberMeta* m = o->getClassMeta()->member("LongName");
    const ODBObject* ln = m ? getChildObject(o, m) : nullptr;
    const MemberMeta* content = ln ? ln->getClassMeta()->member("Content") : nullptr;
    return content ? getText(ln, content) : MString();
}

// One paragraph: the short name in bold, the long name after it.
std::string line(const ODBObject* o, int indentTwips, int halfPoints) {
    // The outer braces keep indent and font size from leaking into the next paragraph. Sizes are
    // in half points, so 28 prints as 14 point, and 360 twips indent by a quarter inch.
    std::string s = "{\\pard\\li" + std::to_string(indentTwips) + "\\sa60\\fs" + std::to_string(halfPoints) + "\\b " +
                    rtf(o->getShortName()) + "\\b0";
    const MString ln = longNameOf(o);
    if (!ln.empty()) s += "\\tab " + rtf(ln);
    return s + "\\par}\n";
}

template <class F>
void forEachChild(const ODBObject* o, F&& f) {
    // Visits direct children only, list by list; empty slots are skipped, so f never receives
    // null.
    for (uint32_t l = 0; l < o->getListCount(); ++l)
        for (uint32_t i = 0; i < o->getChildCount(l); ++i)
            if (ODBObject* c = o->getChild(l, i)) f(c);
}

}  // namespace

CReportWizard::CReportWizard(LPCTSTR caption, OmxKelmotDb* root, CWnd* parent, UINT, HBITMAP watermark, HPALETTE,
                             HBITMAP header)
    : CDialog(IDD_NOCTAPUB_REPORT_FILE, parent), m_caption(caption ? caption : u""), m_root(root, true),
      m_watermarkBitmap(watermark), m_headerBitmap(header) {
    linkNoctapubResources();
}

BOOL CReportWizard::OnInitDialog() {
    // The base call comes first because the controls must exist before they can be subclassed.
    CDialog::OnInitDialog();
    SetWindowText(m_caption);
    m_fileEdit.SubclassDlgItem(IDC_NOCTAPUB_OUTPUT_FILE, this);
    m_watermark.SubclassDlgItem(IDC_NOCTAPUB_WATERMARK, this);
    m_header.SubclassDlgItem(IDC_NOCTAPUB_HEADER, this);
    m_watermark.SetBitmap(m_watermarkBitmap);
    m_header.SetBitmap(m_headerBitmap);
    m_watermark.ShowWindow(m_watermarkBitmap ? SW_SHOW : SW_HIDE);
    m_header.ShowWindow(m_headerBitmap ? SW_SHOW : SW_HIDE);
    // proposed: the database's name with ".rtf", beside it
    ODB* db = m_root ? m_root.object()->getDatabase() : nullptr;
    // A database at /data/cars.db proposes /data/cars.rtf; without a database or a file path the
    // field is left as it is.
    const fs::path dbPath(db ? toUtf8(db->getFilePath()) : std::string());
    if (!dbPath.empty())
        m_fileEdit.SetWindowText(CString(fromUtf8((dbPath.parent_path() / (dbPath.stem().string() + ".rtf")).string())));
    return TRUE;
}

// A null root still gives a complete document, holding just the heading.
std::string CReportWizard::reportText(OmxKelmotDb* root) {
    std::string s = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n"
                    "{\\pard\\sa200\\fs32\\b Database report\\b0\\par}\n";
    ODBObject* r = reinterpret_cast<ODBObject*>(root);
    if (r) {
        ODB* db = r->getDatabase();
        if (db && !db->getFilePath().empty()) s += "{\\pard\\sa200\\fs20 " + rtf(db->getFilePath()) + "\\par}\n";
        forEachChild(r, [&](ODBObject* container) {
            // An object whose class has an empty ODX extension is left out together with
            // everything below it.
            if (!*odxExtensionOf(container->getClassId())) return;
            s += line(container, 0, 28);
            forEachChild(container, [&](ODBObject* layer) {
                if (!layer->isA(kDiagLayer)) return;
                s += line(layer, 360, 24);
                forEachChild(layer, [&](ODBObject* service) {
                    if (service->isA(kDiagComm)) s += line(service, 720, 20);
                });
            });
        });
    }
    return s + "}\n";
}

void CReportWizard::OnOK() {
    m_fileEdit.GetWindowText(m_outputFile);
    m_outputFile.Trim();
    // Returning without the base OnOK keeps the dialog open for another try.
    if (m_outputFile.IsEmpty()) {
        AfxMessageBox(u"Please enter the file to write the report to!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // written beside the target and renamed over it, so a failed write keeps an older report
    const fs::path target(toUtf8(MString(m_outputFile.GetString())));
    // Keeping the same directory lets the rename stay within one file system, and the process id
    // separates two programs writing to the same target.
    const fs::path temp = target.string() + ".tmp" + std::to_string(getpid());
    const std::string text = reportText(m_root.get());
    bool ok;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // Buffered output may fail only when flushed, so the state is tested afterwards. The block
        // then closes the file before the rename.
        out.flush();
        ok = static_cast<bool>(out);
    }
    std::error_code ec;
    if (ok) fs::rename(temp, target, ec);
    if (!ok || ec) {
        // Reusing ec is harmless here, since the failure has already been decided.
        fs::remove(temp, ec);
        CString msg;
        msg.Format(u"The report cannot be written to %s!", m_outputFile.GetString());
        AfxMessageBox(msg, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CDialog::OnOK();
}
