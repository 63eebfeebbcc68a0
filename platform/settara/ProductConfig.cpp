#include "platform/settara/ProductConfig.h"

#include <fstream>
#include <memory>
#include <sstream>

#include "platform/bramkit/Bramkit.h"

namespace Settara {

namespace {

std::string trim(const std::string& s)
{
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::u16string wide(const std::string& s)
{
    std::u16string out;
    Bramkit::StringUtils::utf8ToUtf16(s, out);
    return out;
}

std::unique_ptr<CfxJqvConfig>& current()
{
    static std::unique_ptr<CfxJqvConfig> config;
    return config;
}

}  // namespace

const CfxProgramEntry* CfxJqvConfig::getProgramEntry(const std::u16string& name) const
{
    auto it = programs.find(name);
    return it == programs.end() ? nullptr : &it->second;
}

bool readJqvConfig(const std::string& path, CfxJqvConfig& config, std::string* error)
{
    auto fail = [error](std::string why) {
        if (error)
            *error = std::move(why);
        return false;
    };
    std::ifstream in(path);
    if (!in)
        return fail("cannot read " + path);
    config = CfxJqvConfig{};
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        std::string text = trim(line.substr(0, line.find('#')));
        if (text.empty())
            continue;
        auto eq = text.find('=');
        if (eq == std::string::npos)
            return fail("line " + std::to_string(n) + ": no \"=\"");
        std::string key = trim(text.substr(0, eq)), value = trim(text.substr(eq + 1));
        if (key == "product")
            config.productName = wide(value);
        else if (key == "odx201.program")
            config.programs[kOdx201Edition].programPath = wide(value);
        else if (key == "crashreport.recipient")
            config.installation.crashReportRecipient = wide(value);
        else if (key == "crashreport.minidump") {
            std::size_t used = 0;
            try {
                config.crashRpt.minidumpType = std::stoi(value, &used);
            } catch (...) {
                used = 0;
            }
            if (used == 0 || used != value.size())
                return fail("line " + std::to_string(n) + ": the minidump type is no number");
        } else
            return fail("line " + std::to_string(n) + ": unknown key \"" + key + "\"");
    }
    if (config.productName.empty())
        return fail("no product named");
    return true;
}

CfxJqvConfig* getJqvConfig()
{
    auto fresh = std::make_unique<CfxJqvConfig>();
    std::string path = Bramkit::SystemInformation::getDefaultConfigPath() + "/" + kJqvConfigFileName;
    current() = readJqvConfig(path, *fresh) ? std::move(fresh) : nullptr;
    return current().get();
}

const CfxInstallationConfig* getInstallationConfig()
{
    CfxJqvConfig* c = current() ? current().get() : getJqvConfig();
    return c ? &c->installation : nullptr;
}

const CfxCrashRptConfig* getCrashRptConfig()
{
    CfxJqvConfig* c = current() ? current().get() : getJqvConfig();
    return c ? &c->crashRpt : nullptr;
}

}  // namespace Settara
