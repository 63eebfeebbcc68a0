// The interpreter's own variant: the VBScript subtypes, strings and arrays shared with
// reference counts (arrays copy on write, so assignment keeps VBScript's value semantics).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct IDispatch;

namespace vbs {

enum VType : uint16_t {
    tEmpty = 0, tNull = 1, tInteger = 2, tLong = 3, tSingle = 4, tDouble = 5, tCurrency = 6,
    tDate = 7, tString = 8, tObject = 9, tError = 10, tBoolean = 11, tByte = 17,
    tArray = 0x200C,   // array of variants (8192 + 12)
    tRef = 0x4000,     // a by-reference slot: points at the caller's variable
};

// Longer strings are refused with "Out of string space".
constexpr size_t kMaxString = size_t(1) << 27;

struct StrRep {
    int refs = 1;
    std::u16string s;
};

struct ArrRep;
void retainObject(IDispatch* o);
void releaseObject(IDispatch* o);
void releaseArray(ArrRep* a);
inline void retainArray(ArrRep* a);

struct Value {
    uint16_t t = tEmpty;
    union {
        int32_t i;      // Integer, Long, Boolean (0 / -1), Byte, Error
        double d;       // Single, Double, Date
        int64_t cy;     // Currency, scaled by 10000
        StrRep* s;
        IDispatch* o;   // Object; null is Nothing
        ArrRep* a;
        Value* ref;
    };

    Value() : i(0) {}
    ~Value() { clear(); }
    Value(const Value& v) : t(v.t), cy(v.cy) { retain(); }
    Value(Value&& v) noexcept : t(v.t), cy(v.cy) { v.t = tEmpty; }
    Value& operator=(const Value& v)
    {
        if (this != &v) {
            Value tmp(v);
            swap(tmp);
        }
        return *this;
    }
    Value& operator=(Value&& v) noexcept
    {
        if (this != &v) {
            clear();
            t = v.t;
            cy = v.cy;
            v.t = tEmpty;
        }
        return *this;
    }
    void swap(Value& v) noexcept
    {
        std::swap(t, v.t);
        std::swap(cy, v.cy);
    }
    void clear()
    {
        if (t >= tString) release();
        t = tEmpty;
    }

    static Value integer(int16_t v) { Value r; r.t = tInteger; r.i = v; return r; }
    static Value lng(int32_t v) { Value r; r.t = tLong; r.i = v; return r; }
    static Value byte(uint8_t v) { Value r; r.t = tByte; r.i = v; return r; }
    static Value boolean(bool v) { Value r; r.t = tBoolean; r.i = v ? -1 : 0; return r; }
    static Value dbl(double v) { Value r; r.t = tDouble; r.d = v; return r; }
    static Value single(float v) { Value r; r.t = tSingle; r.d = v; return r; }
    static Value date(double v) { Value r; r.t = tDate; r.d = v; return r; }
    static Value currency(int64_t scaled) { Value r; r.t = tCurrency; r.cy = scaled; return r; }
    static Value null() { Value r; r.t = tNull; return r; }
    static Value error(int32_t code) { Value r; r.t = tError; r.i = code; return r; }
    static Value missing() { return error(static_cast<int32_t>(0x80020004u)); }
    static Value str(std::u16string v)
    {
        Value r;
        r.t = tString;
        r.s = new StrRep{1, std::move(v)};
        return r;
    }
    // Takes a new reference of the object.
    static Value object(IDispatch* o)
    {
        Value r;
        r.t = tObject;
        r.o = o;
        if (o) retainObject(o);
        return r;
    }
    // Takes over a reference the caller owns.
    static Value adoptObject(IDispatch* o)
    {
        Value r;
        r.t = tObject;
        r.o = o;
        return r;
    }
    static Value array(ArrRep* a)  // takes over the reference
    {
        Value r;
        r.t = tArray;
        r.a = a;
        return r;
    }
    static Value byRef(Value* target)
    {
        Value r;
        r.t = tRef;
        r.ref = target;
        return r;
    }

    bool isMissing() const { return t == tError && i == static_cast<int32_t>(0x80020004u); }
    bool isNumeric() const
    {
        return t == tInteger || t == tLong || t == tDouble || t == tSingle || t == tByte ||
               t == tCurrency || t == tBoolean || t == tDate;
    }
    Value& target() { return t == tRef ? *ref : *this; }
    const Value& target() const { return t == tRef ? *ref : *this; }
    const std::u16string& string() const { return s->s; }

private:
    void retain()
    {
        if (t == tString) ++s->refs;
        else if (t == tObject) { if (o) retainObject(o); }
        else if (t == tArray) retainArray(a);
    }
    void release()
    {
        if (t == tString) { if (--s->refs == 0) delete s; }
        else if (t == tObject) { if (o) releaseObject(o); }
        else if (t == tArray) releaseArray(a);
    }
};

struct ArrRep {
    int refs = 1;
    int locks = 0;       // For Each and calls that hold elements
    bool fixed = false;  // declared with bounds by Dim: ReDim refused
    std::vector<int32_t> lbound;
    std::vector<int32_t> count;  // per dimension; the first dimension varies fastest
    std::vector<Value> data;

    int dims() const { return static_cast<int>(count.size()); }
    int32_t ubound(int dim) const { return lbound[static_cast<size_t>(dim)] + count[static_cast<size_t>(dim)] - 1; }
};

inline void retainArray(ArrRep* a) { ++a->refs; }

ArrRep* newArray(const std::vector<int32_t>& ubounds);  // lower bounds 0; -1 gives an empty dimension
// The array of v made unshared before a write.
ArrRep* uniqueArray(Value& v);

}  // namespace vbs
