// How every wizard of the program runs: the database is committed and its history marked when
// the bracket opens, before the command makes the element the wizard edits; after the wizard it
// is committed again and, when the author cancelled, taken back to the mark, so that nothing of
// the command stays: neither in the data nor in the undo and redo history.
#pragma once

#include "platform/mfc/afxwin.h"

#include <cstdint>
#include <memory>

class ODB;
namespace orvadb { class HistoryMark; }

class CWizardBracket {
public:
    enum class SecondCommit { AfterWizard, BeforeWizard };

    // Commits db (with true) and marks its history; a null db makes run() a plain DoModal.
    explicit CWizardBracket(ODB* db);
    ~CWizardBracket();

    // Shows the wizard modally. True when the author did not cancel; a wizard that could not open
    // counts as cancelled, with the database returned to the mark.
    bool run(CDialog& wizard, SecondCommit when = SecondCommit::AfterWizard);
    INT_PTR result() const { return m_result; }
    uint32_t undoCountBefore() const { return m_undoBefore; }
    // Takes back and forgets every step since the bracket opened and gives the redo steps of
    // that moment back (also for a command that stops before its wizard).
    void undoBack();

    static bool isCancel(INT_PTR result) { return result == IDCANCEL || result == -1; }

private:
    ODB* m_db;
    std::unique_ptr<orvadb::HistoryMark> m_mark;
    uint32_t m_undoBefore = 0;
    INT_PTR m_result = IDCANCEL;
};
