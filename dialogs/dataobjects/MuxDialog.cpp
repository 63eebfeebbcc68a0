/*
 * Builds the page on which a MUX is edited: a table-driven layout, single fields bound to the MUX
 * or to its switch key, and two grids for the cases and the default case. The constructor takes
 * the switch key, and initPage then sets up the layout, the fields and lastly the grids. The coded
 * type behind the switch key decides which editors the limit columns get. Grid columns are known
 * by number, so the order in which the set-up methods add them must agree with muxCaseCell. The
 * list hooks at the end turn New and Delete into changes of the MUX itself.
 */
#include "dialogs/dataobjects/MuxDialog.h"

#include "appconfig/settings.h"
#include "dialogs/dataobjects/LayoutRules.h"
#include "dialogs/dataobjects/resources/mux_resource.h"
#include "dialogs/dataobjects/resources/resource.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/special/SpecialTexts.h"
#include "editors/text/NameFamilies.h"
#include "panels/PanelListColumns.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"

IMPLEMENT_DYNAMIC(CMuxDialog, CElementPage)

namespace mux_page {

constexpr DbObjectClass kCase = eOmxClass_Case, kDefaultCase = eOmxClass_DefaultCase;

// Visibility, the MUX's byte position and the switch key in one row under the naming frame;
// the default case and the cases below, across the page.
constexpr LayoutRule kRules[] = {
    {IDC_MUX_VISIBILITY_GROUP, 0, AlignKind::LeftAtLeft, 8}, {IDC_MUX_VISIBILITY_GROUP, IDC_MUX_NAME_FRAME, AlignKind::TopAtBottom, 8},
    {IDC_MUX_VISIBILITY_GROUP, 0, AlignKind::HeightFixed, 0, 52},
    {IDC_MUX_BYTEPOS_GROUP, IDC_MUX_VISIBILITY_GROUP, AlignKind::LeftAtRight, 8}, {IDC_MUX_BYTEPOS_GROUP, IDC_MUX_VISIBILITY_GROUP, AlignKind::TopAtTop, 0},
    {IDC_MUX_BYTEPOS_GROUP, 0, AlignKind::HeightFixed, 0, 52},
    {IDC_MUX_SWITCHKEY_GROUP, IDC_MUX_BYTEPOS_GROUP, AlignKind::LeftAtRight, 8}, {IDC_MUX_SWITCHKEY_GROUP, IDC_MUX_NAME_FRAME, AlignKind::TopAtBottom, 0},
    {IDC_MUX_SWITCHKEY_GROUP, 0, AlignKind::RightAtRight, -8}, {IDC_MUX_SWITCHKEY_GROUP, 0, AlignKind::HeightFixed, 0, 68},
    {IDC_MUX_SK_DOP_GROUP, IDC_MUX_SWITCHKEY_GROUP, AlignKind::LeftAtLeft, 8}, {IDC_MUX_SK_DOP_GROUP, IDC_MUX_SWITCHKEY_GROUP, AlignKind::TopAtTop, 12},
    {IDC_MUX_SK_DOP_GROUP, IDC_MUX_SWITCHKEY_GROUP, AlignKind::WidthPercent, 50, -12}, {IDC_MUX_SK_DOP_GROUP, 0, AlignKind::HeightFixed, 0, 52},
    {IDC_MUX_SK_BYTEPOS_GROUP, IDC_MUX_SK_DOP_GROUP, AlignKind::LeftAtRight, 8}, {IDC_MUX_SK_BYTEPOS_GROUP, IDC_MUX_SK_DOP_GROUP, AlignKind::TopAtTop, 0},
    {IDC_MUX_SK_BYTEPOS_GROUP, IDC_MUX_SWITCHKEY_GROUP, AlignKind::WidthPercent, 25, -12}, {IDC_MUX_SK_BYTEPOS_GROUP, 0, AlignKind::HeightFixed, 0, 52},
    {IDC_MUX_SK_BITPOS_GROUP, IDC_MUX_SK_BYTEPOS_GROUP, AlignKind::LeftAtRight, 8}, {IDC_MUX_SK_BITPOS_GROUP, IDC_MUX_SK_DOP_GROUP, AlignKind::TopAtTop, 0},
    {IDC_MUX_SK_BITPOS_GROUP, IDC_MUX_SWITCHKEY_GROUP, AlignKind::RightAtRight, -8}, {IDC_MUX_SK_BITPOS_GROUP, 0, AlignKind::HeightFixed, 0, 52},
    {IDC_MUX_DEFAULT_GROUP, 0, AlignKind::LeftAtLeft, 8}, {IDC_MUX_DEFAULT_GROUP, IDC_MUX_SWITCHKEY_GROUP, AlignKind::TopAtBottom, 8},
    {IDC_MUX_DEFAULT_GROUP, 0, AlignKind::RightAtRight, -8}, {IDC_MUX_DEFAULT_GROUP, 0, AlignKind::HeightFixed, 0, 80},
    {IDC_MUX_CASES_GROUP, 0, AlignKind::LeftAtLeft, 8}, {IDC_MUX_CASES_GROUP, IDC_MUX_DEFAULT_GROUP, AlignKind::TopAtBottom, 8},
    {IDC_MUX_CASES_GROUP, 0, AlignKind::RightAtRight, -8}, {IDC_MUX_CASES_GROUP, 0, AlignKind::BottomAtBottom, -8},
};

// The fields in their group boxes.
constexpr GroupChild kInner[] = {
    {IDC_MUX_VISIBLE, IDC_MUX_VISIBILITY_GROUP, false},  {IDC_MUX_BYTEPOS, IDC_MUX_BYTEPOS_GROUP, false},
    {IDC_MUX_SK_DOP, IDC_MUX_SK_DOP_GROUP, false},       {IDC_MUX_SK_BYTEPOS, IDC_MUX_SK_BYTEPOS_GROUP, false},
    {IDC_MUX_SK_BITPOS, IDC_MUX_SK_BITPOS_GROUP, false}, {IDC_MUX_DEFAULT_CASE, IDC_MUX_DEFAULT_GROUP, true},
    {IDC_MUX_CASES, IDC_MUX_CASES_GROUP, true},
};

}  // namespace mux_page

// Maps a cell to the part of the case it edits. Columns 5 to 7 share the lower limit and 8 to 10
// the upper one; the rest, and rows that are no case, go to namedParamCell. With create false a
// limit is looked up without being added: column 6 asks for the present lower limit, while column
// 9 with create true makes an upper limit if there is none.
ODBObjectPtr muxCaseCell(ODBObject* row, int column, bool create) {
    OmxCasePtr c(row);
    if (!c || column < 5 || column > 10) return namedParamCell(row, column, create);
    if (column <= 7) return create ? ODBObjectPtr(c->getOrCreateLowerLimit()) : ODBObjectPtr(c->getLowerLimit());
    return create ? ODBObjectPtr(c->getOrCreateUpperLimit()) : ODBObjectPtr(c->getUpperLimit());
}

CMuxDialog::CMuxDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_Mux, args.manager, args.readOnly, args.doc, nullptr,
                   u"Kelmot.chm::/Html/148C17D05AB9D84AAC28917162C8645A.html") {
    linkDataObjectResources();
    // Taken once: the switch-key fields stay bound to this one.
    if (OmxMux* m = mux()) m_switchKey = m->getSwitchKey();
}

// Walks from the switch key to its DOP and on to the coded type, giving 0 as soon as a link is
// missing. setupCaseGrid compares the result with AUint32 to choose the limit editors.
int CMuxDialog::getSwitchKeyBaseDataType() const {
    if (!m_switchKey) return 0;
    OmxDataObjectPropPtr dop(m_switchKey->getDataObjectPropRefTarget());
    if (!dop) return 0;
    OmxDiagCodedTypePtr coded = dop->getDiagCodedType();
    if (!coded) return 0;
    // The computation method is optional here: without one the coded type still decides. Only a
    // text table overrides it.
    OmxCompuMethodPtr method = dop->getCompuMethod();
    if (method && method->getCategory() == eOmxCompuCategory_Texttable) return 0;
    return static_cast<int>(coded->getBaseDataType());
}

void CMuxDialog::initPage() {
    using namespace mux_page;
    // The naming frame comes first because the visibility and switch-key groups hang from its
    // bottom edge.
    addNamingFrameRules(layout, IDC_MUX_NAME_FRAME, namingFrameHeight(*this));
    // The boxes form a chain, so moving one shifts those that refer to it; the cases group takes
    // the height left at the bottom. Inside a switch-key group 400 wide, the DOP box gets 50
    // percent less 12, 188, the byte position 25 percent less 12, 88, and the bit position the
    // remaining 92, with gaps of 8 between and at both sides.
    addLayoutRules(layout, kRules);
    addGroupChildRules(layout, kInner);
    OmxMux* m = mux();
    const bool ro = m_readOnly;
    m_switchKeyDop.SubclassDlgItem(IDC_MUX_SK_DOP, this);
    // The three switch-key fields bind to the key held in m_switchKey, not to the MUX; each
    // control is subclassed before it is bound.
    m_switchKeyDop.bindTyped(m_switchKey.get(), nullptr, ro);
    m_switchKeyBitPosition.SubclassDlgItem(IDC_MUX_SK_BITPOS, this);
    // The position fields pass 1 as second argument, unlike the limit editors, which pass 0 to
    // start in hexadecimal.
    m_switchKeyBitPosition.SetPresentationHandling(true, 1);
    m_switchKeyBitPosition.bindTyped(m_switchKey.get(), nullptr, ro);
    m_switchKeyBytePosition.SubclassDlgItem(IDC_MUX_SK_BYTEPOS, this);
    m_switchKeyBytePosition.SetPresentationHandling(true, 1);
    m_switchKeyBytePosition.bindTyped(m_switchKey.get(), nullptr, ro);
    m_bytePosition.SubclassDlgItem(IDC_MUX_BYTEPOS, this);
    m_bytePosition.SetPresentationHandling(true, 1);
    // This is the byte position of the MUX itself, so it binds to the MUX and is separate from the
    // switch key's field of the same kind.
    m_bytePosition.bindTyped(m, nullptr, ro);
    hostPanel(m_nameFrame, IDC_MUX_NAME_FRAME, new CSnLnDescSubDlg(m, ro, getDbManager(), true, false, false),
              IDD_SNLNDESC_SUBDLG);
    m_visible.SubclassDlgItem(IDC_MUX_VISIBLE, this);
    m_visible.bindTyped(m, nullptr, ro);
    setupCaseGrid();
    setupDefaultCaseGrid();
}

// Adds columns 1 to 4, so the caller must have added ShortName as column 0 before. The structure
// reference editor is passed in because its template type depends on the row's class, case or
// default case. The 3 given to the description editor is that column's own number and must change
// with it.
void CMuxDialog::addNameColumns(CEditListControl& list, CWnd* structureRefEditor) {
    DbManager* manager = getDbManager();
    addEditorColumn(list, u"LongName", new CContentStringEdit<OmxText>);
    addEditorColumn(list, u"TI (LongName)", new CTiStringEdit<OmxText>, kColSupplied, false, isRavelleRuleSet());
    addEditorColumn(list, u"Description", new CDescriptionEditDlg(&list, 3, m_readOnly, manager));
    addEditorColumn(list, u"Structure-Ref", structureRefEditor);
}

void CMuxDialog::setupCaseGrid() {
    m_cases.SubclassDlgItem(IDC_MUX_CASES, this);
    m_cases.init(getDbManager(), u"IDX_CASE_CTRL", mux_page::kCase);
    addEditorColumn(m_cases, u"ShortName", new CShortNameStringEdit<OmxCase>);
    addNameColumns(m_cases, new CStructureRefRefCtrl<OmxCase>);
    // Settled before the limit columns are added, since it selects their editor type.
    m_numericLimits = getSwitchKeyBaseDataType() == eOmxDataType_AUint32;
    ODBObject* owner = m_element.get();
    // The first pass adds columns 5 to 7 for the lower limit, the second 8 to 10 for the upper.
    // Swapping the sides, or adding a column before or within the loop, would make muxCaseCell
    // hand the editors the wrong limit.
    for (const char16_t* side : {u"Lower", u"Upper"}) {
        CWnd* limit;
        if (m_numericLimits) {
            auto* numeric = new CContentStringToUnsignedEdit<OmxLimit>;
            // Hexadecimal first.
            numeric->SetPresentationHandling(true, 0);
            limit = numeric;
        } else {
            limit = new CContentStringEdit<OmxLimit>;
        }
        // Gives the headings LowerLimit and LowerLimit [HEX], then the same pair for Upper. The
        // IntervalType heading occurs twice, and only its place tells which limit it belongs to.
        const CString name = CString(side) + u"Limit";
        addEditorColumn(m_cases, name, limit);
        addEditorColumn(m_cases, name + u" [HEX]", new CStringValueHexShowOnly<OmxLimit>(owner), kColSupplied, true);
        addEditorColumn(m_cases, u"IntervalType", new COmxIntervalTypeIntervalTypeCombo<OmxLimit>, kColDropDown);
    }
    m_cases.m_allowCopy = m_cases.m_allowCut = m_cases.m_allowPaste = false;
    // Column set-up is closed after the last column and before the rows are filled in.
    m_cases.finishColumnSetup();
    m_cases.fillFromParent(OmxMuxPtr(m_element.get()));
    m_cases.setReadOnly(m_readOnly);
}

// Begins with the same five columns as the case grid but adds no limits, so namedParamCell serves
// all its cells. Sorting is off, as there is at most one row to show.
void CMuxDialog::setupDefaultCaseGrid() {
    m_defaultCase.SubclassDlgItem(IDC_MUX_DEFAULT_CASE, this);
    m_defaultCase.init(getDbManager(), u"IDX_DEFAULTCASE_CTRL", mux_page::kDefaultCase);
    addEditorColumn(m_defaultCase, u"ShortName", new CShortNameStringEdit<OmxDefaultCase>);
    addNameColumns(m_defaultCase, new CStructureRefRefCtrl<OmxDefaultCase>);
    m_defaultCase.setSortDisabled(true);
    m_defaultCase.m_allowCopy = m_defaultCase.m_allowCut = m_defaultCase.m_allowPaste = false;
    m_defaultCase.finishColumnSetup();
    m_defaultCase.fillFromParent(OmxMuxPtr(m_element.get()));
    m_defaultCase.setReadOnly(m_readOnly);
    // A MUX has at most one DEFAULT-CASE.
    m_defaultCase.m_allowNew = m_defaultCase.GetItemCount() == 0;
}

// Adds the new element to the MUX, not a row to the grid. A default case is created only if both
// the grid and the MUX have none, which keeps the limit of one even when the two differ for a
// moment. New is then switched off at once.
void CMuxDialog::newInList(CEditListControl& list) {
    OmxMux* m = mux();
    if (!m) return;
    if (&list == &m_cases) {
        m->appendCases();
    } else if (&list == &m_defaultCase && m_defaultCase.GetItemCount() == 0 && !m->getDefaultCase()) {
        m->createDefaultCase();
        m_defaultCase.m_allowNew = false;
    }
}

// A case is removed by its object, since there may be many; the default case needs no such
// argument, being the only one.
void CMuxDialog::removeRowObject(CEditListControl& list, ODBObject* object) {
    OmxMux* m = mux();
    if (!m || !object) return;
    if (&list == &m_cases) m->removeCases(object);
    else if (&list == &m_defaultCase && m->getDefaultCase()) m->removeDefaultCase();
}

// Offers New again once the default case's row is gone. The row count is read afresh, so a
// deletion that left the row in place keeps New off.
void CMuxDialog::afterDelete(CEditListControl& list) {
    if (&list == &m_defaultCase) m_defaultCase.m_allowNew = m_defaultCase.GetItemCount() == 0;
}

// The default-case grid is searched only if no row among the cases matched.
bool CMuxDialog::selectSubElementByPath(LPCTSTR path) {
    return selectRowByPath(path, u"Case", m_cases) || selectRowByPath(path, u"Case", m_defaultCase);
}
