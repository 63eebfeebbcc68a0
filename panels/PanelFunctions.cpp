/*
 * Helpers for panels: they read names from navigation paths, move and collect list rows, name new
 * elements and fetch a service's responses. They keep no state between calls; lists, objects and
 * move operations come from the caller. The two that change a list's rows, moveSelectedRows and
 * clearPrimaryListRows, first end a running cell edit.
 */
#include "panels/PanelFunctions.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "editors/choice/TypeCombos.h"
#include "lists/EditListControl.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"

// With path "<A::x><B::y>", marker "B::" and skip 0, the marker is found at 7, so the name runs
// from 10 up to the ">" at 11 and is "y". Without a marker but with fallback it starts at 1 and is
// "A::x".
CString nameAfterPathMarker(const char16_t* path, const char16_t* marker, int skip, bool fallback) {
    if (!path) return CString();
    std::u16string_view p(path);
    size_t start;
    const size_t at = marker && *marker ? p.find(marker) : std::u16string_view::npos;
    // A negative skip counts as 0; cast to size_t it would become a huge offset.
    if (at != std::u16string_view::npos) start = at + std::char_traits<char16_t>::length(marker) + static_cast<size_t>(std::max(skip, 0));
    else if (fallback) start = 1;
    else return CString();
    if (start >= p.size()) return CString();
    const size_t end = p.find(u'>', start);
    if (end == std::u16string_view::npos) return CString();
    return CString(std::u16string(p.substr(start, end - start)).c_str());
}

LRESULT moveSelectedRows(CEditListControl& list, int step, const MoveOperation& moveUp, const MoveOperation& moveDown) {
    if (list.isReadOnly()) return 0;
    // Commits the open cell while its row still has its old index.
    list.endEdit(true);
    CArray<int> selected;
    list.getSelectedRows(selected);
    std::vector<int> rows;
    for (INT_PTR i = 0; i < selected.GetSize(); ++i) rows.push_back(selected[i]);
    const bool down = step == 1;
    // Towards the end the highest row goes first, towards the start the lowest.
    std::sort(rows.begin(), rows.end());
    if (down) std::reverse(rows.begin(), rows.end());
    // -1 means that no row has moved yet; with nothing selected, row 0 becomes current.
    int current = rows.empty() ? 0 : -1;
    std::vector<int> landed;
    bool stopped = false;
    // Rows 1 and 2 of four moved down are taken as 2, 1: 2 goes to 3, then 1 to 2. Rows 2 and 3
    // stay selected and 2 is current. Had 3 been selected too, its refusal would have stopped both
    // others.
    for (int row : rows) {
        int to = row;
        if (!stopped) {
            const int answer = row >= 0 ? (down ? moveDown : moveUp)(static_cast<uint32_t>(row)) : -1;
            if (answer >= 0 && answer != row) {
                // The owner's operation has already moved the element; this makes the shown rows
                // follow.
                list.swapRows(row, answer);
                to = answer;
                current = answer;
            } else {
                stopped = true;
            }
        }
        landed.push_back(to);
    }
    // Nothing moved, so the row that was tried first becomes current.
    if (current < 0) current = rows.front();
    list.clearCellSelection();
    if (landed.size() > 1)
        for (int row : landed) list.toggleRowSelection(row);
    list.setCurrentRow(current);
    return 0;
}

CString makeNewElementName(DbObjectClass classId) {
    const MString name = getClassName(classId);
    // Cuts the first three characters, so "OmxDtc" gives "<new Dtc>". A name of three characters
    // or fewer leaves "<new >".
    const MString bare = name.size() > 3 ? name.substr(3) : MString();
    return CString((u"<new " + bare + u">").c_str());
}

std::vector<ODBObjectPtr> selectedRowObjects(CEditListControl& list) {
    CArray<int> selected;
    list.getSelectedRows(selected);
    std::vector<int> rows;
    for (INT_PTR i = 0; i < selected.GetSize(); ++i) rows.push_back(selected[i]);
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    std::vector<ODBObjectPtr> objects;
    // Rows without an object are left out, so the result can be shorter than the selection.
    for (int row : rows)
        if (ODBObjectPtr o = list.getRowObject(row)) objects.push_back(o);
    return objects;
}

DbObjectClass newRowKindClass(const CEditListControl& list) {
    for (int i = 0; i < list.getColumnCount(); ++i)
        if (const CColumnItemData* c = list.getColumnData(i))
            if (const auto* kinds = dynamic_cast<const CKindOffering*>(c->editor)) return kinds->firstOfferedClass();
    return 0;
}

ODBObjectPtr getServicePosResponseAt(ODBObject* service, uint32_t index) {
    // The typed pointer and then the index are tested before the target is asked for; either
    // failure answers null.
    OmxDiagServicePtr s{ODBObjectPtr(service)};
    return s && index < s->getPosResponseRefsCount() ? s->getPosResponseRefsTarget(index) : ODBObjectPtr();
}

ODBObjectPtr getServiceNegResponseAt(ODBObject* service, uint32_t index) {
    OmxDiagServicePtr s{ODBObjectPtr(service)};
    return s && index < s->getNegResponseRefsCount() ? s->getNegResponseRefsTarget(index) : ODBObjectPtr();
}

void clearPrimaryListRows(CEditListControl& list) {
    if (!list.GetSafeHwnd()) return;
    list.endEdit(true);
    list.deleteAllRows();
}
