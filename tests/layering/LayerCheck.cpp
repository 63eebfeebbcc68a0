/*
 * Checks the include lines of a source tree against an order of folders. readOrder turns the order
 * file into an Order and collects bad lines as errors instead of stopping. checkTree then walks
 * the tree, takes the headers out of the sources, resolves them to paths below the root and asks
 * folderOf for the folder on both sides. Folders are compared by kind and by rank, the position in
 * which readOrder accepted them, so Order::errors has to be looked at before the result means
 * anything.
 */
#include "LayerCheck.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace layers {
namespace {

bool isSource(const fs::path& p) {
    static const std::set<std::string> kinds = {".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".cxx", ".def", ".inc", ".ipp"};
    return kinds.count(p.extension().string()) != 0;
}

// The slash must follow the folder's name: "hub/a.h" lies in "hub", but "hubs/a.h" and "hub"
// itself do not. The size test comes first and keeps the index of the last test inside the string.
bool startsWithFolder(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// The folder a path outside the order would belong to: its first component, or the first two
// where the order names folders below the first (as "dialogs/...").
std::string unnamedFolderOf(const Order& order, const std::string& path) {
    const auto slash = path.find('/');
    if (slash == std::string::npos) return ".";
    const std::string first = path.substr(0, slash);
    const bool grouping = std::any_of(order.folders.begin(), order.folders.end(),
                                      [&](const Folder& f) { return startsWithFolder(f.path, first); });
    // With "dialogs/services" in the order, "dialogs/admin/A.h" gives "dialogs/admin", while
    // "dialogs/A.h" has no second slash and gives "dialogs".
    const auto second = path.find('/', slash + 1);
    return grouping && second != std::string::npos ? path.substr(0, second) : first;
}

// The header named by an include line, "" for none; angled tells the form.
std::string includedName(const std::string& line, bool& angled) {
    // Works on one line alone: blanks may stand before and after the '#', and an include inside an
    // #if counts whichever branch is compiled.
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return {};
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return {};
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) return {};
    angled = line[i] == '<';
    const auto end = line.find(angled ? '>' : '"', i + 1);
    return end == std::string::npos ? std::string() : line.substr(i + 1, end - i - 1);
}

// The header's path relative to the root, as the compiler finds it (beside the file first for
// quoted names, then from the root); "" for headers outside the tree.
std::string resolve(const fs::path& root, const std::string& file, const std::string& name, bool angled) {
    auto inside = [&](const fs::path& relative) -> std::string {
        // Normalizing first turns "low/../high/High.h" into "high/High.h"; a leading ".." that is
        // left means the path climbs out of the root.
        const std::string s = relative.lexically_normal().generic_string();
        return s.rfind("..", 0) == 0 ? std::string() : s;
    };
    if (!angled) {
        const fs::path beside = fs::path(file).parent_path() / name;
        if (fs::exists(root / beside)) return inside(beside);
    }
    if (name.find('/') == std::string::npos) return {};
    if (fs::exists(root / name)) return inside(name);
    // A header not there (yet) still belongs to the folder its path names.
    const std::string first = name.substr(0, name.find('/'));
    // Only quoted names are placed by their first folder alone; an angled one that does not exist
    // below the root counts as foreign.
    return !angled && fs::is_directory(root / first) ? inside(name) : std::string();
}

}  // namespace

// The pointer goes into folders, so it holds only while that vector is neither changed nor
// destroyed; checkTree also compares it by address.
const Folder* Order::folderOf(const std::string& path) const {
    const Folder* best = nullptr;
    for (const Folder& f : folders)
        if (startsWithFolder(path, f.path) && (!best || f.path.size() > best->path.size())) best = &f;
    return best;
}

Order readOrder(const fs::path& file) {
    Order order;
    std::ifstream in(file);
    if (!in) {
        order.errors.push_back(file.generic_string() + ": cannot be read");
        return order;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        Folder f;
        // The rank is the index the folder is about to get. Apart and outside lines use up a rank
        // too, rejected lines do not.
        f.rank = static_cast<int>(order.folders.size());
        if (w.size() == 1) {
            f.path = w[0];
        } else if (w.size() == 2 && (w[0] == "apart" || w[0] == "outside")) {
            f.kind = w[0] == "apart" ? Folder::Apart : Folder::Outside;
            f.path = w[1];
        } else {
            order.errors.push_back(file.filename().string() + ":" + std::to_string(number) + ": not a folder line");
            continue;
        }
        while (!f.path.empty() && f.path.back() == '/') f.path.pop_back();
        // Runs after the trailing slashes are cut, so "hub/" and "hub" count as the same folder,
        // and "/" alone ends up empty.
        const bool twice = std::any_of(order.folders.begin(), order.folders.end(),
                                       [&](const Folder& g) { return g.path == f.path; });
        if (twice || f.path.empty()) {
            order.errors.push_back(file.filename().string() + ":" + std::to_string(number) + ": '" + f.path +
                                   "' named twice or empty");
            continue;
        }
        order.folders.push_back(f);
    }
    return order;
}

std::string Violation::text() const {
    return file + ":" + std::to_string(line) + ": includes \"" + header + "\" of '" + toFolder + "' from '" +
           fromFolder + "': " + why;
}

std::vector<Violation> checkTree(const fs::path& root, const Order& order) {
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), root).generic_string();
        if (it->is_directory()) {
            // folderOf wants something below the folder, so a made-up child lets the directory
            // itself match its own entry in the order.
            const Folder* f = order.folderOf(rel + "/x");
            const bool outside = f && f->kind == Folder::Outside;
            if (outside || it->path().filename().string().rfind('.', 0) == 0 ||
                fs::exists(it->path() / "CMakeCache.txt"))
                it.disable_recursion_pending();
        } else if (it->is_regular_file() && isSource(it->path())) {
            files.push_back(rel);
        }
    }
    // Directory iteration comes in no set order; sorting makes the report the same on each run.
    std::sort(files.begin(), files.end());

    // The first folder is open to ordered and apart folders alike; its address marks it in the
    // tests below.
    const Folder* lowest = order.folders.empty() ? nullptr : &order.folders.front();
    std::vector<Violation> found;
    for (const std::string& file : files) {
        const Folder* from = order.folderOf(file);
        const std::string fromName = from ? from->path : unnamedFolderOf(order, file);
        std::ifstream in(root / file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            bool angled = false;
            const std::string name = includedName(line, angled);
            if (name.empty()) continue;
            const std::string header = resolve(root, file, name, angled);
            if (header.empty()) continue;
            const Folder* to = order.folderOf(header);
            const std::string toName = to ? to->path : unnamedFolderOf(order, header);
            // Comes before the tests on the order, so includes within one folder pass even when
            // the order does not name it.
            if (toName == fromName) continue;
            std::string why;
            // The first case that fits decides. An include of the lowest folder leaves before the
            // apart test, and two apart folders go on to the rank test like two ordered ones.
            if (!from)
                why = "the order does not name the file's folder";
            else if (!to)
                why = "the order does not name the header's folder";
            else if (to->kind == Folder::Outside)
                why = "no source includes what stands outside the order";
            else if (to == lowest)
                continue;
            else if ((from->kind == Folder::Apart) != (to->kind == Folder::Apart))
                why = "the two stand apart from each other";
            else if (to->rank > from->rank)
                why = "the order puts '" + toName + "' above '" + fromName + "'";
            if (!why.empty()) found.push_back({file, number, name, fromName, toName, why});
        }
    }
    return found;
}

}  // namespace layers
