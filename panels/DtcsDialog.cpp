/*
 * Edits the trouble codes of one DTC-DOP in two lists filled from the same DTCS: the codes it
 * defines and, on grey with read-only cells, the codes it references. The DTCS may be absent at
 * first; New then has the creator make it, and adoptCreatedDtcs takes it over and refills both
 * lists. New and Delete act on the list that has the focus, and only if writable allows it.
 * Definitions are removed as objects but references by index, and the reference rows are brought
 * up to date here.
 */
#include "panels/DtcsDialog.h"

#include <vector>

#include "appconfig/settings.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/special/SpecialTexts.h"
#include "editors/text/NameFamilies.h"
#include "panels/PanelFunctions.h"
#include "panels/PanelSelectors.h"
#include "panels/TroubleCodeEdit.h"
#include "panels/resources/list_panel_resource.h"

namespace {
constexpr DbObjectClass kDtcDop = eOmxClass_DtcDop, kDtcs = eOmxClass_Dtcs, kDtc = eOmxClass_Dtc;
constexpr const char16_t* kDtcsHelpTopic = u"Kelmot.chm::/Html/85F8B74323721F419658285242E7AD16.html";
// The three colour bytes are equal, so the blue-green-red order of a COLORREF makes no difference
// to this grey.
constexpr COLORREF kReferenceBackground = 0xE0E0E0;
}  // namespace

IMPLEMENT_DYNAMIC(CDtcsDialog, CSubDialog)

BEGIN_MESSAGE_MAP(CDtcsDialog, CSubDialog)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CDtcsDialog::CDtcsDialog(ODBObject* object, DbManager* manager, CVDlgCtrlParent* creator, bool readOnly)
    : m_creator(creator), m_manager(manager) {
    linkListPanelResources();
    this->readOnly = readOnly;
    // Either class leads to the same pair: a DTC-DOP gives its DTCS, which may be absent, and a
    // DTCS gives its parent. Null or any other class leaves both empty.
    if (object && object->getClassId() == kDtcDop) {
        m_dtcDop = ODBObjectPtr(object);
        if (auto* dop = omxCast<OmxDtcDop>(object)) m_dtcs = dop->getDtcs();
    } else if (object && object->getClassId() == kDtcs) {
        m_dtcs = OmxDtcsPtr(object);
        m_dtcDop = ODBObjectPtr(object->getParent());
    }
}

CDtcsDialog::~CDtcsDialog() = default;

// The manager attached to the dialog goes before the one given to the constructor. With neither,
// the readOnly flag alone decides.
bool CDtcsDialog::writable() const {
    DbManager* manager = getDbManager() ? getDbManager() : m_manager;
    return !readOnly && !(manager && (manager->isReadOnly() || manager->isEditBlocked()));
}

// Both lists get the same six columns, since both grids take their cells from dtcCell. The
// references flag makes the columns grey and read-only and changes the title of the trouble code.
void CDtcsDialog::setupList(CEditListControl& list, UINT id, const char16_t* name, DbObjectClass rowClass, bool references) {
    list.SubclassDlgItem(id, this);
    list.init(m_manager, name, rowClass);
    const bool ravelle = isRavelleRuleSet();
    const COLORREF back = references ? kReferenceBackground : 0xFFFFFF;
    auto add = [&](int columnId, int type, const char16_t* title, CWnd* editor, bool hidden = false) {
        ColumnDescriptor d;
        d.columnId = columnId;
        d.type = type;
        d.title = title;
        d.editor = editor;
        d.readOnly = references;
        d.backColour = back;
        d.hidden = hidden;
        list.addColumn(d);
    };
    add(0, kColSupplied, u"ShortName", new CShortNameStringEdit<OmxDtc>);
    auto* troubleCode = new CTroubleCodeEdit;
    add(1, kColUNum, references ? u"TroubleCode" : u"TroubleCode - HEX", troubleCode);
    add(2, kColSupplied, u"DisplayTroubleCode", new CDisplayTroubleCodeStringEdit<OmxDtc>);
    add(3, kColSupplied, u"Text", new CContentStringEdit<OmxText>);
    // Under this rule set TI and Level are hidden, not left out, so the column ids stay 0 to 5
    // either way.
    add(4, kColSupplied, u"TI (Text)", new CTiStringEdit<OmxText>, ravelle);
    add(5, kColSupplied, u"Level", new CLevelByteEditV<OmxDtc>, ravelle);
    list.finishColumnSetup();
    troubleCode->presentHex(true);
}

BOOL CDtcsDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    // the DTCs on top across the width, the references below; each list fills its group
    layout.AddItem(IDC_DTCS_GROUP, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_DTCS_LIST, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_DTC_REFS_GROUP, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_DTC_REFS_GROUP, 0, AlignKind::StretchKeepBottom, 0);
    layout.AddItem(IDC_DTC_REFS_LIST, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_DTC_REFS_LIST, 0, AlignKind::StretchKeepBottom, 0);

    setupList(m_dtcList, IDC_DTCS_LIST, u"IDX_DTCS_CTRL", kDtc, false);
    m_dtcList.m_csvHidden = false;
    m_dtcList.fillFromParent(m_dtcs);
    m_dtcList.setReadOnly(readOnly);

    setupList(m_refList, IDC_DTC_REFS_LIST, u"IDX_DTC_REFS_CTRL", kDtcs, true);
    m_refList.m_allowCopy = false;
    m_refList.m_allowPaste = false;
    m_refList.fillFromParent(m_dtcs);
    m_refList.setReadOnly(readOnly);

    layout.AlignItems(this);
    return TRUE;
}

bool CDtcsDialog::adoptCreatedDtcs() {
    if (!m_creator) return false;
    ODBObjectPtr made;
    // The control is null because no field asks for the object. If the creator gives nothing, the
    // method returns before either list is touched; otherwise the rows are cleared before each
    // fill, so that none appears twice.
    m_creator->getOrCreateObject(made, nullptr);
    m_dtcs = OmxDtcsPtr(made.get());
    if (!m_dtcs) return false;
    m_dtcList.deleteAllRows();
    m_dtcList.fillFromParent(m_dtcs);
    fillReferences();
    return true;
}

void CDtcsDialog::fillReferences() {
    m_refList.deleteAllRows();
    m_refList.fillFromParent(m_dtcs);
}

void CDtcsDialog::onObjectChanged(ODBObject* object) {
    // What changed is a part of the DTC, while the row stands for the DTC itself, so the parent is
    // filled again. The window check covers a change reported before OnInitDialog has attached the
    // list.
    ODBObject* parent = object ? object->getParent() : nullptr;
    if (parent && parent->getClassId() == kDtc && m_refList.GetSafeHwnd()) m_refList.fillRowFromObject(parent, -1);
}

bool CDtcsDialog::selectByPath(const char16_t* path) {
    if (!path) return false;
    const CString name = nameAfterPathMarker(path, u"Dtc::", 0, true);
    if (name.IsEmpty()) return false;
    for (CEditListControl* list : {static_cast<CEditListControl*>(&m_dtcList), static_cast<CEditListControl*>(&m_refList)}) {
        if (!list->GetSafeHwnd()) continue;
        const int row = list->findRowByName(name);
        if (row < 0) continue;
        list->setCurrentRow(row);
        list->SetFocus();
        return true;
    }
    return false;
}

void CDtcsDialog::onNewCommand() {
    if (!writable() || !m_dtcList.GetSafeHwnd()) return;
    // The focus is read before the edits end, so the list is the one the user was in when the
    // command came.
    const bool inDtcs = listHasFocus(m_dtcList), inRefs = listHasFocus(m_refList);
    m_dtcList.endEdit(true);
    m_refList.endEdit(true);
    if (!inDtcs && !inRefs) return;
    if (inDtcs) {
        if (!m_dtcs && !adoptCreatedDtcs()) return;
        m_dtcs->appendDtcs();
        return;
    }
    // The DTCS is made only once a DTC is chosen, so that a cancelled choice leaves the DTC-DOP as it was.
    OmxDtcPtr chosen;
    CString name;
    // The selector is given the parent of the DTC-DOP as its context, or null when no DTC-DOP is
    // held.
    ODBObject* context = m_dtcDop ? m_dtcDop->getParent() : nullptr;
    if (!callSelectDtc(context, chosen, name, getDbManager()) || !chosen) return;
    if (!m_dtcs && !adoptCreatedDtcs()) return;
    m_dtcs->addDtcRefs(chosen.object());
    fillReferences();
}

void CDtcsDialog::onDeleteCommand() {
    if (!writable() || !m_dtcList.GetSafeHwnd()) return;
    const bool inDtcs = listHasFocus(m_dtcList), inRefs = listHasFocus(m_refList);
    m_dtcList.endEdit(true);
    m_refList.endEdit(true);
    if (!m_dtcs || (!inDtcs && !inRefs)) return;
    CEditListControl& list = inDtcs ? static_cast<CEditListControl&>(m_dtcList) : m_refList;
    CArray<int> rows;
    list.getSelectedRows(rows);   // highest first
    // The objects are collected before the first removal, because a removal can change which row a
    // number stands for.
    std::vector<ODBObjectPtr> dtcs;
    for (INT_PTR i = 0; i < rows.GetSize(); ++i)
        if (ODBObjectPtr o = list.getRowObject(rows[i]); o && o->getClassId() == kDtc) dtcs.push_back(o);
    if (inDtcs) {
        for (const ODBObjectPtr& dtc : dtcs) m_dtcs->removeDtcs(dtc.get());
        return;
    }
    // The highest row goes first, so deleting row 5 leaves a selected row 2 at its number. The
    // index of each reference is looked up afresh, since an earlier removal may have shifted it.
    // Only the reference goes; the DTC stays where it is defined.
    for (INT_PTR i = 0; i < rows.GetSize(); ++i) {
        ODBObjectPtr dtc = m_refList.getRowObject(rows[i]);
        if (!dtc) continue;
        for (uint32_t at = 0; at < m_dtcs->getDtcRefsCount(); ++at) {
            if (m_dtcs->getDtcRefsTarget(at).get() != dtc.get()) continue;
            m_dtcs->removeDtcRefs(at);
            break;
        }
        m_refList.deleteRow(rows[i], false);
    }
}

// The request counts as handled even when no help service is set, so it is not passed on to the
// base class.
BOOL CDtcsDialog::OnHelpInfo(HELPINFO*) {
    if (auto& help = dbHubServices().showHelpTopic) help(CString(kDtcsHelpTopic));
    return TRUE;
}
