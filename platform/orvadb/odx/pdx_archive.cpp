#include "platform/orvadb/odx/pdx_archive.h"

#include "platform/bramkit/Zipper.h"

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>

namespace odx {

namespace {

std::atomic<uint64_t> g_extractLimit{4ull << 30};

std::string zipErrorText(int code)
{
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    std::string text = zip_error_strerror(&err);
    zip_error_fini(&err);
    return text;
}

std::string lowered(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string withoutDotSlash(const std::string& s)
{
    return s.rfind("./", 0) == 0 ? s.substr(2) : s;
}

} // namespace

uint64_t getPdxExtractLimit() { return g_extractLimit.load(); }
void setPdxExtractLimit(uint64_t bytes) { g_extractLimit.store(bytes); }

bool isSafeArchiveName(const std::string& name)
{
    if (name.empty() || name.find('\0') != std::string::npos)
        return false;
    if (name[0] == '/' || name[0] == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;   // a drive letter
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

PdxArchive::~PdxArchive()
{
    if (m_zip)
        zip_discard(m_zip);
}

bool PdxArchive::open(const std::string& path, uint64_t extractLimit, std::string& error)
{
    int code = 0;
    m_zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_zip) {
        error = code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS ? "the file is not a PDX package (no zip archive)"
                                                              : "the package cannot be opened: " + zipErrorText(code);
        return false;
    }
    zip_int64_t count = zip_get_num_entries(m_zip, 0);
    uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            error = "the package has an unreadable member";
            return false;
        }
        std::string name = st.name;
        if (!isSafeArchiveName(name)) {
            error = "the package member \"" + name + "\" points outside the package; nothing was extracted";
            return false;
        }
        if (st.valid & ZIP_STAT_SIZE)
            total += st.size;
        if (total > extractLimit) {
            error = "the package would unpack to more than " + std::to_string(extractLimit) + " bytes; nothing was extracted";
            return false;
        }
        if (!name.empty() && name.back() != '/')
            m_names.push_back(name);
    }
    m_budget = extractLimit;
    return true;
}

bool PdxArchive::contains(const std::string& name) const
{
    return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
}

std::string PdxArchive::find(const std::string& name) const
{
    std::string wanted = withoutDotSlash(name);
    for (const auto& n : m_names)
        if (withoutDotSlash(n) == wanted)
            return n;
    std::string low = lowered(wanted);
    for (const auto& n : m_names)
        if (lowered(withoutDotSlash(n)) == low)
            return n;
    return {};
}

bool PdxArchive::read(const std::string& name, std::string& out, std::string& error)
{
    out.clear();
    zip_int64_t index = zip_name_locate(m_zip, name.c_str(), 0);
    if (index < 0) {
        error = "the package has no member \"" + name + "\"";
        return false;
    }
    zip_file_t* file = zip_fopen_index(m_zip, index, 0);
    if (!file) {
        error = "the package member \"" + name + "\" cannot be read: " + zip_strerror(m_zip);
        return false;
    }
    char buffer[65536];
    for (;;) {
        zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            error = "the package member \"" + name + "\" is damaged: " + zip_file_strerror(file);
            zip_fclose(file);
            out.clear();
            return false;
        }
        if (n == 0)
            break;
        if (static_cast<uint64_t>(n) > m_budget) {
            error = "the package unpacks to more than the allowed size; reading stopped at \"" + name + "\"";
            zip_fclose(file);
            out.clear();
            return false;
        }
        m_budget -= static_cast<uint64_t>(n);
        out.append(buffer, static_cast<size_t>(n));
    }
    zip_fclose(file);
    return true;
}

bool writePdxArchive(const std::string& path, const std::vector<PdxMember>& members, std::string& error)
{
    for (const auto& m : members) {
        if (!isSafeArchiveName(m.name)) {
            error = "the member name \"" + m.name + "\" is not allowed in a package";
            return false;
        }
    }
    Bramkit::CZipper zip;
    bool ok = zip.OpenZip(path);
    for (size_t i = 0; ok && i < members.size(); ++i) {
        const PdxMember& m = members[i];
        ok = m.sourcePath.empty() ? zip.AddBufferToZip(m.name, m.data) : zip.AddFileToZipAs(m.sourcePath, m.name);
    }
    if (ok)
        ok = zip.CloseZip();
    if (!ok)
        error = zip.getLastError();
    return ok;
}

} // namespace odx
