// How much stack the current thread has left: deep recursion of a script (or of a text
// nested too deeply) ends with "Out of stack space" instead of a crash.
#pragma once

namespace vbs {

// True when the stack is down to its reserve (a quarter of it, at most 512 KB).
bool stackIsLow();

}  // namespace vbs
