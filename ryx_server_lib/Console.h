// Console output of the server: whole lines, never interleaved between threads.
#pragma once

#include <string>

namespace ryx_server {

void printLine(const std::string& line);
void printText(const std::string& text);  // no line end added

}  // namespace ryx_server
