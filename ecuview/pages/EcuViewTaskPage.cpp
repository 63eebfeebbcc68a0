/*
 * Gives the ECU view's task pages their common start-up, resizing, help and list set-up.
 * Initialisation settles the read-only state, collects the page's layout rules, aligns the items
 * and then lets the page bind its controls; only after that do size messages move anything.
 * Stacked groups are placed by direct window moves, always just before the rule-based alignment.
 * Texts that do not exist yet are made through the makers a page registered while binding its
 * fields.
 */
#include "ecuview/pages/EcuViewTaskPage.h"

#include <algorithm>

#include "hub/DbManager.h"
#include "platform/pavlet/jqvedit.h"

IMPLEMENT_DYNAMIC(CEcuViewTaskPage, CEcuViewBaseDlg)

BEGIN_MESSAGE_MAP(CEcuViewTaskPage, CEcuViewBaseDlg)
    ON_WM_SIZE()
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CEcuViewTaskPage::CEcuViewTaskPage(UINT templateId, DbManager* manager, bool readOnly, const char16_t* title,
                                   const char16_t* helpTopic)
    : CEcuViewBaseDlg(templateId, nullptr), m_pageManager(manager), m_readOnly(readOnly), m_title(title),
      m_helpTopic(helpTopic) {}

CEcuViewTaskPage::~CEcuViewTaskPage() { destroyView(); }

BOOL CEcuViewTaskPage::OnInitDialog() {
    setPageTitle(m_title);
    CEcuViewBaseDlg::OnInitDialog();
    attachToDbManager(this);
    if (m_pageManager) setDbManager(m_pageManager);
    // A read-only database can only add the restriction, never lift one the caller asked for. This
    // has to come before setUp, which hands the flag on to the controls.
    if (m_pageManager && m_pageManager->isReadOnly()) m_readOnly = true;
    layoutRules();
    m_align.InitItems(this);
    // Groups are moved before the alignment, so that lists with rules relative to a group follow
    // its new rectangle. Both steps run again after setUp, once the controls are attached.
    placeStackedGroups();
    m_align.AlignItems(this);
    setUp();
    m_initialised = true;
    placeStackedGroups();
    m_align.AlignItems(this);
    return TRUE;
}

void CEcuViewTaskPage::OnSize(UINT type, int cx, int cy) {
    CEcuViewBaseDlg::OnSize(type, cx, cy);
    // Size messages can arrive while the dialog is still being created, before the rules exist.
    if (!m_initialised) return;
    placeStackedGroups();
    m_align.AlignItems(this);
}

// The result stays null when the page is read-only or the control was never given to bindText. The
// loop does not stop at a match, so a control registered twice would run both makers and keep the
// last result.
ODBObjectPtr& CEcuViewTaskPage::getOrCreateObject(ODBObjectPtr& out, CDbControl* control) {
    out = ODBObjectPtr();
    if (m_readOnly) return out;
    for (auto& [field, make] : m_textMakers)
        if (field == control) out = make();
    return out;
}

BOOL CEcuViewTaskPage::OnHelpInfo(HELPINFO*) {
    // The help service is optional; the message counts as handled either way.
    if (const auto& show = dbHubServices().showHelpTopic) show(m_helpTopic);
    return TRUE;
}

// Each label hangs on the one above without a gap, so rows 20 high start at 42, 62, 82 and so on.
// The first label has no width rule, and the later ones copy the width of the label above. A field
// of 0 makes a row with only a label.
void CEcuViewTaskPage::labelRow(UINT label, UINT field, UINT labelAbove, int rightMargin) {
    if (labelAbove) {
        m_align.AddItem(label, labelAbove, AlignKind::LeftAtLeft, 0);
        m_align.AddItem(label, labelAbove, AlignKind::TopAtBottom, 0);
        m_align.AddItem(label, labelAbove, AlignKind::WidthOf, 0);
    } else {
        m_align.AddItem(label, 0, AlignKind::LeftAtLeft, 8);
        m_align.AddItem(label, 0, AlignKind::TopAtTop, 42);
    }
    m_align.AddItem(label, 0, AlignKind::HeightFixed, 0, 20);
    if (!field) return;
    m_align.AddItem(field, label, AlignKind::LeftAtRight, 0);
    m_align.AddItem(field, label, AlignKind::TopAtTop, 0);
    m_align.AddItem(field, label, AlignKind::HeightOf, 0);
    m_align.AddItem(field, 0, AlignKind::RightAtRight, -rightMargin);
}

void CEcuViewTaskPage::listInGroup(UINT group, UINT list) {
    m_align.AddItem(list, group, AlignKind::LeftAtLeft, 8);
    m_align.AddItem(list, group, AlignKind::TopAtTop, 20);
    m_align.AddItem(list, group, AlignKind::RightAtRight, -8);
    m_align.AddItem(list, group, AlignKind::BottomAtBottom, -10);
}

// The left argument counts only without an item above; otherwise the group takes that item's left
// edge.
void CEcuViewTaskPage::groupToCorner(UINT group, UINT above, int left) {
    if (above) {
        m_align.AddItem(group, above, AlignKind::LeftAtLeft, 0);
        m_align.AddItem(group, above, AlignKind::TopAtBottom, 8);
    } else {
        m_align.AddItem(group, 0, AlignKind::LeftAtLeft, left);
        m_align.AddItem(group, 0, AlignKind::TopAtTop, 42);
    }
    m_align.AddItem(group, 0, AlignKind::RightAtRight, -8);
    m_align.AddItem(group, 0, AlignKind::BottomAtBottom, -8);
}

// For a client area of 400 by 300, no item above and left 8, the result is (8, 42, 392, 292). An
// item ending at 140 moves the top to 148; an id without a window falls back to the first case.
CRect CEcuViewTaskPage::areaBelow(UINT above, int left) const {
    CRect client;
    GetClientRect(&client);
    CRect area(left, 42, client.right - 8, client.bottom - 8);
    if (CWnd* item = above ? GetDlgItem(above) : nullptr) {
        CRect r;
        item->GetWindowRect(&r);
        ScreenToClient(&r);
        area.left = r.left;
        area.top = r.bottom + 8;
    }
    return area;
}

// An area from 42 to 292 is 250 high: the upper group gets 125 - 8 = 117, the lower starts at 42 +
// 117 + 8 = 167 and gets the remaining 125. In a very small window the heights stop at 0 instead
// of turning negative.
void CEcuViewTaskPage::stackedGroups(UINT upper, UINT lower, const CRect& area) {
    CWnd* top = GetDlgItem(upper);
    CWnd* bottom = GetDlgItem(lower);
    if (!top || !bottom) return;
    const int upperHeight = std::max(0, area.Height() / 2 - 8);
    top->MoveWindow(area.left, area.top, area.Width(), upperHeight);
    const int lowerTop = area.top + upperHeight + 8;
    bottom->MoveWindow(area.left, lowerTop, area.Width(), std::max(0, area.bottom - lowerTop));
}

void CEcuViewTaskPage::addColumns(CEditListControl& list, const std::vector<Column>& columns) {
    for (const Column& c : columns) {
        ColumnDescriptor d;
        d.columnId = c.id;
        d.type = c.type;
        d.title = c.title;
        d.editor = c.editor;
        d.readOnly = c.readOnly;
        d.backColour = c.grey ? kEcuGreyCells : 0xFFFFFF;
        d.hidden = c.hidden;
        d.showStateIcon = c.icon;
        list.addColumn(d);
    }
    list.finishColumnSetup();
    // A second pass is needed because a number editor takes its presentation only once its window
    // exists, after the column set-up has ended. Columns without an editor fail the cast and are
    // skipped.
    for (const Column& c : columns) {
        auto* number = dynamic_cast<CJQVEditUNumRadix*>(c.editor);
        if (!number || c.presentation < 0) continue;
        if (c.switchable) number->SetPresentationHandling(true, c.presentation);
        else number->SetValuePresentation(c.presentation);
    }
}

void CEcuViewTaskPage::initList(CEditListControl& list, UINT id, const char16_t* name, DbObjectClass rowClass) {
    // The list must be attached to its dialog item before init, which works on the attached
    // control.
    list.SubclassDlgItem(id, this);
    list.init(m_pageManager, name, rowClass);
}
