// Dispatch across the boundary: the host calls script objects through GetIDsOfNames and
// Invoke (properties, methods, by-reference and missing arguments, errors as EXCEPINFO).
#include "tests/platform/activescript/testobjects.h"

#include <gtest/gtest.h>

namespace {

// Lets C++ act as the caller of objects and functions that live in a script. The script makes a
// Widget and stores it in Obj.Child, from where the fixture takes it once the engine has started;
// the tests then reach it by name or by DISPID. Between them they follow values in, results and
// changed arguments back out, and errors on their way to the caller and the site.
const char16_t* kScript =
    u"Class Widget\r\n"
    u"  Public Label\r\n"
    u"  Private m_size\r\n"
    u"  Public Property Get Size() : Size = m_size : End Property\r\n"
    u"  Public Property Let Size(v) : m_size = v * 1 : End Property\r\n"
    u"  Public Sub Grow(ByRef amount) : m_size = m_size + amount : amount = 0 : End Sub\r\n"
    u"  Public Function Describe(prefix) : Describe = prefix & Label & m_size : End Function\r\n"
    u"  Public Default Property Get Value() : Value = \"default\" : End Property\r\n"
    u"  Private Sub Secret() : End Sub\r\n"
    u"End Class\r\n"
    u"Dim w\r\n"
    u"Set w = New Widget\r\n"
    u"Set Obj.Child = w\r\n"
    u"Function Swap(a, b)\r\n"
    u"  Dim t : t = a : a = b : b = t\r\n"
    u"  Swap = a & b\r\n"
    u"End Function\r\n"
    u"Function Fails()\r\n"
    u"  Fails = 1 / 0\r\n"
    u"End Function\r\n";

struct Fixture : ::testing::Test {
    SimpleScriptHost host;
    // Created with a reference that belongs to the fixture and is released in TearDown.
    TestObject* obj = new TestObject;
    OutputObject* out = new OutputObject;
    // Borrowed from obj->child without a reference of its own; a test that needs it past the
    // closing of the host has to add one.
    IDispatch* widget = nullptr;

    void SetUp() override
    {
        // Both items are named before the script starts, because its top-level code already uses
        // Obj.
        host.addItem(u"Obj", obj);
        host.addItem(u"WScript", out);
        ASSERT_EQ(host.parse(kScript), S_OK);
        ASSERT_EQ(host.start(), S_OK);
        widget = obj->child;
        ASSERT_NE(widget, nullptr);
    }
    void TearDown() override
    {
        host.close();
        obj->Release();
        out->Release();
    }
    // Gives DISPID_UNKNOWN for a name that is not found, and also for a private member, which
    // cannot be seen from outside.
    DISPID id(const char16_t* name)
    {
        DISPID d = DISPID_UNKNOWN;
        LPOLESTR n = const_cast<LPOLESTR>(name);
        widget->GetIDsOfNames(IID_NULL, &n, 1, 0, &d);
        return d;
    }
};

TEST_F(Fixture, PropertiesAndMethodsOfAScriptObject)
{
    // Lower case on purpose: the script declares Label, and names are matched without regard to
    // case.
    EXPECT_EQ(ole::invokeByName(widget, u"label", DISPATCH_PROPERTYPUT, {COleVariant(u"w")}), S_OK);
    EXPECT_EQ(ole::invokeByName(widget, u"Size", DISPATCH_PROPERTYPUT, {COleVariant(u"4")}), S_OK);
    COleVariant r;
    EXPECT_EQ(ole::invokeByName(widget, u"Size", DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_R8);  // "4" * 1
    EXPECT_EQ(r.toInt(), 4);
    EXPECT_EQ(ole::invokeByName(widget, u"Describe", DISPATCH_METHOD, {COleVariant(u">")}, &r), S_OK);
    EXPECT_EQ(r.toString(), u">w4");
    EXPECT_EQ(ole::invokeById(widget, DISPID_VALUE, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.toString(), u"default");
    EXPECT_EQ(id(u"Secret"), DISPID_UNKNOWN);
    EXPECT_EQ(id(u"NoSuch"), DISPID_UNKNOWN);
}

TEST_F(Fixture, ByReferenceArgumentsAreWrittenBack)
{
    COleVariant amount(int32_t(3));
    COleVariant ref = COleVariant::byRef(&amount);
    DISPPARAMS dp;
    dp.rgvarg = &ref;
    dp.cArgs = 1;
    EXPECT_EQ(widget->Invoke(id(u"Grow"), IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr), S_OK);
    // Grow sets its ByRef parameter to 0, so the 3 passed in must be overwritten in the caller's
    // variable.
    EXPECT_EQ(amount.toInt(-1), 0);

    COleVariant a(u"x"), b(u"y"), r;
    // DISPPARAMS holds the arguments last to first, so b comes before a. Swap gets a = "x" and b =
    // "y", exchanges them and returns "yx".
    VARIANT args[2] = {COleVariant::byRef(&b), COleVariant::byRef(&a)};  // reversed
    IDispatch* disp = nullptr;
    // A null item name asks for the script's global object, where Swap is a method.
    host.engine()->GetScriptDispatch(nullptr, &disp);
    DISPID swap = DISPID_UNKNOWN;
    LPOLESTR n = const_cast<LPOLESTR>(u"swap");
    ASSERT_EQ(disp->GetIDsOfNames(IID_NULL, &n, 1, 0, &swap), S_OK);
    dp.rgvarg = args;
    dp.cArgs = 2;
    EXPECT_EQ(disp->Invoke(swap, IID_NULL, 0, DISPATCH_METHOD, &dp, &r, nullptr, nullptr), S_OK);
    EXPECT_EQ(r.toString(), u"yx");
    EXPECT_EQ(a.toString(), u"y");
    EXPECT_EQ(b.toString(), u"x");
    // Swap declares two parameters, and a call with one is refused, not filled up with an empty
    // value.
    dp.cArgs = 1;
    r.Clear();
    EXPECT_EQ(disp->Invoke(swap, IID_NULL, 0, DISPATCH_METHOD, &dp, &r, nullptr, nullptr), DISP_E_BADPARAMCOUNT);
    disp->Release();
}

TEST_F(Fixture, ScriptErrorsReachTheCallerAsExceptions)
{
    COleVariant r;
    EXCEPINFO ei;
    // The setter computes v * 1, which fails for "abc" with error 13, type mismatch.
    EXPECT_EQ(ole::invokeByName(widget, u"Size", DISPATCH_PROPERTYPUT, {COleVariant(u"abc")}, nullptr, &ei),
              DISP_E_EXCEPTION);
    EXPECT_EQ(ei.scode, CTL_E(13));
    ClearExcepInfo(&ei);
    // An unhandled error of a function the host calls is reported to the site as well.
    EXPECT_EQ(host.call(u"Fails", {}, &r), DISP_E_EXCEPTION);
    // Two errors have occurred by now, but only the one from Fails is here: the failing property
    // went to its caller alone.
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].scode, CTL_E(11));
    // Counted from 0: the division by zero stands on the 19th line of the script.
    EXPECT_EQ(host.errors[0].line, 18u);
}

TEST(Dispatch, ObjectCallsIntoTheScriptAndBack)
{
    // A script object handed to C++ calls back into the script; errors there come back as
    // the object's errors and can be caught.
    ScriptRun r = runScript(
        u"Class K\r\n"
        u"  Public Function Hello() : Hello = \"hello\" : End Function\r\n"
        u"  Public Function Bad() : Bad = CLng(\"x\") : End Function\r\n"
        u"End Class\r\n"
        u"Set inst = New K\r\n"
        u"WScript.Echo Obj.CallBack(inst, \"Hello\")\r\n"
        u"On Error Resume Next\r\n"
        u"v = Obj.CallBack(inst, \"Bad\")\r\n"
        u"WScript.Echo Err.Number\r\n");
    EXPECT_FALSE(r.failed) << r.description;
    // CLng("x") raises 13 inside the inner call; it passes through the C++ object and can still be
    // read from Err afterwards.
    EXPECT_EQ(r.out, std::vector<std::string>({"hello", "13"}));
}

}  // namespace

namespace {

TEST_F(Fixture, ScriptObjectsOutlivingTheEngineRefuseCalls)
{
    // Keeps the widget alive past close, which TearDown then calls a second time.
    widget->AddRef();
    host.close();
    COleVariant r;
    EXPECT_EQ(ole::invokeByName(widget, u"Describe", DISPATCH_METHOD, {COleVariant(u">")}, &r), E_UNEXPECTED);
    widget->Release();  // the last reference: goes without running script code
}

}  // namespace
