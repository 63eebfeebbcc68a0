// The default file names of an ODX export.
#pragma once

#include "platform/orvadb/odx/odx_export.h"

#include <functional>
#include <utility>
#include <vector>

// Back to the default state: no entries, empty texts, no callback, not quiet.
void resetExportJob(ExportData& data);
// One entry per container of the root's lists, in list order, named by containerFileName.
void assignExportFileNames(ODBObject* root, ExportData& data);
// Proposed name and extension of a container (the file-name part of its ODX file name; short
// name and the kind's extension when that is empty, "." or ".."), and the kind's extension. False
// for an object of no container kind.
bool containerFileName(ODBObject* object, MString& name, MString& extension, MString& kindExtension);
// Indices of the entries whose file name an earlier entry has already (the file system compares
// names exactly): each would overwrite the earlier file.
std::vector<size_t> exportNameConflicts(const ExportData& data);
// The first of name's stem followed by "_1", "_2", ... and its extension that taken refuses.
MString freeExportFileName(const MString& name, const std::function<bool(const MString&)>& taken);
// Gives each entry of the export folder whose file name an earlier one has the first free name of
// it (that no entry has); answers, per renamed entry, its index and the name it had.
std::vector<std::pair<size_t, MString>> makeExportFileNamesDistinct(ExportData& data);
