/*
 * Keeps a tree item's record together with a counted reference to its element. Constructors given
 * an element and the destructor all go through setObject, so each reference taken is released
 * once.
 */
#include "hub/ItemInfo.h"

#include "hub/DbManager.h"

namespace {
CString shortNameOf(ODBObject* element) {
    ODBObject* named = element ? element->cast(eOmxClass_NamedObject) : nullptr;
    return named ? CString(named->getShortName()) : CString();
}
}  // namespace

CItemInfo::CItemInfo(ODBObject* element) : kind(1), text(shortNameOf(element)) { setObject(element); }

CItemInfo::CItemInfo(int k) : kind(static_cast<uint32_t>(k)) {}

CItemInfo::CItemInfo(int k, const CString& caption, ODBObject* element)
    : kind(static_cast<uint32_t>(k)), text(caption) {
    setObject(element);
}

CItemInfo::CItemInfo(int k, DbObjectClass childClass, ODBObject* element)
    : kind(static_cast<uint32_t>(k)), childClassId(childClass), text(shortNameOf(element)) {
    setObject(element);
}

CItemInfo::CItemInfo() = default;

CItemInfo::~CItemInfo() {
    // The managers drop the record before its element is released.
    DbManager::forgetItemInfo(this);
    setObject(nullptr);
}

void CItemInfo::setObject(ODBObject* element) {
    // The new reference is taken before the old one is released, so setting the same element again
    // cannot destroy it in between.
    if (element) element->AddRef();
    ODBObject* old = object;
    object = element;
    if (old) old->Release();
}

bool CItemInfo::getChildClassId(DbObjectClass& cls) const {
    if (!(flags & kCategory)) return false;
    cls = childClassId;
    return true;
}

void CItemInfo::setSubItemText(int i, const CString& s) {
    if (i < 0) AfxThrowInvalidArgException();
    subItemTexts.SetAtGrow(i, s);
}

void CItemInfo::getSubItemText(CString& s, int i) const {
    // Unlike the setter, which grows the array, reading past the end throws.
    if (i < 0 || i >= getSubItemCount()) AfxThrowInvalidArgException();
    s = subItemTexts.GetAt(i);
}

bool CItemInfo::getControlType(int subItem, CONTROLTYPE& type) const {
    if (controlTypes.Lookup(subItem, type)) return true;
    // A column without an entry yields type 0 along with false.
    type = 0;
    return false;
}
