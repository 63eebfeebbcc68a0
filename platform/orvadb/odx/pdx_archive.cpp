/*
 * Opens a zip package through libzip, sorts its members into kept and left out, and hands out
 * member bytes under size limits; it also writes packages. PdxArchive::open has to succeed before
 * read: it opens the handle, fills the name lists from the directory alone and sets the byte
 * budget that later reads draw down. The rule on pack ratio and memory sits in refusal, which open
 * applies to the package and read to a single member. The pack ratio is loaded at each check,
 * whereas the extract limit reaches open as an argument.
 */
#include "platform/orvadb/odx/pdx_archive.h"

#include "platform/bramkit/Bramkit.h"
#include "platform/bramkit/Zipper.h"

#include <zip.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <stdexcept>
#include <set>
#include <string_view>

namespace odx {

namespace {

// Atomic, so a setter may run while another thread reads the value.
std::atomic<uint64_t> g_extractLimit{4ull << 30};
// Real documents pack to a tenth or so; past the floor a member or package that packs far tighter
// is a bomb.
std::atomic<uint64_t> g_maxPackRatio{100};

// A failed zip_open leaves only a code and no archive to ask, so an error object is built from it.
// The text belongs to that object and is copied before zip_error_fini.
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
    // The unsigned char parameter matters: std::tolower is undefined for the negative values that
    // bytes above 127 have where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// A member's name as two names of it are compared: its package name without a leading "./".
std::string memberKey(const std::string& name)
{
    // Backslashes are turned first, so ".\a.xml" and "./a.xml" both give "a.xml". Only one leading
    // "./" is dropped.
    std::string s = packageMemberName(name);
    return s.rfind("./", 0) == 0 ? s.substr(2) : s;
}

// What reading a member takes for each of its bytes: the bytes, and the document parsed from them
// or the copy the catalog keeps.
constexpr uint64_t kMemoryPerByte = 3;
// Up to 256 MiB unpacked the ratio is not looked at, so a small, very repetitive document passes
// however tightly it packs.
constexpr uint64_t kPackRatioFloor = 256ull << 20;

// The n-th figure of /proc/self/statm, in bytes.
uint64_t statmBytes(int n)
{
    // The file holds page counts separated by blanks; the loop reads n + 1 of them and keeps the
    // last. A missing or short file gives 0, which roomUnder then takes as nothing used.
    std::ifstream in("/proc/self/statm");
    uint64_t v = 0;
    for (int i = 0; i <= n && (in >> v); ++i) {
    }
    return in ? v * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

uint64_t roomUnder(int resource, uint64_t used)
{
    // No limit, or one that cannot be read, gives the largest value, so that std::min in
    // memoryAtHand passes over it. Use beyond the limit gives 0 instead of wrapping round.
    rlimit lim{};
    if (getrlimit(resource, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<uint64_t>::max();
    return lim.rlim_cur > used ? lim.rlim_cur - used : 0;
}

// What of a package (a member, or the whole) unpacks to far more than it packs to, or than the
// memory at hand allows; empty when neither. `what` leads the message.
std::string refusal(const std::string& what, uint64_t size, uint64_t packed, uint64_t room)
{
    // A ratio set to 0 counts as 1. The division drops the remainder: with a ratio of 100 and
    // 3,000,000 bytes packed, 302,000,000 bytes give 100 and pass, while 303,000,000 give 101 and
    // are refused. A packed size of 0 skips this test and leaves only the one against room.
    const uint64_t ratio = std::max<uint64_t>(1, g_maxPackRatio.load());
    std::string why;
    if (size > kPackRatioFloor && packed > 0 && size / packed > ratio)
        why = "more than " + std::to_string(ratio) + " times the " + std::to_string(packed) + " bytes it packs to";
    else if (size > room)
        why = "more than the memory at hand allows";
    else
        return {};
    return what + " unpacks to " + std::to_string(size) + " bytes, " + why + "; it was not read";
}

const char* methodName(int32_t method)
{
    // Only decorates the message: the number is printed beside it anyway, so a method without a
    // name here loses nothing.
    switch (method) {
    case ZIP_CM_BZIP2: return " (bzip2)";
    case ZIP_CM_LZMA: return " (LZMA)";
    case ZIP_CM_XZ: return " (XZ)";
    case 93: return " (Zstandard)";
    case ZIP_CM_PPMD: return " (PPMd)";
    case 99: return " (AES encryption)";
    case ZIP_CM_DEFLATE64: return " (Deflate64)";
    default: return "";
    }
}

// The first member packed by a method this build of the zip library cannot unpack, named with the
// method; empty when every member can be read.
std::string unpackableMember(zip_t* zip)
{
    // Members whose method cannot be told are passed over; open's own loop reports those whose
    // entry cannot be read at all.
    for (zip_int64_t i = 0, n = zip_get_num_entries(zip, 0); i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_COMP_METHOD))
            continue;
        // The 0 asks about unpacking, not packing.
        if (zip_compression_method_supported(st.comp_method, 0))
            continue;
        return "the package member \"" + std::string(st.valid & ZIP_STAT_NAME ? st.name : "?") +
               "\" is packed by compression method " + std::to_string(st.comp_method) + methodName(st.comp_method) +
               ", which cannot be unpacked here";
    }
    return {};
}

} // namespace

uint64_t memoryAtHand()
{
    // Starting from the largest value means that an unreadable /proc/meminfo leaves just the
    // process limits to bound the result.
    uint64_t room = std::numeric_limits<uint64_t>::max();
    std::ifstream in("/proc/meminfo");
    for (std::string key; in >> key;) {
        uint64_t kb = 0;
        in >> kb;
        if (key == "MemAvailable:") {
            room = kb * 1024;
            break;
        }
        // Skips the unit and the line end, so the next word read is a key again.
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    // The address-space limit is set against the first figure of statm, the total size, and the
    // data limit against the sixth, data and stack.
    room = std::min(room, roomUnder(RLIMIT_AS, statmBytes(0)));
    return std::min(room, roomUnder(RLIMIT_DATA, statmBytes(5)));
}

uint64_t getPdxExtractLimit() { return g_extractLimit.load(); }
uint64_t getPdxMaxPackRatio() { return g_maxPackRatio.load(); }
// Takes effect at the next check, also for archives already open.
void setPdxMaxPackRatio(uint64_t ratio) { g_maxPackRatio.store(ratio); }
// An archive already open keeps the budget it was given in open.
void setPdxExtractLimit(uint64_t bytes) { g_extractLimit.store(bytes); }

bool isSafeArchiveName(const std::string& name) { return Bramkit::FileTool::isContainedRelativePath(name, true); }

std::string packageMemberName(std::string_view name)
{
    // A name of blanks alone ends here, so the search from the end below is sure to find a
    // character. Example: " data\a.odx " becomes "data/a.odx".
    const size_t from = name.find_first_not_of(" \t\r\n");
    if (from == std::string_view::npos)
        return {};
    std::string out(name.substr(from, name.find_last_not_of(" \t\r\n") - from + 1));
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

PdxArchive::~PdxArchive()
{
    // Closes without writing. This also frees the handle when open failed after zip_open had
    // succeeded, as m_zip stays set then.
    if (m_zip)
        zip_discard(m_zip);
}

bool PdxArchive::open(const std::string& path, uint64_t extractLimit, std::string& error)
{
    int code = 0;
    // ZIP_CHECKCONS has libzip compare the directory with the members' own headers; a mismatch
    // comes back as ZIP_ER_INCONS and is looked into below.
    m_zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_zip && code == ZIP_ER_INCONS) {
        // a zip whose directory and members disagree: a member of a method the library does not
        // know is the common cause, and is named
        if (zip_t* loose = zip_open(path.c_str(), ZIP_RDONLY, &code)) {
            error = unpackableMember(loose);
            zip_discard(loose);
        }
        if (error.empty())
            error = "the package is damaged: its zip directory and its members disagree; nothing was extracted";
        return false;
    }
    if (!m_zip) {
        error = code == ZIP_ER_NOZIP ? "the file is not a PDX package (no zip archive)"
                                     : "the package cannot be opened: " + zipErrorText(code);
        return false;
    }
    // Refuses the whole package at once instead of failing later at the one member. The assignment
    // also clears any older text in error.
    if (error = unpackableMember(m_zip); !error.empty())
        return false;
    zip_int64_t count = zip_get_num_entries(m_zip, 0);
    uint64_t total = 0, held = 0, packed = 0;
    std::pair<uint64_t, uint64_t> largest{0, 0};   // unpacked and packed size
    // what a folder holding the package would hold, so that every member kept can be written out
    std::set<std::string> files, folders;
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
        // Counts links and clashing members too, since they are left out only further down. A
        // member without a declared size adds nothing here; the budget in read covers it.
        if (st.valid & ZIP_STAT_SIZE)
            total += st.size;
        if (total > extractLimit) {
            error = "the package would unpack to more than " + std::to_string(extractLimit) + " bytes; nothing was extracted";
            return false;
        }
        const bool folder = name.back() == '/';
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // For entries made on Unix the upper 16 bits of the attributes are the file mode. Example:
        // 0xA1FF0000 shifted gives octal 120777, whose type bits 120000 mark a symbolic link.
        if (zip_file_get_external_attributes(m_zip, i, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX &&
            ((attributes >> 16) & S_IFMT) == S_IFLNK) {
            m_leftOut.emplace_back(name, "is a symbolic link");
            continue;
        }
        // Tests each folder above the member: for "a/b/c.xml" first "a", then "a/b". Whichever
        // member comes first in the archive wins: after a file "a", "a/b" is left out; after
        // "a/b", the file "a" is.
        std::string clash;
        for (size_t p = name.find('/'); p != std::string::npos && clash.empty(); p = name.find('/', p + 1))
            if (files.count(name.substr(0, p)))
                clash = "lies in \"" + name.substr(0, p) + "\", which is a file of the package";
        if (clash.empty() && !folder && folders.count(name))
            clash = "is a file where other members need a folder of that name";
        if (!clash.empty()) {
            m_leftOut.emplace_back(name, clash);
            continue;
        }
        // Runs only for members that are kept, so one left out claims no folder. A folder entry
        // "a/b/" records its own name through its last slash.
        for (size_t p = name.find('/'); p != std::string::npos; p = name.find('/', p + 1))
            folders.insert(name.substr(0, p));
        m_entries.push_back(name);
        if (!folder) {
            files.insert(name);
            m_names.push_back(name);
            const uint64_t size = st.valid & ZIP_STAT_SIZE ? st.size : 0;
            const uint64_t comp = st.valid & ZIP_STAT_COMP_SIZE ? st.comp_size : 0;
            held += size;
            packed += comp;
            if (size > largest.first)
                largest = {size, comp};
        }
    }
    // An import holds every member at once: many members each under the bounds are weighed as one.
    // A member that alone is too much is refused by its name when it is read.
    const uint64_t room = memoryAtHand() / kMemoryPerByte;
    // The sum is weighed only if the largest member would pass alone. Example: with room for 1
    // GiB, three members of 400 MiB each pass singly but make 1200 MiB, so the package is refused;
    // with one member of 1.5 GiB open succeeds and read refuses that member.
    if (refusal("", largest.first, largest.second, room).empty())
        if (error = refusal("the package", held, packed, room); !error.empty())
            return false;
    // The raw flag returns the stored bytes without conversion, and assigning by length keeps any
    // NUL among them.
    int length = 0;
    if (const char* c = zip_get_archive_comment(m_zip, &length, ZIP_FL_ENC_RAW); c && length > 0)
        m_comment.assign(c, static_cast<size_t>(length));
    m_budget = extractLimit;
    return true;
}

bool PdxArchive::isLeftOut(const std::string& name) const
{
    // Both sides go through memberKey, so slashes and a leading "./" do not matter, but letter
    // case does.
    const std::string wanted = memberKey(name);
    return std::any_of(m_leftOut.begin(), m_leftOut.end(), [&](const auto& l) { return memberKey(l.first) == wanted; });
}

bool PdxArchive::contains(const std::string& name) const
{
    // Compares the exact stored spelling, unlike find, which returns that spelling for a looser
    // name.
    return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
}

std::string PdxArchive::find(const std::string& name) const
{
    // Two passes, so that an exact match anywhere beats an earlier one that differs in case: with
    // "A.xml" before "a.xml", asking for "a.xml" gives the second. The result is empty when
    // nothing matches.
    std::string wanted = memberKey(name);
    for (const auto& n : m_names)
        if (memberKey(n) == wanted)
            return n;
    std::string low = lowered(wanted);
    for (const auto& n : m_names)
        if (lowered(memberKey(n)) == low)
            return n;
    return {};
}

bool PdxArchive::read(const std::string& name, std::string& out, std::string& error)
{
    out.clear();
    bool ok = false;
    try {
        // The null call comes first and reserves the declared size, which spares the string from
        // growing piece by piece. It is also where a size too large for memory throws; the inner
        // read closes the member and passes the exception on to the handlers here.
        ok = read(name, [&](const char* bytes, size_t n) {
            if (bytes)
                out.append(bytes, n);
            else
                out.reserve(n);
        }, error);
    } catch (const std::length_error&) {
        error = "the package member \"" + name + "\" is larger than memory can hold; it was not read";
    } catch (const std::bad_alloc&) {
        error = "the package member \"" + name + "\" does not fit in the memory at hand; it was not read";
    }
    if (!ok) {
        // Pieces may have arrived before the failure; the caller gets none of them.
        out.clear();
        out.shrink_to_fit();
    }
    return ok;
}

bool PdxArchive::read(const std::string& name, const std::function<void(const char*, size_t)>& sink, std::string& error)
{
    // Needs the name as stored, such as find returns it.
    zip_int64_t index = zip_name_locate(m_zip, name.c_str(), 0);
    if (index < 0) {
        error = "the package has no member \"" + name + "\"";
        return false;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    zip_stat_index(m_zip, index, 0, &st);
    const bool sized = st.valid & ZIP_STAT_SIZE;
    const uint64_t packed = st.valid & ZIP_STAT_COMP_SIZE ? st.comp_size : 0;
    // Measured anew for each member, as earlier reads may have used up memory.
    const uint64_t room = memoryAtHand() / kMemoryPerByte;
    const std::string member = "the package member \"" + name + "\"";
    if (sized) {
        if (error = refusal(member, st.size, packed, room); !error.empty())
            return false;
    }
    zip_file_t* file = zip_fopen_index(m_zip, index, 0);
    if (!file) {
        error = member + " cannot be read: " + zip_strerror(m_zip);
        return false;
    }
    // The text is complete before the member is closed, which matters because zip_file_strerror
    // reads from that handle.
    auto fail = [&](std::string text) {
        error = std::move(text);
        zip_fclose(file);
        return false;
    };
    uint64_t size = 0;
    try {
        if (sized)
            sink(nullptr, static_cast<size_t>(st.size));
        char buffer[65536];
        for (;;) {
            zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
            if (n < 0)
                return fail(member + " is damaged: " + zip_file_strerror(file));
            if (n == 0)
                break;
            // The budget is shared by all reads of this object, so reading a member twice counts
            // twice, and a failed read gives nothing back. Example: with 100,000 left, a piece of
            // 65,536 leaves 34,464, and another full piece is refused before the sink sees it.
            if (static_cast<uint64_t>(n) > m_budget)
                return fail("the package unpacks to more than the allowed size; reading stopped at \"" + name + "\"");
            size += static_cast<uint64_t>(n);
            if (sized && size > st.size)
                return fail(member + " unpacks to more than the " + std::to_string(st.size) +
                            " bytes its header gives; it was not read");
            // Without a declared size the check made before opening was skipped, so the bytes
            // unpacked so far are weighed at each piece.
            if (!sized)
                if (std::string why = refusal(member, size, packed, room); !why.empty())
                    return fail(why);
            m_budget -= static_cast<uint64_t>(n);
            // A piece is handed over only after its checks, but earlier pieces are already out: a
            // sink must discard them when read returns false.
            sink(buffer, static_cast<size_t>(n));
        }
    } catch (...) {
        // The sink may throw; the member is closed before the exception goes on.
        zip_fclose(file);
        throw;
    }
    zip_fclose(file);
    return true;
}

bool writePdxArchive(const std::string& path, const std::vector<PdxMember>& members, std::string& error,
                     const std::string& comment)
{
    // All names are checked before the archive is opened, so a bad name leaves the path untouched.
    for (const auto& m : members) {
        if (!isSafeArchiveName(m.name)) {
            error = "the member name \"" + m.name + "\" is not allowed in a package";
            return false;
        }
    }
    Bramkit::CZipper zip;
    // The first step that fails stops the rest, and CloseZip is then not called.
    bool ok = zip.OpenZip(path);
    for (size_t i = 0; ok && i < members.size(); ++i) {
        const PdxMember& m = members[i];
        // The trailing slash is tested first, so a folder entry's data and sourcePath are ignored.
        // An empty sourcePath selects data, even when data is empty too.
        ok = m.name.back() == '/'     ? zip.AddFolderToZip(m.name)
             : m.sourcePath.empty() ? zip.AddBufferToZip(m.name, m.data)
                                    : zip.AddFileToZipAs(m.sourcePath, m.name);
    }
    if (ok && !comment.empty())
        ok = zip.SetComment(comment);
    if (ok)
        ok = zip.CloseZip();
    if (!ok)
        error = zip.getLastError();
    return ok;
}

} // namespace odx
