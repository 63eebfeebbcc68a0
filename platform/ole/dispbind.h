// Table members from C++ member functions: the arguments are converted to the function's
// parameter types and its result to the member's result type, as dispatch maps do.
//
//   ole::addMethod(table, u"Open", 4, &App::Open, VT_BOOL);        // BOOL Open(LPCTSTR, BOOL)
//   ole::addProperty(table, u"Name", 1, &App::GetName, &App::SetName, VT_BSTR);
//   ole::addProperty(table, u"ActiveDocument", 2, &App::GetActive, nullptr, VT_DISPATCH);
//
// Parameter types: int32_t (BOOL, LONG), int16_t, uint8_t, double, float, bool, const char16_t*
// (valid for the call), BSTR (borrowed), IDispatch* (borrowed), const VARIANT& and VARIANT*
// (as passed), COleVariant. Results: the same scalar types, BSTR and IDispatch* (the member
// hands over the string or one reference), VARIANT or COleVariant, void. The result type vt
// says what the caller sees: a BOOL function (int32_t) with VT_BOOL answers True/False.
#pragma once
#include "platform/ole/dispatch.h"

#include <tuple>
#include <utility>

namespace ole {

namespace bind {

// Each parameter type: its variant type and its conversion from an argument.
template <class A>
struct Arg;

template <VARTYPE Vt, class T, T VARIANT::*Field>
struct Converted {
    static constexpr VARTYPE vt = Vt;
    COleVariant v;
    HRESULT from(const VARIANT& in) { return VariantChangeType(&v, &in, VARIANT_ALPHABOOL, Vt); }
    T get() { return v.*Field; }
};
template <> struct Arg<int32_t> : Converted<VT_I4, LONG, &VARIANT::lVal> {};
template <> struct Arg<int16_t> : Converted<VT_I2, SHORT, &VARIANT::iVal> {};
template <> struct Arg<uint8_t> : Converted<VT_UI1, BYTE, &VARIANT::bVal> {};
template <> struct Arg<double> : Converted<VT_R8, DOUBLE, &VARIANT::dblVal> {};
template <> struct Arg<float> : Converted<VT_R4, FLOAT, &VARIANT::fltVal> {};
template <> struct Arg<BSTR> : Converted<VT_BSTR, BSTR, &VARIANT::bstrVal> {};
template <>
struct Arg<bool> : Converted<VT_BOOL, VARIANT_BOOL, &VARIANT::boolVal> {
    bool get() { return v.boolVal != 0; }
};
template <>
struct Arg<const char16_t*> : Converted<VT_BSTR, BSTR, &VARIANT::bstrVal> {
    const char16_t* get() { return v.bstrVal ? v.bstrVal : u""; }
};
template <>
struct Arg<IDispatch*> : Converted<VT_DISPATCH, IDispatch*, &VARIANT::pdispVal> {
    HRESULT from(const VARIANT& in)
    {
        if (in.vt != VT_DISPATCH && in.vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;  // no default value
        return VariantChangeType(&v, &in, VARIANT_NOVALUEPROP, VT_DISPATCH);
    }
};
template <>
struct Arg<const VARIANT&> {
    static constexpr VARTYPE vt = VT_VARIANT;
    const VARIANT* v = nullptr;
    HRESULT from(const VARIANT& in) { v = &in; return S_OK; }
    const VARIANT& get() { return *v; }
};
template <>
struct Arg<COleVariant> {
    static constexpr VARTYPE vt = VT_VARIANT;
    COleVariant v;
    HRESULT from(const VARIANT& in) { return VariantCopyInd(&v, &in); }
    COleVariant get() { return v; }
};

template <class A>
using ArgOf = Arg<std::conditional_t<std::is_same_v<std::decay_t<A>, COleVariant>, COleVariant,
                                     std::conditional_t<std::is_same_v<A, const VARIANT&>, A, std::decay_t<A>>>>;

// VARIANT* parameters get the argument as passed, references included.
template <>
struct Arg<VARIANT*> {
    static constexpr VARTYPE vt = VT_VARIANT;
    VARIANT* v = nullptr;
    COleVariant none;
    VARIANT* get() { return v ? v : &none; }
};

template <class A>
HRESULT load(ArgOf<A>& a, DispCall& c, size_t i)
{
    if constexpr (std::is_same_v<std::decay_t<A>, VARIANT*>) {
        a.v = c.raw(i);
        return S_OK;
    } else {
        HRESULT hr = a.from(c.value(i));
        return FAILED(hr) ? c.argError(i, hr) : S_OK;
    }
}

// The result as the member's type (VT_EMPTY or VT_VARIANT: as it comes).
template <class R>
HRESULT result(DispCall& c, R&& r, VARTYPE vt)
{
    using D = std::decay_t<R>;
    COleVariant v;
    if constexpr (std::is_same_v<D, BSTR>) {
        v.vt = VT_BSTR;
        v.bstrVal = r;  // handed over
    } else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<IUnknown, std::remove_pointer_t<D>>) {
        if constexpr (std::is_convertible_v<D, IDispatch*>) {
            v.vt = VT_DISPATCH;
            v.pdispVal = r;  // handed over with its reference
        } else {
            v.vt = VT_UNKNOWN;
            v.punkVal = r;
        }
    } else if constexpr (std::is_same_v<D, VARIANT>) {
        VARIANT moved = r;
        v.Attach(moved);
    } else {
        v = COleVariant(std::forward<R>(r));
    }
    if (vt != VT_EMPTY && vt != VT_VARIANT && v.vt != vt) {
        HRESULT hr = v.ChangeType(vt);
        if (FAILED(hr)) return hr;
    }
    return c.ret(std::move(v));
}

template <class T, class Fn, class... A, size_t... I>
HRESULT call(DispCall& c, Fn fn, VARTYPE vt, std::index_sequence<I...>)
{
    std::tuple<ArgOf<A>...> args;
    HRESULT hr = S_OK;
    ((hr = SUCCEEDED(hr) ? load<A>(std::get<I>(args), c, I) : hr), ...);
    if (FAILED(hr)) return hr;
    T& self = c.self<T>();
    using R = decltype((self.*fn)(std::get<I>(args).get()...));
    if constexpr (std::is_void_v<R>) {
        (self.*fn)(std::get<I>(args).get()...);
        return S_OK;
    } else {
        return result(c, (self.*fn)(std::get<I>(args).get()...), vt);
    }
}

// A setter: the indices (if any) as arguments, then the put value as the last parameter.
template <class T, class Fn, class... P, size_t... I>
HRESULT callPut(DispCall& c, Fn fn, std::index_sequence<I...>)
{
    using Params = std::tuple<P...>;
    constexpr size_t last = sizeof...(P) - 1;
    std::tuple<ArgOf<P>...> args;
    HRESULT hr = S_OK;
    ((hr = SUCCEEDED(hr) ? load<std::tuple_element_t<I, Params>>(std::get<I>(args), c, I) : hr), ...);
    if (FAILED(hr)) return hr;
    auto& value = std::get<last>(args);
    if constexpr (std::is_same_v<std::decay_t<std::tuple_element_t<last, Params>>, VARIANT*>) {
        value.v = const_cast<VARIANT*>(&c.putValue());
    } else {
        if (FAILED(value.from(c.putValue()))) return DISP_E_TYPEMISMATCH;
    }
    T& self = c.self<T>();
    std::apply([&](auto&... a) { (self.*fn)(a.get()...); }, args);
    return S_OK;
}

template <class T, class R, class... A>
constexpr int arity(R (T::*)(A...)) { return static_cast<int>(sizeof...(A)); }
template <class T, class R, class... A>
constexpr int arity(R (T::*)(A...) const) { return static_cast<int>(sizeof...(A)); }
template <class T, class R, class... A>
std::vector<VARTYPE> types(R (T::*)(A...)) { return {ArgOf<A>::vt...}; }
template <class T, class R, class... A>
std::vector<VARTYPE> types(R (T::*)(A...) const) { return {ArgOf<A>::vt...}; }

template <class T, class... P>
DispHandler putHandler(void (T::*fn)(P...))
{
    static_assert(sizeof...(P) >= 1, "a setter takes the value");
    return [fn](DispCall& c) { return callPut<T, decltype(fn), P...>(c, fn, std::make_index_sequence<sizeof...(P) - 1>()); };
}

}  // namespace bind

template <class T, class R, class... A>
DispHandler handlerOf(R (T::*fn)(A...), VARTYPE resultVt = VT_EMPTY)
{
    return [fn, resultVt](DispCall& c) {
        return bind::call<T, decltype(fn), A...>(c, fn, resultVt, std::index_sequence_for<A...>());
    };
}
template <class T, class R, class... A>
DispHandler handlerOf(R (T::*fn)(A...) const, VARTYPE resultVt = VT_EMPTY)
{
    return [fn, resultVt](DispCall& c) {
        return bind::call<T, decltype(fn), A...>(c, fn, resultVt, std::index_sequence_for<A...>());
    };
}

// A method taking exactly the function's arguments.
template <class F>
DispMember& addMethod(DispatchTable& t, std::u16string name, DISPID id, F fn, VARTYPE resultVt = VT_EMPTY)
{
    DispMember& m = t.method(std::move(name), id, handlerOf(fn, resultVt));
    m.required = m.maxArgs = bind::arity(fn);
    m.paramTypes = bind::types(fn);
    m.result = resultVt;
    return m;
}

// A property: getter R() (or R(index...)), setter void(V) (or void(index..., V)), or nullptr
// for a read-only property, whose setting is refused as not supported.
template <class G, class S>
DispMember& addProperty(DispatchTable& t, std::u16string name, DISPID id, G get, S set, VARTYPE vt)
{
    DispHandler put;
    if constexpr (!std::is_null_pointer_v<S>) put = bind::putHandler(set);
    DispMember& m = t.property(std::move(name), id, handlerOf(get, vt), std::move(put));
    m.required = m.maxArgs = bind::arity(get);
    m.paramTypes = bind::types(get);
    m.result = vt;
    return m;
}

}  // namespace ole
