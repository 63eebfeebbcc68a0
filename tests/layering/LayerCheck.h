// Reads the order of folders ("layers.txt" at the root) and reports every include of a source
// that reaches a folder above its own, a folder standing apart, or a folder the order does not
// name.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace layers {

struct Folder {
    enum Kind { Ordered, Apart, Outside };
    std::string path;   // "hub", "dialogs/services", "platform"
    Kind kind = Ordered;
    int rank = 0;       // position in the file, lowest first
};

struct Order {
    std::vector<Folder> folders;
    std::vector<std::string> errors;   // lines of the file that name no folder
    // The named folder that holds a path relative to the root (the longest match), or null.
    const Folder* folderOf(const std::string& path) const;
};

// One line per folder, lowest first; "# ..." comments; "apart NAME" and "outside NAME" mark the
// folders that stand apart over the first folder, and the trees that are never checked.
Order readOrder(const std::filesystem::path& file);

struct Violation {
    std::string file;          // relative to the root
    int line = 0;
    std::string header;        // as written in the include
    std::string fromFolder;    // the file's folder
    std::string toFolder;      // the header's folder
    std::string why;
    std::string text() const;  // "file:line: ..."
};

// Every violation under root, in path order.
std::vector<Violation> checkTree(const std::filesystem::path& root, const Order& order);

}  // namespace layers
