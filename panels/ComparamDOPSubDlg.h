// The DATA-OBJECT-PROP of a communication parameter and what it allows: its reference field and
// a read-only list of the default value, the value range or the length range.
#pragma once

#include "editors/DialogBases.h"
#include "editors/reference/RefFamilies.h"
#include "editors/reference/SpecialRefs.h"
#include "platform/mfc/afxcmn.h"

class CComparamDOPSubDlg : public CSubDialog {
public:
    // The comparam mode: the comparam's DOP reference is edited here.
    CComparamDOPSubDlg(OmxComparamPtr comparam, DbManager* manager, bool readOnly, bool showDefaultValue);
    // The comparam-reference mode: the DOP of the referenced comparam.
    CComparamDOPSubDlg(OmxComparamRefPtr reference, DbManager* manager, bool readOnly, bool showDefaultValue);
    ~CComparamDOPSubDlg() override;

    BOOL OnInitDialog() override;
    void enableControls(int) override {}

    // Rebuilds the info rows from the comparam's DOP.
    void buildDopLimitInfoText();
    void onObjectChanged(ODBObject* object) override;

    bool isReferenceMode() const { return static_cast<bool>(m_reference); }

    CListCtrl m_info;
    CDataObjectPropRefRefCtrl<OmxComparam> m_dopRef;
    CComparamRefDataObjectPropRefRefCombo m_referenceDop;

private:
    static constexpr int kColumnWidth = 150;
    OmxComparamPtr shownComparam() const;
    void addLimitRows();
    void addRow(const char16_t* item, const CString& value);

    OmxComparamPtr m_comparam;
    OmxComparamRefPtr m_reference;
    bool m_showDefaultValue;
    DbManager* m_dbManager;
};
