// Pieces the document's import, export and check commands share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mfc/afxstr.h"
#include "platform/win32/windef.h"

class CKelEdiXDoc;
class COutputView;
class ODB;
class ODBObject;
namespace orvadb { struct MemberMeta; }

// The undo count before an import, after the user's pending edits became a step of their own;
// rollBack takes back only the steps added since.
class DocumentUndoMark {
public:
    explicit DocumentUndoMark(ODB* db);
    void rollBack();

private:
    ODB* m_db;
    uint32_t m_count = 0;
};

// For a database that opening an ODX file or PDX package (or the start page) has just made: what
// was imported is its content, not an edit, so its undo history starts empty.
void forgetCreatingImport(CKelEdiXDoc* doc);
// The import of a PDX package into the new database that opening it made: its result, and a
// message (unless running hidden) when it failed, since that database then goes again.
int32_t importPdxIntoNewDatabase(CKelEdiXDoc* doc, const CString& file);

ODB* databaseOfDocument(CKelEdiXDoc* doc);
COutputView* outputOf(CKelEdiXDoc* doc);
void writeOutputLine(CKelEdiXDoc* doc, int channel, const CString& text);
// Clears a channel of the document's output area (showing it when asked) on the user-interface
// thread, from whichever thread calls.
void clearOutputChannel(CKelEdiXDoc* doc, int channel, bool show);
// The steps the database has now: noted when a check ends; once they differ, the check's
// findings in the output area are marked out of date.
void noteCheckedSteps(CKelEdiXDoc* doc);
void markCheckIfOutOfDate(CKelEdiXDoc* doc);
// After an undo or redo: the check's findings of elements that no longer exist go.
void dropFindingsOfGoneElements(CKelEdiXDoc* doc);
// "Keledix::ThreadFinished" to the main window (wParam 0 check, 1 import).
void postJobFinished(CKelEdiXDoc* doc, WPARAM kind);
// A file path as it is, or the files a pattern of its last component matches.
std::vector<std::string> findFilesOfPattern(const std::string& pattern);

// The two rule switches of the main frame, each true only for the value 1.
bool oemRulesSwitch();
bool odxRsRulesSwitch();

// Makes an existing file writable for its owner; true when it is (or nothing is there).
bool makeWritable(const CString& path);
// A file exists there that cannot be opened for reading and writing.
bool isWriteProtectedFile(const CString& path);
bool fileExistsAt(const CString& path);

// Members whose text names a file (program code, libraries, flash data files, files of a block).
bool isFileReferenceMember(const orvadb::MemberMeta* member);

// Text of the main frame's status pane 0, and a new one.
CString statusPaneText();
void setStatusPaneText(const CString& text);
