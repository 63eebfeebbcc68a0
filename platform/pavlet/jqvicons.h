// The library's common 16 x 16 icons, drawn by the program itself. Ids are CommonIcons
// values: 100/101 closed and open group, 102 element, 200-207 row and element states,
// 300-1419 element kinds, 908 new, 911 check, 913 description, 914 refresh, 1809 delete,
// 1815 help, 1818/1819 pin (loose, pinned). Every other id gets a picture of its own too.
#pragma once

#include "platform/win32/windef.h"

class QPixmap;

enum CommonIcons : int {
  JQV_ICON_GROUP_CLOSED = 100,
  JQV_ICON_GROUP_OPEN = 101,
  JQV_ICON_ELEMENT = 102,
  JQV_ICON_NEW = 908,
  JQV_ICON_CHECK = 911,
  JQV_ICON_DESCRIPTION = 913,
  JQV_ICON_REFRESH = 914,
  JQV_ICON_DELETE = 1809,
  JQV_ICON_HELP = 1815,
  JQV_ICON_PIN = 1818,
  JQV_ICON_PINNED = 1819,
};

// The shared icon of an id, made once for the process as LoadIcon's are: DestroyIcon leaves it,
// and a dialog or a paint that asks again makes nothing new.
HICON LoadJqvIcon(int id);
// The picture behind an icon id (cached; needs a GUI application).
QPixmap JqvIconPixmap(int id);
