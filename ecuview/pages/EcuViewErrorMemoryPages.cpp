/*
 * Builds four pages around DTCs: a layer's DTC-DOPs with its environment data descriptions, the
 * DTC-DOPs alone with their SDG status, one DTC-DOP with its DTCs and references, and one DTC with
 * its matching environment data and their parameters. On the first three, the commands end open
 * edits and then act on the list that has the focus. The two layer pages share LayerDataCommands
 * for this, and New hands a create step and a dialog to createWithWizard. The DTC page only
 * displays its lists: a changed DTC or the refresh button refills both, and selecting environment
 * data refills the parameters alone.
 */
#include "ecuview/pages/EcuViewErrorMemoryPages.h"

#include "appconfig/settings.h"
#include "ecuview/pages/EcuViewPageCommands.h"
#include "ecuview/resources/page_resource.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/choice/TypeCombos.h"
#include "editors/reference/RefFamilies.h"
#include "hub/DbManager.h"
#include "platform/orvadb/omx.h"
#include "platform/pavlet/jqvicons.h"
#include "platform/pellacor/wizard.h"
#include "refselect/select/DtcSelections.h"

using namespace kelmot::ecupages;

IMPLEMENT_DYNAMIC(CEcuViewErrorMemoryDlg, CEcuViewTaskPage)
IMPLEMENT_DYNAMIC(CEcuViewSetOfDTCsDlg, CEcuViewTaskPage)
IMPLEMENT_DYNAMIC(CEcuViewDtcGroupDlg, CEcuViewTaskPage)
IMPLEMENT_DYNAMIC(CEcuViewDtcDialog, CEcuViewTaskPage)

namespace errormemorypages {
constexpr const char16_t* kDtcDopWizard = u"Dtc-Dop Wizard";
constexpr const char16_t* kDescriptionWizard = u"Envvironment data description Wizard";

// Adds a data dictionary to a layer that has none, so it belongs to creating elements only. Null
// comes back just for a null layer or a failed creation.
OmxDiagDataDictionarySpecPtr dictionaryOf(const OmxDiagLayerPtr& layer) {
    return layer ? layer->getOrCreateDiagDataDictionarySpec() : OmxDiagDataDictionarySpecPtr();
}

// The DTC-DOP and description wizards on an element of the data dictionary.
template <class Wizard>
ecupage::MakeWizard wizardOn(const char16_t* title, DbManager* manager) {
    // The title and manager are captured as plain pointers and must outlive the returned function.
    // The layer is not captured but asked from the manager when the wizard opens, so it is the
    // layer current at that moment.
    return [title, manager](ODBObject* element, HBITMAP bitmap) -> std::unique_ptr<CDialog> {
        OmxDiagLayerPtr layer = manager->getCurrentDiagLayer();
        // The cast is unchecked: the element has to be a DTC-DOP or a description, as the callers
        // ensure by the class they edit or create.
        return std::make_unique<Wizard>(title, layer.get(), reinterpret_cast<OmxDopBase*>(element), nullptr, 0, bitmap,
                                        nullptr, bitmap);
    };
}

// With the status column the name column moves from id 0 to id 1, so code that addresses a column
// by id has to know which variant was set up.
void setUpDtcSetList(CEcuViewDtcSetControl& list, bool withStatus) {
    if (withStatus)
        CEcuViewTaskPage::addColumnsTo(list, {{0, u"SDG Status", new CEdit, false, false, !isRavelleRuleSet(), true},
                                              {1, u"DTC Sets", new CSnLnStringEdit<OmxDtcDop>}});
    else
        CEcuViewTaskPage::addColumnsTo(list, {{0, u"DTC Sets", new CSnLnStringEdit<OmxDtcDop>}});
    list.m_changeDisabled = false;
}

// New, Change and Delete of a layer's list of DTC-DOPs or descriptions.
struct LayerDataCommands {
    DbManager* manager;
    OmxDiagLayerPtr layer;
    bool readOnly;

    void edit(CEditListControl& list, DbObjectClass cls) const {
        if (cls == eOmxClass_DtcDop) ecupage::editSelectedRow(manager, list, eOmxClass_DtcDop, wizardOn<CWizardDTC>(kDtcDopWizard, manager));
        else ecupage::editSelectedRow(manager, list, eOmxClass_EnvDataDesc, wizardOn<CWizardEnvDataDesc>(kDescriptionWizard, manager));
    }
    void create(DbObjectClass cls) const {
        ecupage::CreateSteps steps;
        // A local copy, so that the step below captures the layer itself and not this object,
        // which the page handlers build as a temporary.
        OmxDiagLayerPtr l = layer;
        steps.create = [l, cls]() -> ODBObjectPtr {
            // The first New on a layer without a dictionary makes one here, when the step runs and
            // not when it is set up.
            OmxDiagDataDictionarySpecPtr dictionary = dictionaryOf(l);
            if (!dictionary) return ODBObjectPtr();
            if (cls == eOmxClass_DtcDop) return dictionary->appendDtcDops();
            return dictionary->appendEnvDataDescs();
        };
        steps.wizard = cls == eOmxClass_DtcDop ? wizardOn<CWizardDTC>(kDtcDopWizard, manager)
                                 : wizardOn<CWizardEnvDataDesc>(kDescriptionWizard, manager);
        // No further commit follows the wizard here, unlike New for descriptions on the overview
        // page, which sets this to true.
        steps.secondCommit = false;
        ecupage::createWithWizard(manager, steps);
    }
    void remove(CEditListControl& list, DbObjectClass cls) const {
        // Uses the plain getter and not dictionaryOf: a Delete must not add a dictionary, and
        // without one there is nothing to remove.
        OmxDiagDataDictionarySpecPtr dictionary = layer ? layer->getDiagDataDictionarySpec() : OmxDiagDataDictionarySpecPtr();
        if (!dictionary) return;
        ecupage::deleteSelectedOwnRows(list, cls, [&](ODBObject* element) {
            if (cls == eOmxClass_DtcDop) dictionary->removeDtcDops(element);
            else dictionary->removeEnvDataDescs(element);
        });
    }
};
}  // namespace errormemorypages

using namespace errormemorypages;

// ---- "Error Memory Overview"

CEcuViewErrorMemoryDlg::CEcuViewErrorMemoryDlg(OmxDiagLayerPtr layer, DbManager* manager, bool readOnly, CWnd*)
    : CEcuViewTaskPage(IDD_ECUVIEW_ERRORMEMORY, manager, readOnly, u"Error Memory Overview",
                       u"Kelmot.chm::/Html/2D0C9E66784E8B40813A589D8A5B889B.html"),
      m_layer(layer) {
    linkEcuViewPageResources();
}

// The view is destroyed here and not left to the base destructor, because the list members are
// already gone by the time that one starts. The other pages do the same for their lists and edits.
CEcuViewErrorMemoryDlg::~CEcuViewErrorMemoryDlg() { destroyView(); }

void CEcuViewErrorMemoryDlg::layoutRules() {
    listInGroup(IDC_EV_DTCSETS_GROUP, IDC_EV_DTCSETS_LIST);
    listInGroup(IDC_EV_ENVDATASETS_GROUP, IDC_EV_ENVDATASETS_LIST);
}

void CEcuViewErrorMemoryDlg::placeStackedGroups() {
    // The groups start at the top of the page, so no control is named above them; the DTC-DOP page
    // names its last label row instead.
    stackedGroups(IDC_EV_DTCSETS_GROUP, IDC_EV_ENVDATASETS_GROUP, areaBelow(0, 0));
}

// Both lists go through the same steps: attach to the dialog control, add the columns, fill from
// the layer, then take over the page's read-only state.
void CEcuViewErrorMemoryDlg::setUp() {
    initList(m_dtcSets, IDC_EV_DTCSETS_LIST, u"IDX_ECUVIEW_DTCSET_CTRL", eOmxClass_DtcDop);
    setUpDtcSetList(m_dtcSets, false);
    m_dtcSets.fillFromParent(m_layer);
    m_dtcSets.setReadOnly(m_readOnly);
    initList(m_descriptions, IDC_EV_ENVDATASETS_LIST, u"IDX_ECUVIEW_ENVDATASET_CTRL", eOmxClass_EnvDataDesc);
    addColumns(m_descriptions, {{0, u"Environment Data Sets", new CSnLnStringEdit<OmxEnvDataDesc>}});
    m_descriptions.m_changeDisabled = false;
    m_descriptions.fillFromParent(m_layer);
    m_descriptions.setReadOnly(m_readOnly);
}

void CEcuViewErrorMemoryDlg::onEditCommand() {
    if (m_readOnly) return;
    // Ended first, so that no half-typed cell is open on an element while the wizard works on it.
    ecupage::endEdits({&m_dtcSets, &m_descriptions});
    CEditListControl* list = ecupage::focusedList({&m_dtcSets, &m_descriptions});
    // The row class of the focused list selects the wizard, so one call serves both lists. With
    // the focus in neither list, nothing happens.
    if (list) LayerDataCommands{m_pageManager, m_layer, m_readOnly}.edit(*list, list->getRowClassId());
}

void CEcuViewErrorMemoryDlg::onNewCommand() {
    if (m_readOnly || !m_layer) return;
    ecupage::endEdits({&m_dtcSets, &m_descriptions});
    CEditListControl* list = ecupage::focusedList({&m_dtcSets, &m_descriptions});
    if (!list) return;
    ecupage::CreateSteps steps;
    LayerDataCommands commands{m_pageManager, m_layer, m_readOnly};
    if (list == &m_dtcSets) {
        commands.create(eOmxClass_DtcDop);
        return;
    }
    // The description's wizard is followed by one more commit.
    steps.create = [this]() -> ODBObjectPtr {
        OmxDiagDataDictionarySpecPtr dictionary = dictionaryOf(m_layer);
        return dictionary ? ODBObjectPtr(dictionary->appendEnvDataDescs()) : ODBObjectPtr();
    };
    steps.wizard = wizardOn<CWizardEnvDataDesc>(kDescriptionWizard, m_pageManager);
    steps.secondCommit = true;
    ecupage::createWithWizard(m_pageManager, steps);
}

void CEcuViewErrorMemoryDlg::onDeleteCommand() {
    if (m_readOnly || !m_layer) return;
    ecupage::endEdits({&m_dtcSets, &m_descriptions});
    CEditListControl* list = ecupage::focusedList({&m_dtcSets, &m_descriptions});
    // The list's row class decides whether elements are taken out as DTC-DOPs or as descriptions.
    if (list) LayerDataCommands{m_pageManager, m_layer, m_readOnly}.remove(*list, list->getRowClassId());
}

// ---- "Sets of DTCs"

CEcuViewSetOfDTCsDlg::CEcuViewSetOfDTCsDlg(OmxDiagLayerPtr layer, DbManager* manager, bool readOnly, CWnd*)
    : CEcuViewTaskPage(IDD_ECUVIEW_SETOFDTCS, manager, readOnly, u"Sets of DTCs",
                       u"Kelmot.chm::/Html/06528C47663AC84DA899B145F6979150.html"),
      m_layer(layer) {
    linkEcuViewPageResources();
}

CEcuViewSetOfDTCsDlg::~CEcuViewSetOfDTCsDlg() { destroyView(); }

void CEcuViewSetOfDTCsDlg::layoutRules() {
    groupToCorner(IDC_EV_DTCSETS_GROUP, 0, 0);
    listInGroup(IDC_EV_DTCSETS_GROUP, IDC_EV_DTCSETS_LIST);
}

void CEcuViewSetOfDTCsDlg::setUp() {
    initList(m_dtcSets, IDC_EV_DTCSETS_LIST, u"IDX_ECUVIEW_DTCSETWITHSDG_CTRL", eOmxClass_DtcDop);
    // True adds the SDG status column, which the overview page leaves out.
    setUpDtcSetList(m_dtcSets, true);
    // Also reads the SD records that the status icons are worked out from.
    m_dtcSets.fillFromParent(m_layer);
    m_dtcSets.setReadOnly(m_readOnly);
}

void CEcuViewSetOfDTCsDlg::onEditCommand() {
    if (m_readOnly) return;
    ecupage::endEdits({&m_dtcSets});
    // The page has a single list, but the command still acts only if that list has the focus.
    if (ecupage::focusedList({&m_dtcSets})) LayerDataCommands{m_pageManager, m_layer, m_readOnly}.edit(m_dtcSets, eOmxClass_DtcDop);
}

void CEcuViewSetOfDTCsDlg::onNewCommand() {
    if (m_readOnly || !m_layer) return;
    ecupage::endEdits({&m_dtcSets});
    if (ecupage::focusedList({&m_dtcSets})) LayerDataCommands{m_pageManager, m_layer, m_readOnly}.create(eOmxClass_DtcDop);
}

void CEcuViewSetOfDTCsDlg::onDeleteCommand() {
    if (m_readOnly || !m_layer) return;
    ecupage::endEdits({&m_dtcSets});
    if (ecupage::focusedList({&m_dtcSets})) LayerDataCommands{m_pageManager, m_layer, m_readOnly}.remove(m_dtcSets, eOmxClass_DtcDop);
}

// ---- "Set of DTCs"

CEcuViewDtcGroupDlg::CEcuViewDtcGroupDlg(OmxDtcDopPtr dtcDop, DbManager* manager, bool readOnly, CWnd*)
    : CEcuViewTaskPage(IDD_ECUVIEW_DTCGROUP, manager, readOnly, u"Set of DTCs",
                       u"Kelmot.chm::/Html/17BEFAF2874C154B8C4E3B87A780F5C2.html"),
      m_dtcDop(dtcDop) {
    linkEcuViewPageResources();
}

CEcuViewDtcGroupDlg::~CEcuViewDtcGroupDlg() { destroyView(); }

// Null both without a DTC-DOP and when it has no DTC collection yet. It does not create one; that
// is left to onNewCommand. The lists accept the null and stay empty.
OmxDtcsPtr CEcuViewDtcGroupDlg::dtcs() const { return m_dtcDop ? m_dtcDop->getDtcs() : OmxDtcsPtr(); }

void CEcuViewDtcGroupDlg::layoutRules() {
    // The last argument names the row above, with 0 for the first row, so a new row has to be put
    // into this chain.
    labelRow(IDC_EV_LONGNAME_LABEL, IDC_EV_LONGNAME, 0);
    labelRow(IDC_EV_SHORTNAME_LABEL, IDC_EV_SHORTNAME, IDC_EV_LONGNAME_LABEL);
    listInGroup(IDC_EV_DTCS_GROUP, IDC_EV_DTCS_LIST);
    listInGroup(IDC_EV_DTCREFS_GROUP, IDC_EV_DTCREFS_LIST);
}

void CEcuViewDtcGroupDlg::placeStackedGroups() {
    // The two lists take the area below the short name, the last of the label rows.
    stackedGroups(IDC_EV_DTCS_GROUP, IDC_EV_DTCREFS_GROUP, areaBelow(IDC_EV_SHORTNAME_LABEL, 0));
}

void CEcuViewDtcGroupDlg::setUp() {
    m_longName.SubclassDlgItem(IDC_EV_LONGNAME, this);
    // The binding gets the present long name, or null, together with a function that can make one.
    // Opening the page therefore does not by itself add a long name to the DTC-DOP.
    bindText(m_longName, m_dtcDop.object(), m_dtcDop ? m_dtcDop->getLongName().object() : nullptr,
             [this] { return ODBObjectPtr(m_dtcDop->getOrCreateLongName()); });
    m_shortName.SubclassDlgItem(IDC_EV_SHORTNAME, this);
    m_shortName.bindTyped(omxCast<OmxNamedObject>(m_dtcDop.object()), nullptr, m_readOnly);
    // SDG Status and Text ID receive opposite values of this in the same column setting, so the
    // rule set always treats the two columns differently.
    const bool ravelle = isRavelleRuleSet();
    initList(m_dtcs, IDC_EV_DTCS_LIST, u"IDX_ECUVIEW_DTC_CTRL", eOmxClass_Dtc);
    // The ids are more than positions. DTC Text and Text ID use editors for a TEXT element, so the
    // list's getCellObject has to map exactly these two ids to the TEXT; the other editors work on
    // the DTC itself.
    addColumns(m_dtcs, {{0, u"SDG Status", new CEdit, true, false, !ravelle, true},
                        {1, u"DTC Hex Value", new CTroubleCodeEdit, false, false, false, false, kColSupplied, 0},
                        {2, u"DTC Text", new CContentStringEdit<OmxText>},
                        {3, u"Display Trouble Code", new CDisplayTroubleCodeStringEdit<OmxDtc>},
                        {4, u"ShortName", new CShortNameStringEdit<OmxDtc>},
                        {5, u"Text ID", new CTiStringEdit<OmxText>, false, false, ravelle},
                        {6, u"Level", new CLevelByteEditV<OmxDtc>, false, false, false, false, kColSupplied, 1}});
    m_dtcs.m_changeDisabled = false;
    m_dtcs.fillFromParent(dtcs());
    m_dtcs.setReadOnly(m_readOnly);
    initList(m_dtcRefs, IDC_EV_DTCREFS_LIST, u"IDX_ECUVIEW_DTCREF_CTRL", eOmxClass_Dtcs);
    // Without a status column the ids are one lower than in the list above: DTC Text is 1 instead
    // of 2 and Text ID 4 instead of 5. The text column ids are therefore kept per list.
    addColumns(m_dtcRefs, {{0, u"DTC Hex Value", new CTroubleCodeEdit, true, true, false, false, kColSupplied, 0, false},
                           {1, u"DTC Text", new CContentStringEdit<OmxText>, true, true},
                           {2, u"Display Trouble Code", new CDisplayTroubleCodeStringEdit<OmxDtc>, true, true},
                           {3, u"ShortName", new CShortNameStringEdit<OmxDtc>, true, true},
                           {4, u"Text ID", new CTiStringEdit<OmxText>, true, true, ravelle},
                           {5, u"Level", new CLevelByteEditV<OmxDtc>, true, true}});
    m_dtcRefs.m_allowPaste = false;
    // The same collection as for the first list; that one shows the DTCs it holds, this one the
    // DTCs it refers to.
    m_dtcRefs.fillFromParent(dtcs());
    m_dtcRefs.setReadOnly(m_readOnly);
}

void CEcuViewDtcGroupDlg::onEditCommand() {
    if (m_readOnly) return;
    ecupage::endEdits({&m_dtcs, &m_dtcRefs});
    // Only DTCs held by this DTC-DOP can be changed here. With the focus in the reference list,
    // Change does nothing.
    if (ecupage::focusedList({&m_dtcs, &m_dtcRefs}) != &m_dtcs) return;
    // The DTC editor ends with OK; a cancel takes back every step it added.
    ecupage::editSelectedRow(m_pageManager, m_dtcs, eOmxClass_Dtc, [](ODBObject* dtc, HBITMAP) -> std::unique_ptr<CDialog> {
        return std::make_unique<CDTCEditor>(nullptr, reinterpret_cast<OmxDtc*>(dtc));
    }, ecupage::Ending::Editor);
}

void CEcuViewDtcGroupDlg::onNewCommand() {
    if (m_readOnly || !m_dtcDop) return;
    ecupage::endEdits({&m_dtcs, &m_dtcRefs});
    CEditListControl* list = ecupage::focusedList({&m_dtcs, &m_dtcRefs});
    // The collection is made only for a New that is this page's.
    if (!list) return;
    OmxDtcsPtr collection = m_dtcDop->getOrCreateDtcs();
    if (!collection) return;
    if (list == &m_dtcs) {
        ecupage::CreateSteps steps;
        // Captures the collection pointer by value, so the step does not depend on the local
        // variable.
        steps.create = [collection]() -> ODBObjectPtr { return collection->appendDtcs(); };
        steps.wizard = [](ODBObject* dtc, HBITMAP) -> std::unique_ptr<CDialog> {
            return std::make_unique<CDTCEditor>(nullptr, reinterpret_cast<OmxDtc*>(dtc));
        };
        steps.ending = ecupage::Ending::Editor;
        ecupage::createWithWizard(m_pageManager, steps);
        return;
    }
    OmxDtcPtr chosen;
    CString text;
    // Cancelling the selection, or choosing nothing, ends the command before any reference is
    // added.
    if (!selectDtc(ODBObjectPtr(m_dtcDop), chosen, text, m_pageManager) || !chosen) return;
    // The reference goes into the data first; the row is then added by hand for the chosen DTC,
    // which itself is not copied or moved.
    collection->addDtcRefs(chosen.object());
    m_dtcRefs.setRowForObject(chosen.object(), kEcuRowOwn);
}

void CEcuViewDtcGroupDlg::onDeleteCommand() {
    if (m_readOnly || !m_dtcDop) return;
    ecupage::endEdits({&m_dtcs, &m_dtcRefs});
    CEditListControl* list = ecupage::focusedList({&m_dtcs, &m_dtcRefs});
    // Without a collection there is neither a DTC nor a reference to delete, and none is created
    // for it.
    OmxDtcsPtr collection = dtcs();
    if (!list || !collection) return;
    if (list == &m_dtcs) {
        ecupage::deleteSelectedOwnRows(m_dtcs, 100, [&](ODBObject* dtc) { collection->removeDtcs(dtc); });
        return;
    }
    // The reference list removes its rows itself: the DTCs stay, only the references go.
    CArray<int> selected;
    m_dtcRefs.getSelectedRows(selected);
    std::vector<int> rows;
    for (INT_PTR i = 0; i < selected.GetSize(); ++i) rows.push_back(selected[i]);
    // From the last row to the first, so that a deletion does not move rows still waiting. With
    // rows 1 and 3 selected, 3 goes first; the other way round, row 3 would have become row 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows) {
        ODBObjectPtr dtc = m_dtcRefs.getRowObject(row);
        // The row number is not used as reference index, since the two need not agree. The
        // reference is looked up by its target, and the search stops after the removal because
        // later indexes have shifted.
        for (uint32_t r = 0; dtc && r < collection->getDtcRefsCount(); ++r)
            if (collection->getDtcRefsTarget(r).get() == dtc.get()) {
                collection->removeDtcRefs(r);
                break;
            }
        m_dtcRefs.deleteRow(row, true);
    }
}

// ---- "DTC Description"

BEGIN_MESSAGE_MAP(CEcuViewDtcDialog, CEcuViewTaskPage)
    ON_BN_CLICKED(IDC_EV_DTC_REFRESH, OnRefresh)
END_MESSAGE_MAP()

CEcuViewDtcDialog::CEcuViewDtcDialog(OmxDtcPtr dtc, DbManager* manager, bool readOnly, CWnd*)
    : CEcuViewTaskPage(IDD_ECUVIEW_DTC, manager, readOnly, u"DTC Description",
                       u"Kelmot.chm::/Html/F581A33A64F4034EA85B8526185C4730.html"),
      m_dtc(dtc) {
    linkEcuViewPageResources();
    // Climbs from the DTC to the nearest data dictionary above it, where the matching environment
    // data are searched. If there is none, m_dictionary stays null and the environment data list
    // remains empty.
    for (ODBObject* p = m_dtc ? m_dtc.object()->getParent() : nullptr; p; p = p->getParent())
        if (p->getClassId() == eOmxClass_DiagDataDictionarySpec) {
            m_dictionary = p;
            break;
        }
}

CEcuViewDtcDialog::~CEcuViewDtcDialog() { destroyView(); }

void CEcuViewDtcDialog::layoutRules() {
    labelRow(IDC_EV_DTC_HEX_LABEL, IDC_EV_DTC_HEX, 0, 34);
    // The refresh button fills the space from the right end of the hex edit to 8 short of the
    // page's right edge, and follows the edit's top and height.
    m_align.AddItem(IDC_EV_DTC_REFRESH, IDC_EV_DTC_HEX, AlignKind::LeftAtRight, 0);
    m_align.AddItem(IDC_EV_DTC_REFRESH, IDC_EV_DTC_HEX, AlignKind::TopAtTop, 0);
    m_align.AddItem(IDC_EV_DTC_REFRESH, IDC_EV_DTC_HEX, AlignKind::HeightOf, 0);
    m_align.AddItem(IDC_EV_DTC_REFRESH, 0, AlignKind::RightAtRight, -8);
    labelRow(IDC_EV_LONGNAME_LABEL, IDC_EV_LONGNAME, IDC_EV_DTC_HEX_LABEL);
    labelRow(IDC_EV_DTC_DISPLAY_LABEL, IDC_EV_DTC_DISPLAY, IDC_EV_LONGNAME_LABEL);
    labelRow(IDC_EV_SHORTNAME_LABEL, IDC_EV_SHORTNAME, IDC_EV_DTC_DISPLAY_LABEL);
    labelRow(IDC_EV_DTC_LOCATION_LABEL, IDC_EV_DTC_LOCATION, IDC_EV_SHORTNAME_LABEL);
    listInGroup(IDC_EV_ENVDATA_GROUP, IDC_EV_ENVDATA_LIST);
    listInGroup(IDC_EV_PARAMS_GROUP, IDC_EV_PARAMS_LIST);
}

void CEcuViewDtcDialog::placeStackedGroups() {
    stackedGroups(IDC_EV_ENVDATA_GROUP, IDC_EV_PARAMS_GROUP, areaBelow(IDC_EV_DTC_LOCATION_LABEL, 0));
}

void CEcuViewDtcDialog::setUp() {
    m_hexValue.SubclassDlgItem(IDC_EV_DTC_HEX, this);
    m_hexValue.presentHex(true);
    m_hexValue.bindTyped(m_dtc.get(), nullptr, m_readOnly);
    m_text.SubclassDlgItem(IDC_EV_LONGNAME, this);
    bindText(m_text, m_dtc.object(), m_dtc ? m_dtc->getText().object() : nullptr,
             [this] { return ODBObjectPtr(m_dtc->getOrCreateText()); });
    m_display.SubclassDlgItem(IDC_EV_DTC_DISPLAY, this);
    m_display.bindTyped(m_dtc.get(), nullptr, m_readOnly);
    m_shortName.SubclassDlgItem(IDC_EV_SHORTNAME, this);
    m_shortName.bindTyped(omxCast<OmxNamedObject>(m_dtc.object()), nullptr, m_readOnly);
    // A DTC sits in a DTC collection, which sits in its DTC-DOP, so the holder is two steps up.
    // Both steps are tested, since a DTC without a parent has no holder.
    ODBObject* holder = m_dtc && m_dtc.object()->getParent() ? m_dtc.object()->getParent()->getParent() : nullptr;
    if (OmxDtcDopPtr dop{holder}) {
        m_location.SubclassDlgItem(IDC_EV_DTC_LOCATION, this);
        // Read-only whatever the page's state: the field tells where the DTC is held and is not a
        // place to rename the DTC-DOP.
        m_location.bindTyped(dop.get(), nullptr, true);
    } else if (CWnd* location = GetDlgItem(IDC_EV_DTC_LOCATION)) {
        location->SetWindowText(u"No Souce");
    }
    m_refresh.SubclassDlgItem(IDC_EV_DTC_REFRESH, this);
    m_refresh.SetIcon(LoadJqvIcon(JQV_ICON_REFRESH), 16, 16);
    m_refresh.SetTooltipText(u"Update the information in the list controls, if the DTC Hex value has been changed");
    m_refresh.OffsetColor(CButtonST::BTNST_COLOR_BK_IN, 30);
    m_refresh.DrawTextSuppressed(true);
    m_refresh.SetFlat(false);

    initList(m_envData, IDC_EV_ENVDATA_LIST, u"IDX_ECUVIEW_ENVDATA_CTRL", eOmxClass_EnvData);
    // Ids 0 and 3 have to stay with the long name and the description, because envDataCell maps
    // exactly these to the sub-elements.
    addColumns(m_envData, {{0, u"LongName", new CContentStringEdit<OmxText>, true},
                           {1, u"Length [Byte]", new CByteSizeUnsignedEditV<OmxEnvData>, true},
                           {2, u"ShortName", new CShortNameStringEdit<OmxEnvData>, true},
                           {3, u"Description", new CDescriptionEditDlg(&m_envData, 3, m_readOnly, m_pageManager), true}});
    m_envData.m_allowPaste = false;
    // Has to come before fillParamsFromFirstRow further down, which takes its environment data
    // from row 0 of this list.
    m_envData.fillFromParent(m_dictionary, m_dtc);
    // Fixed to read-only even on an editable page, as is the parameter list below.
    m_envData.setReadOnly(true);

    initList(m_params, IDC_EV_PARAMS_LIST, u"IDX_ECUVIEW_PARAM_DTCDLG_CTRL", eOmxClass_Param);
    // The name column works on the parameter itself and shows its long name or, failing that, its
    // short name. There is no Text ID column here, so the list's special case for id 5 does not
    // come into play.
    addColumns(m_params, {{0, u"Name", newEnvDataParamNameEdit(), true},
                          {1, u"Byte position", new CBytePositionUnsignedEditV<OmxParam>, true},
                          {2, u"Bit position", new CBitPositionUnsignedEditV<OmxParam>, true},
                          {3, u"Parameter Type", new COmxParamTypeCombo, true},
                          {4, u"Data Type", new CDopRefRefCtrl<OmxParam>, true}});
    m_params.m_allowPaste = false;
    fillParamsFromFirstRow();
    m_params.setReadOnly(true);
}

// An empty environment data list leads to a null parent. The parameter list then gets no rows and
// also forgets the environment data it showed before.
void CEcuViewDtcDialog::fillParamsFromFirstRow() {
    ODBObjectPtr first = m_envData.GetItemCount() > 0 ? m_envData.getRowObject(0) : ODBObjectPtr();
    m_params.fillFromParent(first && first->getClassId() == eOmxClass_EnvData ? first : ODBObjectPtr());
}

void CEcuViewDtcDialog::clearParameterList() {
    // The open edit is closed while its row still exists. Callers clear this way before each
    // refill, because fillFromParent only adds rows.
    m_params.endEdit(true);
    m_params.deleteAllRows();
}

void CEcuViewDtcDialog::refreshLists() {
    ecupage::endEdits({&m_envData, &m_params});
    // A change notice can reach the page before setUp has attached the lists; without a window
    // there is nothing to refill.
    if (!m_dtc || !m_envData.GetSafeHwnd()) return;
    // Both lists are emptied before either is filled, so the parameters never belong to
    // environment data that has just left the list. Afterwards the parameters are those of the
    // first row, whichever row was selected before.
    m_envData.deleteAllRows();
    clearParameterList();
    m_envData.fillFromParent(m_dictionary, m_dtc);
    fillParamsFromFirstRow();
}

void CEcuViewDtcDialog::onObjectChanged(ODBObject* object) {
    // Reacts to a change of any DTC, not just the one shown, since only the class is compared. A
    // read-only page ignores the notice.
    if (!m_readOnly && object && object->getClassId() == eOmxClass_Dtc) refreshLists();
}

void CEcuViewDtcDialog::onListSelection(ODBObject* object) {
    // The environment data list is filled in setUp before the parameter list has its window, so a
    // selection can arrive too early and has to be ignored.
    if (!object || object->getClassId() != eOmxClass_EnvData || !m_params.GetSafeHwnd()) return;
    clearParameterList();
    // The object passed in only signals that the selection moved; the parameters come from the
    // list's current row. If that row holds no environment data, the parameter list stays empty.
    ODBObjectPtr current = m_envData.getRowObject(m_envData.getCurrentRow());
    if (current && current->getClassId() == eOmxClass_EnvData) m_params.fillFromParent(current);
}

// Works on a read-only page as well, where onObjectChanged does not refresh.
void CEcuViewDtcDialog::OnRefresh() { refreshLists(); }
