/*
 * Ties field editors to their DbManager for commits and write blocking, and holds two text
 * helpers.
 */
#include "editors/DbControl.h"

#include <cstdio>

#include "platform/orvadb/odb.h"

void CDbControl::commitDatabase() {
    if (m_manager)
        if (ODB* db = m_manager->getDatabase()) db->commit(true);
}

bool CDbControl::isManagerBlocked() const {
    return m_manager && (m_manager->isReadOnly() || m_manager->isEditBlocked());
}

bool CDbControl::attachForBind(bool readOnly) {
    attachToDbManager(controlWnd());
    return isManagerBlocked() || readOnly;
}

void setWindowTextIfChanged(CWnd* window, const char16_t* text) {
    if (!window || !window->GetSafeHwnd()) return;
    CString current;
    window->GetWindowText(current);
    const CString wanted = text ? CString(text) : CString();
    // Writing equal text again would move an edit's caret and send another change notification.
    if (current != wanted) window->SetWindowText(wanted);
}

CString& formatDoubleShort(CString& text, double value) {
    // 1.5 first becomes "1.500000", 8 characters, so the second format makes it "1.5".
    text.Format(u"%f", value);
    if (text.GetLength() > 7) text.Format(u"%.15g", value);
    return text;
}
