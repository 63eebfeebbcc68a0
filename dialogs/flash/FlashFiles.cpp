#include "dialogs/flash/FlashFiles.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "editors/DbControl.h"
#include "hub/DbManager.h"
#include "hub/OutputView.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/lorvane/JqvByteField.h"
#include "platform/mfc/afxprompt.h"
#include "platform/orvadb/enums.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"
#include "platform/pavlet/jqvdialogs.h"

namespace {

constexpr const char16_t* kUnsupportedMessage = u"No flash file format selected!\n Only *.bin, *.hex, *.mot are allowed.";
constexpr DWORD kImportFlags = 0x801004;
// Sizing and hide read-only, and the question before a file is replaced.
constexpr DWORD kExportFlags = 0x800004 | OFN_OVERWRITEPROMPT;

enum class FlashKind { Binary, Text, Unsupported };

FlashKind kindOf(const CString& path) {
    switch (Bramkit::FileTool::getFileType(path.ToUtf8())) {
        case Bramkit::FileTool::TypeBinary: return FlashKind::Binary;
        case Bramkit::FileTool::TypeIntelHex:
        case Bramkit::FileTool::TypeMotorolaS: return FlashKind::Text;
        default: return FlashKind::Unsupported;
    }
}

void reportLine(DbManager* manager, const CString& line) {
    if (COutputView* view = manager ? manager->getOutputView() : nullptr) view->addLine(line, kOutputImport);
}

// The system's text of the last failure, at most 1023 characters.
void reportSystemError(DbManager* manager, int error) {
    CString text(std::strerror(error));
    if (text.GetLength() > 1023) text = text.Left(1023);
    reportLine(manager, text);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openFile(const CString& path, const char* mode) { return File(std::fopen(path.ToUtf8().c_str(), mode)); }

// The DATA text of a flash data or of a data record's DATA, without a copy through CString.
MString dataOf(ODBObject* owner) {
    if (auto* flash = omxCast<OmxFlashdata>(owner)) return flash->getData();
    if (auto* data = omxCast<OmxData>(owner)) return data->getContent();
    return MString();
}

// The text is handed over: the DATA of a large file is not copied again into the undo step.
void setDataOf(ODBObject* owner, MString&& text) {
    const char* member = omxCast<OmxFlashdata>(owner) ? "Data" : omxCast<OmxData>(owner) ? "Content" : nullptr;
    if (member) orvadb::setTextMoved(owner, owner->getClassMeta()->member(member), std::move(text));
}

// The two upper-case hexadecimal digits of each byte value.
struct HexPair {
    char16_t high, low;
};
constexpr std::array<HexPair, 256> kHexPairs = [] {
    constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::array<HexPair, 256> pairs{};
    for (size_t i = 0; i < pairs.size(); ++i) pairs[i] = {digits[i >> 4], digits[i & 15]};
    return pairs;
}();

bool readBinary(const CString& path, DbManager* manager, MString& data) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path.ToUtf8(), ec);
    // Without its size (a folder, a device, a pipe) the file is not one of bytes to take.
    if (ec) {
        reportSystemError(manager, ec.value());
        return false;
    }
    if (size > kMaxFlashImportBytes) {
        reportLine(manager, u"Error: " + path + u" is larger than 256 MiB and cannot be imported.");
        return false;
    }
    File file = openFile(path, "rb");
    if (!file) {
        reportSystemError(manager, errno);
        return false;
    }
    // Read a block at a time into a text sized once: a file of many megabytes takes no copy of
    // its bytes and no allocation per byte.
    const size_t bytes = static_cast<size_t>(size);
    MString text(bytes * 2, u'\0');
    char16_t* out = text.data();
    unsigned char block[65536];
    for (size_t done = 0; done < bytes;) {
        const size_t want = std::min(sizeof block, bytes - done);
        if (std::fread(block, 1, want, file.get()) != want) {
            reportSystemError(manager, std::ferror(file.get()) ? errno : EIO);
            return false;
        }
        for (size_t i = 0; i < want; ++i) {
            const HexPair& pair = kHexPairs[block[i]];
            *out++ = pair.high;
            *out++ = pair.low;
        }
        done += want;
    }
    data = std::move(text);
    return true;
}

// Every line without its line end (LF, or CR LF), each followed by CR LF.
bool readText(const CString& path, DbManager* manager, MString& data) {
    File file = openFile(path, "rb");
    if (!file) {
        reportSystemError(manager, errno);
        return false;
    }
    std::string content;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) content.append(buffer, n);
    if (std::ferror(file.get())) {
        reportSystemError(manager, errno ? errno : EIO);
        return false;
    }
    // The bytes as Latin-1 characters.
    data.clear();
    data.reserve(content.size() + content.size() / 16 + 2);
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        const size_t next = end == std::string::npos ? content.size() : end + 1;
        if (end == std::string::npos) end = content.size();
        if (end > start && end < content.size() && content[end - 1] == '\r') --end;
        for (size_t i = start; i < end; ++i) data.push_back(static_cast<unsigned char>(content[i]));
        data.append(u"\r\n");
        start = next;
    }
    return true;
}

bool writeBytes(const CString& path, DbManager* manager, const char* bytes, size_t size) {
    File file = openFile(path, "wb");
    if (!file) {
        reportSystemError(manager, errno);
        return false;
    }
    if ((size && std::fwrite(bytes, 1, size, file.get()) != size) || std::fflush(file.get()) != 0) {
        reportSystemError(manager, errno ? errno : EIO);
        return false;
    }
    return true;
}

// Whether the bytes give the DATA back: the same pairs, in either case, blanks and commas aside
// (an odd group of digits would come back with a leading 0).
bool readsBack(const MString& data, const JqvByteFieldImpl& field) {
    // Compared digit by digit against the bytes: the DATA of a large file runs to many megabytes.
    static const char16_t digits[] = u"0123456789ABCDEF";
    const std::vector<uint8_t>& bytes = field.getBytes();
    const size_t total = bytes.size() * 2;
    size_t at = 0;
    for (char16_t c : data) {
        if (c == u' ' || c == u',') continue;
        if (c >= u'a' && c <= u'f') c = static_cast<char16_t>(c - u'a' + u'A');
        if (at >= total) return false;
        const uint8_t byte = bytes[at / 2];
        if (digits[at % 2 ? byte & 15 : byte >> 4] != c) return false;
        ++at;
    }
    return at == total;
}

// The DATA with every character that is no hexadecimal digit made a blank: the byte groups of
// a text file's lines (":10..." and "S1..." alike), which no decoding of its format reads.
MString hexDigitGroups(const MString& data) {
    MString groups(data);
    for (char16_t& c : groups)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) c = u' ';
    return groups;
}

bool writeBinary(const MString& data, const CString& path, DbManager* manager) {
    JqvByteFieldImpl field;
    try {
        field.init(data);
    } catch (const JqvByteFieldError&) {
        field.init(hexDigitGroups(data));
    }
    const std::vector<uint8_t>& bytes = field.getBytes();
    if (!writeBytes(path, manager, reinterpret_cast<const char*>(bytes.data()), bytes.size())) return false;
    // Bytes that would not come back as the DATA: the author hears what the file holds.
    if (!readsBack(data, field)) {
        CString line;
        line.Format(u"Warning: the DATA is no byte string; %s holds the %llu bytes of its hexadecimal digits.",
                    path.GetString(), static_cast<unsigned long long>(bytes.size()));
        reportLine(manager, line);
    }
    return true;
}

// The DATA without CR, each LF written as CR LF, the characters as Latin-1 bytes.
bool writeText(const MString& data, const CString& path, DbManager* manager) {
    std::string out;
    out.reserve(data.size() + data.size() / 16 + 2);
    for (const char16_t c : data) {
        if (c == u'\r') continue;
        if (c == u'\n') out.push_back('\r');
        out.push_back(static_cast<char>(c & 0xFF));
    }
    return writeBytes(path, manager, out.data(), out.size());
}

CString databaseFolder(DbManager* manager) {
    ODB* db = manager ? manager->getDatabase() : nullptr;
    if (!db) return CString();
    const std::filesystem::path file(orvadb::toUtf8(db->getFilePath()));
    return CString::FromUtf8(file.parent_path().string());
}

}  // namespace

CString flashFormatName(ODBObject* dataOwner) {
    int32_t value = 0;
    if (auto* flash = omxCast<OmxFlashdata>(dataOwner)) {
        if (OmxDataformatPtr format = flash->getDataformat()) value = format->getSelection();
    } else if (auto* data = omxCast<OmxData>(dataOwner)) {
        if (auto* record = omxCast<OmxDataRecord>(data->getParent())) value = record->getDataformat();
    } else if (auto* record = omxCast<OmxDataRecord>(dataOwner)) {
        value = record->getDataformat();
    }
    if (!value) return CString();
    return CString(getEnumStringByValue(static_cast<eOmxDataformatSelection>(value)).c_str());
}

const char16_t* flashFileFilter(bool import, const CString& formatName) {
    if (import) {
        if (formatName == u"INTEL-HEX")
            return u"Intel Hex files (*.hex)|*.hex|Supported files (*.bin; *.hex; *.mot; *.s3; *.s19)|*.bin; *.hex; "
                   u"*.mot; *.s3; *.s19|All files (*.*)|*.*||";
        if (formatName == u"MOTOROLA-S")
            return u"Motorola S files (*.mot; *.s3; *.s19)|*.mot; *.s3; *.s19|Supported files (*.bin; *.hex; *.mot; "
                   u"*.s3; *.s19)|*.bin; *.hex; *.mot; *.s3; *.s19|All files (*.*)|*.*||";
        if (formatName == u"BINARY")
            return u"Binary files (*.bin)|*.bin|Supported files (*.bin; *.hex; *.mot; *.s3; *.s19)|*.bin; *.hex; *.mot; "
                   u"*.s3; *.s19|All files (*.*)|*.*||";
    } else {
        if (formatName == u"INTEL-HEX")
            return u"Intel Hex files (*.hex)|*.hex|Binary files (*.bin)|*.bin|Motorola S files (*.mot; *.s3; "
                   u"*.s19)|*.mot; *.s3; *.s19||";
        if (formatName == u"MOTOROLA-S")
            return u"Motorola S files (*.mot; *.s3; *.s19)|*.mot; *.s3; *.s19;|Binary files (*.bin)|*.bin|Intel Hex "
                   u"files (*.hex)|*.hex||";
        if (formatName == u"BINARY")
            return u"Binary files (*.bin)|*.bin|Intel Hex files (*.hex)|*.hex|Motorola S files (*.mot; *.s3; "
                   u"*.s19)|*.mot; *.s3; *.s19||";
    }
    return u"Supported files (*.bin; *.hex; *.mot; *.s3; *.s19)|*.bin; *.hex; *.mot; *.s3; *.s19|All files (*.*)|*.*||";
}

const char16_t* flashFileExtension(const CString& formatName) {
    if (formatName == u"INTEL-HEX") return u"hex";
    if (formatName == u"MOTOROLA-S") return u"mot";
    return u"bin";
}

CString flashFileDefaultName(const CString& shortName, const CString& formatName) {
    return (shortName.IsEmpty() ? CString(u"*") : shortName) + u"." + flashFileExtension(formatName);
}

bool importFlashFile(ODBObject* dataOwner, const CString& path, DbManager* manager) {
    if (!dataOwner) return false;
    MString data;
    switch (kindOf(path)) {
        case FlashKind::Binary:
            if (!readBinary(path, manager, data)) return false;
            break;
        case FlashKind::Text:
            if (!readText(path, manager, data)) return false;
            break;
        case FlashKind::Unsupported:
            AfxMessageBox(kUnsupportedMessage, MB_OK);
            return false;
    }
    setDataOf(dataOwner, std::move(data));
    if (ODB* db = manager ? manager->getDatabase() : nullptr) db->commit(true);
    return true;
}

bool exportFlashFile(ODBObject* dataOwner, const CString& path, DbManager* manager) {
    if (!dataOwner) return false;
    switch (kindOf(path)) {
        case FlashKind::Binary: return writeBinary(dataOf(dataOwner), path, manager);
        case FlashKind::Text: return writeText(dataOf(dataOwner), path, manager);
        case FlashKind::Unsupported: break;
    }
    AfxMessageBox(kUnsupportedMessage, MB_OK);
    return false;
}

void runFlashImport(ODBObject* dataOwner, DbManager* manager, bool readOnly, CWnd* parent) {
    if (readOnly || !dataOwner) return;
    CJqvFileDialog dialog(TRUE, nullptr, nullptr, kImportFlags, flashFileFilter(true, flashFormatName(dataOwner)),
                          u"Preferences", u"LastFlashFilePath", databaseFolder(manager), 0, parent, 1);
    dialog.SetOkButtonString(u"Import");
    if (dialog.DoModal() != IDOK) return;
    CWaitCursor wait;
    importFlashFile(dataOwner, dialog.GetPathName(), manager);
}

void runFlashExport(ODBObject* dataOwner, DbManager* manager, CWnd* parent) {
    if (!dataOwner) return;
    const CString format = flashFormatName(dataOwner);
    const CString name = flashFileDefaultName(CString(dataOwner->getShortName().c_str()), format);
    CJqvFileDialog dialog(FALSE, flashFileExtension(format), name, kExportFlags, flashFileFilter(false, format),
                          u"Preferences", u"LastFlashFilePath", databaseFolder(manager), 0, parent, 1);
    dialog.SetOkButtonString(u"Export");
    if (dialog.DoModal() != IDOK) return;
    CWaitCursor wait;
    exportFlashFile(dataOwner, dialog.GetPathName(), manager);
}
