/*
 * Exports text table entries and DTCs to CSV files and reads them back, one record per line below
 * a fixed head line. An export asks for a file, writes the head line and empties the caller's list
 * record by record. An import compares the head line first and then parses line by line, so that a
 * refused line is reported and the following ones are still tried. Both directions share the open
 * file, the manager whose output view takes the messages, and the two separators fetched in the
 * constructor. The writer and the parser of a record agree on column order and on which columns
 * are quoted, so a change to one needs the same change in the other.
 */
#include "lists/HandleCSV.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "appconfig/settings.h"
#include "editors/special/ModelHelpers.h"
#include "hub/DbManager.h"
#include "hub/OutputView.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/omx.h"
#include "platform/pavlet/jqvdialogs.h"

namespace {

// These spellings are part of the file format: the import compares a file's first line with them,
// so correcting one here makes files exported before unreadable.
const char16_t* const kTextTableHead[] = {u"SHORT-LABLE", u"SHORT-LABLE-TI", u"DESCRIPTION", u"DESCRIPTION-TI",
                                          u"CONTENT", u"CONTENT-TI", u"LOWER-LIMIT", u"LOWER-LIMIT-INTERVAL",
                                          u"UPPER_LIMIT", u"UPPER_LIMIT-INTERVAL", u"COMPU-INVERSE-VALUE"};
// The names of the error texts: both upper limits with a hyphen.
const char16_t* const kTextTableColumn[] = {u"SHORT-LABLE", u"SHORT-LABLE-TI", u"DESCRIPTION", u"DESCRIPTION-TI",
                                            u"CONTENT", u"CONTENT-TI", u"LOWER-LIMIT", u"LOWER-LIMIT-INTERVAL",
                                            u"UPPER-LIMIT", u"UPPER-LIMIT-INTERVAL", u"COMPU-INVERSE-VALUE"};
// Serves both the head line and the error texts, so an index here is the reported column number
// less one.
const char16_t* const kDtcHead[] = {u"ID", u"OID", u"SHORT-NAME", u"TROUBLE-CODE", u"DISPLAY-TROUBLE-CODE",
                                    u"TEXT", u"TEXT-TI", u"LEVEL"};

CString columnError(int column, const char16_t* name) {
    CString text;
    text.Format(u"column %d \"%s\".", column, name);
    return text;
}

// Separators stand between the names only, so eleven names give ten separators and none at the
// end.
CString joined(const char16_t* const* names, size_t count, const CString& separator) {
    CString line;
    for (size_t i = 0; i < count; ++i) {
        if (i) line += separator;
        line += names[i];
    }
    return line;
}

CString number(uint32_t v) {
    CString t;
    t.Format(u"%u", v);
    return t;
}

// Fifteen significant digits hide binary rounding: the sum of 0.1 and 0.2 is written as 0.3, not
// 0.30000000000000004. The price is that a value needing 16 or 17 digits does not come back bit
// for bit.
CString shortDouble(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", v);
    return CString(buffer);
}

std::string narrowPath(const CString& path) { return orvadb::toUtf8(MString(path.GetString())); }

}  // namespace

// An empty setting falls back to the semicolon or the double quote. Both are then cut to one
// character, because the field reader compares single characters and takes index 0 without asking
// for the length; the fallback has to come first so that this index exists.
CHandleCSV::CHandleCSV() : m_separator(getCsvSeparator()), m_textSeparator(getCsvTextSeparator()) {
    if (m_separator.IsEmpty()) m_separator = u";";
    if (m_textSeparator.IsEmpty()) m_textSeparator = u"\"";
    m_separator = m_separator.Left(1);
    m_textSeparator = m_textSeparator.Left(1);
}

CHandleCSV::~CHandleCSV() { closeFile(); }

// The pointer is reset, so a second call does nothing. The open methods, the end of each import or
// export and the destructor can therefore all call it.
void CHandleCSV::closeFile() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

// Without a manager or an output view the message is dropped silently, which is why the public
// methods store the manager before they do anything else.
void CHandleCSV::output(int channel, const CString& text) {
    if (COutputView* view = m_manager ? m_manager->getOutputView() : nullptr) view->addLine(text, channel);
}

// Has to run before the file is opened: the open methods already write their start or error
// message to this channel, and clearing it later would wipe that out.
void CHandleCSV::startChannel(int channel) {
    if (COutputView* view = m_manager ? m_manager->getOutputView() : nullptr) {
        view->selectChannel(channel);
        view->clearChannel(channel, true);
    }
}

// ---- files

bool CHandleCSV::openExportFile() {
    CJqvFileDialog dialog(FALSE, u"*.csv", u"*.csv", 0xC04, u"CSV Files (*.csv)|*.csv||", u"Preferences", u"LastCSVPath");
    dialog.SetTitleString(u"Please select a CSV-File");
    dialog.SetOkButtonString(u"Export");
    if (dialog.DoModal() != IDOK) return false;
    const CString path = dialog.GetPathName();
    std::error_code ec;
    if (std::filesystem::exists(narrowPath(path), ec) &&
        AfxMessageBox(u"CSV file already exists! Overwrite?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // The previous file is closed only once the user has chosen a path and agreed to overwrite; a
    // cancelled dialog leaves the current state as it was.
    closeFile();
    // Binary mode keeps the runtime from translating line ends; in text mode on Windows the CR LF
    // from writeLine would become CR CR LF.
    m_file = std::fopen(narrowPath(path).c_str(), "wb");
    if (!m_file) {
        CString error;
        error.Format(u"The file %s could not be created: %s", path.GetString(), std::strerror(errno));
        output(kOutputExport, error.Left(1024));
        return false;
    }
    m_path = path;
    CString start;
    start.Format(u"Starting export of selected Object(s) to the file:\n%s", path.GetString());
    output(kOutputExport, start);
    return true;
}

bool CHandleCSV::openImportFile() {
    CJqvFileDialog dialog(TRUE, u"*.csv", u"*.csv", 0xC04, u"CSV Files (*.csv)|*.csv||", u"Preferences", u"LastCSVPath");
    dialog.SetTitleString(u"Please select a CSV-File");
    dialog.SetOkButtonString(u"Import");
    if (dialog.DoModal() != IDOK) return false;
    const CString path = dialog.GetPathName();
    closeFile();
    // Binary mode hands over the bytes unchanged, so readLine itself has to drop the CR before an
    // LF.
    m_file = std::fopen(narrowPath(path).c_str(), "rb");
    if (!m_file) {
        CString error;
        error.Format(u"The file %s could not be opened: %s", path.GetString(), std::strerror(errno));
        output(kOutputImport, error.Left(1024));
        return false;
    }
    m_path = path;
    CString start;
    start.Format(u"Starting import of CSV file:\n%s", path.GetString());
    output(kOutputImport, start);
    return true;
}

// One byte is one character; CR LF and a lone LF end a line.
bool CHandleCSV::readLine(CString& line) {
    // False means that not a single byte was left. An empty line still gives true with an empty
    // text, and a last line without a line end is returned like the others, so callers must test
    // the result and not the text.
    line.Empty();
    if (!m_file) return false;
    std::u16string text;
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(m_file)) != EOF) {
        any = true;
        if (c == '\n') break;
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    if (!any) return false;
    if (!text.empty() && text.back() == u'\r') text.pop_back();
    line = CString(std::move(text));
    return true;
}

// Characters the 8-bit file cannot hold are written as "?".
void CHandleCSV::writeLine(const CString& text, const char16_t*) {
    // The line is assembled in full and written with one call. Codes up to 255 go out as the byte
    // of the same value, the counterpart of readLine.
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.GetLength()) + 2);
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        bytes.push_back(c > 255 ? '?' : static_cast<char>(static_cast<unsigned char>(c)));
    }
    bytes += "\r\n";
    if (m_file) std::fwrite(bytes.data(), 1, bytes.size(), m_file);
}

// Hands the text back unchanged and only notes a warning when it will not survive the file. The
// warnings collect in m_warnings and the record's writer prints them after its line; m_recordPath
// must already name the record. If a text both holds a separator and has wide characters, only the
// wide characters are named.
CString CHandleCSV::plain(const CString& text, int column, const char16_t* name) {
    const bool breaks = text.Find(m_separator) >= 0 || text.Find(u'\n') >= 0 || text.Find(u'\r') >= 0;
    bool wide = false;
    for (int i = 0; i < text.GetLength() && !wide; ++i) wide = text[i] > 255;
    if (breaks || wide) {
        CString warning;
        warning.Format(u"Warning: %s column %d \"%s\": %s", m_recordPath.GetString(), column, name,
                       wide ? u"characters above code 255 are written as \"?\"" : u"the text holds the separator or a line break and does not read back");
        m_warnings.push_back(warning);
    }
    return text;
}

// ---- fields

bool CHandleCSV::splitPlainField(CString& line, CString& field) const {
    // A field counts only when a separator follows it: "a;b" gives "a" and leaves "b". Without a
    // separator the line stays untouched, and readLastField relies on that to take the remainder.
    const int at = line.Find(m_separator);
    if (at < 0) {
        field.Empty();
        return false;
    }
    field = line.Left(at);
    line = line.Mid(at + m_separator.GetLength());
    return true;
}

bool CHandleCSV::readField(CString& line, CString& field) const {
    // Quoting is optional on input: a field that does not begin with the text separator is split
    // like a plain one.
    if (line.IsEmpty() || line[0] != m_textSeparator[0]) return splitPlainField(line, field);
    const char16_t quote = m_textSeparator[0];
    const char16_t separator = m_separator[0];
    CString rest = line.Mid(1);
    // Looks for the closing quote. For "a""b";c the search finds the pair after a, jumps behind
    // it, then finds the quote before the semicolon; the field becomes a"b and the line becomes c.
    int from = 0;
    for (;;) {
        const int at = rest.Find(quote, from);
        if (at < 0) break;
        // Only a quote directly followed by the separator closes the field. Doubled quotes inside
        // are reduced to one after the end is known, since doing so earlier would shift the
        // positions.
        if (at + 1 < rest.GetLength() && rest[at + 1] == separator) {
            CString text = rest.Left(at);
            CString doubled(quote, 2);
            text.Replace(doubled, CString(quote, 1));
            field = text;
            line = rest.Mid(at + 2);
            return true;
        }
        // A doubled quote is skipped as a pair. Otherwise the text a";b, written as "a"";b", would
        // end at the second quote of the pair, because a separator follows it.
        if (at + 1 < rest.GetLength() && rest[at + 1] == quote) {
            from = at + 2;
            continue;
        }
        break;
    }
    // Reached when no quote closes the field or another character follows one. Unlike the plain
    // split this also empties the line, so parsing cannot go on behind a broken quote.
    field.Empty();
    line.Empty();
    return false;
}

CString CHandleCSV::readLastField(CString& line) const {
    CString field;
    // Accepts the last column with or without a separator behind it: "5" and "5;" both give "5".
    // Whatever follows such a separator stays in the line and the parsers ignore it.
    if (!splitPlainField(line, field)) {
        field = line;
        line.Empty();
    }
    return field;
}

// Doubling comes before the enclosing quotes are added, so that those two stay single and
// readField can tell them from quotes in the text.
CString CHandleCSV::quoteField(const CString& text) const {
    CString inner = text;
    inner.Replace(m_textSeparator, m_textSeparator + m_textSeparator);
    return m_textSeparator + inner + m_textSeparator;
}

CString CHandleCSV::buildTextTableHeadLine() const { return joined(kTextTableHead, std::size(kTextTableHead), m_separator); }
CString CHandleCSV::buildDtcHeadLine() const { return joined(kDtcHead, std::size(kDtcHead), m_separator); }

// ---- conversions

namespace {
// Past leading blanks and a sign: where the C library's conversion looks for digits.
const char16_t* digitsAfterSign(const CString& text, bool& negative) {
    // The result points into the text's own buffer and is good only while that string lives
    // unchanged. It may point at the terminating zero.
    const char16_t* p = text.GetString();
    while (*p == u' ' || *p == u'\t') ++p;
    negative = *p == u'-';
    if (*p == u'+' || *p == u'-') ++p;
    return p;
}

// Leading blanks, a sign and the digits up to the first other character, saturated.
int64_t leadingInteger(const CString& text, int64_t low, int64_t high) {
    bool negative = false;
    const char16_t* p = digitsAfterSign(text, negative);
    // No digits give 0. The loop stops taking digits in once the value exceeds high + 1, which
    // keeps it from overflowing: with a high of 4294967295, "99999999999" stops at 9999999999 and
    // is clamped. A low bound must not lie below -(high + 1), or large negative numbers would be
    // cut short.
    int64_t v = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p)
        if (v <= high + 1) v = v * 10 + (*p - u'0');
    v = negative ? -v : v;
    return std::clamp(v, low, high);
}

// Blanks, a sign, at least one digit and blanks, nothing else: what the conversion reads whole.
bool isWholeDecimal(const CString& text) {
    // " +5 " passes; "", "-", "12a" and "1 2" do not. The size of the number is not looked at, so
    // numberFits has to judge the range.
    bool negative = false;
    const char16_t* p = digitsAfterSign(text, negative);
    if (!(*p >= u'0' && *p <= u'9')) return false;
    while (*p >= u'0' && *p <= u'9') ++p;
    while (*p == u' ' || *p == u'\t') ++p;
    return *p == 0;
}

// Whether the number the conversion reads from a cell lies from low to high; otherwise error
// names the column, what it holds and the values it may hold.
bool numberFits(const CString& text, int64_t low, int64_t high, int column, const char16_t* name, const char16_t* what,
                CString& error) {
    // Reads with bounds far wider than the permitted ones, so that a number too large is seen as
    // such. With 0 to 255 as reading bounds, "300" would already be clamped to 255 and pass. A
    // cell without digits reads as 0 and passes wherever 0 is permitted.
    constexpr int64_t kWide = int64_t(1) << 40;
    const int64_t v = leadingInteger(text, -kWide, kWide);
    if (v >= low && v <= high) return true;
    CString held = text;
    held.Trim();
    error.Format(u"column %d \"%s\" holds %s, which does not fit into %s (%lld to %lld).", column, name, held.GetString(),
                 what, static_cast<long long>(low), static_cast<long long>(high));
    return false;
}

// Skips blanks and a '+', then reads the number the floating-point conversion takes from what
// follows; `whole` tells whether nothing but blanks stands after it.
bool readDouble(const CString& text, double& value, bool* whole = nullptr) {
    // std::from_chars accepts neither leading blanks nor a plus sign, so they are skipped by hand.
    // It ignores the locale: the decimal sign is a point.
    const char16_t* p = text.GetString();
    while (*p == u' ' || *p == u'\t') ++p;
    if (*p == u'+') ++p;
    std::string narrow;
    // Copying ends at the first character outside ASCII. The pointer then does not stand on the
    // terminating zero, which makes the number count as not whole.
    for (; *p && *p < 128; ++p) narrow.push_back(static_cast<char>(*p));
    const char* end = narrow.data() + narrow.size();
    const auto result = std::from_chars(narrow.data(), end, value, std::chars_format::general);
    if (result.ec != std::errc()) return false;
    if (whole) *whole = !*p && std::string_view(result.ptr, end - result.ptr).find_first_not_of(" \t") == std::string_view::npos;
    return true;
}

// Blanks, a number the floating-point conversion reads whole and blanks, nothing else.
bool isWholeNumber(const CString& text) {
    double value = 0;
    bool whole = false;
    return readDouble(text, value, &whole) && whole;
}

// A TI is written only where the file gives one: an empty cell leaves none, not an empty one.
template <class Text>
void setTiOf(Text& text, const CString& ti) {
    if (!ti.IsEmpty())
        text->setTi(ti.GetString());
    else if (text->hasTi())
        text->removeTi();
}
}  // namespace

int32_t CHandleCSV::toInt(const CString& text) {
    // Text without digits gives 0 and numbers beyond 32 bits stop at the limits, so callers that
    // must tell these cases apart check the cell first.
    return static_cast<int32_t>(leadingInteger(text, INT32_MIN, INT32_MAX));
}

uint32_t CHandleCSV::toUInt(const CString& text) {
    // "-1" becomes 4294967295. The DTC import never gets that far, because numberFits refuses
    // negative trouble codes beforehand.
    const int64_t v = leadingInteger(text, -int64_t(UINT32_MAX), UINT32_MAX);
    // As the C library's unsigned conversion: a negative number wraps.
    return static_cast<uint32_t>(v < 0 ? static_cast<uint32_t>(v) : v);
}

double CHandleCSV::toDouble(const CString& text) {
    // Text that is no number, or one outside the range of a double, gives 0.
    double value = 0;
    return readDouble(text, value) ? value : 0.0;
}

// ---- text tables

void CHandleCSV::ExportTextTableCsv(DbManager* manager, std::list<OmxCompuScalePtr>* scales) {
    // The list is untouched when the user cancels or the file cannot be created; once writing
    // starts, it is emptied.
    if (!manager || !scales || scales->empty()) return;
    m_manager = manager;
    startChannel(kOutputExport);
    if (!openExportFile()) return;
    writeTextTableFile(scales);
    closeFile();
}

bool CHandleCSV::writeTextTableFile(std::list<OmxCompuScalePtr>* scales) {
    writeLine(buildTextTableHeadLine(), nullptr);
    // The size is taken before the loop removes the entries. Null entries count here but are not
    // written, so the summary can read "2 of 3".
    const int total = static_cast<int>(scales->size());
    int written = 0;
    while (!scales->empty()) {
        OmxCompuScalePtr scale = scales->front();
        scales->pop_front();
        if (!scale) continue;
        writeCompuScaleLine(scale);
        ++written;
    }
    CString summary;
    summary.Format(u"%d of %d TextTable entry(s) exported", written, total);
    output(kOutputExport, summary);
    output(kOutputExport, u"Export successful");
    return true;
}

void CHandleCSV::writeCompuScaleLine(OmxCompuScalePtr scale) {
    // Path and warnings belong to one record and are set anew before the first cell is built,
    // since plain uses both.
    m_recordPath = CString(scale->getPath());
    m_warnings.clear();
    const CString& s = m_separator;
    CString line;
    // The quoted columns warn only of what cannot be written.
    auto quoted = [&](const CString& text, int column) {
        // One character above 255 is enough to call plain, which looks through the whole text
        // itself; leaving the loop keeps the warning to one per cell. Its return value is not
        // needed here.
        for (int i = 0; i < text.GetLength(); ++i)
            if (text[i] > 255) {
                plain(text, column, kTextTableHead[column - 1]);
                break;
            }
        return quoteField(text);
    };
    // A missing element still writes its two separators. Dropping them would move all later cells
    // to the left and the import would read them as other columns.
    if (OmxShortLabelPtr label = scale->getShortLabel())
        line += quoted(label->getContent(), 1) + s + quoted(label->getTi(), 2) + s;
    else
        line += s + s;
    if (OmxDescriptionPtr desc = scale->getDescription())
        line += quoted(desc->getContent(), 3) + s + quoted(desc->getTi(), 4) + s;
    else
        line += s + s;
    OmxCompuConstPtr constant = scale->getCompuConst();
    OmxVtPtr vt = constant ? constant->getVt() : OmxVtPtr();
    if (vt)
        line += plain(vt->getContent(), 5, kTextTableHead[4]) + s + plain(vt->getTi(), 6, kTextTableHead[5]) + s;
    else
        line += s + s;
    if (OmxLowerLimitPtr lower = scale->getLowerLimit())
        line += plain(lower->getContent(), 7, kTextTableHead[6]) + s + number(static_cast<uint32_t>(lower->getIntervalType())) + s;
    else
        line += s + s;
    // The interval type goes out as its number, the form that columns 8 and 10 are read in.
    if (OmxUpperLimitPtr upper = scale->getUpperLimit())
        line += plain(upper->getContent(), 9, kTextTableHead[8]) + s + number(static_cast<uint32_t>(upper->getIntervalType())) + s;
    else
        line += s + s;
    OmxCompuInverseValuePtr inverse = scale->getCompuInverseValue();
    if (inverse && inverse->hasV()) line += shortDouble(inverse->getV());
    // This line ends with a separator behind its eleventh cell, unlike the head line;
    // readLastField takes both forms.
    line += s;
    writeLine(line, nullptr);
    for (const CString& w : m_warnings) output(kOutputExport, w);
}

void CHandleCSV::ImportTextTableCsv(DbManager* manager, OmxCompuMethodPtr compuMethod) {
    if (!manager || !compuMethod) return;
    m_manager = manager;
    startChannel(kOutputImport);
    if (!openImportFile()) return;
    // False stands for a wrong head line or for data lines that all failed. If at least one line
    // went in, the import counts as finished and the errors stand in the output.
    output(kOutputImport, readTextTableFile(compuMethod) ? u"Import finished." : u"Import not successful.");
    closeFile();
}

bool CHandleCSV::checkHeadLine(const CString& expected, int channel) {
    CString head;
    if (!readLine(head)) {
        output(channel, u"No head line found, file is empty.");
        return false;
    }
    // The line must begin with the expected text; more columns behind it are tolerated. The
    // expected text is built with the configured separator, so a file using another one stops
    // here, as does a file with a byte order mark in front.
    if (head.Find(expected) != 0) {
        CString message;
        message.Format(u"Head line is not correct. Please check your file:\nYour head line:\n%s\nExpecting head line:\n%s",
                       head.GetString(), expected.GetString());
        output(channel, message);
        return false;
    }
    return true;
}

namespace {
// Reads the lines after the head line; parse answers one line. The summary is the caller's.
template <class Parse>
void readDataLines(CHandleCSV& csv, Parse parse, std::function<bool(CString&)> read, std::function<void(const CString&)> out,
                   int& good, int& data) {
    int lineNumber = 1;
    CString line;
    while (read(line)) {
        ++lineNumber;
        if (line.IsEmpty()) continue;
        ++data;
        // The same text has two meanings: after a refused line it names the place of the error,
        // after an accepted one it is a warning.
        CString error;
        if (parse(line, error)) {
            ++good;
            // A line taken with a value the author may not have meant: named with its line.
            if (!error.IsEmpty()) {
                CString warning;
                warning.Format(u"Warning in line %d: %s", lineNumber, error.GetString());
                out(warning);
            }
            continue;
        }
        CString message;
        if (!error.IsEmpty())
            message.Format(u"Error in line %d at %s", lineNumber, error.GetString());
        else
            message.Format(u"Error in line %d", lineNumber);
        out(message);
        CString echo;
        echo.Format(u"    %s", line.GetString());
        out(echo);
    }
}
}  // namespace

bool CHandleCSV::readTextTableFile(OmxCompuMethodPtr compuMethod) {
    if (!checkHeadLine(buildTextTableHeadLine(), kOutputImport)) return false;
    // A file with nothing but the head line leaves both counts at 0 and is a successful import.
    int good = 0, data = 0;
    readDataLines(
        *this, [&](const CString& line, CString& error) { return parseTextTableLine(line, compuMethod, error); },
        [this](CString& line) { return readLine(line); }, [this](const CString& t) { output(kOutputImport, t); }, good, data);
    CString summary;
    summary.Format(u"%d of %d TextTable(s) imported.", good, data);
    output(kOutputImport, summary);
    // Data lines that all failed: the import did nothing.
    return !(data > 0 && good == 0);
}

bool CHandleCSV::parseTextTableLine(const CString& given, OmxCompuMethodPtr compuMethod, CString& error) {
    // Works in the order split, check, build, insert. The scale enters the table only with the
    // last step, so a line refused earlier adds nothing to it.
    if (!compuMethod) return false;
    OmxCompuInternalToPhysPtr i2p = compuMethod->getCompuInternalToPhys();
    if (!i2p) return false;
    CString line = given;
    CString f[11];
    // Columns 1 to 4 may be quoted and the others are plain, as writeCompuScaleLine writes them.
    // In a plain column a quote is an ordinary character.
    for (int c = 0; c < 10; ++c) {
        const bool ok = c < 4 ? readField(line, f[c]) : splitPlainField(line, f[c]);
        if (!ok) {
            error = columnError(c + 1, kTextTableColumn[c]);
            return false;
        }
    }
    f[10] = readLastField(line);
    error.Empty();
    // A limit the grid's cell would refuse, or an interval type beyond the enumeration, is refused
    // with the line, never stored as another value.
    if (codedBaseDataTypeOfMethod(compuMethod.get()) == eOmxDataType_AUint32)
        for (int c : {6, 8}) {
            // An empty limit is accepted and stored as empty content. Limits are checked only for
            // this base type; for others the text is taken as it stands.
            if (f[c].IsEmpty()) continue;
            if (!isWholeDecimal(f[c])) {
                error.Format(u"column %d \"%s\" holds no whole decimal number (\"%s\").", c + 1, kTextTableColumn[c],
                             f[c].GetString());
                return false;
            }
            // The digits are known to be clean here, so only the range is left: "4294967295"
            // passes, "4294967296" and "-1" are refused.
            if (!numberFits(f[c], 0, UINT32_MAX, c + 1, kTextTableColumn[c], u"a limit", error)) return false;
        }
    // An empty cell reads as 0 and passes. Columns 8 and 10 sit at indexes 7 and 9.
    for (int c : {7, 9})
        if (!numberFits(f[c], 0, eOmxIntervalType_Infinite, c + 1, kTextTableColumn[c], u"an interval type", error))
            return false;
    // "x" or "2a" read as far as their digits go: the author hears of it.
    for (int c : {7, 9})
        if (error.IsEmpty() && !f[c].IsEmpty() && !isWholeDecimal(f[c]))
            error.Format(u"column %d \"%s\" holds no whole decimal number (\"%s\"): the interval type is %d.", c + 1,
                         kTextTableColumn[c], f[c].GetString(), toInt(f[c]));
    // Only one warning fits into the error text, so a remark on an interval type takes precedence
    // over this one.
    if (error.IsEmpty() && !f[10].IsEmpty() && !isWholeNumber(f[10]))
        error.Format(u"column 11 \"COMPU-INVERSE-VALUE\" holds no number (\"%s\"): the inverse value is %s.",
                     f[10].GetString(), shortDouble(toDouble(f[10])).GetString());
    // The scale is built detached and goes in with one insert: one recorded change per line
    // instead of one per member, which keeps the undo record of a large file small.
    static const orvadb::MemberMeta* const scalesMember =
        orvadb::classMeta(OmxCompuInternalToPhysPtr::classId)->member("CompuScales");
    ODBObject* owner = i2p.object();
    OmxCompuScalePtr scale(orvadb::createDetached(owner->getDatabase(), OmxCompuScalePtr::classId));
    if (!scale) {
        error.Empty();
        return false;
    }
    OmxShortLabelPtr label = scale->getOrCreateShortLabel();
    OmxDescriptionPtr desc = scale->getOrCreateDescription();
    OmxCompuConstPtr constant = scale->getOrCreateCompuConst();
    OmxVtPtr vt = constant ? constant->getOrCreateVt() : OmxVtPtr();
    OmxLowerLimitPtr lower = scale->getOrCreateLowerLimit();
    OmxUpperLimitPtr upper = scale->getOrCreateUpperLimit();
    if (!label || !desc || !vt || !lower || !upper) {
        // A pending warning is dropped, since on failure it would be printed as the place of the
        // error; the message then gives the line number alone.
        error.Empty();
        return false;
    }
    label->setContent(f[0].GetString());
    setTiOf(label, f[1]);
    desc->setContent(f[2].GetString());
    setTiOf(desc, f[3]);
    vt->setContent(f[4].GetString());
    setTiOf(vt, f[5]);
    lower->setContent(f[6].GetString());
    // The earlier range check ensures that this conversion yields a number of the enumeration.
    lower->setIntervalType(toInt(f[7]));
    upper->setContent(f[8].GetString());
    upper->setIntervalType(toInt(f[9]));
    // An empty cell creates no inverse value, matching the export, which leaves the cell empty
    // when there is none.
    if (!f[10].IsEmpty()) {
        OmxCompuInverseValuePtr inverse = scale->getOrCreateCompuInverseValue();
        if (!inverse) {
            error.Empty();
            return false;
        }
        inverse->setV(toDouble(f[10]));
    }
    if (orvadb::insertObject(owner, scalesMember, scale.object())) return true;
    error.Empty();
    return false;
}

// ---- DTCs

void CHandleCSV::ExportDtcsCsv(DbManager* manager, std::list<OmxDtcPtr>* dtcs) {
    if (!manager || !dtcs || dtcs->empty()) return;
    m_manager = manager;
    startChannel(kOutputExport);
    if (!openExportFile()) return;
    writeDtcFile(dtcs);
    closeFile();
}

// Empties the caller's list as it writes, in the list's order.
bool CHandleCSV::writeDtcFile(std::list<OmxDtcPtr>* dtcs) {
    writeLine(buildDtcHeadLine(), nullptr);
    const int total = static_cast<int>(dtcs->size());
    int written = 0;
    while (!dtcs->empty()) {
        OmxDtcPtr dtc = dtcs->front();
        dtcs->pop_front();
        if (!dtc) continue;
        writeDtcLine(dtc);
        ++written;
    }
    CString summary;
    summary.Format(u"%d of %d Dtc(s) exported", written, total);
    output(kOutputExport, summary);
    output(kOutputExport, u"Export successful");
    return true;
}

void CHandleCSV::writeDtcLine(OmxDtcPtr dtc) {
    m_recordPath = CString(dtc->getPath());
    m_warnings.clear();
    const CString& s = m_separator;
    auto quoted = [&](const CString& text, int column) {
        for (int i = 0; i < text.GetLength(); ++i)
            if (text[i] > 255) {
                plain(text, column, kDtcHead[column - 1]);
                break;
            }
        return quoteField(text);
    };
    // The first four columns are unquoted and the import splits them that way. A separator inside
    // an ID, OID or short name therefore shifts the later cells, which plain warns of.
    CString line = plain(CString(dtc->getOdxId()), 1, kDtcHead[0]) + s + plain(CString(dtc->getOid()), 2, kDtcHead[1]) + s +
                   plain(CString(dtc->getShortName()), 3, kDtcHead[2]) + s + number(dtc->getTroubleCode()) + s +
                   quoted(CString(dtc->getDisplayTroubleCode()), 5) + s;
    if (OmxDtcTextPtr text = dtc->getText())
        line += quoted(CString(text->getContent()), 6) + s + quoted(CString(text->getTi()), 7) + s;
    else
        line += s + s;
    // An absent level stays an empty cell, so that the file reads back without one.
    if (dtc->hasLevel()) line += number(dtc->getLevel());
    // The level is the last cell and has no separator behind it, so a DTC without a level ends in
    // one.
    writeLine(line, nullptr);
    for (const CString& w : m_warnings) output(kOutputExport, w);
}

void CHandleCSV::ImportDtcsCsv(DbManager* manager, OmxDtcDopPtr dtcDop) {
    if (!manager || !dtcDop) return;
    m_manager = manager;
    startChannel(kOutputImport);
    if (!openImportFile()) return;
    output(kOutputImport, readDtcFile(dtcDop) ? u"Import finished." : u"Import not successful.");
    closeFile();
}

bool CHandleCSV::readDtcFile(OmxDtcDopPtr dtcDop) {
    if (!checkHeadLine(buildDtcHeadLine(), kOutputImport)) return false;
    int good = 0, data = 0, createdCount = 0;
    readDataLines(
        *this,
        [&](const CString& line, CString& error) {
            bool created = false;
            // The parser can report a new DTC and still fail, so the flag counts only together
            // with success. This keeps the changed count, good less new, from going wrong.
            const bool ok = parseDtcLine(line, dtcDop, error, created);
            if (ok && created) ++createdCount;
            return ok;
        },
        [this](CString& line) { return readLine(line); }, [this](const CString& t) { output(kOutputImport, t); }, good, data);
    CString summary;
    summary.Format(u"%d of %d Dtc(s) imported. %d new, %d changed.", good, data, createdCount, good - createdCount);
    output(kOutputImport, summary);
    return !(data > 0 && good == 0);
}

bool CHandleCSV::parseDtcLine(const CString& given, OmxDtcDopPtr dtcDop, CString& error, bool& created) {
    created = false;
    if (!dtcDop) return false;
    CString line = given;
    CString f[8];
    for (int c = 0; c < 7; ++c) {
        // The reverse of the text table: columns 1 to 4 are plain, 5 to 7 may be quoted.
        const bool ok = c < 4 ? splitPlainField(line, f[c]) : readField(line, f[c]);
        if (!ok) {
            error = columnError(c + 1, kDtcHead[c]);
            return false;
        }
    }
    f[7] = readLastField(line);
    error.Empty();
    // A number the DTC cannot hold is refused with the line, never stored as another one.
    const bool hasLevel = !f[7].IsEmpty();
    // Both ranges are checked before the DTC list is fetched or created, so a refused number
    // changes nothing. An empty trouble code passes as 0 and draws the warning below; an empty
    // level means that there is none and is not checked.
    if (!numberFits(f[3], 0, UINT32_MAX, 4, kDtcHead[3], u"a trouble code", error) ||
        (hasLevel && !numberFits(f[7], 0, 255, 8, kDtcHead[7], u"a level", error)))
        return false;
    const uint32_t troubleCode = toUInt(f[3]);
    const int32_t level = toInt(f[7]);
    // "0x1A" or "12a" read as far as their decimal digits go: the author hears of it.
    if (!isWholeDecimal(f[3]))
        error.Format(u"column 4 \"TROUBLE-CODE\" holds no whole decimal number (\"%s\"): the trouble code is %u.",
                     f[3].GetString(), troubleCode);
    else if (hasLevel && !isWholeDecimal(f[7]))
        error.Format(u"column 8 \"LEVEL\" holds no whole decimal number (\"%s\"): the level is %d.", f[7].GetString(),
                     level);
    OmxDtcsPtr dtcs = dtcDop->getOrCreateDtcs();
    if (!dtcs) {
        error.Empty();
        return false;
    }
    OmxDtcPtr dtc;
    // The ID alone decides between change and new entry, and the first match is used. A second
    // line with the same ID changes the DTC the first one added, while a line without an ID is
    // appended each time.
    if (!f[0].IsEmpty())
        for (uint32_t i = 0; i < dtcs->getDtcsCount() && !dtc; ++i) {
            OmxDtcPtr candidate = dtcs->getDtcs(i);
            if (candidate && candidate->getOdxId() == f[0].GetString()) dtc = candidate;
        }
    if (!dtc) {
        dtc = dtcs->appendDtcs();
        created = true;
    }
    // Also covers a failed append: without a DTC the text is null, and the one test below catches
    // both.
    OmxDtcTextPtr text = dtc ? dtc->getOrCreateText() : OmxDtcTextPtr();
    if (!text) {
        error.Empty();
        return false;
    }
    // An empty ID or OID cell leaves the present value alone. The other cells overwrite theirs
    // even when empty, and an empty TI or level cell removes the value.
    if (!f[0].IsEmpty()) dtc->setOdxId(f[0].GetString());
    if (!f[1].IsEmpty()) dtc->setOid(f[1].GetString());
    dtc->setShortName(std::u16string_view(f[2].GetString()));
    dtc->setTroubleCode(troubleCode);
    dtc->setDisplayTroubleCode(f[4].GetString());
    text->setContent(f[5].GetString());
    setTiOf(text, f[6]);
    // The level lies between 0 and 255 after the check above, so the change to unsigned keeps its
    // value.
    if (hasLevel) dtc->setLevel(static_cast<uint32_t>(level));
    else if (dtc->hasLevel()) dtc->removeLevel();
    return true;
}
