/*
 * Gives the script tests two objects to call and a function that runs one text from start to end.
 * Each class of object is described by a dispatch table that is built on first use and shared by
 * its instances; the handlers reach the instance through self, so the state is in the objects and
 * not in the tables. runScript offers the objects as WScript and Obj, parses and starts the text,
 * closes the host and only then collects the echoed lines. The first error reported on the way is
 * turned into the fields of the ScriptRun.
 */
#include "tests/platform/activescript/testobjects.h"

namespace {

std::string textOf(const VARIANT& a)
{
    // Null is answered before the conversion, so that it shows as a word of its own. Other values
    // are viewed in place as a COleVariant, without a copy.
    if (a.vt == VT_NULL) return "Null";
    return ole::toUtf8(static_cast<const COleVariant&>(a).toString());
}

const ole::DispatchTable& outputTable()
{
    // Built once and never deleted, so the table is still there for an object that is released
    // late.
    static ole::DispatchTable* t = [] {
        auto* tab = new ole::DispatchTable(u"WScript");
        tab->method(u"Echo", 1, [](ole::DispCall& c) -> HRESULT {
               std::string line;
               for (size_t i = 0; i < c.count(); ++i) {
                   // The space depends on the position alone, so a missing argument keeps its
                   // place: "a", nothing, "b" gives "a  b" with two spaces.
                   if (i) line += ' ';
                   if (c.has(i)) line += textOf(c.value(i));
               }
               c.self<OutputObject>().lines.push_back(line);
               return S_OK;
           }).varargs();
        return tab;
    }();
    return *t;
}

const ole::DispatchTable& testTable()
{
    static ole::DispatchTable* t = [] {
        auto* tab = new ole::DispatchTable(u"TestObject");
        tab->setSource(u"TestObject");
        tab->property(u"Name", 1,
                      [](ole::DispCall& c) -> HRESULT { return c.ret(c.self<TestObject>().name); },
                      [](ole::DispCall& c) -> HRESULT {
                          std::u16string s;
                          // Converts a copy, so the caller's value keeps its type, and name stays
                          // as it was when the conversion fails.
                          COleVariant v(c.putValue());
                          if (FAILED(v.ChangeType(VT_BSTR))) return DISP_E_TYPEMISMATCH;
                          c.self<TestObject>().name = std::u16string(ole::bstrView(v.bstrVal));
                          return S_OK;
                      });
        tab->property(u"Count", 2, [](ole::DispCall& c) -> HRESULT { return c.ret(c.self<TestObject>().count); });
        // Add(a, [b = 10]) -> a + b
        tab->method(u"Add", 3, [](ole::DispCall& c) -> HRESULT {
               int32_t a = 0, b = 0;
               if (HRESULT hr = c.get(0, a); FAILED(hr)) return hr;
               if (HRESULT hr = c.getOr<int32_t>(1, b, 10); FAILED(hr)) return hr;
               // Counted after both arguments were read, so a call refused for its arguments does
               // not count.
               ++c.self<TestObject>().calls;
               return c.ret(a + b);
           }).args({u"a", u"b"}, 1);
        // Twice(x): doubles the caller's variable, passed by reference
        tab->method(u"Twice", 4, [](ole::DispCall& c) -> HRESULT {
               int32_t v = 0;
               if (HRESULT hr = c.get(0, v); FAILED(hr)) return hr;
               // The doubled value goes back into the argument itself: a variable holding 7 holds
               // 14 afterwards.
               return c.setRef(0, COleVariant(v * 2));
           }).args({u"x"});
        tab->method(u"Fail", 5, [](ole::DispCall& c) -> HRESULT {
               // CTL_E(5) is 0x800A0005, which runScript reports as error number 5.
               return c.fail(CTL_E(5), u"The test object refused", u"TestObject");
           });
        // For Each finds the enumerator through this member id. The three elements have different
        // types, so a loop sees text, a number and a Boolean.
        tab->method(u"Items", DISPID_NEWENUM, [](ole::DispCall& c) -> HRESULT {
               std::vector<COleVariant> items;
               items.emplace_back(u"a");
               items.emplace_back(int32_t(2));
               items.push_back(COleVariant::fromBool(true));
               ole::ComPtr<IEnumVARIANT> e = ole::makeEnumVariant(std::move(items));
               return c.ret(COleVariant(static_cast<IUnknown*>(e.get())));
           });
        // DISPID_VALUE makes this the default member: Obj(3) gives "item3".
        tab->property(u"Item", DISPID_VALUE, [](ole::DispCall& c) -> HRESULT {
               int32_t i = 0;
               if (HRESULT hr = c.get(0, i); FAILED(hr)) return hr;
               return c.ret(u"item" + ole::fromUtf8(std::to_string(i)));
           }).args({u"index"});
        tab->property(u"Child", 7,
                      [](ole::DispCall& c) -> HRESULT { return c.retObject(c.self<TestObject>().child); })
            .setterRef([](ole::DispCall& c) -> HRESULT {
                IDispatch* d = nullptr;
                // When the first argument cannot be read as an object, the assigned value is
                // looked at directly. Something that is not an object is refused, while Nothing is
                // accepted and clears the child.
                if (HRESULT hr = c.get(0, d); FAILED(hr)) {
                    const VARIANT& v = c.putValue();
                    if (v.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
                    d = v.pdispVal;
                }
                TestObject& self = c.self<TestObject>();
                // The new object is held before the old one is released. In the other order,
                // assigning the current child again could destroy it in between.
                if (d) d->AddRef();
                if (self.child) self.child->Release();
                self.child = d;
                return S_OK;
            });
        // Sum(array) -> sum of the elements of a script array
        tab->method(u"Sum", 8, [](ole::DispCall& c) -> HRESULT {
               const VARIANT& v = c.value(0);
               // Checked before parray is read, since that field has a meaning only in an array.
               // The elements are then read as VARIANTs, the type that script arrays hold.
               if (!(v.vt & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
               double sum = 0;
               VARIANT* data = nullptr;
               SafeArrayAccessData(v.parray, reinterpret_cast<void**>(&data));
               size_t n = ole::safeArrayCount(v.parray);
               for (size_t i = 0; i < n; ++i) sum += static_cast<COleVariant&>(data[i]).toDouble();
               SafeArrayUnaccessData(v.parray);
               return c.ret(sum);
           }).args({u"values"});
        // Numbers(n) -> array 1..n
        tab->method(u"Numbers", 9, [](ole::DispCall& c) -> HRESULT {
               int32_t n = 0;
               if (HRESULT hr = c.get(0, n); FAILED(hr)) return hr;
               SAFEARRAY* sa = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(n));
               VARIANT* data = nullptr;
               SafeArrayAccessData(sa, reinterpret_cast<void**>(&data));
               // The elements start at index 0 but the values at 1: Numbers(3) is an array of 1, 2
               // and 3.
               for (int32_t i = 0; i < n; ++i) {
                   data[i].vt = VT_I4;
                   data[i].lVal = i + 1;
               }
               SafeArrayUnaccessData(sa);
               COleVariant r;
               // Setting the type and the pointer hands the array over to r, so it is not
               // destroyed separately here.
               r.vt = VT_ARRAY | VT_VARIANT;
               r.parray = sa;
               return c.ret(std::move(r));
           }).args({u"n"});
        // CallBack(obj, name) -> the result of obj.<name>() (a call back into the script)
        tab->method(u"CallBack", 10, [](ole::DispCall& c) -> HRESULT {
               IDispatch* d = nullptr;
               std::u16string name;
               if (HRESULT hr = c.get(0, d); FAILED(hr) || !d) return DISP_E_TYPEMISMATCH;
               if (HRESULT hr = c.get(1, name); FAILED(hr)) return hr;
               COleVariant r;
               EXCEPINFO ei;
               // Both flags are passed, so name may be a function or a property of the object.
               HRESULT hr = ole::invokeByName(d, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &r, &ei);
               if (hr == DISP_E_EXCEPTION) {
                   // The text and the code are copied before the next call frees the strings. The
                   // script's own error is then raised again, so the outer caller sees its number
                   // and description instead of a bare DISP_E_EXCEPTION.
                   std::u16string desc(ole::bstrView(ei.bstrDescription));
                   HRESULT code = ei.scode;
                   ClearExcepInfo(&ei);
                   return c.fail(code, desc);
               }
               if (FAILED(hr)) return hr;
               return c.ret(std::move(r));
           }).args({u"object", u"name"});
        return tab;
    }();
    return *t;
}

}  // namespace

OutputObject::OutputObject() : ole::DispatchObject(outputTable()) {}
TestObject::TestObject() : ole::DispatchObject(testTable()) {}
TestObject::~TestObject()
{
    // Balances the AddRef made when Child was set.
    if (child) child->Release();
}

std::u16string u16(const std::string& s) { return ole::fromUtf8(s); }
std::string u8(const std::u16string& s) { return ole::toUtf8(s); }

ScriptRun runScript(const std::u16string& text)
{
    ScriptRun r;
    auto* out = new OutputObject;
    auto* obj = new TestObject;
    {
        // The block ends the host before the objects are released below, and what is echoed while
        // closing is still part of the result.
        SimpleScriptHost host;
        host.addItem(u"WScript", out);
        host.addItem(u"Obj", obj);
        host.onError = [&](const SimpleScriptHost::Error& e) {
            // A script may report more than one error; the first is kept, as later ones could hide
            // the cause.
            if (r.failed) return;
            r.failed = true;
            r.scode = e.scode;
            uint32_t u = static_cast<uint32_t>(e.scode);
            // A code with 0x800A in its upper half is cut down to its lower half: 0x800A001C
            // becomes 28. Other codes, such as E_ABORT, are kept whole.
            r.errorNumber = (u & 0xFFFF0000u) == 0x800A0000u ? static_cast<int32_t>(u & 0xFFFF) : e.scode;
            // The host counts lines from 0 and the tests from 1.
            r.line = static_cast<int>(e.line) + 1;
            r.description = u8(e.description);
            r.source = u8(e.source);
            r.lineText = u8(e.lineText);
        };
        // After a failed parse nothing is started, and the handler above is what fills in the
        // error.
        if (SUCCEEDED(host.parse(text))) host.start();
        host.close();
    }
    r.out = out->lines;
    // Gives up the creator's references; the lines were copied out just before.
    out->Release();
    obj->Release();
    return r;
}
