/*
 * Sets up and serves the property page of one library element: a naming panel on top and, below
 * it, a stack of group boxes that hold one text field each. initPage first anchors the controls,
 * then attaches each edit to its dialog control and binds it to the library behind the page. The
 * browse button takes a separate path: selectLibraryCodeFile asks for a file, stores the result in
 * the library through a model operation and commits a step when that operation succeeds.
 */
#include "dialogs/services/LibraryDialog.h"

#include "dialogs/services/SingleECUJobDialog.h"
#include "dialogs/services/resources/job_resource.h"
#include "dialogs/services/resources/page_resource.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"

IMPLEMENT_DYNAMIC(CLibraryDialog, CElementPage)

BEGIN_MESSAGE_MAP(CLibraryDialog, CElementPage)
    ON_BN_CLICKED(IDC_LIB_CODE_FILE_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CLibraryDialog::CLibraryDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_Library, args.manager, args.readOnly, args.doc, nullptr,
                   u"Kelmot.chm::/Html/A464196E3CAED74595916214124B18D3.html") {
    linkJobPageResources();
}

CLibraryDialog::~CLibraryDialog() = default;

void CLibraryDialog::initPage() {
    layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::HeightFixed, 0, namingFrameHeight(*this));
    int above = IDC_NAME_FRAME;
    // Each pair is a group box and the edit inside it. The table's order is the order on the page,
    // since every group hangs 3 below the one before it: the code file group below the name frame,
    // the syntax group below the code file group, and so on.
    const int groups[][2] = {{IDC_LIB_CODE_FILE_GROUP, IDC_LIB_CODE_FILE}, {IDC_LIB_SYNTAX_GROUP, IDC_LIB_SYNTAX},
                             {IDC_LIB_REVISION_GROUP, IDC_LIB_REVISION}, {IDC_LIB_ENTRYPOINT_GROUP, IDC_LIB_ENTRYPOINT},
                             {IDC_LIB_ENCRYPTION_GROUP, IDC_LIB_ENCRYPTION}};
    for (const auto& g : groups) {
        layout.AddItem(g[0], above, AlignKind::TopAtBottom, 3);
        layout.AddItem(g[0], 0, AlignKind::StretchKeepRight, 0);
        layout.AddItem(g[1], g[0], AlignKind::TopAtTop, kGroupTop);
        layout.AddItem(g[1], 0, AlignKind::StretchKeepRight, 0);
        // The group's bottom edge follows its edit, so the box takes its height from the field.
        layout.AddItem(g[0], g[1], AlignKind::BottomAtBottom, kGroupBottom);
        above = g[0];
    }
    layout.AddItem(IDC_LIB_CODE_FILE_BROWSE, IDC_LIB_CODE_FILE, AlignKind::TopAtTop, 0);

    OmxLibrary* library = omxCast<OmxLibrary>(m_element.get());
    hostPanel(m_nameFrame, IDC_NAME_FRAME,
              new CSnLnDescSubDlg(m_element.get(), m_readOnly, getDbManager(), true, false, false), IDD_SNLNDESC_SUBDLG);
    m_codeFile.SubclassDlgItem(IDC_LIB_CODE_FILE, this);
    m_codeFile.bindTyped(library, nullptr, m_readOnly);
    m_syntax.SubclassDlgItem(IDC_LIB_SYNTAX, this);
    m_syntax.bindTyped(library, nullptr, m_readOnly);
    m_revision.SubclassDlgItem(IDC_LIB_REVISION, this);
    m_revision.bindTyped(library, nullptr, m_readOnly);
    m_encryption.SubclassDlgItem(IDC_LIB_ENCRYPTION, this);
    m_encryption.bindTyped(library, nullptr, m_readOnly);
    m_entrypoint.SubclassDlgItem(IDC_LIB_ENTRYPOINT, this);
    m_entrypoint.bindTyped(library, nullptr, m_readOnly);
}

void CLibraryDialog::selectLibraryCodeFile() {
    OmxLibrary* library = omxCast<OmxLibrary>(m_element.get());
    // Checked before the file dialog opens, so a page that can't be written never asks for a file.
    if (!library || !isWritable()) return;
    CString stored;
    if (!chooseCodeFile(u"Code Data File", getDbManager(), stored)) return;
    // A failed operation commits no step.
    if (runModelOperation([&] { library->setCodeFile(static_cast<const char16_t*>(stored)); })) commitStep();
}
