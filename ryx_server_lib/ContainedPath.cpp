#include "ryx_server_lib/ContainedPath.h"

#include "platform/bramkit/Bramkit.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace ryx_server {

namespace fs = std::filesystem;

namespace {

// The file system's own limits: a longer name could not be opened anyway.
constexpr std::size_t LongestPath = PATH_MAX;
constexpr std::size_t LongestPart = NAME_MAX;

bool withinLimits(const std::string& name)
{
    if (name.size() > LongestPath)
        return false;
    std::size_t part = 0;
    for (char c : name) {
        part = (c == '/' || c == '\\') ? 0 : part + 1;
        if (part > LongestPart)
            return false;
    }
    return true;
}

// The path with every symbolic link in it followed, a dangling one too: a link whose target
// does not exist yet still says where a write or a later file would go. Empty after too
// many links. Built in one growing text: below a missing folder no part can be a link, so
// the walk asks the file system no more.
bool resolve(const std::string& path, std::string& out, int& hops)
{
    bool missing = false;
    std::size_t missingAt = 0;  // the length of `out` where the missing part began
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::size_t n = end - start;
        const char* part = path.data() + start;
        start = end + 1;
        if (n == 0 || (n == 1 && part[0] == '.'))
            continue;
        if (n == 2 && part[0] == '.' && part[1] == '.') {
            std::size_t slash = out.rfind('/');
            out.resize(slash == 0 || slash == std::string::npos ? 1 : slash);
            if (missing && out.size() <= missingAt)
                missing = false;
            continue;
        }
        std::size_t before = out.size();
        if (out.back() != '/')
            out += '/';
        out.append(part, n);
        if (missing)
            continue;
        struct stat st {};
        if (::lstat(out.c_str(), &st) != 0) {
            missing = true;
            missingAt = before;
            continue;
        }
        if (!S_ISLNK(st.st_mode))
            continue;
        char target[PATH_MAX];
        ssize_t len = ::readlink(out.c_str(), target, sizeof target);
        if (len <= 0 || static_cast<std::size_t>(len) >= sizeof target || ++hops > 40)
            return false;
        std::string link(target, static_cast<std::size_t>(len));
        if (link[0] == '/') {
            out.assign(1, '/');
        } else {
            out.resize(before == 0 ? 1 : before);
        }
        if (!resolve(link, out, hops))
            return false;
    }
    return true;
}

std::string resolved(const std::string& path)
{
    std::string absolute = fs::absolute(path).string();
    std::string out = "/";
    int hops = 0;
    return resolve(absolute, out, hops) ? out : std::string();
}

}  // namespace

std::string containedPath(const std::string& folder, const std::string& name)
{
    if (!withinLimits(name) || !Bramkit::FileTool::isContainedRelativePath(name))
        return {};
    std::string base = resolved(folder);
    std::string target = resolved(folder + "/" + name);
    if (base.empty() || target.empty())
        return {};
    // Inside means below the folder, component by component: "/a/bc" is not inside "/a/b".
    if (base.back() != '/')
        base += '/';
    if (target.size() <= base.size() || target.compare(0, base.size(), base) != 0)
        return {};
    return (fs::path(folder) / name).string();
}

}  // namespace ryx_server
