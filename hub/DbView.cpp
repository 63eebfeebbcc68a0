/*
 * Ties views to a DbManager: a view stores its manager and registers with it, and unregisters when
 * destroyed. Attachment climbs a window's ancestors and shares the first manager found.
 */
#include "hub/DbView.h"

#include "hub/DbManager.h"
#include "platform/mfc/afxwin.h"

DbView::~DbView() { destroyView(); }

void DbView::destroyView() {
    if (m_manager) m_manager->unregisterView(this);
    // Clearing the pointer makes a second call, such as the destructor's, do nothing.
    m_manager = nullptr;
}

void DbView::setDbManager(DbManager* manager) {
    // A view handed to another manager, or to none, hears nothing more from the one it had.
    if (m_manager && m_manager != manager) m_manager->unregisterView(this);
    m_manager = manager;
    if (manager) manager->registerView(this);
}

void DbView::addDbManager(DbManager* manager) {
    m_manager = manager;
    if (manager) manager->registerView(this);
}

DbView* dbViewOf(CWnd* window) { return dynamic_cast<DbView*>(window); }

void DbView::attachToDbManager(CWnd* window) {
    if (!window) window = dynamic_cast<CWnd*>(this);
    if (!window) return;
    DbView* view = dbViewOf(window);
    // A window that is no view itself lends only its position; this view is then attached.
    if (!view) view = this;
    for (CWnd* p = window->GetParent(); p; p = p->GetParent()) {
        DbView* parentView = dbViewOf(p);
        if (!parentView || !parentView->m_manager) continue;
        DbManager* manager = parentView->m_manager;
        view->setDbManager(manager);
        if (manager->isReadOnly() || manager->isEditBlocked()) view->m_readOnly = true;
        return;
    }
}
