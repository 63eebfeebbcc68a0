// Reading a file of the real test data into a test's database.
#pragma once

#include <string>

class ODB;

namespace kelmot::test {

// Imports a file below testdataDir() (a PDX package by its extension, else an ODX file) and
// closes the step; false when the file is not there (the caller skips). A failing import fails
// the test.
bool importTestFile(ODB* db, const std::string& relative);

}  // namespace kelmot::test
