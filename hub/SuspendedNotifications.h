// Stops the DbManager's broadcasts to the views while it lives, however the bulk change it
// guards ends; the caller announces the result once, complete.
#pragma once

#include "hub/DbManager.h"

class SuspendedNotifications {
public:
    explicit SuspendedNotifications(DbManager* manager) : m_manager(manager) {
        if (m_manager) m_manager->suspendNotifications(false);
    }
    ~SuspendedNotifications() {
        if (m_manager) m_manager->suspendNotifications(true);
    }
    SuspendedNotifications(const SuspendedNotifications&) = delete;
    SuspendedNotifications& operator=(const SuspendedNotifications&) = delete;

private:
    DbManager* m_manager;
};
