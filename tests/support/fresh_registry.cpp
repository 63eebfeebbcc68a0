// Linked into every test executable: each run gets an empty registry folder of its own, made
// before anything reads the registry and removed when the run ends, so that no run sees what an
// earlier one saved (list layouts, recent files) and no test touches the user's settings.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::string& registryDir() {
    static std::string dir;
    return dir;
}

void removeRegistry() {
    std::error_code ec;
    if (!registryDir().empty()) std::filesystem::remove_all(registryDir(), ec);
}

__attribute__((constructor(101))) void makeFreshRegistry() {
    std::error_code ec;
    std::string tmpl = (std::filesystem::temp_directory_path(ec) / "kelmot-test-registry-XXXXXX").string();
    if (ec || !::mkdtemp(tmpl.data())) return;
    registryDir() = tmpl;
    ::setenv("KELMOT_REGISTRY_DIR", tmpl.c_str(), 1);
    std::atexit(removeRegistry);
}

}  // namespace
