/*
 * Edits flash data elements in four sub-dialogs: data format, encryption or compression method,
 * external data file and target address offset. The first three derive from CFlashStoragePanel,
 * which shows and enables two groups with one editor each; a subclass adds its own controls
 * through afterEnable. The fourth shows the positive or the negative offset, depending on the type
 * stored in its element. Each dialog subclasses its controls, binds them to the element with the
 * read-only flag and then aligns the layout. The external file page also writes to the element
 * itself, when a file is picked with the browse button.
 */
#include "panels/FlashDataPanels.h"

#include "hub/ModelOperation.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/orvadb/kinds.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/orvadb.h"
#include "platform/pavlet/jqvdialogs.h"
#include "panels/resources/element_panel_resource.h"

namespace {
// An id without a control in the panel is skipped.
void showItem(CWnd* panel, unsigned id, bool show) {
    if (CWnd* w = panel->GetDlgItem(id)) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}
}  // namespace

// goUp drops the database's file name, so the path is made relative to its folder: for
// C:\data\main.db the base is C:\data. The text passes through UTF-8 because the path class is
// built from it.
CString pathRelativeToDatabase(const CString& file, const CString& databaseFile) {
    Bramkit::PathString folder(orvadb::toUtf8(static_cast<const char16_t*>(databaseFile)));
    folder.goUp();
    const Bramkit::PathString relative = Bramkit::PathString(orvadb::toUtf8(static_cast<const char16_t*>(file))).makeRelativePath(folder.str());
    return CString(orvadb::fromUtf8(relative.str()).c_str());
}

// Only the value 1 switches the panel on; any other value, not just 0, hides the groups and
// disables the editors.
void CFlashStoragePanel::enableControls(int enable) {
    const bool on = enable == 1;
    showItem(this, m_firstGroup, on);
    showItem(this, m_secondGroup, on);
    // the editors stay visible; a read-only combo or check box stays disabled
    const bool firstOn = on && !(readOnly && dynamic_cast<CComboBox*>(&m_first));
    // With enable 1 on a read-only panel, a first editor derived from CComboBox stays disabled,
    // while one of another type is enabled here.
    m_first.EnableWindow(firstOn);
    if (CWnd* item = GetDlgItem(m_first.GetDlgCtrlID())) item->EnableWindow(firstOn);
    m_second.EnableWindow(on);
    if (CWnd* item = GetDlgItem(m_second.GetDlgCtrlID())) item->EnableWindow(on);
    // Has to come last, so that a subclass can take back what was just enabled, as the external
    // file page does with m_lateBound.
    afterEnable(on);
}

void CFlashStoragePanel::layoutGroups(unsigned secondEditor) {
    layout.AddItem(m_secondGroup, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(secondEditor, m_secondGroup, AlignKind::StretchKeepRight, 0);
}

// ---- data format

CDataFormatDialog::CDataFormatDialog(ODBObject* object, bool readOnly)
    : CFlashStoragePanel(IDC_SELECTION_GROUP, m_selection, IDC_USERSELECTION_GROUP, m_userSelection), m_element(object) {
    // The base class received references to the two editors before these members were constructed,
    // so its constructor may keep them but must not use them. The same holds for the next two
    // dialogs.
    linkElementPanelResources();
    this->readOnly = readOnly;
}
CDataFormatDialog::~CDataFormatDialog() = default;

BOOL CDataFormatDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    layoutGroups(IDC_USERSELECTION);
    // Each editor is attached to its window before it is bound to the element below.
    m_selection.SubclassDlgItem(IDC_SELECTION, this);
    m_userSelection.SubclassDlgItem(IDC_USERSELECTION, this);
    m_selection.bindTyped(m_element.get(), nullptr, readOnly);
    m_userSelection.bindTyped(m_element.get(), nullptr, readOnly);
    layout.AlignItems(this);
    return TRUE;
}

// ---- encryption or compression method

CEncryptCompressMethodDialog::CEncryptCompressMethodDialog(ODBObject* object, bool readOnly)
    : CFlashStoragePanel(IDC_ENCRYPT_TYPE_GROUP, m_type, IDC_CONTENT_GROUP, m_content), m_element(object) {
    linkElementPanelResources();
    this->readOnly = readOnly;
}
CEncryptCompressMethodDialog::~CEncryptCompressMethodDialog() = default;

BOOL CEncryptCompressMethodDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    layoutGroups(IDC_CONTENT);
    m_type.SubclassDlgItem(IDC_ENCRYPT_TYPE, this);
    m_content.SubclassDlgItem(IDC_CONTENT, this);
    m_type.bindTyped(m_element.get(), nullptr, readOnly);
    m_content.bindTyped(m_element.get(), nullptr, readOnly);
    layout.AlignItems(this);
    return TRUE;
}

// ---- external data file

BEGIN_MESSAGE_MAP(CExternDataFileDialog, CFlashStoragePanel)
    ON_BN_CLICKED(IDC_DATAFILE_BROWSE, onBrowse)
END_MESSAGE_MAP()

CExternDataFileDialog::CExternDataFileDialog(ODBObject* object, bool readOnly)
    : CFlashStoragePanel(IDC_LATEBOUND_GROUP, m_lateBound, IDC_CONTENT_GROUP, m_content), m_element(object) {
    linkElementPanelResources();
    this->readOnly = readOnly;
}
CExternDataFileDialog::~CExternDataFileDialog() = default;

BOOL CExternDataFileDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    layoutGroups(IDC_CONTENT);
    m_lateBound.SubclassDlgItem(IDC_LATEBOUND, this);
    m_content.SubclassDlgItem(IDC_CONTENT, this);
    m_lateBound.bindTyped(m_element.get(), nullptr, readOnly);
    m_content.bindTyped(m_element.get(), nullptr, readOnly);
    // Covers the state at opening. enableControls can enable these controls again later, so
    // afterEnable repeats the rule.
    if (readOnly) {
        if (CWnd* browse = GetDlgItem(IDC_DATAFILE_BROWSE)) browse->EnableWindow(FALSE);
        m_lateBound.EnableWindow(FALSE);
    }
    layout.AlignItems(this);
    return TRUE;
}

// When on and read-only, the browse button is visible but disabled; when off, it is hidden.
// m_lateBound is disabled again here because the base class may just have enabled it.
void CExternDataFileDialog::afterEnable(bool on) {
    showItem(this, IDC_DATAFILE_BROWSE, on);
    if (CWnd* browse = GetDlgItem(IDC_DATAFILE_BROWSE)) browse->EnableWindow(on && !readOnly);
    if (readOnly) m_lateBound.EnableWindow(FALSE);
}

void CExternDataFileDialog::onBrowse() {
    DbManager* manager = getDbManager();
    // Tested before the file dialog opens, so nobody picks a file that could not be stored.
    // Without a manager, only the flag and the element decide.
    if (readOnly || !m_element || (manager && (manager->isReadOnly() || manager->isEditBlocked()))) return;
    CJqvFileDialog dialog(TRUE, u"*.*", u"*.*", 0x1C04, u"All Files (*.*)|*.*||", nullptr, nullptr,
                          manager ? manager->getDatabaseFolder() : CString());
    dialog.SetTitleString(u"Extern Data File");
    dialog.SetOkButtonString(u"Select");
    if (dialog.DoModal() != IDOK) return;
    ODB* db = manager ? manager->getDatabase() : nullptr;
    const CString databaseFile = db ? CString(db->getFilePath().c_str()) : CString();
    // Without a manager, a database or a database file path there is no folder to relate to, and
    // the full path is stored as picked.
    const CString stored = databaseFile.IsEmpty() ? dialog.GetPathName() : pathRelativeToDatabase(dialog.GetPathName(), databaseFile);
    runModelOperation(manager, [&] { m_element->setContent(static_cast<const char16_t*>(stored)); });
}

// ---- target address offset

CTargetAddrOffsetDialog::CTargetAddrOffsetDialog(ODBObject* object, bool readOnly)
    : m_element(object && object->cast(eOmxClass_TargetAddrOffset) ? ODBObjectPtr(object->cast(eOmxClass_TargetAddrOffset)) : ODBObjectPtr()) {
    linkElementPanelResources();
    this->readOnly = readOnly;
}
CTargetAddrOffsetDialog::~CTargetAddrOffsetDialog() = default;

BOOL CTargetAddrOffsetDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    m_type.SubclassDlgItem(IDC_OFFSET_TYPE, this);
    m_positive.SubclassDlgItem(IDC_POSITIVE_OFFSET, this);
    m_negative.SubclassDlgItem(IDC_NEGATIVE_OFFSET, this);
    m_type.bindTyped(m_element.get(), nullptr, readOnly);
    // Both offset editors are bound whatever the current type is, so a change of type only has to
    // switch which one is visible.
    auto* offset = omxCast<OmxTargetAddrOffset>(m_element.get());
    m_positive.bindTyped(offset, nullptr, readOnly);
    m_negative.bindTyped(offset, nullptr, readOnly);
    updateOffsetControls();
    layout.AlignItems(this);
    return TRUE;
}

// Reads the type from the element and not from the type editor, so the display is also right after
// a change that did not come from this dialog. A type that is neither positive nor negative hides
// both pairs.
void CTargetAddrOffsetDialog::updateOffsetControls() {
    // A change may be reported before the window exists; there is nothing to show then.
    if (!GetSafeHwnd()) return;
    const int32_t type = m_element ? orvadb::getKindValue(m_element.get(), "TargetAddrOffset") : 0;
    showItem(this, IDC_POSITIVE_OFFSET, type == eOmxTargetAddrOffsetType_PosOffset);
    showItem(this, IDC_POSITIVE_GROUP, type == eOmxTargetAddrOffsetType_PosOffset);
    showItem(this, IDC_NEGATIVE_OFFSET, type == eOmxTargetAddrOffsetType_NegOffset);
    showItem(this, IDC_NEGATIVE_GROUP, type == eOmxTargetAddrOffsetType_NegOffset);
    RedrawWindow();
}

// Also read-only: what is shown follows a change made elsewhere or by undo.
void CTargetAddrOffsetDialog::onObjectChanged(ODBObject* object) {
    // Compares ids, so another pointer to the same element matches too.
    if (!object || !m_element || object->getId() != m_element->getId()) return;
    CWnd* focus = CWnd::GetFocus();
    // Keeps the window handle and not the CWnd pointer, since GetFocus may return a temporary MFC
    // object.
    const HWND focusWindow = focus ? focus->m_hWnd : nullptr;
    updateOffsetControls();
    // Hiding controls can move the focus. It is put back only if the old window still exists and
    // another window of this thread now has it; if none has it, nothing is grabbed.
    if (focusWindow && ::IsWindow(focusWindow) && CWnd::GetFocus() && CWnd::GetFocus()->m_hWnd != focusWindow)
        ::SetFocus(focusWindow);
}
