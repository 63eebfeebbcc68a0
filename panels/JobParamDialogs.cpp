/*
 * Runs the parameter lists of a job: one base class does the set-up, the commands and the row
 * moves, and a template supplies the columns and the job's own operations. A Shape picks the
 * controls, the profile name and the row class for each panel. OnInitDialog adds the columns
 * before it fills the rows from the job. New, Delete and the up-down control pass through
 * writable() first, then change the job through the virtual operations.
 */
#include "panels/JobParamDialogs.h"

#include "appconfig/settings.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/reference/RefFamilies.h"
#include "editors/text/NameFamilies.h"
#include "editors/typed/TypedValue.h"
#include "panels/PanelFunctions.h"
#include "panels/resources/list_panel_resource.h"

#include <type_traits>
#include <vector>

namespace {

// The two input lists share one profile name, and with it one column layout.
const CJobParamDialog::Shape kInput{IDC_INPUT_PARAMS_LIST, IDC_INPUT_PARAMS_SPIN, u"IDX_INPUTPARAM_CTRL", eOmxClass_InputParam};
// Both output shapes use the same control ids but different profile names, so unlike the input
// lists they do not share a column layout.
const CJobParamDialog::Shape kSingleOutput{IDC_OUTPUT_PARAMS_LIST, IDC_OUTPUT_PARAMS_SPIN,
                                           u"IDFD_SINGLE_ECUJOB_OUTPUT_PARAM", eOmxClass_OutputParam};
const CJobParamDialog::Shape kMultipleOutput{IDC_OUTPUT_PARAMS_LIST, IDC_OUTPUT_PARAMS_SPIN, u"IDX_OUTPUTPARAM_CTRL", eOmxClass_OutputParam};
const CJobParamDialog::Shape kNegOutput{IDC_NEG_OUTPUT_PARAMS_LIST, IDC_NEG_OUTPUT_PARAMS_SPIN,
                                        u"IDFD_SINGLE_ECUJOB_NEG_OUTPUT_PARAM", eOmxClass_NegOutputParam};

// The editors that exist for the parameter class; the panels of the other classes leave the
// column out.
template <class P> inline constexpr bool kHasSemantic = !std::is_same_v<P, OmxNegOutputParam>;
// Only input parameters have a default value; together with kHasSemantic this gives seven columns
// for input, six for output and five for negative output.
template <class P> inline constexpr bool kHasDefaultValue = std::is_same_v<P, OmxInputParam>;

}  // namespace

// The concrete panels name CJobParamDialog as their runtime base, because the template between
// them declares no runtime class of its own.
IMPLEMENT_DYNAMIC(CJobParamDialog, CSubDialog)
IMPLEMENT_DYNAMIC(CInputParamDialog, CJobParamDialog)
IMPLEMENT_DYNAMIC(CMUL_ECU_JOB_InputParamDialog, CJobParamDialog)
IMPLEMENT_DYNAMIC(COutputParamDialog, CJobParamDialog)
IMPLEMENT_DYNAMIC(CMUL_ECU_JOB_OutputParamDialog, CJobParamDialog)
IMPLEMENT_DYNAMIC(CNegOutputParamDialog, CJobParamDialog)

CJobParamDialog::CJobParamDialog(ODBObject* job, DbObjectClass jobClass, DbManager* manager, bool readOnly, const Shape& shape)
    : m_job(job && job->getClassId() == jobClass ? job : nullptr), m_manager(manager), m_shape(shape) {
    // A job of another class has left m_job null by now: the list then stays empty and writable()
    // is false, so the operations that dereference the job are not reached.
    linkListPanelResources();
    this->readOnly = readOnly;
}

bool CJobParamDialog::writable() const {
    // The dialog's own manager takes precedence over the one given at construction. The state is
    // asked on each call, since the manager can become read-only or blocked while the panel is
    // open.
    DbManager* manager = getDbManager() ? getDbManager() : m_manager;
    return !readOnly && m_job && !(manager && (manager->isReadOnly() || manager->isEditBlocked()));
}

BOOL CJobParamDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    // the up-down control keeps its place at the left and follows the height; the list fills the rest
    layout.AddItem(m_shape.spinId, 0, AlignKind::StretchKeepBottom, 0);
    layout.AddItem(m_shape.listId, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(m_shape.listId, 0, AlignKind::StretchKeepBottom, 0);
    CEditListControl& grid = list();
    grid.SubclassDlgItem(m_shape.listId, this);
    grid.init(m_manager, m_shape.listName, m_shape.rowClass);
    addColumns();
    // Row order is the job's parameter order, which the up-down control changes; a sorted view
    // would no longer show that order.
    grid.setSortDisabled(true);
    grid.m_singleSelection = true;
    grid.finishColumnSetup();
    if (m_job) fill();
    grid.setReadOnly(readOnly);
    layout.AlignItems(this);
    return TRUE;
}

// Numbers the columns in the order they are added, so a column left out shifts the later ones:
// Dop-Base-Ref is 6 for input, 5 for output and 4 for negative output parameters.
template <class Job, class Param, class Grid, class Ops>
void CJobParamDialogT<Job, Param, Grid, Ops>::addColumns() {
    int id = 0;
    auto add = [&](int type, const char16_t* title, CWnd* editor, bool hidden = false) {
        ColumnDescriptor d;
        d.columnId = id++;
        d.type = type;
        d.title = title;
        d.editor = editor;
        d.hidden = hidden;
        m_list.addColumn(d);
    };
    add(kColSupplied, u"ShortName", new CShortNameStringEdit<Param>);
    add(kColSupplied, u"LongName", new CContentStringEdit<OmxText>);
    // Hidden under this rule set but still added, so the ids of the columns after it stay the
    // same.
    add(kColSupplied, u"TI (LongName)", new CTiStringEdit<OmxText>, isRavelleRuleSet());
    // The 3 equals this column's id. Both optional columns come later, so it holds for every
    // parameter class.
    add(kColSupplied, u"Description", new CDescriptionEditDlg(&m_list, 3, readOnly, m_manager));
    // if constexpr drops the branch at compile time, so the editor template is not instantiated
    // for a class without a semantic.
    if constexpr (kHasSemantic<Param>) add(kColDropDown, u"Semantic", new CSemanticStringEditCombo<Param>);
    if constexpr (kHasDefaultValue<Param>) add(kColSupplied, u"DefaultValue", new CValueAnyValueEdit<Param>);
    add(kColSupplied, u"Dop-Base-Ref", new CDopBaseRefRefCtrl<Param>);
}

BOOL CJobParamDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // The id is checked as well as the code, so another up-down control's notification goes on to
    // the base class.
    if (header && header->code == UDN_DELTAPOS && header->idFrom == m_shape.spinId) {
        const auto* ud = reinterpret_cast<const NMUPDOWN*>(lParam);
        const LRESULT r = moveRows(ud->iDelta == 1 ? 1 : -1);
        // The result of the move becomes the reply to UDN_DELTAPOS, where a nonzero value stops
        // the control from changing its own position.
        if (result) *result = r;
        return TRUE;
    }
    return CSubDialog::OnNotify(wParam, lParam, result);
}

// Returns 0 without a move when the job cannot be written or the list has no window yet. The
// lambdas let the shared row code call the job's own move operations.
LRESULT CJobParamDialog::moveRows(int step) {
    if (!writable() || !list().GetSafeHwnd()) return 0;
    return moveSelectedRows(list(), step, [this](uint32_t at) { return moveUp(at); },
                            [this](uint32_t at) { return moveDown(at); });
}

void CJobParamDialog::onNewCommand() {
    CEditListControl& grid = list();
    if (!writable() || !grid.GetSafeHwnd()) return;
    // The focus is read before endEdit, which can move it. Without the focus the open edit is
    // still ended, but no parameter is appended.
    const bool focused = listHasFocus(grid);
    grid.endEdit(true);
    if (focused) appendParam();
}

void CJobParamDialog::onDeleteCommand() {
    CEditListControl& grid = list();
    if (!writable() || !grid.GetSafeHwnd()) return;
    const bool focused = listHasFocus(grid);
    grid.endEdit(true);
    if (!focused) return;
    CArray<int> rows;
    grid.getSelectedRows(rows);   // highest first
    // The objects are collected before the first removal, because removing one can change the rows
    // that the numbers refer to. The smart pointers keep them alive until the loop below is done,
    // and rows of another class are skipped.
    std::vector<ODBObjectPtr> params;
    for (INT_PTR i = 0; i < rows.GetSize(); ++i)
        if (ODBObjectPtr p = grid.getRowObject(rows[i]); p && p->getClassId() == m_shape.rowClass) params.push_back(p);
    for (const ODBObjectPtr& p : params) removeParam(p.get());
}

// Defining these constructors here instantiates the template, and with it addColumns, whose body
// only this source file has. A panel with new template arguments needs its constructor here too,
// or the link fails.
CInputParamDialog::CInputParamDialog(ODBObject* job, DbManager* manager, bool readOnly)
    : CJobParamDialogT(job, manager, readOnly, kInput) {}
CMUL_ECU_JOB_InputParamDialog::CMUL_ECU_JOB_InputParamDialog(ODBObject* job, DbManager* manager, bool readOnly)
    : CJobParamDialogT(job, manager, readOnly, kInput) {}
COutputParamDialog::COutputParamDialog(ODBObject* job, DbManager* manager, bool readOnly)
    : CJobParamDialogT(job, manager, readOnly, kSingleOutput) {}
CMUL_ECU_JOB_OutputParamDialog::CMUL_ECU_JOB_OutputParamDialog(ODBObject* job, DbManager* manager, bool readOnly)
    : CJobParamDialogT(job, manager, readOnly, kMultipleOutput) {}
CNegOutputParamDialog::CNegOutputParamDialog(ODBObject* job, DbManager* manager, bool readOnly)
    : CJobParamDialogT(job, manager, readOnly, kNegOutput) {}
