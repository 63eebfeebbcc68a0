// The list of the children of one parent element: holds the parent and (re)fills itself from
// one of the parent's collections. Columns, editors and rows are the list's.
#pragma once

#include "hub/DbManager.h"
#include "lists/EditListControl.h"

namespace grid {

// How a grid class differs from the common fill.
enum class Fill : uint8_t {
    Common,
    ClearsFirst,       // every row removed first; nothing added while the list has no window
    Coefficients,      // V elements, index text "%d" in the first column
    ComparamPlain,     // references whose target is a COMPARAM; broadcasts its current row after a fill
    ComparamComplex,   // references whose target is a COMPLEX-COMPARAM
    ParentOnly,        // holds the parent; the host adds the rows
};

// A grid class's fill, one record per kind of grid.
struct Spec {
    // The parent's collection: "" the first list (or single child) of the child class;
    // "Member" a list, a single child or a reference list (its targets; a list of reference
    // elements gives their targets too); "Child.Member" the member of the parent's child;
    // "A|B" the first of the two that is not empty.
    const char* collection = "";
    Fill fill = Fill::Common;
    bool holdNotifications = false;
    bool keepOrder = false;           // rows stay in the collection's order, never sorted
    bool numerator = false;           // coefficient grids: the half a grid always shows
    DbObjectClass refillOnInsert = 0; // an inserted element of this class refills the grid
    DbObjectClass refillOnChange = 0; // a changed element of this class refills it ...
    DbObjectClass changeRowClass = 0; // ... while the list's row class is this one
};

// One entry of a collection: the element its row stands for, or, for a reference that resolves
// to nothing, that reference (with the reference element, if the collection holds such, as object).
struct Entry {
    ODBObjectPtr object;
    ODBReferencePtr unresolved;
};

// Index of the parent's child list that holds elements of class child; -1 when none.
int findChildList(ODBObject* parent, DbObjectClass child);
// Whether object stands in that list of parent.
bool isInChildList(ODBObject* parent, DbObjectClass child, const ODBObject* object);
// The entries that the grid's collection of parent lists, in stored order (none skipped where an
// entry yields nothing: the index still counts, the entry gives no row).
std::vector<Entry> collectChildren(ODBObject* parent, DbObjectClass child, const Spec& spec, bool numerator);
// Steps of a fill after the parent is held: rows added (sorting deferred), then one sort.
void addRows(CEditListControl& list, ODBObject* parent, DbObjectClass child, const Spec& spec, bool numerator);
// Removes every row record and every item (the refill of the grids that refill themselves).
void removeAllRows(CEditListControl& list);

}  // namespace grid

template <class ParentPtr, class ChildPtr>
class CDbGridCtrl : public CEditListControl {
public:
    CDbGridCtrl() = default;
    ~CDbGridCtrl() override { m_parent = ParentPtr(); }

    // Holds the parent and adds one row per child; rows already there stay (except for the
    // grids that clear first). A fill started while one is running (a host refilling from the
    // plain comparam grid's own broadcast) is ignored.
    virtual void fillFromParent(ParentPtr parent, bool numerator = false) {
        if (m_filling) return;
        m_filling = true;
        const grid::Spec& spec = gridSpec();
        if (spec.fill == grid::Fill::Coefficients) numerator = spec.numerator;
        DbManager* manager = getDbManager();
        const bool hold = spec.holdNotifications && manager;
        if (hold) manager->suspendNotifications(false);
        m_parent = parent;
        m_numerator = numerator;
        if (m_parent && spec.fill != grid::Fill::ParentOnly)
            grid::addRows(*this, m_parent.object(), ChildPtr::classId, spec, numerator);
        if (hold) manager->suspendNotifications(true);
        if (spec.fill == grid::Fill::ComparamPlain && manager) {
            const int row = getCurrentRow();
            ODBObjectPtr current = row >= 0 ? getRowObject(row) : ODBObjectPtr();
            manager->notifyListSelection(current.get());
        }
        m_filling = false;
    }

    // After an undo or redo: the rows anew, and the current cell on the same element where it
    // still has a row.
    void onReload() override {
        const ODBObjectPtr current = getRowObject(getCurrentRow());
        const int column = getCurrentColumn();
        grid::removeAllRows(*this);
        fillFromParent(m_parent, m_numerator);
        if (current) selectCellOf(current.get(), column);
    }

    void onObjectInserted(ODBObject* object) override {
        const grid::Spec& rules = gridSpec();
        if (rules.refillOnInsert) {
            if (object && object->getClassId() == rules.refillOnInsert) refillFromParent();
            return;
        }
        // A grid over the parent's own child list takes no child of another parent, and every kind
        // that list holds (a request's PARAM list holds the concrete kinds of parameter).
        if (object && !*rules.collection && rules.fill == grid::Fill::Common && m_parent) {
            if (object->getParent() != m_parent.object()) return;
            if (object->getClassId() != getRowClassId() && object->isA(getRowClassId()) &&
                grid::isInChildList(m_parent.object(), getRowClassId(), object))
                return addInsertedRow(object);
        }
        CEditListControl::onObjectInserted(object);
    }

    void onObjectChanged(ODBObject* object) override {
        const grid::Spec& rules = gridSpec();
        if (rules.refillOnChange && object && object->getClassId() == rules.refillOnChange &&
            getRowClassId() == rules.changeRowClass) {
            refillFromParent();
            return;
        }
        CEditListControl::onObjectChanged(object);
    }

    // Most grids bind a cell's editor to the row element itself.
    ODBObjectPtr getCellObject(ODBObject* rowObject, int) override { return ODBObjectPtr(rowObject); }

    const ParentPtr& getParentElement() const { return m_parent; }
    // The fill of this grid class.
    virtual const grid::Spec& gridSpec() const {
        static const grid::Spec common;
        return common;
    }

protected:
    void refillFromParent() {
        grid::removeAllRows(*this);
        fillFromParent(m_parent, m_numerator);
    }

    ParentPtr m_parent;
    bool m_numerator = false;
    bool m_filling = false;
};
