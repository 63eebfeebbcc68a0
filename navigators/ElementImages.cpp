#include "navigators/ElementImages.h"

#include <unordered_map>

#include "platform/mfc/afxcoll.h"
#include "platform/pavlet/jqvicons.h"

const int kElementIconIds[136] = {
    100, 101, 102, 103, 104, 105, 200, 201, 202, 203, 204, 205, 206, 207, 300, 301, 302, 303, 304, 306,
    362, 307, 308, 309, 310, 311, 312, 313, 315, 316, 317, 318, 319, 320, 321, 322, 323, 324, 325, 326,
    327, 328, 329, 330, 331, 332, 333, 334, 335, 336, 337, 367, 338, 339, 340, 341, 342, 364, 365, 366,
    343, 344, 345, 346, 347, 353, 368, 369, 500, 501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511,
    512, 513, 516, 514, 515, 517, 518, 519, 520, 523, 524, 525, 521, 522, 600, 601, 602, 603, 604, 605,
    700, 701, 702, 703, 704, 705, 706, 707, 708, 709, 710, 711, 712, 1108, 1109, 1110, 1400, 1401, 1402, 1403,
    1404, 1405, 1406, 1407, 1408, 1409, 1410, 1411, 1412, 1413, 1414, 1415, 1416, 1417, 1418, 1419};

namespace {

CImageList* g_images = nullptr;
CImageList* g_stateImages = nullptr;

CMap<int, int, int, int>& iconIndexMap() {
    static CMap<int, int, int, int> map;
    return map;
}

struct ClassIcon {
    DbObjectClass cls;
    int icon;
};
constexpr ClassIcon kClassIcons[] = {
    {6, 339},   {7, 308},   {8, 316},   {9, 336},   {10, 337},  {12, 507},  {14, 315},  {15, 320},
    {17, 307},  {18, 705},  {21, 321},  {23, 1108}, {34, 511},  {35, 343},  {36, 708},  {37, 709},
    {39, 710},  {41, 333},  {42, 335},  {44, 312},  {45, 521},  {46, 506},  {47, 523},  {48, 522},
    {49, 524},  {50, 509},  {51, 332},  {52, 1110}, {53, 707},  {55, 342},  {56, 340},  {57, 341},
    {59, 328},  {60, 329},  {61, 322},  {62, 324},  {63, 326},  {64, 325},  {66, 327},  {67, 323},
    {85, 330},  {93, 347},  {100, 321}, {109, 603}, {111, 602}, {112, 601}, {113, 600}, {124, 604},
    {127, 712}, {160, 331}, {161, 353}, {162, 344}, {164, 338}, {165, 317}, {167, 320}, {173, 711},
    {175, 346}, {177, 345}, {187, 1109}, {196, 512}, {322, 365}, {325, 362}, {328, 306}, {331, 507},
    {332, 306}, {333, 364}, {334, 367}, {335, 366}, {362, 513}, {380, 516}, {389, 301},
};

}  // namespace

int elementIconId(DbObjectClass classId) {
    static const std::unordered_map<int, int> table = [] {
        std::unordered_map<int, int> m;
        for (const ClassIcon& c : kClassIcons) m[c.cls] = c.icon;
        return m;
    }();
    auto it = table.find(classId);
    return it == table.end() ? 0 : it->second;
}

void loadElementImageLists() {
    g_images = new CImageList;
    g_stateImages = new CImageList;
    g_images->Create(16, 16, ILC_COLOR4 | ILC_MASK, 0, 4);
    g_stateImages->Create(16, 16, ILC_COLOR4 | ILC_MASK, 0, 4);
    // The icons are the shared ones; the lists keep copies of their pictures.
    for (int id : kElementIconIds) {
        HICON icon = LoadJqvIcon(id);
        int index = ImageList_ReplaceIcon(g_images->GetSafeHandle(), -1, icon);
        ImageList_ReplaceIcon(g_stateImages->GetSafeHandle(), -1, icon);
        iconIndexMap()[id] = index;
    }
}

CImageList* getElementImageList() {
    if (!g_images) loadElementImageLists();
    return g_images;
}

CImageList* getElementStateImageList() {
    if (!g_stateImages) loadElementImageLists();
    return g_stateImages;
}

void freeElementImageLists() {
    delete g_images;
    delete g_stateImages;
    g_images = nullptr;
    g_stateImages = nullptr;
}

int getIconImageIndex(int iconId) { return iconIndexMap()[iconId]; }

int getElementImageIndex(DbObjectClass classId) {
    int icon = elementIconId(classId);
    return icon ? getIconImageIndex(icon) : 0;
}

void makeTreeInsertItem(TVINSERTSTRUCT& record, ODBObjectPtr object, LPARAM param, HTREEITEM parent) {
    record = TVINSERTSTRUCT{};
    record.hParent = parent;
    record.hInsertAfter = TVI_SORT;
    record.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM | TVIF_STATE | TVIF_SELECTEDIMAGE;
    // The text lives in a buffer of the thread: the caller inserts before it asks again.
    static thread_local MString text;
    ODBObject* named = object ? object->cast(3) : nullptr;
    text = named ? named->getShortName() : MString();
    record.item.pszText = const_cast<LPTSTR>(text.c_str());
    int image = object ? getElementImageIndex(object->getClassId()) : 0;
    record.item.iImage = image;
    record.item.iSelectedImage = image;
    record.item.lParam = param;
}
