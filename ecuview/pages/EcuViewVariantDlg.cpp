/*
 * Shows and edits a base or ECU variant: its names and its communication parameter references. The
 * base page calls layoutRules and then setUp, which attaches the fields to the layer and fills the
 * parameter list. New creates a reference first and lets the user choose its target afterwards, so
 * a cancelled choice has to be rolled back. New and Delete both finish open cell edits, then act
 * only while the parameter list has the focus.
 */
#include "ecuview/pages/EcuViewVariantDlg.h"

#include "ecuview/pages/EcuViewPageCommands.h"
#include "ecuview/resources/page_resource.h"
#include "editors/typed/TypedValue.h"
#include "expertview/NotificationSuspension.h"
#include "hub/DbManager.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/history.h"
#include "refselect/select/ComparamSelections.h"

using namespace kelmot::ecupages;

IMPLEMENT_DYNAMIC(CEcuViewVariantDlg, CEcuViewTaskPage)

CEcuViewVariantDlg::CEcuViewVariantDlg(OmxDiagLayerPtr layer, DbManager* manager, bool readOnly, CWnd*)
    : CEcuViewTaskPage(IDD_ECUVIEW_VARIANT, manager, readOnly, u"ECU-Information",
                       layer && layer.object()->getClassId() == eOmxClass_EcuVariant
                           ? u"Kelmot.chm::/Html/F5C567B46A5263428ED4C5417644DD60.html"
                           : u"Kelmot.chm::/Html/644DEBC47724444F811D7D08219D9CF9.html"),
      m_layer(layer) {
    linkEcuViewPageResources();
}

// The view is taken down here, while the fields and the list are still alive; by the time the base
// destructor makes the same call, the members of this class are gone.
CEcuViewVariantDlg::~CEcuViewVariantDlg() { destroyView(); }

// The five label rows start at 42, 62, 82, 102 and 122, so the last ends at 142 and the parameter
// group begins at 150. The group's left argument of 0 has no effect, because it follows the
// pattern label.
void CEcuViewVariantDlg::layoutRules() {
    labelRow(IDC_EV_LONGNAME_LABEL, IDC_EV_LONGNAME, 0);
    labelRow(IDC_EV_SHORTNAME_LABEL, IDC_EV_SHORTNAME, IDC_EV_LONGNAME_LABEL);
    labelRow(IDC_EV_PROTOCOLS_LABEL, IDC_EV_PROTOCOLS, IDC_EV_SHORTNAME_LABEL);
    labelRow(IDC_EV_BUSSES_LABEL, IDC_EV_BUSSES, IDC_EV_PROTOCOLS_LABEL);
    labelRow(IDC_EV_PATTERN_LABEL, IDC_EV_PATTERN, IDC_EV_BUSSES_LABEL);
    groupToCorner(IDC_EV_COMPARAMS_GROUP, IDC_EV_PATTERN_LABEL, 0);
    listInGroup(IDC_EV_COMPARAMS_GROUP, IDC_EV_COMPARAMS_LIST);
}

void CEcuViewVariantDlg::setUp() {
    m_longName.SubclassDlgItem(IDC_EV_LONGNAME, this);
    // The maker may use the layer unchecked, because bindText registers it only when the element
    // is present.
    bindText(m_longName, m_layer.object(), m_layer ? m_layer->getLongName().object() : nullptr,
             [this] { return ODBObjectPtr(m_layer->getOrCreateLongName()); });
    m_shortName.SubclassDlgItem(IDC_EV_SHORTNAME, this);
    m_shortName.bindTyped(omxCast<OmxNamedObject>(m_layer.object()), nullptr, m_readOnly);
    // Protocols, busses and patterns are shown for information only.
    m_protocols.SubclassDlgItem(IDC_EV_PROTOCOLS, this);
    m_protocols.bind(m_layer.object(), nullptr);
    m_protocols.EnableWindow(FALSE);
    m_busses.SubclassDlgItem(IDC_EV_BUSSES, this);
    m_busses.bindTyped(m_layer.get(), nullptr, true);
    // Only an ECU variant has its patterns bound. For a base variant m_pattern stays unattached,
    // which is why the field is disabled through GetDlgItem below.
    if (m_layer && m_layer.object()->getClassId() == eOmxClass_EcuVariant) {
        m_pattern.SubclassDlgItem(IDC_EV_PATTERN, this);
        m_pattern.bind(m_layer.object(), nullptr);
    }
    if (CWnd* pattern = GetDlgItem(IDC_EV_PATTERN)) pattern->EnableWindow(FALSE);

    initList(m_comparams, IDC_EV_COMPARAMS_LIST, u"IDX_ECUVIEW_PARAMETER_CTRL", eOmxClass_ComparamRef);
    // Unsigned values start in hexadecimal; the author may switch.
    auto* value = new CValueAnyValueEdit<OmxComparamRef>;
    // Set directly on the child editor, since the Value column leaves its presentation at -1 and
    // addColumns therefore skips it.
    value->unsignedChild.SetPresentationHandling(true, 0);
    addColumns(m_comparams, {{0, u"Name", new CSnLnStringEdit<OmxComparam>, true, true},
                             {1, u"Value", value},
                             {2, u"Unit", new CSnLnStringEdit<OmxUnit>, true, true},
                             {3, u"Protocol", new CProtocolRefEdit<OmxComparamRef>, true, true},
                             {4, u"Bus", nullptr, true, true}});
    m_comparams.fillFromParent(m_layer);
    m_comparams.setReadOnly(m_readOnly);
}

// A layer that is neither a base nor an ECU variant gives null, on which onNewCommand stops.
ODBObjectPtr CEcuViewVariantDlg::appendReference() {
    if (OmxBaseVariantPtr bv{m_layer}) return bv->appendComparamRefs();
    if (OmxEcuVariantPtr ev{m_layer}) return ev->appendComparamRefs();
    return ODBObjectPtr();
}

void CEcuViewVariantDlg::removeReference(ODBObject* reference) {
    if (OmxBaseVariantPtr bv{m_layer}) bv->removeComparamRefs(reference);
    else if (OmxEcuVariantPtr ev{m_layer}) ev->removeComparamRefs(reference);
}

void CEcuViewVariantDlg::onNewCommand() {
    if (m_readOnly || !m_layer || !m_pageManager) return;
    ecupage::endEdits({&m_comparams});
    if (!ecupage::focusedList({&m_comparams})) return;
    // Earlier changes are committed before the reference is created, so that the discard after a
    // cancelled choice takes back the new reference and nothing the user did before.
    m_pageManager->getDatabase()->commit(true);
    ODBObjectPtr reference;
    {
        // Views stay silent only while the reference is created. The suspension ends with this
        // block, so the announcement after a successful choice gets through, by which time the
        // target is set and the new row is complete.
        NotificationSuspension quiet(m_pageManager);
        reference = appendReference();
    }
    if (!reference) return;
    OmxComparamPtr chosen;
    if (selectComparam(reference, chosen, m_pageManager) && chosen) {
        OmxComparamRefPtr(reference)->setTargetTarget(chosen.object());
        m_pageManager->objectInserted(reference.get());
        return;
    }
    // Never announced: taken back without a word to the views, and without an undo step.
    NotificationSuspension quiet(m_pageManager);
    orvadb::discardPendingChanges(m_pageManager->getDatabase());
}

void CEcuViewVariantDlg::onDeleteCommand() {
    if (m_readOnly || !m_layer) return;
    ecupage::endEdits({&m_comparams});
    if (!ecupage::focusedList({&m_comparams})) return;
    CArray<int> selected;
    m_comparams.getSelectedRows(selected);
    std::vector<int> rows(selected.GetData(), selected.GetData() + selected.GetSize());
    std::sort(rows.begin(), rows.end());
    // The objects are collected before the first removal, because removing a reference can take
    // its row out of the list and shift the row numbers behind it. With rows 2 and 5 selected, the
    // object of row 5 would otherwise be looked up too late. Rows that hold anything but a
    // parameter reference are left alone.
    std::vector<ODBObjectPtr> references;
    for (int row : rows)
        if (ODBObjectPtr o = m_comparams.getRowObject(row); o && o->getClassId() == eOmxClass_ComparamRef) references.push_back(o);
    for (ODBObjectPtr& reference : references) removeReference(reference.get());
}
