// The "PDU Position" cell of parameter lists: where a parameter starts in the message and which
// bits of its first and last byte it takes, as a picture of "|", "-" and ".". It never writes.
#pragma once

#include "editors/DbControl.h"
#include "platform/mfc/afxwin.h"

class CPduPositionCtl : public CEdit, public CDbControl {
    DECLARE_DYNAMIC(CPduPositionCtl)
public:
    void formatValue(ODBObject* object, CString& text) override;
    void getDisplayText(CString& text) override;
    void bind(ODBObject* object, CVDlgCtrlParent* creator) override;
    void onObjectChanged(ODBObject* object) override;
    void refresh() override {}
    void commit() override {}
    void clear() override {}

    // The text for one parameter (empty for none, a TABLE-ENTRY or a TABLE-STRUCT).
    void formatPduPosition(ODBObjectPtr param, CString& text);
    ODBObjectPtr getBoundObject() const { return m_object; }

private:
    ODBObjectPtr m_object;
};
