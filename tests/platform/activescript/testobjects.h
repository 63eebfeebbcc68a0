// Host objects the script tests reach: WScript-like output, a collection, a C++ test object.
#pragma once
#include "platform/activescript/simplehost.h"
#include "platform/ole/dispatch.h"

#include <string>
#include <vector>

// "WScript": Echo joins its arguments with a space into one line of `lines`.
class OutputObject : public ole::DispatchObject {
public:
    OutputObject();
    std::vector<std::string> lines;
};

// A C++ object with properties, methods, optional and by-reference arguments, a default
// member, a collection (For Each) and a method that fails.
class TestObject : public ole::DispatchObject {
public:
    TestObject();
    std::u16string name = u"initial";
    int32_t count = 0;
    int calls = 0;
    IDispatch* child = nullptr;  // Set obj.Child = ...
    ~TestObject() override;
};

// Runs a script text with WScript and Obj; output lines and the first error.
struct ScriptRun {
    std::vector<std::string> out;
    bool failed = false;
    int32_t errorNumber = 0;  // VBScript's short number for its own errors
    HRESULT scode = S_OK;
    int line = 0;              // 1-based
    std::string description, source, lineText;
};
ScriptRun runScript(const std::u16string& text);

std::u16string u16(const std::string& s);
std::string u8(const std::u16string& s);
