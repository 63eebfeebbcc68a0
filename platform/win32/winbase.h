// Kernel calls of the code: tick count and the like.
#pragma once

#include "platform/win32/windef.h"

// Milliseconds since an arbitrary start (monotonic), wrapping at 2^32 as on Windows.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void Sleep(DWORD milliseconds);
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
