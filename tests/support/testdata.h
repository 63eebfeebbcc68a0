// The folder of the real ODX/PDX files: KELMOT_TESTDATA, else the folder compiled into the test
// support library; empty when it is absent (the tests then skip with a message).
#pragma once

#include <filesystem>

namespace kelmot::test {

std::filesystem::path testdataDir();

}  // namespace kelmot::test
