/*
 * Turns a database into a picture of boxes in rows, joined by lines, and lets a click select
 * boxes. setRoot drives the work in a fixed order: buildItems makes the boxes, layoutItems places
 * them and grows the extents, and buildConnections copies the placed anchors into lines.
 * createDiagram sizes the scroll area from those extents, so setRoot has to come before it. When
 * painting, lines go first and boxes on top. The two collections own what they hold, while a
 * connection only points at its two items.
 */
#include "lists/LayerDiagramCtrl.h"

#include <algorithm>

#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxmsg.h"
#include "platform/orvadb/meta.h"

IMPLEMENT_DYNCREATE(CLayerDiagramCtrl, CScrollDrawCtrl)

BEGIN_MESSAGE_MAP(CLayerDiagramCtrl, CScrollDrawCtrl)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

constexpr DbObjectClass kComparamSpec = eOmxClass_ComparamSpec, kProtocol = eOmxClass_Protocol, kEcuShared = eOmxClass_EcuSharedData, kBaseVariant = eOmxClass_BaseVariant,
                        kFunctionalGroup = eOmxClass_FunctionalGroup, kEcuVariant = eOmxClass_EcuVariant;

const orvadb::MemberMeta* memberOf(const ODBObject* o, const char* name) {
    return o ? o->getClassMeta()->member(name) : nullptr;
}

// An object without a member of that name, or a null object, gives an empty vector, so callers
// loop without checking. The vector holds plain pointers and takes no references.
std::vector<ODBObject*> itemsOf(const ODBObject* o, const char* list) {
    std::vector<ODBObject*> out;
    if (const orvadb::MemberMeta* m = memberOf(o, list))
        for (uint32_t i = 0; i < orvadb::getItemCount(o, m); ++i) out.push_back(orvadb::getItem(o, m, i));
    return out;
}

ODBObjectPtr resolved(const ODBReferencePtr& ref) { return ODBObjectPtr(ref ? ref->getTarget() : nullptr, false); }

// The layers a layer inherits from (its PARENT-REFs' targets), in order.
std::vector<ODBObjectPtr> parentLayers(ODBObject* layer) {
    std::vector<ODBObjectPtr> out;
    // A parent reference with no target member, or one that does not resolve, is skipped, so the
    // result can be shorter than the list.
    for (ODBObject* parentRef : itemsOf(layer, "ParentRefs"))
        if (const orvadb::MemberMeta* target = memberOf(parentRef, "Target"))
            if (ODBObjectPtr p = resolved(orvadb::getReference(parentRef, target))) out.push_back(p);
    return out;
}

// Unlike the parent references, which are objects with a target member, imports are references
// held directly in a list on the layer.
std::vector<ODBObjectPtr> importedLayers(ODBObject* layer) {
    std::vector<ODBObjectPtr> out;
    if (const orvadb::MemberMeta* m = memberOf(layer, "ImportRefs"))
        for (uint32_t i = 0; i < orvadb::getReferenceCount(layer, m); ++i)
            if (ODBObjectPtr p = resolved(orvadb::getReferenceAt(layer, m, i))) out.push_back(p);
    return out;
}

// The container lists in the order of the rows, with the row type of their layers.
struct LayerKind {
    const char* list;
    int rowType;
};
// The row types are even because the odd row above each kind is kept for the shared layers it
// uses: 1 above protocols, 7 above ECU variants. Row 0 belongs to the comparam specs.
constexpr LayerKind kKinds[] = {{"Protocols", 2}, {"FunctionalGroups", 4}, {"BaseVariants", 6}, {"EcuVariants", 8}};

}  // namespace

// ---- items

CLayerItem::CLayerItem(ODBObject* o, int type) : object(o), rowType(type) {
    // The name is copied here once, and layoutItems later derives the box width from it. The
    // reference taken is given back in the destructor.
    if (object) {
        object->AddRef();
        name = CString(object->getShortName().c_str());
    }
}

CLayerItem::~CLayerItem() {
    if (object) object->Release();
}

CLayerItemEcuShared::CLayerItemEcuShared(ODBObject* o, int type) : CLayerItem(o, 0) {
    if (type == 1 || type == 3 || type == 5 || type == 7) rowType = type;
}

void CLayerItem::draw(CDC* dc) { drawBox(dc, false); }

void CLayerItem::drawBox(CDC* dc, bool rounded) {
    // Until layoutItems has run, the rectangle is still all zero, so nothing is drawn.
    if (!placed) return;
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush red(RGB(255, 0, 0));
    const COLORREF fill = CLayerDiagramCtrl::itemColour(rowType);
    CBrush fillBrush(fill);
    CPen* oldPen = dc->SelectObject(&pen);
    // Saved because FillSolidRect changes the background colour of the device context. That change
    // also makes the text background match the box.
    const COLORREF oldBack = dc->GetBkColor();
    CBrush* oldBrush = nullptr;
    if (!selected) {
        dc->FillSolidRect(&rectangle, fill);
        oldBrush = dc->SelectObject(&fillBrush);
        dc->SetTextColor(RGB(0, 0, 0));
    } else {
        dc->FillSolidRect(&rectangle, RGB(255, 0, 0));
        oldBrush = dc->SelectObject(&red);
        dc->SetTextColor(RGB(255, 255, 255));
    }
    if (rounded)
        dc->RoundRect(rectangle.left, rectangle.top, rectangle.right, rectangle.bottom, 10, 10);
    else
        dc->Rectangle(&rectangle);
    RECT text = rectangle;
    dc->DrawText(name, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The old pen and brush go back before the local ones are destroyed, as a GDI object must not
    // be deleted while selected.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    dc->SetBkColor(oldBack);
    dc->SetTextColor(RGB(0, 0, 0));
}

// ---- connections

CConnection::CConnection(CLayerItem* from, CLayerItem* to)
    : fromPoint(from->bottomAnchor), toPoint(to->topAnchor), fromItem(from), toItem(to) {}

// The tip touches the parent's bottom edge, and the last 10 pixels run straight down into the
// child. For a parent in row 2 and a child in row 4, the tip is at y 195, its base at 205, the
// stem ends at 215, the slanted part ends at 325 and the line at 335.
void CInheritConnection::draw(CDC* dc) {
    const int x1 = fromPoint.x, y1 = fromPoint.y, x2 = toPoint.x, y2 = toPoint.y;
    const POINT triangle[3] = {{x1, y1}, {x1 - 6, y1 + 10}, {x1 + 6, y1 + 10}};
    dc->Polygon(triangle, 3);
    dc->MoveTo(x1, y1 + 10);
    dc->LineTo(x1, y1 + 20);
    dc->LineTo(x2, y2 - 10);
    dc->LineTo(x2, y2);
}

void CRefConnection::draw(CDC* dc) {
    dc->MoveTo(fromPoint);
    dc->LineTo(toPoint.x, toPoint.y - 10);
    dc->LineTo(toPoint);
}

void CConnectionCollection::addInheritConnection(CLayerItem* parent, CLayerItem* child) {
    connections.Add(new CInheritConnection(parent, child));
}

void CConnectionCollection::addRefConnection(CLayerItem* referenced, CLayerItem* referencing) {
    connections.Add(new CRefConnection(referenced, referencing));
}

// Emptying the array after the deletes lets the destructor call this again without touching freed
// connections.
void CConnectionCollection::clear() {
    for (INT_PTR i = 0; i < connections.GetSize(); ++i) delete connections[i];
    connections.RemoveAll();
}

void CConnectionCollection::draw(CDC* dc) {
    for (INT_PTR i = 0; i < connections.GetSize(); ++i) connections[i]->draw(dc);
}

// ---- the collection of items

int CLayerCollection::arrayOfRowType(int rowType) {
    switch (rowType) {
    case 0: return 6;
    case 1: case 3: case 5: case 7: return 5;
    case 2: return 1;
    case 4: return 2;
    case 6: return 3;
    case 8: return 4;
    default: return 0;
    }
}

// Ownership passes to the collection, so the caller must not use the item afterwards unless its
// row type has an array.
void CLayerCollection::addItem(CLayerItem* item) {
    const int a = item ? arrayOfRowType(item->rowType) : 0;
    if (a)
        array(a).Add(item);
    else
        delete item;   // not stored, so not kept either
}

// The class picks the array, and this choice must agree with arrayOfRowType for the row the item
// was built with. The match is by object pointer, not by name. Null, an unlisted class or an
// object without a box gives null.
CLayerItem* CLayerCollection::findItem(const ODBObject* object) const {
    if (!object) return nullptr;
    int a = 0;
    switch (object->getClassId()) {
    case kComparamSpec: a = 6; break;
    case kProtocol: a = 1; break;
    case kEcuShared: a = 5; break;
    case kBaseVariant: a = 3; break;
    case kFunctionalGroup: a = 2; break;
    case kEcuVariant: a = 4; break;
    default: return nullptr;
    }
    const auto& items = m_arrays[a - 1];
    for (INT_PTR i = 0; i < items.GetSize(); ++i)
        if (items[i]->object == object) return items[i];
    return nullptr;
}

bool CLayerCollection::containsEcuShared(const ODBObject* object) const {
    const auto& items = m_arrays[4];
    for (INT_PTR i = 0; i < items.GetSize(); ++i)
        if (items[i]->object == object) return true;
    return false;
}

CLayerItem* CLayerCollection::hitTest(POINT p) const {
    for (const auto& items : m_arrays)
        for (INT_PTR i = 0; i < items.GetSize(); ++i) {
            const RECT& r = items[i]->rectangle;
            // Right and bottom edges are outside: a box at left 20 with width 100 is hit from x 20
            // to 119. Unplaced items have an empty rectangle and are not hit.
            if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return items[i];
        }
    return nullptr;
}

// Works on the item's whole array, the item included. As rows 1, 3, 5 and 7 share one array,
// selecting a shared layer clears the shared layers of all four rows.
void CLayerCollection::clearRowSelection(const CLayerItem* item) {
    const int a = item ? arrayOfRowType(item->rowType) : 0;
    if (!a) return;
    auto& items = array(a);
    for (INT_PTR i = 0; i < items.GetSize(); ++i) items[i]->selected = false;
}

void CLayerCollection::clearItems() {
    for (auto& items : m_arrays) {
        for (INT_PTR i = 0; i < items.GetSize(); ++i) delete items[i];
        items.RemoveAll();
    }
}

void CLayerCollection::layoutItems() {
    for (int a : {6, 1, 2, 3, 4, 5}) {
        auto& items = array(a);
        // Sum of the widths already placed in this array. It runs on across the four rows of
        // shared layers, so their boxes never overlap horizontally even in different rows.
        int before = 0;
        for (INT_PTR i = 0; i < items.GetSize(); ++i) {
            CLayerItem* item = items[i];
            // Ten pixels per character plus two characters of margin. Names of 8 and 3 characters
            // give widths 100 and 50, placed at left 20 and 140, and the second one raises extentX
            // to at least 230.
            item->width = (item->name.GetLength() + 2) * 10;
            const int left = 20 + before + 20 * static_cast<int>(i);
            const int top = item->rowType * 80 + 15;
            item->rectangle = RECT{left, top, left + item->width, top + 20};
            item->centreX = left + item->width / 2;
            item->topAnchor = POINT{item->centreX, top};
            item->bottomAnchor = POINT{item->centreX, top + 20};
            item->placed = true;
            extentX = std::max(extentX, left + item->width + 40);
            extentY = std::max(extentY, item->rowType * 80 + 110);
            before += item->width;
        }
    }
}

void CLayerCollection::drawItems(CDC* dc) {
    for (auto& items : m_arrays)
        for (INT_PTR i = 0; i < items.GetSize(); ++i) items[i]->draw(dc);
}

// ---- the control

CLayerDiagramCtrl::~CLayerDiagramCtrl() {
    // Connections go before the items they point at, and the items release their database objects
    // before the root is dropped.
    m_connections.clear();
    m_layers.clearItems();
    m_root = OmxKelmotDbPtr();
}

COLORREF CLayerDiagramCtrl::itemColour(int rowType) {
    switch (rowType) {
    case 0: return RGB(255, 204, 255);
    case 1: case 3: case 5: case 7: return RGB(255, 255, 204);
    case 2: return RGB(255, 204, 204);
    case 4: return RGB(204, 236, 255);
    case 6: return RGB(204, 255, 204);
    case 8: return RGB(204, 255, 255);
    default: return RGB(255, 255, 255);
    }
}

// Old connections are cleared before the items they point at. Layout must precede
// buildConnections, because a connection copies the anchors when constructed and would otherwise
// start and end at 0,0. A null root leaves the diagram empty.
void CLayerDiagramCtrl::setRoot(OmxKelmotDbPtr root, bool selectable) {
    m_root = root;
    m_selectable = selectable ? 1 : 0;
    m_connections.clear();
    m_layers.clearItems();
    buildItems();
    m_layers.layoutItems();
    buildConnections();
}

void CLayerDiagramCtrl::buildItems() {
    ODBObject* root = m_root.object();
    if (!root) return;
    for (ODBObject* comparams : itemsOf(root, "ComparamSpecs")) m_layers.addItem(new CLayerItemComparmSpec(comparams));
    for (ODBObject* container : itemsOf(root, "DiagLayerContainers"))
        for (const LayerKind& kind : kKinds)
            for (ODBObject* layer : itemsOf(container, kind.list)) {
                m_layers.addItem(new CLayerItem(layer, kind.rowType));
                std::vector<ODBObjectPtr> related = parentLayers(layer);
                for (ODBObjectPtr& imported : importedLayers(layer)) related.push_back(imported);
                // A shared layer gets one box, in the row above the first layer found to use it.
                // Containers are walked one after another, so a layer first met under an ECU
                // variant stays in row 7 even if a protocol in a later container uses it too.
                for (const ODBObjectPtr& other : related)
                    if (other->getClassId() == kEcuShared && !m_layers.containsEcuShared(other.get()))
                        m_layers.addItem(new CLayerItemEcuShared(other.get(), kind.rowType - 1));
            }
}

// Runs as a second pass over the same lists, so a parent stored in a later container already has
// its box. Targets without a box get no line.
void CLayerDiagramCtrl::buildConnections() {
    ODBObject* root = m_root.object();
    if (!root) return;
    for (ODBObject* container : itemsOf(root, "DiagLayerContainers"))
        for (int k = 3; k >= 0; --k)
            for (ODBObject* layer : itemsOf(container, kKinds[k].list)) {
                CLayerItem* item = m_layers.findItem(layer);
                if (!item) continue;
                for (const ODBObjectPtr& parent : parentLayers(layer))
                    if (CLayerItem* p = m_layers.findItem(parent.get())) m_connections.addInheritConnection(p, item);
                // Only protocols are linked to a comparam spec. An unresolved reference arrives in
                // findItem as null and yields no line.
                if (layer->getClassId() == kProtocol)
                    if (const orvadb::MemberMeta* m = memberOf(layer, "ComparamSpecRef"))
                        if (CLayerItem* s = m_layers.findItem(resolved(orvadb::getReference(layer, m)).get()))
                            m_connections.addRefConnection(s, item);
                for (const ODBObjectPtr& imported : importedLayers(layer))
                    if (CLayerItem* i = m_layers.findItem(imported.get())) m_connections.addRefConnection(i, item);
            }
}

BOOL CLayerDiagramCtrl::createDiagram(const RECT& rect, CWnd* parent, UINT id) {
    return create(rect, parent, id, m_layers.extentX, m_layers.extentY, RGB(255, 255, 255));
}

void CLayerDiagramCtrl::draw(CDC* dc) {
    m_connections.draw(dc);
    m_layers.drawItems(dc);
}

void CLayerDiagramCtrl::OnLButtonDown(UINT flags, CPoint point) {
    if (m_selectable) {
        CLayerItem* hit = m_layers.hitTest(point);
        // Boxes in row 0, the comparam specs, do not react to clicks.
        if (hit && hit->rowType != 0) {
            // Read before clearing, because clearRowSelection resets the clicked item as well.
            // Clicking a selected box therefore deselects it, and clicking another moves the
            // selection within that array.
            const bool was = hit->selected;
            m_layers.clearRowSelection(hit);
            hit->selected = !was;
            Invalidate(TRUE);
        }
    }
    CScrollDrawCtrl::OnLButtonDown(flags, point);
}
