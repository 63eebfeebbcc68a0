// The PDX catalog of all data of a database: one A-block per ODX container (its file refers to
// the container) and one per external file the data refers to (code files of jobs and libraries,
// flash data files, data files of ECU-configuration records), each FILE naming its file as the
// package holds it. The PDX export turns the catalog into a package.
#pragma once

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/classes.h"

// ".odx-d" ... ".odx-fd" for the eight container classes; empty for any other.
CString odxExtensionForContainer(DbObjectClass cls);

// "PDXCatalog_" and one more than the highest number of such a catalog of the root (at least 1);
// a name that is no number after the prefix counts as 0.
CString nextPdxCatalogName(const OmxKelmotDbPtr& root);
// A new catalog of the root with that name; null without a root.
OmxCatalogPtr appendPdxCatalogOfAllData(const OmxKelmotDbPtr& root);

// Fills the catalog: for each container of the database, in the order of collectOdxFiles, its
// A-block, then the A-blocks of its external files. databasePath is the database file's path:
// relative file texts are resolved against its folder.
void fillPdxCatalogOfAllData(const CString& databasePath, OmxCatalogPtr catalog, const OmxKelmotDbPtr& root);

// The external files of one container (diag-layer container, flash, ECU configuration or
// multiple-ECU-job spec; another class adds nothing).
void buildDatabasePdx(const CString& databasePath, OmxCatalogPtr catalog, OmxOdxCategoryPtr container);
// The code files of the layer's single-ECU jobs, then those of its libraries.
void addJobCodeFiles(const CString& databasePath, OmxCatalogPtr catalog, OmxDiagLayerPtr layer);
void addMultipleEcuJobCodeFiles(const CString& databasePath, OmxCatalogPtr catalog, OmxMultipleEcuJobSpecPtr spec);
void addFlashDataFiles(const CString& databasePath, OmxCatalogPtr catalog, OmxFlashPtr flash);
void addEcuConfigDataFiles(const CString& databasePath, OmxCatalogPtr catalog, OmxEcuConfigPtr ecuConfig);

// The A-block name for an external file of that name ("." becomes "_"), numbered "_1", "_2"...
// after the A-blocks of the name that list other files; empty when an A-block of the name lists
// this path already.
CString uniqueAblockName(const OmxCatalogPtr& catalog, CString name, const CString& path);

// The absolute path of a file text written relative to the database file's folder: "/" and "\"
// both separate, leading "./" and "../" steps are taken from that folder (never beyond its root),
// inner ones against the text's own steps; an absolute text stays as it is. Written with "/".
CString resolveDatabaseRelativePath(const CString& databasePath, const CString& path);
