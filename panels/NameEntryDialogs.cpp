/*
 * Two modal dialogs name an element but store differently. CShortNameDlg only collects a name in
 * its edit field, while CSnLnDescDlg hosts a panel that edits the element itself, and so keeps the
 * opening texts for Cancel. Both stay open when OK meets an empty short name, the second only if
 * it has an element. The second is also reached through the callable that installNameEntryDialogs
 * sets.
 */
#include "panels/NameEntryDialogs.h"

#include "appconfig/settings.h"
#include "hub/ModelOperation.h"
#include "navigators/ElementImages.h"
#include "navigators/LocationDialogs.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxgdi.h"

CShortNameDlg::CShortNameDlg(ODBObject* object, const CString& title, bool flag, CWnd* parent)
    : CDialog(IDD_SHORTNAME_DLG, parent), m_object(object), m_title(title), m_flag(flag) {
    linkPanelResources();
}

void CShortNameDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SHORTNAME, m_shortName);
}

BOOL CShortNameDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_title);
    // Without an object the field gets no starting text.
    if (m_object) m_shortName.SetString(CString(m_object->getShortName().c_str()));
    return TRUE;
}

void CShortNameDlg::OnOK() {
    // Returning before CDialog::OnOK keeps the dialog open, so IDOK from here implies a name that
    // is not empty.
    if (m_shortName.GetString(0).IsEmpty()) {
        AfxMessageBox(u"ShortName must not be empty!", MB_OK);
        SetActiveWindow();
        m_shortName.SetFocus();
        return;
    }
    CDialog::OnOK();
}

// The OK button runs onOk, which ends the dialog itself. Cancel comes through the OnCancel
// override and needs no entry here.
BEGIN_MESSAGE_MAP(CSnLnDescDlg, CDialog)
    ON_BN_CLICKED(IDC_SNLNDESC_OK, onOk)
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CSnLnDescDlg::CSnLnDescDlg(ODBObject* object, const CString& title, bool shortNameLocked, DbManager* manager,
                           CWnd* parent)
    : CDialog(IDD_SNLNDESC_DLG, parent), m_object(omxCast<OmxNamedObject>(object) ? object : nullptr),
      m_manager(manager), m_shortNameLocked(shortNameLocked), m_title(title) {
    linkPanelResources();
}

BOOL CSnLnDescDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // the frame takes the width and leaves the button row below it; the panel then shows its ID rows
    m_layout.AddItem(IDC_SNLNDESC_FRAME, 0, AlignKind::StretchKeepRight, 0);
    m_layout.AddItem(IDC_SNLNDESC_FRAME, 0, AlignKind::StretchKeepBottom, 0);
    m_layout.AddItem(IDCANCEL, 0, AlignKind::MoveKeepRight, 0);
    m_layout.AddItem(IDCANCEL, 0, AlignKind::MoveKeepBottom, 0);
    m_layout.AddItem(IDC_SNLNDESC_OK, 0, AlignKind::MoveKeepRight, 0);
    m_layout.AddItem(IDC_SNLNDESC_OK, 0, AlignKind::MoveKeepBottom, 0);
    SetWindowText(m_title);
    m_frame.SubclassDlgItem(IDC_SNLNDESC_FRAME, this);
    // m_object is null when the constructor was given null or something other than a named object.
    // The panel is then built without an element, and the code below and OnCancel have no texts to
    // save or restore.
    m_panel = new CSnLnDescSubDlg(m_object.get(), false, m_manager, false, m_shortNameLocked, true);
    m_frame.createSubDialog(m_panel, IDD_SNLNDESC_SUBDLG, false);
    if (m_object) {
        // The icon is optional: without an image list or an extracted icon, m_icon stays null and
        // the destructor skips it.
        if (CImageList* images = getElementImageList())
            if ((m_icon = images->ExtractIcon(getElementImageIndex(m_object->getClassId()))))
                SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
        // The constructor keeps only objects that pass this cast, so the result is used without a
        // test.
        auto* named = omxCast<OmxNamedObject>(m_object.get());
        // These copies are what OnCancel writes back. They must be taken before the author can
        // type, because the panel changes the element in place.
        m_savedShortName = named->getShortName();
        // Without a long name both saved texts stay empty, so OnCancel empties a long name that
        // was added while the dialog was open. The description works the same way.
        if (auto ln = named->getLongName()) {
            m_savedLongName = ln->getContent();
            m_savedLongNameTi = ln->getTi();
        }
        if (auto d = named->getDescription()) {
            m_savedDescription = d->getContent();
            m_savedDescriptionTi = d->getTi();
        }
    }
    m_layout.AlignItems(this);
    return TRUE;
}

void CSnLnDescDlg::onOk() {
    auto* named = omxCast<OmxNamedObject>(m_object.get());
    // The name is read from the element and not from the field, as the panel edits the element
    // directly.
    if (named && named->getShortName().empty()) {
        AfxMessageBox(u"ShortName must not be empty!", MB_OK);
        // The box took the focus away; the author goes on typing the name.
        if (m_panel && m_panel->m_shortName.GetSafeHwnd()) {
            SetActiveWindow();
            m_panel->m_shortName.SetFocus();
        }
        return;
    }
    // What was typed is a step of its own, also when Enter closed the dialog from a field.
    closeModelStep(m_manager);
    EndDialog(IDOK);
}

void CSnLnDescDlg::OnCancel() {
    if (auto* named = omxCast<OmxNamedObject>(m_object.get())) {
        // The texts are restored inside one model operation, before the base class closes the
        // dialog.
        runModelOperation(m_manager, [&] {
            named->setShortName(m_savedShortName);
            if (auto ln = named->getLongName()) {
                ln->setContent(m_savedLongName);
                ln->setTi(m_savedLongNameTi);
            }
            if (auto d = named->getDescription()) {
                d->setContent(m_savedDescription);
                d->setTi(m_savedDescriptionTi);
            }
        });
    }
    CDialog::OnCancel();
}

void CSnLnDescDlg::OnSize(UINT type, int cx, int cy) {
    // The default handling runs first, then the controls are placed for the new size. A size
    // message that comes before OnInitDialog has added its items finds an empty layout.
    Default();
    m_layout.AlignItems(this);
}

void CSnLnDescDlg::OnDestroy() { CWnd::OnDestroy(); }

CSnLnDescDlg::~CSnLnDescDlg() {
    // ExtractIcon makes an icon that the caller owns. The title bar uses it while the window is
    // open, so it is released only here.
    if (m_icon) DestroyIcon(m_icon);
}

void installNameEntryDialogs() {
    // The dialog is a temporary that lives for the length of DoModal, whose result goes back to
    // the caller. Any nonzero flag locks the short name.
    locationDialogs().editSnLnDesc = [](ODBObject* object, const CString& title, int flag, DbManager* manager,
                                        CWnd* parent) -> INT_PTR {
        return CSnLnDescDlg(object, title, flag != 0, manager, parent).DoModal();
    };
}
