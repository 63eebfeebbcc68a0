// The folder of the real ODX/PDX files: KELMOT_TESTDATA, else the folder compiled into the test
// support library; empty when it is absent (the tests then skip with a message).
#pragma once

#include <filesystem>

namespace kelmot::test {

std::filesystem::path testdataDir();

// The checkout's root and the build folder. They are compiled into this one small library only,
// so that the test sources themselves hold no absolute path and a clone elsewhere reuses the
// compiler cache.
std::filesystem::path sourceDir();
std::filesystem::path binaryDir();

}  // namespace kelmot::test
