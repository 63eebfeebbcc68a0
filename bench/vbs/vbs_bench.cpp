// Speed of the script engine: a loop of integer arithmetic with string concatenation and
// script calls, and calls from a script into a C++ dispatch object.
#include "platform/activescript/simplehost.h"
#include "platform/ole/dispatch.h"

#include <chrono>
#include <cstdio>

namespace {

// Times a script engine by running three script procedures through one host and printing the
// results. The script calls back into C++ through the item Counter, whose method table is built
// once on first use and kept for the whole run. An argument that cannot be converted to a 32-bit
// integer ends the call with its error code. main adds the item and the error handler before it
// parses and starts the script, and only then calls the procedures by name.
const ole::DispatchTable& counterTable()
{
    static ole::DispatchTable* t = [] {
        auto* tab = new ole::DispatchTable(u"Counter");
        tab->method(u"Add", 1, [](ole::DispCall& c) -> HRESULT {
               int32_t a = 0, b = 0;
               if (HRESULT hr = c.get(0, a); FAILED(hr)) return hr;
               if (HRESULT hr = c.get(1, b); FAILED(hr)) return hr;
               return c.ret(a + b);
           }).args({u"a", u"b"});
        return tab;
    }();
    return *t;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// RunLoop keeps its numbers small: the first pass gives (0 + 3) Mod 1000003 = 3 and AddOne makes
// it 4. The sum before Mod stays at or below 1000003 + 3000000. One x per 100 passes leaves s with
// 10,000 characters.
const char16_t* kScript =
    u"Dim result\r\n"
    u"Function AddOne(x)\r\n"
    u"  AddOne = x + 1\r\n"
    u"End Function\r\n"
    u"Sub RunLoop()\r\n"
    u"  Dim i, s, t\r\n"
    u"  t = 0 : s = \"\"\r\n"
    u"  For i = 1 To 1000000\r\n"
    u"    t = (t + i * 3) Mod 1000003\r\n"
    u"    If i Mod 100 = 0 Then s = s & \"x\"\r\n"
    u"    t = AddOne(t)\r\n"
    u"  Next\r\n"
    u"  result = t & \":\" & Len(s)\r\n"
    u"End Sub\r\n"
    u"Sub EmptyLoop()\r\n"
    u"  Dim i, t\r\n"
    u"  For i = 1 To 1000000\r\n"
    u"    t = i\r\n"
    u"  Next\r\n"
    u"End Sub\r\n"
    u"Sub CallLoop()\r\n"
    u"  Dim i, t\r\n"
    u"  For i = 1 To 1000000\r\n"
    u"    t = Counter.Add(i, 1)\r\n"
    u"  Next\r\n"
    u"  result = t\r\n"
    u"End Sub\r\n";

}  // namespace

int main()
{
    SimpleScriptHost host;
    auto* counter = new ole::DispatchObject(counterTable());
    host.addItem(u"Counter", counter);
    // Gives up the reference held here; from now on the object lives by the host's reference.
    counter->Release();
    host.onError = [](const SimpleScriptHost::Error& e) {
        // The engine counts lines from zero, so one is added for the reader.
        std::fprintf(stderr, "script error line %u: %s\n", e.line + 1, ole::toUtf8(e.description).c_str());
    };
    if (FAILED(host.parse(kScript)) || FAILED(host.start())) return 1;

    auto t0 = std::chrono::steady_clock::now();
    host.call(u"RunLoop");
    double loop = seconds(t0);
    std::printf("loop of 1000000 iterations (arithmetic, concatenation every 100th, script call): %.3f s\n", loop);

    t0 = std::chrono::steady_clock::now();
    host.call(u"EmptyLoop");
    double empty = seconds(t0);
    t0 = std::chrono::steady_clock::now();
    host.call(u"CallLoop");
    double calls = seconds(t0);
    // Subtracting the empty loop removes the cost of looping and assigning. With 0.5 s and 0.1 s,
    // the remaining 0.4 s over a million calls is 0.400 us each.
    std::printf("call into a C++ dispatch object from a script: %.3f us per call\n", (calls - empty) * 1e6 / 1000000.0);
    host.close();
    return 0;
}
