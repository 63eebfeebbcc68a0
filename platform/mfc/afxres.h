// Resources as C++ tables: dialog templates, menus, accelerator tables, bitmaps, icons and
// strings, registered by numeric id. A resources file registers its tables in a static
// initialiser (AFX_RESOURCES); the object file must be linked into the program, so keep the
// tables in a file that the dialog's own code references (or include it from there).
#pragma once

#include "platform/win32/windows.h"
#include "platform/mfc/afxstructs.h"

// One item of a dialog template: window class, id, text, rectangle in dialog units, styles.
struct AFX_DLGITEM {
  LPCTSTR className;  // u"EDIT", u"BUTTON", u"STATIC", u"COMBOBOX", u"LISTBOX", u"SysListView32", ...
  int id;
  LPCTSTR text;
  short x, y, cx, cy;
  DWORD style;
  DWORD exStyle;
};

struct AFX_DLGTEMPLATE {
  UINT id;
  LPCTSTR caption;
  short x, y, cx, cy;
  DWORD style;
  DWORD exStyle;
  LPCTSTR fontName;  // null: "MS Sans Serif"
  int fontSize;      // points; 0: 8
  const AFX_DLGITEM* items;
  int count;
};

void AfxRegisterDialogTemplate(const AFX_DLGTEMPLATE& dialogTemplate);
const AFX_DLGTEMPLATE* AfxFindDialogTemplate(UINT id);

// The statements of a resource script, with the styles the resource compiler adds.
constexpr DWORD AFX_RC_CHILD = WS_CHILD | WS_VISIBLE;
constexpr AFX_DLGITEM RcLText(LPCTSTR text, int id, short x, short y, short cx, short cy, DWORD style = 0, DWORD ex = 0) {
  return {u"STATIC", id, text, x, y, cx, cy, AFX_RC_CHILD | WS_GROUP | SS_LEFT | style, ex};
}
constexpr AFX_DLGITEM RcRText(LPCTSTR text, int id, short x, short y, short cx, short cy, DWORD style = 0, DWORD ex = 0) {
  return {u"STATIC", id, text, x, y, cx, cy, AFX_RC_CHILD | WS_GROUP | SS_RIGHT | style, ex};
}
constexpr AFX_DLGITEM RcCText(LPCTSTR text, int id, short x, short y, short cx, short cy, DWORD style = 0, DWORD ex = 0) {
  return {u"STATIC", id, text, x, y, cx, cy, AFX_RC_CHILD | WS_GROUP | SS_CENTER | style, ex};
}
constexpr AFX_DLGITEM RcEditText(int id, short x, short y, short cx, short cy, DWORD style = ES_LEFT | WS_BORDER | WS_TABSTOP, DWORD ex = 0) {
  return {u"EDIT", id, u"", x, y, cx, cy, AFX_RC_CHILD | style, ex};
}
constexpr AFX_DLGITEM RcPushButton(LPCTSTR text, int id, short x, short y, short cx, short cy, DWORD style = WS_TABSTOP, DWORD ex = 0) {
  return {u"BUTTON", id, text, x, y, cx, cy, AFX_RC_CHILD | BS_PUSHBUTTON | style, ex};
}
constexpr AFX_DLGITEM RcDefPushButton(LPCTSTR text, int id, short x, short y, short cx, short cy, DWORD style = WS_TABSTOP, DWORD ex = 0) {
  return {u"BUTTON", id, text, x, y, cx, cy, AFX_RC_CHILD | BS_DEFPUSHBUTTON | style, ex};
}
constexpr AFX_DLGITEM RcAutoCheckBox(LPCTSTR text, int id, short x, short y, short cx, short cy, DWORD style = WS_TABSTOP, DWORD ex = 0) {
  return {u"BUTTON", id, text, x, y, cx, cy, AFX_RC_CHILD | BS_AUTOCHECKBOX | style, ex};
}
constexpr AFX_DLGITEM RcAutoRadioButton(LPCTSTR text, int id, short x, short y, short cx, short cy, DWORD style = 0, DWORD ex = 0) {
  return {u"BUTTON", id, text, x, y, cx, cy, AFX_RC_CHILD | BS_AUTORADIOBUTTON | style, ex};
}
constexpr AFX_DLGITEM RcGroupBox(LPCTSTR text, int id, short x, short y, short cx, short cy, DWORD style = 0, DWORD ex = 0) {
  return {u"BUTTON", id, text, x, y, cx, cy, AFX_RC_CHILD | BS_GROUPBOX | style, ex};
}
constexpr AFX_DLGITEM RcComboBox(int id, short x, short y, short cx, short cy, DWORD style = CBS_SIMPLE | WS_TABSTOP, DWORD ex = 0) {
  return {u"COMBOBOX", id, u"", x, y, cx, cy, AFX_RC_CHILD | style, ex};
}
constexpr AFX_DLGITEM RcListBox(int id, short x, short y, short cx, short cy, DWORD style = LBS_NOTIFY | WS_BORDER, DWORD ex = 0) {
  return {u"LISTBOX", id, u"", x, y, cx, cy, AFX_RC_CHILD | style, ex};
}
constexpr AFX_DLGITEM RcControl(LPCTSTR text, int id, LPCTSTR className, DWORD style, short x, short y, short cx, short cy, DWORD ex = 0) {
  return {className, id, text, x, y, cx, cy, AFX_RC_CHILD | style, ex};
}

// Menus: a flat table; an MF_POPUP item opens a sub-menu holding the following items of the
// next level.
struct AFX_MENUITEM {
  int level;
  UINT flags;  // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED
  UINT id;
  LPCTSTR text;
};
void AfxRegisterMenu(UINT id, const AFX_MENUITEM* items, int count);
void AfxRegisterAccelerators(UINT id, const ACCEL* entries, int count);
// Images are Qt resource paths or files (":/icons/x.png"); XPM data may be given instead.
void AfxRegisterBitmap(UINT id, const char* path);
void AfxRegisterBitmapXpm(UINT id, const char* const* xpm);
void AfxRegisterIcon(UINT id, const char* path);
void AfxRegisterIconXpm(UINT id, const char* const* xpm);
void AfxRegisterString(UINT id, LPCTSTR text);
// The string of the string table, or null.
LPCTSTR AfxFindStringResource(UINT id);

struct AfxResourceRegistrar {
  explicit AfxResourceRegistrar(void (*fn)()) { fn(); }
};
#define AFX_RESOURCES(name)                                              \
  static void name##_register();                                         \
  static AfxResourceRegistrar name##_registrar(&name##_register);        \
  static void name##_register()

#define AFX_DIALOG_ITEMS_COUNT(items) static_cast<int>(sizeof(items) / sizeof((items)[0]))
