// The element wizards: modal wizards that edit one element through the object model. Each
// page step ("Next") writes what the page holds and commits it as one undo step; Finish writes
// the last page and ends with ID_WIZFINISH; Cancel ends with IDCANCEL and leaves the steps to
// the caller (which undoes them).
#pragma once

#include "platform/mfc/afxwin.h"

class ODBObject;

constexpr UINT ID_WIZBACK = 0x3023;
constexpr UINT ID_WIZNEXT = 0x3024;
constexpr UINT ID_WIZFINISH = 0x3025;
constexpr UINT IDD_PELLACOR_WIZARD = 9020;
constexpr UINT IDC_PELLACOR_SHORTNAME = 9021;
constexpr UINT IDC_PELLACOR_LONGNAME = 9022;

class CPellacorWizard : public CDialog {
public:
    // layer: the current diagnostic layer (may be null); element: the element edited.
    CPellacorWizard(LPCTSTR title, ODBObject* layer, ODBObject* element, CWnd* parent, UINT option,
                    HBITMAP header);
    ~CPellacorWizard() override;

    ODBObject* getElement() const { return m_element; }
    const CString& getTitle() const { return m_title; }
    int getStepCount() const { return m_steps; }

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnNext();
    afx_msg void OnFinish();
    DECLARE_MESSAGE_MAP()

private:
    // Writes the page's short and long name into the element; true when something changed.
    bool applyPage();
    CString m_title;
    ODBObject* m_layer;
    ODBObject* m_element;
    int m_steps = 0;
};

// The wizards of the element classes.
#define PELLACOR_WIZARD(Name) \
    class Name : public CPellacorWizard { \
    public: \
        using CPellacorWizard::CPellacorWizard; \
    };
PELLACOR_WIZARD(CWizardMessage)
PELLACOR_WIZARD(CWizardService)
PELLACOR_WIZARD(CWizardUnit)
PELLACOR_WIZARD(CWizardDOP)
PELLACOR_WIZARD(CWizardDTC)
PELLACOR_WIZARD(CWizardDimension)
PELLACOR_WIZARD(CWizardEnvDataDesc)
PELLACOR_WIZARD(CWizardEnvData)
#undef PELLACOR_WIZARD
