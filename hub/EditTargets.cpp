/*
 * Identifies windows by run-time class name or by an interface cast.
 */
#include "hub/EditTargets.h"

#include <cstring>

#include "platform/mfc/afxwin.h"

bool isWindowOfClass(const CWnd* window, const char* className) {
    if (!window || !className) return false;
    // Climbing the base classes lets a derived window match its base's name.
    for (const CRuntimeClass* c = window->GetRuntimeClass(); c; c = c->m_pBaseClass)
        if (c->m_lpszClassName && std::strcmp(c->m_lpszClassName, className) == 0) return true;
    return false;
}

bool isFocusInComparamTree() { return dynamic_cast<ComparamTreeOps*>(CWnd::GetFocus()) != nullptr; }
