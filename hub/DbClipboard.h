// The object clipboard as the document and its manager use it: one instance for the whole
// program (the main frame's), shared by every open database. The clipboard itself (a private
// object database) and the paste into a target come with the clipboard's own code.
#pragma once

class DbManager;
class ODBObject;

class DbClipboard {
public:
    virtual ~DbClipboard() = default;
    // Copies the object with what it references; without append the old content goes. False
    // when the clipboard refuses the object (its content is kept then).
    virtual bool copy(ODBObject* object, bool append) = 0;
    // Pastes every item into the manager's paste target (else the Data Navigator's selection),
    // following the manager's paste flag and reference-list mark.
    virtual void paste(DbManager& manager) = 0;
    virtual void clear() {}
    // The number of entries and entry i's copied element (null past the end).
    virtual int getCount() const { return 0; }
    virtual ODBObject* getItem(int index) const { return nullptr; }
};
