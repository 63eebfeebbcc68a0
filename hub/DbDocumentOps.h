// What the hub and the output area ask of a database document. The document implements it, so
// that the hub reaches the document without knowing it.
#pragma once

class CChildFrame;

class DbDocumentOps {
public:
    // Stamps the ODX version, announces the save and commits the database. True when it did.
    virtual bool commitDatabase() = 0;
    // The document's Expert-View frame, or null.
    virtual CChildFrame* getExpertViewFrame() const = 0;

protected:
    ~DbDocumentOps() = default;
};
