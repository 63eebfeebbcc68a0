// The library of a prog-code, the protocol of a reference that may be a short name, and the
// file of an A-block (an ODX document of the database or an external path). Each also hands
// back the dialog's text.
#pragma once

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/classes.h"

class DbManager;

bool selectLibrary(ODBObjectPtr context, OmxLibraryPtr& target, CString& text, DbManager* dbManager);
// text: in, names the protocol preselected when no target is given.
bool selectProtocol(ODBObjectPtr context, OmxProtocolPtr& target, DbManager* dbManager, CString& text);
// Kind internal: the document and an empty text; external: no document and the path.
bool selectOdxFileRef(ODBObjectPtr context, OmxOdxCategoryPtr& target, CString& text, DbManager* dbManager);
