// Console output of the server: whole lines, never interleaved between threads.
#pragma once

#include <string>

namespace ryx {
class PlimoApiException;
}

namespace ryx_server {

void printLine(const std::string& line);
void printText(const std::string& text);  // no line end added
// A refusal of what a client asked for: the same one again is counted, not shown ("... repeated
// N times" once a second while it goes on, and before the next other line), and beyond ten
// others a second they are counted the same way.
void printRefusal(const std::string& line);

// "Exception caught: <message> code: <code>", the message's user information masked on its
// own, so that the mask does not reach into the line around it.
std::string exceptionLine(const ryx::PlimoApiException& e);

}  // namespace ryx_server
