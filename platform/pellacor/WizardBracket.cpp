#include "platform/pellacor/WizardBracket.h"

#include "platform/orvadb/odb.h"

CWizardBracket::CWizardBracket(ODB* db) : m_db(db) {
    if (!m_db) return;
    m_db->commit(true);
    m_undoBefore = m_db->getUndoCount();
}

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
    m_db->commit(true);
    // Each undo takes back one step; the count decides how many, whatever undo answers.
    for (uint32_t count = m_db->getUndoCount(); count > m_undoBefore; --count) m_db->undo();
}
