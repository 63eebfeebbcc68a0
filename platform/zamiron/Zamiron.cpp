#include "platform/zamiron/Zamiron.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace Zamiron {

namespace {

bool isPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == '/' || c == '\\' || c == 0x7F) return false;
    return true;
}

std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

Project::Project(std::string folder, std::string name) : m_folder(std::move(folder)), m_name(std::move(name)) {}

void Project::setOption(uint32_t option) {
    m_option = option;
    write();
}

void Project::setName(const std::string& name) {
    m_name = name;
    write();
}

void Project::write() const {
    const fs::path file = fs::path(m_folder) / kProjectFileName;
    const fs::path temp = fs::path(m_folder) / (std::string(kProjectFileName) + ".new");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            << "<PROJECT NAME=\"" << xmlEscaped(m_name) << "\" OPTION=\"" << m_option << "\"/>\n";
        if (!out) throw asam::mcd::MCDException("eRT_PROJECT_WRITE", "The project file cannot be written: " + file.string());
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) throw asam::mcd::MCDException("eRT_PROJECT_WRITE", "The project file cannot be written: " + file.string());
}

bool ProjectConfiguration::existsProject(const std::string& name) const {
    std::error_code ec;
    return isPlainName(name) && fs::exists(fs::path(m_folder) / name, ec);
}

std::unique_ptr<Project> ProjectConfiguration::createProject(const std::string& name) const {
    if (!isPlainName(name)) throw asam::mcd::MCDException("eRT_INVALID_NAME", "Not a project name: \"" + name + "\"");
    if (existsProject(name)) throw asam::mcd::MCDException("eRT_PROJECT_EXISTS", "The project exists: " + name);
    const fs::path folder = fs::path(m_folder) / name;
    std::error_code ec;
    fs::create_directories(folder / "db", ec);
    if (ec) throw asam::mcd::MCDException("eRT_PROJECT_CREATE", "The project folder cannot be created: " + folder.string());
    auto project = std::make_unique<Project>(folder.string(), name);
    project->setName(name);
    return project;
}

RuntimeSystem& RuntimeSystem::instance() {
    static RuntimeSystem system;
    return system;
}

}  // namespace Zamiron
