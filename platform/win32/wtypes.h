// The scalar types and result codes every Windows program has (wtypes.h, winerror.h). The widths
// follow Windows: every 32-bit value stays 32-bit although `long` is 64-bit here.
#pragma once
#include <cstdint>

using HRESULT = int32_t;
using SCODE = int32_t;
using BOOL = int32_t;
using BYTE = uint8_t;
using CHAR = char;
using SHORT = int16_t;
using USHORT = uint16_t;
using WORD = uint16_t;
using INT = int;
using UINT = unsigned int;
using LONG = int32_t;
using ULONG = uint32_t;
using DWORD = uint32_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using FLOAT = float;
using DOUBLE = double;
using LCID = uint32_t;
using WCHAR = char16_t;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using VARIANT_BOOL = int16_t;
using VARTYPE = uint16_t;
using DISPID = LONG;
using MEMBERID = DISPID;
using DATE = double;  // days since 30 December 1899, the time as the fraction

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr HRESULT MAKE_HRESULT(unsigned severity, unsigned facility, unsigned code)
{
    return static_cast<HRESULT>((severity << 31) | (facility << 16) | (code & 0xFFFFu));
}
constexpr unsigned HRESULT_CODE(HRESULT hr) { return static_cast<uint32_t>(hr) & 0xFFFFu; }
constexpr unsigned HRESULT_FACILITY(HRESULT hr) { return (static_cast<uint32_t>(hr) >> 16) & 0x1FFFu; }

constexpr unsigned SEVERITY_ERROR = 1;
constexpr unsigned FACILITY_DISPATCH = 2;
constexpr unsigned FACILITY_ITF = 4;
constexpr unsigned FACILITY_WIN32 = 7;
constexpr unsigned FACILITY_CONTROL = 10;

#define KELMOT_HR(v) static_cast<HRESULT>(static_cast<uint32_t>(v))
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = KELMOT_HR(0x80004001);
constexpr HRESULT E_NOINTERFACE = KELMOT_HR(0x80004002);
constexpr HRESULT E_POINTER = KELMOT_HR(0x80004003);
constexpr HRESULT E_ABORT = KELMOT_HR(0x80004004);
constexpr HRESULT E_FAIL = KELMOT_HR(0x80004005);
constexpr HRESULT E_UNEXPECTED = KELMOT_HR(0x8000FFFF);
constexpr HRESULT E_ACCESSDENIED = KELMOT_HR(0x80070005);
constexpr HRESULT E_HANDLE = KELMOT_HR(0x80070006);
constexpr HRESULT E_OUTOFMEMORY = KELMOT_HR(0x8007000E);
constexpr HRESULT E_INVALIDARG = KELMOT_HR(0x80070057);
constexpr HRESULT RPC_E_DISCONNECTED = KELMOT_HR(0x80010108);

constexpr HRESULT DISP_E_UNKNOWNINTERFACE = KELMOT_HR(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = KELMOT_HR(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = KELMOT_HR(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = KELMOT_HR(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = KELMOT_HR(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = KELMOT_HR(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = KELMOT_HR(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = KELMOT_HR(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = KELMOT_HR(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = KELMOT_HR(0x8002000B);
constexpr HRESULT DISP_E_UNKNOWNLCID = KELMOT_HR(0x8002000C);
constexpr HRESULT DISP_E_ARRAYISLOCKED = KELMOT_HR(0x8002000D);
constexpr HRESULT DISP_E_BADPARAMCOUNT = KELMOT_HR(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = KELMOT_HR(0x8002000F);
constexpr HRESULT DISP_E_BADCALLEE = KELMOT_HR(0x80020010);
constexpr HRESULT DISP_E_NOTACOLLECTION = KELMOT_HR(0x80020011);
constexpr HRESULT DISP_E_DIVBYZERO = KELMOT_HR(0x80020012);

constexpr HRESULT TYPE_E_IOERROR = KELMOT_HR(0x80028CA2);
constexpr HRESULT TYPE_E_INVDATAREAD = KELMOT_HR(0x80028018);
constexpr HRESULT TYPE_E_UNSUPFORMAT = KELMOT_HR(0x80028019);
constexpr HRESULT TYPE_E_LIBNOTREGISTERED = KELMOT_HR(0x8002801D);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = KELMOT_HR(0x8002802B);
constexpr HRESULT TYPE_E_CANTLOADLIBRARY = KELMOT_HR(0x80029C4A);

constexpr HRESULT CLASS_E_NOAGGREGATION = KELMOT_HR(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = KELMOT_HR(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = KELMOT_HR(0x80040154);
constexpr HRESULT CO_E_CLASSSTRING = KELMOT_HR(0x800401F3);

// Errors of the control facility carry the script language's error number in the low word.
constexpr HRESULT CTL_E(unsigned number) { return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, number); }
constexpr HRESULT CTL_E_ILLEGALFUNCTIONCALL = CTL_E(5);
constexpr HRESULT CTL_E_OVERFLOW = CTL_E(6);
constexpr HRESULT CTL_E_OUTOFMEMORY = CTL_E(7);
constexpr HRESULT CTL_E_DIVISIONBYZERO = CTL_E(11);
constexpr HRESULT CTL_E_OUTOFSTRINGSPACE = CTL_E(14);
constexpr HRESULT CTL_E_BADFILENAMEORNUMBER = CTL_E(52);
constexpr HRESULT CTL_E_FILENOTFOUND = CTL_E(53);
constexpr HRESULT CTL_E_BADFILEMODE = CTL_E(54);
constexpr HRESULT CTL_E_FILEALREADYOPEN = CTL_E(55);
constexpr HRESULT CTL_E_DEVICEIOERROR = CTL_E(57);
constexpr HRESULT CTL_E_FILEALREADYEXISTS = CTL_E(58);
constexpr HRESULT CTL_E_DISKFULL = CTL_E(61);
constexpr HRESULT CTL_E_ENDOFFILE = CTL_E(62);
constexpr HRESULT CTL_E_BADFILENAME = CTL_E(64);
constexpr HRESULT CTL_E_TOOMANYFILES = CTL_E(67);
constexpr HRESULT CTL_E_DEVICEUNAVAILABLE = CTL_E(68);
constexpr HRESULT CTL_E_PERMISSIONDENIED = CTL_E(70);
constexpr HRESULT CTL_E_PATHFILEACCESSERROR = CTL_E(75);
constexpr HRESULT CTL_E_PATHNOTFOUND = CTL_E(76);
constexpr HRESULT CTL_E_INVALIDPROPERTYVALUE = CTL_E(380);
constexpr HRESULT CTL_E_SETNOTSUPPORTED = CTL_E(383);
constexpr HRESULT CTL_E_GETNOTSUPPORTED = CTL_E(394);
#undef KELMOT_HR
