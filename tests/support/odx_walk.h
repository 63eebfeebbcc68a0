// Written ODX read back with libxml2 against the model's table of what ODX requires: what a strict
// reader would miss in an export. No Qt.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

class ODB;

namespace odxtest {

// What written ODX lacks of what the table requires, and the types it pairs that the typing table
// does not allow, element by element: each element is matched
// to its class as the reader matches it (its member's slot, its xsi:type), and the members it
// holds are those its attributes, text and child elements stand for.
class RequiredWalk {
public:
    std::vector<std::string> missing;    // "file:/ODX/.../ELEMENT[NAME]: element X", one a lack
    std::set<std::string> classesSeen;   // the classes of the elements read
    // Types the typing table does not allow together: "file:/ODX/.../DATA-OBJECT-PROP[NAME]: ...".
    std::vector<std::string> refused;

    // One written file; a file that is not well-formed is a lack of its own.
    void document(const std::string& xml, const std::string& file);
};

// Exports every ODX category of the database into folder, and each PDX catalog's index.xml with
// its documents into a folder of its own below it; reads every ODX file and index.xml written
// back with the walk. Empty when every export succeeded, else the export's lines.
std::string exportAndWalk(ODB* db, const std::filesystem::path& folder, RequiredWalk& walk);

// The lines, each ended by a newline.
std::string joinedLines(const std::vector<std::string>& lines);

}  // namespace odxtest
