/*
 * Builds a page in which the current row of the mode-info list decides what the other controls
 * show. initPage attaches and sets up the controls and ends in refreshModeInfoDetails, which keeps
 * the current row's object in m_modeInfo and binds the reference fields and the two detail lists
 * to it. Selecting a mode info, reloading and deleting lead back to that method. Additions and
 * removals go to the model through m_modeInfo or the spec element.
 */
#include "dialogs/services/DynDefinedSpecDialog.h"

#include "dialogs/services/resources/page_resource.h"
#include "editors/text/AttributeFamilies.h"
#include "hub/DbManager.h"
#include "panels/PanelListColumns.h"
#include "panels/PanelSelectors.h"

IMPLEMENT_DYNAMIC(CDynDefinedSpecDialog, CElementPage)

BEGIN_MESSAGE_MAP(CDynDefinedSpecDialog, CElementPage)
END_MESSAGE_MAP()

namespace {
constexpr DbObjectClass kModeInfo = eOmxClass_DynIdDefModeInfo;
}  // namespace

CDynDefinedSpecDialog::CDynDefinedSpecDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_DynDefinedSpec, args.manager, args.readOnly, args.doc, nullptr,
                   u"Kelmot.chm::/Html/990F76D53AF8D64892D7D0791F6D697E.html") {
    linkServicePageResources();
    m_attachFirst = true;
}

CDynDefinedSpecDialog::~CDynDefinedSpecDialog() {
    // The list gets its window in initPage, so a page destroyed before that has nothing to clear.
    if (m_tableRefs.GetSafeHwnd()) m_tableRefs.clearReferenceRows();
}

void CDynDefinedSpecDialog::initPage() {
    layout.AddItem(IDC_DYN_MODEINFO_GROUP, 0, AlignKind::StretchKeepBottom, 0);
    layout.AddItem(IDC_DYN_MODEINFOS, 0, AlignKind::StretchKeepBottom, 0);
    for (int id : {IDC_DYN_DETAILS_GROUP, IDC_DYN_TABLES_GROUP, IDC_DYN_TABLEREFS}) {
        layout.AddItem(id, 0, AlignKind::StretchKeepRight, 0);
        layout.AddItem(id, 0, AlignKind::StretchKeepBottom, 0);
    }
    layout.AddItem(IDC_DYN_SUPPORTED_GROUP, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_DYN_SUPPORTED, 0, AlignKind::StretchKeepRight, 0);

    m_clear.SubclassDlgItem(IDC_DYN_CLEAR, this);
    m_read.SubclassDlgItem(IDC_DYN_READ, this);
    m_define.SubclassDlgItem(IDC_DYN_DEFINE, this);

    DbManager* manager = getDbManager();
    m_modeInfos.SubclassDlgItem(IDC_DYN_MODEINFOS, this);
    m_modeInfos.init(manager, u"IDC_DYNID_DEFMODE_INFOS_LIST", kModeInfo);
    addEditorColumn(m_modeInfos, u"Def-Mode", new CDefModeStringEdit<OmxDynIdDefModeInfo>);
    m_modeInfos.m_singleSelection = true;
    m_modeInfos.finishColumnSetup();
    m_modeInfos.m_allowCopy = m_modeInfos.m_allowCut = m_modeInfos.m_allowPaste = false;
    if (manager) manager->suspendNotifications(false);
    m_modeInfos.fillFromParent(OmxDynDefinedSpecPtr(m_element.get()));
    if (manager) manager->suspendNotifications(true);
    m_modeInfos.setReadOnly(!isWritable());

    m_supported.SubclassDlgItem(IDC_DYN_SUPPORTED, this);
    m_supported.init(manager, u"IDX_SUPPORTEDDYNID_CTRL", eOmxClass_SupportedDynId);
    addEditorColumn(m_supported, u"DynId", new CDynIdStringEdit);
    m_supported.finishColumnSetup();
    m_supported.m_allowCopy = m_supported.m_allowCut = m_supported.m_allowPaste = false;
    m_supported.setReadOnly(!isWritable());

    m_tableRefs.SubclassDlgItem(IDC_DYN_TABLEREFS, this);
    m_tableRefs.init(manager, u"IDX_TABLEREFS_CTRL", eOmxClass_Table);
    for (const char16_t* caption : {u"Table ShortName", u"Table LongName", u"Table Desc", u"Ref Type"}) {
        ColumnDescriptor d;
        // The id is the column count before the add, so on a list that init left without columns
        // the four captions get 0 to 3 in this order.
        d.columnId = m_tableRefs.getColumnCount();
        d.type = kColAscii;
        d.title = caption;
        d.readOnly = true;
        m_tableRefs.addColumn(d);
    }
    m_tableRefs.finishColumnSetup();
    m_tableRefs.m_allowCopy = m_tableRefs.m_allowCut = m_tableRefs.m_allowPaste = false;
    m_tableRefs.setReadOnly(!isWritable());
    // afterDelete takes out the reference of the current row alone, which needs a list with a
    // single selected row.
    m_tableRefs.m_singleSelection = true;

    refreshModeInfoDetails();
}

void CDynDefinedSpecDialog::enableModeInfoControls(bool enable) {
    // The mode-info list is left out on purpose: with no mode info selected it must stay usable to
    // pick or create one.
    for (CWnd* w : std::initializer_list<CWnd*>{&m_clear, &m_read, &m_define, &m_tableRefs, &m_supported})
        if (w->GetSafeHwnd()) w->EnableWindow(enable ? TRUE : FALSE);
}

void CDynDefinedSpecDialog::refillTableRefs() {
    m_tableRefs.clearReferenceRows();
    if (m_modeInfo) fillReferenceKindRows(m_tableRefs, ODBObjectPtr(m_modeInfo.object()));
}

void CDynDefinedSpecDialog::refreshModeInfoDetails() {
    DbManager* manager = getDbManager();
    if (manager) manager->suspendNotifications(false);
    m_supported.deleteAllRows();
    m_tableRefs.clearReferenceRows();
    for (CWnd* w : std::initializer_list<CWnd*>{&m_clear, &m_read, &m_define}) w->SetWindowText(u"");
    if (manager) manager->suspendNotifications(true);
    const int row = m_modeInfos.getCurrentRow();
    // An empty list or a missing current row gives a null pointer, which the rest of the method
    // treats as "no mode info".
    OmxDynIdDefModeInfoPtr info = m_modeInfos.GetItemCount() > 0 && row >= 0 ? OmxDynIdDefModeInfoPtr(m_modeInfos.getRowObject(row))
                                                                            : OmxDynIdDefModeInfoPtr();
    m_modeInfo = info;
    enableModeInfoControls(bool(info));
    // Binding comes before the early return, so a null mode info also reaches the fields and they
    // let go of the one shown before.
    m_clear.bindTyped(info.get(), nullptr, m_readOnly);
    m_read.bindTyped(info.get(), nullptr, m_readOnly);
    m_define.bindTyped(info.get(), nullptr, m_readOnly);
    if (!info) return;
    m_supported.fillFromParent(info);
    refillTableRefs();
}

void CDynDefinedSpecDialog::onListSelection(ODBObject* object) {
    // Rows of other classes are ignored, because a refresh empties the supported and table lists
    // and would wipe the row just selected there.
    if (object && object->isA(kModeInfo)) refreshModeInfoDetails();
}

void CDynDefinedSpecDialog::onReload() { refreshModeInfoDetails(); }

void CDynDefinedSpecDialog::newInList(CEditListControl& list) {
    if (&list == &m_supported) {
        if (m_modeInfo) m_modeInfo->appendSupportedDynIds();
        m_supported.SetFocus();
    } else if (&list == &m_tableRefs) {
        if (!m_modeInfo) return;
        OmxTablePtr table;
        CString shortName;
        if (!callSelectTable(m_element.get(), table, shortName, getDbManager())) return;
        // A chosen table object wins over a short name; with neither, nothing is added and the
        // list stays as it is.
        if (table) m_modeInfo->addSelectionTableRefs(table.object());
        else if (!shortName.IsEmpty()) m_modeInfo->addSelectionTableRefsSnRef(shortName.GetString());
        else return;
        refillTableRefs();
        m_tableRefs.SetFocus();
    } else if (&list == &m_modeInfos) {
        if (OmxDynDefinedSpecPtr spec{m_element.get()}) spec->appendDynIdDefModeInfos();
    }
}

// Table references have no branch here: their rows carry a reference item, not a row object, and
// afterDelete removes them by index.
void CDynDefinedSpecDialog::removeRowObject(CEditListControl& list, ODBObject* object) {
    if (&list == &m_supported) {
        if (m_modeInfo && object) m_modeInfo->removeSupportedDynIds(object);
    } else if (&list == &m_modeInfos) {
        if (OmxDynDefinedSpecPtr spec{m_element.get()}; spec && object) spec->removeDynIdDefModeInfos(object);
    }
}

void CDynDefinedSpecDialog::afterDelete(CEditListControl& list) {
    if (&list == &m_tableRefs && m_modeInfo) {
        // The one selected reference item, when the list shows it.
        const int row = m_tableRefs.getCurrentRow();
        auto* item = row >= 0 ? static_cast<ODBReference*>(m_tableRefs.getRowUserData(row)) : nullptr;
        void* unused = nullptr;
        // The row's user data is an untyped pointer, so it counts as a reference only if the list
        // still has it in m_references.
        if (item && m_tableRefs.m_references.Lookup(item, unused))
            for (uint32_t i = 0; i < m_modeInfo->getSelectionTableRefsCount(); ++i)
                if (m_modeInfo->getSelectionTableRefs(i).get() == item) {
                    // Removal works by index, found by comparing pointers: if the item is third, i
                    // reaches 2 and index 2 goes. The loop must stop there, since the later
                    // indexes have shifted.
                    m_modeInfo->removeSelectionTableRefs(i);
                    break;
                }
    }
    if (&list == &m_supported) m_supported.SetFocus();
    // The deleted row may have been the mode info held in m_modeInfo, so the current row is read
    // again whichever list was used.
    refreshModeInfoDetails();
}
