// The node record of every tree item: what the item stands for (an element, a category of
// elements, a fixed node), its caption and flags, and the column texts of tree-list rows.
#pragma once

#include <cstdint>

#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxstr.h"
#include "platform/orvadb/types.h"

class CItemInfo {
public:
    // In-place editor kind of a tree-list column (the editable tree list gives the values).
    typedef int CONTROLTYPE;

    // Flags.
    static constexpr uint32_t kCategory = 0x2;      // childClassId is valid
    static constexpr uint32_t kFolder = 0x4;        // icon follows the expansion (100 / 101)
    static constexpr uint32_t kNew = 0x10;          // "New data" is offered on the node
    static constexpr uint32_t kNotDeletable = 0x200;
    static constexpr uint32_t kWizard = 0x400;      // the element can be edited with its wizard

    // Kind 1, caption the element's short name, one reference held.
    explicit CItemInfo(ODBObject* element);
    explicit CItemInfo(int kind);
    CItemInfo(int kind, const CString& caption, ODBObject* element);
    CItemInfo(int kind, DbObjectClass childClass, ODBObject* element);
    CItemInfo();
    // A DbManager that stored this record forgets it.
    virtual ~CItemInfo();
    CItemInfo(const CItemInfo&) = delete;
    CItemInfo& operator=(const CItemInfo&) = delete;

    const CString& getText() const { return text; }
    void setText(const CString& caption) { text = caption; }
    // False unless the node is a category (flag 0x2).
    bool getChildClassId(DbObjectClass& cls) const;
    int getIndex() const { return index; }
    void setIndex(int i) { index = i; }
    void addSubItemText(const CString& s) { subItemTexts.Add(s); }
    // Grows the array as needed.
    void setSubItemText(int i, const CString& s);
    // Outside 0..count-1 raises the layer's invalid-argument exception.
    void getSubItemText(CString& s, int i) const;
    int getSubItemCount() const { return static_cast<int>(subItemTexts.GetSize()); }
    bool getControlType(int subItem, CONTROLTYPE& type) const;

    ODBObject* getObject() const { return object; }
    // Replaces the element (the record's reference moves to the new one).
    void setObject(ODBObject* element);

    bool treatAsDefined = false;
    uint32_t kind = 0;
    DbObjectClass childClassId = 0;
    CString text;
    uint32_t flags = 0;
    uint32_t state = 0;
    CMap<int, int, CONTROLTYPE, CONTROLTYPE> controlTypes;
    CMap<int, int, CStringList*, CStringList*> valueLists;   // not owned
    CStringArray subItemTexts;
    int index = -1;
    ODBObject* object = nullptr;
};
