// Everything of the Windows stand-in at once.
#pragma once

#include "platform/win32/windef.h"
#include "platform/win32/winbase.h"
#include "platform/win32/winuser.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/winreg.h"
#include "platform/win32/wtext.h"
