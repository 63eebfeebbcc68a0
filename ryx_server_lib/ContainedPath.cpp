#include "ryx_server_lib/ContainedPath.h"

#include "platform/bramkit/Bramkit.h"

#include <filesystem>

namespace ryx_server {

std::string containedPath(const std::string& folder, const std::string& name)
{
    if (!Bramkit::FileTool::isContainedRelativePath(name))
        return {};
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path base = fs::weakly_canonical(fs::path(folder), ec);
    if (ec)
        return {};
    fs::path target = fs::weakly_canonical(fs::path(folder) / name, ec);
    if (ec)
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
