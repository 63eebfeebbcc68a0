// Scripting.FileSystemObject with its File, Folder, Files and Folders objects. Paths take both
// separators; network paths and drive letters name nothing on this system.
#include "platform/activescript/scrrun/fsutil.h"
#include "platform/activescript/scrrun/scrrun.h"

#include <algorithm>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>

namespace scrrun {

namespace {

using ole::DispCall;

// Applied to a destination as the script wrote it: "out/" means into that folder, while "out"
// means under that name. Empty text gives false, as back() needs at least one character.
bool endsWithSeparator(std::u16string_view s) { return !s.empty() && (s.back() == '/' || s.back() == '\\'); }
bool isSeparator(char16_t c) { return c == '/' || c == '\\'; }

// Argument i as a path; a path that cannot exist here reads as not found.
HRESULT argPath(DispCall& c, size_t i, fs::path& out, bool folder, std::u16string* text = nullptr)
{
    std::u16string s;
    HRESULT hr = c.get(i, s);
    if (FAILED(hr)) return hr;
    // Stored before the conversion because copy and move need the original text to see a trailing
    // separator.
    if (text) *text = s;
    // The folder flag doesn't check what the path is; it just selects which error an impossible
    // path gives.
    if (!toPath(s, out)) return folder ? CTL_E_PATHNOTFOUND : CTL_E_FILENOTFOUND;
    return S_OK;
}

HRESULT argBool(DispCall& c, size_t i, bool fallback, bool& out) { return c.getOr(i, out, fallback); }

// Looks at the owner's write bit, the same bit setAttributes changes. A path that can't be
// examined counts as not read-only, which leaves the error to the operation that follows.
bool isReadOnly(const fs::path& p)
{
    std::error_code ec;
    auto st = fs::status(p, ec);
    return !ec && (st.permissions() & fs::perms::owner_write) == fs::perms::none;
}

// Entries of dir whose names match the pattern, sorted without case as scripts list them.
std::vector<fs::path> matching(const fs::path& dir, std::u16string_view pattern, bool folders)
{
    std::vector<fs::path> out;
    std::error_code ec;
    // A bare pattern such as "*.txt" has an empty parent, which can't be opened as a folder, so
    // the current one is listed in its place.
    fs::path d = dir.empty() ? fs::path(".") : dir;
    // An error on opening or stepping ends the loop quietly, so an unreadable folder gives an
    // empty or shortened list and no failure.
    for (fs::directory_iterator it(d, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        bool isDir = it->is_directory(e2);
        // These tests follow symbolic links: a link to a folder is listed among folders and a link
        // to a file among files. Sockets, devices and broken links appear in neither.
        if (folders ? !isDir : !it->is_regular_file(e2)) continue;
        // With an empty dir the bare name is returned, "a.txt" and not "./a.txt", so results keep
        // the form the caller used.
        if (wildcardMatch(pattern, fromPath(it->path().filename()))) out.push_back(dir.empty() ? it->path().filename() : it->path());
    }
    // The file system gives entries in no set order. Names that differ only by case compare as
    // equal here, so their order among themselves isn't fixed.
    std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) {
        return ole::compareNoCase(fromPath(a.filename()), fromPath(b.filename())) < 0;
    });
    return out;
}

// The sources a file or folder operation works on: the one named, or the wildcard matches.
HRESULT sources(const fs::path& pathSpec, bool folders, std::vector<fs::path>& out, bool& wild)
{
    std::u16string name = fromPath(pathSpec.filename());
    wild = hasWildcards(name);
    std::error_code ec;
    if (wild) {
        out = matching(pathSpec.parent_path(), name, folders);
    } else if (folders ? fs::is_directory(pathSpec, ec) : fs::is_regular_file(pathSpec, ec)) {
        out = {pathSpec};
    }
    // Callers pass an empty vector, so success means there is at least one path to work on. A
    // pattern without matches fails just like a missing single item.
    if (out.empty()) return folders ? CTL_E_PATHNOTFOUND : CTL_E_FILENOTFOUND;
    return S_OK;
}

// Copies one file after ruling out the targets that must not be replaced. copyFiles and copyTree
// both end up here, so the overwrite and read-only rules are the same for single files and whole
// trees.
HRESULT copyOneFile(const fs::path& from, const fs::path& to, bool overwrite)
{
    std::error_code ec;
    if (fs::exists(to, ec)) {
        if (fs::is_directory(to, ec)) return CTL_E_PERMISSIONDENIED;
        if (!overwrite) return CTL_E_FILEALREADYEXISTS;
        if (isReadOnly(to)) return CTL_E_PERMISSIONDENIED;
        // Catches one file reached by two names, such as "a.txt" and "./a.txt" or a hard link,
        // which a comparison of the path texts would miss.
        if (fs::equivalent(from, to, ec)) return CTL_E_PERMISSIONDENIED;
    }
    // Every target that may not be replaced has already returned, so overwriting can be requested
    // unconditionally.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    // The flag is true when the target's parent isn't a folder, which selects the kind of error
    // reported. A bare name like "b.txt" has an empty parent and is checked against the current
    // folder.
    return fsError(ec, !fs::is_directory(to.parent_path().empty() ? fs::path(".") : to.parent_path()));
}

// Resolves the sources first, then copies them one by one. The first failure ends the run, and
// files copied before it stay in place.
HRESULT copyFiles(const fs::path& src, std::u16string_view destText, const fs::path& dest, bool overwrite)
{
    std::vector<fs::path> from;
    bool wild;
    HRESULT hr = sources(src, false, from, wild);
    if (FAILED(hr)) return hr;
    std::error_code ec;
    // Several matches can't share one target name, so a wildcard source needs a folder: "*.txt"
    // copied to "out" writes "out/a.txt" and so on, and fails if "out" isn't a folder.
    bool intoFolder = wild || endsWithSeparator(destText);
    if (intoFolder && !fs::is_directory(dest, ec)) return CTL_E_PATHNOTFOUND;
    for (const fs::path& f : from) {
        hr = copyOneFile(f, intoFolder ? dest / f.filename() : dest, overwrite);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// Rename, or copy and remove across file systems.
HRESULT moveOne(const fs::path& from, const fs::path& to, bool folder)
{
    std::error_code ec;
    // Needed because a POSIX rename silently replaces an existing file.
    if (fs::exists(to, ec)) return CTL_E_FILEALREADYEXISTS;
    fs::rename(from, to, ec);
    // A rename works only within one file system; this error is the sign to copy and delete
    // instead. Other errors go straight to the caller.
    if (ec == std::errc::cross_device_link) {
        ec.clear();
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        // The source is deleted only once the whole copy has succeeded. If the copy fails the
        // source is intact, though a partial target may remain.
        if (!ec) fs::remove_all(from, ec);
    }
    return fsError(ec, true);
}

// Serves files and folders alike. As with copying, a failure part of the way leaves the earlier
// items moved.
HRESULT moveItems(const fs::path& src, std::u16string_view destText, const fs::path& dest, bool folders)
{
    std::vector<fs::path> from;
    bool wild;
    HRESULT hr = sources(src, folders, from, wild);
    if (FAILED(hr)) return hr;
    std::error_code ec;
    bool intoFolder = wild || endsWithSeparator(destText);
    if (intoFolder && !fs::is_directory(dest, ec)) return CTL_E_PATHNOTFOUND;
    for (const fs::path& f : from) {
        fs::path to = intoFolder ? dest / f.filename() : dest;
        if (folders) {
            // The paths are compared component by component after links and dots are resolved; the
            // weak form is used because the target need not exist yet. Moving /a/b to /a/b/c uses
            // up every component of the source, so it is refused. Moving it to /a/bc stops at "b"
            // against "bc" and goes ahead. A move onto itself is refused too.
            fs::path a = fs::weakly_canonical(f, ec), b = fs::weakly_canonical(to, ec);
            auto [ai, bi] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
            if (ai == a.end()) return CTL_E_PERMISSIONDENIED;  // into itself
        }
        hr = moveOne(f, to, folders);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT deleteFiles(const fs::path& pathSpec, bool force)
{
    std::vector<fs::path> files;
    bool wild;
    HRESULT hr = sources(pathSpec, false, files, wild);
    if (FAILED(hr)) return hr;
    // The matches are all checked before the first is deleted, so one read-only file among them
    // stops the call with nothing removed.
    if (!force)
        for (const fs::path& f : files)
            if (isReadOnly(f)) return CTL_E_PERMISSIONDENIED;
    for (const fs::path& f : files) {
        std::error_code ec;
        fs::remove(f, ec);
        if (ec) return fsError(ec, false);
    }
    return S_OK;
}

// Works in two passes like deleteFiles: without force the contents are checked first, and only
// then does deletion begin.
HRESULT deleteFolders(const fs::path& pathSpec, bool force)
{
    std::vector<fs::path> dirs;
    bool wild;
    HRESULT hr = sources(pathSpec, true, dirs, wild);
    if (FAILED(hr)) return hr;
    if (!force) {
        for (const fs::path& d : dirs) {
            std::error_code ec;
            for (fs::recursive_directory_iterator it(d, ec), end; !ec && it != end; it.increment(ec)) {
                std::error_code e2;
                // A link is skipped because isReadOnly would follow it and judge the target, which
                // isn't being deleted. The iterator doesn't descend into linked folders either.
                if (!it->is_symlink(e2) && isReadOnly(it->path())) return CTL_E_PERMISSIONDENIED;
            }
        }
    }
    for (const fs::path& d : dirs) {
        std::error_code ec;
        // On POSIX, removing an entry needs write permission on the folder that holds it, so
        // read-only subfolders have to be made writable before remove_all can empty them.
        if (force) {
            // Links are removed as links; what they point at is never touched.
            for (fs::recursive_directory_iterator it(d, ec), end; !ec && it != end; it.increment(ec)) {
                std::error_code e2;
                if (!it->is_symlink(e2))
                    fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add | fs::perm_options::nofollow, e2);
            }
            // Trouble while changing permissions isn't reported; remove_all decides whether the
            // folder can really be deleted.
            ec.clear();
        }
        fs::remove_all(d, ec);
        if (ec) return fsError(ec, true);
    }
    return S_OK;
}

// Copies a folder by recursion, merging into a target folder that already exists. Entries present
// only in the target are left alone, and the first failure stops the copy with what was written so
// far still there.
HRESULT copyTree(const fs::path& from, const fs::path& to, bool overwrite)
{
    std::error_code ec;
    if (fs::exists(to, ec) && !fs::is_directory(to, ec)) return CTL_E_FILEALREADYEXISTS;
    // Creates missing parent folders too, and reports no error when the folder is already there,
    // which is what makes merging work.
    fs::create_directories(to, ec);
    if (ec) return fsError(ec, true);
    // The listing is read to its end before anything is copied, so no directory handle stays open
    // across the recursion and entries written later can't turn up in the iteration.
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    // Unlike matching, a listing that breaks off is an error here, because a copy with silently
    // missing files would look complete.
    if (ec) return fsError(ec, true);
    for (const auto& e : entries) {
        std::error_code e2;
        fs::path target = to / e.path().filename();
        HRESULT hr;
        if (e.is_symlink(e2)) {
            // Copied as links: a link to a parent folder must not make the copy endless.
            if (fs::exists(fs::symlink_status(target, e2))) {
                if (!overwrite) return CTL_E_FILEALREADYEXISTS;
                // copy_symlink fails if the name is taken, so the old entry has to go first. A
                // folder that still has contents isn't removed by this call, and the copy then
                // reports the error.
                fs::remove(target, e2);
            }
            fs::copy_symlink(e.path(), target, e2);
            hr = fsError(e2, false);
        } else {
            // Links were handled above, so a folder seen here is a real one and the recursion
            // stays inside the source tree.
            hr = e.is_directory(e2) ? copyTree(e.path(), target, overwrite) : copyOneFile(e.path(), target, overwrite);
        }
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT copyFolders(const fs::path& src, std::u16string_view destText, const fs::path& dest, bool overwrite)
{
    std::vector<fs::path> from;
    bool wild;
    HRESULT hr = sources(src, true, from, wild);
    if (FAILED(hr)) return hr;
    std::error_code ec;
    bool intoFolder = wild || endsWithSeparator(destText);
    if (intoFolder && !fs::is_directory(dest, ec)) return CTL_E_PATHNOTFOUND;
    for (const fs::path& f : from) {
        fs::path to = intoFolder ? dest / f.filename() : dest;
        // The same component test as in moveItems. Without it, copying /a to /a/b would not end:
        // copyTree creates the target before it lists the source, so it would find /a/b in the
        // listing and copy it into /a/b/b, and so on.
        fs::path a = fs::weakly_canonical(f, ec), b = fs::weakly_canonical(to, ec);
        auto [ai, bi] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        if (ai == a.end()) return CTL_E_PERMISSIONDENIED;  // a folder cannot be copied into itself
        hr = copyTree(f, to, overwrite);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// ---- text of paths ---------------------------------------------------------------------------

// The last component, trailing separators ignored.
std::u16string_view lastComponent(std::u16string_view s, size_t* start = nullptr)
{
    // Works on the text alone and accepts both separators. The optional start receives the offset
    // of the component, which parentFolderName uses as its cutting point.
    size_t end = s.size();
    while (end > 0 && isSeparator(s[end - 1])) --end;
    // Walks back to a separator or to just behind a drive colon. "a/b/" first loses its last
    // separator and then gives "b"; "C:file" stops at offset 2 and gives "file".
    size_t b = end;
    while (b > 0 && !isSeparator(s[b - 1]) && !(b == 2 && s[1] == ':')) --b;
    if (start) *start = b;
    return s.substr(b, end - b);
}

// Cuts the text before the last component and drops the separators in between. For "/a/b" the
// component starts at 3, end moves back to 2 and the result is "/a".
std::u16string parentFolderName(std::u16string_view s)
{
    size_t start;
    lastComponent(s, &start);
    size_t end = start;
    while (end > 1 && isSeparator(s[end - 1])) --end;
    // Keeps the root as a parent: "/a" gives "/" and not an empty text. A plain name like "a"
    // starts at 0 and has no parent, so it falls to the next line.
    if (end == 1 && isSeparator(s[0])) return std::u16string(s.substr(0, 1));
    if (start == 0) return {};
    return std::u16string(s.substr(0, end));
}

// Cuts at the last dot of the last component, so "x/archive.tar.gz" gives "archive.tar" and
// ".profile" gives an empty text.
std::u16string baseName(std::u16string_view s)
{
    std::u16string_view n = lastComponent(s);
    size_t dot = n.rfind('.');
    return std::u16string(dot == std::u16string_view::npos ? n : n.substr(0, dot));
}

// The counterpart of baseName: "archive.tar.gz" gives "gz" without its dot. A name with no dot, or
// with one at its very end, gives an empty text.
std::u16string extensionName(std::u16string_view s)
{
    std::u16string_view n = lastComponent(s);
    size_t dot = n.rfind('.');
    return dot == std::u16string_view::npos ? std::u16string() : std::u16string(n.substr(dot + 1));
}

std::u16string buildPath(std::u16string_view path, std::u16string_view name)
{
    // These two returns also protect the back() and front() calls below, which need non-empty
    // text.
    if (path.empty()) return std::u16string(name);
    if (name.empty()) return std::u16string(path);
    std::u16string out(path);
    if (isSeparator(out.back())) {
        // Drops one separator when both sides bring one: "a/" and "/b" join to "a/b".
        if (isSeparator(name.front())) name.remove_prefix(1);
    } else if (!isSeparator(name.front()) && !(out.size() == 2 && out[1] == ':')) {
        // Follows the style of the path: "a\b" joined with "c" gets a backslash, while "a" or a
        // path mixing both styles gets "/". A bare drive such as "C:" gets no separator, so "C:"
        // and "x" give "C:x".
        bool backslashes = path.find('\\') != std::u16string_view::npos && path.find('/') == std::u16string_view::npos;
        out.push_back(backslashes ? u'\\' : u'/');
    }
    return out + std::u16string(name);
}

// Resolves dots by text alone, so the path need not exist and links are left as they are.
// Normalising can leave a trailing separator ("x/." becomes "x/"), which the loop strips while
// sparing the root "/".
std::u16string absoluteName(const fs::path& p)
{
    std::error_code ec;
    fs::path a = fs::absolute(p, ec).lexically_normal();
    std::u16string s = fromPath(a);
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::u16string fileTypeName(const fs::path& p)
{
    std::u16string ext = fromPath(p.extension());
    // Covers names without an extension, names ending in a dot, and dot files like ".profile", for
    // which the library reports no extension.
    if (ext.size() <= 1) return u"File";
    std::u16string up;
    // Starts at 1 to skip the dot: "notes.txt" gives "TXT File". Only a to z are raised, so the
    // result doesn't depend on the locale.
    for (size_t i = 1; i < ext.size(); ++i) {
        char16_t ch = ext[i];
        up.push_back(ch >= 'a' && ch <= 'z' ? static_cast<char16_t>(ch - 32) : ch);
    }
    return up + u" File";
}

// ---- dates and attributes ---------------------------------------------------------------------

enum class Stamp { Created, Accessed, Modified };

DATE stampOf(const fs::path& p, Stamp which)
{
    std::error_code ec;
    auto modified = fs::last_write_time(p, ec);
    // The modification time stands in whenever the wanted stamp can't be had. If even that is
    // unreadable the result is 0, which as a DATE is 30 December 1899.
    DATE fallback = ec ? 0 : toDate(modified);
    if (which == Stamp::Modified) return fallback;
    // The standard library offers no creation or access time, so the Linux call is used directly.
    struct statx sx {};
    if (::statx(AT_FDCWD, p.c_str(), 0, STATX_ATIME | STATX_BTIME, &sx) != 0) return fallback;
    const struct statx_timestamp* ts = nullptr;
    // The mask says which fields the kernel really filled in. A file system that records no
    // creation time leaves its bit clear, and the fallback is returned.
    if (which == Stamp::Accessed && (sx.stx_mask & STATX_ATIME)) ts = &sx.stx_atime;
    if (which == Stamp::Created && (sx.stx_mask & STATX_BTIME)) ts = &sx.stx_btime;
    if (!ts) return fallback;
    // Fractions of a second are dropped here, for access and creation times.
    auto sys = std::chrono::system_clock::time_point(std::chrono::seconds(ts->tv_sec));
    return toDate(fs::file_time_type::clock::from_sys(sys));
}

// Separate bits that attributesOf adds up: a hidden, read-only file reads as 32 + 2 + 1 = 35.
constexpr int32_t kReadOnly = 1, kHidden = 2, kDirectory = 16, kArchive = 32;

int32_t attributesOf(const fs::path& p, bool folder)
{
    int32_t a = folder ? kDirectory : kArchive;
    if (isReadOnly(p)) a |= kReadOnly;
    std::u16string name = fromPath(p.filename());
    // A leading dot is the Unix sign for a hidden file. The bit comes from the name, so renaming
    // the item is what changes it.
    if (!name.empty() && name[0] == '.') a |= kHidden;
    return a;
}

// Writing 33 has the read-only bit set, so the owner's write permission is removed; writing 32
// gives it back. Permissions of the group and of others aren't touched.
HRESULT setAttributes(DispCall& c, const fs::path& p)
{
    COleVariant v(c.putValue());
    if (FAILED(v.ChangeType(VT_I4))) return DISP_E_TYPEMISMATCH;
    std::error_code ec;
    // Only the read-only bit has a meaning here; the others are kept by the file system.
    fs::permissions(p, fs::perms::owner_write, (v.lVal & kReadOnly) ? fs::perm_options::remove : fs::perm_options::add, ec);
    return fsError(ec, false);
}

COleVariant sizeValue(uintmax_t n)
{
    // Sizes up to 2147483647 are returned as an integer and larger ones as a double, which is
    // exact up to 2^53 bytes.
    if (n <= static_cast<uintmax_t>(INT32_MAX)) return COleVariant(static_cast<int32_t>(n));
    return COleVariant(static_cast<double>(n));
}

uintmax_t treeSize(const fs::path& p)
{
    uintmax_t total = 0;
    std::error_code ec;
    // Subfolders that can't be read are skipped instead of ending the count, and linked folders
    // aren't entered, so a link back to a parent can't make the walk endless.
    for (fs::recursive_directory_iterator it(p, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        if (it->is_regular_file(e2)) total += it->file_size(e2);
    }
    return total;
}

// Takes over the caller's reference to a newly made object. It is released whether or not handing
// the object to the call succeeded, so callers must not release it themselves.
HRESULT retObject(DispCall& c, IDispatch* made)
{
    if (!made) return E_OUTOFMEMORY;
    HRESULT hr = c.retObject(made);
    made->Release();
    return hr;
}

HRESULT retStream(DispCall& c, HRESULT hr, IDispatch* stream)
{
    // Checked first so that the null stream left by a failed open isn't reported as being out of
    // memory.
    if (FAILED(hr)) return hr;
    return retObject(c, stream);
}

// Rename in place (the Name property of files and folders).
HRESULT renameTo(DispCall& c, fs::path& p)
{
    std::u16string name;
    COleVariant v(c.putValue());
    if (FAILED(v.ChangeType(VT_BSTR))) return DISP_E_TYPEMISMATCH;
    name.assign(ole::bstrView(v.bstrVal));
    // A separator in the name would turn the rename into a move to another folder, and "." and
    // ".." aren't names of their own.
    if (name.empty() || name.find_first_of(u"/\\") != std::u16string::npos || name == u"." || name == u"..")
        return CTL_E_BADFILENAME;
    fs::path to = p.parent_path() / ole::toUtf8(name);
    std::error_code ec;
    // The new name may exist if it is the same file, as when only the case changes on a file
    // system that ignores case.
    if (fs::exists(to, ec) && !fs::equivalent(to, p, ec)) return CTL_E_FILEALREADYEXISTS;
    fs::rename(p, to, ec);
    if (ec) return fsError(ec, false);
    // p is the path held by the script's object, so the object follows the renamed item. It
    // changes only after the rename has succeeded.
    p = to;
    return S_OK;
}

// ---- File ------------------------------------------------------------------------------------

// Delete, Copy and Move of a File or Folder object: the same calls on its one path, with the
// folder forms of the operations for a folder.
template <class PathOf>
void addItemMethods(ole::DispatchTable* t, PathOf p, bool folders)
{
    // The accessor p is stored in the handler and called at run time, so one shared table serves
    // every object and sees its current path.
    t->method(u"Delete", 1200, [p, folders](DispCall& c) {
         bool force;
         HRESULT hr = argBool(c, 0, false, force);
         if (FAILED(hr)) return hr;
         return folders ? deleteFolders(p(c), force) : deleteFiles(p(c), force);
     }).args({u"Force"}, 0);
    t->method(u"Copy", 1202, [p, folders](DispCall& c) {
         fs::path dest;
         std::u16string text;
         bool overwrite;
         HRESULT hr = argPath(c, 0, dest, true, &text);
         if (SUCCEEDED(hr)) hr = argBool(c, 1, true, overwrite);
         if (FAILED(hr)) return hr;
         return folders ? copyFolders(p(c), text, dest, overwrite) : copyFiles(p(c), text, dest, overwrite);
     }).args({u"Destination", u"OverWriteFiles"}, 1);
    t->method(u"Move", 1204, [p, folders](DispCall& c) {
         fs::path dest;
         std::u16string text;
         HRESULT hr = argPath(c, 0, dest, true, &text);
         if (FAILED(hr)) return hr;
         // A reference on purpose: assigning to it after the move is what points the object at the
         // new place.
         fs::path& self = p(c);
         // A folder path may end in a separator or "."; its name is that of the folder itself.
         fs::path name = folders ? fs::absolute(self).lexically_normal().filename() : self.filename();
         // Mirrors the rule in moveItems, where a trailing separator means into the folder. The
         // two must agree, or the object would end up with a path the item was not moved to.
         fs::path to = endsWithSeparator(text) ? dest / name : dest;
         hr = moveItems(self, text, dest, folders);
         if (SUCCEEDED(hr)) self = to;
         return hr;
     }).args({u"Destination"});
}

// Holds a path and no open handle. Properties ask the file system each time they are read, so a
// file changed or deleted by others shows up on the next access.
class FileObj : public ole::DispatchObject {
public:
    explicit FileObj(fs::path p) : DispatchObject(table()), path_(std::move(p)) {}
    static const ole::DispatchTable& table();
    fs::path path_;
};

const ole::DispatchTable& FileObj::table()
{
    static const ole::DispatchTable* t = [] {
        auto* t = new ole::DispatchTable(u"File", ole::guidOf("{3C9E5D10-6A2F-4B7E-8C41-2F0D9B6A1E31}"));
        t->setSource(u"VBScript runtime error");
        // Returns the path by reference because Name and Move update it in place.
        auto p = [](DispCall& c) -> fs::path& { return c.self<FileObj>().path_; };
        t->property(u"Path", DISPID_VALUE, [p](DispCall& c) { return c.ret(absoluteName(p(c))); }).types(VT_BSTR);
        t->property(u"Name", 1000, [p](DispCall& c) { return c.ret(fromPath(p(c).filename())); },
                    [p](DispCall& c) { return renameTo(c, p(c)); }).types(VT_BSTR);
        t->property(u"ShortPath", 1002, [p](DispCall& c) { return c.ret(absoluteName(p(c))); }).types(VT_BSTR);
        t->property(u"ShortName", 1003, [p](DispCall& c) { return c.ret(fromPath(p(c).filename())); }).types(VT_BSTR);
        t->property(u"Drive", 1004, [](DispCall& c) { return c.ret(u""); });
        t->property(u"ParentFolder", 1005, [p](DispCall& c) {
            // The path is made absolute first because a relative "a.txt" has an empty parent.
            return retObject(c, createFolder(fs::absolute(p(c)).parent_path()));
        }).types(VT_DISPATCH);
        // 1003 + 3 is 1006, the same dispatch ID that Attributes has on a Folder.
        t->property(u"Attributes", 1003 + 3, [p](DispCall& c) { return c.ret(attributesOf(p(c), false)); },
                    [p](DispCall& c) { return setAttributes(c, p(c)); }).types(VT_I4);
        t->property(u"DateCreated", 1007, [p](DispCall& c) { return c.ret(COleVariant::fromDate(stampOf(p(c), Stamp::Created))); }).types(VT_DATE);
        t->property(u"DateLastModified", 1008, [p](DispCall& c) { return c.ret(COleVariant::fromDate(stampOf(p(c), Stamp::Modified))); }).types(VT_DATE);
        t->property(u"DateLastAccessed", 1009, [p](DispCall& c) { return c.ret(COleVariant::fromDate(stampOf(p(c), Stamp::Accessed))); }).types(VT_DATE);
        t->property(u"Size", 1010, [p](DispCall& c) {
            std::error_code ec;
            uintmax_t n = fs::file_size(p(c), ec);
            if (ec) return fsError(ec, false);
            return c.ret(sizeValue(n));
        });
        t->property(u"Type", 1011, [p](DispCall& c) { return c.ret(fileTypeName(p(c))); }).types(VT_BSTR);
        addItemMethods(t, p, false);
        t->method(u"OpenAsTextStream", 1100, [p](DispCall& c) {
             int32_t mode, format;
             HRESULT hr = c.getOr(0, mode, ForReading);
             if (SUCCEEDED(hr)) hr = c.getOr(1, format, TristateFalse);
             if (FAILED(hr)) return hr;
             IDispatch* s = nullptr;
             // The false stands where OpenTextFile passes its create flag: a File object opens
             // what is there and doesn't ask for a new file.
             hr = openTextStream(p(c), mode, false, format, true, &s);
             return retStream(c, hr, s);
         }).args({u"IOMode", u"Format"}, 0);
        return t;
    }();
    return *t;
}

// ---- Files and Folders -----------------------------------------------------------------------

class Collection : public ole::DispatchObject {
public:
    // One class serves both collections. The flag selects the dispatch table, the filter used when
    // listing, and whether members are made as File or Folder objects.
    Collection(fs::path folder, bool folders)
        : DispatchObject(folders ? foldersTable() : filesTable()), folder_(std::move(folder)), folders_(folders) {}
    static const ole::DispatchTable& filesTable() { return makeTable(false); }
    static const ole::DispatchTable& foldersTable() { return makeTable(true); }

private:
    // Lists the folder afresh on each call, so Count and a later loop can differ if the folder
    // changes in between.
    std::vector<fs::path> items() const { return matching(folder_, u"*", folders_); }

    static const ole::DispatchTable& makeTable(bool folders)
    {
        // The first use of either kind builds both tables, and later calls just pick one by index.
        static const ole::DispatchTable* tables[2] = {build(false), build(true)};
        return *tables[folders ? 1 : 0];
    }

    static ole::DispatchTable* build(bool folders)
    {
        auto* t = new ole::DispatchTable(folders ? u"Folders" : u"Files",
                                         ole::guidOf(folders ? "{3C9E5D10-6A2F-4B7E-8C41-2F0D9B6A1E42}"
                                                             : "{3C9E5D10-6A2F-4B7E-8C41-2F0D9B6A1E41}"));
        t->setSource(u"VBScript runtime error");
        auto self = [](DispCall& c) -> Collection& { return c.self<Collection>(); };
        t->property(u"Item", DISPID_VALUE, [self](DispCall& c) {
            Collection& s = self(c);
            std::u16string name;
            HRESULT hr = c.get(0, name);
            if (FAILED(hr)) return hr;
            fs::path p = s.folder_ / ole::toUtf8(name);
            std::error_code ec;
            // Refusing separators keeps a key such as "sub/x" from reaching below this folder. The
            // kind must fit too: a folder's name isn't found in Files.
            bool ok = !name.empty() && name.find_first_of(u"/\\") == std::u16string::npos &&
                      (s.folders_ ? fs::is_directory(p, ec) : fs::is_regular_file(p, ec));
            if (!ok) return s.folders_ ? CTL_E_PATHNOTFOUND : CTL_E_FILENOTFOUND;
            return retObject(c, s.folders_ ? createFolder(p) : createFile(p));
        }).args({u"Key"});
        t->property(u"Count", 1, [self](DispCall& c) { return c.ret(static_cast<int32_t>(self(c).items().size())); }).types(VT_I4);
        t->property(u"_NewEnum", DISPID_NEWENUM, [self](DispCall& c) {
            Collection& s = self(c);
            std::vector<COleVariant> objects;
            // Objects are made for the whole listing before the loop starts, so a script can
            // delete or move files while it walks through them.
            for (const fs::path& p : s.items()) {
                IDispatch* d = s.folders_ ? createFolder(p) : createFile(p);
                objects.emplace_back(d);
                // The variant holds its own reference, so the one from creation has to be given up
                // here or the object would leak.
                d->Release();
            }
            ole::ComPtr<IEnumVARIANT> en = ole::makeEnumVariant(std::move(objects));
            return c.ret(COleVariant(static_cast<IUnknown*>(en.get())));
        });
        // Only Folders gets Add; on Files the member doesn't exist.
        if (folders) {
            t->method(u"Add", 2, [self](DispCall& c) {
                 std::u16string name;
                 HRESULT hr = c.get(0, name);
                 if (FAILED(hr)) return hr;
                 if (name.empty() || name.find_first_of(u"/\\") != std::u16string::npos) return CTL_E_BADFILENAME;
                 fs::path p = self(c).folder_ / ole::toUtf8(name);
                 std::error_code ec;
                 // Needed because create_directory doesn't treat an existing folder as an error,
                 // and the script would take an old folder for a new one.
                 if (fs::exists(p, ec)) return CTL_E_FILEALREADYEXISTS;
                 fs::create_directory(p, ec);
                 if (ec) return fsError(ec, true);
                 return retObject(c, createFolder(p));
             }).args({u"Name"});
        }
        return t;
    }

    fs::path folder_;
    bool folders_;
};

// ---- Folder ----------------------------------------------------------------------------------

class FolderObj : public ole::DispatchObject {
public:
    // Stores the path as given, relative or with a trailing separator. That is why the name and
    // parent properties below normalise it before taking it apart.
    explicit FolderObj(fs::path p) : DispatchObject(table()), path_(std::move(p)) {}
    static const ole::DispatchTable& table();
    fs::path path_;
};

const ole::DispatchTable& FolderObj::table()
{
    static const ole::DispatchTable* t = [] {
        auto* t = new ole::DispatchTable(u"Folder", ole::guidOf("{3C9E5D10-6A2F-4B7E-8C41-2F0D9B6A1E32}"));
        t->setSource(u"VBScript runtime error");
        auto p = [](DispCall& c) -> fs::path& { return c.self<FolderObj>().path_; };
        auto isRoot = [](const fs::path& q) {
            std::error_code ec;
            // Normalising first lets forms such as "/a/.." count as the root as well.
            fs::path a = fs::absolute(q, ec).lexically_normal();
            return a == a.root_path();
        };
        t->property(u"Path", DISPID_VALUE, [p](DispCall& c) { return c.ret(absoluteName(p(c))); }).types(VT_BSTR);
        t->property(u"Name", 1000, [p](DispCall& c) {
            fs::path a = fs::absolute(p(c)).lexically_normal();
            std::u16string n = fromPath(a.filename());
            // A path like "/x/dir/" has an empty filename after normalising, so the name is taken
            // from its parent path "/x/dir". For the root both are empty and so is the name.
            if (n.empty()) n = fromPath(a.parent_path().filename());
            return c.ret(n);
        }, [p](DispCall& c) { return renameTo(c, p(c)); }).types(VT_BSTR);
        t->property(u"ShortPath", 1002, [p](DispCall& c) { return c.ret(absoluteName(p(c))); }).types(VT_BSTR);
        t->property(u"ShortName", 1003, [p](DispCall& c) { return c.ret(fromPath(fs::absolute(p(c)).lexically_normal().filename())); }).types(VT_BSTR);
        t->property(u"Drive", 1004, [](DispCall& c) { return c.ret(u""); });
        t->property(u"ParentFolder", 1005, [p, isRoot](DispCall& c) {
            // The root has no parent; scripts get a null object, which ends a loop that climbs
            // upwards.
            if (isRoot(p(c))) return c.retObject(nullptr);
            fs::path a = fs::absolute(p(c)).lexically_normal();
            // For "/x/dir/" the first parent_path only drops the separator, so without this step
            // the folder would be returned as its own parent.
            if (a.filename().empty()) a = a.parent_path();
            return retObject(c, createFolder(a.parent_path()));
        }).types(VT_DISPATCH);
        t->property(u"Attributes", 1006, [p](DispCall& c) { return c.ret(attributesOf(p(c), true)); },
                    [p](DispCall& c) { return setAttributes(c, p(c)); }).types(VT_I4);
        t->property(u"DateCreated", 1007, [p](DispCall& c) { return c.ret(COleVariant::fromDate(stampOf(p(c), Stamp::Created))); }).types(VT_DATE);
        t->property(u"DateLastModified", 1008, [p](DispCall& c) { return c.ret(COleVariant::fromDate(stampOf(p(c), Stamp::Modified))); }).types(VT_DATE);
        t->property(u"DateLastAccessed", 1009, [p](DispCall& c) { return c.ret(COleVariant::fromDate(stampOf(p(c), Stamp::Accessed))); }).types(VT_DATE);
        // Walks the whole tree on every read, which can be slow for large folders.
        t->property(u"Size", 1010, [p](DispCall& c) { return c.ret(sizeValue(treeSize(p(c)))); });
        t->property(u"Type", 1011, [](DispCall& c) { return c.ret(u"File folder"); }).types(VT_BSTR);
        t->property(u"IsRootFolder", 10000, [p, isRoot](DispCall& c) { return c.retBool(isRoot(p(c))); }).types(VT_BOOL);
        // The collection copies the path as it is now, so renaming or moving the Folder object
        // later doesn't update a collection made before.
        t->property(u"SubFolders", 10002, [p](DispCall& c) { return retObject(c, new Collection(p(c), true)); }).types(VT_DISPATCH);
        t->property(u"Files", 10003, [p](DispCall& c) { return retObject(c, new Collection(p(c), false)); }).types(VT_DISPATCH);
        addItemMethods(t, p, true);
        t->method(u"CreateTextFile", 10004, [p](DispCall& c) {
             std::u16string name;
             bool overwrite, unicode;
             HRESULT hr = c.get(0, name);
             if (SUCCEEDED(hr)) hr = argBool(c, 1, true, overwrite);
             if (SUCCEEDED(hr)) hr = argBool(c, 2, false, unicode);
             if (FAILED(hr)) return hr;
             fs::path file;
             if (!toPath(name, file)) return CTL_E_PATHNOTFOUND;
             IDispatch* s = nullptr;
             hr = openTextStream(p(c) / file, ForWriting, true, unicode ? TristateTrue : TristateFalse, overwrite, &s);
             return retStream(c, hr, s);
         }).args({u"FileName", u"Overwrite", u"Unicode"}, 1);
        return t;
    }();
    return *t;
}

// ---- FileSystemObject ------------------------------------------------------------------------

class FileSystemObject : public ole::DispatchObject {
public:
    // Keeps no state of its own: methods work from their arguments, and what carries over between
    // calls lives in the File, Folder and stream objects they return.
    FileSystemObject() : DispatchObject(table()) {}
    static const ole::DispatchTable& table();
};

// One text-in, text-out member.
ole::DispHandler textFunction(std::u16string (*f)(std::u16string_view))
{
    // f is a plain function pointer, so the lambdas passed in below must not capture anything.
    return [f](DispCall& c) {
        std::u16string s;
        HRESULT hr = c.get(0, s);
        return FAILED(hr) ? hr : c.ret(f(s));
    };
}

const ole::DispatchTable& FileSystemObject::table()
{
    static const ole::DispatchTable* t = [] {
        auto* t = new ole::DispatchTable(u"FileSystemObject", ole::guidOf("{3C9E5D10-6A2F-4B7E-8C41-2F0D9B6A1E30}"));
        t->setSource(u"VBScript runtime error");
        t->property(u"Drives", 10010, [](DispCall& c) { return c.retObject(nullptr); });  // no drives here
        t->method(u"BuildPath", 10000, [](DispCall& c) {
             std::u16string a, b;
             HRESULT hr = c.get(0, a);
             if (SUCCEEDED(hr)) hr = c.get(1, b);
             return FAILED(hr) ? hr : c.ret(buildPath(a, b));
         }).args({u"Path", u"Name"}).types(VT_BSTR, {VT_BSTR, VT_BSTR});
        t->method(u"GetDriveName", 10004, textFunction([](std::u16string_view s) {
             // Purely a test on the text: "C:\x" gives "C:" and "/x" gives an empty text. Whether
             // such a drive exists isn't asked.
             return s.size() >= 2 && s[1] == ':' ? std::u16string(s.substr(0, 2)) : std::u16string();
         })).args({u"Path"}).types(VT_BSTR, {VT_BSTR});
        t->method(u"GetParentFolderName", 10005, textFunction([](std::u16string_view s) { return parentFolderName(s); }))
            .args({u"Path"}).types(VT_BSTR, {VT_BSTR});
        t->method(u"GetFileName", 10006, textFunction([](std::u16string_view s) { return std::u16string(lastComponent(s)); }))
            .args({u"Path"}).types(VT_BSTR, {VT_BSTR});
        t->method(u"GetBaseName", 10007, textFunction([](std::u16string_view s) { return baseName(s); }))
            .args({u"Path"}).types(VT_BSTR, {VT_BSTR});
        t->method(u"GetExtensionName", 10008, textFunction([](std::u16string_view s) { return extensionName(s); }))
            .args({u"Path"}).types(VT_BSTR, {VT_BSTR});
        t->method(u"GetAbsolutePathName", 10002, [](DispCall& c) {
             std::u16string s;
             HRESULT hr = c.get(0, s);
             if (FAILED(hr)) return hr;
             fs::path p;
             // Empty text stands for the current folder and is handled before the conversion to a
             // path.
             if (s.empty()) return c.ret(absoluteName(fs::current_path()));
             if (!toPath(s, p)) return c.ret(s);  // names nothing here: left as given
             return c.ret(absoluteName(p));
         }).args({u"Path"}).types(VT_BSTR, {VT_BSTR});
        t->method(u"GetTempName", 10009, [](DispCall& c) {
            // One generator for the process, seeded once, so repeated calls move along its
            // sequence.
            static std::mt19937 rng{std::random_device{}()};
            char buf[16];
            // Twenty random bits print as five hex digits, as in "rad0A3F1.tmp": 12 characters and
            // the terminator fit the 16-byte buffer. Only a name is made; no file is created and
            // no check is made that the name is free.
            std::snprintf(buf, sizeof buf, "rad%05X.tmp", static_cast<unsigned>(rng() & 0xFFFFF));
            return c.ret(ole::fromUtf8(buf));
        }).types(VT_BSTR);
        t->method(u"DriveExists", 10015, [](DispCall& c) {
             std::u16string s;
             HRESULT hr = c.get(0, s);
             // The argument is still read, so one that can't be converted to text raises an error
             // and not a plain False.
             return FAILED(hr) ? hr : c.retBool(false);
         }).args({u"DriveSpec"}).types(VT_BOOL, {VT_BSTR});
        t->method(u"FileExists", 10016, [](DispCall& c) {
             std::u16string s;
             HRESULT hr = c.get(0, s);
             if (FAILED(hr)) return hr;
             fs::path p;
             std::error_code ec;
             // A path that can't exist here gives False and no error; a folder of that name gives
             // False as well.
             return c.retBool(toPath(s, p) && fs::is_regular_file(p, ec));
         }).args({u"FileSpec"}).types(VT_BOOL, {VT_BSTR});
        t->method(u"FolderExists", 10017, [](DispCall& c) {
             std::u16string s;
             HRESULT hr = c.get(0, s);
             if (FAILED(hr)) return hr;
             fs::path p;
             std::error_code ec;
             return c.retBool(toPath(s, p) && fs::is_directory(p, ec));
         }).args({u"FolderSpec"}).types(VT_BOOL, {VT_BSTR});
        t->method(u"GetFile", 10012, [](DispCall& c) {
             fs::path p;
             HRESULT hr = argPath(c, 0, p, false);
             if (FAILED(hr)) return hr;
             std::error_code ec;
             // The check is made here because createFile wraps whatever path it gets.
             if (!fs::is_regular_file(p, ec)) return CTL_E_FILENOTFOUND;
             return retObject(c, createFile(p));
         }).args({u"FilePath"}).types(VT_DISPATCH, {VT_BSTR});
        t->method(u"GetFolder", 10013, [](DispCall& c) {
             fs::path p;
             HRESULT hr = argPath(c, 0, p, true);
             if (FAILED(hr)) return hr;
             std::error_code ec;
             if (!fs::is_directory(p, ec)) return CTL_E_PATHNOTFOUND;
             return retObject(c, createFolder(p));
         }).args({u"FolderPath"}).types(VT_DISPATCH, {VT_BSTR});
        t->method(u"GetSpecialFolder", 10014, [](DispCall& c) {
             int32_t which;
             HRESULT hr = c.get(0, which);
             if (FAILED(hr)) return hr;
             std::error_code ec;
             // 0 the system's folder, 1 its programs, 2 the temporary folder.
             fs::path p = which == 2 ? fs::temp_directory_path(ec) : which == 1 ? fs::path("/usr/bin") : fs::path("/");
             // Out-of-range numbers fall through to "/" above, so this test has to come before the
             // path is used.
             if (which < 0 || which > 2) return CTL_E_ILLEGALFUNCTIONCALL;
             return retObject(c, createFolder(p));
         }).args({u"SpecialFolder"}).types(VT_DISPATCH, {VT_I4});
        t->method(u"DeleteFile", 10018, [](DispCall& c) {
             fs::path p;
             bool force;
             HRESULT hr = argPath(c, 0, p, false);
             if (SUCCEEDED(hr)) hr = argBool(c, 1, false, force);
             return FAILED(hr) ? hr : deleteFiles(p, force);
         }).args({u"FileSpec", u"Force"}, 1);
        t->method(u"DeleteFolder", 10019, [](DispCall& c) {
             fs::path p;
             bool force;
             HRESULT hr = argPath(c, 0, p, true);
             if (SUCCEEDED(hr)) hr = argBool(c, 1, false, force);
             return FAILED(hr) ? hr : deleteFolders(p, force);
         }).args({u"FolderSpec", u"Force"}, 1);
        t->method(u"MoveFile", 10020, [](DispCall& c) {
             fs::path from, to;
             std::u16string text;
             HRESULT hr = argPath(c, 0, from, false);
             // The destination is read with the folder flag, so an impossible one is reported as
             // path not found, and its text is kept for the trailing separator test.
             if (SUCCEEDED(hr)) hr = argPath(c, 1, to, true, &text);
             return FAILED(hr) ? hr : moveItems(from, text, to, false);
         }).args({u"Source", u"Destination"});
        t->method(u"MoveFolder", 10021, [](DispCall& c) {
             fs::path from, to;
             std::u16string text;
             HRESULT hr = argPath(c, 0, from, true);
             if (SUCCEEDED(hr)) hr = argPath(c, 1, to, true, &text);
             return FAILED(hr) ? hr : moveItems(from, text, to, true);
         }).args({u"Source", u"Destination"});
        t->method(u"CopyFile", 10022, [](DispCall& c) {
             fs::path from, to;
             std::u16string text;
             bool overwrite;
             HRESULT hr = argPath(c, 0, from, false);
             if (SUCCEEDED(hr)) hr = argPath(c, 1, to, true, &text);
             // Overwriting is the default: a script has to pass False to protect existing files.
             if (SUCCEEDED(hr)) hr = argBool(c, 2, true, overwrite);
             return FAILED(hr) ? hr : copyFiles(from, text, to, overwrite);
         }).args({u"Source", u"Destination", u"OverWriteFiles"}, 2);
        t->method(u"CopyFolder", 10023, [](DispCall& c) {
             fs::path from, to;
             std::u16string text;
             bool overwrite;
             HRESULT hr = argPath(c, 0, from, true);
             if (SUCCEEDED(hr)) hr = argPath(c, 1, to, true, &text);
             if (SUCCEEDED(hr)) hr = argBool(c, 2, true, overwrite);
             return FAILED(hr) ? hr : copyFolders(from, text, to, overwrite);
         }).args({u"Source", u"Destination", u"OverWriteFiles"}, 2);
        t->method(u"CreateFolder", 10024, [](DispCall& c) {
             fs::path p;
             HRESULT hr = argPath(c, 0, p, true);
             if (FAILED(hr)) return hr;
             std::error_code ec;
             if (fs::exists(p, ec)) return CTL_E_FILEALREADYEXISTS;
             // Creates one level only, so a missing parent is an error; copyTree, by contrast,
             // creates the whole chain.
             fs::create_directory(p, ec);
             if (ec) return fsError(ec, true);
             return retObject(c, createFolder(p));
         }).args({u"Path"}).types(VT_DISPATCH, {VT_BSTR});
        t->method(u"CreateTextFile", 10025, [](DispCall& c) {
             fs::path p;
             bool overwrite, unicode;
             HRESULT hr = argPath(c, 0, p, true);
             if (SUCCEEDED(hr)) hr = argBool(c, 1, true, overwrite);
             if (SUCCEEDED(hr)) hr = argBool(c, 2, false, unicode);
             if (FAILED(hr)) return hr;
             IDispatch* s = nullptr;
             // The Unicode flag chooses between two of the format values that OpenTextFile takes
             // directly.
             hr = openTextStream(p, ForWriting, true, unicode ? TristateTrue : TristateFalse, overwrite, &s);
             return retStream(c, hr, s);
         }).args({u"FileName", u"Overwrite", u"Unicode"}, 1).types(VT_DISPATCH, {VT_BSTR, VT_BOOL, VT_BOOL});
        t->method(u"OpenTextFile", 10026, [](DispCall& c) {
             fs::path p;
             int32_t mode, format;
             bool create;
             HRESULT hr = argPath(c, 0, p, false);
             if (SUCCEEDED(hr)) hr = c.getOr(1, mode, ForReading);
             if (SUCCEEDED(hr)) hr = argBool(c, 2, false, create);
             if (SUCCEEDED(hr)) hr = c.getOr(3, format, TristateFalse);
             if (FAILED(hr)) return hr;
             IDispatch* s = nullptr;
             // The mode and format are handed on as the script gave them, with reading and
             // TristateFalse as defaults.
             hr = openTextStream(p, mode, create, format, true, &s);
             return retStream(c, hr, s);
         }).args({u"FileName", u"IOMode", u"Create", u"Format"}, 1).types(VT_DISPATCH, {VT_BSTR, VT_I4, VT_BOOL, VT_I4});
        t->method(u"GetFileVersion", 10030, [](DispCall& c) {
             fs::path p;
             HRESULT hr = argPath(c, 0, p, false);
             // Only the form of the path is checked, so a missing file gives the same empty text
             // as an existing one.
             return FAILED(hr) ? hr : c.ret(u"");  // files here carry no version resource
         }).args({u"FileName"}).types(VT_BSTR, {VT_BSTR});
        return t;
    }();
    return *t;
}

}  // namespace

// Neither this nor createFolder checks the path, so callers test it first where it matters. The
// caller owns the returned reference and usually passes it to retObject, which releases it.
IDispatch* createFile(const fs::path& p) { return new FileObj(p); }
IDispatch* createFolder(const fs::path& p) { return new FolderObj(p); }
IDispatch* createFileSystemObject() { return new FileSystemObject; }

}  // namespace scrrun
