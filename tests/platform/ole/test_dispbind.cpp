/*
 * Checks the binding of plain C++ member functions to dispatch ids, where the signature of each
 * function decides how its arguments are converted. Calls go by name through the call helper to
 * the object's table, whose bound entry converts the variants, runs the member and packs the
 * return value into the result type given at registration. The cases cover conversions and their
 * errors, ownership of returned strings and objects, type information, and a class whose dispatch
 * base does not come first.
 */
#include "platform/ole/dispbind.h"

#include <gtest/gtest.h>

namespace {

// An automation object written the way dispatch maps are: plain member functions with
// automation types, bound by their signatures.
class App : public ole::DispatchObject {
public:
    App() : DispatchObject(table()) {}

    std::u16string opened;
    // Starts as 7, a value neither True nor False produces, so a call that failed to pass the flag
    // would show.
    int32_t openedReadOnly = 7;
    std::u16string name = u"app";
    int32_t items[2] = {10, 20};
    std::u16string log;

    int32_t Open(const char16_t* path, int32_t readOnly)
    {
        opened = path;
        openedReadOnly = readOnly;
        return 1;  // TRUE
    }
    int32_t HasDocument() const { return 0; }
    int32_t GetCount() { return 3; }
    // Returns a newly allocated string that the receiver has to free.
    BSTR GetName() { return ole::allocBstr(name); }
    void SetName(const char16_t* n) { name = n; }
    IDispatch* GetSelf()
    {
        // The returned pointer carries a reference of its own, which the receiver releases.
        AddRef();
        return this;
    }
    // channel is written as one character, so it has to be 0 to 9.
    void Log(BSTR text, int16_t channel) { log += std::u16string(ole::bstrView(text)) + u"@" + char16_t(u'0' + channel); }
    double Scale(double a, float b) { return a * b; }
    // Masking with 1 keeps each index inside the two elements: 5 reads items[1].
    int32_t GetItem(int32_t i) { return items[i & 1]; }
    void SetItem(int32_t i, int32_t v) { items[i & 1] = v; }
    COleVariant Echo(const VARIANT& v) { return COleVariant(v); }
    void Bump(VARIANT* ref)
    {
        COleVariant v(*ref);
        v.ChangeType(VT_I4);
        COleVariant next(v.lVal + 1);
        // Only a reference to a whole variant is written back, and for other arguments the
        // caller's value stays as it was.
        if (ref->vt == (VT_BYREF | VT_VARIANT)) VariantCopy(ref->pvarVal, &next);
    }
    // Release returns the count that remains, so this pair reads the current count without
    // changing it.
    ULONG refs()
    {
        AddRef();
        return Release();
    }

    // The parameters are taken from the member pointers; the last argument names the type the
    // result has for automation. A nullptr setter makes the property read-only.
    static const ole::DispatchTable& table()
    {
        static ole::DispatchTable* t = [] {
            auto* t = new ole::DispatchTable(u"IApp");
            ole::addProperty(*t, u"Count", 1, &App::GetCount, nullptr, VT_I4);
            ole::addProperty(*t, u"Name", 2, &App::GetName, &App::SetName, VT_BSTR);
            ole::addProperty(*t, u"Self", 3, &App::GetSelf, nullptr, VT_DISPATCH);
            // Without VT_BOOL the int32_t result would leave as the number 1, and a script's Not
            // would turn that into -2, which still counts as true.
            ole::addMethod(*t, u"Open", 4, &App::Open, VT_BOOL);
            ole::addMethod(*t, u"HasDocument", 5, &App::HasDocument, VT_BOOL);
            ole::addMethod(*t, u"Log", 6, &App::Log);
            ole::addMethod(*t, u"Scale", 7, &App::Scale, VT_R8);
            ole::addProperty(*t, u"Item", 8, &App::GetItem, &App::SetItem, VT_I4);
            ole::addMethod(*t, u"Echo", 9, &App::Echo, VT_VARIANT);
            ole::addMethod(*t, u"Bump", 10, &App::Bump);
            return t;
        }();
        return *t;
    }
};

// Takes arguments in natural order; in a put the last one is the new value. The default flags suit
// both methods and property reads.
HRESULT call(IDispatch* d, const char16_t* name, std::vector<COleVariant> args, COleVariant* r = nullptr,
             WORD flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET, EXCEPINFO* info = nullptr)
{
    return ole::invokeByName(d, name, flags, std::move(args), r, info);
}

TEST(DispBind, MethodsConvertArgumentsAndResults)
{
    auto app = ole::ComPtr<App>::attach(new App);
    COleVariant r;
    ASSERT_EQ(call(app.get(), u"Open", {COleVariant(u"/db.qyd"), COleVariant(true)}, &r), S_OK);
    EXPECT_EQ(app->opened, u"/db.qyd");
    EXPECT_EQ(app->openedReadOnly, -1);  // True arrives as -1, a non-zero BOOL
    EXPECT_EQ(r.vt, VT_BOOL);            // TRUE leaves as True, so "Not app.Open(...)" is False
    EXPECT_EQ(r.boolVal, VARIANT_TRUE);
    ASSERT_EQ(call(app.get(), u"HasDocument", {}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_BOOL);
    EXPECT_EQ(r.boolVal, VARIANT_FALSE);

    // Each argument follows its parameter type: 42 becomes text, "3" becomes a number.
    ASSERT_EQ(call(app.get(), u"Log", {COleVariant(int32_t(42)), COleVariant(u"3")}), S_OK);
    EXPECT_EQ(app->log, u"42@3");
    ASSERT_EQ(call(app.get(), u"Scale", {COleVariant(u"1.5"), COleVariant(int32_t(4))}, &r), S_OK);
    EXPECT_EQ(r.dblVal, 6.0);
    // A const VARIANT& parameter takes the value unconverted, so Null stays Null.
    ASSERT_EQ(call(app.get(), u"Echo", {COleVariant::null()}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_NULL);

    COleVariant counter(int32_t(5));
    ASSERT_EQ(call(app.get(), u"Bump", {COleVariant::byRef(&counter)}), S_OK);
    EXPECT_EQ(counter.lVal, 6);

    // Exactly the function's arguments; conversions fail against the argument.
    EXPECT_EQ(call(app.get(), u"Open", {COleVariant(u"x")}), DISP_E_BADPARAMCOUNT);
    // channel is an int16_t, which ends at 32767; a number out of range reports overflow, not a
    // type mismatch.
    EXPECT_EQ(call(app.get(), u"Log", {COleVariant(u"t"), COleVariant(int32_t(70000))}), DISP_E_OVERFLOW);
    DISPPARAMS p;
    VARIANT args[2];
    // Detach moves the contents into raw variants that no destructor clears, hence the
    // VariantClear calls at the end.
    args[0] = COleVariant(u"no number").Detach();  // second argument
    args[1] = COleVariant(1.0).Detach();
    p.rgvarg = args;
    p.cArgs = 2;
    UINT argErr = 99;
    // Invoked directly because the call helper has no way to return argErr. Id 7 is Scale, and
    // index 0 of the reversed array is its second argument.
    EXPECT_EQ(app->Invoke(7, IID_NULL, 0, DISPATCH_METHOD, &p, nullptr, nullptr, &argErr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u);
    VariantClear(&args[0]);
    VariantClear(&args[1]);
}

TEST(DispBind, PropertiesReadOnlyIndexedAndOwnership)
{
    auto app = ole::ComPtr<App>::attach(new App);
    COleVariant r;
    ASSERT_EQ(call(app.get(), u"Name", {}, &r), S_OK);
    EXPECT_EQ(ole::bstrView(r.bstrVal), u"app");
    ASSERT_EQ(call(app.get(), u"Name", {COleVariant(int32_t(12))}, nullptr, DISPATCH_PROPERTYPUT), S_OK);
    EXPECT_EQ(app->name, u"12");
    // Name has no index, so a put takes exactly one value.
    EXPECT_EQ(call(app.get(), u"Name", {COleVariant(u"a"), COleVariant(u"b")}, nullptr, DISPATCH_PROPERTYPUT),
              DISP_E_BADPARAMCOUNT);

    EXCEPINFO info;
    EXPECT_EQ(call(app.get(), u"Count", {COleVariant(int32_t(1))}, nullptr, DISPATCH_PROPERTYPUT, &info), DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, CTL_E_SETNOTSUPPORTED);
    ClearExcepInfo(&info);

    // Becomes SetItem(1, 99): the index first, then the value converted from text.
    ASSERT_EQ(call(app.get(), u"Item", {COleVariant(int32_t(1)), COleVariant(u"99")}, nullptr, DISPATCH_PROPERTYPUT), S_OK);
    EXPECT_EQ(app->items[1], 99);
    ASSERT_EQ(call(app.get(), u"Item", {COleVariant(int32_t(1))}, &r), S_OK);
    EXPECT_EQ(r.lVal, 99);
    EXPECT_EQ(call(app.get(), u"Item", {}, &r), DISP_E_BADPARAMCOUNT);

    // A returned object's reference passes to the caller; nothing leaks.
    ULONG before = app->refs();
    {
        COleVariant self;
        ASSERT_EQ(call(app.get(), u"Self", {}, &self), S_OK);
        EXPECT_EQ(self.pdispVal, static_cast<IDispatch*>(app.get()));
        // Exactly one more: the reference added by GetSelf moved into self, without a second
        // AddRef on the way.
        EXPECT_EQ(app->refs(), before + 1);
    }
    EXPECT_EQ(app->refs(), before);
}

TEST(DispBind, TypeInformationFromSignatures)
{
    auto desc = App::table().typeDesc();
    const ole::FuncInfo* open = nullptr;
    // open points into the list that desc holds, so desc has to stay in scope while it is used.
    for (const auto& f : desc->funcs)
        if (f.name == u"Open") open = &f;
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->id, 4);
    EXPECT_EQ(open->params.size(), 2u);
    // The parameter types come from the signature, the result type from the registration: Open
    // returns int32_t but is listed as VT_BOOL.
    EXPECT_EQ(open->paramTypes, (std::vector<VARTYPE>{VT_BSTR, VT_I4}));
    EXPECT_EQ(open->result, VT_BOOL);
}

// The dispatch base need not come first: members still find their object.
struct Payload {
    virtual ~Payload() = default;
    int32_t value = 41;
};
// Payload comes first, so the dispatch part lies at an offset inside the object and a bound call
// has to adjust the pointer to reach Mixed.
class Mixed : public Payload, public ole::DispatchObject {
public:
    Mixed() : DispatchObject(table()) {}
    int32_t Next() { return ++value; }
    static const ole::DispatchTable& table()
    {
        static ole::DispatchTable* t = [] {
            auto* t = new ole::DispatchTable(u"IMixed");
            ole::addMethod(*t, u"Next", 1, &Mixed::Next, VT_I4);
            return t;
        }();
        return *t;
    }
};

TEST(DispBind, ObjectFoundWhateverTheBaseOrder)
{
    auto m = ole::ComPtr<Mixed>::attach(new Mixed);
    // Makes sure the two addresses really differ; were they equal, the call below would prove
    // nothing.
    ASSERT_NE(static_cast<void*>(static_cast<ole::DispatchObject*>(m.get())), static_cast<void*>(m.get()));
    COleVariant r;
    ASSERT_EQ(call(m.get(), u"Next", {}, &r), S_OK);
    // value starts at 41, so 42 shows that Next ran on the right address.
    EXPECT_EQ(r.lVal, 42);
}

}  // namespace
