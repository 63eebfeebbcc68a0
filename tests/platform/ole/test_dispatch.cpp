/*
 * Checks late-bound calls on an object whose members are lambdas in a dispatch table. A call goes
 * from the invoke helper, which lays out the arguments as COM expects, through IDispatch::Invoke
 * to the handler for that id; the handler reads its arguments and object from a DispCall and
 * returns an HRESULT. The cases cover name lookup, property puts, optional, named and by-reference
 * arguments, error reporting, type information and object lifetime. The end of the file covers the
 * variant enumerator and calling members by name.
 */
#include "platform/ole/dispatch.h"

#include <gtest/gtest.h>

namespace {

using ole::DispCall;

// A test object with the member shapes automation objects use: read/write and read-only
// properties, a parameterised property, methods with required, optional and by-reference
// arguments, members that fail, ids with a gap.
class Widget : public ole::DispatchObject {
public:
    // The destructor sets the flag behind this pointer, so a test can see when the last reference
    // is gone. The flag must outlive the object.
    explicit Widget(bool* destroyed = nullptr) : DispatchObject(table()), destroyed_(destroyed) {}

    std::u16string name = u"widget";
    int32_t items[3] = {0, 0, 0};

    // Built on first use and shared by all widgets; the table is never deleted, so the reference
    // stays valid until the program ends. The handlers capture nothing and reach their object
    // through c.self, which is why one table can serve many objects.
    static const ole::DispatchTable& table()
    {
        static const ole::DispatchTable& t = *[] {
            auto* t = new ole::DispatchTable(u"IWidget", ole::guidOf("{2D1A7C3E-5B44-4E2B-9E61-0A9F3C5D7B11}"));
            // This name comes back as bstrSource when a member fails.
            t->setSource(u"Widget");
            t->property(u"Name", 1,
                        [](DispCall& c) { return c.ret(c.self<Widget>().name); },
                        [](DispCall& c) {
                            COleVariant v;
                            COleVariant in(c.putValue());
                            // The new value is converted to text before the name is touched, so a
                            // value that cannot be converted leaves the old name in place. The
                            // number 5 is stored as "5".
                            if (FAILED(v.ChangeType(VT_BSTR, &in))) return DISP_E_TYPEMISMATCH;
                            c.self<Widget>().name = std::u16string(ole::bstrView(v.bstrVal));
                            return S_OK;
                        })
                .types(VT_BSTR);
            // With no put handler a set is refused with CTL_E_SETNOTSUPPORTED; ignoreSet on the
            // next property makes a set succeed without effect.
            t->property(u"Count", 2, [](DispCall& c) { return c.ret(int32_t(3)); }).types(VT_I4);
            t->property(u"Database", 3, [](DispCall& c) { return c.ret(int32_t(1)); }).ignoreSet();
            // ids 4 and 5 are not used
            t->method(u"Subtract", 6, [](DispCall& c) {
                 int32_t a, b;
                 // A failed get is returned unchanged, so the caller sees the conversion error
                 // itself. Subtraction also shows swapped arguments: 10 and 3 give 7, the other
                 // way round -7.
                 HRESULT hr = c.get(0, a);
                 if (FAILED(hr)) return hr;
                 if (FAILED(hr = c.get(1, b))) return hr;
                 return c.ret(a - b);
             }).args({u"a", u"b"}).types(VT_I4, {VT_I4, VT_I4});
            t->method(u"Greet", 7, [](DispCall& c) {
                 std::u16string who, greeting;
                 HRESULT hr = c.get(0, who);
                 if (FAILED(hr)) return hr;
                 // The 1 given to args below makes the last parameter optional. getOr then
                 // supplies "Hello", both when the argument is left out and when it is passed as
                 // the missing marker.
                 if (FAILED(hr = c.getOr(1, greeting, std::u16string(u"Hello")))) return hr;
                 return c.ret(greeting + u", " + who);
             }).args({u"name", u"greeting"}, 1).types(VT_BSTR, {VT_BSTR, VT_BSTR});
            t->method(u"Swap", 8, [](DispCall& c) {
                 // Both values are copied before anything is written, because the first setRef
                 // overwrites argument 0, whose old value the second one still needs. If the first
                 // write fails, the second is not tried.
                 COleVariant a(c.value(0)), b(c.value(1));
                 HRESULT hr = c.setRef(0, b);
                 if (SUCCEEDED(hr)) hr = c.setRef(1, a);
                 return hr;
             }).args({u"a", u"b"});
            // Only the index is a declared argument. The value of a put arrives apart from it,
            // through putValue().
            t->property(u"Item", 9,
                        [](DispCall& c) {
                            int32_t i;
                            HRESULT hr = c.get(0, i);
                            if (FAILED(hr)) return hr;
                            // items has three elements, so the check must come before the access.
                            // The code given to fail ends up in EXCEPINFO.scode, while Invoke
                            // itself returns DISP_E_EXCEPTION.
                            if (i < 0 || i > 2) return c.fail(CTL_E(9), u"Subscript out of range");
                            return c.ret(c.self<Widget>().items[i]);
                        },
                        [](DispCall& c) {
                            int32_t i, v;
                            HRESULT hr = c.get(0, i);
                            if (FAILED(hr)) return hr;
                            COleVariant value(c.putValue());
                            // The value is converted before the index is checked, so a put with
                            // both wrong reports the type mismatch.
                            if (FAILED(value.ChangeType(VT_I4))) return DISP_E_TYPEMISMATCH;
                            v = value.lVal;
                            if (i < 0 || i > 2) return c.fail(CTL_E(9), u"Subscript out of range");
                            c.self<Widget>().items[i] = v;
                            return S_OK;
                        })
                .args({u"index"});
            t->method(u"Raise", 10, [](DispCall&) -> HRESULT {
                 throw ole::DispatchException(E_INVALIDARG, u"The parameter is incorrect.");
             });
            // An ordinary C++ exception, as opposed to the DispatchException above: it carries no
            // HRESULT, only its what() text.
            t->method(u"Crash", 11, [](DispCall&) -> HRESULT { throw std::runtime_error("broken"); });
            t->method(u"Join", 12, [](DispCall& c) {
                 std::u16string out;
                 // The number of arguments is up to the caller; with none the result is an empty
                 // string. The member declares no parameter names, so named arguments are refused.
                 for (size_t i = 0; i < c.count(); ++i) {
                     std::u16string s;
                     HRESULT hr = c.get(i, s);
                     if (FAILED(hr)) return hr;
                     out += s;
                 }
                 return c.ret(out);
             }).varargs();
            // DISPID_VALUE marks the default member, the one read when the object itself is
            // converted to a plain value.
            t->property(u"Value", DISPID_VALUE, [](DispCall& c) { return c.ret(u"default"); });
            return t;
        }();
        return t;
    }

private:
    // Private, so code outside the class cannot delete a widget or put one on the stack; it goes
    // away through Release.
    ~Widget() override
    {
        if (destroyed_) *destroyed_ = true;
    }
    bool* destroyed_;
};

// Keeps the argument arrays alive during a call and collects what comes back: result, exception
// details and the index of the argument at fault.
struct Call {
    std::vector<VARIANT> rg;  // reversed
    std::vector<DISPID> named;
    COleVariant result;
    EXCEPINFO info;
    // 99 is no valid index in these calls, so finding it afterwards means the callee reported
    // none.
    UINT argErr = 99;
    // The strings in EXCEPINFO belong to the caller, who has to free them.
    ~Call() { ClearExcepInfo(&info); }
};

// Arguments in natural order; the named ones (name index -> dispid) go in front as COM wants.
HRESULT invoke(IDispatch* d, DISPID id, WORD flags, std::vector<COleVariant>& args, Call& call,
               std::vector<std::pair<DISPID, COleVariant*>> named = {})
{
    // A Call may be used for more than one invocation, so the leftovers of the last one go first.
    call.rg.clear();
    call.named.clear();
    call.result.Clear();  // the callee writes the result over what it is given, as COM's do
    for (auto& [nid, v] : named) {
        // rg is not cleared afterwards: the strings and objects stay owned by args and the named
        // variants, which must live until Invoke returns.
        call.rg.push_back(*v);
        call.named.push_back(nid);
    }
    // COM wants positional arguments last to first. Subtract(10, "3") becomes {"3", 10};
    // Greet("Bob", greeting:="Hey") becomes {"Hey", "Bob"}, with id 1 in named for the first
    // entry.
    for (auto it = args.rbegin(); it != args.rend(); ++it) call.rg.push_back(*it);
    DISPPARAMS p;
    p.cArgs = static_cast<UINT>(call.rg.size());
    p.rgvarg = call.rg.data();
    p.cNamedArgs = static_cast<UINT>(call.named.size());
    p.rgdispidNamedArgs = call.named.data();
    return d->Invoke(id, IID_NULL, 0, flags, &p, &call.result, &call.info, &call.argErr);
}

DISPID idOf(IDispatch* d, const char16_t* name)
{
    LPOLESTR n[] = {const_cast<LPOLESTR>(name)};
    // The HRESULT is dropped, so the odd start value makes a lookup that wrote nothing fail the
    // comparison.
    DISPID id = 12345;
    d->GetIDsOfNames(IID_NULL, n, 1, 0, &id);
    return id;
}

class DispatchTest : public ::testing::Test {
protected:
    // attach takes over the reference the new object starts with, so w holds the only one.
    void SetUp() override { w = ole::ComPtr<Widget>::attach(new Widget(&destroyed)); }
    // Declared before w: members are destroyed in reverse order, so the widget can still write the
    // flag when w lets go of it.
    bool destroyed = false;
    ole::ComPtr<Widget> w;
};

TEST_F(DispatchTest, NamesResolveWithoutCaseAndWithParameters)
{
    EXPECT_EQ(idOf(w.get(), u"NAME"), 1);
    EXPECT_EQ(idOf(w.get(), u"greet"), 7);
    EXPECT_EQ(idOf(w.get(), u"value"), DISPID_VALUE);
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(u"Nope")};
    DISPID id = 0;
    EXPECT_EQ(w->GetIDsOfNames(IID_NULL, unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);
    // A name that is not found also gets DISPID_UNKNOWN in its slot, besides the error code.
    EXPECT_EQ(id, DISPID_UNKNOWN);
    // The first name is the member, the others are its parameters, whose ids are their positions:
    // greeting is 1. One unknown name fails the call, yet the others are still filled in.
    LPOLESTR withParams[] = {const_cast<LPOLESTR>(u"Greet"), const_cast<LPOLESTR>(u"GREETING"),
                             const_cast<LPOLESTR>(u"bogus")};
    DISPID ids[3];
    EXPECT_EQ(w->GetIDsOfNames(IID_NULL, withParams, 3, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 7);
    EXPECT_EQ(ids[1], 1);
    EXPECT_EQ(ids[2], DISPID_UNKNOWN);
}

TEST_F(DispatchTest, PropertiesGetPutAndReadOnly)
{
    std::vector<COleVariant> none;
    Call c;
    // Late-bound callers often cannot tell a property read from a call without arguments and send
    // both flags, so a property has to answer the combination.
    ASSERT_EQ(invoke(w.get(), 1, DISPATCH_PROPERTYGET | DISPATCH_METHOD, none, c), S_OK);
    EXPECT_EQ(ole::bstrView(c.result.bstrVal), u"widget");

    std::vector<COleVariant> value{COleVariant(int32_t(5))};
    DISPID put = DISPID_PROPERTYPUT;
    COleVariant five(int32_t(5));
    std::vector<COleVariant> noPositional;
    // A put passes its new value as an argument named DISPID_PROPERTYPUT; here it is the only one.
    ASSERT_EQ(invoke(w.get(), 1, DISPATCH_PROPERTYPUT, noPositional, c, {{put, &five}}), S_OK);
    EXPECT_EQ(w->name, u"5");  // coerced to text

    // A read-only property refuses the set as not supported.
    Call r;
    EXPECT_EQ(invoke(w.get(), 2, DISPATCH_PROPERTYPUT, noPositional, r, {{put, &five}}), DISP_E_EXCEPTION);
    // DISP_E_EXCEPTION only says that details follow; the real reason is in scode.
    EXPECT_EQ(r.info.scode, CTL_E_SETNOTSUPPORTED);
    // One whose set does nothing accepts it.
    Call ig;
    EXPECT_EQ(invoke(w.get(), 3, DISPATCH_PROPERTYPUT, noPositional, ig, {{put, &five}}), S_OK);
    // Putting a method is no member.
    Call m;
    EXPECT_EQ(invoke(w.get(), 6, DISPATCH_PROPERTYPUT, noPositional, m, {{put, &five}}), DISP_E_MEMBERNOTFOUND);
    Call gap;
    // Id 4 lies in the gap of the table, between Database (3) and Subtract (6).
    EXPECT_EQ(invoke(w.get(), 4, DISPATCH_METHOD, none, gap), DISP_E_MEMBERNOTFOUND);

    // A parameterised property: Item(2) = 40, then Item(2).
    std::vector<COleVariant> index{COleVariant(int32_t(2))};
    COleVariant forty(int32_t(40));
    Call p;
    // rg is {40, 2}: the named value in front, the index behind it. The getter below sends the
    // index alone.
    ASSERT_EQ(invoke(w.get(), 9, DISPATCH_PROPERTYPUT, index, p, {{put, &forty}}), S_OK);
    EXPECT_EQ(w->items[2], 40);
    Call g;
    ASSERT_EQ(invoke(w.get(), 9, DISPATCH_PROPERTYGET, index, g), S_OK);
    EXPECT_EQ(g.result.lVal, 40);
    // Valid indexes are 0 to 2, so 7 reaches the handler's own range check.
    std::vector<COleVariant> outOfRange{COleVariant(int32_t(7))};
    Call bad;
    EXPECT_EQ(invoke(w.get(), 9, DISPATCH_PROPERTYGET, outOfRange, bad), DISP_E_EXCEPTION);
    EXPECT_EQ(bad.info.scode, CTL_E(9));
    EXPECT_EQ(ole::bstrView(bad.info.bstrSource), u"Widget");
}

TEST_F(DispatchTest, PositionalArgumentsArriveInOrder)
{
    // The second argument is text and is converted to 3 on the way in. A result of 7 rather than
    // -7 proves the order.
    std::vector<COleVariant> args{COleVariant(int32_t(10)), COleVariant(ole::fromUtf8("3"))};
    Call c;
    ASSERT_EQ(invoke(w.get(), 6, DISPATCH_METHOD, args, c), S_OK);
    EXPECT_EQ(c.result.lVal, 7);

    // Each value becomes text by its own type: "a", "1" and "2.5".
    std::vector<COleVariant> many{COleVariant(u"a"), COleVariant(int32_t(1)), COleVariant(2.5)};
    Call j;
    ASSERT_EQ(invoke(w.get(), 12, DISPATCH_METHOD, many, j), S_OK);
    EXPECT_EQ(ole::bstrView(j.result.bstrVal), u"a12.5");
}

TEST_F(DispatchTest, OptionalAndNamedArguments)
{
    std::vector<COleVariant> one{COleVariant(u"Bob")};
    Call a;
    ASSERT_EQ(invoke(w.get(), 7, DISPATCH_METHOD, one, a), S_OK);
    EXPECT_EQ(ole::bstrView(a.result.bstrVal), u"Hello, Bob");

    // The missing marker fills the position but counts as left out, so the default greeting
    // applies.
    std::vector<COleVariant> skipped{COleVariant(u"Bob"), COleVariant::missing()};
    Call b;
    ASSERT_EQ(invoke(w.get(), 7, DISPATCH_METHOD, skipped, b), S_OK);
    EXPECT_EQ(ole::bstrView(b.result.bstrVal), u"Hello, Bob");

    // Greet greeting:="Hey", name:="Ann"
    COleVariant hey(u"Hey"), ann(u"Ann");
    std::vector<COleVariant> none;
    Call n;
    // The array is {"Hey", "Ann"} with ids {1, 0}: values are matched by id, not by where they
    // stand.
    ASSERT_EQ(invoke(w.get(), 7, DISPATCH_METHOD, none, n, {{1, &hey}, {0, &ann}}), S_OK);
    EXPECT_EQ(ole::bstrView(n.result.bstrVal), u"Hey, Ann");

    // Positional first argument, named second.
    Call mixed;
    ASSERT_EQ(invoke(w.get(), 7, DISPATCH_METHOD, one, mixed, {{1, &hey}}), S_OK);
    EXPECT_EQ(ole::bstrView(mixed.result.bstrVal), u"Hey, Bob");
}

TEST_F(DispatchTest, ArgumentErrors)
{
    // Holds its variants by value; the pointers that invoke wants are made in the loop, once the
    // list no longer changes.
    struct Case {
        const char* what;
        DISPID id;
        std::vector<COleVariant> args;
        std::vector<std::pair<DISPID, COleVariant>> named;
        HRESULT hr;
        UINT argErr;  // 99: not reported
    };
    std::vector<Case> cases;
    cases.push_back({"too few", 6, {COleVariant(int32_t(1))}, {}, DISP_E_BADPARAMCOUNT, 99});
    cases.push_back({"too many", 6, {COleVariant(int32_t(1)), COleVariant(int32_t(2)), COleVariant(int32_t(3))}, {},
                     DISP_E_BADPARAMCOUNT, 99});
    // argErr indexes the reversed array. The first of two arguments sits at 1 and the second at 0,
    // which is why this case expects 1 and the next one 0.
    cases.push_back({"required marked missing", 6, {COleVariant::missing(), COleVariant(int32_t(2))}, {},
                     DISP_E_PARAMNOTOPTIONAL, 1});
    cases.push_back({"type mismatch in the second", 6, {COleVariant(int32_t(1)), COleVariant(u"x")}, {},
                     DISP_E_TYPEMISMATCH, 0});
    // Greet has parameters 0 and 1 only. The named value stands in front of "Bob", so the faulty
    // entry is index 0.
    cases.push_back({"named id beyond the parameters", 7, {COleVariant(u"Bob")}, {{5, COleVariant(u"Hi")}},
                     DISP_E_PARAMNOTFOUND, 0});
    // Parameter 0 is already filled by "Bob", so naming it again is an error rather than an
    // override.
    cases.push_back({"named twice", 7, {COleVariant(u"Bob")}, {{0, COleVariant(u"Ann")}}, DISP_E_PARAMNOTFOUND, 0});
    cases.push_back({"named to a member without names", 12, {}, {{0, COleVariant(u"x")}}, DISP_E_NONAMEDARGS, 99});
    for (Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<std::pair<DISPID, COleVariant*>> named;
        // v must be a reference into k.named; the address of a loop copy would dangle by the time
        // of the call.
        for (auto& [id, v] : k.named) named.push_back({id, &v});
        Call c;
        EXPECT_EQ(invoke(w.get(), k.id, DISPATCH_METHOD, k.args, c, named), k.hr);
        EXPECT_EQ(c.argErr, k.argErr);
        // A failed call leaves the result empty.
        EXPECT_EQ(c.result.vt, VT_EMPTY);
    }
}

TEST_F(DispatchTest, ByReferenceArgumentsAreWrittenBack)
{
    COleVariant a(u"left"), b(int32_t(2));
    // References to whole variants take the new value with its type: a turns from text into the
    // number 2, b into "left".
    std::vector<COleVariant> args{COleVariant::byRef(&a), COleVariant::byRef(&b)};
    Call c;
    ASSERT_EQ(invoke(w.get(), 8, DISPATCH_METHOD, args, c), S_OK);
    EXPECT_EQ(a.vt, VT_I4);
    EXPECT_EQ(a.lVal, 2);
    EXPECT_EQ(ole::bstrView(b.bstrVal), u"left");

    // Typed references get the value converted to their type; a by-value argument is left alone.
    int32_t n = 1;
    VARIANT typed;
    // The reference points at a plain int32_t, so whatever is written has to be converted to VT_I4
    // first.
    typed.vt = VT_BYREF | VT_I4;
    typed.plVal = &n;
    COleVariant seven(u"7");
    std::vector<COleVariant> mixed{COleVariant(typed), seven};
    Call d;
    // Swap writes "7" to the first argument, which arrives in n as 7. The second was passed by
    // value, so writing to it changes nothing and is no error.
    ASSERT_EQ(invoke(w.get(), 8, DISPATCH_METHOD, mixed, d), S_OK);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(ole::bstrView(seven.bstrVal), u"7");
    COleVariant word(u"word");
    // "word" has no numeric value: the first write fails, n keeps its 7 and the second write is
    // skipped.
    std::vector<COleVariant> bad{COleVariant(typed), word};
    Call e;
    EXPECT_EQ(invoke(w.get(), 8, DISPATCH_METHOD, bad, e), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(n, 7);
}

TEST_F(DispatchTest, MalformedCallsAreRefused)
{
    DISPPARAMS noArray;
    // Two arguments are announced, but no array is given.
    noArray.cArgs = 2;
    EXPECT_EQ(w->Invoke(6, IID_NULL, 0, DISPATCH_METHOD, &noArray, nullptr, nullptr, nullptr), E_INVALIDARG);
    VARIANT one[1];
    VariantInit(&one[0]);
    DISPID ids[2] = {0, 1};
    DISPPARAMS tooManyNamed;
    tooManyNamed.rgvarg = one;
    tooManyNamed.cArgs = 1;
    tooManyNamed.rgdispidNamedArgs = ids;
    // The named arguments are part of cArgs, so their count can never exceed it.
    tooManyNamed.cNamedArgs = 2;
    EXPECT_EQ(w->Invoke(6, IID_NULL, 0, DISPATCH_METHOD, &tooManyNamed, nullptr, nullptr, nullptr), E_INVALIDARG);
    // A put without any value.
    DISPPARAMS empty;
    EXPECT_EQ(w->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYPUT, &empty, nullptr, nullptr, nullptr), DISP_E_PARAMNOTOPTIONAL);
    EXPECT_EQ(w->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), S_OK);  // no params at all
    // The interface id of Invoke is reserved and must be IID_NULL; a different one is refused
    // before the member runs.
    const GUID other = ole::guidOf("{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(w->Invoke(1, other, 0, DISPATCH_METHOD, &empty, nullptr, nullptr, nullptr), DISP_E_UNKNOWNINTERFACE);
}

TEST_F(DispatchTest, ExceptionsBecomeExcepInfo)
{
    std::vector<COleVariant> none;
    Call c;
    // A C++ exception must not cross a COM call, so Invoke turns it into EXCEPINFO. A
    // DispatchException supplies code and text; for another std::exception the what() text becomes
    // the description.
    ASSERT_EQ(invoke(w.get(), 10, DISPATCH_METHOD, none, c), DISP_E_EXCEPTION);
    EXPECT_EQ(c.info.scode, E_INVALIDARG);
    EXPECT_EQ(ole::bstrView(c.info.bstrDescription), u"The parameter is incorrect.");
    EXPECT_EQ(ole::bstrView(c.info.bstrSource), u"Widget");
    Call d;
    ASSERT_EQ(invoke(w.get(), 11, DISPATCH_METHOD, none, d), DISP_E_EXCEPTION);
    EXPECT_EQ(ole::bstrView(d.info.bstrDescription), u"broken");
    // No EXCEPINFO from the caller: still an error, no crash.
    DISPPARAMS p;
    EXPECT_EQ(w->Invoke(10, IID_NULL, 0, DISPATCH_METHOD, &p, nullptr, nullptr, nullptr), DISP_E_EXCEPTION);
}

TEST_F(DispatchTest, DefaultValueAndConversionOfObjects)
{
    COleVariant obj(static_cast<IDispatch*>(w.get()));
    COleVariant text;
    // An object is converted to text by reading its default member; VARIANT_NOVALUEPROP below
    // turns that off, and then no conversion is left.
    ASSERT_EQ(VariantChangeType(&text, &obj, 0, VT_BSTR), S_OK);
    EXPECT_EQ(ole::bstrView(text.bstrVal), u"default");
    EXPECT_EQ(VariantChangeType(&text, &obj, VARIANT_NOVALUEPROP, VT_BSTR), DISP_E_TYPEMISMATCH);
    COleVariant unk(static_cast<IUnknown*>(w.get()));
    COleVariant disp;
    // The IUnknown is asked for IDispatch, which yields the same pointer the widget has.
    ASSERT_EQ(VariantChangeType(&disp, &unk, 0, VT_DISPATCH), S_OK);
    EXPECT_EQ(disp.pdispVal, static_cast<IDispatch*>(w.get()));
}

TEST_F(DispatchTest, TypeInfoListsMembersWithIdsAndParameterCounts)
{
    ole::ComPtr<ITypeInfo> ti;
    ASSERT_EQ(w->GetTypeInfo(0, 0, ti.out()), S_OK);
    TYPEATTR* attr;
    ASSERT_EQ(ti->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
    std::map<std::u16string, std::pair<MEMBERID, SHORT>> seen;  // name/kind -> id, params
    for (UINT k = 0; k < attr->cFuncs; ++k) {
        FUNCDESC* fd;
        ASSERT_EQ(ti->GetFuncDesc(k, &fd), S_OK);
        BSTR name = nullptr;
        UINT got = 0;
        ASSERT_EQ(ti->GetNames(fd->memid, &name, 1, &got), S_OK);
        // The getter and setter of a property share name and id, so the invoke kind is added to
        // keep them apart: 1 is a method, 2 a get, 4 a put.
        std::u16string key = std::u16string(ole::bstrView(name)) + u"/" + char16_t(u'0' + fd->invkind);
        seen[key] = {fd->memid, fd->cParams};
        SysFreeString(name);
        // Descriptions belong to the type info and must be handed back, each one here and the
        // attributes after the loop.
        ti->ReleaseFuncDesc(fd);
    }
    ti->ReleaseTypeAttr(attr);
    EXPECT_EQ(seen[u"Subtract/1"], std::make_pair(MEMBERID(6), SHORT(2)));
    EXPECT_EQ(seen[u"Greet/1"], std::make_pair(MEMBERID(7), SHORT(2)));
    EXPECT_EQ(seen[u"Name/2"], std::make_pair(MEMBERID(1), SHORT(0)));
    // A put counts its new value as a parameter: one for Name, and two for Item, the index and the
    // value.
    EXPECT_EQ(seen[u"Name/4"], std::make_pair(MEMBERID(1), SHORT(1)));
    EXPECT_EQ(seen.count(u"Count/4"), 0u);  // read-only: no put
    EXPECT_EQ(seen[u"Item/2"], std::make_pair(MEMBERID(9), SHORT(1)));
    EXPECT_EQ(seen[u"Item/4"], std::make_pair(MEMBERID(9), SHORT(2)));
    BSTR doc = nullptr, name = nullptr;
    // MEMBERID_NIL asks about the type itself instead of a member.
    ASSERT_EQ(ti->GetDocumentation(MEMBERID_NIL, &name, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(ole::bstrView(name), u"IWidget");
    SysFreeString(name);
    SysFreeString(doc);
}

TEST_F(DispatchTest, ReferenceCountingAndInterfaces)
{
    void* p = nullptr;
    // The object also answers to the GUID its table was created with.
    ASSERT_EQ(w->QueryInterface(ole::guidOf("{2D1A7C3E-5B44-4E2B-9E61-0A9F3C5D7B11}"), &p), S_OK);
    // QueryInterface added a reference. Without this Release the widget would survive the block
    // below and destroyed would stay false.
    static_cast<IDispatch*>(p)->Release();
    EXPECT_EQ(w->QueryInterface(IID_IEnumVARIANT, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    {
        COleVariant holder(static_cast<IDispatch*>(w.get()));
        // The variant took its own reference, so giving up the fixture's does not end the object;
        // that happens when holder goes out of scope.
        w.reset();
        EXPECT_FALSE(destroyed);  // the variant still holds it
    }
    EXPECT_TRUE(destroyed);
}

TEST(EnumVariant, WalksASnapshot)
{
    std::vector<COleVariant> items{COleVariant(int32_t(1)), COleVariant(u"two"), COleVariant(3.0)};
    ole::ComPtr<IEnumVARIANT> e = ole::makeEnumVariant(items);
    VARIANT out[2];
    ULONG got = 0;
    ASSERT_EQ(e->Next(2, out, &got), S_OK);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(out[0].lVal, 1);
    EXPECT_EQ(ole::bstrView(out[1].bstrVal), u"two");
    // Variants returned by Next belong to the caller, who must clear them before the slots are
    // used again.
    VariantClear(&out[0]);
    VariantClear(&out[1]);
    ole::ComPtr<IEnumVARIANT> clone;
    // Cloned after two of the three items, so both enumerators now stand before 3.0 and move on
    // independently.
    ASSERT_EQ(e->Clone(clone.out()), S_OK);
    // Two are asked for and one is left: S_FALSE with a count of 1, not an error.
    ASSERT_EQ(e->Next(2, out, &got), S_FALSE);
    EXPECT_EQ(got, 1u);
    VariantClear(&out[0]);
    EXPECT_EQ(clone->Next(1, out, &got), S_OK);  // the clone kept its place
    EXPECT_EQ(out[0].dblVal, 3.0);
    EXPECT_EQ(e->Reset(), S_OK);
    // Skipping 5 of 3 items runs past the end, which is again S_FALSE.
    EXPECT_EQ(e->Skip(5), S_FALSE);
}

TEST(InvokeHelpers, CallByNameWithPropertyPut)
{
    auto w = ole::ComPtr<Widget>::attach(new Widget);
    COleVariant r;
    ASSERT_EQ(ole::invokeByName(w.get(), u"name", DISPATCH_PROPERTYPUT, {COleVariant(u"x")}), S_OK);
    // invokeByName takes its arguments in natural order: 1 - 5 is -4.
    ASSERT_EQ(ole::invokeByName(w.get(), u"Subtract", DISPATCH_METHOD, {COleVariant(int32_t(1)), COleVariant(int32_t(5))}, &r), S_OK);
    EXPECT_EQ(r.lVal, -4);
    EXPECT_EQ(w->name, u"x");
    EXPECT_EQ(ole::invokeByName(w.get(), u"missing", DISPATCH_METHOD, {}), DISP_E_UNKNOWNNAME);
}

}  // namespace
