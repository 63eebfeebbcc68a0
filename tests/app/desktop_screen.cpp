// The shell's tests run on a screen of a usual desktop size, as the frame's first start and the
// pages at the frame's size are seen by an author (the test main reads it before the platform starts).
#include <cstdlib>

namespace {
const bool desktopScreen = (::setenv("KELMOT_TEST_SCREEN", "1920x1080", 0), true);
}  // namespace
