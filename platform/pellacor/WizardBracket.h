// How every wizard of the program runs: the database is committed and its undo count taken when
// the bracket opens, before the command makes the element the wizard edits; after the wizard it
// is committed again and, when the author cancelled, undone step by step back to that count, so
// that nothing of the command stays.
#pragma once

#include "platform/mfc/afxwin.h"

#include <cstdint>

class ODB;

class CWizardBracket {
public:
    enum class SecondCommit { AfterWizard, BeforeWizard };

    // Commits db (with true) and remembers its undo count; a null db makes run() a plain DoModal.
    explicit CWizardBracket(ODB* db);

    // Shows the wizard modally. True when the author did not cancel; a wizard that could not open
    // counts as cancelled, with the database returned to the remembered count.
    bool run(CDialog& wizard, SecondCommit when = SecondCommit::AfterWizard);
    INT_PTR result() const { return m_result; }
    uint32_t undoCountBefore() const { return m_undoBefore; }
    // Undoes every step since the bracket opened (also for a command that stops before its wizard).
    void undoBack();

    static bool isCancel(INT_PTR result) { return result == IDCANCEL || result == -1; }

private:
    ODB* m_db;
    uint32_t m_undoBefore = 0;
    INT_PTR m_result = IDCANCEL;
};
