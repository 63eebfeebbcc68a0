// Pieces of the clipboard tests: databases of real managers in a temporary folder, objects made
// through the model's reflective access, and a spy that names what it hears inserted.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clipboard/ObjectClipboard.h"
#include "hub/ItemInfo.h"
#include "hub/NavigatorTrees.h"
#include "tests/document/hub_support.h"

namespace cliptest {

inline const orvadb::MemberMeta* memberOf(const ODBObject* o, const char* name) {
    const orvadb::MemberMeta* m = o ? o->getClassMeta()->member(name) : nullptr;
    EXPECT_TRUE(m) << (o ? o->getClassMeta()->name : "null") << " has no member " << name;
    return m;
}

// A new element in the owner's member, named when a name is given.
inline ODBObjectPtr add(ODBObject* owner, const char* member, DbObjectClass cls, const char16_t* name = nullptr) {
    ODBObjectPtr o = orvadb::createObject(owner, memberOf(owner, member), cls);
    EXPECT_TRUE(o) << "no " << cls << " in " << member;
    if (o && name) o->setShortName(name);
    return o;
}

// The child of that member, made when missing.
inline ODBObjectPtr child(ODBObject* owner, const char* member, DbObjectClass cls = 0) {
    const orvadb::MemberMeta* m = memberOf(owner, member);
    if (ODBObject* c = orvadb::getChildObject(owner, m)) return ODBObjectPtr(c);
    return orvadb::createObject(owner, m, cls);
}

inline ODBReferencePtr ref(ODBObject* o, const char* member) { return orvadb::getReference(o, memberOf(o, member)); }

inline std::string path(const ODBObject* o) { return o ? hubtest::u8(o->getPath()) : std::string("null"); }
inline std::string name(const ODBObject* o) { return o ? hubtest::u8(o->getShortName()) : std::string("null"); }

// A manager over a new database file of its own.
struct Target {
    hubtest::TempDir dir;
    DbManager manager;
    explicit Target(DbClipboard* clipboard, const char* file = "target.qyd") : manager(clipboard) {
        EXPECT_TRUE(manager.openDatabase(dir.file(file), false));
    }
    ODBObject* root() const { return manager.getDatabaseRoot().get(); }
    ODB* db() const { return manager.getDatabase(); }
};

// A container "D" with a base variant "B": a DOP "X" in its dictionary (with unit "U"), a
// request "RQ" whose parameter "P" refers to X, and a service "S" that refers to RQ.
struct SmallSource {
    ODBObjectPtr container, layer, dictionary, dop, unit, request, param, service;
    explicit SmallSource(ODBObject* root, const char16_t* containerName = u"D") {
        container = add(root, "DiagLayerContainers", eOmxClass_DiagLayerContainer, containerName);
        layer = add(container.get(), "BaseVariants", eOmxClass_BaseVariant, u"B");
        dictionary = child(layer.get(), "DiagDataDictionarySpec", eOmxClass_DiagDataDictionarySpec);
        ODBObjectPtr units = child(dictionary.get(), "UnitSpec", eOmxClass_UnitSpec);
        unit = add(units.get(), "Units", eOmxClass_Unit, u"U");
        dop = add(dictionary.get(), "DataObjectProps", eOmxClass_DataObjectProp, u"X");
        ref(dop.get(), "UnitRef")->setTarget(unit.get());
        request = add(layer.get(), "Requests", eOmxClass_Request, u"RQ");
        param = add(request.get(), "Params", eOmxClass_ParamValue, u"P");
        ref(param.get(), "DopRef")->setTarget(dop.get());
        service = add(layer.get(), "DiagComms", eOmxClass_DiagService, u"S");
        ref(service.get(), "RequestRef")->setTarget(request.get());
    }
};

// The Data Navigator as the target search reads it: items with records and parents.
struct FakeItemTree : ItemTreeOps {
    std::vector<std::unique_ptr<CItemInfo>> records;
    std::vector<int> parents;   // index of the parent item, -1 for a root item
    int caret = -1;
    HTREEITEM item(int i) const { return i < 0 ? nullptr : reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(i + 1)); }
    int index(HTREEITEM h) const { return static_cast<int>(reinterpret_cast<intptr_t>(h)) - 1; }
    int addItem(ODBObject* object, int parent) {
        records.push_back(object ? std::make_unique<CItemInfo>(object) : nullptr);
        parents.push_back(parent);
        return static_cast<int>(records.size()) - 1;
    }
    int selectByPath(LPCTSTR) override { return 0; }
    bool showObjectAtPath(LPCTSTR, DbObjectClass) override { return false; }
    bool hasWindow() const override { return true; }
    CItemInfo* getItemInfo(HTREEITEM h) const override { return h ? records[index(h)].get() : nullptr; }
    HTREEITEM getParentItem(HTREEITEM h) const override { return h ? item(parents[index(h)]) : nullptr; }
    HTREEITEM findItemForPathPrefix(const CString&) override { return nullptr; }
    void focusAndSelect(HTREEITEM) override {}
    HTREEITEM getCaretItem() const override { return item(caret); }
};

struct FakeFrame : CChildFrame {
    FakeItemTree tree;
    ItemTreeOps* getItemTree() override { return &tree; }
    LocationTreeOps* getLocationTree() override { return nullptr; }
    bool selectInPropertyPage(const CString&) override { return false; }
    void bringToFront() override {}
};

// The spy view: every insertion by the element's short name.
struct NamedRecorder : hubtest::Recorder {
    void onObjectInserted(ODBObject* o) override { log.push_back("inserted(" + hubtest::name(o) + ")"); }
};

// The classes and primary flags of the clipboard's entries, "S* X U" (a star marks a primary one).
inline std::string entriesOf(const ObjectClipboard& clipboard) {
    std::string out;
    for (int i = 0; i < clipboard.getCount(); ++i) {
        OmxClipboardEntryPtr e = clipboard.getEntry(i);
        out += (out.empty() ? "" : " ") + name(clipboard.getItem(i)) + (e && e->getIsPrimary() ? "*" : "");
    }
    return out;
}

}  // namespace cliptest
