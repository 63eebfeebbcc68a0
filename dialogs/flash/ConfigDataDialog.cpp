/*
 * Shows a configuration data element on two tabs, one with its configuration records and one with
 * its valid base variants next to the ECU variant references of the current base variant. The base
 * variant grid drives the reference grid: a selection, an addition or a deletion there ends in
 * refreshEcuVariantRefs, which rebuilds the reference rows from the model. References are not
 * objects listed under the page's element, so adding and deleting them takes a path of its own
 * through the current base variant. The page must be initialised before the grids are used, since
 * each control is first attached to its window there.
 */
#include "dialogs/flash/ConfigDataDialog.h"

#include <algorithm>

#include "appconfig/settings.h"
#include "editors/text/AttributeFamilies.h"
#include "dialogs/flash/resources/flash_resource.h"
#include "dialogs/layers/ComparamFields.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/reference/RefFamilies.h"
#include "editors/text/NameFamilies.h"
#include "hub/DbManager.h"
#include "panels/PanelListColumns.h"
#include "panels/PanelSelectors.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/element_panel_resource.h"
#include "panels/resources/panel_resource.h"

IMPLEMENT_DYNAMIC(CConfigDataDialog, CElementPage)

BEGIN_MESSAGE_MAP(CConfigDataDialog, CElementPage)
    ON_NOTIFY(TCN_SELCHANGE, IDC_CD_TABS, OnSelchangeTab)
END_MESSAGE_MAP()

CConfigDataDialog::CConfigDataDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_ConfigData, args.manager, args.readOnly, args.doc, u"ConfigData", nullptr) {
    // The three calls come before the dialog is created, which needs the page's own template and
    // those of the panels it hosts.
    linkFlashResources();
    linkPanelResources();
    linkElementPanelResources();
    m_attachFirst = true;
}

UINT CConfigDataDialog::tabId() const { return IDC_CD_TABS; }

// Sets the layout rules, then attaches and fills the controls. Each grid goes through the same
// order: attach to the window, init, add columns, finish the columns, and only then receive rows.
void CConfigDataDialog::initPage() {
    DbManager* manager = getDbManager();
    const OmxConfigDataPtr configData(m_element.get());
    addNamingFrameRules(layout, *this, IDC_FLASH_NAMING_FRAME);
    layout.AddItem(IDC_CD_TABS, IDC_FLASH_NAMING_FRAME, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_CD_TABS, IDC_FLASH_NAMING_FRAME, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_CD_TABS, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_CD_CONFIG_RECORDS, IDC_CD_TABS, AlignKind::TopAtBottom, 0);
    layout.AddItem(IDC_CD_CONFIG_RECORDS, IDC_CD_TABS, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_CD_CONFIG_RECORDS, IDC_CD_TABS, AlignKind::RightAtRight, 0);
    layout.AddItem(IDC_CD_CONFIG_RECORDS, 0, AlignKind::BottomAtBottom, -16);
    // The records grid is the anchor for the second tab, because the tabs show either that grid or
    // the other two. The base variants take over its place with half of its width, and the
    // references fill the rest up to its right edge.
    for (AlignKind kind : {AlignKind::LeftAtLeft, AlignKind::TopAtTop, AlignKind::WidthOf, AlignKind::HeightOf}) layout.AddItem(IDC_CD_VALID_BASE_VARIANTS, IDC_CD_CONFIG_RECORDS, kind, 0);
    layout.AddItem(IDC_CD_VALID_BASE_VARIANTS, IDC_CD_CONFIG_RECORDS, AlignKind::WidthPercent, 50, -8);
    layout.AddItem(IDC_CD_ECU_VARIANT_REFS, IDC_CD_VALID_BASE_VARIANTS, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_CD_ECU_VARIANT_REFS, IDC_CD_VALID_BASE_VARIANTS, AlignKind::LeftAtRight, 8);
    layout.AddItem(IDC_CD_ECU_VARIANT_REFS, IDC_CD_VALID_BASE_VARIANTS, AlignKind::BottomAtBottom, 0);
    layout.AddItem(IDC_CD_ECU_VARIANT_REFS, IDC_CD_CONFIG_RECORDS, AlignKind::RightAtRight, 0);

    m_tabs.SubclassDlgItem(IDC_CD_TABS, this);
    hostPanel(m_nameFrame, IDC_FLASH_NAMING_FRAME,
              new CSnLnDescSubDlg(m_element.get(), m_readOnly, manager, true, false, false), IDD_SNLNDESC_SUBDLG);

    m_validBaseVariants.SubclassDlgItem(IDC_CD_VALID_BASE_VARIANTS, this);
    m_validBaseVariants.init(manager, u"IDX_VALIDBASEVARIANT_CTRL", eOmxClass_ValidBaseVariant);
    addEditorColumn(m_validBaseVariants, u"BaseVariant SnRef", new CBaseVariantRefRefCtrl<OmxValidBaseVariant>);
    m_validBaseVariants.finishColumnSetup();
    m_validBaseVariants.m_allowCopy = m_validBaseVariants.m_allowCut = m_validBaseVariants.m_allowPaste = false;
    m_validBaseVariants.fillFromParent(configData);
    m_validBaseVariants.setReadOnly(!isWritable());

    // This grid has no fillFromParent, because its rows depend on the current base variant and not
    // on the page's element. The refresh must therefore follow the filling of the base variant
    // grid above, and also the attaching here, as it returns at once while the grid has no window.
    m_ecuVariantRefs.SubclassDlgItem(IDC_CD_ECU_VARIANT_REFS, this);
    m_ecuVariantRefs.init(manager, u"IDX_VALIDECUVARIANT_CTRL", eOmxClass_EcuVariant);
    addEditorColumn(m_ecuVariantRefs, u"EcuVariant SnRef", new CShortNameStringEdit<OmxEcuVariant>, kColSupplied, true);
    m_ecuVariantRefs.finishColumnSetup();
    m_ecuVariantRefs.m_allowCopy = m_ecuVariantRefs.m_allowCut = m_ecuVariantRefs.m_allowPaste = false;
    m_ecuVariantRefs.setReadOnly(!isWritable());
    refreshEcuVariantRefs();

    m_configRecords.SubclassDlgItem(IDC_CD_CONFIG_RECORDS, this);
    m_configRecords.init(manager, u"IDX_CONFIGRECORD_CTRL", eOmxClass_ConfigRecord);
    addEditorColumn(m_configRecords, u"ShortName", new CShortNameStringEdit<OmxConfigRecord>);
    addEditorColumn(m_configRecords, u"LongName", new CContentStringEdit<OmxText>);
    addEditorColumn(m_configRecords, u"TI", new CTiStringEdit<OmxText>, kColSupplied, false, isRavelleRuleSet());
    // The 3 matches this column's place counted from 0: ShortName, LongName, TI, Description.
    // Adding a column before it means changing the number too.
    addEditorColumn(m_configRecords, u"Description", new CDescriptionEditDlg(&m_configRecords, 3, m_readOnly, manager));
    m_configRecords.finishColumnSetup();
    m_configRecords.fillFromParent(configData);
    m_configRecords.setReadOnly(!isWritable());

    // The order fixes the indexes that showTabControls tests: 0 for the records, 1 for the two
    // variant grids.
    insertTabs({u"ConfigRecords", u"ValidBaseVariants"});
}

// Gives null when the grid has no current row, when the row has no object or when the object is of
// another class, so callers have to test the result.
OmxValidBaseVariantPtr CConfigDataDialog::currentValidBaseVariant() const {
    const int row = m_validBaseVariants.getCurrentRow();
    ODBObjectPtr current = row >= 0 ? m_validBaseVariants.getRowObject(row) : ODBObjectPtr();
    return OmxValidBaseVariantPtr(current ? current->cast(eOmxClass_ValidBaseVariant) : nullptr);
}

// Any open edit is ended first, because its row is about to be removed. The old rows are cleared
// before the lookup, so the grid stays empty when there is no current base variant.
void CConfigDataDialog::refreshEcuVariantRefs() {
    if (!m_ecuVariantRefs.GetSafeHwnd()) return;
    m_ecuVariantRefs.endEdit(true);
    m_ecuVariantRefs.clearCellSelection();
    m_ecuVariantRefs.clearReferenceRows();
    if (OmxValidBaseVariantPtr valid = currentValidBaseVariant())
        fillReferenceRows(m_ecuVariantRefs, ODBObjectPtr(valid.object()), "EcuVariantRefs");
}

// The object only serves to tell which kind of row was chosen. The references come from the grid's
// current row, and selections of other classes leave them alone.
void CConfigDataDialog::onListSelection(ODBObject* object) {
    if (object && object->getClassId() == eOmxClass_ValidBaseVariant) refreshEcuVariantRefs();
}

void CConfigDataDialog::showTabControls(int index) {
    if (index < 0 || index > 1) return;
    // Edits are closed before their grid can be hidden, so no open editor is left behind on the
    // other tab.
    endEditing();
    m_configRecords.ShowWindow(index == 0 ? SW_SHOW : SW_HIDE);
    m_validBaseVariants.ShowWindow(index == 1 ? SW_SHOW : SW_HIDE);
    m_ecuVariantRefs.ShowWindow(index == 1 ? SW_SHOW : SW_HIDE);
    if (index == 0)
        m_configRecords.SetFocus();
    else
        m_validBaseVariants.SetFocus();
}

std::vector<CEditListControl*> CConfigDataDialog::pageLists() {
    return {&m_validBaseVariants, &m_ecuVariantRefs, &m_configRecords};
}

// Handles the three grids differently. Records and base variants are appended empty to the
// element, while a new reference needs a current base variant and a choice by the user. A
// cancelled choice or an empty reference text adds nothing.
void CConfigDataDialog::newInList(CEditListControl& list) {
    auto* configData = omxCast<OmxConfigData>(m_element.get());
    if (!configData) return;
    if (&list == &m_configRecords) {
        configData->appendConfigRecords();
        return;
    }
    if (&list == &m_validBaseVariants) {
        configData->appendValidBaseVariants();
        // The current row may have changed with the new one, so the references are read again.
        refreshEcuVariantRefs();
        return;
    }
    if (&list != &m_ecuVariantRefs) return;
    OmxValidBaseVariantPtr valid = currentValidBaseVariant();
    if (!valid) return;
    OmxEcuVariantPtr chosen;
    CString refText;
    if (!callSelectEcuVariantSnRef(valid.object(), chosen, refText, getDbManager())) return;
    if (!refText.IsEmpty()) valid->addEcuVariantRefsSnRef(std::u16string_view(refText.GetString(), refText.GetLength()));
    refreshEcuVariantRefs();
}

// Takes over only when the reference grid has the focus and leaves the other grids to the base
// class. The references are removed from the current base variant; the ECU variants they point to
// are not touched.
void CConfigDataDialog::onDeleteCommand() {
    if (!isWritable()) return;
    endEditing();
    if (focusedList() != &m_ecuVariantRefs) return CElementPage::onDeleteCommand();
    OmxValidBaseVariantPtr valid = currentValidBaseVariant();
    if (!valid) return;
    CArray<int> rows;
    m_ecuVariantRefs.getSelectedRows(rows);
    std::vector<int> ordered(rows.GetData(), rows.GetData() + rows.GetSize());
    // Descending order keeps the remaining row numbers valid while rows go. With rows 1, 3 and 4
    // selected, 4 is deleted first and 1 and 3 keep their places; upwards, deleting 1 would turn 3
    // into 2.
    std::sort(ordered.rbegin(), ordered.rend());
    if (!runModelOperation([&] {
            for (int row : ordered) {
                CLineItemData* line = m_ecuVariantRefs.getLineData(row);
                auto* ref = line ? static_cast<ODBReference*>(line->userData) : nullptr;
                void* unused = nullptr;
                // Skips rows without a reference and pointers that the grid does not list among
                // its references.
                if (!ref || !m_ecuVariantRefs.m_references.Lookup(ref, unused)) continue;
                // Searches by identity, not by row number or text, so of two references with equal
                // text the one in the selected row goes. The grid row is deleted only if the model
                // removed the reference, and the loop stops there because the removal shifts the
                // later indexes.
                for (uint32_t i = 0; i < valid->getEcuVariantRefsCount(); ++i)
                    if (valid->getEcuVariantRefs(i).get() == ref) {
                        if (valid->removeEcuVariantRefs(i)) m_ecuVariantRefs.deleteRow(row, false);
                        break;
                    }
            }
        }))
        return;
    // Reached only if the operation succeeded, and once for the whole selection, so all its rows
    // form one step.
    commitStep();
}

// Has no branch for references, since onDeleteCommand removes those itself. The class is checked
// along with the list, so an object of another kind is ignored.
void CConfigDataDialog::removeRowObject(CEditListControl& list, ODBObject* object) {
    auto* configData = omxCast<OmxConfigData>(m_element.get());
    if (!configData || !object) return;
    if (&list == &m_configRecords && object->isA(eOmxClass_ConfigRecord)) configData->removeConfigRecords(object);
    if (&list == &m_validBaseVariants && object->isA(eOmxClass_ValidBaseVariant)) configData->removeValidBaseVariants(object);
}

void CConfigDataDialog::afterDelete(CEditListControl& list) {
    // The references shown were those of a valid base variant that may be gone.
    if (&list == &m_validBaseVariants) refreshEcuVariantRefs();
}
