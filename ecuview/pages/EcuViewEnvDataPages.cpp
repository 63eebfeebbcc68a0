/*
 * Four task pages for editing environment data: a diagnostic layer's descriptions, one description
 * with the data it refers to, the layer's environment data objects, and one such object with its
 * parameters and DTC values. On each page setUp binds the fields and fills the lists. The commands
 * do nothing when the page is read-only, end open cell edits and act only on a list that has the
 * focus. The two layer pages create and delete elements in the layer's data dictionary, and the
 * details page works on its own object's children. The description page adds and removes
 * references only, so the data it lists stay in the database.
 */
#include "ecuview/pages/EcuViewEnvDataPages.h"

#include "ecuview/pages/EcuViewPageCommands.h"
#include "ecuview/resources/page_resource.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/choice/TypeCombos.h"
#include "editors/reference/RefFamilies.h"
#include "hub/DbManager.h"
#include "lists/PduPositionCtl.h"
#include "panels/PanelFunctions.h"
#include "platform/orvadb/omx.h"
#include "platform/pellacor/wizard.h"
#include "refselect/select/EnvDataSelections.h"

using namespace kelmot::ecupages;

IMPLEMENT_DYNAMIC(CEcuViewSetOfEnvdatadescsDlg, CEcuViewTaskPage)
IMPLEMENT_DYNAMIC(CEcuViewEnvDataDescDlg, CEcuViewTaskPage)
IMPLEMENT_DYNAMIC(CEcuViewEnvdataObjectsDlg, CEcuViewTaskPage)
IMPLEMENT_DYNAMIC(CEcuViewEnvDataDlg, CEcuViewTaskPage)

namespace envdatapages {
constexpr const char16_t* kDescriptionWizard = u"Envvironment data description Wizard";
constexpr const char16_t* kEnvDataWizard = u"Envvironment data Wizard";

// Returns a factory, not a dialog: the wizard is built only when the page helper calls the
// function with an element and a bitmap. The title and manager are captured as plain pointers, so
// both must outlive the returned function; the titles used here are constants.
template <class Wizard>
ecupage::MakeWizard wizardOn(const char16_t* title, DbManager* manager) {
    return [title, manager](ODBObject* element, HBITMAP bitmap) -> std::unique_ptr<CDialog> {
        // Asked for when the wizard opens, so the wizard gets the layer that is current then,
        // which need not be the layer a page was built with.
        OmxDiagLayerPtr layer = manager->getCurrentDiagLayer();
        // The cast is not checked at run time. Each caller must pair the Wizard type with elements
        // of its own class, as the commands below do: CWizardEnvDataDesc with
        // eOmxClass_EnvDataDesc, CWizardEnvData with eOmxClass_EnvData.
        return std::make_unique<Wizard>(title, layer.get(), reinterpret_cast<OmxDopBase*>(element), nullptr, 0, bitmap,
                                        nullptr, bitmap);
    };
}

// The same deferred construction as wizardOn, kept apart because a parameter is cast to OmxParam
// and not to OmxDopBase. New and Edit on the details page both use it.
ecupage::MakeWizard parameterWizard(DbManager* manager) {
    return [manager](ODBObject* param, HBITMAP bitmap) -> std::unique_ptr<CDialog> {
        OmxDiagLayerPtr layer = manager->getCurrentDiagLayer();
        return std::make_unique<CWizardParameter>(u"Parameter Wizard", layer.get(), reinterpret_cast<OmxParam*>(param),
                                                  nullptr, 0, bitmap, nullptr, bitmap);
    };
}

// The create flag decides whether the lookup may change the database: New passes true and so gives
// a layer its first dictionary, Delete passes false and leaves a layer without one as it is. A
// null layer gives a null result either way, so callers test what they get.
OmxDiagDataDictionarySpecPtr dictionaryOf(const OmxDiagLayerPtr& layer, bool create) {
    if (!layer) return OmxDiagDataDictionarySpecPtr();
    return create ? layer->getOrCreateDiagDataDictionarySpec() : layer->getDiagDataDictionarySpec();
}
}  // namespace envdatapages

using namespace envdatapages;

// ---- "Environment Data Descriptions"

CEcuViewSetOfEnvdatadescsDlg::CEcuViewSetOfEnvdatadescsDlg(OmxDiagLayerPtr layer, DbManager* manager, bool readOnly, CWnd*)
    : CEcuViewTaskPage(IDD_ECUVIEW_ENVDATASETS, manager, readOnly, u"Environment Data Descriptions",
                       u"Kelmot.chm::/Html/9D044F178A4E294D86A5B2EFAA52EB69.html"),
      m_layer(layer) {
    linkEcuViewPageResources();
}

// The view is destroyed in this body because the list member still exists here; by the time the
// base destructor runs, the members of this class are gone. The other pages follow the same order.
CEcuViewSetOfEnvdatadescsDlg::~CEcuViewSetOfEnvdatadescsDlg() { destroyView(); }

void CEcuViewSetOfEnvdatadescsDlg::layoutRules() {
    groupToCorner(IDC_EV_ENVSETS_GROUP, 0, 0);
    listInGroup(IDC_EV_ENVSETS_GROUP, IDC_EV_ENVSETS_LIST);
}

void CEcuViewSetOfEnvdatadescsDlg::setUp() {
    initList(m_descriptions, IDC_EV_ENVSETS_LIST, u"IDX_ECUVIEW_ENVDATASET_CTRL", eOmxClass_EnvDataDesc);
    addColumns(m_descriptions, {{0, u"Environment Data Sets", new CSnLnStringEdit<OmxEnvDataDesc>}});
    // Set on the lists whose rows onEditCommand can open in a wizard. The reference list of the
    // description page and the DTC value list leave the flag alone.
    m_descriptions.m_changeDisabled = false;
    // The parent given is the layer itself, while New and Delete work on the dictionary below it.
    m_descriptions.fillFromParent(m_layer);
    m_descriptions.setReadOnly(m_readOnly);
}

void CEcuViewSetOfEnvdatadescsDlg::onEditCommand() {
    if (m_readOnly) return;
    ecupage::endEdits({&m_descriptions});
    if (ecupage::focusedList({&m_descriptions}))
        ecupage::editSelectedRow(m_pageManager, m_descriptions, eOmxClass_EnvDataDesc, wizardOn<CWizardEnvDataDesc>(kDescriptionWizard, m_pageManager));
}

void CEcuViewSetOfEnvdatadescsDlg::onNewCommand() {
    if (m_readOnly || !m_layer) return;
    ecupage::endEdits({&m_descriptions});
    // Tested before anything is created, so New without the focus in the list leaves no half-made
    // description behind.
    if (!ecupage::focusedList({&m_descriptions})) return;
    ecupage::CreateSteps steps;
    // The dictionary is fetched inside the step, so a layer without one gets it only when the
    // creation really runs. A null result tells the helper that nothing was made.
    steps.create = [this]() -> ODBObjectPtr {
        OmxDiagDataDictionarySpecPtr dictionary = dictionaryOf(m_layer, true);
        return dictionary ? ODBObjectPtr(dictionary->appendEnvDataDescs()) : ODBObjectPtr();
    };
    steps.wizard = wizardOn<CWizardEnvDataDesc>(kDescriptionWizard, m_pageManager);
    ecupage::createWithWizard(m_pageManager, steps);
}

void CEcuViewSetOfEnvdatadescsDlg::onDeleteCommand() {
    if (m_readOnly || !m_layer) return;
    ecupage::endEdits({&m_descriptions});
    // Deleting must not bring a dictionary into being: without one there is nothing to remove, and
    // the command ends on the next line.
    OmxDiagDataDictionarySpecPtr dictionary = dictionaryOf(m_layer, false);
    if (!dictionary || !ecupage::focusedList({&m_descriptions})) return;
    // The lambda borrows the local dictionary pointer by reference, so it is valid only while this
    // function runs.
    ecupage::deleteSelectedOwnRows(m_descriptions, 61, [&](ODBObject* d) { dictionary->removeEnvDataDescs(d); });
}

// ---- "Environment Data Description"

CEcuViewEnvDataDescDlg::CEcuViewEnvDataDescDlg(OmxEnvDataDescPtr description, DbManager* manager, bool readOnly, CWnd*)
    : CEcuViewTaskPage(IDD_ECUVIEW_ENVDATADESC, manager, readOnly, u"Environment Data Description",
                       u"Kelmot.chm::/Html/9AAE786C2BF02648B6324A89DCA2D78D.html"),
      m_description(description) {
    linkEcuViewPageResources();
}

CEcuViewEnvDataDescDlg::~CEcuViewEnvDataDescDlg() { destroyView(); }

// The last argument of labelRow is the label above the row, 0 for the topmost: the long name comes
// first, the short name under it, and the group starts below the short name.
void CEcuViewEnvDataDescDlg::layoutRules() {
    labelRow(IDC_EV_LONGNAME_LABEL, IDC_EV_LONGNAME, 0);
    labelRow(IDC_EV_SHORTNAME_LABEL, IDC_EV_SHORTNAME, IDC_EV_LONGNAME_LABEL);
    groupToCorner(IDC_EV_ENVREFS_GROUP, IDC_EV_SHORTNAME_LABEL, 0);
    listInGroup(IDC_EV_ENVREFS_GROUP, IDC_EV_ENVREFS_LIST);
}

void CEcuViewEnvDataDescDlg::setUp() {
    m_longName.SubclassDlgItem(IDC_EV_LONGNAME, this);
    // A missing long name is not created just by showing the page: the field is given null and a
    // callback that makes the text element when one is needed.
    bindText(m_longName, m_description.object(), m_description ? m_description->getLongName().object() : nullptr,
             [this] { return ODBObjectPtr(m_description->getOrCreateLongName()); });
    m_shortName.SubclassDlgItem(IDC_EV_SHORTNAME, this);
    // The short name is bound to the description itself, seen as a named object, whereas the long
    // name above is a separate child element.
    m_shortName.bindTyped(omxCast<OmxNamedObject>(m_description.object()), nullptr, m_readOnly);
    initList(m_envData, IDC_EV_ENVREFS_LIST, u"IDX_ECUVIEW_ENVDATAREF_CTRL", eOmxClass_EnvData);
    // The description editor is told its list and its column, so the 3 among its arguments has to
    // change along with the column number if the columns are reordered.
    addColumns(m_envData, {{0, u"LongName", new CContentStringEdit<OmxText>, true, true},
                           {1, u"Byte size", new CByteSizeUnsignedEditV<OmxEnvData>, true, true},
                           {2, u"ShortName", new CShortNameStringEdit<OmxEnvData>, true, true},
                           {3, u"Description", new CDescriptionEditDlg(&m_envData, 3, m_readOnly, m_pageManager), true, true}});
    m_envData.m_allowPaste = false;
    m_envData.fillFromParent(m_description);
    m_envData.setReadOnly(m_readOnly);
}

// Nothing is created here and no wizard runs: the user picks existing environment data and the
// description gains a reference to it.
void CEcuViewEnvDataDescDlg::onNewCommand() {
    if (m_readOnly || !m_description) return;
    ecupage::endEdits({&m_envData});
    if (!ecupage::focusedList({&m_envData})) return;
    OmxEnvDataPtr chosen;
    CString text;
    // Both the answer and the object are tested, so a cancelled selection, or one that ends
    // without an object, changes nothing.
    if (!selectEnvData(ODBObjectPtr(m_description), chosen, text, m_pageManager) || !chosen) return;
    m_description->addEnvDataRefs(chosen.object());
    // The chosen data existed before, so the page itself puts the row in, marked as the
    // description's own.
    m_envData.setRowForObject(chosen.object(), kEcuRowOwn);
}

void CEcuViewEnvDataDescDlg::onDeleteCommand() {
    if (m_readOnly || !m_description) return;
    ecupage::endEdits({&m_envData});
    if (!ecupage::focusedList({&m_envData})) return;
    // Only the references go; the environment data stay. The rows follow the removals.
    ecupage::deleteSelectedOwnRows(m_envData, 85, [this](ODBObject* data) {
        // References are removed by position, so the row's object is first searched for among the
        // targets. With targets A, B, C and the row of B selected, r = 1 matches,
        // removeEnvDataRefs(1) is called, and A and C remain.
        for (uint32_t r = 0; r < m_description->getEnvDataRefsCount(); ++r)
            if (m_description->getEnvDataRefsTarget(r).get() == data) {
                m_description->removeEnvDataRefs(r);
                // Ends the search after one removal, since the positions behind r may have
                // shifted.
                break;
            }
        // The data object itself is not deleted, so the page tells the list to drop the row. The
        // qualified name calls the CEditListControl version directly, bypassing any override in
        // the list's own class.
        m_envData.CEditListControl::onObjectDeleted(data);
    });
}

// ---- "Environment Data Object"

CEcuViewEnvdataObjectsDlg::CEcuViewEnvdataObjectsDlg(OmxDiagLayerPtr layer, DbManager* manager, bool readOnly, CWnd*)
    : CEcuViewTaskPage(IDD_ECUVIEW_ENVDATASETS, manager, readOnly, u"Environment Data Object",
                       u"Kelmot.chm::/Html/579D4713F813F6449431BAFCBD2B450C.html"),
      m_layer(layer) {
    linkEcuViewPageResources();
}

CEcuViewEnvdataObjectsDlg::~CEcuViewEnvdataObjectsDlg() { destroyView(); }

// The control ids are those of the descriptions page, because both pages are built on the template
// IDD_ECUVIEW_ENVDATASETS; a change to that template affects both.
void CEcuViewEnvdataObjectsDlg::layoutRules() {
    groupToCorner(IDC_EV_ENVSETS_GROUP, 0, 0);
    listInGroup(IDC_EV_ENVSETS_GROUP, IDC_EV_ENVSETS_LIST);
}

void CEcuViewEnvdataObjectsDlg::setUp() {
    initList(m_envData, IDC_EV_ENVSETS_LIST, u"IDX_ECUVIEW_ENVDATAOBJECTS_CTRL", eOmxClass_EnvData);
    addColumns(m_envData, {{0, u"Environment Data", new CSnLnStringEdit<OmxEnvData>}});
    m_envData.m_changeDisabled = false;
    m_envData.fillFromParent(m_layer);
    m_envData.setReadOnly(m_readOnly);
}

void CEcuViewEnvdataObjectsDlg::onEditCommand() {
    if (m_readOnly) return;
    ecupage::endEdits({&m_envData});
    if (ecupage::focusedList({&m_envData}))
        ecupage::editSelectedRow(m_pageManager, m_envData, eOmxClass_EnvData, wizardOn<CWizardEnvData>(kEnvDataWizard, m_pageManager));
}

void CEcuViewEnvdataObjectsDlg::onNewCommand() {
    if (m_readOnly || !m_layer) return;
    ecupage::endEdits({&m_envData});
    if (!ecupage::focusedList({&m_envData})) return;
    ecupage::CreateSteps steps;
    steps.create = [this]() -> ODBObjectPtr {
        OmxDiagDataDictionarySpecPtr dictionary = dictionaryOf(m_layer, true);
        return dictionary ? ODBObjectPtr(dictionary->appendEnvDatas()) : ODBObjectPtr();
    };
    steps.wizard = wizardOn<CWizardEnvData>(kEnvDataWizard, m_pageManager);
    // Requested only here; the creation of descriptions and of parameters leaves this step setting
    // at its default.
    steps.secondCommit = true;
    ecupage::createWithWizard(m_pageManager, steps);
}

void CEcuViewEnvdataObjectsDlg::onDeleteCommand() {
    if (m_readOnly || !m_layer) return;
    ecupage::endEdits({&m_envData});
    OmxDiagDataDictionarySpecPtr dictionary = dictionaryOf(m_layer, false);
    if (!dictionary || !ecupage::focusedList({&m_envData})) return;
    // Removes the environment data object itself from the dictionary, unlike Delete on the
    // description page, which takes away only a reference.
    ecupage::deleteSelectedOwnRows(m_envData, 85, [&](ODBObject* d) { dictionary->removeEnvDatas(d); });
}

// ---- "Environment Data Details"

CEcuViewEnvDataDlg::CEcuViewEnvDataDlg(OmxEnvDataPtr envData, DbManager* manager, bool readOnly, CWnd*)
    : CEcuViewTaskPage(IDD_ECUVIEW_ENVDATA, manager, readOnly, u"Environment Data Details",
                       u"Kelmot.chm::/Html/EEF2DF1EA072074E83532C35332432E9.html"),
      m_envData(envData) {
    linkEcuViewPageResources();
}

CEcuViewEnvDataDlg::~CEcuViewEnvDataDlg() { destroyView(); }

// The two groups get only their inner lists here; their own position and size come from
// placeStackedGroups.
void CEcuViewEnvDataDlg::layoutRules() {
    labelRow(IDC_EV_LONGNAME_LABEL, IDC_EV_LONGNAME, 0);
    labelRow(IDC_EV_SHORTNAME_LABEL, IDC_EV_SHORTNAME, IDC_EV_LONGNAME_LABEL);
    labelRow(IDC_EV_BYTESIZE_LABEL, IDC_EV_BYTESIZE, IDC_EV_SHORTNAME_LABEL);
    listInGroup(IDC_EV_PARAMS_GROUP, IDC_EV_PARAMS_LIST);
    listInGroup(IDC_EV_DTCVALUES_GROUP, IDC_EV_DTCVALUES_LIST);
}

// Parameters and DTC values share the area left below the byte size row, so that row must stay the
// lowest of the label rows.
void CEcuViewEnvDataDlg::placeStackedGroups() {
    stackedGroups(IDC_EV_PARAMS_GROUP, IDC_EV_DTCVALUES_GROUP, areaBelow(IDC_EV_BYTESIZE_LABEL, 0));
}

void CEcuViewEnvDataDlg::setUp() {
    m_longName.SubclassDlgItem(IDC_EV_LONGNAME, this);
    bindText(m_longName, m_envData.object(), m_envData ? m_envData->getLongName().object() : nullptr,
             [this] { return ODBObjectPtr(m_envData->getOrCreateLongName()); });
    m_shortName.SubclassDlgItem(IDC_EV_SHORTNAME, this);
    m_shortName.bindTyped(omxCast<OmxNamedObject>(m_envData.object()), nullptr, m_readOnly);
    m_byteSize.SubclassDlgItem(IDC_EV_BYTESIZE, this);
    m_byteSize.SetPresentationHandling(true, 1);
    m_byteSize.bindTyped(m_envData.get(), nullptr, m_readOnly);

    initList(m_params, IDC_EV_PARAMS_LIST, u"IDX_ECUVIEW_PARAM_CTRL", eOmxClass_Param);
    addColumns(m_params, {{0, u"Name", newEnvDataParamNameEdit()},
                          {1, u"Byte position", new CBytePositionUnsignedEditV<OmxParam>, false, false, false, false, kColSupplied, 1},
                          {2, u"Bit position", new CBitPositionUnsignedEditV<OmxParam>, false, false, false, false, kColSupplied, 1},
                          {3, u"Parameter Type", new COmxParamTypeCombo, true, true},
                          {4, u"Data Type", new CDopRefRefCtrl<OmxParam>},
                          {5, u"Text ID", new CTiStringEdit<OmxText>},
                          {6, u"Semantic", new CSemanticStringEditCombo<OmxParam>, false, false, false, false, kColDropDown},
                          {7, u"PDU position", new CPduPositionCtl, true, true}});
    m_params.m_changeDisabled = false;
    // Parameters and DTC values are both filled from the same environment data object; which
    // children a list takes depends on the class given to its initList.
    m_params.fillFromParent(m_envData);
    m_params.setReadOnly(m_readOnly);

    // ALL-VALUE: the data applies to every DTC, whatever values the list holds.
    if (m_envData && m_envData->hasAllValue()) SetDlgItemText(IDC_EV_DTCVALUES_GROUP, u"DTC Value-Ref: all DTCs (ALL-VALUE)");
    initList(m_dtcValues, IDC_EV_DTCVALUES_LIST, u"IDX_ECUVIEW_ENVDATAREFDTCVALUE_CTRL", eOmxClass_DtcValue);
    addColumns(m_dtcValues, {{0, u"DtcValue Content", new CContentUnsignedEdit<OmxDtcValue>, false, false, false, false,
                              kColSupplied, 0}});
    m_dtcValues.m_allowCopy = false;
    m_dtcValues.m_allowPaste = false;
    m_dtcValues.fillFromParent(m_envData);
    m_dtcValues.setReadOnly(m_readOnly);
}

void CEcuViewEnvDataDlg::onEditCommand() {
    if (m_readOnly) return;
    ecupage::endEdits({&m_params});
    // Both lists are offered, but only the parameter list leads on: with the focus in the DTC
    // values the result is &m_dtcValues and no wizard opens.
    if (ecupage::focusedList({&m_params, &m_dtcValues}) == &m_params)
        ecupage::editSelectedRow(m_pageManager, m_params, eOmxClass_Param, parameterWizard(m_pageManager));
}

void CEcuViewEnvDataDlg::onNewCommand() {
    if (m_readOnly || !m_envData) return;
    ecupage::endEdits({&m_params, &m_dtcValues});
    CEditListControl* list = ecupage::focusedList({&m_params, &m_dtcValues});
    if (list == &m_dtcValues) {
        // No dialog: the list takes the value from the insertion it hears.
        m_envData->appendDtcValues();
        return;
    }
    // Only the parameter list or null can arrive here. Null means that neither list has the focus,
    // and nothing is created.
    if (list != &m_params) return;
    ecupage::CreateSteps steps;
    // Of a kind, as ODX requires of every parameter: the first the list offers, whole with what it
    // gets (a VALUE would wait for its DOP).
    steps.create = [this]() -> ODBObjectPtr { return m_envData->appendParams(newRowKindClass(m_params)); };
    steps.wizard = parameterWizard(m_pageManager);
    // Not announced: the page's own list takes the new parameter as its last row.
    steps.announce = [this](ODBObject* param) { m_params.setRowForObject(param, kEcuRowOwn, nullptr, true); };
    ecupage::createWithWizard(m_pageManager, steps);
}

// The focused list decides which kind of child is removed from the environment data; with the
// focus in neither list both branches are passed over.
void CEcuViewEnvDataDlg::onDeleteCommand() {
    if (m_readOnly || !m_envData) return;
    ecupage::endEdits({&m_params, &m_dtcValues});
    CEditListControl* list = ecupage::focusedList({&m_params, &m_dtcValues});
    if (list == &m_params)
        ecupage::deleteSelectedOwnRows(m_params, 16, [this](ODBObject* p) { m_envData->removeParams(p); });
    else if (list == &m_dtcValues)
        ecupage::deleteSelectedOwnRows(m_dtcValues, 114, [this](ODBObject* v) { m_envData->removeDtcValues(v); });
}
