// VARIANT, SAFEARRAY and the conversions between variant types as the script language expects
// them: "." as the decimal sign whatever the locale, banker's rounding to integers, overflow and
// type-mismatch errors instead of silent truncation.
#pragma once
#include "platform/ole/bstr.h"
#include "platform/ole/guid.h"

struct IUnknown;
struct IDispatch;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_LPWSTR = 31,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

// Currency: a 64-bit integer scaled by 10000.
struct CY {
    int64_t int64;
};

struct SAFEARRAYBOUND {
    ULONG cElements = 0;
    LONG lLbound = 0;
};

// Elements are stored with the first dimension varying fastest, so growing the last dimension
// (ReDim Preserve) keeps every element where it is. rgsabound is in declaration order
// (rgsabound[0] is dimension 1).
struct SAFEARRAY {
    USHORT cDims = 0;
    USHORT fFeatures = 0;
    ULONG cbElements = 0;
    ULONG cLocks = 0;
    void* pvData = nullptr;
    VARTYPE vt = VT_EMPTY;
    SAFEARRAYBOUND* rgsabound = nullptr;
};
using LPSAFEARRAY = SAFEARRAY*;

constexpr USHORT FADF_AUTO = 0x1;
constexpr USHORT FADF_STATIC = 0x2;
constexpr USHORT FADF_FIXEDSIZE = 0x10;
constexpr USHORT FADF_BSTR = 0x100;
constexpr USHORT FADF_UNKNOWN = 0x200;
constexpr USHORT FADF_DISPATCH = 0x400;
constexpr USHORT FADF_VARIANT = 0x800;

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    WORD wReserved1 = 0, wReserved2 = 0, wReserved3 = 0;
    union {
        LONGLONG llVal = 0;
        ULONGLONG ullVal;
        LONG lVal;
        ULONG ulVal;
        INT intVal;
        UINT uintVal;
        BYTE bVal;
        CHAR cVal;
        SHORT iVal;
        USHORT uiVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        LONGLONG* pllVal;
        FLOAT* pfltVal;
        DOUBLE* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        CY* pcyVal;
        DATE* pdate;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        SAFEARRAY** pparray;
        VARIANT* pvarVal;
        void* byref;
    };
};
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;

#define V_VT(v) ((v)->vt)
#define V_ISBYREF(v) (((v)->vt & VT_BYREF) != 0)
#define V_ISARRAY(v) (((v)->vt & VT_ARRAY) != 0)
#define V_UI1(v) ((v)->bVal)
#define V_I2(v) ((v)->iVal)
#define V_I4(v) ((v)->lVal)
#define V_I8(v) ((v)->llVal)
#define V_R4(v) ((v)->fltVal)
#define V_R8(v) ((v)->dblVal)
#define V_CY(v) ((v)->cyVal)
#define V_DATE(v) ((v)->date)
#define V_BSTR(v) ((v)->bstrVal)
#define V_BOOL(v) ((v)->boolVal)
#define V_ERROR(v) ((v)->scode)
#define V_DISPATCH(v) ((v)->pdispVal)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_ARRAY(v) ((v)->parray)
#define V_VARIANTREF(v) ((v)->pvarVal)
#define V_BYREF(v) ((v)->byref)

// VariantChangeType flags.
constexpr USHORT VARIANT_NOVALUEPROP = 0x1;  // do not ask an object for its default value
constexpr USHORT VARIANT_ALPHABOOL = 0x2;    // Boolean to text as "True"/"False" instead of "-1"/"0"

void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);
// Deep copy: a new BSTR, a copied array, one more reference of an object. By-reference
// variants are copied as references.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// Like VariantCopy, but a by-reference source is copied as the value it points at.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src);
// dest may be src. On failure dest is left unchanged.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID lcid, USHORT flags, VARTYPE vt);

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out);
UINT SafeArrayGetDim(SAFEARRAY* psa);
UINT SafeArrayGetElemsize(SAFEARRAY* psa);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* vt);
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* out);  // nDim counted from 1
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* out);
HRESULT SafeArrayLock(SAFEARRAY* psa);
HRESULT SafeArrayUnlock(SAFEARRAY* psa);
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
// indices in declaration order, one per dimension.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, const LONG* indices, void** element);
HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* indices, void* out);   // copies out
HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* indices, void* value); // copies in
// Changes the last dimension; elements beyond the new bound are cleared, new ones are empty.
HRESULT SafeArrayRedim(SAFEARRAY* psa, const SAFEARRAYBOUND* newLastBound);

namespace ole {

// Element count over all dimensions.
size_t safeArrayCount(const SAFEARRAY* psa);
// Text form of a date as the script language prints it: "1/15/2024 10:30:00 AM", the date
// alone at midnight, the time alone on day 0.
std::u16string formatDate(DATE d);
// Parses the date and time forms of the script language; false when the text is no date.
bool parseDate(std::u16string_view text, DATE& out);
// Number to text: 15 significant digits for doubles, 7 for singles, "1E+20" above that.
std::u16string formatDouble(double v, int digits = 15);
// Text to number: spaces around, sign, ".", exponent, "&H"/"&O". DISP_E_TYPEMISMATCH when
// the text is no number.
HRESULT parseNumber(std::u16string_view text, double& out);
// Round half to even, as the script language's integer conversions do.
double bankersRound(double v);

}  // namespace ole
