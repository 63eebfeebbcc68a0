// Scripts that misbehave end with an error, never a crash or a hang.
#include "tests/platform/activescript/testobjects.h"

#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <thread>

namespace {

// Interrupts the engine until the script has ended (an interrupt before it runs is dropped).
class Stopper {
public:
    explicit Stopper(IActiveScript* e)
        : thread_([this, e] {
              // Interrupts are repeated because one sent too early has no effect. The engine must
              // therefore outlive this object, which the tests ensure by declaring the host
              // outside the block.
              while (!done_) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
                  e->InterruptScriptThread(SCRIPTTHREADID_ALL, nullptr, 0);
              }
          }) {}
    ~Stopper()
    {
        // The flag is set before the join, which then waits for the current sleep and at most one
        // more interrupt.
        done_ = true;
        thread_.join();
    }

private:
    // Declared before thread_ because members are initialised in this order, and the thread reads
    // the flag as soon as it starts.
    std::atomic<bool> done_{false};
    std::thread thread_;
};

TEST(Misbehaving, AbortEndsEndlessLoopsOfEveryKind)
{
    // Several of these loops have an empty body, so the interrupt has to be noticed by the loop
    // itself and not just between statements. A step of 0 never moves i past 2. The last two put
    // the loop inside a procedure and inside another loop.
    const char16_t* loops[] = {
        u"Do : Loop",
        u"While True : Wend",
        u"For i = 1 To 2 Step 0 : Next",
        u"Sub S() : Do : x = x + 1 : Loop : End Sub\r\nS",
        u"For Each x In Array(1)\r\n Do While True : Loop\r\nNext",
    };
    for (const char16_t* text : loops) {
        SimpleScriptHost host;
        ASSERT_EQ(host.parse(text), S_OK);
        {
            // The block ends the stopper, and with it the other thread, before the errors are
            // read.
            Stopper stopper(host.engine());
            host.start();
        }
        // Many interrupts may be sent, but a single error is reported.
        ASSERT_EQ(host.errors.size(), 1u) << u8(text);
        EXPECT_EQ(host.errors[0].scode, E_ABORT);
    }
}

TEST(Misbehaving, AbortIsNotCaughtByOnErrorResumeNext)
{
    SimpleScriptHost host;
    ASSERT_EQ(host.parse(u"On Error Resume Next\r\nDo\r\n  x = x + 1\r\nLoop\r\nWScript.Echo 1"), S_OK);
    {
        Stopper stopper(host.engine());
        host.start();
    }
    // Had the handler swallowed the abort, the loop would have gone on and no error would have
    // reached the host.
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].scode, E_ABORT);
}

TEST(Misbehaving, HostileTextsGiveErrors)
{
    struct Case {
        std::u16string text;
        // 0 means that the script must succeed.
        int number;
    };
    std::u16string deepParens = std::u16string(5000, u'(') + u"1" + std::u16string(5000, u')');
    // No If is ever closed. The nesting limit has to be met before the parser gets to complain
    // about the missing ends.
    std::u16string deepIfs;
    for (int i = 0; i < 3000; ++i) deepIfs += u"If True Then\r\n";
    std::u16string deepNot = u"x = " + std::u16string(20000, u'-') + u"1";
    // The nesting may be in the text, as with the parentheses, or arise at run time, as with F;
    // both give 28. ReDim asks for 100001 elements in each of three dimensions, about 10^15 in
    // all. The default property of C returns the object itself, so looking for a plain value must
    // give up instead of going round. A lone surrogate in a string is accepted.
    const Case cases[] = {
        {u"x = " + deepParens, 28},
        {deepIfs, 28},
        {deepNot, 28},
        {u"ReDim a(100000, 100000, 100000)", 7},
        {u"x = Space(-1)", 5},
        {u"Class C : Public Default Property Get V() : Set V = Me : End Property : End Class\r\nSet o = New C\r\nx = o + 1", 438},
        {u"Function F(n) : F = F(n) & \"x\" : End Function\r\nF 1", 28},
        {u"x = \"\xD800\"", 0},
    };
    for (const Case& c : cases) {
        ScriptRun r = runScript(c.text);
        if (c.number) {
            // The message shows 40 characters at most, since some of these texts are tens of
            // thousands long.
            EXPECT_TRUE(r.failed) << u8(c.text.substr(0, 40));
            EXPECT_EQ(r.errorNumber, c.number) << u8(c.text.substr(0, 40)) << ": " << r.description;
        } else {
            EXPECT_FALSE(r.failed) << r.description;
        }
    }
}

}  // namespace

#include <pthread.h>

namespace {

// Writes its result through arg into a variable on the stack of the test, which stays valid
// because the test joins this thread before it goes on.
void* recurseOnSmallStack(void* arg)
{
    auto* r = static_cast<ScriptRun*>(arg);
    *r = runScript(u"Function Deep(n)\r\n  Deep = Deep(n + 1) + 1\r\nEnd Function\r\nx = Deep(1)");
    return nullptr;
}

TEST(Misbehaving, RecursionOnASmallThreadStackIsAnErrorToo)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // std::thread has no way to set a stack size, hence pthread. With 512 KB, a depth limit made
    // for a larger stack would come too late.
    pthread_attr_setstacksize(&attr, 512 * 1024);
    ScriptRun r;
    pthread_t t;
    ASSERT_EQ(pthread_create(&t, &attr, recurseOnSmallStack, &r), 0);
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.errorNumber, 28);
    // ScriptRun counts lines from 1, and the recursive call is on the second line.
    EXPECT_EQ(r.line, 2);
}

}  // namespace

namespace {

// The handler is in a static table shared by later runs of the test, so it finds the current
// engine here. It must be set before the script starts.
IActiveScript* g_closing = nullptr;

TEST(Misbehaving, HostClosingTheEngineFromInsideACallStopsTheScript)
{
    static ole::DispatchTable table(u"Closer");
    static bool built = false;
    // The table outlives the test, so the method is added once even when the test is repeated
    // within one process.
    if (!built) {
        built = true;
        table.method(u"CloseEngine", 1, [](ole::DispCall&) -> HRESULT {
            g_closing->Close();
            return S_OK;
        });
    }
    SimpleScriptHost host;
    auto* closer = new ole::DispatchObject(table);
    host.addItem(u"Closer", closer);
    // The host keeps a reference of its own, so the creator's can go at once.
    closer->Release();
    g_closing = host.engine();
    // Nobody interrupts this script. If closing stopped just the procedure, the loop in the global
    // code would still hang the test, and the loop in Run would hang it if closing stopped
    // nothing.
    ASSERT_EQ(host.parse(u"Sub Run()\r\n  Closer.CloseEngine\r\n  Do : Loop\r\nEnd Sub\r\nRun\r\nDo : Loop"), S_OK);
    host.start();
    SCRIPTSTATE s;
    host.engine()->GetScriptState(&s);
    EXPECT_EQ(s, SCRIPTSTATE_CLOSED);
    EXPECT_EQ(host.call(u"Run"), E_UNEXPECTED);
}

}  // namespace

namespace {

TEST(Misbehaving, ResourceHungryScriptsGetErrors)
{
    struct Case {
        const char16_t* text;
        int number;
    };
    // The sizes fit the number types but not the limits. 67108865 is 2^26 + 1, so s & s asks for
    // 134217730 characters. The constants defined by each other must be reported, not followed
    // round and round.
    const Case cases[] = {
        {u"ReDim a(10)\r\nReDim Preserve a(2000000000)", 7},
        {u"x = Space(2000000000)", 14},
        {u"s = String(67108865, \"x\")\r\ns = s & s", 14},
        {u"Function F(x) : Const C = x : F = C : End Function", 1045},
        {u"Const A = B\r\nConst B = A", 1045},
    };
    for (const Case& c : cases) {
        ScriptRun r = runScript(c.text);
        EXPECT_TRUE(r.failed) << u8(c.text);
        EXPECT_EQ(r.errorNumber, c.number) << u8(c.text) << ": " << r.description;
    }
}

TEST(Misbehaving, LongChainsOfObjectsAreReleasedWithoutDeepRecursion)
{
    // Each link holds the one made before it. After n is cleared, head has the sole reference to
    // the newest link, so clearing head frees all 300000 in one go. If each release were nested in
    // the one before, the stack would run out before "released" is echoed.
    ScriptRun r = runScript(
        u"Class Link : Public NextLink : End Class\r\n"
        u"Dim head, n, i\r\n"
        u"Set head = Nothing\r\n"
        u"For i = 1 To 300000\r\n"
        u"  Set n = New Link\r\n"
        u"  Set n.NextLink = head\r\n"
        u"  Set head = n\r\n"
        u"Next\r\n"
        u"Set n = Nothing\r\n"
        u"Set head = Nothing\r\n"
        u"WScript.Echo \"released\"\r\n");
    EXPECT_FALSE(r.failed) << r.description;
    EXPECT_EQ(r.out, std::vector<std::string>({"released"}));
}

}  // namespace

namespace {

TEST(Misbehaving, OutlandishArgumentsOfBuiltinsAreErrorsOrPlainResults)
{
    // FormatNumber has to write 301 digits before the point and 255 after it, more than 500
    // characters. The array e was never given a size and joins to an empty string. The date
    // overflow is turned into error 5, which the script reads itself.
    ScriptRun r = runScript(
        u"WScript.Echo IsDate(String(100000, \" \") & \"1/1/2000\"), Len(FormatNumber(1E+300, 255)) > 500\r\n"
        u"WScript.Echo Round(1.5, 200), Join(Filter(Split(\"\"), \"x\"), \",\") = \"\"\r\n"
        u"Dim e() : WScript.Echo \"[\" & Join(e) & \"]\"\r\n"
        u"On Error Resume Next\r\n"
        u"x = DateAdd(\"s\", 1E+300, Now) : WScript.Echo Err.Number\r\n");
    EXPECT_FALSE(r.failed) << r.description;
    EXPECT_EQ(r.out, std::vector<std::string>({"False True", "1.5 True", "[]", "5"}));
}

}  // namespace

namespace {

TEST(Misbehaving, DeeplyNestedArraysAreReleasedAndRefusedAtTheBoundary)
{
    ScriptRun r = runScript(
        u"a = Empty\r\n"
        u"For i = 1 To 200000 : a = Array(a) : Next\r\n"
        u"On Error Resume Next\r\n"
        u"WScript.Echo Obj.Sum(a)\r\n"
        u"WScript.Echo Err.Number\r\n"
        u"a = Empty\r\n"
        u"WScript.Echo \"released\"\r\n");
    EXPECT_FALSE(r.failed) << r.description;
    // The call with the nested array fails, so its Echo is skipped and the error number comes
    // first. "released" shows that clearing 200000 nested arrays did not exhaust the stack.
    EXPECT_EQ(r.out, std::vector<std::string>({"28", "released"}));
}

}  // namespace
