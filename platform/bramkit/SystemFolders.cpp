// The folders of an installation and copies of whole folders.
#include <cstdlib>
#include <filesystem>

#include "platform/bramkit/Bramkit.h"

namespace fs = std::filesystem;

namespace Bramkit {

namespace {
// Kelmot's paths may carry either separator.
fs::path nativePath(std::string path)
{
    // On a POSIX system a backslash is an ordinary character, so without this "a\b" would be a
    // single name.
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return fs::path(path);
}
}  // namespace

std::string SystemInformation::getDefaultConfigPath()
{
    // A variable set to nothing counts as unset.
    if (const char* v = std::getenv("BRAMKIT_DEFAULT_CONFIG_PATH"); v && *v)
        return v;
    return (fs::path(getInstallationPath()) / "Config").string();
}

bool FileTool::copyDirectory(const std::string& source, const std::string& target, bool overwrite)
{
    std::error_code ec;
    fs::path from = nativePath(source), to = nativePath(target);
    if (source.empty() || target.empty() || !fs::is_directory(from, ec))
        return false;
    fs::create_directories(to, ec);
    // create_directories also returns false when the folder is already there, so the test is
    // whether it exists now.
    if (!fs::is_directory(to, ec))
        return false;
    // Without overwrite, files the target already has are passed over without an error, so the
    // result can still be true.
    auto options = fs::copy_options::recursive |
                   (overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::skip_existing);
    // The copy stops at the first error; what was copied until then stays in the target.
    fs::copy(from, to, options, ec);
    return !ec;
}

bool FileTool::copyDirectoryIfMissing(const std::string& target, const std::string& source)
{
    std::error_code ec;
    if (fs::exists(nativePath(target), ec))
        return true;
    return copyDirectory(source, target, false);
}

}  // namespace Bramkit
