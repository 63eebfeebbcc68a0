/*
 * Edits the two program codes of a COMPUCODE compu method, one for each direction of the
 * computation, through two identical sets of controls. OnInitDialog() attaches the controls and
 * calls bindProgCodes(), which binds them once to the program codes that exist; the owning dialog
 * repeats the call when it shows this category. m_itp and m_pti hold these program codes for all
 * later work. A null one is made by getOrCreateObject() when a field of its side asks for its
 * object, and the library commands and the file choice act only on a side that has one.
 */
#include "panels/CompuCodeDialog.h"

#include "editors/text/NameFamilies.h"
#include "hub/ModelOperation.h"
#include "panels/PanelListColumns.h"
#include "panels/PanelSelectors.h"
#include "panels/resources/element_panel_resource.h"
#include "platform/orvadb/odb.h"
#include "platform/pavlet/jqvdialogs.h"

namespace {
// Must equal the enumerator of the same name in CompuMethodDialog.cpp, or the panel would be shown
// there while bindProgCodes() here refuses to bind it.
constexpr int kCompucode = 5;
}

BEGIN_MESSAGE_MAP(CCompuMethodCompucodeDialog, CSubDialog)
    ON_BN_CLICKED(IDC_ITP_BROWSE, OnBrowseInternalToPhysCodeFile)
    ON_BN_CLICKED(IDC_PTI_BROWSE, OnBrowsePhysToInternalCodeFile)
END_MESSAGE_MAP()

CCompuMethodCompucodeDialog::CCompuMethodCompucodeDialog(OmxCompuMethodPtr method, DbManager* manager, bool readOnly)
    : m_method(std::move(method)), m_dbManager(manager) {
    linkElementPanelResources();
    this->readOnly = readOnly;
}

CCompuMethodCompucodeDialog::~CCompuMethodCompucodeDialog() = default;

BOOL CCompuMethodCompucodeDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    // One row per direction, so that a single loop sets up both sides. The side member is a
    // reference: the loop attaches the dialog's own controls, not copies.
    struct Ids {
        Side& side;
        unsigned codeFile, syntax, revision, entrypoint, encryption, libraries;
        const char16_t* listName;
    } sides[] = {
        {m_internalToPhys, IDC_ITP_CODEFILE, IDC_ITP_SYNTAX, IDC_ITP_REVISION, IDC_ITP_ENTRYPOINT, IDC_ITP_ENCRYPTION,
         IDC_ITP_LIBRARIES, u"IDX_LIBREFLISTINTERNTOPHYS_CTRL"},
        {m_physToInternal, IDC_PTI_CODEFILE, IDC_PTI_SYNTAX, IDC_PTI_REVISION, IDC_PTI_ENTRYPOINT, IDC_PTI_ENCRYPTION,
         IDC_PTI_LIBRARIES, u"IDX_REFLISTPHYSTOINTERN_CTRL"},
    };
    for (Ids& s : sides) {
        s.side.codeFile.SubclassDlgItem(s.codeFile, this);
        s.side.syntax.SubclassDlgItem(s.syntax, this);
        s.side.revision.SubclassDlgItem(s.revision, this);
        s.side.entrypoint.SubclassDlgItem(s.entrypoint, this);
        s.side.encryption.SubclassDlgItem(s.encryption, this);
        s.side.libraries.SubclassDlgItem(s.libraries, this);
        s.side.libraries.init(m_dbManager, s.listName, eOmxClass_Library);
        addEditorColumn(s.side.libraries, u"LibraryRef", new CShortNameStringEdit<OmxLibrary>);
        s.side.libraries.finishColumnSetup();
        s.side.libraries.setReadOnly(readOnly);
    }
    // Does nothing yet when the method has another category; the call is then repeated by
    // updateCategoryState() of the owning dialog.
    bindProgCodes();
    // the two sides end above the panel's bottom, their library lists inside them
    CRect margin(0, 0, 4, 4);
    MapDialogRect(&margin);
    for (auto [group, list] : {std::pair{IDC_ITP_GROUP, IDC_ITP_LIBRARIES}, {IDC_PTI_GROUP, IDC_PTI_LIBRARIES}}) {
        layout.AddItem(group, 0, AlignKind::BottomAtBottom, -margin.bottom);
        layout.AddItem(list, group, AlignKind::BottomAtBottom, -2 * margin.bottom);
    }
    layout.AlignItems(this);
    return TRUE;
}

// The code may be null. The fields still get this dialog as their parent, through which
// getOrCreateObject() supplies the missing program code.
void CCompuMethodCompucodeDialog::bindSide(Side& side, OmxProgCode* code) {
    side.codeFile.bindTyped(code, this, readOnly);
    side.syntax.bindTyped(code, this, readOnly);
    side.revision.bindTyped(code, this, readOnly);
    side.encryption.bindTyped(code, this, readOnly);
    side.entrypoint.bindTyped(code, this, readOnly);
    grid::removeAllRows(side.libraries);
    // The cast adjusts no address, so it holds only as long as an OmxProgCode and its ODBObject
    // start at the same place.
    side.libraries.fillFromParent(OmxProgCodePtr(reinterpret_cast<ODBObject*>(code)));
}

void CCompuMethodCompucodeDialog::bindProgCodes() {
    // Each early return leaves m_bound as it is, so a call that came too early, before the window
    // exists or under another category, can be repeated with effect. Once bound, further calls
    // change nothing.
    if (m_bound || !m_method || m_method->getCategory() != kCompucode || !GetSafeHwnd()) return;
    // The program codes are only looked up here, so opening the panel adds no elements to the
    // method.
    m_itp = sideCode(true, false);
    m_pti = sideCode(false, false);
    bindSide(m_internalToPhys, m_itp.get());
    bindSide(m_physToInternal, m_pti.get());
    m_bound = true;
}

// Two levels are walked, the computation of the direction and then its program code. Without
// createIt the result is null as soon as one level is missing; with it, both are made as needed.
OmxProgCodePtr CCompuMethodCompucodeDialog::sideCode(bool internalToPhys, bool createIt) {
    if (!m_method) return {};
    if (internalToPhys) {
        OmxCompuInternalToPhysPtr c = createIt ? m_method->getOrCreateCompuInternalToPhys() : m_method->getCompuInternalToPhys();
        return c ? (createIt ? c->getOrCreateProgCode() : c->getProgCode()) : OmxProgCodePtr();
    }
    OmxCompuPhysToInternalPtr c = createIt ? m_method->getOrCreateCompuPhysToInternal() : m_method->getCompuPhysToInternal();
    return c ? (createIt ? c->getOrCreateProgCode() : c->getProgCode()) : OmxProgCodePtr();
}

bool CCompuMethodCompucodeDialog::ownsField(const Side& side, CDbControl* control) const {
    return control == &side.codeFile || control == &side.syntax || control == &side.revision ||
           control == &side.entrypoint || control == &side.encryption;
}

ODBObjectPtr& CCompuMethodCompucodeDialog::getOrCreateObject(ODBObjectPtr& out, CDbControl* control) {
    // Cleared first, so that each refusal below hands back an empty pointer and not what the
    // caller had in it.
    out = ODBObjectPtr();
    if (readOnly || (m_dbManager && (m_dbManager->isReadOnly() || m_dbManager->isEditBlocked()))) return out;
    const bool itp = ownsField(m_internalToPhys, control);
    if (!itp && !ownsField(m_physToInternal, control)) return out;
    // A reference to the member, so a program code made here is kept and the side's other fields
    // reuse it.
    OmxProgCodePtr& code = itp ? m_itp : m_pti;
    if (!code) {
        code = sideCode(itp, true);
        Side& side = itp ? m_internalToPhys : m_physToInternal;
        // At binding time this list was filled from a null program code, so it needs the new one
        // as its parent now.
        side.libraries.fillFromParent(code);
    }
    out = code;
    return out;
}

void CCompuMethodCompucodeDialog::onNewCommand() {
    if (readOnly) return;
    for (Side* side : {&m_internalToPhys, &m_physToInternal}) {
        OmxProgCodePtr code = side == &m_internalToPhys ? m_itp : m_pti;
        if (!listHasFocus(side->libraries) || !code) continue;
        side->libraries.endEdit(true);
        OmxLibraryPtr library;
        // Cancelling the selection ends the command with the model and the list unchanged.
        if (!callSelectLibrary(code.object(), library, CString(), m_dbManager) || !library) return;
        code->addLibraryRefs(library.object());
        side->libraries.setRowForObject(library.object(), 1, nullptr, true);
        return;
    }
}

void CCompuMethodCompucodeDialog::onDeleteCommand() {
    if (readOnly) return;
    for (Side* side : {&m_internalToPhys, &m_physToInternal}) {
        OmxProgCodePtr code = side == &m_internalToPhys ? m_itp : m_pti;
        if (!listHasFocus(side->libraries) || !code) continue;
        side->libraries.endEdit(true);
        // Deleting a row moves the ones below it up. With rows 2 and 5 selected, 5 goes first and
        // 2 still means the same row.
        for (int row : rowsFromLastToFirst(side->libraries)) {
            ODBObjectPtr library = side->libraries.getRowObject(row);
            if (!library || library->getClassId() != eOmxClass_Library) continue;
            // The reference is found by its target and not by the row number. The loop stops after
            // one removal, so a library that is referenced twice loses one reference per deleted
            // row.
            for (uint32_t i = 0; i < code->getLibraryRefsCount(); ++i)
                if (code->getLibraryRefsTarget(i).get() == library.get()) {
                    code->removeLibraryRefs(i);
                    break;
                }
            side->libraries.deleteRow(row, false);
        }
        return;
    }
}

void CCompuMethodCompucodeDialog::browseCodeFile(bool internalToPhys) {
    OmxProgCodePtr code = internalToPhys ? m_itp : m_pti;
    if (readOnly || !code) return;
    CJqvFileDialog dialog(TRUE, u"*.*", u"*.*", 7172, u"All Files (*.*)|*.*||", u"Preferences", u"FilePathStringSelect",
                          m_dbManager ? m_dbManager->getDatabaseFolder() : CString());
    dialog.SetTitleString(u"Code Data File");
    dialog.SetOkButtonString(u"Select");
    if (dialog.DoModal() != IDOK) return;
    // The only step that changes the model; leaving the file dialog without a choice returns
    // before it.
    runModelOperation(m_dbManager, [&] { code->setCodeFile(static_cast<const char16_t*>(dialog.GetPathName())); });
}
