/*
 * Lets the user edit a job spec's names in an embedded panel and tick the layers it imports.
 * OnInitDialog saves a copy of the names and fills the list, with one row for each layer found by
 * collectEcuSharedData and one for each reference without a target. Name edits reach the spec
 * while the dialog is open, so OnCancel has to write the saved copies back. Ticks stay in the list
 * until OnOK passes them to applyImportReferences.
 */
#include "dialogs/services/MultipleEcuJobSpecDialog.h"

#include "dialogs/services/resources/job_resource.h"
#include "dialogs/services/resources/page_resource.h"
#include "hub/DbManager.h"
#include "navigators/ElementImages.h"
#include "panels/ElementPage.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"

IMPLEMENT_DYNAMIC(CMultipleEcuJobSpecDialog, CDialog)

BEGIN_MESSAGE_MAP(CMultipleEcuJobSpecDialog, CDialog)
    ON_WM_SIZE()
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

namespace {
constexpr DbObjectClass kEcuSharedData = eOmxClass_EcuSharedData, kSpecClass = eOmxClass_MultipleEcuJobSpec;

CString textOf(const MString& s) { return CString(s.c_str()); }
}  // namespace

// Both pointers may be null: without a spec there is no name panel and the list stays empty, and
// without a manager nothing is committed.
CMultipleEcuJobSpecDialog::CMultipleEcuJobSpecDialog(OmxMultipleEcuJobSpecPtr spec, DbManager* manager, CWnd* parent)
    : CDialog(IDD_MULTIPLE_ECU_JOB_SPEC, parent), m_spec(spec), m_dbManager(manager) {
    linkJobPageResources();
}

// The view part is never registered: the dialog hears no notifications.
CMultipleEcuJobSpecDialog::~CMultipleEcuJobSpecDialog() {
    // ExtractIcon made this icon for the dialog alone, so it has to be destroyed here.
    if (m_icon) DestroyIcon(m_icon);
}

BOOL CMultipleEcuJobSpecDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::StretchKeepRight, 0);
    m_layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::HeightFixed, 0, namingFrameHeight(*this, true));
    m_layout.AddItem(IDC_SPEC_GROUP, IDC_NAME_FRAME, AlignKind::TopAtBottom, 3);
    m_layout.AddItem(IDC_SPEC_GROUP, 0, AlignKind::StretchKeepRight, 0);
    m_layout.AddItem(IDC_SPEC_GROUP, 0, AlignKind::StretchKeepBottom, 0);
    m_layout.AddItem(IDC_SPEC_LAYERS, IDC_SPEC_GROUP, AlignKind::TopAtTop, kGroupTop);
    m_layout.AddItem(IDC_SPEC_LAYERS, 0, AlignKind::StretchKeepRight, 0);
    m_layout.AddItem(IDC_SPEC_LAYERS, 0, AlignKind::StretchKeepBottom, 0);
    m_layout.AddItem(IDCANCEL, 0, AlignKind::MoveKeepRight, 0);
    m_layout.AddItem(IDCANCEL, 0, AlignKind::MoveKeepBottom, 0);
    m_layout.AddItem(IDOK, 0, AlignKind::MoveKeepRight, 0);
    m_layout.AddItem(IDOK, 0, AlignKind::MoveKeepBottom, 0);

    m_nameFrame.SubclassDlgItem(IDC_NAME_FRAME, this);
    if (m_spec)
        m_nameFrame.createSubDialog(new CSnLnDescSubDlg(m_spec.object(), false, m_dbManager, true, false, true),
                                    IDD_SNLNDESC_SUBDLG, false);

    // The two flags record whether a part existed at all, which the copied strings cannot tell: an
    // absent long name and an empty one both leave m_longName empty.
    if (m_spec) {
        m_shortName = textOf(m_spec.object()->getShortName());
        if (OmxLongNamePtr ln = m_spec->getLongName()) {
            m_hadLongName = true;
            m_longName = textOf(ln->getContent());
            m_longNameTi = textOf(ln->getTi());
        }
        if (OmxDescriptionPtr d = m_spec->getDescription()) {
            m_hadDesc = true;
            m_desc = textOf(d->getContent());
            m_descTi = textOf(d->getTi());
        }
    }

    collectEcuSharedData();
    m_layers.SubclassDlgItem(IDC_SPEC_LAYERS, this);
    m_layers.SetExtendedStyle(m_layers.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    for (const OmxDiagLayerPtr& layer : m_sharedData) {
        const int item = m_layers.InsertItem(m_layers.GetItemCount(), textOf(layer.object()->getShortName()));
        // The row carries the bare object pointer, which importIndex later compares with the
        // reference targets.
        m_layers.SetItemData(item, reinterpret_cast<DWORD_PTR>(layer.object()));
    }
    // Index 0 is a valid match, hence the test for >= 0: the first imported layer gives 0 and is
    // ticked, a layer not imported gives -1 and is not.
    for (int i = 0; i < m_layers.GetItemCount(); ++i)
        m_layers.SetCheck(i, importIndex(reinterpret_cast<ODBObject*>(m_layers.GetItemData(i))) >= 0);
    // These rows must come after the loop above, which takes the item data of every row for a
    // layer and sets its tick from that.
    if (m_spec)
        for (uint32_t i = 0; i < m_spec->getImportRefsCount(); ++i)
            if (!m_spec->getImportRefsTarget(i))
                m_unresolved.add(m_layers, orvadb::getReferenceAt(m_spec.object(), m_spec->getClassMeta()->member("ImportRefs"), i));

    if (CImageList* images = getElementImageList())
        if (!m_icon && (m_icon = images->ExtractIcon(getElementImageIndex(kSpecClass)))) SetIcon(m_icon, FALSE);
    m_layout.InitItems(this);
    m_layout.AlignItems(this);
    // OnSize leaves the layout alone until this is set, since a size message can arrive before the
    // items are added and measured.
    m_initialised = true;
    return TRUE;
}

// Looks exactly two levels below the root: through every child list of the root, then every child
// list of those children, keeping objects by class id. Without a root or a spec the result is
// empty.
void CMultipleEcuJobSpecDialog::collectEcuSharedData() {
    m_sharedData.clear();
    OmxKelmotDbPtr root = m_dbManager ? m_dbManager->getDatabaseRoot() : OmxKelmotDbPtr();
    if (!root || !m_spec) return;
    ODBObject* r = root.object();
    for (uint32_t l = 0; l < r->getListCount(); ++l)
        for (uint32_t i = 0; i < r->getChildCount(l); ++i) {
            ODBObject* child = r->getChild(l, i);
            for (uint32_t cl = 0; child && cl < child->getListCount(); ++cl)
                for (uint32_t ci = 0; ci < child->getChildCount(cl); ++ci)
                    if (ODBObject* e = child->getChild(cl, ci); e && e->getClassId() == kEcuSharedData)
                        m_sharedData.emplace_back(e);
        }
}

// Position of the first import reference whose target is this very object, or -1. An index holds
// only until the next removal.
int CMultipleEcuJobSpecDialog::importIndex(ODBObject* layer) const {
    if (!m_spec || !layer) return -1;
    for (uint32_t i = 0; i < m_spec->getImportRefsCount(); ++i)
        if (m_spec->getImportRefsTarget(i).get() == layer) return static_cast<int>(i);
    return -1;
}

// Brings the references in line with the ticks and changes only what differs, so a layer that was
// ticked and stays ticked is not added twice.
void CMultipleEcuJobSpecDialog::applyImportReferences() {
    if (!m_spec) return;
    m_unresolved.removeUnticked(m_layers);
    for (int i = 0; i < m_layers.GetItemCount(); ++i) {
        auto* layer = m_unresolved.of(m_layers, i) ? nullptr : reinterpret_cast<ODBObject*>(m_layers.GetItemData(i));
        if (!layer) continue;
        // Looked up afresh for each row because a removal shifts the later references: with
        // imports A, B, C and both A and C unticked, A goes at 0 and C is then found at 1, not 2.
        const int at = importIndex(layer);
        if (m_layers.GetCheck(i) && at < 0) m_spec->addImportRefs(layer);
        else if (!m_layers.GetCheck(i) && at >= 0) m_spec->removeImportRefs(static_cast<uint32_t>(at));
    }
}

void CMultipleEcuJobSpecDialog::OnOK() {
    // Checked before anything is applied, so a refused OK leaves the references untouched and the
    // dialog open.
    if (m_spec && m_spec.object()->getShortName().empty()) {
        AfxMessageBox(CString(u"Please complete the following items:\r\n\r\n") + u" - Shortname must not be empty! \r\n", MB_OK);
        return;
    }
    applyImportReferences();
    if (ODB* db = m_dbManager ? m_dbManager->getDatabase() : nullptr) db->commit(true);
    if (m_dbManager)
        if (OmxMultipleEcuJobSpecPtr current = m_dbManager->getCurrentMultipleEcuJobSpec())
            m_dbManager->setCurrentLocation(current.object());
    EndDialog(IDOK);
}

// Needs a non-null m_spec, which OnCancel checks before the call.
void CMultipleEcuJobSpecDialog::restoreNames() {
    ODBObject* spec = m_spec.object();
    spec->setShortName(m_shortName.GetString());
    // A name part that was not there at the opening goes again.
    if (!m_hadLongName) {
        if (m_spec->hasLongName()) m_spec->removeLongName();
    } else if (OmxLongNamePtr ln = m_spec->getOrCreateLongName()) {
        // A long name deleted while the dialog was open is created again here and gets its old
        // content.
        ln->setContent(m_longName.GetString());
        ln->setTi(m_longNameTi.GetString());
    }
    if (!m_hadDesc) {
        if (m_spec->hasDescription()) m_spec->removeDescription();
    } else if (OmxDescriptionPtr d = m_spec->getOrCreateDescription()) {
        d->setContent(m_desc.GetString());
        d->setTi(m_descTi.GetString());
    }
}

// Only the names need undoing, as the ticks have not yet become references.
void CMultipleEcuJobSpecDialog::OnCancel() {
    if (m_spec) {
        restoreNames();
        if (ODB* db = m_dbManager ? m_dbManager->getDatabase() : nullptr) db->commit(true);
    }
    EndDialog(IDCANCEL);
}

void CMultipleEcuJobSpecDialog::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    if (m_initialised) m_layout.AlignItems(this);
}

BOOL CMultipleEcuJobSpecDialog::OnHelpInfo(HELPINFO* info) {
    // The same topic opens whichever control has the focus.
    showPageHelp(u"Kelmot.chm::/Html/0A9E559BAAA4B04FB1E6534F9C095044.html");
    return TRUE;
}

INT_PTR editMultipleEcuJobSpecModal(OmxMultipleEcuJobSpecPtr spec, DbManager* manager, CWnd* parent) {
    CMultipleEcuJobSpecDialog dialog(spec, manager, parent);
    return dialog.DoModal();
}
