// What the check commands do to the database besides running the checker.
#pragma once

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/classes.h"

// Pane text of a consistency state ("Consistent", ...); empty for other values.
CString consistencyStateText(int state);
// Whether a database in this state may be exported without a new check (0, 1, 2).
bool isExportAllowed(int state);

// Gives every named element below (and at) object that can carry an ID and has none its OID, or
// a new UUID; elements that are references are not entered.
void assignMissingXmlIds(ODBObject* object);

// The checksum of the jobs archive "ZQ_Jobs.jar" in the database file's folder (or below it),
// stored in the root after a database check. With the option 1 and the state 0 or 1 the
// archive's CRC-32 is stored (0 as all bits set) and the state set again; without an archive
// nothing changes. With another option 0 is stored. True when the root was changed.
bool stampJobsArchiveChecksum(OmxKelmotDb* root, const MString& databaseFile, int jarChecksumGeneration, int state);
// The stored checksum as a number (the text holds it in decimal).
uint32_t jobsArchiveChecksumOf(OmxKelmotDb* root);
