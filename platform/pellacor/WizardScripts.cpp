/*
 * Forwards the wizards' calls to two callbacks held in one global object; until setCallbacks()
 * runs, macros report false and showing properties does nothing.
 */
#include "platform/pellacor/WizardScripts.h"

CWizardScripts ScriptEngine;

void CWizardScripts::setCallbacks(RunObjectMacro run, ShowElementProperties show) {
    m_run = run;
    m_show = show;
    m_callbacksSet = true;
}

bool CWizardScripts::runObjectMacro(ODBObject* object, LPCTSTR macroName, int number) const {
    return m_run && object && m_run(object, macroName, number);
}

void CWizardScripts::showElementProperties(ODBObject* object) const {
    if (m_show) m_show(object);
}
