// A command-line text split into its arguments by the rules Windows programs use: blanks and
// tabs separate, double quotes group, 2n backslashes before a quote give n backslashes, 2n+1
// give n and a literal quote, other backslashes are literal, and "" inside quotes is a quote.
// The first argument (the program) is read as Windows reads it: up to the next blank, or
// inside quotes, with no backslash rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win32 {
std::vector<std::u16string> splitCommandLine(std::u16string_view text);
}
