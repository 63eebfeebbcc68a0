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

}  // namespace kelmot::test
