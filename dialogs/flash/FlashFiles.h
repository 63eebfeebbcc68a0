// Flash files in and out of a DATA text: binary files as the text form of their bytes, Intel hex
// and Motorola S files as their lines. No conversion between the formats takes place.
#pragma once

#include <cstdint>

#include "platform/mfc/afxstr.h"

class CWnd;
class DbManager;
class ODBObject;

// The largest binary file an import takes: its DATA text holds two characters per byte.
constexpr std::uint64_t kMaxFlashImportBytes = 256ull << 20;

// The DATAFORMAT SELECTION of a DATA owner (a flash data's DATAFORMAT, a data record's own) as
// its enumerator name ("INTEL-HEX", "MOTOROLA-S", "BINARY"); empty when there is none.
CString flashFormatName(ODBObject* dataOwner);
// The file dialog's filter of an import or export for a format name.
const char16_t* flashFileFilter(bool import, const CString& formatName);
// The export's default extension: "hex", "mot", else "bin".
const char16_t* flashFileExtension(const CString& formatName);
// "<short name>.<ext>", or "*.<ext>" without a short name.
CString flashFileDefaultName(const CString& shortName, const CString& formatName);

// Reads a flash file into the owner's DATA (one undo step). Errors go to the import channel of
// the manager's output view and change nothing; an unsupported kind shows the message box.
// True when the DATA was set.
bool importFlashFile(ODBObject* dataOwner, const CString& path, DbManager* manager);
// Writes the owner's DATA to a flash file; never changes the database. True when written.
bool exportFlashFile(ODBObject* dataOwner, const CString& path, DbManager* manager);

// The buttons: the file dialog, then the import or export of the chosen file. A read-only
// owner imports nothing.
void runFlashImport(ODBObject* dataOwner, DbManager* manager, bool readOnly, CWnd* parent);
void runFlashExport(ODBObject* dataOwner, DbManager* manager, CWnd* parent);
