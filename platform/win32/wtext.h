// Wide-text helpers of the C runtime over char16_t, with the 32-bit results Windows gives
// (long is 32 bits there). The names overload the wchar_t functions of <cwchar>.
#pragma once

// <cwchar> first: its using-declarations must not pick up the overloads below.
#include <cwchar>

#include "platform/win32/windef.h"

// Integer parsing: optional white space, optional sign, digits up to the first other character.
int32_t _wtoi(const char16_t* text);  // saturates at INT32_MIN / INT32_MAX
int32_t _wtol(const char16_t* text);  // Windows' long: the same as _wtoi
int64_t _wtoi64(const char16_t* text);
double _wtof(const char16_t* text);   // "." is the decimal point whatever the locale
// base 0 takes 0x.. as hexadecimal and 0.. as octal; out of range gives INT32_MIN/MAX.
int32_t wcstol(const char16_t* text, char16_t** end, int base);
// A minus sign negates the 32-bit result ("-1" gives 4294967295); out of range gives UINT32_MAX.
uint32_t wcstoul(const char16_t* text, char16_t** end, int base);
int64_t _wcstoi64(const char16_t* text, char16_t** end, int base);
uint64_t _wcstoui64(const char16_t* text, char16_t** end, int base);
double wcstod(const char16_t* text, char16_t** end);
// The scan swscanf(text, "%u%c", ...) makes: the number of items read (-1 for a text of white
// space only, 0 without a number, 1 for exactly one unsigned number, 2 when anything follows it).
int _wscanUnsignedAndChar(const char16_t* text, uint32_t* value);

// Number to text in a radix (2..36), lower-case digits as the runtime writes them; the buffer
// must hold the result (33 characters for 32 bits, 65 for 64). Returns buffer.
char16_t* _itow(int32_t value, char16_t* buffer, int radix);
char16_t* _ltow(int32_t value, char16_t* buffer, int radix);
char16_t* _ultow(uint32_t value, char16_t* buffer, int radix);
char16_t* _i64tow(int64_t value, char16_t* buffer, int radix);
char16_t* _ui64tow(uint64_t value, char16_t* buffer, int radix);

size_t wcslen(const char16_t* s);
size_t wcsnlen(const char16_t* s, size_t max);
int wcscmp(const char16_t* a, const char16_t* b);
int wcsncmp(const char16_t* a, const char16_t* b, size_t n);
// Case-insensitive as the C locale folds (ASCII letters only).
int _wcsicmp(const char16_t* a, const char16_t* b);
int _wcsnicmp(const char16_t* a, const char16_t* b, size_t n);
const char16_t* wcschr(const char16_t* s, char16_t c);
char16_t* wcschr(char16_t* s, char16_t c);
const char16_t* wcsrchr(const char16_t* s, char16_t c);
char16_t* wcsrchr(char16_t* s, char16_t c);
const char16_t* wcsstr(const char16_t* s, const char16_t* part);
char16_t* wcsstr(char16_t* s, const char16_t* part);
char16_t* wcscpy(char16_t* dst, const char16_t* src);
char16_t* wcsncpy(char16_t* dst, const char16_t* src, size_t n);
char16_t* wcscat(char16_t* dst, const char16_t* src);
// The _s forms never write past size characters and always terminate; they return 0 or an
// error code (22 EINVAL, 34 ERANGE) and leave an empty string on error.
int wcscpy_s(char16_t* dst, size_t size, const char16_t* src);
int wcsncpy_s(char16_t* dst, size_t size, const char16_t* src, size_t count);
int wcscat_s(char16_t* dst, size_t size, const char16_t* src);
int iswdigit16(char16_t c);
int iswspace16(char16_t c);
int iswxdigit16(char16_t c);
char16_t towupper16(char16_t c);  // ASCII and Latin-1
char16_t towlower16(char16_t c);

#define _tstoi _wtoi
#define _ttoi _wtoi
#define _ttol _wtol
#define _ttoi64 _wtoi64
#define _tstof _wtof
#define _ttof _wtof
#define _tcstol wcstol
#define _tcstoul wcstoul
#define _tcstod wcstod
#define _tcstoi64 _wcstoi64
#define _tcstoui64 _wcstoui64
#define _itot _itow
#define _ltot _ltow
#define _ultot _ultow
#define _tcslen wcslen
#define _tcscmp wcscmp
#define _tcsncmp wcsncmp
#define _tcsicmp _wcsicmp
#define _tcsnicmp _wcsnicmp
#define _tcschr wcschr
#define _tcsrchr wcsrchr
#define _tcsstr wcsstr
#define _tcscpy wcscpy
#define _tcsncpy wcsncpy
#define _tcscat wcscat
#define _tcscpy_s wcscpy_s
#define _tcsncpy_s wcsncpy_s
#define _tcscat_s wcscat_s
