// Shared pieces of the hub tests: a recording view, a temporary folder, a small model.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hub/DbManager.h"
#include "hub/DbView.h"
#include "platform/orvadb/orvadb.h"
#include "tests/support/kelmot_test_support.h"

namespace hubtest {

inline std::string u8(const MString& s) { return orvadb::toUtf8(s); }
// CString goes through MString first, so both overloads end in the same UTF-8 conversion.
inline std::string u8(const CString& s) { return orvadb::toUtf8(MString(s.GetString())); }
// A null pointer becomes the text "null", so the callbacks below can log an argument without
// testing it: a change from nothing to B logs "changing(null,B)".
inline std::string name(ODBObject* o) { return o ? u8(o->getShortName()) : std::string("null"); }

// Logs every notification as one text, in order.
class Recorder : public DbView {
public:
    // Grows in call order and is not emptied here; a test interested only in later events has to
    // clear it first.
    std::vector<std::string> log;
    // The separator depends on whether s is still empty: "closing" and "closed" give "closing
    // closed", and an empty log gives an empty string.
    std::string joined() const {
        std::string s;
        for (const auto& l : log) s += (s.empty() ? "" : " ") + l;
        return s;
    }
    void onBeforeSave() override { log.push_back("beforeSave"); }
    void onLocationChanged(ODBObject* l) override { log.push_back("changed(" + name(l) + ")"); }
    void onLocationChanging(ODBObject* o, ODBObject* n) override {
        log.push_back("changing(" + name(o) + "," + name(n) + ")");
    }
    void onElementSelected(ODBObject* e) override { log.push_back("element(" + name(e) + ")"); }
    void onDescriptionObject(DbManager*, ODBObject* o) override { log.push_back("description(" + name(o) + ")"); }
    void onLocationSelected(ODBObject* l) override { log.push_back("selected(" + name(l) + ")"); }
    // This entry and the next two leave out the object's name: o is not read, and the log cannot
    // tell which object was meant.
    void onObjectChanged(ODBObject* o) override { log.push_back("objectChanged"); }
    void onObjectInserted(ODBObject* o) override { log.push_back("objectInserted"); }
    void onObjectDeleted(ODBObject* o) override { log.push_back("objectDeleted"); }
    void onObjectRelabelled(ODBObject* o) override { log.push_back("relabelled(" + name(o) + ")"); }
    void onDatabaseClosed() override { log.push_back("closed"); }
    void onDatabaseOpened() override { log.push_back("opened"); }
    void onReload() override { log.push_back("reload"); }
    void onDatabaseClosing() override { log.push_back("closing"); }
    void onListSelection(ODBObject* o) override { log.push_back("list(" + name(o) + ")"); }
    void onEditCommand() override { log.push_back("edit"); }
    void onEcuViewElementSelected(CItemInfo*) override { log.push_back("ecuView"); }
};

// Owns one directory for its lifetime; the destructor deletes it with its contents, so paths from
// file() must not be used afterwards.
struct TempDir {
    std::filesystem::path dir;
    TempDir() {
        // mkdtemp replaces the six X in place, so this has to be a writable array.
        char tmpl[] = "/tmp/kelmot_hub_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(dir); }
    // Only builds the path; no file is created.
    CString file(const char* n) const { return CString((dir / n).string().c_str()); }
};

}  // namespace hubtest
