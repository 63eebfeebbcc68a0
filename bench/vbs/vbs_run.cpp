// vbs_run FILE: runs a script with the named item WScript (Echo, Quit), for trying macros
// by hand. Errors: "<file>(<line>, <column>) <source>: <description>" on stderr, exit 1.
#include "platform/activescript/simplehost.h"
#include "platform/ole/dispatch.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Runs one script file from the command line and connects it to the console. main reads and
// decodes the file, installs a prompter that answers message and input boxes over standard input
// and output, and offers the WScript item to the engine. Quit passes its result back through the
// globals here, because the method table has no other link to main. They must be read after the
// host has closed, when the script can no longer change them.
int g_exitCode = 0;
bool g_quit = false;
// Set by main before the script is parsed, since Quit uses it without a check. It belongs to the
// host and is of use only while that lives.
IActiveScript* g_engine = nullptr;

std::string utf8(std::u16string_view s) { return ole::toUtf8(s); }

const ole::DispatchTable& wscriptTable()
{
    static ole::DispatchTable* t = [] {
        auto* tab = new ole::DispatchTable(u"WScript");
        // Joins any number of arguments with single spaces. A left-out argument adds nothing but
        // its space, so Echo 1,,2 prints two spaces between the numbers.
        tab->method(u"Echo", 1, [](ole::DispCall& c) -> HRESULT {
               std::string line;
               for (size_t i = 0; i < c.count(); ++i) {
                   if (i) line += ' ';
                   COleVariant v;
                   if (c.has(i)) {
                       const VARIANT& a = c.value(i);
                       if (a.vt == VT_NULL) line += "Null";
                       else line += utf8(static_cast<const COleVariant&>(a).toString());
                   }
               }
               // Written by length, so a zero character inside the text does not cut the line
               // short.
               std::fwrite(line.data(), 1, line.size(), stdout);
               std::fputc('\n', stdout);
               return S_OK;
           }).varargs();
        tab->method(u"Quit", 2, [](ole::DispCall& c) -> HRESULT {
               int32_t code = 0;
               c.getOr<int32_t>(0, code, 0);
               // Code and flag are stored before the interrupt, so the error handler in main can
               // already tell this abort from a real error.
               g_exitCode = code;
               g_quit = true;
               // Ends the script at once: the engine sees E_ABORT with its interrupt set.
               g_engine->InterruptScriptThread(SCRIPTTHREADID_CURRENT, nullptr, 0);
               return E_ABORT;
           }).args({u"ExitCode"}, 0);
        tab->property(u"ScriptName", 3, [](ole::DispCall& c) -> HRESULT { return c.ret(u"vbs_run"); });
        return tab;
    }();
    return *t;
}

class Prompter : public ScriptPrompter {
public:
    int messageBox(HWND, const std::u16string& prompt, int buttons, const std::u16string&) override
    {
        std::cout << utf8(prompt) << std::endl;
        // The low three bits hold the button set and the rest is icon and default button: 36 is 32
        // + 4, and 36 & 7 = 4 means Yes and No.
        int kind = buttons & 7;
        if (kind == 0) return 1;
        std::string answer;
        // With an empty line or at the end of input the first button of the set is taken: OK for
        // 1, Abort for 2, Retry for 5, and Yes for 3 and 4.
        if (!std::getline(std::cin, answer) || answer.empty()) return kind == 1 ? 1 : kind == 2 ? 3 : kind == 5 ? 4 : 6;
        // The cast to unsigned char keeps tolower defined for bytes above 127. Only the first
        // letter counts, so "No" and "n" both give 7.
        char a = static_cast<char>(std::tolower(static_cast<unsigned char>(answer[0])));
        switch (a) {
        case 'y': return 6;
        case 'n': return 7;
        case 'c': return 2;
        case 'a': return 3;
        case 'r': return 4;
        case 'i': return 5;
        default: return 1;
        }
    }
    bool inputBox(HWND, const std::u16string& prompt, const std::u16string&, const std::u16string& def,
                  std::u16string& out) override
    {
        std::cout << utf8(prompt) << std::endl;
        std::string line;
        // End of input counts as cancelling, while an empty line below accepts the default text.
        if (!std::getline(std::cin, line)) return false;
        out = line.empty() ? def : ole::fromUtf8(line);
        return true;
    }
};

std::u16string readScript(const std::string& path, bool& ok)
{
    std::ifstream in(path, std::ios::binary);
    // Taken right after opening, so an empty file counts as readable and gives an empty script.
    ok = static_cast<bool>(in);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string s;
        // Joins low and high byte, so 41 00 becomes U+0041. The loop starts behind the two mark
        // bytes and drops an odd byte at the end.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            s += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
        return s;
    }
    // Without this the byte order mark would become the first character of the script.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    return ole::fromUtf8(bytes);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vbs_run FILE\n");
        return 2;
    }
    std::string file = argv[1];
    bool ok = false;
    std::u16string text = readScript(file, ok);
    if (!ok) {
        std::fprintf(stderr, "%s: cannot read the file\n", file.c_str());
        return 1;
    }
    Prompter prompter;
    setScriptPrompter(&prompter);
    bool failed = false;
    {
        SimpleScriptHost host;
        g_engine = host.engine();
        host.onError = [&](const SimpleScriptHost::Error& e) {
            // The abort that Quit itself causes is not an error. Other errors are still printed,
            // even after Quit.
            if (g_quit && e.scode == E_ABORT) return;
            failed = true;
            // Pushes out what Echo has written so far, so that it appears ahead of the error
            // message.
            std::fflush(stdout);
            std::fprintf(stderr, "%s(%u, %d) %s: %s\n", file.c_str(), e.line + 1, e.column + 1,
                         utf8(e.source).c_str(), utf8(e.description).c_str());
        };
        auto* wscript = new ole::DispatchObject(wscriptTable());
        host.addItem(u"WScript", wscript);
        wscript->Release();
        if (SUCCEEDED(host.parse(text))) host.start();
        host.close();
    }
    // Unregistered before the local prompter goes out of scope, and after the host has closed.
    setScriptPrompter(nullptr);
    std::fflush(stdout);
    // The code given to Quit wins over an earlier script error; without Quit, an error gives 1.
    if (g_quit) return g_exitCode;
    return failed ? 1 : 0;
}
