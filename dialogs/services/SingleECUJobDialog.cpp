/*
 * Builds the page on which a single-ECU job is edited, together with free helpers for prog codes
 * and library references that get their object as a parameter. Setup fills the prog-code list
 * first and derives the library list from its current row, so a change of that row has to be
 * followed by a refill. New and delete requests go to the job for prog codes and to the current
 * prog code for libraries. Choosing a code file runs as a model operation that is committed only
 * when it succeeds. The tab index decides which controls are visible.
 */
#include "dialogs/services/SingleECUJobDialog.h"

#include "dialogs/services/DiagCommPropsDialog.h"
#include "dialogs/services/resources/job_resource.h"
#include "dialogs/services/resources/page_resource.h"
#include "document/KelEdiXDoc.h"
#include "editors/text/AttributeFamilies.h"
#include "editors/text/NameFamilies.h"
#include "hub/DbManager.h"
#include "panels/FlashDataPanels.h"
#include "panels/JobParamDialogs.h"
#include "panels/PanelFunctions.h"
#include "panels/PanelListColumns.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/list_panel_resource.h"
#include "panels/resources/panel_resource.h"
#include "platform/mfc/afxprompt.h"
#include "platform/orvadb/odb.h"
#include "platform/pavlet/jqvdialogs.h"
#include "refselect/select/LibraryProtocolSelections.h"

IMPLEMENT_DYNAMIC(CSingleECUJobDialog, CElementPage)

BEGIN_MESSAGE_MAP(CSingleECUJobDialog, CElementPage)
    ON_NOTIFY(TCN_SELCHANGE, IDC_JOB_TABS, OnSelchangeTab)
    ON_BN_CLICKED(IDC_JOB_CODE_FILE, OnCodeFile)
END_MESSAGE_MAP()

namespace {
constexpr DbObjectClass kProgCode = eOmxClass_ProgCode, kLibrary = eOmxClass_Library;
}  // namespace

bool chooseCodeFile(const char16_t* title, DbManager* manager, CString& stored) {
    // Nothing remembered yet: the files of a database lie beside it.
    const CString databaseFolder = manager ? manager->getDatabaseFolder() : CString();
    // The flags make the dialog refuse a file or folder that does not exist and hide its read-only
    // check box.
    CJqvFileDialog dialog(TRUE, u"*.*", u"*.*", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                          u"All Files (*.*)|*.*||", u"Preferences", u"FilePathStringSelect", databaseFolder);
    dialog.SetTitleString(title);
    dialog.SetOkButtonString(u"Select");
    // A cancel returns before stored is written, so the caller's string keeps what it held.
    if (dialog.DoModal() != IDOK) return false;
    // Manager and database may both be null here; the database path then stays empty and the
    // chosen path is kept in full.
    ODB* db = manager ? manager->getDatabase() : nullptr;
    const CString databaseFile = db ? CString(db->getFilePath().c_str()) : CString();
    const CString chosen = dialog.GetPathName();
    stored = databaseFile.IsEmpty() ? chosen : pathRelativeToDatabase(chosen, databaseFile);
    return true;
}

void applyCodeFile(OmxProgCode& code, const CString& path) {
    code.setCodeFile(static_cast<const char16_t*>(path));
    // The last dot counts as the start of an extension only when it stands behind the last slash
    // of either kind. In "src/Job.JAVA" the dot is at 7 and the slash at 3, which gives ".JAVA"
    // and, lowered, JAVA. In "lib.v2/job" the dot at 3 lies before the slash at 6, so there is no
    // extension. With neither character both searches return -1 and the result is empty too.
    const int dot = path.ReverseFind(u'.');
    const int slash = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
    CString extension = dot > slash ? path.Mid(dot) : CString();
    extension.MakeLower();
    const char16_t* syntax = extension == u".java" ? u"JAVA" : extension == u".jar" ? u"JAR" : extension == u".class" ? u"CLASS" : nullptr;
    // An extension outside the three known ones leaves the syntax as it was, so a value set
    // earlier survives the change of file.
    if (syntax) code.setSyntax(syntax);
    if (code.getRevision().empty()) code.setRevision(u"1.0.0");
}

int findProgCodeRow(const CEditListControl& list, LPCTSTR path) {
    // A path without a usable name after the marker ends here with -1, before a row is looked at.
    const CString name = nameAfterPathMarker(path, u"<ProgCode", 2, false);
    if (name.IsEmpty()) return -1;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        ODBObjectPtr code = list.getRowObject(row);
        if (!code) continue;
        const MString shortName = code->getShortName();
        // A prog code with a short name is compared by that name alone. If the second one is
        // called "Main", the path name "2" does not find it. The first matching row wins when
        // names repeat.
        if (!shortName.empty()) {
            if (CString(shortName.c_str()) == name) return row;
            continue;
        }
        // No short name: the database's path counts the owner's prog codes from 1.
        CString position;
        // The index in the owner counts from 0 and the path from 1, so an unnamed prog code at
        // index 2 answers to "3". A negative index would turn into "0" or less; the test below
        // keeps it from matching.
        position.Format(u"%d", code->getIndexInOwner() + 1);
        if (code->getIndexInOwner() >= 0 && position == name) return row;
    }
    return -1;
}

void setUpProgCodeLists(CEditListControl& progCodes, const char16_t* progCodeListName, CEditListControl& libraries,
                        const char16_t* libraryListName, DbManager* manager) {
    // Each list goes through init, its columns and finishColumnSetup in that order. The columns
    // appear in the order they are added, and the callers fill rows only after this function has
    // returned.
    progCodes.init(manager, progCodeListName, kProgCode);
    addEditorColumn(progCodes, u"Code file", new CCodeFileStringEdit<OmxProgCode>);
    addEditorColumn(progCodes, u"Encryption", new CEncryptionStringEdit<OmxProgCode>);
    addEditorColumn(progCodes, u"Syntax", new CSyntaxStringEdit<OmxProgCode>);
    addEditorColumn(progCodes, u"Revision", new CRevisionStringEdit<OmxProgCode>);
    addEditorColumn(progCodes, u"Entry point", new CEntrypointStringEdit<OmxProgCode>);
    progCodes.finishColumnSetup();
    libraries.init(manager, libraryListName, kLibrary);
    addEditorColumn(libraries, u"LibraryRef", new CShortNameStringEdit<OmxLibrary>, kColSupplied, true);
    libraries.finishColumnSetup();
    // One library at a time can be selected, while the prog-code list keeps its own selection
    // mode. The clipboard commands are switched off for both lists.
    libraries.m_singleSelection = true;
    for (CEditListControl* list : {&progCodes, &libraries}) list->m_allowCopy = list->m_allowCut = list->m_allowPaste = false;
}

bool addLibraryReference(OmxProgCode& code, DbManager* manager) {
    OmxLibraryPtr library;
    CString text;
    if (!selectLibrary(ODBObjectPtr(&code), library, text, manager)) return false;
    // A confirmed selection may come without a library object. Nothing is added then, yet the
    // result is still true, because false is reserved for a cancelled selection.
    if (library) code.addLibraryRefs(library.object());
    return true;
}

void removeLibraryReference(OmxProgCode& code, ODBObject* library) {
    // A null library stops the loop before its first pass. The references are compared by object
    // identity, and the function returns right after a removal because the later references may
    // have moved to new positions. One call therefore takes out one reference at most.
    for (uint32_t i = 0; library && i < code.getLibraryRefsCount(); ++i)
        if (code.getLibraryRefsTarget(i).get() == library) {
            code.removeLibraryRefs(i);
            return;
        }
}

void refillLibraryList(CLibraryRefsControl& libraries, const CEditListControl& progCodes) {
    // The page can ask for a refill before the list has its window; there is nothing to fill at
    // that point.
    if (!libraries.GetSafeHwnd()) return;
    // The cell editor and the cell selection refer to rows, so both are given up before the rows
    // are removed. If the current row holds no prog code, the list simply stays empty.
    libraries.endEdit(false);
    libraries.clearCellSelection();
    grid::removeAllRows(libraries);
    ODBObjectPtr current = progCodes.getRowObject(progCodes.getCurrentRow());
    if (current && current->isA(kProgCode)) libraries.fillFromParent(OmxProgCodePtr(current.get()));
}

// ---------------------------------------------------------------- the page

CSingleECUJobDialog::CSingleECUJobDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_SingleEcuJob, args.manager, args.readOnly, args.doc, u"SingleECUJob",
                   u"Kelmot.chm::/Html/CA1A96B8ED0F6248B1B7CFAF35C0C7DA.html") {
    linkJobPageResources();
    linkServicePageResources();
    // A job the current layer only refers to is edited where it stands.
    if (m_doc && m_layer && CKelEdiXDoc::isDiagCommReferenced(m_layer, OmxDiagCommPtr(m_element.get()))) m_readOnly = true;
}

CSingleECUJobDialog::~CSingleECUJobDialog() = default;

UINT CSingleECUJobDialog::tabId() const { return IDC_JOB_TABS; }

// The frames are chained from top to bottom: the properties hang below the name frame and the tabs
// below the properties, so a taller name frame pushes down what follows.
void CSingleECUJobDialog::initPage() {
    layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::HeightFixed, 0, namingFrameHeight(*this));
    layout.AddItem(IDC_JOB_DIAGCOMM_FRAME, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_JOB_DIAGCOMM_FRAME, IDC_NAME_FRAME, AlignKind::TopAtBottom, 3);
    layout.AddItem(IDC_JOB_TABS, IDC_JOB_DIAGCOMM_FRAME, AlignKind::TopAtBottom, 4);
    // The tab bodies share one area below the tab headers and are told apart by visibility alone.
    // Those other than the tab control itself start kTabPageTop below its top edge to leave the
    // headers free.
    for (int id : {IDC_JOB_TABS, IDC_JOB_TAB_GROUP, IDC_JOB_INPUT_FRAME, IDC_JOB_OUTPUT_FRAME, IDC_JOB_NEG_OUTPUT_FRAME}) {
        if (id != IDC_JOB_TABS) layout.AddItem(id, IDC_JOB_TABS, AlignKind::TopAtTop, kTabPageTop);
        layout.AddItem(id, 0, AlignKind::StretchKeepRight, 0);
        layout.AddItem(id, 0, AlignKind::StretchKeepBottom, 0);
    }
    layout.AddItem(IDC_JOB_CODE_FILE, IDC_JOB_TAB_GROUP, AlignKind::TopAtTop, 4);
    layout.AddItem(IDC_JOB_PROG_CODES, IDC_JOB_CODE_FILE, AlignKind::TopAtBottom, 4);
    layout.AddItem(IDC_JOB_PROG_CODES, 0, AlignKind::StretchKeepBottom, 0);
    layout.AddItem(IDC_JOB_PROG_CODES, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_JOB_LIBRARIES, IDC_JOB_PROG_CODES, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_JOB_LIBRARIES, 0, AlignKind::MoveKeepRight, 0);
    layout.AddItem(IDC_JOB_LIBRARIES, 0, AlignKind::StretchKeepBottom, 0);

    hostDiagCommPanel(*this, m_diagCommFrame, IDC_JOB_DIAGCOMM_FRAME, m_element.get(), m_readOnly);
    m_codeFile.SubclassDlgItem(IDC_JOB_CODE_FILE, this);
    m_codeFile.EnableWindow(!m_readOnly);

    DbManager* manager = getDbManager();
    hostPanel(m_nameFrame, IDC_NAME_FRAME, new CSnLnDescSubDlg(m_element.get(), m_readOnly, manager, true, false, false),
              IDD_SNLNDESC_SUBDLG);
    hostPanel(m_inputFrame, IDC_JOB_INPUT_FRAME, new CInputParamDialog(m_element.get(), manager, m_readOnly), IDD_INPUT_PARAMS);
    hostPanel(m_outputFrame, IDC_JOB_OUTPUT_FRAME, new COutputParamDialog(m_element.get(), manager, m_readOnly),
              IDD_OUTPUT_PARAMS);
    hostPanel(m_negOutputFrame, IDC_JOB_NEG_OUTPUT_FRAME, new CNegOutputParamDialog(m_element.get(), manager, m_readOnly),
              IDD_NEG_OUTPUT_PARAMS);

    // The order matters: the prog codes must be in their list before refreshLibraryList reads its
    // current row, and the library list needs its columns by then.
    m_progCodes.SubclassDlgItem(IDC_JOB_PROG_CODES, this);
    m_libraries.SubclassDlgItem(IDC_JOB_LIBRARIES, this);
    setUpProgCodeLists(m_progCodes, u"IDFD_SINGLE_ECUJOB_PROG_CODE", m_libraries, u"IDX_LIBRARYREFLIST_CTRL", manager);
    m_progCodes.fillFromParent(OmxSingleEcuJobPtr(m_element.get()));
    m_progCodes.setReadOnly(!isWritable());
    m_libraries.setReadOnly(!isWritable());
    refreshLibraryList();

    m_tabs.SubclassDlgItem(IDC_JOB_TABS, this);
    // The position of a label is the index that showTabControls tests, so "Prog code" is 0 and
    // "Negative output parameters" is 3. Reordering the labels means changing that method too.
    insertTabs({u"Prog code", u"Input parameters", u"Output parameters", u"Negative output parameters"});
}

void CSingleECUJobDialog::refreshLibraryList() { refillLibraryList(m_libraries, m_progCodes); }

void CSingleECUJobDialog::showCurrentTab() {
    // The button is hidden and open cell edits are ended before the base class switches the tab.
    // The window checks skip controls that are not attached yet.
    if (m_codeFile.GetSafeHwnd()) m_codeFile.ShowWindow(SW_HIDE);
    for (CEditListControl* list : {static_cast<CEditListControl*>(&m_progCodes), static_cast<CEditListControl*>(&m_libraries)})
        if (list->GetSafeHwnd()) list->endEdit(true);
    CElementPage::showCurrentTab();
    // Set again after the base class call, so that the lists end up read-only on a page that
    // cannot be written, whatever the tab switch did to them.
    if (!isWritable()) {
        m_progCodes.setReadOnly(true);
        m_libraries.setReadOnly(true);
    }
}

void CSingleECUJobDialog::showTabControls(int index) {
    auto show = [](CWnd& w, bool on) {
        if (w.GetSafeHwnd()) w.ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    show(m_progCodes, index == 0);
    show(m_libraries, index == 0);
    show(m_codeFile, index == 0);
    show(m_inputFrame, index == 1);
    show(m_outputFrame, index == 2);
    show(m_negOutputFrame, index == 3);
    // The control that belongs to the tab gets the focus: the prog codes rather than the libraries
    // on the first one, and the hosted frame on the others.
    CWnd* focus = index == 0 ? static_cast<CWnd*>(&m_progCodes)
                  : index == 1 ? &m_inputFrame
                  : index == 2 ? &m_outputFrame
                               : &m_negOutputFrame;
    // While the page itself is hidden the focus stays where it is.
    if (focus->GetSafeHwnd() && IsWindowVisible()) focus->SetFocus();
}

void CSingleECUJobDialog::selectCodeFile() {
    if (m_progCodes.GetItemCount() == 0 || m_progCodes.hasSelection() == 0) {
        AfxMessageBox(u"No prog code selected! ", MB_OK);
        return;
    }
    CArray<int> rows;
    m_progCodes.getSelectedRows(rows);
    // With several rows selected, the first entry of the returned row array is the one that gets
    // the file.
    OmxProgCodePtr code(rows.GetSize() > 0 ? m_progCodes.getRowObject(rows[0]).get() : nullptr);
    CString stored;
    if (!chooseCodeFile(u"Select Code File ", getDbManager(), stored) || !code || !isWritable()) return;
    // The file is chosen before the operation begins, so no model operation is open while the
    // dialog waits for the user. The step is committed only if the operation reports success.
    if (runModelOperation([&] { applyCodeFile(*code, stored); })) commitStep();
}

void CSingleECUJobDialog::newInList(CEditListControl& list) {
    OmxSingleEcuJob* j = job();
    if (!j) return;
    // A new prog code is appended to the job itself. A new library entry is a reference inside the
    // prog code of the current row, so without such a row nothing is added.
    if (&list == &m_progCodes) {
        j->appendProgCodes();
        refreshLibraryList();
        return;
    }
    OmxProgCodePtr code(m_progCodes.getRowObject(m_progCodes.getCurrentRow()).get());
    if (code && addLibraryReference(*code, getDbManager())) refreshLibraryList();
}

void CSingleECUJobDialog::removeRowObject(CEditListControl& list, ODBObject* object) {
    OmxSingleEcuJob* j = job();
    if (!j || !object) return;
    if (&list == &m_progCodes) {
        if (object->isA(kProgCode)) j->removeProgCodes(object);
        return;
    }
    // Deleting in the library list takes the reference out of the current prog code; the library
    // object itself is not removed. The class checks keep an object of another kind from reaching
    // the wrong removal.
    OmxProgCodePtr code(m_progCodes.getRowObject(m_progCodes.getCurrentRow()).get());
    if (code && object->isA(kLibrary)) removeLibraryReference(*code, object);
}

void CSingleECUJobDialog::afterDelete(CEditListControl& list) {
    // The library rows mirror references of one prog code, so they are read anew once one has
    // gone.
    if (&list == &m_libraries) refreshLibraryList();
}

void CSingleECUJobDialog::onListSelection(ODBObject* object) {
    // Selecting a library also arrives here, but its class differs, so the list is not rebuilt
    // under the user's own selection.
    if (object && object->isA(kProgCode)) refreshLibraryList();
}

bool CSingleECUJobDialog::selectSubElementByPath(LPCTSTR path) {
    if (!path) return false;
    const bool progCode = std::u16string_view(path).find(u"<ProgCode") != std::u16string_view::npos;
    // The first tab is brought up before the prog code is searched, so it is showing even if the
    // search then fails. A path without the marker counts as found once the tab is shown.
    m_tabs.SetCurSel(0);
    showCurrentTab();
    if (!progCode) return true;
    const int row = findProgCodeRow(m_progCodes, path);
    if (row < 0) return false;
    // The row must become current before the refresh, since the library list is read from the
    // current row.
    m_progCodes.setCurrentRow(row);
    refreshLibraryList();
    m_progCodes.SetFocus();
    return true;
}
