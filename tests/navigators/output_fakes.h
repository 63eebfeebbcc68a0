// Test doubles of the navigator trees and the frames the output area navigates into.
#pragma once

#include <string>
#include <vector>

#include "hub/NavigatorTrees.h"
#include "tests/support/kelmot_test_support.h"

namespace outtest {

using kelmot::test::u8;

// Every call of the doubles below, in order, as one log.
struct CallLog {
    std::vector<std::string> calls;
    void add(std::string s) { calls.push_back(std::move(s)); }
};

// Test double for the location tree. A selection is logged before answer is returned, so a test
// that sets answer to false still sees which path was tried, with " edit" added when editing was
// asked for.
struct FakeLocations : LocationTreeOps {
    CallLog& log;
    bool answer = true;
    explicit FakeLocations(CallLog& l) : log(l) {}
    bool selectByPath(LPCTSTR path, bool edit) override {
        log.add("location " + u8(CString(path)) + (edit ? " edit" : ""));
        return answer;
    }
    HTREEITEM findItemByShortName(LPCTSTR, HTREEITEM) override { return nullptr; }
    CItemInfo* getItemInfo(HTREEITEM) const override { return nullptr; }
};

struct FakeItems : ItemTreeOps {
    CallLog& log;
    // Decides whether findItemForPathPrefix finds an item. The lookup is logged in both cases.
    bool found = true;
    explicit FakeItems(CallLog& l) : log(l) {}
    int selectByPath(LPCTSTR path) override { log.add("item select " + u8(CString(path))); return 1; }
    bool showObjectAtPath(LPCTSTR, DbObjectClass) override { return false; }
    bool hasWindow() const override { return true; }
    CItemInfo* getItemInfo(HTREEITEM) const override { return nullptr; }
    HTREEITEM getParentItem(HTREEITEM) const override { return nullptr; }
    HTREEITEM findItemForPathPrefix(const CString& path) override {
        log.add("item " + u8(path));
        // The handle is this object's own address and serves only as a non-null value. It must not
        // be read as a tree item.
        return found ? reinterpret_cast<HTREEITEM>(this) : nullptr;
    }
    void focusAndSelect(HTREEITEM) override { log.add("item focus"); }
};

// Member order matters: log has to be bound before locations and items, because their initializers
// pass it on. By default log refers to own. With the shared constructor own stays empty and
// several frames write into one log, which keeps the order of calls across them.
struct FakeFrame : CChildFrame {
    CallLog own;
    CallLog& log;
    FakeLocations locations{log};
    FakeItems items{log};
    FakeFrame() : log(own) {}
    explicit FakeFrame(CallLog& shared) : log(shared) {}
    ItemTreeOps* getItemTree() override { return &items; }
    LocationTreeOps* getLocationTree() override { return &locations; }
    bool selectInPropertyPage(const CString&) override { return false; }
    void bringToFront() override { log.add("front"); }
};

struct FakeEcuTree : CECUViewTree {
    CallLog& log;
    bool answer = true;
    explicit FakeEcuTree(CallLog& l) : log(l) {}
    bool selectByPath(LPCTSTR path) override {
        // A null path is logged like an empty one, as "ecu " with nothing after it.
        log.add("ecu " + u8(CString(path ? path : u"")));
        return answer;
    }
    void takeFocus() override { log.add("ecu focus"); }
};

struct FakeEcuFrame : CECUViewFrame {
    CallLog log;
    FakeEcuTree tree{log};
    CECUViewTree* getTree() override { return &tree; }
};

}  // namespace outtest
