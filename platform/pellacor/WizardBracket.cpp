#include "platform/pellacor/WizardBracket.h"

#include "platform/orvadb/history.h"
#include "platform/orvadb/odb.h"

CWizardBracket::CWizardBracket(ODB* db) : m_db(db) {
    if (!m_db) return;
    m_mark = std::make_unique<orvadb::HistoryMark>(m_db);
    m_undoBefore = m_db->getUndoCount();
}

CWizardBracket::~CWizardBracket() = default;

bool CWizardBracket::run(CDialog& wizard, SecondCommit when) {
    if (m_db && when == SecondCommit::BeforeWizard) m_db->commit(true);
    m_result = wizard.DoModal();
    if (m_db && when == SecondCommit::AfterWizard) m_db->commit(true);
    if (!isCancel(m_result)) return true;
    undoBack();
    return false;
}

void CWizardBracket::undoBack() {
    if (!m_db) return;
    // Cancelled, not undone: what the command did is left neither to undo nor to redo.
    m_mark->goBack();
}
