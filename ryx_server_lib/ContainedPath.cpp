#include "ryx_server_lib/ContainedPath.h"

#include "platform/bramkit/Bramkit.h"

#include <sys/stat.h>

#include <filesystem>

namespace ryx_server {

namespace fs = std::filesystem;

namespace {

// The path with every symbolic link in it followed, a dangling one too: a link whose target
// does not exist yet still says where a write or a later file would go. Empty after too
// many links.
fs::path resolved(const fs::path& path, int& hops)
{
    fs::path out = path.root_path();
    for (const auto& part : path.relative_path()) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            out = out.parent_path();
            continue;
        }
        fs::path next = out / part;
        struct stat st {};
        if (::lstat(next.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            std::error_code ec;
            fs::path target = fs::read_symlink(next, ec);
            if (ec || ++hops > 40)
                return {};
            next = resolved(target.is_absolute() ? target : out / target, hops);
            if (next.empty())
                return {};
        }
        out = next;
    }
    return out;
}

fs::path resolved(const fs::path& path)
{
    int hops = 0;
    return resolved(fs::absolute(path), hops);
}

}  // namespace

std::string containedPath(const std::string& folder, const std::string& name)
{
    if (!Bramkit::FileTool::isContainedRelativePath(name))
        return {};
    fs::path base = resolved(folder);
    fs::path target = resolved(fs::path(folder) / name);
    if (base.empty() || target.empty())
        return {};
    // Inside means below the folder, component by component: "/a/bc" is not inside "/a/b".
    auto b = base.begin(), t = target.begin();
    for (; b != base.end() && !b->empty(); ++b, ++t)
        if (t == target.end() || *t != *b)
            return {};
    if (t == target.end())
        return {};  // the folder itself
    return (fs::path(folder) / name).string();
}

}  // namespace ryx_server
