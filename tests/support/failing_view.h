// A view that makes one model operation fail: it throws once on the insertion of an object of a
// class, or on the n-th deletion of one, as a view that breaks while it follows the model would.
#pragma once

#include <stdexcept>
#include <string>

#include "hub/DbView.h"
#include "platform/orvadb/odb.h"

namespace kelmot::test {

struct FailingView : DbView {
    explicit FailingView(uint32_t objectClass, std::string message = "No room for another row")
        : objectClass(objectClass), message(std::move(message)) {}
    uint32_t objectClass;
    std::string message;
    bool onInsert = false;
    int onDeletion = 0;  // the deletion that fails, counted from 1 (0: none)
    int deletions = 0;

    // Armed for the next insertion, or for the n-th deletion from now.
    void failInsert() { onInsert = true; }
    void failDeletion(int n) {
        onDeletion = n;
        deletions = 0;
    }
    void onObjectInserted(ODBObject* o) override {
        if (o && o->isA(objectClass) && onInsert) {
            onInsert = false;
            throw std::runtime_error(message);
        }
    }
    void onObjectDeleted(ODBObject* o) override {
        if (o && o->isA(objectClass) && onDeletion && ++deletions == onDeletion) {
            onDeletion = 0;
            throw std::runtime_error(message);
        }
    }
};

// The database's own event road, in front of the DbManager: the n-th insertion or change of an
// object of a class throws there, as a write the model refuses, also while the DbManager holds
// back its broadcasts.
struct RefusingCallback : OdbEventCallback {
    RefusingCallback(ODB* db, uint32_t objectClass, std::string reason)
        : db(db), next(db->getEventCallback()), objectClass(objectClass), reason(std::move(reason)) {
        db->setEventCallback(this);
    }
    ~RefusingCallback() override { db->setEventCallback(next); }
    ODB* db;
    OdbEventCallback* next;
    uint32_t objectClass;
    std::string reason;
    int onInsertion = 0, onChange = 0;  // the one that fails, counted from 1 (0: none)
    int insertions = 0, changes = 0;

    void refuseInsertion(int n) {
        onInsertion = n;
        insertions = 0;
    }
    void refuseChange(int n) {
        onChange = n;
        changes = 0;
    }
    bool counts(ODBObject* o, int& seen, int& armed) {
        if (!o || !o->isA(objectClass) || !armed || ++seen != armed) return false;
        armed = 0;
        return true;
    }
    void objectInserted(ODBObject* o) override {
        if (counts(o, insertions, onInsertion)) throw std::runtime_error(reason);
        if (next) next->objectInserted(o);
    }
    void objectChanged(ODBObject* o) override {
        if (counts(o, changes, onChange)) throw std::runtime_error(reason);
        if (next) next->objectChanged(o);
    }
    void objectDeleted(ODBObject* o) override { if (next) next->objectDeleted(o); }
    void objectMoved(ODBObject* o) override { if (next) next->objectMoved(o); }
    void objectRelabelled(ODBObject* o) override { if (next) next->objectRelabelled(o); }
    void message(int kind, const MString& text) override { if (next) next->message(kind, text); }
};

}  // namespace kelmot::test
