/*
 * Runs a master and detail panel: a grid of parameters above, and below it a CParamDlg for the row
 * that is selected. Selecting a row, or changing the kind of the shown parameter, goes through
 * showParamPanel, which destroys the old detail panel and builds a new one. New, delete and move
 * commands change the model, not the grid rows directly. The base class holds this flow, while the
 * structure and environment-data variants supply control ids, the kind combo and the filling of
 * the grid.
 */
#include "panels/ParamListDialogs.h"

#include "appconfig/settings.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/choice/TypeCombos.h"
#include "editors/text/NameFamilies.h"
#include "lists/PduPositionCtl.h"
#include "panels/ElementPage.h"
#include "panels/PanelFunctions.h"
#include "panels/ParamDlg.h"
#include "panels/resources/param_panel_resource.h"
#include "platform/orvadb/kinds.h"

namespace {
constexpr DbObjectClass kParamClass = eOmxClass_Param, kStructure = eOmxClass_Structure, kEnvData = eOmxClass_EnvData;

// Gives -1 when there is no parameter, which is also what m_shownKind holds for an empty panel.
int kindOf(ODBObject* param) { return param ? orvadb::getKindValue(param, "Param") : -1; }
}  // namespace

IMPLEMENT_DYNAMIC(CParamListDialog, CSubDialog)
IMPLEMENT_DYNAMIC(CStructParamDialog, CParamListDialog)
IMPLEMENT_DYNAMIC(CEnvDataParamDialog, CParamListDialog)

// Both panels' up-down controls: one handler serves them.
BEGIN_MESSAGE_MAP(CParamListDialog, CSubDialog)
    ON_NOTIFY(UDN_DELTAPOS, IDC_STRUCT_PARAMS_SPIN, onDeltaPos)
    ON_NOTIFY(UDN_DELTAPOS, IDC_ENVDATA_PARAMS_SPIN, onDeltaPos)
END_MESSAGE_MAP()

CParamListDialog::CParamListDialog(ODBObject* element, DbObjectClass elementClass, DbManager* manager, bool readOnly)
    : m_manager(manager), m_element(element && element->isA(elementClass) ? element : nullptr) {
    linkParamPanelResources();
    this->readOnly = readOnly;
}

CParamListDialog::~CParamListDialog() = default;

// Null while no detail panel has been built, for example after opening with an empty list, so
// callers test the result.
CParamDlg* CParamListDialog::paramPanel() const { return dynamic_cast<CParamDlg*>(m_frame.getSubDialog()); }

bool CParamListDialog::writable() const {
    DbManager* manager = getDbManager() ? getDbManager() : m_manager;
    return !readOnly && m_element && !(manager && (manager->isReadOnly() || manager->isEditBlocked()));
}

// True as well while a cell editor of the grid has the focus, since that editor is a separate
// window.
bool CParamListDialog::gridFocused() {
    CWnd* focus = CWnd::GetFocus();
    CEditListControl& g = grid();
    return focus && g.GetSafeHwnd() && (focus->GetSafeHwnd() == g.GetSafeHwnd() || g.isEditorWindow(focus));
}

// Counts in the model, not in the grid. Without an element, or with one that is no basic
// structure, the result is 0.
uint32_t CParamListDialog::paramCount() const {
    auto* structure = omxCast<OmxBasicStructure>(m_element.get());
    return structure ? structure->getParamsCount() : 0;
}

BOOL CParamListDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    if (!getDbManager() && m_manager) setDbManager(m_manager);
    // The up-down control at the left, the grid beside it across the width, the parameter's
    // panel below both, reaching the right and bottom edges.
    layout.AddItem(static_cast<int>(listId()), 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_PARAM_PANEL_FRAME, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_PARAM_PANEL_FRAME, 0, AlignKind::StretchKeepBottom, 0);
    // The control ids come from virtual methods of the derived class, so they can be asked for
    // here but not in the base constructor.
    m_spin.SubclassDlgItem(spinId(), this);
    m_frame.SubclassDlgItem(IDC_PARAM_PANEL_FRAME, this);
    grid().SubclassDlgItem(listId(), this);
    setupGrid();
    CEditListControl& g = grid();
    // The first row is made current and its panel is built explicitly. An empty list gets no
    // detail panel until a parameter is selected.
    if (g.GetItemCount() > 0) {
        g.setCurrentRow(0);
        showParamPanel(g.getRowObject(0).get());
    }
    layout.InitItems(this);
    layout.AlignItems(this);
    return TRUE;
}

// The kind combo is passed in because the two panels offer different ones. The column ids run from
// 0 to 6 in the order of the calls.
void addParamGridColumns(CEditListControl& g, CWnd* kindCombo, bool readOnly, DbManager* manager) {
    auto add = [&](int id, int type, const char16_t* title, CWnd* editor, bool columnReadOnly = false, bool hidden = false,
                   COLORREF back = 0xFFFFFF) {
        // A fresh descriptor for every column, so the read-only, hidden and colour settings of one
        // do not carry over to the next.
        ColumnDescriptor d;
        d.columnId = id;
        d.type = type;
        d.title = title;
        d.editor = editor;
        d.readOnly = columnReadOnly;
        d.hidden = hidden;
        d.backColour = back;
        g.addColumn(d);
    };
    add(0, kColSupplied, u"ShortName", new CShortNameStringEdit<OmxParam>);
    add(1, kColSupplied, u"LongName", new CContentStringEdit<OmxText>);
    add(2, kColSupplied, u"TI (LongName)", new CTiStringEdit<OmxText>, false, isRavelleRuleSet());
    add(3, kColDropDown, u"ParamType", kindCombo);
    // The 4 handed to the editor repeats this column's own id; the two have to be changed
    // together.
    add(4, kColSupplied, u"Description", new CDescriptionEditDlg(&g, 4, readOnly, manager));
    add(5, kColDropDown, u"Semantic", new CSemanticStringEditCombo<OmxParam>);
    // Read-only, and marked as such by the grey background instead of the default white.
    add(6, kColSupplied, u"PDU Position", new CPduPositionCtl, true, false, 0xE0E0E0);
    // An ordered list: rows in the model's order, one row selected at a time.
    g.setSortDisabled(true);
    g.m_singleSelection = true;
    g.finishColumnSetup();
}

// The order matters: init first, then the columns, then the rows. The grid's read-only state comes
// from writable(), so it also covers a manager that is read-only or blocked.
void CParamListDialog::setupGrid() {
    CEditListControl& g = grid();
    DbManager* manager = getDbManager();
    g.init(manager, listName(), kParamClass);
    addParamGridColumns(g, makeParamTypeCombo(), readOnly, manager);
    fillGrid();
    g.setReadOnly(!writable());
}

void CParamListDialog::hideShownKindControls() {
    if (CParamDlg* panel = paramPanel()) panel->hideAllKindControls();
}

// Replaces the detail panel. Passing null, or an object that is no parameter, builds a panel that
// binds nothing and sets m_shownKind to -1.
void CParamListDialog::showParamPanel(ODBObject* param) {
    if (!m_frame.GetSafeHwnd()) return;
    CWnd* focus = CWnd::GetFocus();
    // Remembered before the old panel goes, because destroying a window that contains the focus
    // moves the focus elsewhere.
    HWND hadFocus = focus ? focus->GetSafeHwnd() : nullptr;
    if (CSubDialog* old = m_frame.getSubDialog()) {
        if (auto* oldPanel = dynamic_cast<CParamDlg*>(old)) oldPanel->hideAllKindControls();
        // The frame's pointer is cleared before the window is destroyed, so nothing reached during
        // destruction can find the dying panel through the frame. The window goes first and the
        // object after it.
        m_frame.subDialog = nullptr;
        if (old->GetSafeHwnd()) old->DestroyWindow();
        delete old;
    }
    m_shownParam = param && param->isA(kParamClass) ? ODBObjectPtr(param) : ODBObjectPtr();
    m_shownKind = kindOf(m_shownParam.get());
    m_frame.createSubDialog(new CParamDlg(m_shownParam.get(), getDbManager() ? getDbManager() : m_manager, readOnly),
                            IDD_PARAM, readOnly);
    ++panelsBuilt;
    layout.AlignItems(this);
    // The remembered window may have been a field of the panel just destroyed, hence the IsWindow
    // test before the focus is returned to it.
    if (givesFocusBack() && hadFocus && IsWindow(hadFocus))
        if (CWnd* w = CWnd::FromHandle(hadFocus)) w->SetFocus();
}

// Ignores selections that are not parameters directly under this element, so the panel does not
// switch to an object from elsewhere in the model.
void CParamListDialog::onListSelection(ODBObject* object) {
    if (!object || !m_element || !object->isA(kParamClass) || object->getParent() != m_element.get()) return;
    showParamPanel(object);
}

// Only a different kind needs other fields and thus a new panel. Any other change, such as a new
// name, leaves the panel and the user's place in it as they are.
void CParamListDialog::onObjectChanged(ODBObject* object) {
    if (!object || !m_shownParam || object->getId() != m_shownParam->getId()) return;
    if (kindOf(object) != m_shownKind) showParamPanel(m_shownParam.get());
}

void CParamListDialog::onNewCommand() {
    auto* structure = omxCast<OmxBasicStructure>(m_element.get());
    if (!structure || !writable()) return;
    grid().endEdit(true);
    // The command applies just while the grid or one of its editors has the focus.
    if (!gridFocused()) return;
    // Of a kind, as ODX requires of every parameter: the first the grid offers.
    const DbObjectClass cls = newRowKindClass(grid());
    runModelOperation(getDbManager() ? getDbManager() : m_manager, [structure, cls] { structure->appendParams(cls); });
    // When givesFocusBack() holds, showParamPanel restores the focus itself. Otherwise the grid
    // takes it here, so that a second new command passes gridFocused() again.
    if (!givesFocusBack()) grid().SetFocus();
}

void CParamListDialog::onDeleteCommand() {
    auto* structure = omxCast<OmxBasicStructure>(m_element.get());
    // The focus is tested while a cell editor may still be open, as endEdit below closes it.
    if (!structure || !writable() || !gridFocused()) return;
    grid().endEdit(true);
    // One step: a removal that fails takes the others back with it.
    const std::vector<ODBObjectPtr> params = selectedRowObjects(grid());
    // Works on the list of objects collected beforehand, so rows vanishing during the loop do not
    // disturb it.
    runModelOperation(getDbManager() ? getDbManager() : m_manager, [&] {
        for (const ODBObjectPtr& param : params) structure->removeParams(param.get());
    });
    // With the last row gone there is no row left whose selection would replace the panel, so the
    // removed parameter's fields are hidden here.
    if (grid().GetItemCount() == 0) hideShownKindControls();
}

void CParamListDialog::onReload() {
    // The grid may reload after this panel: the model tells whether rows remain.
    if (paramCount() == 0) hideShownKindControls();
}

void CParamListDialog::moveSelectedParams(int step) {
    auto* structure = omxCast<OmxBasicStructure>(m_element.get());
    if (!structure || !writable()) return;
    // Works out which rows to move in moveSelectedRows and leaves the model change to the two
    // callbacks, which take the parameter's index.
    moveSelectedRows(grid(), step, [structure](uint32_t i) { return structure->moveParamsUp(i); },
                     [structure](uint32_t i) { return structure->moveParamsDown(i); });
}

void CParamListDialog::onDeltaPos(NMHDR* nmhdr, LRESULT* result) {
    const auto* ud = reinterpret_cast<NMUPDOWN*>(nmhdr);
    // A delta of exactly 1 becomes step 1; any other value becomes -1. Larger deltas therefore
    // still move by a single step.
    moveSelectedParams(ud && ud->iDelta == 1 ? 1 : -1);
    // Zero lets the up-down control accept the change; a nonzero result would refuse it.
    if (result) *result = 0;
}

// The base class checks the object's class: anything but a structure leaves m_element empty, and
// the panel then refuses edits.
CStructParamDialog::CStructParamDialog(ODBObjectPtr structure, DbManager* manager, bool readOnly)
    : CParamListDialog(structure.get(), kStructure, manager, readOnly) {}
UINT CStructParamDialog::listId() const { return IDC_STRUCT_PARAMS_LIST; }
UINT CStructParamDialog::spinId() const { return IDC_STRUCT_PARAMS_SPIN; }
CWnd* CStructParamDialog::makeParamTypeCombo() { return new COmxParamTypeCombo; }
// Wraps the element in its typed pointer, as the grid is filled from a parent of the matching
// class.
void CStructParamDialog::fillGrid() { m_params.fillFromParent(OmxStructurePtr(m_element.get())); }

CEnvDataParamDialog::CEnvDataParamDialog(ODBObjectPtr envData, DbManager* manager, bool readOnly)
    : CParamListDialog(envData.get(), kEnvData, manager, readOnly) {}
UINT CEnvDataParamDialog::listId() const { return IDC_ENVDATA_PARAMS_LIST; }
UINT CEnvDataParamDialog::spinId() const { return IDC_ENVDATA_PARAMS_SPIN; }
// The environment-data grid has its own kind combo. Since onNewCommand takes the new row's class
// from the grid, this choice also bears on what a new parameter becomes.
CWnd* CEnvDataParamDialog::makeParamTypeCombo() { return new COmxParamTypeComboWithoutTableEntry; }
void CEnvDataParamDialog::fillGrid() { m_params.fillFromParent(OmxEnvDataPtr(m_element.get())); }
