/*
 * Edits a multiple-ECU job: its attributes, its audience flags, a tree of its references to
 * functional classes and diagnostic layers, and four tabs with program codes, input, output and
 * negative output parameters. New and Delete work on the tree while it has the focus and otherwise
 * go to the base page, which comes back through newInList and removeRowObject for the lists. The
 * library list depends on the current program code row and is refilled whenever that row or its
 * references change. Each tree item points to a record that m_records owns, so items and records
 * have to be created and removed together.
 */
#include "dialogs/services/MultipleECUJobDlg.h"
#include "editors/reference/RefEdit.h"

#include "appconfig/settings.h"
#include "dialogs/services/SingleECUJobDialog.h"
#include "dialogs/services/resources/job_resource.h"
#include "dialogs/services/resources/page_resource.h"
#include "editors/reference/RefFamilies.h"
#include "editors/text/NameFamilies.h"
#include "hub/ItemInfo.h"
#include "navigators/ElementImages.h"
#include "panels/JobParamDialogs.h"
#include "panels/PanelListColumns.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/list_panel_resource.h"
#include "panels/resources/panel_resource.h"
#include "refselect/select/DiagCommSelections.h"
#include "refselect/select/FunctionSelections.h"

IMPLEMENT_DYNAMIC(CMultipleECUJobDlg, CElementPage)

BEGIN_MESSAGE_MAP(CMultipleECUJobDlg, CElementPage)
    ON_NOTIFY(TCN_SELCHANGE, IDC_JOB_TABS, OnSelchangeTab)
    ON_NOTIFY(NM_DBLCLK, IDC_MJ_TREE, OnDblclkTree)
END_MESSAGE_MAP()

namespace {
constexpr DbObjectClass kFunctClass = eOmxClass_FunctClass, kDiagLayer = eOmxClass_DiagLayer, kNegOutputParam = eOmxClass_NegOutputParam, kSpec = eOmxClass_MultipleEcuJobSpec;
}  // namespace

CMultipleECUJobDlg::CMultipleECUJobDlg(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_MultipleEcuJob, args.manager, args.readOnly, nullptr, u"MultipleECUJob",
                   u"Kelmot.chm::/Html/0A9E559BAAA4B04FB1E6534F9C095044.html") {
    linkJobPageResources();
}

CMultipleECUJobDlg::~CMultipleECUJobDlg() {
    // The item data are raw pointers into m_records, so the child items go while the tree's window
    // still exists. A page that was never initialised has no window and skips this.
    if (m_tree.GetSafeHwnd()) {
        deleteChildren(m_functClassesRoot);
        deleteChildren(m_diagLayersRoot);
    }
}

UINT CMultipleECUJobDlg::tabId() const { return IDC_JOB_TABS; }

void CMultipleECUJobDlg::initPage() {
    layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::HeightFixed, 0, namingFrameHeight(*this));
    // Both groups hang below the name frame, so their tops stay level.
    for (int id : {IDC_MJ_SEMANTIC_GROUP, IDC_MJ_REFERENCES_GROUP}) layout.AddItem(id, IDC_NAME_FRAME, AlignKind::TopAtBottom, 3);
    layout.AddItem(IDC_MJ_SEMANTIC, IDC_MJ_SEMANTIC_GROUP, AlignKind::TopAtTop, kGroupTop);
    layout.AddItem(IDC_MJ_SEMANTIC_GROUP, IDC_MJ_SEMANTIC, AlignKind::BottomAtBottom, kGroupBottom);
    layout.AddItem(IDC_MJ_EXECUTABLE, IDC_MJ_SEMANTIC_GROUP, AlignKind::TopAtBottom, 6);
    layout.AddItem(IDC_MJ_AUDIENCE_GROUP, IDC_MJ_EXECUTABLE, AlignKind::TopAtBottom, 4);
    // Every check box is anchored to the top of the audience group, not to the box before it, and
    // the offset grows by one step each time: the first sits at kGroupTop + 4, the third at
    // kGroupTop + 4 + 2 * kCheckBoxStep.
    int above = IDC_MJ_AUDIENCE_GROUP, offset = kGroupTop + 4;
    for (int id : {IDC_MJ_SUPPLIER, IDC_MJ_DEVELOPMENT, IDC_MJ_MANUFACTURING, IDC_MJ_AFTERSALES, IDC_MJ_AFTERMARKET}) {
        layout.AddItem(id, above, AlignKind::TopAtTop, offset);
        offset += kCheckBoxStep;
    }
    // The last box closes the group, so a box added to the list after it needs this anchor moved.
    layout.AddItem(IDC_MJ_AUDIENCE_GROUP, IDC_MJ_AFTERMARKET, AlignKind::BottomAtBottom, kGroupBottom);
    layout.AddItem(IDC_MJ_REFERENCES_GROUP, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_MJ_TREE, IDC_MJ_REFERENCES_GROUP, AlignKind::TopAtTop, kGroupTop);
    layout.AddItem(IDC_MJ_TREE, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_JOB_TABS, IDC_MJ_REFERENCES_GROUP, AlignKind::TopAtBottom, 4);
    // The tab control and the pages inside it grow with the window in both directions.
    for (int id : {IDC_JOB_TABS, IDC_MJ_TAB_GROUP, IDC_JOB_INPUT_FRAME, IDC_JOB_OUTPUT_FRAME, IDC_MJ_NEG_OUTPUT}) {
        // The tab control has its top anchor already, and can't be anchored to itself.
        if (id != IDC_JOB_TABS) layout.AddItem(id, IDC_JOB_TABS, AlignKind::TopAtTop, kTabPageTop);
        layout.AddItem(id, 0, AlignKind::StretchKeepRight, 0);
        layout.AddItem(id, 0, AlignKind::StretchKeepBottom, 0);
    }
    // This list shares the first tab with the library list: it takes up the extra width, while the
    // libraries keep their width and move with the right edge.
    layout.AddItem(IDC_JOB_PROG_CODES, IDC_JOB_TABS, AlignKind::TopAtTop, kTabPageTop);
    layout.AddItem(IDC_JOB_PROG_CODES, 0, AlignKind::StretchKeepBottom, 0);
    layout.AddItem(IDC_JOB_PROG_CODES, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_MJ_LIBRARIES, IDC_JOB_PROG_CODES, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_MJ_LIBRARIES, 0, AlignKind::MoveKeepRight, 0);
    layout.AddItem(IDC_MJ_LIBRARIES, 0, AlignKind::StretchKeepBottom, 0);

    OmxMultipleEcuJob* j = job();
    DbManager* manager = getDbManager();
    m_semantic.SubclassDlgItem(IDC_MJ_SEMANTIC, this);
    m_semantic.bindTyped(j, nullptr, m_readOnly);
    hostPanel(m_nameFrame, IDC_NAME_FRAME, new CSnLnDescSubDlg(m_element.get(), m_readOnly, manager, true, false, false),
              IDD_SNLNDESC_SUBDLG);
    hostPanel(m_inputFrame, IDC_JOB_INPUT_FRAME, new CMUL_ECU_JOB_InputParamDialog(m_element.get(), manager, m_readOnly),
              IDD_INPUT_PARAMS);
    hostPanel(m_outputFrame, IDC_JOB_OUTPUT_FRAME, new CMUL_ECU_JOB_OutputParamDialog(m_element.get(), manager, m_readOnly),
              IDD_OUTPUT_PARAMS);
    m_executable.SubclassDlgItem(IDC_MJ_EXECUTABLE, this);
    m_executable.bindTyped(j, nullptr, m_readOnly);
    // A job without AUDIENCE binds the boxes to nothing.
    auto bindAudience = [&](auto& box, int id) {
        box.SubclassDlgItem(id, this);
        box.bindTyped(j ? j->getAudience().get() : nullptr, nullptr, m_readOnly);
    };
    bindAudience(m_supplier, IDC_MJ_SUPPLIER);
    bindAudience(m_development, IDC_MJ_DEVELOPMENT);
    bindAudience(m_manufacturing, IDC_MJ_MANUFACTURING);
    bindAudience(m_aftersales, IDC_MJ_AFTERSALES);
    bindAudience(m_aftermarket, IDC_MJ_AFTERMARKET);

    m_tree.SubclassDlgItem(IDC_MJ_TREE, this);
    m_tree.SetImageList(getElementImageList(), TVSIL_NORMAL);
    // The two roots have to exist before the fill calls, which clear and rebuild the items below
    // them. The roots themselves stay for the life of the page.
    m_functClassesRoot = insertItem(nullptr, u"Functional classes", kFunctClass, nullptr);
    m_diagLayersRoot = insertItem(nullptr, u"Diag layers", kDiagLayer, nullptr);
    fillFunctClassRefs();
    fillDiagLayerRefs();

    m_progCodes.SubclassDlgItem(IDC_JOB_PROG_CODES, this);
    m_libraries.SubclassDlgItem(IDC_MJ_LIBRARIES, this);
    setUpProgCodeLists(m_progCodes, u"IDFD_MULTIPLE_ECUJOB_PROG_CODE", m_libraries, u"IDX_LIBRARY_REF_LIST_MULTIPLE_JOB_CTRL",
                       manager);
    m_negOutputs.SubclassDlgItem(IDC_MJ_NEG_OUTPUT, this);
    m_negOutputs.init(manager, u"IDFD_MULTIPLE_ECUJOB_NEG_OUTPUT_PARAM", kNegOutputParam);
    addNameColumns(m_negOutputs, new CShortNameStringEdit<OmxNegOutputParam>, u"TI (LongName)", m_readOnly, manager);
    addEditorColumn(m_negOutputs, u"Dop-Base-Ref", new CDopBaseRefRefCtrl<OmxNegOutputParam>);
    // The columns are complete before fillFromParent adds the rows.
    m_negOutputs.finishColumnSetup();
    m_progCodes.fillFromParent(OmxMultipleEcuJobPtr(m_element.get()));
    m_negOutputs.fillFromParent(OmxMultipleEcuJobPtr(m_element.get()));
    for (CEditListControl* list : pageLists()) list->setReadOnly(!isWritable());
    // Comes after the program codes are filled, because the list shows the libraries of the
    // current program code row.
    refillLibraryList(m_libraries, m_progCodes);

    m_tabs.SubclassDlgItem(IDC_JOB_TABS, this);
    // The order of these titles fixes the indices that showTabControls tests, from 0 for the
    // program codes to 3 for the negative outputs.
    insertTabs({u"Prog code", u"Input parameters", u"Output parameters", u"Negative output parameters"});
}

// ---------------------------------------------------------------- the reference tree

HTREEITEM CMultipleECUJobDlg::insertItem(HTREEITEM parent, const CString& text, DbObjectClass imageClass, ODBObject* object,
                                         ODBReferencePtr reference) {
    const int image = getElementImageIndex(imageClass);
    HTREEITEM item = parent ? m_tree.InsertItem(text, image, image, parent) : m_tree.InsertItem(text, image, image);
    // A root gets 2 and a child gets 1 as the first argument; a root is recognised by its missing
    // parent.
    auto info = std::make_unique<CItemInfo>(parent ? 1 : 2, text, object);
    m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(info.get()));
    // Moving the unique_ptr leaves the CItemInfo at the same address, so the pointer just stored
    // in the item stays valid. The record keeps the reference too, which onDeleteCommand needs to
    // find the selected entry in the job.
    m_records[item] = {std::move(info), std::move(reference)};
    return item;
}

void CMultipleECUJobDlg::insertReferenceItem(HTREEITEM root, const ODBReferencePtr& reference, const ODBObjectPtr& target,
                                             DbObjectClass imageClass) {
    // A reference that names nothing shows as a reference field shows it; its record holds no element.
    if (!target) {
        insertItem(root, reference ? CRefEdit::fieldText(reference.get()) : CString(), imageClass, nullptr, reference);
        return;
    }
    // A functional class uses the fixed image class. A layer uses the class of its target, so the
    // image follows the actual kind of layer.
    insertItem(root, CString(target->getShortName().c_str()), imageClass == kFunctClass ? kFunctClass : target->getClassId(),
               target.get(), reference);
}

void CMultipleECUJobDlg::deleteChildren(HTREEITEM root) {
    if (!root) return;
    // Asks for the first child again on each pass, since the previous handle is gone. The item is
    // deleted before its record, so it never points to a freed CItemInfo.
    while (HTREEITEM child = m_tree.GetChildItem(root)) {
        m_tree.DeleteItem(child);
        m_records.erase(child);
    }
}

// Rebuilds the branch from the job. Without a job the branch ends up empty.
void CMultipleECUJobDlg::fillFunctClassRefs() {
    deleteChildren(m_functClassesRoot);
    OmxMultipleEcuJob* j = job();
    for (uint32_t i = 0; j && i < j->getFunctClassRefsCount(); ++i)
        insertReferenceItem(m_functClassesRoot, j->getFunctClassRefs(i), j->getFunctClassRefsTarget(i), kFunctClass);
    // Done after the inserts, because a tree item without children can't be expanded.
    m_tree.Expand(m_functClassesRoot, TVE_EXPAND);
    // A disabled window takes no mouse or keyboard input, so double-click and selection are out of
    // reach in a read-only page.
    if (m_readOnly) m_tree.EnableWindow(FALSE);
}

void CMultipleECUJobDlg::fillDiagLayerRefs() {
    deleteChildren(m_diagLayersRoot);
    OmxMultipleEcuJob* j = job();
    for (uint32_t i = 0; j && i < j->getDiagLayerRefsCount(); ++i)
        insertReferenceItem(m_diagLayersRoot, j->getDiagLayerRefs(i), j->getDiagLayerRefsTarget(i), kDiagLayer);
    m_tree.Expand(m_diagLayersRoot, TVE_EXPAND);
    if (m_readOnly) m_tree.EnableWindow(FALSE);
}

// Decides whether New and Delete act on the tree or on the lists. Handles are compared because
// GetFocus may return a different CWnd object for the same window.
bool CMultipleECUJobDlg::treeHasFocus() {
    CWnd* focus = GetFocus();
    return focus && m_tree.GetSafeHwnd() && focus->GetSafeHwnd() == m_tree.GetSafeHwnd();
}

void CMultipleECUJobDlg::OnDblclkTree(NMHDR*, LRESULT* result) {
    // Zero lets the tree control go on with its own handling of the double-click.
    if (result) *result = 0;
    onNewCommand();
}

void CMultipleECUJobDlg::onObjectChanged(ODBObject* object) {
    CElementPage::onObjectChanged(object);
    if (!object || !m_tree.GetSafeHwnd()) return;
    const DbObjectClass cls = object->getClassId();
    // Relies on the layer classes having consecutive ids from eOmxClass_Protocol to
    // eOmxClass_EcuVariant. The branch is rebuilt even if the job doesn't refer to the changed
    // layer; this way a new short name shows at once.
    if (cls >= eOmxClass_Protocol && cls <= eOmxClass_EcuVariant) fillDiagLayerRefs();
    else if (cls == kFunctClass) fillFunctClassRefs();
}

void CMultipleECUJobDlg::onReload() {
    CElementPage::onReload();
    // After a reload the element may be detached from the database; the tree is then left as it
    // is.
    if (!m_tree.GetSafeHwnd() || !job() || !m_element->isAttached()) return;
    fillFunctClassRefs();
    fillDiagLayerRefs();
}

// ---------------------------------------------------------------- commands

void CMultipleECUJobDlg::onNewCommand() {
    OmxMultipleEcuJob* j = job();
    // Without the focus on the tree, the command belongs to the lists.
    if (!treeHasFocus()) return CElementPage::onNewCommand();
    if (!isWritable() || !j) return;
    endEditing();
    HTREEITEM item = m_tree.GetSelectedItem();
    // A selected reference stands for its root, so New on an existing layer adds another layer.
    // After this step the item is one of the two roots, or the command ends.
    if (HTREEITEM parent = item ? m_tree.GetParentItem(item) : nullptr) item = parent;
    if (!item || (item != m_diagLayersRoot && item != m_functClassesRoot)) return;
    bool added = false;
    if (item == m_diagLayersRoot) {
        OmxDiagLayerPtr layer;
        // If the selection is cancelled or returns no layer, added stays false, and there is
        // neither a refill nor a step.
        if (selectDiagLayer(ODBObjectPtr(m_element.get()), layer, getDbManager()) && layer)
            added = runModelOperation([&] { j->addDiagLayerRefs(layer.object()); });
        if (added) fillDiagLayerRefs();
    } else {
        OmxFunctClassPtr functClass;
        // Null when the job has no parent.
        OmxMultipleEcuJobSpecPtr spec(j->getParent() ? j->getParent()->cast(kSpec) : nullptr);
        if (selectMultipleEcuJobFunctClass(ODBObjectPtr(m_element.get()), functClass, spec) && functClass)
            added = runModelOperation([&] { j->addFunctClassRefs(functClass.object()); });
        if (added) fillFunctClassRefs();
    }
    // One step for each added reference, committed after the tree shows it.
    if (added) commitStep();
}

void CMultipleECUJobDlg::onDeleteCommand() {
    OmxMultipleEcuJob* j = job();
    if (!treeHasFocus()) return CElementPage::onDeleteCommand();
    if (!isWritable() || !j) return;
    endEditing();
    HTREEITEM item = m_tree.GetSelectedItem();
    HTREEITEM root = item ? m_tree.GetParentItem(item) : nullptr;
    auto it = m_records.find(item);
    // A root has no parent and so can't be deleted; an item whose record holds no reference is
    // refused as well.
    if (!root || it == m_records.end() || !it->second.reference) return;
    // The root above the item tells which of the job's two reference lists to search.
    const bool layers = root == m_diagLayersRoot;
    // The job's own holder, not its target: a dangling reference goes as well, and of two
    // references to one target exactly the one selected.
    const ODBReference* shown = it->second.reference.get();
    const uint32_t count = layers ? j->getDiagLayerRefsCount() : j->getFunctClassRefsCount();
    for (uint32_t i = 0; i < count; ++i) {
        ODBReferencePtr at = layers ? j->getDiagLayerRefs(i) : j->getFunctClassRefs(i);
        if (at.get() != shown) continue;
        // The position found is the one to remove. If the operation fails, the tree keeps the
        // item, so it still matches the job.
        if (!runModelOperation([&] { layers ? j->removeDiagLayerRefs(i) : j->removeFunctClassRefs(i); })) return;
        // Only this item goes, so the rest of the tree needs no rebuild. The loop ends right
        // after, which means the shifted positions in the job are never used.
        m_tree.DeleteItem(item);
        m_records.erase(item);
        commitStep();
        return;
    }
}

void CMultipleECUJobDlg::newInList(CEditListControl& list) {
    OmxMultipleEcuJob* j = job();
    if (!j) return;
    if (&list == &m_progCodes) {
        // The list itself tells what to create: a program code, a negative output parameter or,
        // for the library list, a reference in the current program code. Without a current program
        // code the last case does nothing.
        j->appendProgCodes();
    } else if (&list == &m_negOutputs) {
        j->appendNegOutputParams();
    } else if (OmxProgCodePtr code(m_progCodes.getRowObject(m_progCodes.getCurrentRow()).get()); code) {
        if (addLibraryReference(*code, getDbManager())) refillLibraryList(m_libraries, m_progCodes);
    }
}

void CMultipleECUJobDlg::removeRowObject(CEditListControl& list, ODBObject* object) {
    OmxMultipleEcuJob* j = job();
    if (!j || !object) return;
    if (&list == &m_progCodes) {
        if (object->isA(eOmxClass_ProgCode)) j->removeProgCodes(object);
    } else if (&list == &m_negOutputs) {
        if (object->isA(kNegOutputParam)) j->removeNegOutputParams(object);
    } else if (OmxProgCodePtr code(m_progCodes.getRowObject(m_progCodes.getCurrentRow()).get()); code && object->isA(eOmxClass_Library)) {
        // Libraries hang on the program code, not on the job, so the removal goes through the
        // current program code.
        removeLibraryReference(*code, object);
    }
}

void CMultipleECUJobDlg::afterDelete(CEditListControl& list) {
    // The library list isn't filled from the job directly, so it is rebuilt here after a reference
    // has been removed.
    if (&list == &m_libraries) refillLibraryList(m_libraries, m_progCodes);
}

void CMultipleECUJobDlg::onListSelection(ODBObject* object) {
    // Only a program code changes what the library list shows; a selection in the other lists
    // needs nothing here.
    if (object && object->isA(eOmxClass_ProgCode)) refillLibraryList(m_libraries, m_progCodes);
}

void CMultipleECUJobDlg::showTabControls(int index) {
    // Open cell edits end before their list is hidden, so no editor stays behind on a hidden tab.
    // Controls without a window are skipped.
    for (CEditListControl* list : pageLists())
        if (list->GetSafeHwnd()) list->endEdit(true);
    auto show = [](CWnd& w, bool on) {
        if (w.GetSafeHwnd()) w.ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    show(m_progCodes, index == 0);
    show(m_libraries, index == 0);
    show(m_inputFrame, index == 1);
    show(m_outputFrame, index == 2);
    show(m_negOutputs, index == 3);
    // Any index other than 0, 1 or 2 ends at the negative outputs. The casts give the branches a
    // common type.
    CWnd* focus = index == 0 ? static_cast<CWnd*>(&m_progCodes)
                  : index == 1 ? &m_inputFrame
                  : index == 2 ? static_cast<CWnd*>(&m_outputFrame)
                               : static_cast<CWnd*>(&m_negOutputs);
    // A page that isn't visible takes no focus, so choosing a tab in the background doesn't pull
    // it away from where the user works.
    if (focus->GetSafeHwnd() && IsWindowVisible()) focus->SetFocus();
}

bool CMultipleECUJobDlg::selectSubElementByPath(LPCTSTR path) {
    if (!path) return false;
    const bool progCode = std::u16string_view(path).find(u"<ProgCode") != std::u16string_view::npos;
    // SetCurSel sends no TCN_SELCHANGE, so showCurrentTab has to be called for the controls to
    // follow.
    m_tabs.SetCurSel(0);
    showCurrentTab();
    // A path without a program code counts as found: the first tab is shown and no row is chosen.
    if (!progCode) return true;
    const int row = findProgCodeRow(m_progCodes, path);
    // The first tab stays selected even when no row matches the path.
    if (row < 0) return false;
    m_progCodes.setCurrentRow(row);
    refillLibraryList(m_libraries, m_progCodes);
    m_progCodes.SetFocus();
    return true;
}
