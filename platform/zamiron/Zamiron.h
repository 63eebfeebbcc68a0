// The runtime project interface, as far as Kelmot uses it: the projects of a projects folder,
// each a folder "<name>" holding the project file "JqvProject.xprj" and the database folder "db".
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace asam::mcd {

// The interface's one exception: a code text and a description.
class MCDException : public std::runtime_error {
public:
    MCDException(std::string codeDescription, std::string description)
        : std::runtime_error(codeDescription + " " + description),
          m_codeDescription(std::move(codeDescription)), m_description(std::move(description)) {}
    const std::string& getCodeDescription() const { return m_codeDescription; }
    const std::string& getDescription() const { return m_description; }

private:
    std::string m_codeDescription, m_description;
};

}  // namespace asam::mcd

namespace Zamiron {

constexpr const char* kProjectFileName = "JqvProject.xprj";

// A project of the folder; setting a value rewrites its project file.
class Project {
public:
    Project(std::string folder, std::string name);
    const std::string& getFolder() const { return m_folder; }
    const std::string& getName() const { return m_name; }
    uint32_t getOption() const { return m_option; }
    void setOption(uint32_t option);
    void setName(const std::string& name);

private:
    void write() const;
    std::string m_folder, m_name;
    uint32_t m_option = 0;
};

// The projects of one projects folder.
class ProjectConfiguration {
public:
    explicit ProjectConfiguration(std::string projectsFolder) : m_folder(std::move(projectsFolder)) {}
    const std::string& getProjectsFolder() const { return m_folder; }
    // Whether a project of that name (its folder) exists.
    bool existsProject(const std::string& name) const;
    // Creates "<name>" with its "db" folder and its project file; throws MCDException for a
    // name that is no plain folder name, an existing project or a folder that cannot be made.
    std::unique_ptr<Project> createProject(const std::string& name) const;

private:
    std::string m_folder;
};

// The runtime system: the entry to the project configurations.
class RuntimeSystem {
public:
    static RuntimeSystem& instance();
    ProjectConfiguration getProjectConfiguration(const std::string& projectsFolder) const {
        return ProjectConfiguration(projectsFolder);
    }
};

}  // namespace Zamiron
