// Console output of the server: whole lines, never interleaved between threads.
#pragma once

#include <string>

namespace ryx {
class PlimoApiException;
}

namespace ryx_server {

void printLine(const std::string& line);
void printText(const std::string& text);  // no line end added

// "Exception caught: <message> code: <code>", the message's user information masked on its
// own, so that the mask does not reach into the line around it.
std::string exceptionLine(const ryx::PlimoApiException& e);

}  // namespace ryx_server
