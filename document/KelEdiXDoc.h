// The document of one database file, as far as the hub and the output area call it.
#pragma once

#include "platform/mfc/afxdocview.h"

class CChildFrame;
class DbManager;

class CKelEdiXDoc : public CDocument {
public:
    // Stamps the ODX version, announces the save and commits the database.
    virtual bool commitDatabase() = 0;
    virtual DbManager* getDbManager() const = 0;
    // The Expert-View frame as it stored itself when it created its client area; null before.
    CChildFrame* getExpertViewFrame() const { return m_expertViewFrame; }
    void setExpertViewFrame(CChildFrame* frame) { m_expertViewFrame = frame; }

protected:
    CChildFrame* m_expertViewFrame = nullptr;
};
