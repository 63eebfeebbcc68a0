// The page of a DIAG-SERVICE: addressing, transmission mode, flags, the positive-response
// suppression, the DIAG-COMM properties, the communication messages and the references to
// simple and complex comparams with the value of the selected complex one.
#pragma once

#include "editors/DbCheckBox.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/reference/RefFamilies.h"
#include "lists/GridInstances.h"
#include "panels/ElementPage.h"
#include "panels/PanelGrids.h"

class CDiagCommPropsDialog;
class CBaseValuePanel;

// The cells of the simple and the complex comparam-reference lists.
ODBObjectPtr comparamRefCell(ODBObject* row, int column, bool create);
ODBObjectPtr complexComparamRefCell(ODBObject* row, int column, bool create);

class CDiagServiceDialog : public CElementPage {
    DECLARE_DYNAMIC(CDiagServiceDialog)
public:
    explicit CDiagServiceDialog(const PropertyPageArgs& args);
    ~CDiagServiceDialog() override;

    bool selectSubElementByPath(LPCTSTR path) override;
    void onListSelection(ODBObject* object) override;
    void onObjectDeleted(ODBObject* object) override;
    void onReload() override;

    CDiagCommPropsDialog* diagCommPanel() const;
    CBaseValuePanel* valuePanel() const;
    OmxDiagService* service() const { return omxCast<OmxDiagService>(m_element.get()); }

    CPartCellsGrid<DiagServiceComplexCommParamRefList, complexComparamRefCell> m_complexList;
    CPartCellsGrid<DiagServiceCommParamRefList, comparamRefCell> m_simpleList;
    CSubDlgFrame m_nameFrame, m_diagCommFrame, m_messagesFrame, m_valueFrame;
    COmxAddressingAddressingCombo<OmxDiagService> m_addressing;
    COmxTransModeTransmissionModeCombo<OmxDiagService> m_transmissionMode;
    CIsCyclicCheckBoxV<OmxDiagService> m_cyclic;
    CIsMultipleCheckBoxV<OmxDiagService> m_multiple;
    CBitMaskSuppressableEdit<OmxPosResponseSuppressable> m_bitMask;
    CParamSuppressableRefRefCtrl<OmxPosResponseSuppressable> m_paramRef;

protected:
    void initPage() override;
    std::vector<CEditListControl*> pageLists() override { return {&m_simpleList, &m_complexList}; }
    void newInList(CEditListControl& list) override;
    void removeRowObject(CEditListControl& list, ODBObject* object) override;
    void showTabControls(int index) override;
    UINT tabId() const override;
    CSubDlgFrame* rowPanelFrame() override { return &m_valueFrame; }
    CEditListControl* rowPanelList() override { return &m_complexList; }
    bool isPanelRow(ODBObject* object) override;
    CSubDialog* makeRowPanel(ODBObject* object) override;
    UINT rowPanelTemplate() const override;
    DECLARE_MESSAGE_MAP()

private:
    // The value panel of a complex reference (its complex value's entries).
    void showValuePanel(ODBObject* reference);
};
