// The file of a PDX catalog's A-block: an ODX document of the database or the path of an
// external file, chosen with the choices "Internal" and "External".
#pragma once

#include <vector>

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/classes.h"

class DbManager;

// Every ODX document of the database: diag-layer containers, comparam specs, comparam subsets,
// flashes, vehicle-info specs, multiple-ECU-job specs, ECU configurations, function dictionaries.
std::vector<OmxOdxCategoryPtr> collectOdxFiles(const OmxKelmotDbPtr& root);

// The file selection of this layer ("Select Reference . . ."): opens on the document when one is
// given, else on the stored path of a file in its external state. On OK either a document and an
// empty path or no document and the path as typed; false on Cancel, nothing written.
bool selectOdxFileRef(ODBObject* context, ODBObjectPtr& document, CString& path, DbManager* manager);

// The entry function of the A-block file field: runs the installed file selection (this layer's
// own when none is installed) and writes the choice: a document as the holder's target with
// link kind 1 and an empty path; a path with link kind 2 (0 for an empty path) and no target.
// Only the holder's target is written for a context that is no file proxy.
bool editOdxFileRef(ODBObject* fileProxy, ODBObject* unused, ODBReference* holder, DbManager* manager);
