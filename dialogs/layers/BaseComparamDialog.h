// The "CommunicationParameters Structure" panel of a complex comparam page: the structure tree,
// the spin control that moves the selected element and the property panel of the selection.
#pragma once

#include "dialogs/layers/BaseComparamTree.h"
#include "editors/DialogBases.h"
#include "platform/mfc/afxcoll.h"

class CCplxComparamSubDialog;
class CComparameterDialog;

class CBaseComparamDialog : public CSubDialog {
    DECLARE_DYNAMIC(CBaseComparamDialog)
public:
    // children: the complex comparam's children in order, read only while the panel is created.
    CBaseComparamDialog(CArray<OmxBaseComparamPtr, OmxBaseComparamPtr>* children, ODBObjectPtr complexComparam,
                        DbManager* manager, bool readOnly);
    ~CBaseComparamDialog() override;

    BOOL OnInitDialog() override;
    void enableControls(int) override {}

    void fillTree();
    // Replaces the right-hand panel by the one of the selected item.
    void showPanelForSelection();
    // The children of the edited element, as the panel was first filled with them.
    void fillFromChildren(const CArray<OmxBaseComparamPtr, OmxBaseComparamPtr>& children);

    CCplxComparamSubDialog* complexPanel() const { return m_complexPanel; }
    // The element of the shown panel, null when none.
    ODBObject* complexPanelObject() const;
    ODBObject* comparamPanelObject() const;
    CComparameterDialog* comparamPanel() const { return m_comparamPanel; }
    bool isReadOnly() const { return m_readOnlyFlag; }

    CBaseComparamTree m_tree;
    CSpinButtonCtrl m_spin;
    CSubDlgFrame m_complexFrame;
    CSubDlgFrame m_comparamFrame;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void onSpinDelta(NMHDR* header, LRESULT* result);
    afx_msg void onTreeSelChanged(NMHDR* header, LRESULT* result);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    void destroyPanels();

    bool m_readOnlyFlag = false;
    DbManager* m_panelManager = nullptr;
    CCplxComparamSubDialog* m_complexPanel = nullptr;
    CComparameterDialog* m_comparamPanel = nullptr;
    ODBObjectPtr m_element;
    CArray<OmxBaseComparamPtr, OmxBaseComparamPtr>* m_children = nullptr;
};
