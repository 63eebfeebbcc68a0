// What the compare tool compares: its command line, and the two sides written as ODX text.
#pragma once

#include <string>
#include <vector>

namespace vistrup {

// "/c A.qyd B.qyd": two databases. "/d DB PATH1 PATH2": two elements of one database, given by
// their path texts ("<Class::SN>..."). A switch may be written with "/" or "-", in any case.
// "--as NAME" before "/c" shows A as NAME: A is a copy of the database NAME.
struct Request {
    enum class Mode { Databases, Elements };
    Mode mode = Mode::Databases;
    std::string database;       // Elements: the database of both
    std::string left, right;    // Databases: the files; Elements: the path texts
    std::string shownName;      // Databases: what A is shown as; empty: its file
};

// False with a message for the user when the arguments are none of the two forms.
bool parseRequest(const std::vector<std::string>& args, Request& request, std::string& error);

struct Side {
    std::string name;   // the file or the path text
    std::string text;   // ODX, one element per line as the writer indents it
};

// Opens the database(s) read-only and writes both sides. A database another program holds open
// is read from a snapshot of its last save. False with a message when a file cannot be opened or
// a path text names no element.
bool loadSides(const Request& request, Side& left, Side& right, std::string& error);

// The usage text for a wrong command line.
const char* usage();

}  // namespace vistrup
