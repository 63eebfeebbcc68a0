// The projects of a projects folder, as Kelmot keeps them: a folder NAME holding its project
// file and its database NAME/db/NAME.qyd. Names become folder names: each is checked first.
#pragma once

#include <string>
#include <vector>

namespace quorvex {

class ProjectStore {
public:
    explicit ProjectStore(std::string projectsFolder) : m_folder(std::move(projectsFolder)) {}
    const std::string& folder() const { return m_folder; }

    // The projects, sorted by name regardless of case.
    std::vector<std::string> list() const;
    std::string databasePath(const std::string& name) const;
    bool exists(const std::string& name) const;

    // Empty when `name` can be a new project; else why not. `renaming` is the project that
    // may change only the case of its own name.
    std::string checkName(const std::string& name, const std::string& renaming = {}) const;

    // Each is false with a message for the user and leaves the folder as it was.
    bool make(const std::string& name, std::string& error) const;
    bool rename(const std::string& from, const std::string& to, std::string& error) const;
    bool remove(const std::string& name, std::string& error) const;

private:
    // Empty when the project's database is free; else the message.
    std::string inUse(const std::string& name) const;
    std::string m_folder;
};

}  // namespace quorvex
