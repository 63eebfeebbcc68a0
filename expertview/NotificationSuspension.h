// The views hear nothing while a command changes the object model in several steps; the
// command reports the changes itself afterwards. Released also when the object model throws.
#pragma once

#include "hub/DbManager.h"

class NotificationSuspension {
public:
    explicit NotificationSuspension(DbManager* manager) : m_manager(manager) {
        if (m_manager) m_manager->suspendNotifications(false);
    }
    ~NotificationSuspension() { resume(); }
    // Resumes before the end of the scope; later calls do nothing.
    void resume() {
        if (m_manager) m_manager->suspendNotifications(true);
        m_manager = nullptr;
    }
    NotificationSuspension(const NotificationSuspension&) = delete;
    NotificationSuspension& operator=(const NotificationSuspension&) = delete;

private:
    DbManager* m_manager;
};
