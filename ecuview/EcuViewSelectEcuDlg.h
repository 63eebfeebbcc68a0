// "Please select an ECU": the base variants of a database to choose the ECU-View's ECU from,
// a new one made in the variant wizard, and whether the question comes again.
#pragma once

#include <vector>

#include "hub/DbView.h"
#include "lists/EditListControl.h"
#include "platform/mfc/afxwin.h"
#include "platform/orvadb/omx.h"
#include "platform/pavlet/dlgalign.h"

class CEcuViewSelectEcuControl : public CEditListControl {
public:
    ~CEcuViewSelectEcuControl() override;
    void fill(const std::vector<OmxBaseVariantPtr>& baseVariants);
    // Both columns show the row's base variant.
    ODBObjectPtr getCellObject(ODBObject* rowObject, int columnId) override { return ODBObjectPtr(rowObject); }

private:
    std::vector<OmxBaseVariantPtr> m_baseVariants;
};

class CEcuViewSelectEcuDlg : public CDialog, public DbView {
public:
    static constexpr int kMinWidth = 750, kMinHeight = 400;
    static constexpr const char16_t* kHelpTopic = u"Kelmot.chm::/Html/56D6D72984716141BED834EE1213D1A1.html";

    CEcuViewSelectEcuDlg(DbManager* manager, OmxKelmotDbPtr root, std::vector<OmxBaseVariantPtr>& baseVariants,
                         CWnd* parent = nullptr);
    ~CEcuViewSelectEcuDlg() override;

    BOOL OnInitDialog() override;
    void onListSelection(ODBObject* object) override;

    int dontShowAgain = 0;
    OmxBaseVariantPtr chosenBaseVariant;
    CEcuViewSelectEcuControl& list() { return m_list; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnNew();
    afx_msg void OnListDoubleClick(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()

private:
    void fitColumnsToNames();
    DbManager* m_dbManager;
    OmxKelmotDbPtr m_root;
    std::vector<OmxBaseVariantPtr>& m_baseVariants;
    CDlgAlign m_align;
    CEcuViewSelectEcuControl m_list;
    bool m_aligned = false;
};
