// The document of one database file, as far as the hub calls it. The document/view framework
// is not there yet: the full document derives from CDocument and keeps these members.
#pragma once

#include "platform/mfc/afxstr.h"

class DbManager;

class CKelEdiXDoc {
public:
    virtual ~CKelEdiXDoc() = default;
    virtual CString GetPathName() const { return m_strPathName; }
    // Stamps the ODX version, announces the save and commits the database.
    virtual bool commitDatabase() = 0;
    virtual DbManager* getDbManager() const = 0;

protected:
    CString m_strPathName;
};
