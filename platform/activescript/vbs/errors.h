// Errors of the script language: VBScript's numbers and messages.
#pragma once
#include <cstdint>
#include <string>

namespace vbs {

// A run-time or compile error on its way out of the interpreter.
struct ScriptError {
    int32_t scode = 0;             // HRESULT; VBScript's own errors are 0x800A0000 | number
    std::u16string description;    // message without the name
    std::u16string source;         // "VBScript runtime error", or an object's source
    std::u16string name;           // the name the error is about, shown after the message
    int line = -1;                 // 0-based line in the parsed text, -1 until known
    int col = -1;
    bool compile = false;
    int unit = -1;                 // index of the parsed text it happened in
    bool fromObject = false;       // raised by a called object or by Err.Raise
};

// The host stopped the script; On Error cannot catch it.
struct ScriptAbort {
    int line = -1;  // where it stopped, as in ScriptError
    int unit = -1;
};

constexpr int32_t vbsScode(int number) { return static_cast<int32_t>(0x800A0000u | static_cast<uint32_t>(number)); }
// Err.Number of an scode: VBScript's own errors as their short number.
int32_t errNumberOf(int32_t scode);
std::u16string errorMessage(int number);

[[noreturn]] void raise(int number, const std::u16string& name = {});
[[noreturn]] void raiseCompile(int number, int line, int col);

}  // namespace vbs
