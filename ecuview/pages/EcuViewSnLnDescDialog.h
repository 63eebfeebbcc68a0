// The fallback page: the short name / long name panel of a selected element that has no task
// page of its own. Its title is the element's name in the ECU view.
#pragma once

#include "ecuview/pages/EcuViewBaseDlg.h"
#include "editors/DialogBases.h"
#include "platform/orvadb/omx.h"
#include "platform/pavlet/dlgalign.h"

class CEcuViewSnLnDescDialog : public CEcuViewBaseDlg {
    DECLARE_DYNAMIC(CEcuViewSnLnDescDialog)
public:
    CEcuViewSnLnDescDialog(ODBObject* element, bool readOnly, CWnd* parent = nullptr);
    ~CEcuViewSnLnDescDialog() override;

    BOOL OnInitDialog() override;
    OmxNamedObjectPtr element() const { return m_element; }
    bool isReadOnly() const { return m_readOnly; }
    CSubDialog* panel() const { return m_frame.getSubDialog(); }

protected:
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    OmxNamedObjectPtr m_element;
    CDlgAlign m_align;
    CSubDlgFrame m_frame;
    bool m_readOnly;
};
