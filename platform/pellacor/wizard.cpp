#include "platform/pellacor/wizard.h"

#include "platform/mfc/afxres.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"

BEGIN_MESSAGE_MAP(CPellacorWizard, CDialog)
    ON_COMMAND(ID_WIZNEXT, OnNext)
    ON_COMMAND(ID_WIZFINISH, OnFinish)
END_MESSAGE_MAP()

AFX_RESOURCES(pellacor_resources) {
    static const AFX_DLGITEM items[] = {
        RcLText(u"Short name:", -1, 7, 9, 60, 8),
        RcEditText(IDC_PELLACOR_SHORTNAME, 70, 7, 160, 14, ES_AUTOHSCROLL | WS_TABSTOP),
        RcLText(u"Long name:", -1, 7, 27, 60, 8),
        RcEditText(IDC_PELLACOR_LONGNAME, 70, 25, 160, 14, ES_AUTOHSCROLL | WS_TABSTOP),
        RcPushButton(u"< &Back", ID_WIZBACK, 25, 80, 50, 14),
        RcPushButton(u"&Next >", ID_WIZNEXT, 80, 80, 50, 14),
        RcDefPushButton(u"Finish", ID_WIZFINISH, 135, 80, 50, 14),
        RcPushButton(u"Cancel", IDCANCEL, 190, 80, 50, 14),
    };
    AfxRegisterDialogTemplate({IDD_PELLACOR_WIZARD, u"Wizard", 0, 0, 245, 100,
                               DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, nullptr, 8, items,
                               AFX_DIALOG_ITEMS_COUNT(items)});
}

CPellacorWizard::CPellacorWizard(LPCTSTR title, ODBObject* layer, ODBObject* element, CWnd* parent, UINT, HBITMAP)
    : CDialog(IDD_PELLACOR_WIZARD, parent), m_title(title), m_layer(layer), m_element(element) {
    if (m_layer) m_layer->AddRef();
    if (m_element) m_element->AddRef();
}

CPellacorWizard::~CPellacorWizard() {
    if (m_layer) m_layer->Release();
    if (m_element) m_element->Release();
}

BOOL CPellacorWizard::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_title);
    if (m_element && m_element->isA(3)) {
        auto* named = static_cast<OmxNamedObject*>(m_element);
        SetDlgItemText(IDC_PELLACOR_SHORTNAME, CString(named->getShortName()));
        OmxLongNamePtr ln = named->getLongName();
        SetDlgItemText(IDC_PELLACOR_LONGNAME, ln ? CString(ln->getContent()) : CString());
    }
    GetDlgItem(ID_WIZBACK)->EnableWindow(FALSE);
    return TRUE;
}

bool CPellacorWizard::applyPage() {
    if (!m_element || !m_element->isA(3)) return false;
    auto* named = static_cast<OmxNamedObject*>(m_element);
    CString shortName, longName;
    GetDlgItemText(IDC_PELLACOR_SHORTNAME, shortName);
    GetDlgItemText(IDC_PELLACOR_LONGNAME, longName);
    bool changed = false;
    if (!shortName.IsEmpty() && MString(shortName.GetString()) != named->getShortName()) {
        named->setShortName(MString(shortName.GetString()));
        changed = true;
    }
    OmxLongNamePtr ln = named->getLongName();
    const MString oldLong = ln ? ln->getContent() : MString();
    if (MString(longName.GetString()) != oldLong) {
        if (!ln) ln = named->createLongName();
        if (ln) ln->setContent(MString(longName.GetString()));
        changed = true;
    }
    if (changed) {
        if (ODB* db = m_element->getDatabase()) db->commit(true);
        ++m_steps;
    }
    return changed;
}

void CPellacorWizard::OnNext() { applyPage(); }

void CPellacorWizard::OnFinish() {
    applyPage();
    EndDialog(ID_WIZFINISH);
}
