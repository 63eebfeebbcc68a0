// The list of the children of one parent element: holds the parent and (re)fills itself from
// one of the parent's collections. Columns, editors and rows are the list's.
#pragma once

#include "document/DbManager.h"
#include "lists/EditListControl.h"

// The collection a grid lists: by default the parent's first child list whose items are of
// the child class (or of a base of it). A pair whose collection is another one specialises it.
namespace grid {
// Index of the parent's child list that holds elements of class child; -1 when none.
int findChildList(ODBObject* parent, DbObjectClass child);
}  // namespace grid

template <class ParentPtr, class ChildPtr>
struct GridCollection {
    static uint32_t count(const ParentPtr& parent) {
        const int list = grid::findChildList(parent.object(), ChildPtr::classId);
        return list < 0 ? 0 : parent.object()->getChildCount(static_cast<uint32_t>(list));
    }
    static ODBObjectPtr at(const ParentPtr& parent, uint32_t i) {
        const int list = grid::findChildList(parent.object(), ChildPtr::classId);
        return list < 0 ? ODBObjectPtr() : ODBObjectPtr(parent.object()->getChild(static_cast<uint32_t>(list), i));
    }
};

// How a grid fills: broadcasts held during the fill, rows kept in the collection's order.
struct GridFillPolicy {
    bool holdNotifications = false;
    bool keepOrder = false;
};

template <class ParentPtr, class ChildPtr>
class CDbGridCtrl : public CEditListControl {
public:
    CDbGridCtrl() = default;
    ~CDbGridCtrl() override { m_parent = ParentPtr(); }

    // Holds the parent and adds one row per child; rows already there stay.
    virtual void fillFromParent(ParentPtr parent, bool numerator = false) {
        DbManager* manager = getDbManager();
        const bool hold = m_policy.holdNotifications && manager;
        if (hold) manager->suspendNotifications(false);
        m_parent = parent;
        m_numerator = numerator;
        if (m_parent) {
            const bool sortWasDisabled = isSortDisabled();
            addChildRows(numerator);
            if (!sortWasDisabled && !m_policy.keepOrder && GetSafeHwnd()) sortByColumn(getSortColumn(), false);
        }
        if (hold) manager->suspendNotifications(true);
    }

    void onReload() override {
        for (int row = GetItemCount() - 1; row >= 0; --row) deleteRow(row, false);
        fillFromParent(m_parent, m_numerator);
    }

    const ParentPtr& getParentElement() const { return m_parent; }
    GridFillPolicy& fillPolicy() { return m_policy; }

protected:
    // The rows of the held parent's collection, in its order; the count is read after each one.
    virtual void addChildRows(bool numerator) {
        for (uint32_t i = 0; i < GridCollection<ParentPtr, ChildPtr>::count(m_parent); ++i) {
            ODBObjectPtr child = GridCollection<ParentPtr, ChildPtr>::at(m_parent, i);
            if (child) setRowForObject(child.get(), 1, nullptr, true);
        }
    }

    ParentPtr m_parent;
    bool m_numerator = false;
    GridFillPolicy m_policy;
};
