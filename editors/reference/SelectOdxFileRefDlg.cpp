/*
 * Lets the user choose one file, either a document picked in the tree or a path typed or browsed.
 * OnInitDialog() fills the tree and puts the caller's preset into the controls; showKind() then
 * enables one side and disables the other, and the button and tree handlers write referenceText
 * and selectedObject. Tree items find their document by an index into m_documents, so that vector
 * must keep its order while the dialog is open. OnOK() takes the final kind and text from the
 * controls.
 */
#include "editors/reference/SelectOdxFileRefDlg.h"

#include "editors/resources/editor_resource.h"
#include "platform/orvadb/orvadb.h"
#include "platform/pavlet/jqvdialogs.h"

using namespace kelmot::editors;

BEGIN_MESSAGE_MAP(CSelectOdxFileRefDlg, CDialog)
    ON_BN_CLICKED(IDC_SOF_INTERNAL, OnInternal)
    ON_BN_CLICKED(IDC_SOF_EXTERNAL, OnExternal)
    ON_BN_CLICKED(IDC_SOF_CLEAR, OnClear)
    ON_BN_CLICKED(IDC_SOF_BROWSE, OnBrowse)
    ON_NOTIFY(TVN_SELCHANGED, IDC_SOF_TREE, OnTreeSelChanged)
    ON_NOTIFY(NM_DBLCLK, IDC_SOF_TREE, OnTreeDblClk)
END_MESSAGE_MAP()

CSelectOdxFileRefDlg::CSelectOdxFileRefDlg(std::vector<OmxOdxCategoryPtr> documents, CWnd* parent)
    : CDialog(IDD_SELECT_ODX_FILE_REF, parent), m_documents(std::move(documents)) {
    linkEditorResources();
}

BOOL CSelectOdxFileRefDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // m_tree has no window until this call, so it comes before any use of tree().
    m_tree.SubclassDlgItem(IDC_SOF_TREE, this);
    // The documents stand in one folder, the database's; item data is the index plus one.
    HTREEITEM root = tree().InsertItem(u"->");
    HTREEITEM current = nullptr;
    for (size_t i = 0; i < m_documents.size(); ++i) {
        if (!m_documents[i]) continue;
        HTREEITEM item = tree().InsertItem(CString(m_documents[i]->getShortName()), root);
        // The index is that of the vector, skipped null entries included: of {A, null, B}, B gets
        // 3 and is found again at m_documents[2]. The folder keeps 0, which stands for no
        // document.
        tree().SetItemData(item, i + 1);
        if (selectedObject && m_documents[i].object() == selectedObject.get()) current = item;
    }
    tree().Expand(root, TVE_EXPAND);
    SetDlgItemText(IDC_SOF_TEXT, referenceText);
    showKind(referenceKind);
    // Selecting runs OnTreeSelChanged(), which overwrites referenceText with the document's name;
    // with an external preset that would replace the path, hence the check of the kind.
    if (current && referenceKind == kInternal) tree().SelectItem(current);
    CString caption = title;
    if (m_documents.empty()) caption += u"  -> No objects available ! ";
    SetWindowText(caption);
    if (referenceKind == kExternal) {
        GotoDlgCtrl(GetDlgItem(IDC_SOF_TEXT));
        // FALSE tells the dialog manager that the focus is already set; TRUE would move it to the
        // first control.
        return FALSE;
    }
    return TRUE;
}

// Internal: the tree decides and the text only shows the document's name; External: the text.
void CSelectOdxFileRefDlg::showKind(int kind) {
    const bool external = kind == kExternal;
    CheckRadioButton(IDC_SOF_INTERNAL, IDC_SOF_EXTERNAL, external ? IDC_SOF_EXTERNAL : IDC_SOF_INTERNAL);
    GetDlgItem(IDC_SOF_TEXT)->EnableWindow(external);
    GetDlgItem(IDC_SOF_TEXT_GROUP)->EnableWindow(external);
    GetDlgItem(IDC_SOF_BROWSE)->EnableWindow(external);
    tree().EnableWindow(!external);
}

void CSelectOdxFileRefDlg::OnInternal() {
    referenceKind = kInternal;
    showKind(kInternal);
    referenceText.Empty();
    SetDlgItemText(IDC_SOF_TEXT, referenceText);
    tree().SetFocus();
}

void CSelectOdxFileRefDlg::OnExternal() {
    referenceKind = kExternal;
    showKind(kExternal);
    referenceText.Empty();
    SetDlgItemText(IDC_SOF_TEXT, referenceText);
    GetDlgItem(IDC_SOF_TEXT)->SetFocus();
}

void CSelectOdxFileRefDlg::OnClear() {
    selectedObject = ODBObjectPtr();
    // The notification for this arrives without a new item, so OnTreeSelChanged() returns early.
    tree().SelectItem(nullptr);
    referenceText.Empty();
    SetDlgItemText(IDC_SOF_TEXT, referenceText);
}

void CSelectOdxFileRefDlg::OnBrowse() {
    CJqvFileDialog dlg(TRUE, u"*.*", u"*.*", 0x1C04, u"All Files (*.*)|*.*||", u"Preferences",
                       u"FilePathStringSelect");
    dlg.SetTitleString(u"Please select a File");
    dlg.SetOkButtonString(u"Select");
    if (dlg.DoModal() != IDOK) return;
    referenceText = dlg.GetPathName();
    SetDlgItemText(IDC_SOF_TEXT, referenceText);
}

void CSelectOdxFileRefDlg::OnTreeSelChanged(NMHDR* header, LRESULT* result) {
    *result = 0;
    HTREEITEM item = reinterpret_cast<NMTREEVIEW*>(header)->itemNew.hItem;
    if (!item) return;
    const size_t index = tree().GetItemData(item);
    selectedObject = index ? ODBObjectPtr(m_documents[index - 1].object()) : ODBObjectPtr();
    referenceText = selectedObject ? CString(selectedObject->getShortName()) : CString();
    SetDlgItemText(IDC_SOF_TEXT, referenceText);
}

// A document confirms the dialog; the folder does not.
void CSelectOdxFileRefDlg::OnTreeDblClk(NMHDR*, LRESULT* result) {
    *result = 0;
    HTREEITEM item = tree().GetSelectedItem();
    // A folder without documents has no children either, so the parent check is what excludes it
    // then.
    if (item && !tree().ItemHasChildren(item) && tree().GetParentItem(item)) OnOK();
}

void CSelectOdxFileRefDlg::OnOK() {
    if (IsDlgButtonChecked(IDC_SOF_INTERNAL) == BST_CHECKED) referenceKind = kInternal;
    else if (IsDlgButtonChecked(IDC_SOF_EXTERNAL) == BST_CHECKED) referenceKind = kExternal;
    // This is where a typed path reaches referenceText; no handler follows the typing.
    GetDlgItemText(IDC_SOF_TEXT, referenceText);
    CDialog::OnOK();
}
