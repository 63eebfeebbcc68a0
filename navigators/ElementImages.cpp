/*
 * Translates object classes into icon ids and icon ids into positions in two shared 16 x 16 image
 * lists, and fills tree insert records with the result. The lists and the map from icon id to
 * position are built together when either list getter is first called. Position lookups do not
 * trigger that load, so a list getter or the loader has to run first. The state lives in globals
 * without a lock.
 */
#include "navigators/ElementImages.h"

#include <unordered_map>

#include "platform/mfc/afxcoll.h"
#include "platform/orvadb/classes.h"
#include "platform/pavlet/jqvicons.h"

// The order decides the image index, as the loader appends the icons one after another: id 100
// gets 0, id 301 gets 15 and id 362 gets 20. Inserting an id in the middle moves those behind it.
// Keep the array size equal to the number of ids, or the rest is filled with zeros that the loader
// would treat as ids.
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

// Created on first use, so it does not depend on the order in which globals are initialised.
// Freeing the lists leaves it filled; a later load overwrites the same keys.
CMap<int, int, int, int>& iconIndexMap() {
    static CMap<int, int, int, int> map;
    return map;
}

struct ClassIcon {
    DbObjectClass cls;
    int icon;
};
// Classes may share an icon, as Dtc and DtcDop do with 321. An icon named here must also be in
// kElementIconIds, or it has no position in the lists. Should a class appear twice, the later
// entry wins.
constexpr ClassIcon kClassIcons[] = {
    {eOmxClass_Request, 339},   {eOmxClass_Response, 308},   {eOmxClass_FunctClass, 316},   {eOmxClass_DiagComm, 336},   {eOmxClass_EcuVariantPattern, 337},  {eOmxClass_ComparamSpec, 507},  {eOmxClass_DiagService, 315},  {eOmxClass_SingleEcuJob, 320},
    {eOmxClass_CompuMethod, 307},  {eOmxClass_Unit, 705},  {eOmxClass_DtcDop, 321},  {eOmxClass_DiagLayerContainer, 1108}, {eOmxClass_VehicleInfoSpec, 511},  {eOmxClass_ComparamRef, 343},  {eOmxClass_VehicleInformation, 708},  {eOmxClass_VehicleConnector, 709},
    {eOmxClass_PhysicalVehicleLink, 710},  {eOmxClass_PhysicalDimension, 333},  {eOmxClass_UnitGroup, 335},  {eOmxClass_DataObjectProp, 312},  {eOmxClass_Protocol, 521},  {eOmxClass_EcuSharedData, 506},  {eOmxClass_BaseVariant, 523},  {eOmxClass_FunctionalGroup, 522},
    {eOmxClass_EcuVariant, 524},  {eOmxClass_Flash, 509},  {eOmxClass_UnitSpec, 332},  {eOmxClass_DiagDataDictionarySpec, 1110}, {eOmxClass_InfoComponent, 707},  {eOmxClass_GlobalNegResponse, 342},  {eOmxClass_PosResponse, 340},  {eOmxClass_NegResponse, 341},
    {eOmxClass_Mux, 328},  {eOmxClass_Dop, 329},  {eOmxClass_EnvDataDesc, 322},  {eOmxClass_StaticField, 324},  {eOmxClass_DynamicEndmarkerField, 326},  {eOmxClass_DynamicLengthField, 325},  {eOmxClass_EndOfPduField, 327},  {eOmxClass_Structure, 323},
    {eOmxClass_EnvData, 330},  {eOmxClass_ParentRef, 347},  {eOmxClass_Dtc, 321}, {eOmxClass_EcuMem, 603}, {eOmxClass_Session, 602}, {eOmxClass_Datablock, 601}, {eOmxClass_Flashdata, 600}, {eOmxClass_EcuMemConnector, 604},
    {eOmxClass_PhysMem, 712}, {eOmxClass_Table, 331}, {eOmxClass_TableRow, 353}, {eOmxClass_TableRowRef, 344}, {eOmxClass_DiagVariable, 338}, {eOmxClass_VariableGroup, 317}, {eOmxClass_MultipleEcuJobSpec, 320}, {eOmxClass_EcuGroup, 711},
    {eOmxClass_DynDefinedSpec, 346}, {eOmxClass_Audience, 345}, {eOmxClass_MultipleEcuJob, 1109}, {eOmxClass_Catalog, 512}, {eOmxClass_AdditionalAudience, 365}, {eOmxClass_ComplexComparam, 362}, {eOmxClass_ProtStack, 306}, {eOmxClass_ComparamSubset, 507},
    {eOmxClass_Comparam, 306}, {eOmxClass_StateChart, 364}, {eOmxClass_SubComponent, 367}, {eOmxClass_Library, 366}, {eOmxClass_EcuConfig, 513}, {eOmxClass_FunctionDictionary, 516}, {eOmxClass_SdgCaption, 301},
};

}  // namespace

// Returns 0 for a class without an entry, which callers take as "no icon". The lookup table is
// built once, on the first call.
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
        // Index -1 appends the icon and returns its new position. The second list gets the same
        // icons in the same order, so one recorded index serves both.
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

// Pointers handed out by the getters dangle after this, so no control may still use the lists. The
// null values make the next getter call load them again.
void freeElementImageLists() {
    delete g_images;
    delete g_stateImages;
    g_images = nullptr;
    g_stateImages = nullptr;
}

// The subscript adds an entry for an id it does not know, so ask only for ids from
// kElementIconIds, and only after loading.
int getIconImageIndex(int iconId) { return iconIndexMap()[iconId]; }

// A Request has icon 339, which is at position 53 when all icons before it were added. A class
// without an icon gets 0, which is the picture of id 100 and not a blank.
int getElementImageIndex(DbObjectClass classId) {
    int icon = elementIconId(classId);
    return icon ? getIconImageIndex(icon) : 0;
}

// A null object or one without a name gives an empty text, and a null object also gets image 0.
// TVI_SORT places the item alphabetically among its siblings, so the order of insertion does not
// matter.
void makeTreeInsertItem(TVINSERTSTRUCT& record, ODBObjectPtr object, LPARAM param, HTREEITEM parent) {
    record = TVINSERTSTRUCT{};
    record.hParent = parent;
    record.hInsertAfter = TVI_SORT;
    record.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM | TVIF_STATE | TVIF_SELECTEDIMAGE;
    // The text lives in a buffer of the thread: the caller inserts before it asks again.
    static thread_local MString text;
    ODBObject* named = object ? object->cast(eOmxClass_NamedObject) : nullptr;
    text = named ? named->getShortName() : MString();
    record.item.pszText = const_cast<LPTSTR>(text.c_str());
    int image = object ? getElementImageIndex(object->getClassId()) : 0;
    record.item.iImage = image;
    // Set as well as iImage, since the tree would otherwise switch to image 0 while the item is
    // selected.
    record.item.iSelectedImage = image;
    record.item.lParam = param;
}
