// A temporary folder or file that is removed when its owner goes: the PDX export's working
// folder and package disappear on every exit of the export.
#pragma once

#include "platform/mfc/afxstr.h"

class TemporaryPath {
public:
    // Give it only paths made by makeTempFolder, or files inside them: it removes what they name.
    explicit TemporaryPath(const CString& path = CString()) : m_path(path) {}
    ~TemporaryPath();
    TemporaryPath(const TemporaryPath&) = delete;
    TemporaryPath& operator=(const TemporaryPath&) = delete;

    const CString& path() const { return m_path; }

private:
    CString m_path;
};
