// The customer-version field of the database properties: an unsigned attribute shown and typed
// as upper-case hexadecimal digits without prefix. The least of the unsigned-number editor
// family that the properties dialog needs; header-only so that the editor family can take it
// over.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "document/DbManager.h"
#include "document/DbView.h"
#include "platform/mfc/afxwin.h"
#include "platform/orvadb/orvadb.h"

template <class Element>
class CReserved_3UnsignedEdit : public CEdit, public DbView {
public:
    // Binds to the element: attaches to the dialog's manager (or keeps the one given before),
    // shows the value, and is read-only when the manager is or readOnly is set.
    void bindTyped(ODBObject* element, bool readOnly) {
        m_element = element;
        if (!getDbManager()) attachToDbManager(this);
        DbManager* m = getDbManager();
        m_readOnly = readOnly || (m && (m->isReadOnly() || m->isEditBlocked()));
        if (m_hWnd) SetReadOnly(m_readOnly);
        refresh();
    }
    bool isBoundTo(ODBObject* object) const { return object && m_element.get() == object; }

    static CString formatValue(uint32_t value) {
        CString text;
        text.Format(u"%X", value);
        return text;
    }

    void refresh() {
        if (m_refreshing || m_committing || !m_hWnd) return;
        m_refreshing = true;
        SetWindowText(m_element ? formatValue(typed()->getReserved_3()) : CString());
        m_refreshing = false;
    }

    // Writes the typed text (hexadecimal; empty writes 0) to the element.
    void commit() {
        if (m_refreshing || m_committing || !m_element || m_readOnly || !m_hWnd) return;
        CString text;
        GetWindowText(text);
        const std::string digits = text.Trim().ToUtf8();
        char* end = nullptr;
        const unsigned long value = digits.empty() ? 0 : std::strtoul(digits.c_str(), &end, 16);
        if (!digits.empty() && (!end || *end)) return;   // not hexadecimal: keep the old value
        m_committing = true;
        if (typed()->getReserved_3() != static_cast<uint32_t>(value))
            typed()->setReserved_3(static_cast<uint32_t>(value));
        m_committing = false;
    }

    void clear() {
        m_element = nullptr;
        if (m_hWnd) SetWindowText(u"");
    }

    void onObjectChanged(ODBObject* object) override {
        if (isBoundTo(object)) refresh();
    }

private:
    Element* typed() const { return static_cast<Element*>(m_element.get()); }
    ODBObjectPtr m_element;
    bool m_refreshing = false;
    bool m_committing = false;
};
