// The pages of a VARIABLE-GROUP and of a FUNCT-CLASS: only the short name, long name and
// description panel.
#pragma once

#include "panels/ElementPage.h"

class CSnLnDescSubDlg;

class CNameOnlyPage : public CElementPage {
    DECLARE_DYNAMIC(CNameOnlyPage)
public:
    CSnLnDescSubDlg* namePanel() const;
    CSubDlgFrame m_nameFrame;

protected:
    CNameOnlyPage(const PropertyPageArgs& args, DbObjectClass cls, const char16_t* helpTopic, bool blockedIsReadOnly);
    void initPage() override;

private:
    bool m_blockedIsReadOnly;
};

class CVariableGroupDialog : public CNameOnlyPage {
    DECLARE_DYNAMIC(CVariableGroupDialog)
public:
    explicit CVariableGroupDialog(const PropertyPageArgs& args);
};

class CFunctClassDialog : public CNameOnlyPage {
    DECLARE_DYNAMIC(CFunctClassDialog)
public:
    explicit CFunctClassDialog(const PropertyPageArgs& args);
};
