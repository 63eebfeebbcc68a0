// The error memory of the shown layer: its DTC-DOPs and descriptions, the DTC-DOPs alone, one
// DTC-DOP with its DTCs and referenced DTCs, and one DTC with the environment data that record it.
#pragma once

#include "ecuview/pages/EcuViewLists.h"
#include "ecuview/pages/EcuViewTaskPage.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/special/SpecialTexts.h"
#include "editors/text/NameFamilies.h"
#include "panels/TroubleCodeEdit.h"
#include "platform/pavlet/toolbarvc10.h"

// The layer's lists of DTC-DOPs and of descriptions, with their wizards.
class CEcuViewErrorMemoryDlg : public CEcuViewTaskPage {
    // Gives the class run-time type information for IsKindOf. It is DYNAMIC, not DYNCREATE,
    // because the page has no default constructor and so can't be created by class alone.
    DECLARE_DYNAMIC(CEcuViewErrorMemoryDlg)
public:
    CEcuViewErrorMemoryDlg(OmxDiagLayerPtr layer, DbManager* manager, bool readOnly, CWnd* parent = nullptr);
    ~CEcuViewErrorMemoryDlg() override;
    void onNewCommand() override;
    void onDeleteCommand() override;
    void onEditCommand() override;
    // Hands out the member itself, not a copy, so the reference is valid only as long as the page
    // exists.
    CEcuViewDtcSetControl& dtcSetList() { return m_dtcSets; }
    CEcuViewEnvDataDescSetControl& descriptionList() { return m_descriptions; }

protected:
    void layoutRules() override;
    void setUp() override;
    // Overridden by the three pages here that own two lists; the page with a single list keeps the
    // inherited behaviour.
    void placeStackedGroups() override;

private:
    // Declared ahead of the lists. Members are destroyed in reverse order, so this handle still
    // exists while the list controls are being destroyed.
    OmxDiagLayerPtr m_layer;
    CEcuViewDtcSetControl m_dtcSets;
    CEcuViewEnvDataDescSetControl m_descriptions;
};

// Owns one list where the page above owns two, and handles the same three commands on it.
class CEcuViewSetOfDTCsDlg : public CEcuViewTaskPage {
    DECLARE_DYNAMIC(CEcuViewSetOfDTCsDlg)
public:
    CEcuViewSetOfDTCsDlg(OmxDiagLayerPtr layer, DbManager* manager, bool readOnly, CWnd* parent = nullptr);
    ~CEcuViewSetOfDTCsDlg() override;
    void onNewCommand() override;
    void onDeleteCommand() override;
    void onEditCommand() override;
    CEcuViewDtcSetControl& dtcSetList() { return m_dtcSets; }

protected:
    void layoutRules() override;
    void setUp() override;

private:
    OmxDiagLayerPtr m_layer;
    CEcuViewDtcSetControl m_dtcSets;
};

// Starts from one DTC-DOP instead of a layer, so its constructor takes no layer and its lists have
// to be filled from that object or what it leads to.
class CEcuViewDtcGroupDlg : public CEcuViewTaskPage {
    DECLARE_DYNAMIC(CEcuViewDtcGroupDlg)
public:
    CEcuViewDtcGroupDlg(OmxDtcDopPtr dtcDop, DbManager* manager, bool readOnly, CWnd* parent = nullptr);
    ~CEcuViewDtcGroupDlg() override;
    void onNewCommand() override;
    void onDeleteCommand() override;
    void onEditCommand() override;
    CEcuViewDtcControl& dtcList() { return m_dtcs; }
    CEcuViewDtcRefControl& dtcRefList() { return m_dtcRefs; }

protected:
    void layoutRules() override;
    void setUp() override;
    void placeStackedGroups() override;

private:
    OmxDtcsPtr dtcs() const;
    OmxDtcDopPtr m_dtcDop;
    CContentStringEdit<OmxText> m_longName;
    // Typed on the general OmxNamedObject, not on OmxDtcDop, so the DTC-DOP has to be passed as a
    // named object when it is bound.
    CShortNameStringEdit<OmxNamedObject> m_shortName;
    CEcuViewDtcControl m_dtcs;
    CEcuViewDtcRefControl m_dtcRefs;
};

// The one page here that overrides none of the new, delete and edit commands. It overrides the
// hooks for changed objects and list selection instead, and has a message map for its refresh
// handler.
class CEcuViewDtcDialog : public CEcuViewTaskPage {
    DECLARE_DYNAMIC(CEcuViewDtcDialog)
public:
    CEcuViewDtcDialog(OmxDtcPtr dtc, DbManager* manager, bool readOnly, CWnd* parent = nullptr);
    ~CEcuViewDtcDialog() override;
    // Both lists again from the data dictionary and the DTC; the parameters of the first row.
    void refreshLists();
    void clearParameterList();
    void onObjectChanged(ODBObject* object) override;
    void onListSelection(ODBObject* object) override;
    CEcuViewEnvDataControl& envDataList() { return m_envData; }
    CEcuViewEnvDataParamControl& paramList() { return m_params; }
    // Returns a borrowed pointer. The page's own handle keeps the object alive, so a caller that
    // needs it for longer must take a handle of its own.
    ODBObject* dictionary() const { return m_dictionary.get(); }

protected:
    void layoutRules() override;
    void setUp() override;
    void placeStackedGroups() override;
    afx_msg void OnRefresh();
    // Needs a matching BEGIN_MESSAGE_MAP block in one source file; OnRefresh is reached only
    // through an entry there.
    DECLARE_MESSAGE_MAP()

private:
    void fillParamsFromFirstRow();
    OmxDtcPtr m_dtc;
    ODBObjectPtr m_dictionary;
    CButtonST m_refresh;
    CTroubleCodeEdit m_hexValue;
    CContentStringEdit<OmxText> m_text;
    CDisplayTroubleCodeStringEdit<OmxDtc> m_display;
    CShortNameStringEdit<OmxNamedObject> m_shortName;
    // Typed on the DTC-DOP while the display field above is typed on the DTC, so the two fields
    // take different kinds of object when they are bound.
    CSnLnStringEdit<OmxDtcDop> m_location;
    CEcuViewEnvDataControl m_envData;
    CEcuViewEnvDataParamControl m_params;
};
