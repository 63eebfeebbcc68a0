// Bitmaps of the lists: the header's sort arrows.
#include "lists/resources/resource.h"

#include "platform/mfc/afxres.h"

namespace {
// Points down: the column sorts descending.
const char* const sortDescendingXpm[] = {
    "9 5 2 1", "  c None", "# c #404040",
    "#########",
    " ####### ",
    "  #####  ",
    "   ###   ",
    "    #    ",
};
const char* const sortAscendingXpm[] = {
    "9 5 2 1", "  c None", "# c #404040",
    "    #    ",
    "   ###   ",
    "  #####  ",
    " ####### ",
    "#########",
};
}  // namespace

void linkListResources() {}

AFX_RESOURCES(list_resources) {
    AfxRegisterBitmapXpm(IDB_LIST_SORT_DESCENDING, sortDescendingXpm);
    AfxRegisterBitmapXpm(IDB_LIST_SORT_ASCENDING, sortAscendingXpm);
}
