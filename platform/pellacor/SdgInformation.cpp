/*
 * Reads the attribute records of one element kind from a semicolon-separated text file. The folder
 * comes from a function registered through setRuleSetFolder, and it is asked and the file reopened
 * at every call, so nothing is cached between calls.
 */
#include "platform/pellacor/SdgInformation.h"

#include <fstream>
#include <string>


namespace {
CSdgInformation::RuleSetFolder g_folder = nullptr;

CString fieldText(const std::string& field) { return CString::FromUtf8(field); }
}  // namespace

void CSdgInformation::setRuleSetFolder(RuleSetFolder folder) { g_folder = folder; }

bool CSdgInformation::GetSDsInfo(LPCTSTR elementKind, CArray<SdAttribs, const SdAttribs&>& records) {
    const CString folder = g_folder ? g_folder() : CString();
    if (folder.IsEmpty()) return false;
    std::ifstream file((folder + u"/SdAttributes.txt").ToUtf8());
    if (!file) return false;
    const CString kind(elementKind ? elementKind : u"");
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::string fields[4];
        size_t start = 0;
        int n = 0;
        for (; n < 4; ++n) {
            // The fourth field takes the rest of the line, so semicolons in it survive:
            // "K;5;P;x;y" gives the SI "x;y".
            const size_t end = n < 3 ? line.find(';', start) : std::string::npos;
            fields[n] = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        // Here n is the number of separators found; a line with fewer than three is skipped.
        if (n < 3 || fieldText(fields[0]).CompareNoCase(kind) != 0) continue;
        SdAttribs record;
        try {
            // Read as decimal; a field that does not start with a number throws, and only that
            // record is skipped.
            record.flag = static_cast<uint32_t>(std::stoul(fields[1]));
        } catch (...) {
            continue;
        }
        record.path = fieldText(fields[2]);
        record.si = fieldText(fields[3]);
        records.Add(record);
    }
    return true;
}
