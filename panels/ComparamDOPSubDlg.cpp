/*
 * Fills a two-column list with the default value and the value or length limits of the DOP that a
 * communication parameter points to, beside the field that holds that reference. The constructors
 * set either m_comparam or m_reference, and that choice decides which control takes over
 * IDC_DOP_REF and where shownComparam() finds the comparam. OnInitDialog() has to attach the
 * controls and insert the columns before the first buildDopLimitInfoText(); later calls come from
 * onObjectChanged() and replace all rows.
 */
#include "panels/ComparamDOPSubDlg.h"

#include <algorithm>

#include "panels/resources/element_panel_resource.h"

CComparamDOPSubDlg::CComparamDOPSubDlg(OmxComparamPtr comparam, DbManager* manager, bool readOnly, bool showDefaultValue)
    : m_comparam(std::move(comparam)), m_showDefaultValue(showDefaultValue), m_dbManager(manager) {
    linkElementPanelResources();
    // The parameter hides the inherited member of the same name, so this-> is what makes the
    // assignment reach the member.
    this->readOnly = readOnly;
}

CComparamDOPSubDlg::CComparamDOPSubDlg(OmxComparamRefPtr reference, DbManager* manager, bool readOnly,
                                       bool showDefaultValue)
    : m_reference(std::move(reference)), m_showDefaultValue(showDefaultValue), m_dbManager(manager) {
    linkElementPanelResources();
    this->readOnly = readOnly;
}

CComparamDOPSubDlg::~CComparamDOPSubDlg() = default;

BOOL CComparamDOPSubDlg::OnInitDialog() {
    CSubDialog::OnInitDialog();
    // both groups span the width; the info group reaches down to the bottom edge
    layout.AddItem(IDC_DOP_REF_GROUP, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_DOP_REF, IDC_DOP_REF_GROUP, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_DOP_INFO_GROUP, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_DOP_INFO_GROUP, 0, AlignKind::StretchKeepBottom, 0);
    layout.AddItem(IDC_DOP_INFO, IDC_DOP_INFO_GROUP, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_DOP_INFO, IDC_DOP_INFO_GROUP, AlignKind::StretchKeepBottom, 0);
    m_info.SubclassDlgItem(IDC_DOP_INFO, this);
    // Both modes use the same dialog item, and a window can be subclassed by one CWnd at a time,
    // so exactly one of the two controls is attached.
    if (!isReferenceMode()) {
        m_dopRef.SubclassDlgItem(IDC_DOP_REF, this);
        m_dopRef.bindTyped(m_comparam.get(), nullptr, readOnly);
        if (readOnly) m_dopRef.EnableWindow(FALSE);
    } else {
        m_referenceDop.SubclassDlgItem(IDC_DOP_REF, this);
        m_referenceDop.bindTyped(m_reference.get(), nullptr, readOnly);
    }
    m_info.InsertColumn(0, u"Item", LVCFMT_LEFT, kColumnWidth);
    m_info.InsertColumn(1, u"Value", LVCFMT_RIGHT, kColumnWidth);
    buildDopLimitInfoText();
    layout.AlignItems(this);
    return TRUE;
}

// In reference mode the comparam is looked up through the reference on each call. The result is
// null when the reference has no target, and addLimitRows() treats that like a missing DOP.
OmxComparamPtr CComparamDOPSubDlg::shownComparam() const {
    if (m_comparam) return m_comparam;
    return m_reference ? OmxComparamPtr(m_reference->getTargetTarget()) : OmxComparamPtr();
}

void CComparamDOPSubDlg::addRow(const char16_t* item, const CString& value) {
    const int row = m_info.InsertItem(m_info.GetItemCount(), item);
    m_info.SetItemText(row, 1, value);
}

void CComparamDOPSubDlg::buildDopLimitInfoText() {
    // Without a list window there is nothing to fill, so a call before OnInitDialog() has attached
    // the list does nothing.
    if (!m_info.GetSafeHwnd()) return;
    m_info.DeleteAllItems();
    addLimitRows();
    // A text wider than its column widens it: no limit or missing-limit text is cut.
    for (int column = 0; column < 2; ++column) {
        // The width starts at the minimum and only grows: a widest text of 170 pixels gives 182,
        // one of 100 pixels stays at 150.
        int width = kColumnWidth;
        for (int row = 0; row < m_info.GetItemCount(); ++row)
            width = std::max(width, m_info.GetStringWidth(m_info.GetItemText(row, column)) + 12);
        m_info.SetColumnWidth(column, width);
    }
}

void CComparamDOPSubDlg::addLimitRows() {
    OmxComparamPtr comparam = shownComparam();
    OmxDataObjectPropPtr dop = comparam ? OmxDataObjectPropPtr(comparam->getDataObjectPropRefTarget()) : OmxDataObjectPropPtr();
    // Without a DOP the list stays empty and is disabled.
    m_info.EnableWindow(dop ? TRUE : FALSE);
    if (!dop) return;
    if (m_showDefaultValue) addRow(u"DefaultValue: ", CString(comparam->getPhysicalDefaultValue().c_str()));
    OmxPhysicalTypePtr physical = dop->getPhysicalType();
    OmxCompuMethodPtr method = dop->getCompuMethod();
    const int type = physical ? static_cast<int>(physical->getBaseDataType()) : 0;
    // These two base types are limited by length, read from the coded type, and not by a value
    // range. With compu method category 4 there are no length rows either, so at most the default
    // value is listed.
    if (type == 6 || type == 7) {
        if (method && method->getCategory() == 4) return;
        OmxDiagCodedTypePtr coded = dop->getDiagCodedType();
        // Without a coded type both texts stay empty, but their rows still appear.
        CString min, max;
        if (coded) {
            min.Format(u"%d", static_cast<int>(coded->getMinLength()));
            max.Format(u"%d", static_cast<int>(coded->getMaxLength()));
        }
        addRow(u"Min.Length (Byte,Dec): ", min);
        addRow(u"Max.Length (Byte,Dec): ", max);
        return;
    }
    OmxInternalConstrPtr constraint = dop->getInternalConstr();
    // A missing constraint gives the same message in both rows, while a single missing limit is
    // named in its own row only.
    auto limitText = [&](bool upper) -> CString {
        if (!constraint) return u"InternalConstrain at DOP missing!";
        OmxLimitPtr limit = upper ? OmxLimitPtr(constraint->getUpperLimit()) : OmxLimitPtr(constraint->getLowerLimit());
        if (!limit) return upper ? u"UpperLimit at DOP missing!" : u"LowerLimit at DOP missing!";
        return CString(limit->getContent().c_str());
    };
    addRow(u"Min.Value: ", limitText(false));
    addRow(u"Max.Value: ", limitText(true));
}

void CComparamDOPSubDlg::onObjectChanged(ODBObject* object) {
    if (!object) return;
    // The match is by id and on the comparam or the reference itself, whichever this dialog was
    // built with.
    ODBObject* own = m_comparam ? m_comparam.object() : m_reference.object();
    if (own && object->getId() == own->getId()) buildDopLimitInfoText();
}
