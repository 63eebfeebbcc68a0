// The wizards' way back into the program: the object macros of the authoring rule sets and the
// element-properties window. The program hands both callbacks over once, at start.
#pragma once

#include "platform/win32/windef.h"

class ODBObject;

class CWizardScripts {
public:
    // The number is passed on; the program does not use it.
    using RunObjectMacro = bool (*)(ODBObject* object, LPCTSTR macroName, int number);
    using ShowElementProperties = void (*)(ODBObject* object);

    void setCallbacks(RunObjectMacro run, ShowElementProperties show);
    bool areCallbacksSet() const { return m_callbacksSet; }
    RunObjectMacro runObjectMacroCallback() const { return m_run; }

    // False without a callback or when the macro did not run.
    bool runObjectMacro(ODBObject* object, LPCTSTR macroName, int number = 0) const;
    void showElementProperties(ODBObject* object) const;

private:
    RunObjectMacro m_run = nullptr;
    ShowElementProperties m_show = nullptr;
    bool m_callbacksSet = false;
};

// The wizard library's one script object.
extern CWizardScripts ScriptEngine;
