/*
 * Keeps a tree view in step with the location open in the database, such as a layer or a flash
 * container. Each node owns a CItemInfo record; objectToItem leads from an element back to its
 * item and categoryItems from a category kind to its folder, so code that adds or drops a node
 * must keep them in agreement. Database notifications relabel, insert or remove a single node
 * where that is enough and refill the tree where it is not. Open folders and the selection are
 * saved by location name before a refill, and passed on to the next frame at a view switch.
 */
#include "navigators/ItemTree.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "appconfig/profilenames.h"
#include "hub/DbManager.h"
#include "navigators/ElementImages.h"
#include "hub/ItemInfo.h"
#include "navigators/LocationTree.h"
#include "navigators/NodeKinds.h"
#include "navigators/resources/resource.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxprompt.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/param_lookup.h"
#include "platform/pavlet/redrawstopper.h"

IMPLEMENT_DYNCREATE(CItemTree, CTreeView)

BEGIN_MESSAGE_MAP(CItemTree, CTreeView)
    ON_NOTIFY_REFLECT(TVN_SELCHANGING, OnSelchanging)
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelchanged)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDED, OnItemExpanded)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblclk)
    ON_NOTIFY_REFLECT(NM_SETFOCUS, OnSetFocusNotify)
    ON_WM_KEYDOWN()
    ON_WM_DESTROY()
    ON_WM_HELPINFO()
    ON_WM_ERASEBKGND()
    ON_COMMAND(ID_NAV_EDIT_WITH_WIZARD, OnEditWithWizard)
    ON_UPDATE_COMMAND_UI(ID_NAV_EDIT_WITH_WIZARD, OnUpdateEditWithWizard)
    ON_UPDATE_COMMAND_UI(ID_NAV_DELETE_DATA, OnUpdateDeleteData)
END_MESSAGE_MAP()

namespace {

// Describes one category folder: its caption, the folder it hangs below, the class of the elements
// it takes and the folders made together with it.
struct CategoryRow {
    int kind;
    const char16_t* caption;
    int parent;              // 0: root; the UNIT-SPEC's dictionary counts only when present
    DbObjectClass childClass;
    bool isNew;
    // Above 0 it is an icon id; below 0 it is a negated class id, whose icon is used.
    int iconOverride;        // 0: the child class's icon
    // Kinds made directly after this one. They need not be its children: Requests follows
    // DiagComms but has parent 0, so it stands at the root.
    std::vector<int> followers;
};

// Built once, at the first call. insertCategoryNode follows the follower lists by recursion, so
// they must stay free of cycles, and a follower without a row of its own is silently left out. A
// parent folder has to be made before the rows that name it, or these end up at the root.
const std::vector<CategoryRow>& categoryTable() {
    static const std::vector<CategoryRow> rows = {
        {navkind::EcuMems, u"ECU Mems", 0, eOmxClass_EcuMem, true, 0, {}},
        {navkind::EcuMemConnectors, u"ECU Mem Connectors", 0, eOmxClass_EcuMemConnector, true, 0, {}},
        {navkind::ProtStacks, u"ProtStacks", 0, eOmxClass_ProtStack, true, 0, {}},
        {navkind::Comparams, u"CommunicationParameters", 0, eOmxClass_Comparam, true, 0, {}},
        {navkind::ComplexComparams, u"Complex CommunicationParameters", 0, eOmxClass_ComplexComparam, true, 0, {}},
        {navkind::DataObjectProps, u"Data Object Properties", 0, eOmxClass_DataObjectProp, true, 0, {}},
        {navkind::UnitSpec, u"Unit specification", navkind::DataDictionarySpec, eOmxClass_UnitSpec, false, 100, {navkind::UnitGroups, navkind::Units, navkind::PhysicalDimensions}},
        {navkind::Units, u"Units", navkind::UnitSpec, eOmxClass_Unit, true, 0, {}},
        {navkind::UnitGroups, u"Unit groups", navkind::UnitSpec, eOmxClass_UnitGroup, true, 0, {}},
        {navkind::PhysicalDimensions, u"Physical dimensions", navkind::UnitSpec, eOmxClass_PhysicalDimension, true, 0, {}},
        {navkind::InfoComponents, u"Information Components", 0, eOmxClass_InfoComponent, true, 0, {}},
        {navkind::VehicleInformations, u"Vehicle Informations", 0, eOmxClass_VehicleInformation, true, 0, {}},
        {navkind::FunctClasses, u"Functional classes", 0, eOmxClass_FunctClass, true, 0, {}},
        {navkind::Ablocks, u"ABlocks", 0, eOmxClass_Ablock, true, 0, {}},
        {navkind::DataDictionarySpec, u"Data dictionary specification", 0, eOmxClass_DiagDataDictionarySpec, false, 0, {navkind::Dtcs, navkind::EnvDataDescs, navkind::DictionaryDataObjectProps, navkind::Structures,
          navkind::StaticFields, navkind::DynamicLengthFields, navkind::DynamicEndmarkerFields, navkind::EndOfPduFields,
          navkind::Muxes, navkind::EnvDatas, navkind::Tables, navkind::UnitSpec}},
        {navkind::Dtcs, u"Diagnostic trouble codes", navkind::DataDictionarySpec, eOmxClass_DtcDop, true, -100, {}},
        {navkind::EnvDataDescs, u"Environment data descriptions", navkind::DataDictionarySpec, eOmxClass_EnvDataDesc, true, 0, {}},
        {navkind::DictionaryDataObjectProps, u"Data object properties", navkind::DataDictionarySpec, eOmxClass_DataObjectProp, true, 0, {}},
        {navkind::Structures, u"Structures", navkind::DataDictionarySpec, eOmxClass_Structure, true, 0, {}},
        {navkind::StaticFields, u"Static fields", navkind::DataDictionarySpec, eOmxClass_StaticField, true, 0, {}},
        {navkind::DynamicLengthFields, u"Dynamic length fields", navkind::DataDictionarySpec, eOmxClass_DynamicLengthField, true, 0, {}},
        {navkind::DynamicEndmarkerFields, u"Dynamic end marker fields", navkind::DataDictionarySpec, eOmxClass_DynamicEndmarkerField, true, 0, {}},
        {navkind::EndOfPduFields, u"End of PDU fields", navkind::DataDictionarySpec, eOmxClass_EndOfPduField, true, 0, {}},
        {navkind::Muxes, u"Multiplexer", navkind::DataDictionarySpec, eOmxClass_Mux, true, 0, {}},
        {navkind::EnvDatas, u"Environment data", navkind::DataDictionarySpec, eOmxClass_EnvData, true, 0, {}},
        {navkind::Tables, u"Tables", navkind::DataDictionarySpec, eOmxClass_Table, true, 0, {}},
        {navkind::DiagComms, u"Diagnostic communications", 0, eOmxClass_DiagComm, false, 0, {navkind::DiagServices, navkind::SingleEcuJobs, navkind::Requests, navkind::PosResponses,
          navkind::NegResponses, navkind::GlobalNegResponses, navkind::AdditionalAudiences, navkind::StateCharts,
          navkind::Libraries}},
        {navkind::DiagServices, u"Diagnostic services", navkind::DiagComms, eOmxClass_DiagService, true, 0, {}},
        {navkind::SingleEcuJobs, u"Single ECU jobs", navkind::DiagComms, eOmxClass_SingleEcuJob, true, 0, {}},
        {navkind::Requests, u"Requests", 0, eOmxClass_Request, true, 0, {}},
        {navkind::PosResponses, u"Positive responses", 0, eOmxClass_PosResponse, true, 0, {}},
        {navkind::NegResponses, u"Negative responses", 0, eOmxClass_NegResponse, true, 0, {}},
        {navkind::GlobalNegResponses, u"Global negative responses", 0, eOmxClass_GlobalNegResponse, true, 0, {}},
        {navkind::StateCharts, u"State Charts", 0, eOmxClass_StateChart, true, 0, {}},
        {navkind::Libraries, u"Libraries", 0, eOmxClass_Library, true, 0, {}},
        {navkind::AdditionalAudiences, u"Additional Audiences", 0, eOmxClass_AdditionalAudience, true, 0, {}},
        {navkind::ImportRefs, u"Import-Refs", navkind::ParentRefs, eOmxClass_EcuSharedData, true, 334, {}},
        {navkind::DiagVariables, u"Diagnostic variables", 0, eOmxClass_DiagVariable, true, 0, {}},
        {navkind::VariableGroups, u"Variable groups", 0, eOmxClass_VariableGroup, true, 0, {}},
        {navkind::ComparamRefs, u"Communication parameter references", 0, eOmxClass_ComparamRef, true, 0, {}},
        {navkind::ParentRefs, u"Parent-Refs", 0, eOmxClass_ParentRef, true, 0, {}},
        {navkind::BaseVariantPatterns, u"ECU Base Variant patterns", 0, eOmxClass_EcuVariantPattern, false, 0, {}},
        {navkind::EcuVariantPatterns, u"ECU Variant patterns", 0, eOmxClass_EcuVariantPattern, false, 0, {}},
        {navkind::SubComponents, u"SubComponent", 0, eOmxClass_SubComponent, true, 0, {}},
        {navkind::DynDefinedSpec, u"Dynamically defined spec", 0, eOmxClass_DynDefinedSpec, false, 0, {}},
        {navkind::ConfigDatas, u"ConfigDatas", 0, eOmxClass_ConfigData, true, 0, {}},
        {navkind::ConfigDataDictionarySpec, u"Config data dictionary specification", 0, eOmxClass_Table, false, 0, {}},
        {navkind::FunctionNodes, u"FunctionNodes", 0, eOmxClass_BaseFunctionNode, true, 0, {}},
        {navkind::MultipleEcuJobs, u"Multiple ECU Jobs", 0, eOmxClass_MultipleEcuJob, true, 0, {}},
    };
    return rows;
}

// Null for a kind without a row, which makes insertCategoryNode do nothing.
const CategoryRow* categoryRow(int kind) {
    for (const CategoryRow& r : categoryTable())
        if (r.kind == kind) return &r;
    return nullptr;
}

// Gives an icon id, which getIconImageIndex still has to turn into an image index. The cases are
// compared with the id navClassOf returns, not with the raw class id. A class without a case gets
// 102, the same icon an unknown layer state has.
int dataNavigatorClassIcon(DbObjectClass cls) {
    switch (cls) {
    case eOmxClass_Request: return 339;   case eOmxClass_Response: return 308;   case eOmxClass_FunctClass: return 316;   case eOmxClass_DiagComm: return 336;
    case eOmxClass_EcuVariantPattern: return 337;  case eOmxClass_DiagService: return 315;  case eOmxClass_SingleEcuJob: case eOmxClass_MultipleEcuJob: return 320;
    case eOmxClass_CompuMethod: return 307;  case eOmxClass_Unit: return 705;  case eOmxClass_DiagLayerContainer: return 1108; case eOmxClass_VehicleInfoSpec: return 511;
    case eOmxClass_ComparamRef: return 343;  case eOmxClass_VehicleInformation: return 708;  case eOmxClass_VehicleConnector: return 709;  case eOmxClass_PhysicalVehicleLink: return 710;
    case eOmxClass_LogicalLink: return 700;  case eOmxClass_PhysicalDimension: return 333;  case eOmxClass_UnitGroup: return 335;  case eOmxClass_DataObjectProp: return 312;
    case eOmxClass_Flash: return 509;  case eOmxClass_UnitSpec: return 332;  case eOmxClass_DiagDataDictionarySpec: case eOmxClass_ConfigDataDictionarySpec: return 1110;
    case eOmxClass_InfoComponent: return 707;  case eOmxClass_GlobalNegResponse: return 342;  case eOmxClass_PosResponse: return 340;  case eOmxClass_NegResponse: return 341;
    case eOmxClass_Mux: return 328;  case eOmxClass_EnvDataDesc: return 322;  case eOmxClass_StaticField: return 324;  case eOmxClass_DynamicEndmarkerField: return 326;
    case eOmxClass_DynamicLengthField: return 325;  case eOmxClass_EndOfPduField: return 327;  case eOmxClass_Structure: return 323;  case eOmxClass_EnvData: return 330;
    case eOmxClass_ParentRef: return 347;  case eOmxClass_Dtc: return 321; case eOmxClass_EcuMem: return 603; case eOmxClass_Session: return 602;
    case eOmxClass_Datablock: return 601; case eOmxClass_Flashdata: return 600; case eOmxClass_EcuMemConnector: return 604; case eOmxClass_PhysMem: return 712;
    case eOmxClass_Table: return 331; case eOmxClass_TableRowRef: return 344; case eOmxClass_DiagVariable: return 338; case eOmxClass_VariableGroup: return 317;
    case eOmxClass_MultipleEcuJobSpec: return 1109; case eOmxClass_EcuGroup: return 711; case eOmxClass_DynDefinedSpec: return 346; case eOmxClass_Audience: return 345;
    case eOmxClass_Ablock: return 520; case eOmxClass_AdditionalAudience: return 365; case eOmxClass_ComplexComparam: return 362; case eOmxClass_ProtStack: case eOmxClass_Comparam: return 306;
    case eOmxClass_StateChart: return 364; case eOmxClass_SubComponent: return 367; case eOmxClass_Library: return 366; case eOmxClass_ConfigData: return 514;
    case eOmxClass_ConfigRecord: return 515; case eOmxClass_BaseFunctionNode: return 517; case eOmxClass_FunctionOutParam: return 518; case eOmxClass_FunctionInParam: return 519;
    default: return 102;
    }
}

int stateIcon(int state) { return navStateIcon(state); }
CString shortNameOf(ODBObject* o) { return navShortName(o); }
CString ownerSuffix(ODBObject* element) { return navOwnerSuffix(element); }

// The id takes at least two hex digits: 5 with the name Read gives "[05] Read", 0x22F1 gives
// "[22F1] Read".
CString hexPrefixed(uint32_t id, const CString& name) {
    CString s;
    s.Format(u"[%02X] %s", id, static_cast<LPCTSTR>(name));
    return s;
}

}  // namespace

// States outside 1 to 6 get 102. updateItem writes out the icons of states 3 to 6 itself, with the
// same ids, so a change here has to be made there too.
int navStateIcon(int state) {
    switch (state) {
    case 1: return 201; case 2: return 204; case 3: return 206; case 4: return 205;
    case 5: return 202; case 6: return 203; default: return 102;
    }
}

// Empty for null and for an element that is not a named object, so callers can take emptiness as
// having no name.
CString navShortName(ODBObject* o) {
    ODBObject* named = o ? o->cast(eOmxClass_NamedObject) : nullptr;
    return named ? CString(named->getShortName()) : CString();
}

// For an element of a layer named Base this gives "  [Base]", with the two leading spaces. It is
// empty for an element outside a layer and for the layer itself.
CString navOwnerSuffix(ODBObject* element) {
    ODBObject* layer = orvadb::owningLayer(element);
    if (!layer || layer == element) return CString();
    return CString(u"  [") + navShortName(layer) + CString(u"]");
}

// Gives the class id that the switches and tables of this code compare with. A class 412 derived
// from 405, itself derived from 37, is reported as 37. Null gives 0, and an object without class
// metadata its own id.
DbObjectClass navClassOf(const ODBObject* object) {
    if (!object) return 0;
    const orvadb::ClassMeta* meta = object->getClassMeta();
    // Ids from 400 on are the kinds and common bases of the model, never named by the program.
    while (meta && meta->id >= 400 && meta->base) meta = meta->base;
    return meta ? meta->id : object->getClassId();
}

// Collects direct children alone, list by list and in index order within a list. Derived classes
// count as well, because isA is asked. The pointers returned hold no reference, so they are good
// only while the children exist.
std::vector<ODBObject*> childrenOfClass(ODBObject* owner, DbObjectClass cls) {
    std::vector<ODBObject*> out;
    if (!owner) return out;
    for (uint32_t l = 0; l < owner->getListCount(); ++l)
        for (uint32_t i = 0; i < owner->getChildCount(l); ++i)
            if (ODBObject* c = owner->getChild(l, i); c && c->isA(cls)) out.push_back(c);
    return out;
}

// The first in the order of childrenOfClass, or null when there is none.
ODBObject* childOfClass(ODBObject* owner, DbObjectClass cls) {
    std::vector<ODBObject*> v = childrenOfClass(owner, cls);
    return v.empty() ? nullptr : v.front();
}

CItemTree::CItemTree() = default;

// The map holds its arrays as untyped pointers and does not own them: each is cast back and
// deleted here, since RemoveAll alone would drop the pointers and leak the arrays.
CItemTree::~CItemTree() {
    for (POSITION pos = expandedByLocation.GetStartPosition(); pos;) {
        CString key;
        void* value = nullptr;
        expandedByLocation.GetNextAssoc(pos, key, value);
        delete static_cast<CStringArray*>(value);
    }
    expandedByLocation.RemoveAll();
    destroyView();
}

// Returns a reference, because insertCategoryNode stores the new handle through it. kind becomes
// an index, so it has to be a category kind from kFirstCategory on; an element's kind must not get
// here. As the two DOP kinds share a slot, whichever folder was made last is found under both.
HTREEITEM& CItemTree::category(int kind) {
    if (kind == navkind::DictionaryDataObjectProps) kind = navkind::DataObjectProps;   // the two DOP categories share one handle
    return categoryItems[kind - kFirstCategory];
}

int CItemTree::stateImageIndex(int state) { return getIconImageIndex(stateIcon(state)); }
int CItemTree::classImageIndex(DbObjectClass cls) { return getIconImageIndex(dataNavigatorClassIcon(cls)); }

// Null for no item, for the root pseudo-item and for a tree without a window, so callers can pass
// on the result of a failed search untested. It is also null once the item data has been set to 0,
// which the deleting methods rely on.
CItemInfo* CItemTree::getItemInfo(HTREEITEM item) const {
    if (!item || item == TVI_ROOT || !GetSafeHwnd()) return nullptr;
    return reinterpret_cast<CItemInfo*>(GetTreeCtrl().GetItemData(item));
}

HTREEITEM CItemTree::getParentItem(HTREEITEM item) const { return GetTreeCtrl().GetParentItem(item); }

HTREEITEM CItemTree::getCaretItem() const { return GetSafeHwnd() ? GetTreeCtrl().GetSelectedItem() : nullptr; }

CItemInfo* CItemTree::getSelectedRecord() const {
    return GetSafeHwnd() ? getItemInfo(GetTreeCtrl().GetSelectedItem()) : nullptr;
}

// Opens two levels, the selected item and its first child; the other children keep their state.
void CItemTree::expandSelectedAndFirstChild() {
    if (!GetSafeHwnd()) return;
    CTreeCtrl& tree = GetTreeCtrl();
    const HTREEITEM selected = tree.GetSelectedItem();
    if (!selected) return;
    tree.Expand(selected, TVE_EXPAND);
    if (const HTREEITEM child = tree.GetChildItem(selected)) tree.Expand(child, TVE_EXPAND);
}

void CItemTree::focusAndSelect(HTREEITEM item) {
    SetFocus();
    GetTreeCtrl().Select(item, TVGN_CARET);
}

void CItemTree::selectAsCaret(HTREEITEM item) { GetTreeCtrl().Select(item, TVGN_CARET); }

// Uses find, because operator[] would enter a null item for each element asked about, and
// saveTreeState takes an empty map as the sign of a tree not filled yet.
HTREEITEM CItemTree::itemOfObject(ODBObject* element) const {
    auto it = objectToItem.find(element);
    return it == objectToItem.end() ? nullptr : it->second;
}

bool CItemTree::initTreeStyleAndImages() {
    // Remembers the nearest child frame around the tree; without one parentFrame keeps its value.
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* frame = dynamic_cast<CChildFrame*>(w)) {
            parentFrame = frame;
            break;
        }
    ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
    // Both lists are shared by the trees of the process and are only lent to the control, so this
    // view must not delete them.
    GetTreeCtrl().SetImageList(getElementImageList(), TVSIL_NORMAL);
    GetTreeCtrl().SetImageList(getElementStateImageList(), TVSIL_STATE);
    // A frame made in place of one of the same document (a view switch) shows what that one did.
    takeTreeStateOfLastFrame();
    return true;
}

// Makes the bare item and stores the record in its lParam, from where getItemInfo reads it. The
// element is not entered in objectToItem here, which is left to the caller. stateMask names the
// selected state while state stays 0, so the new item starts unselected.
HTREEITEM CItemTree::insertItem(CItemInfo* node, HTREEITEM parent, HTREEITEM after, const CString& text, int image) {
    TVINSERTSTRUCT tvis{};
    tvis.hParent = parent;
    tvis.hInsertAfter = after;
    tvis.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM | TVIF_STATE | TVIF_SELECTEDIMAGE;
    tvis.item.stateMask = TVIS_SELECTED;
    // The structure wants a writable pointer, but an insertion only reads the text and the control
    // keeps a copy.
    tvis.item.pszText = const_cast<LPTSTR>(static_cast<LPCTSTR>(text));
    tvis.item.iImage = image;
    tvis.item.iSelectedImage = image;
    tvis.item.lParam = reinterpret_cast<LPARAM>(node);
    return GetTreeCtrl().InsertItem(&tvis);
}

// Makes a folder together with its record. From here on the record belongs to the tree, and
// deleteChildItems or removeNode deletes it along with the item. An image of -1 asks for the icon
// of childClass.
HTREEITEM CItemTree::insertCategoryItem(int kind, HTREEITEM parent, HTREEITEM after, bool isNew, bool notDeletable,
                                        uint32_t extraFlags, LPCTSTR caption, DbObjectClass childClass, int image) {
    auto* info = new CItemInfo(kind);
    if (isNew) info->flags |= CItemInfo::kNew;
    if (notDeletable) info->flags |= CItemInfo::kNotDeletable;
    info->flags |= extraFlags;
    info->childClassId = childClass;
    info->text = caption;
    if (image == -1) image = classImageIndex(childClass);
    return insertItem(info, parent, after, info->text, image);
}

// Makes the folder of a kind and then those that follow it. One call for DataDictionarySpec makes
// that folder, its twelve followers and, through UnitSpec as the last of them, three more: sixteen
// folders in all.
HTREEITEM CItemTree::insertCategoryNode(int kind) {
    const CategoryRow* row = categoryRow(kind);
    if (!row) return nullptr;
    HTREEITEM parent = TVI_ROOT, after = TVI_LAST;
    // A row with this parent is not put inside the Parent-Refs folder but beside it: parent stays
    // the root and the new folder comes directly after that one. ImportRefs is the row this
    // serves.
    if (row->parent == navkind::ParentRefs) {
        if (category(navkind::ParentRefs)) after = category(navkind::ParentRefs);
    } else if (row->parent == navkind::DataDictionarySpec && kind == navkind::UnitSpec) {
        // Where no data dictionary folder has been made, the unit specification stays at the root,
        // as the last item.
        if (category(navkind::DataDictionarySpec)) parent = category(navkind::DataDictionarySpec);
    } else if (row->parent) {
        parent = category(row->parent) ? category(row->parent) : TVI_ROOT;
    }
    // Three cases: ImportRefs has 334 and gets that icon, Dtcs has -100 and gets the icon of class
    // 100, Units has 0 and gets the icon of its child class, 705.
    int image = row->iconOverride > 0 ? getIconImageIndex(row->iconOverride)
              : row->iconOverride < 0 ? classImageIndex(static_cast<DbObjectClass>(-row->iconOverride))
                                      : classImageIndex(row->childClass);
    // The unit specification differs from the other categories twice: it carries kFolder, and it
    // is inserted without the kNotDeletable flag.
    uint32_t extra = CItemInfo::kCategory | (kind == navkind::UnitSpec ? CItemInfo::kFolder : 0);
    HTREEITEM item = insertCategoryItem(kind, parent, after, row->isNew, kind != navkind::UnitSpec, extra, row->caption,
                                        row->childClass, image);
    // Stored before the followers are made, because they look up their parent folder through this
    // handle; the other way round they would land at the root.
    category(kind) = item;
    for (int f : row->followers) insertCategoryNode(f);
    return item;
}

// These two folders can occur below many parents, so their handles do not go into categoryItems,
// which has one slot for a kind. folderBelow finds them again by the class in their record.
void CItemTree::insertFunctionParamFolders(HTREEITEM parent, ODBObject*) {
    const uint32_t flags = CItemInfo::kCategory;
    insertCategoryItem(navkind::FunctionOutParams, parent, TVI_LAST, true, true, flags, u"FunctionOutParams", eOmxClass_FunctionOutParam, -1);
    insertCategoryItem(navkind::FunctionInParams, parent, TVI_LAST, true, true, flags, u"FunctionInParams", eOmxClass_FunctionInParam, -1);
}

// Builds the caption by class; the name of an owning layer is added by updateItem, not here. The
// placeholder set first remains where a branch assigns nothing, as for null, for a parent
// reference without a target and for an unnamed element of the classes without a branch of their
// own.
void CItemTree::formatNodeText(CString& text, ODBObject* element) {
    text = u"<Unnamed Object>";
    if (!element) return;
    const CString name = shortNameOf(element);
    const DbObjectClass cls = navClassOf(element);
    if (cls == eOmxClass_Request || cls == eOmxClass_GlobalNegResponse || cls == eOmxClass_PosResponse || cls == eOmxClass_NegResponse) {
        uint32_t id = 0;
        // A message without an identifier shows its name alone, with no brackets.
        text = orvadb::getMessageIdentifier(element, id) ? hexPrefixed(id, name) : name;
    } else if (cls == eOmxClass_DiagService) {
        ODBObjectPtr request = static_cast<OmxDiagService*>(element)->getRequestRefTarget();
        uint32_t id = 0;
        // A service with a request has brackets even when that request has no identifier: the id
        // is put back to 0 and the caption starts with "[00]". Only a service without a request
        // shows its bare name.
        if (request && !orvadb::getMessageIdentifier(request.get(), id)) id = 0;
        text = request ? hexPrefixed(id, name) : name;
    } else if (cls == eOmxClass_ComparamRef) {
        // The caption is made from the target, not from the reference. A comparam T1 of the subset
        // CP with the value 500 and the unit ms reads "T1 [500 ms] [CP]"; without a unit it is "T1
        // [500] [CP]", and without a data object property "T1 [CP]".
        ODBObjectPtr target = static_cast<OmxComparamRef*>(element)->getTargetTarget();
        if (!target) {
            text = name.IsEmpty() ? CString(u"<Unnamed Object>") : name;
            return;
        }
        const CString targetName = shortNameOf(target.get());
        const CString subset = shortNameOf(target->getParent());
        if (target->isA(eOmxClass_Comparam)) {
            ODBObjectPtr dop = static_cast<OmxComparam*>(target.get())->getDataObjectPropRefTarget();
            if (!dop) {
                text.Format(u"%s [%s]", static_cast<LPCTSTR>(targetName), static_cast<LPCTSTR>(subset));
                return;
            }
            CString value;
            // The value is the reference's own child, not the default of the comparam. When there
            // is none the brackets stay empty, as in "T1 [] [CP]".
            if (ODBObject* v = childOfClass(element, eOmxClass_SimpleValue)) value = CString(static_cast<OmxSimpleValue*>(v)->getContent());
            // The isA test has to come before the cast, since the reference may lead to a property
            // of another class, which then counts as having no unit.
            ODBObjectPtr unit = dop->isA(eOmxClass_DataObjectProp) ? static_cast<OmxDataObjectProp*>(dop.get())->getUnitRefTarget() : ODBObjectPtr();
            if (unit)
                text.Format(u"%s [%s %s] [%s]", static_cast<LPCTSTR>(targetName), static_cast<LPCTSTR>(value),
                            static_cast<LPCTSTR>(CString(static_cast<OmxUnit*>(unit.get())->getDisplayName())),
                            static_cast<LPCTSTR>(subset));
            else
                text.Format(u"%s [%s] [%s]", static_cast<LPCTSTR>(targetName), static_cast<LPCTSTR>(value),
                            static_cast<LPCTSTR>(subset));
        } else {
            text.Format(u"%s [%s]", static_cast<LPCTSTR>(targetName), static_cast<LPCTSTR>(subset));
        }
    } else if (cls == eOmxClass_ParentRef) {
        ODBObjectPtr target = static_cast<OmxParentRef*>(element)->getTargetTarget();
        if (target) text = shortNameOf(target.get());
    } else if (cls == eOmxClass_Comparam) {
        // In its own subset a comparam shows its physical default value, as "T1 [500 ms]", with no
        // subset name behind it because its folder already tells that.
        auto* comparam = static_cast<OmxComparam*>(element);
        const CString value(comparam->getPhysicalDefaultValue());
        ODBObjectPtr dop = comparam->getDataObjectPropRefTarget();
        ODBObjectPtr unit = dop && dop->isA(eOmxClass_DataObjectProp) ? static_cast<OmxDataObjectProp*>(dop.get())->getUnitRefTarget() : ODBObjectPtr();
        if (unit)
            text.Format(u"%s [%s %s]", static_cast<LPCTSTR>(name), static_cast<LPCTSTR>(value),
                        static_cast<LPCTSTR>(CString(static_cast<OmxUnit*>(unit.get())->getDisplayName())));
        else
            text.Format(u"%s [%s]", static_cast<LPCTSTR>(name), static_cast<LPCTSTR>(value));
    } else if (!name.IsEmpty()) {
        text = name;
    }
}

// Works out caption and icon afresh from the element and writes both into the item, so it can be
// called after a change of whatever kind. Items without an element, such as category folders, are
// left as they are.
void CItemTree::updateItem(HTREEITEM item) {
    CItemInfo* info = getItemInfo(item);
    if (!info || !info->object) return;
    ODBObject* element = info->object;
    CString text;
    formatNodeText(text, element);
    int icon = 0;
    if (element->isA(eOmxClass_LayerElement)) {
        DbManager* manager = getDbManager();
        OmxDiagLayerPtr layer = manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr();
        const int state = orvadb::getLayerState(element, layer.get());
        // Kept in the record because onObjectDeleted needs it later, when the element is out of
        // the database tree and its state can no longer be worked out.
        info->state = static_cast<uint32_t>(state);
        // State 1 goes without the name of the owning layer; the others get it where there is one.
        if (state != 1) text += ownerSuffix(element);
        switch (state) {
        case 5: icon = 202; break;
        case 6: icon = 203; break;
        case 4: icon = 205; break;
        case 3: icon = 206; break;
        // The remaining states use the state icon, but an element without a parent, such as a
        // layer at the top, shows the icon of its class.
        default: icon = element->getParent() ? stateIcon(state) : dataNavigatorClassIcon(navClassOf(element));
        }
    } else {
        ODBObject* parent = element->getParent();
        // Elements directly below one of these classes have no layer state and get 201, the icon
        // of state 1. Below other parents the element shows the icon of its own class.
        static const DbObjectClass plain[] = {eOmxClass_ComparamSpec, eOmxClass_VehicleInfoSpec, eOmxClass_VehicleInformation, eOmxClass_VehicleConnector, eOmxClass_PhysicalVehicleLink, eOmxClass_LogicalLink, eOmxClass_Flash, eOmxClass_InfoComponent, eOmxClass_EcuMem, eOmxClass_Mem, eOmxClass_MultipleEcuJobSpec, eOmxClass_EcuGroup, eOmxClass_Catalog, eOmxClass_ComparamSubset, eOmxClass_EcuConfig, eOmxClass_ConfigData};
        bool inPlain = false;
        for (DbObjectClass c : plain)
            if (parent && navClassOf(parent) == c) inPlain = true;
        icon = inPlain ? 201 : dataNavigatorClassIcon(navClassOf(element));
    }
    const int image = getIconImageIndex(icon);
    GetTreeCtrl().SetItem(item, TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, image, 0, 0, 0);
}

// Finds a folder by the class in its record among the direct children of the owner's item. Null
// when the owner has no item or no folder fits, so a search for a nested folder can start from a
// failed one.
HTREEITEM CItemTree::folderBelow(ODBObject* owner, DbObjectClass cls, int skipFolders) {
    HTREEITEM ownerItem = itemOfObject(owner);
    if (!ownerItem) return nullptr;
    CTreeCtrl& tree = GetTreeCtrl();
    int seen = 0;
    for (HTREEITEM child = tree.GetChildItem(ownerItem); child; child = tree.GetNextSiblingItem(child)) {
        CItemInfo* info = getItemInfo(child);
        if (!info || !(info->flags & CItemInfo::kCategory)) continue;
        // Folders alone are counted, not the element nodes between them, and the class of those
        // passed over does not matter. With skipFolders 1 the first folder has seen 0 and is
        // passed over; the second is the first one compared.
        if (seen++ < skipFolders) continue;
        if (info->childClassId == cls) return child;
    }
    return nullptr;
}

// The result has three meanings: TVI_ROOT puts the node at the top level, a handle is the folder
// it belongs in, and null says that this folder is not in the tree or that the record has no
// element. A record of a kind other than 1 goes to the root.
HTREEITEM CItemTree::parentItemForObject(CItemInfo* record) {
    if (!record || record->kind != 1) return TVI_ROOT;
    ODBObject* element = record->object;
    if (!element) return nullptr;
    const DbObjectClass cls = navClassOf(element);
    auto cat = [&](int kind) -> HTREEITEM { return category(kind); };
    switch (cls) {
    case eOmxClass_Request: return cat(navkind::Requests);   case eOmxClass_FunctClass: return cat(navkind::FunctClasses);   case eOmxClass_EcuVariantPattern: return cat(navkind::EcuVariantPatterns);  case eOmxClass_DiagService: return cat(navkind::DiagServices);
    case eOmxClass_SingleEcuJob: return cat(navkind::SingleEcuJobs);  case eOmxClass_Unit: return cat(navkind::Units);  case eOmxClass_DtcDop: return cat(navkind::Dtcs);  case eOmxClass_ComparamRef: return cat(navkind::ComparamRefs);
    case eOmxClass_VehicleInformation: return cat(navkind::VehicleInformations);  case eOmxClass_PhysicalDimension: return cat(navkind::PhysicalDimensions);  case eOmxClass_UnitGroup: return cat(navkind::UnitGroups);  case eOmxClass_DataObjectProp: return cat(navkind::DataObjectProps);
    case eOmxClass_EcuSharedData: return cat(navkind::ImportRefs);  case eOmxClass_DiagDataDictionarySpec: return cat(navkind::DataDictionarySpec);  case eOmxClass_InfoComponent: return cat(navkind::InfoComponents);  case eOmxClass_GlobalNegResponse: return cat(navkind::GlobalNegResponses);
    case eOmxClass_PosResponse: return cat(navkind::PosResponses);  case eOmxClass_NegResponse: return cat(navkind::NegResponses);  case eOmxClass_Mux: return cat(navkind::Muxes);  case eOmxClass_EnvDataDesc: return cat(navkind::EnvDataDescs);
    case eOmxClass_StaticField: return cat(navkind::StaticFields);  case eOmxClass_DynamicEndmarkerField: return cat(navkind::DynamicEndmarkerFields);  case eOmxClass_DynamicLengthField: return cat(navkind::DynamicLengthFields);  case eOmxClass_EndOfPduField: return cat(navkind::EndOfPduFields);
    case eOmxClass_Structure: return cat(navkind::Structures);  case eOmxClass_EnvData: return cat(navkind::EnvDatas);  case eOmxClass_ParentRef: return cat(navkind::ParentRefs);  case eOmxClass_EcuMem: return cat(navkind::EcuMems);
    case eOmxClass_EcuMemConnector: return cat(navkind::EcuMemConnectors); case eOmxClass_Table: return cat(navkind::Tables); case eOmxClass_DiagVariable: return cat(navkind::DiagVariables); case eOmxClass_VariableGroup: return cat(navkind::VariableGroups);
    case eOmxClass_MultipleEcuJob: return cat(navkind::MultipleEcuJobs); case eOmxClass_Ablock: return cat(navkind::Ablocks); case eOmxClass_AdditionalAudience: return cat(navkind::AdditionalAudiences); case eOmxClass_ComplexComparam: return cat(navkind::ComplexComparams);
    case eOmxClass_ProtStack: return cat(navkind::ProtStacks); case eOmxClass_Comparam: return cat(navkind::Comparams); case eOmxClass_StateChart: return cat(navkind::StateCharts); case eOmxClass_SubComponent: return cat(navkind::SubComponents);
    case eOmxClass_Library: return cat(navkind::Libraries); case eOmxClass_BaseVariantPattern: return cat(navkind::BaseVariantPatterns); case eOmxClass_ConfigDataDictionarySpec: return cat(navkind::ConfigDataDictionarySpec); case eOmxClass_ConfigData: return cat(navkind::ConfigDatas);
    // These classes can have a folder below each of several owners, so categoryItems cannot lead
    // to them; the search starts from the item of the element's own parent.
    case eOmxClass_VehicleConnector: case eOmxClass_PhysicalVehicleLink: case eOmxClass_LogicalLink: case eOmxClass_EcuGroup:
        return folderBelow(element->getParent(), cls);
    case eOmxClass_Session: case eOmxClass_Datablock: case eOmxClass_Flashdata: {
        // These lie two folders deep. The Mem folder is looked for below the item of the memory's
        // parent, and within it the folder for the class in question.
        ODBObject* mem = element->getParent();
        HTREEITEM mems = mem ? folderBelow(mem->getParent(), eOmxClass_Mem) : nullptr;
        if (!mems) return nullptr;
        CTreeCtrl& tree = GetTreeCtrl();
        for (HTREEITEM c = tree.GetChildItem(mems); c; c = tree.GetNextSiblingItem(c))
            if (CItemInfo* i = getItemInfo(c); i && (i->flags & CItemInfo::kCategory) && i->childClassId == cls) return c;
        return nullptr;
    }
    case eOmxClass_PhysMem: return folderBelow(element->getParent(), eOmxClass_PhysMem, 1);
    case eOmxClass_ConfigRecord: return folderBelow(element->getParent(), eOmxClass_ConfigRecord);
    case eOmxClass_FunctionNode: case eOmxClass_FunctionNodeGroup: {
        // A node or group inside another one goes directly below that one's item; where the parent
        // has no item it goes into the FunctionNodes category.
        HTREEITEM owner = itemOfObject(element->getParent());
        return owner ? owner : cat(navkind::FunctionNodes);
    }
    case eOmxClass_FunctionOutParam: case eOmxClass_FunctionInParam: return folderBelow(element->getParent(), cls);
    default: return TVI_ROOT;
    }
}

// Picks the item to select after a refill. When the path of the element equals the one stored in
// the manager, as onObjectInserted stores it, toSelect is set; otherwise it keeps its value.
void CItemTree::matchRememberedPath(ODBObject* element, HTREEITEM& toSelect, HTREEITEM item) {
    DbManager* manager = getDbManager();
    if (!manager || !element) return;
    const CString& remembered = manager->getItemTreePath();
    if (remembered.IsEmpty()) return;
    // A path text walks the siblings before each level: build it only for an element whose own
    // level can end the remembered path.
    if (const CString name = shortNameOf(element); !name.IsEmpty()) {
        // An element named A can only end a path with "::A>". Against a remembered "<X::B>" the
        // last four characters already differ, so its path is never built. An element without a
        // name skips this test and has its whole path compared.
        const CString tail = CString(u"::") + name + CString(u">");
        if (remembered.GetLength() < tail.GetLength() || remembered.Right(tail.GetLength()) != tail) return;
    }
    if (CString(element->getPath()) != remembered) return;
    toSelect = item;
    // Cleared at the first match, so later elements return early and a later refill does not
    // select this one again.
    manager->setItemTreePath(CString());
}

// ---------------------------------------------------------------- clearing

void CItemTree::clearTree(bool all) {
    if (!GetSafeHwnd()) return;
    RedrawStopper stop(this, true);
    // The handles die with the items, and category would otherwise go on giving them out.
    for (HTREEITEM& h : categoryItems) h = nullptr;
    DbManager* manager = getDbManager();
    // Dropping the selection and deleting items makes the control report selection changes. The
    // manager is told before and after, with false first and true last, so these reports are not
    // taken for choices of the user.
    if (manager) manager->suspendNotifications(false);
    // With no caret left, deleting the items does not move it from one doomed item to the next,
    // with a report for each move.
    GetTreeCtrl().SelectItem(nullptr);
    deleteChildItems(TVI_ROOT, all);
    currentRecord = nullptr;
    objectToItem.clear();
    if (manager) {
        manager->suspendNotifications(true);
        // During a reload the element shown stays as it is; onReload decides afterwards whether a
        // selection has to be announced.
        if (!m_reloading) manager->selectElement(nullptr);
    }
}

// Deletes from the bottom up: first what lies below a child, then the child's record and the item.
// Deleting an item alone would take its subtree out of the control and leak the records in it.
// With all false the category folders themselves stay, but what they hold is removed.
void CItemTree::deleteChildItems(HTREEITEM item, bool all) {
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM child = item == TVI_ROOT ? tree.GetRootItem() : tree.GetChildItem(item);
    bool removed = false;
    while (child) {
        // Taken before the deletion, after which child is no longer a valid handle.
        HTREEITEM next = tree.GetNextSiblingItem(child);
        deleteChildItems(child, all);
        CItemInfo* info = getItemInfo(child);
        if (info && (info->flags & CItemInfo::kCategory) && !all) {
            child = next;
            continue;
        }
        if (info) {
            if (info->object) {
                auto it = objectToItem.find(info->object);
                // The entry goes only if it leads to this item. If the element has meanwhile been
                // mapped to another node, that mapping stays valid.
                if (it != objectToItem.end() && it->second == child) objectToItem.erase(it);
            }
            // currentRecord does not own the record, so it has to be dropped before the record is
            // deleted.
            if (currentRecord == info) currentRecord = nullptr;
        }
        // Set to 0 before the record goes, so that a handler run by DeleteItem gets null from
        // getItemInfo and not a deleted record.
        tree.SetItemData(child, 0);
        delete info;
        tree.DeleteItem(child);
        removed = true;
        child = next;
    }
    // When the last child has gone, the child count is set to 0 as well, so that the item loses
    // its expand button. The root pseudo-item has no state to set.
    if (removed && item != TVI_ROOT && !tree.GetChildItem(item)) {
        TVITEM tv{};
        tv.mask = TVIF_CHILDREN;
        tv.hItem = item;
        tv.cChildren = 0;
        tree.SetItem(&tv);
    }
}

// ---------------------------------------------------------------- finds

HTREEITEM CItemTree::findDepthFirst(HTREEITEM start, const std::function<bool(CItemInfo*)>& match) {
    // Tests an item before its children and its children before the next sibling, so the uppermost
    // match in the tree wins, in closed folders too. The start item itself is not tested. Null as
    // the start means the whole tree, so the handle of a folder that does not exist widens the
    // search instead of ending it.
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM child = (!start || start == TVI_ROOT) ? tree.GetRootItem() : tree.GetChildItem(start);
    for (; child; child = tree.GetNextSiblingItem(child)) {
        CItemInfo* info = getItemInfo(child);
        if (info && match(info)) return child;
        if (HTREEITEM found = findDepthFirst(child, match)) return found;
    }
    return nullptr;
}

// Both the id of the element and the kind of the record have to fit; items without an element are
// passed over.
HTREEITEM CItemTree::findItemByObjectId(uint32_t id, HTREEITEM start, int kind) {
    return findDepthFirst(start, [&](CItemInfo* i) {
        return static_cast<int>(i->kind) == kind && i->object && i->object->getId() == id;
    });
}

HTREEITEM CItemTree::findItemByName(LPCTSTR shortName, DbObjectClass cls, HTREEITEM start) {
    if (!shortName) return nullptr;
    const MString name(shortName);
    return findDepthFirst(start, [&](CItemInfo* i) {
        if (!i->object) return false;
        // DiagComm and DopBase are asked for as base classes, so a search for DiagComm also finds
        // services. Another class has to be exactly the one navClassOf reports, and a class
        // derived from it does not count.
        const bool ofClass = (cls == eOmxClass_DiagComm || cls == eOmxClass_DopBase) ? i->object->isA(cls) : navClassOf(i->object) == cls;
        return ofClass && i->object->getShortName() == name;
    });
}

HTREEITEM CItemTree::findItemByPath(LPCTSTR path, HTREEITEM start, int kind) {
    if (!path) return nullptr;
    const MString text(path);
    return findDepthFirst(start, [&](CItemInfo* i) {
        // Parent references are passed over, so a path that fits one finds a later item or none.
        return static_cast<int>(i->kind) == kind && i->object && navClassOf(i->object) != eOmxClass_ParentRef &&
               i->object->getPath() == text;
    });
}

// Compares the caption as shown, prefixes and suffixes included. Unlike findDepthFirst it looks at
// a whole row of siblings before it goes down: with a root item B and another B below an earlier
// root item A, the root item is found.
HTREEITEM CItemTree::findItemByText(LPCTSTR text, HTREEITEM start) {
    if (!text) return nullptr;
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM first = (!start || start == TVI_ROOT) ? tree.GetRootItem() : tree.GetChildItem(start);
    for (HTREEITEM i = first; i; i = tree.GetNextSiblingItem(i))
        if (tree.GetItemText(i) == text) return i;
    for (HTREEITEM i = first; i; i = tree.GetNextSiblingItem(i))
        if (HTREEITEM found = findItemByText(text, i)) return found;
    return nullptr;
}

HTREEITEM CItemTree::findItemForPathPrefix(const CString& path) {
    if (!GetSafeHwnd()) return nullptr;
    const MString text(path.GetString());
    // The element's own node, else the node of its nearest ancestor that has one. Paths are
    // compared by whole segments: "<X::A>" never stands for "<X::A_1>", "<X::8>" for "<X::1>".
    HTREEITEM best = nullptr;
    // Length of the longest ancestor path met so far; a longer path lies nearer to the element
    // sought.
    size_t bestLength = 0;
    HTREEITEM exact = findDepthFirst(TVI_ROOT, [&](CItemInfo* i) {
        if (!i->object) return false;
        const MString p = i->object->getPath();
        if (p == text) return true;
        // For the text "<X::A><Y::B>" the path "<X::A>" is an ancestor: it ends with a closing
        // bracket, the next character of the text opens a segment, and the characters before it
        // are equal.
        const bool ancestor = !p.empty() && p.size() < text.size() && p.back() == u'>' &&
                              text[p.size()] == u'<' && text.compare(0, p.size(), p) == 0;
        if (ancestor && p.size() > bestLength) {
            bestLength = p.size();
            best = itemOfObject(i->object);
        }
        // An ancestor does not end the search, because the element itself or a nearer ancestor may
        // still come.
        return false;
    });
    return exact ? exact : best;
}

// Cuts off what follows the last closing bracket and then shortens the path by one segment at a
// time until an item has it: first "<A::x><B::y>", then "<A::x>". So 1 says that something was
// selected, possibly an ancestor, and 0 that not even the first segment has a node.
int CItemTree::selectByPath(LPCTSTR path) {
    if (!path || !GetSafeHwnd()) return 0;
    MString text(path);
    const size_t last = text.rfind(u'>');
    if (last == MString::npos) return 0;
    text.resize(last + 1);
    for (;;) {
        if (HTREEITEM item = findItemByPath(text.c_str(), TVI_ROOT)) {
            selectAsCaret(item);
            return 1;
        }
        const size_t lt = text.rfind(u'<');
        // An opening bracket at 0 is that of the first segment, which has just been tried, so
        // nothing shorter is left.
        if (lt == MString::npos || lt == 0) return 0;
        text.resize(lt);
    }
}

// Goes by short name and class, not by a path, and takes the first such node from the top. False
// means there is none, and the caret stays where it was.
bool CItemTree::showObjectAtPath(LPCTSTR shortName, DbObjectClass cls) {
    if (!GetSafeHwnd()) return false;
    HTREEITEM item = findItemByName(shortName, cls, TVI_ROOT);
    CItemInfo* info = getItemInfo(item);
    if (!info || !info->object) return false;
    selectAsCaret(item);
    return true;
}

// Ties an existing item to another element, for which no new node is made. The children of the
// item are not touched.
void CItemTree::setItemObject(HTREEITEM item, ODBObject* element) {
    CItemInfo* info = getItemInfo(item);
    if (!info) return;
    // Has to come before setObject, while the record still knows which element the old entry
    // belongs to; otherwise that element would go on leading to this item.
    if (info->object) objectToItem.erase(info->object);
    info->setObject(element);
    // An element without a name leaves the record its earlier text.
    if (!shortNameOf(element).IsEmpty()) info->text = shortNameOf(element);
    info->flags |= CItemInfo::kWizard;
    objectToItem[element] = item;
    updateItem(item);
}

// Removes the nodes beside item that show another element of the same short name, so that one node
// is left for the name. The class is not compared, and item itself stays.
void CItemTree::removeSameNamedSiblings(HTREEITEM item, ODBObject* element) {
    if (!item || !element) return;
    CTreeCtrl& tree = GetTreeCtrl();
    const MString name = element->getShortName();
    auto sweep = [&](bool forward) {
        HTREEITEM s = forward ? tree.GetNextSiblingItem(item) : tree.GetPrevSiblingItem(item);
        while (s) {
            // Both directions take the neighbour before s is deleted, because its handle cannot be
            // used after that.
            HTREEITEM next = forward ? tree.GetNextSiblingItem(s) : tree.GetPrevSiblingItem(s);
            CItemInfo* info = getItemInfo(s);
            if (info && info->object && info->object != element && info->object->getShortName() == name) {
                objectToItem.erase(info->object);
                deleteChildItems(s, true);
                tree.SetItemData(s, 0);
                if (currentRecord == info) currentRecord = nullptr;
                delete info;
                tree.DeleteItem(s);
            }
            s = next;
        }
    };
    sweep(true);
    sweep(false);
}

// Adds to services without clearing it first. It goes through the communications available in the
// current layer and compares the request each service points to, so its cost grows with the size
// of the layer.
void CItemTree::collectServicesOfRequest(ODBObject* request, std::vector<ODBObjectPtr>& services) {
    DbManager* manager = getDbManager();
    OmxDiagLayerPtr layer = manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr();
    if (!layer || !request) return;
    for (ODBObjectPtr& c : orvadb::getAvailableElements(layer.get(), "DIAG-COMMS")) {
        if (!c->isA(eOmxClass_DiagService)) continue;
        if (static_cast<OmxDiagService*>(c.get())->getRequestRefTarget().get() == request) services.push_back(c);
    }
}

// ---------------------------------------------------------------- view state per location

CString CItemTree::locationName() const {
    DbManager* manager = getDbManager();
    if (!manager) return CString();
    // The first location that is set gives the name, with the layer ahead of the others; onReload
    // uses the same order, and both lists have to stay alike. Since the name is the key of the
    // saved states, two locations of the same name share one.
    ODBObject* candidates[] = {manager->getCurrentDiagLayer().get(), manager->getCurrentComparamSpec().get(),
                               manager->getCurrentComparamSubset().get(), manager->getCurrentVehicleInfoSpec().get(),
                               manager->getCurrentFlash().get(), manager->getCurrentMultipleEcuJobSpec().get(),
                               manager->getCurrentPdx().get(), manager->getCurrentEcuConfig().get(),
                               manager->getCurrentFunctionDictionary().get()};
    for (ODBObject* o : candidates)
        if (o) return shortNameOf(o);
    return CString();
}

void CItemTree::saveTreeState() {
    if (!GetSafeHwnd()) return;
    const CString name = locationName();
    if (name.IsEmpty()) return;
    // A tree not filled since it took what the last frame showed would forget that.
    if (tookStateOfLastFrame && objectToItem.empty()) return;
    CTreeCtrl& tree = GetTreeCtrl();
    // An array saved earlier for this location is emptied and used again; a new one belongs to the
    // map once SetAt has stored it.
    void* value = nullptr;
    CStringArray* expanded = nullptr;
    if (expandedByLocation.Lookup(name, value)) expanded = static_cast<CStringArray*>(value);
    if (!expanded) expanded = new CStringArray;
    expanded->RemoveAll();
    // Captions are saved, not handles, because a refill makes new items. The walk takes the items
    // whose parents are open, from top to bottom, so a folder left open inside a closed one is not
    // saved.
    for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextVisibleItem(i))
        if (tree.GetItemState(i, TVIS_EXPANDED) & TVIS_EXPANDED) expanded->Add(tree.GetItemText(i));
    expandedByLocation.SetAt(name, expanded);
    HTREEITEM selected = tree.GetSelectedItem();
    const CString text = selected ? tree.GetItemText(selected) : CString();
    selectedByLocation.SetAt(name, text);
    lastSelectedText = text;
    const CItemInfo* record = selected ? getItemInfo(selected) : nullptr;
    // Serves to find the same element again among several with one caption. It holds no reference,
    // which is why onDatabaseClosing clears the map.
    selectedObjectByLocation[name] = record ? record->object : nullptr;
}

void CItemTree::restoreTreeState() {
    const CString name = locationName();
    if (name.IsEmpty()) return;
    CTreeCtrl& tree = GetTreeCtrl();
    CString toSelect;
    selectedByLocation.Lookup(name, toSelect);
    // A location without a saved selection tries the caption selected last elsewhere, so going
    // from one layer to another keeps the same folder selected where both have it.
    if (toSelect.IsEmpty()) toSelect = lastSelectedText;
    void* value = nullptr;
    if (expandedByLocation.Lookup(name, value) && value) {
        auto* expanded = static_cast<CStringArray*>(value);
        INT_PTR next = 0;
        // The saved captions are in the order shown, so tree and list are walked side by side, and
        // opening an item brings its children into the walk. With A and C saved and the items A,
        // B, C, the walk opens A, passes B and opens C. next moves on at a match alone, so the
        // captions after one that is no longer shown stay closed.
        for (HTREEITEM i = tree.GetRootItem(); i && next < expanded->GetSize(); i = tree.GetNextVisibleItem(i)) {
            if (tree.GetItemText(i) == expanded->GetAt(next)) {
                tree.Expand(i, TVE_EXPAND);
                ++next;
            }
        }
    }
    if (toSelect.IsEmpty()) return;
    // The element itself where it is still shown under that caption; its caption alone would
    // take the first of its same-named siblings.
    if (auto it = selectedObjectByLocation.find(name); it != selectedObjectByLocation.end() && it->second)
        if (HTREEITEM item = itemOfObject(const_cast<ODBObject*>(it->second)); item && tree.GetItemText(item) == toSelect) {
            selectAsCaret(item);
            return;
        }
    // Falls back on the caption, among the items that the expansion above has brought into view,
    // beginning after the first item of the tree.
    HTREEITEM first = tree.GetRootItem();
    for (HTREEITEM i = first ? tree.GetNextVisibleItem(first) : nullptr; i; i = tree.GetNextVisibleItem(i))
        if (tree.GetItemText(i) == toSelect) {
            selectAsCaret(i);
            return;
        }
}

// ---------------------------------------------------------------- notifications

void CItemTree::onLocationChanging(ODBObject*, ODBObject*) { saveTreeState(); }

// The elements remembered for a reselection belong to the database that goes.
void CItemTree::onDatabaseClosing() { selectedObjectByLocation.clear(); }

namespace {

// What the Data Navigator of a frame that went showed, for the next frame over the same open
// database (a view switch). It holds no element: the elements are only compared with those the
// next tree shows.
struct DataNavigatorMemory {
    // Compared by address and never followed.
    const ODB* database = nullptr;
    // Compared in addition, because another database may come to lie at the address of one closed
    // since.
    CString file;
    std::map<CString, std::vector<CString>> expanded;
    std::map<CString, CString> selectedText;
    std::map<CString, const ODBObject*> selectedObject;
    CString lastSelectedText;
};

// Holds the state between the end of one frame and the start of the next, when no tree exists to
// keep it. The manager lives through a view switch and so serves as the key.
std::map<const DbManager*, DataNavigatorMemory>& keptMemories() {
    static std::map<const DbManager*, DataNavigatorMemory> kept;
    return kept;
}

}  // namespace

void CItemTree::keepTreeStateForNextFrame() {
    DbManager* manager = getDbManager();
    ODB* db = manager ? manager->getDatabase() : nullptr;
    if (!db || !GetSafeHwnd()) return;
    // Brings the current location up to date first, since the maps copied below hold a location
    // only as it was when last saved.
    saveTreeState();
    DataNavigatorMemory memory;
    memory.database = db;
    memory.file = CString(db->getFilePath());
    // The captions are copied out, not the array pointers, because the destructor of this tree
    // deletes the arrays.
    for (POSITION pos = expandedByLocation.GetStartPosition(); pos;) {
        CString name;
        void* value = nullptr;
        expandedByLocation.GetNextAssoc(pos, name, value);
        std::vector<CString>& captions = memory.expanded[name];
        if (auto* array = static_cast<CStringArray*>(value))
            for (INT_PTR i = 0; i < array->GetSize(); ++i) captions.push_back(array->GetAt(i));
    }
    for (POSITION pos = selectedByLocation.GetStartPosition(); pos;) {
        CString name, text;
        selectedByLocation.GetNextAssoc(pos, name, text);
        memory.selectedText[name] = text;
    }
    memory.selectedObject = selectedObjectByLocation;
    memory.lastSelectedText = lastSelectedText;
    // Replaces what an earlier frame may have left for the same manager.
    keptMemories()[manager] = std::move(memory);
}

void CItemTree::takeTreeStateOfLastFrame() {
    DbManager* manager = getDbManager();
    ODB* db = manager ? manager->getDatabase() : nullptr;
    auto it = keptMemories().find(manager);
    if (it == keptMemories().end()) return;
    // Moved out and erased before it is checked, so a memory is used at most once, and one that
    // does not apply is gone as well.
    const DataNavigatorMemory memory = std::move(it->second);
    keptMemories().erase(it);
    // Left over a database closed since: nothing of it applies.
    if (!db || memory.database != db || memory.file != CString(db->getFilePath())) return;
    for (const auto& [name, captions] : memory.expanded) {
        // The new array belongs to expandedByLocation from SetAt on. One already stored under the
        // name is deleted first, because the map would only overwrite the pointer.
        auto* array = new CStringArray;
        for (const CString& caption : captions) array->Add(caption);
        void* old = nullptr;
        if (expandedByLocation.Lookup(name, old)) delete static_cast<CStringArray*>(old);
        expandedByLocation.SetAt(name, array);
    }
    for (const auto& [name, text] : memory.selectedText) selectedByLocation.SetAt(name, text);
    selectedObjectByLocation = memory.selectedObject;
    lastSelectedText = memory.lastSelectedText;
    // Tells saveTreeState that a tree still without nodes holds state worth keeping, which saving
    // its empty look would overwrite.
    tookStateOfLastFrame = true;
}

void CItemTree::onLocationChanged(ODBObject* location) { fillTree(location); }

// After an undo or redo: the tree anew with its folders and caret as they were. The element
// shown stays shown, so its page keeps its state (current rows, tabs); only when the step took
// it away is the selection the refill left announced.
void CItemTree::onReload() {
    DbManager* manager = getDbManager();
    if (!manager) return;
    ODBObject* candidates[] = {manager->getCurrentDiagLayer().get(), manager->getCurrentComparamSpec().get(),
                               manager->getCurrentComparamSubset().get(), manager->getCurrentVehicleInfoSpec().get(),
                               manager->getCurrentFlash().get(), manager->getCurrentMultipleEcuJobSpec().get(),
                               manager->getCurrentPdx().get(), manager->getCurrentEcuConfig().get(),
                               manager->getCurrentFunctionDictionary().get()};
    ODBObject* location = nullptr;
    for (ODBObject* o : candidates)
        if (o) {
            location = o;
            break;
        }
    if (!location) return;
    // Keeps the location referenced while the tree is taken down and filled again.
    ODBObjectPtr keep(location);
    const ODBObjectPtr shown(manager->getCurrentElement(), false);
    const CItemInfo* selected = getSelectedRecord();
    // The element is taken out of the record with a reference of its own, because a refill
    // replaces the records and selected must not be used after it.
    const ODBObjectPtr caret(selected ? selected->object : nullptr);
    saveTreeState();
    // Stops clearTree from announcing that nothing is selected, which would take down the page
    // that is to keep its state.
    m_reloading = true;
    fillTree(location);
    // The step undone may have removed the element from the database, so it is looked up only
    // while attached. If it has no node, the caret stays where the refill put it.
    if (HTREEITEM item = caret && caret->isAttached() ? itemOfObject(caret.get()) : nullptr)
        if (GetTreeCtrl().GetSelectedItem() != item) selectAsCaret(item);
    m_reloading = false;
    if (shown && shown->isAttached()) return;
    manager->selectElement(shownElementOf(getSelectedRecord()));
}

void CItemTree::onElementSelected(ODBObject* element) {
    HTREEITEM item = itemOfObject(element);
    // Also ends the circle when the selection was made in this tree and is reported back to it.
    if (!item || GetTreeCtrl().GetSelectedItem() == item) return;
    // Marks the caret move as a reaction to a selection made elsewhere. The earlier value is put
    // back and not simply false, so a nested call does not end the mark of the outer one.
    const bool outer = std::exchange(m_following, true);
    selectAsCaret(item);
    m_following = outer;
}

void CItemTree::onObjectRelabelled(ODBObject* object) {
    if (HTREEITEM item = itemOfObject(object)) updateItem(item);
}

// The identifier stands in the caption of the message and, for a request, also in the captions of
// the services that use it. A changed identifier therefore relabels the request and those
// services, while a response relabels itself alone.
void CItemTree::refreshServiceIdUsers(ODBObject* owner) {
    if (!owner) return;
    const DbObjectClass c = navClassOf(owner);
    if (c != eOmxClass_Request && c != eOmxClass_Response && c != eOmxClass_GlobalNegResponse && c != eOmxClass_PosResponse && c != eOmxClass_NegResponse) return;
    if (HTREEITEM item = itemOfObject(owner)) updateItem(item);
    if (c != eOmxClass_Request) return;
    std::vector<ODBObjectPtr> services;
    collectServicesOfRequest(owner, services);
    for (ODBObjectPtr& s : services)
        if (HTREEITEM item = itemOfObject(s.get())) updateItem(item);
}

// An object with a node of its own is simply relabelled. For the others the code looks for the
// node whose caption or icon depends on them: the owner of a simple value, the target of a
// NOT-INHERITED entry, the message around a parameter.
void CItemTree::onObjectChanged(ODBObject* object) {
    if (!object || !GetSafeHwnd()) return;
    if (HTREEITEM item = itemOfObject(object)) {
        updateItem(item);
        return;
    }
    const DbObjectClass cls = navClassOf(object);
    // A comparam reference's caption shows its simple value, which is an object of its own.
    if (cls == eOmxClass_SimpleValue && object->getParent() && navClassOf(object->getParent()) == eOmxClass_ComparamRef) {
        if (HTREEITEM item = itemOfObject(object->getParent())) updateItem(item);
        return;
    }
    if (cls == eOmxClass_NotInheritedDiagComm || cls == eOmxClass_NotInheritedVariable || cls == eOmxClass_NotInheritedTable) {
        // Such an entry knows its target by short name alone, so the node is looked up by name and
        // class. updateItem then works out the layer state again, which the entry may have
        // changed.
        MString target;
        if (cls == eOmxClass_NotInheritedDiagComm) target = static_cast<OmxNotInheritedDiagComm*>(object)->getDiagCommRef()->getSnRef();
        else if (cls == eOmxClass_NotInheritedVariable) target = static_cast<OmxNotInheritedVariable*>(object)->getDiagVariableRef()->getSnRef();
        else target = static_cast<OmxNotInheritedTable*>(object)->getTableRef()->getSnRef();
        if (target.empty()) return;
        // A communication is looked up as DiagComm, which findItemByName accepts for the derived
        // classes too; variables and tables have to match exactly.
        const DbObjectClass referenced = cls == eOmxClass_NotInheritedDiagComm ? eOmxClass_DiagComm : cls == eOmxClass_NotInheritedVariable ? eOmxClass_DiagVariable : eOmxClass_Table;
        if (HTREEITEM item = findItemByName(target.c_str(), referenced, TVI_ROOT)) updateItem(item);
        return;
    }
    // The identifier is also read from an unmarked constant that starts its message: any change of
    // a parameter (its kind, semantic or position) may make another one the identifier, or none.
    if (object->isA(eOmxClass_Param)) refreshServiceIdUsers(object->getParent());
}

// The caret goes to the new parent, and stays where it is if that has no node.
void CItemTree::onObjectMoved(ODBObject* object) {
    if (!object) return;
    if (HTREEITEM item = itemOfObject(object->getParent())) selectAsCaret(item);
}

void CItemTree::onObjectInserted(ODBObject* object) {
    if (!object || !GetSafeHwnd()) return;
    DbManager* manager = getDbManager();
    if (!manager) return;
    // A paste reports its objects itself as well as through the database, and a refill for one
    // of them gives the later ones their nodes already: one node each.
    if (itemOfObject(object)) return;
    const DbObjectClass cls = navClassOf(object);
    // These hang below the unit specification and take a path of their own, ahead of the general
    // rules below.
    if (cls == eOmxClass_Unit || cls == eOmxClass_PhysicalDimension || cls == eOmxClass_UnitGroup) {
        insertNewUnitSpecElement(object, true);
        return;
    }
    static const DbObjectClass handled[] = {eOmxClass_Request, eOmxClass_FunctClass, eOmxClass_DiagService, eOmxClass_SingleEcuJob, eOmxClass_DtcDop, eOmxClass_ComparamRef, eOmxClass_VehicleInformation, eOmxClass_VehicleConnector, eOmxClass_PhysicalVehicleLink, eOmxClass_LogicalLink, eOmxClass_DataObjectProp, eOmxClass_InfoComponent, eOmxClass_GlobalNegResponse, eOmxClass_PosResponse, eOmxClass_NegResponse, eOmxClass_Mux, eOmxClass_EnvDataDesc, eOmxClass_StaticField,
                                            eOmxClass_DynamicEndmarkerField, eOmxClass_DynamicLengthField, eOmxClass_EndOfPduField, eOmxClass_Structure, eOmxClass_EnvData, eOmxClass_EcuMem, eOmxClass_Session, eOmxClass_Datablock, eOmxClass_Flashdata, eOmxClass_EcuMemConnector, eOmxClass_PhysMem, eOmxClass_Table, eOmxClass_DiagVariable, eOmxClass_VariableGroup, eOmxClass_EcuGroup,
                                            eOmxClass_MultipleEcuJob, eOmxClass_Ablock, eOmxClass_AdditionalAudience, eOmxClass_ComplexComparam, eOmxClass_ProtStack, eOmxClass_Comparam, eOmxClass_StateChart, eOmxClass_SubComponent, eOmxClass_Library, eOmxClass_ConfigData, eOmxClass_ConfigRecord, eOmxClass_FunctionNode, eOmxClass_FunctionNodeGroup, eOmxClass_FunctionOutParam, eOmxClass_FunctionInParam};
    // A class that is not in the list gets no node here, so its insertion changes nothing in the
    // tree.
    bool known = false;
    for (DbObjectClass c : handled) known = known || c == cls;
    if (!known) return;
    ODBObject* parent = object->getParent();
    // References made inside a service, job or link are not shown in this tree, unlike those of
    // other parents.
    if (cls == eOmxClass_ComparamRef && parent) {
        const DbObjectClass p = navClassOf(parent);
        if (p == eOmxClass_DiagService || p == eOmxClass_SingleEcuJob || p == eOmxClass_PhysicalVehicleLink || p == eOmxClass_LogicalLink) return;
    }
    // Environment data somewhere inside a description, however deep, gets no node; the other kind
    // does.
    if (cls == eOmxClass_EnvData)
        for (ODBObject* a = parent; a; a = a->getParent())
            if (a->isA(eOmxClass_EnvDataDesc)) return;
    // Comparams get a node only directly below a subset.
    if ((cls == eOmxClass_Comparam || cls == eOmxClass_ComplexComparam) && (!parent || navClassOf(parent) != eOmxClass_ComparamSubset)) return;
    // Climbs from the new object to the nearest ancestor that is a current location, and the kind
    // of that location decides whether one node is enough or a refill follows. If no ancestor is
    // one, the object lies outside what the tree shows and nothing happens.
    for (ODBObject* a = parent; a; a = a->getParent()) {
        if (a == manager->getCurrentDiagLayer().get() || a == manager->getCurrentVehicleInfoSpec().get()) {
            HTREEITEM made = insertNodeForNewObject(object, false);
            // An element of the layer that overrides nothing changes no other node: its own node is
            // what a refill would show, and a refill costs as much as the layer is large. One that
            // takes the name of an element a NOT-INHERITED entry removes hides that one's node.
            if (made && object->isA(eOmxClass_LayerElement) && orvadb::getLayerState(object, a) == orvadb::kLayerStateOwn &&
                !showsNameFromElsewhere(object, a)) {
                selectAsCaret(made);
                EnableWindow(TRUE);
                return;
            }
            // The refill opens again the folders the author had open.
            saveTreeState();
            ODBObjectPtr location(a);
            // Remembered so that matchRememberedPath can recognise the new object during the fill;
            // the lookup after it selects the object if it has a node.
            manager->setItemTreePath(CString(object->getPath()));
            fillTree(location.get());
            if (HTREEITEM item = itemOfObject(object)) selectAsCaret(item);
            return;
        }
        if (a == manager->getCurrentFlash().get()) {
            insertNodeForNewObject(object, false);
            // For PhysMem the one node is enough; the other classes below a flash container have
            // the tree filled again.
            if (cls != eOmxClass_PhysMem) {
                saveTreeState();
                ODBObjectPtr location(a);
                manager->setItemTreePath(CString(object->getPath()));
                fillTree(location.get());
                if (HTREEITEM item = itemOfObject(object)) selectAsCaret(item);
            }
            return;
        }
        if (a == manager->getCurrentComparamSpec().get() || a == manager->getCurrentComparamSubset().get() ||
            a == manager->getCurrentPdx().get() || a == manager->getCurrentMultipleEcuJobSpec().get() ||
            a == manager->getCurrentEcuConfig().get() || a == manager->getCurrentFunctionDictionary().get()) {
            // In these locations one new node is enough, so neither a refill nor a change of caret
            // follows.
            insertNodeForNewObject(object, false);
            return;
        }
    }
}

// True when a node of the same kind and short name belongs to another layer than the given one.
// onObjectInserted then refills the tree, because a single new node would leave the other one
// standing beside it.
bool CItemTree::showsNameFromElsewhere(ODBObject* element, ODBObject* layer) const {
    const std::string_view kind = orvadb::elementKind(element);
    MString name;
    // Every insertion asks over all nodes: the name is copied only for nodes that could match.
    for (const auto& [shown, item] : objectToItem) {
        if (shown == element || orvadb::elementKind(shown) != kind || orvadb::owningLayer(shown) == layer) continue;
        if (name.empty()) name = element->getShortName();
        if (shown->getShortName() == name) return true;
    }
    return false;
}

// Removes an item with everything below it, folders included. The record is fetched first, because
// the item data is set to 0 on the way and could not give it any more.
void CItemTree::removeNode(HTREEITEM item) {
    CItemInfo* info = getItemInfo(item);
    if (!item) return;
    deleteChildItems(item, true);
    if (info && info->object) {
        auto it = objectToItem.find(info->object);
        if (it != objectToItem.end() && it->second == item) objectToItem.erase(it);
    }
    if (currentRecord == info) currentRecord = nullptr;
    GetTreeCtrl().SetItemData(item, 0);
    GetTreeCtrl().DeleteItem(item);
    // Deleted last, when the item is gone and its data had already been 0, so nothing reaches the
    // record through the tree.
    delete info;
}

// Takes the node out and, if the element overrode an inherited one, brings that one back. When a
// layer's own Read hid the Read of a parent layer, deleting it makes a node for the parent's Read.
void CItemTree::onObjectDeleted(ODBObject* object) {
    if (!object || !GetSafeHwnd()) return;
    HTREEITEM item = itemOfObject(object);
    CItemInfo* info = getItemInfo(item);
    if (!info || info->object != object) return;
    // The element is already out of the tree: its folder is its node's parent item, its layer
    // the current one (an overriding node is only shown for elements of the current layer).
    const bool overriding = info->state == 3 && object->isA(eOmxClass_LayerElement);
    // Caption, state and folder are read before removeNode, which deletes both the record and the
    // item.
    const CString caption = shortNameOf(object);
    HTREEITEM folder = navClassOf(object) == eOmxClass_PhysMem ? GetTreeCtrl().GetParentItem(item) : nullptr;
    removeNode(item);
    // Deleting the physical memory turns New on again in its folder. For other classes folder is
    // null and nothing changes.
    if (CItemInfo* f = getItemInfo(folder)) f->flags |= CItemInfo::kNew;
    // An element that overrode nothing hid nothing, so its own node was all there was to remove.
    if (!overriding) return;
    std::vector<ODBObjectPtr> again;
    if (!collectReexposedElements(object, caption, again)) {
        // A kind without a rule of its own: a fresh fill shows what is inherited now.
        if (OmxDiagLayerPtr layer = getDbManager() ? getDbManager()->getCurrentDiagLayer() : OmxDiagLayerPtr())
            fillTree(layer.get());
        return;
    }
    // The deleted element itself and those that still have a node are passed over, so no element
    // gets a second one.
    for (ODBObjectPtr& e : again)
        if (e.get() != object && !itemOfObject(e.get())) insertNodeForNewObject(e.get(), false);
}

namespace {
// The list of a layer that holds the elements of a class, for re-exposure.
const char* reexposureKind(DbObjectClass cls) {
    // The name selects the list that getAvailableElements goes through. Services and jobs share
    // one list, so a job can come back where a service of that name was deleted. Null, for a class
    // without a case, leads onObjectDeleted to a full refill.
    switch (cls) {
    case eOmxClass_Request: return "REQUESTS";
    case eOmxClass_Response: case eOmxClass_PosResponse: return "POS-RESPONSES";
    case eOmxClass_FunctClass: return "FUNCT-CLASSS";
    case eOmxClass_DiagComm: case eOmxClass_DiagService: case eOmxClass_SingleEcuJob: return "DIAG-COMMS";
    case eOmxClass_Unit: return "UNITS";
    case eOmxClass_DtcDop: return "DTC-DOPS";
    case eOmxClass_DopBase: case eOmxClass_DataObjectProp: return "DATA-OBJECT-PROPS";
    case eOmxClass_Mux: return "MUXS";
    case eOmxClass_EnvDataDesc: return "ENV-DATA-DESCS";
    case eOmxClass_StaticField: return "STATIC-FIELDS";
    case eOmxClass_DynamicEndmarkerField: return "DYNAMIC-ENDMARKER-FIELDS";
    case eOmxClass_DynamicLengthField: return "DYNAMIC-LENGTH-FIELDS";
    case eOmxClass_EndOfPduField: return "END-OF-PDU-FIELDS";
    case eOmxClass_Structure: return "STRUCTURES";
    case eOmxClass_EnvData: return "ENV-DATAS";
    case eOmxClass_GlobalNegResponse: return "GLOBAL-NEG-RESPONSES";
    case eOmxClass_NegResponse: return "NEG-RESPONSES";
    case eOmxClass_Table: return "TABLES";
    default: return nullptr;
    }
}
}  // namespace

// False says that the class has no list here and the caller has to refill the tree. True with
// nothing added says that no element comes back, as for a caption that is empty and so cannot be
// matched.
bool CItemTree::collectReexposedElements(ODBObject* element, const CString& caption, std::vector<ODBObjectPtr>& set) {
    if (caption.IsEmpty()) return true;
    const char* kind = reexposureKind(navClassOf(element));
    if (!kind) return false;
    ODBObject* layer = orvadb::owningLayer(element);
    OmxDiagLayerPtr current = getDbManager() ? getDbManager()->getCurrentDiagLayer() : OmxDiagLayerPtr();
    // A deleted element is no longer inside a layer, so the current layer takes its place.
    if (!layer) layer = current.get();
    if (!layer) return true;
    const MString name(caption.GetString());
    // Asked after the deletion, so an inherited element the deleted one hid is now among those
    // available. Names are compared exactly, and an element already in the set is not added twice.
    for (ODBObjectPtr& e : orvadb::getAvailableElements(layer, kind))
        if (e->getShortName() == name && std::find(set.begin(), set.end(), e) == set.end()) set.push_back(e);
    return true;
}
