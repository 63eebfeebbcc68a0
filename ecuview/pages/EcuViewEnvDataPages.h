// The environment data of the shown layer: its descriptions, one description with the
// environment data it references, its environment data, and one environment data in detail.
#pragma once

#include "ecuview/pages/EcuViewLists.h"
#include "ecuview/pages/EcuViewTaskPage.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/text/NameFamilies.h"
#include "lists/GridInstances.h"

// Lists the descriptions a layer can use. The fill inherited from CEcuViewLayerDataControl marks
// those held elsewhere as inherited, and adds no row unless the layer is a base variant or an ECU
// variant.
class CEcuViewSetOfEnvdatadescsDlg : public CEcuViewTaskPage {
    DECLARE_DYNAMIC(CEcuViewSetOfEnvdatadescsDlg)
public:
    CEcuViewSetOfEnvdatadescsDlg(OmxDiagLayerPtr layer, DbManager* manager, bool readOnly, CWnd* parent = nullptr);
    ~CEcuViewSetOfEnvdatadescsDlg() override;
    void onNewCommand() override;
    void onDeleteCommand() override;
    void onEditCommand() override;
    // Hands out the page's own member, so the reference is valid only while the page exists; the
    // other list accessors here work the same way.
    CEcuViewEnvDataDescSetControl& descriptionList() { return m_descriptions; }

protected:
    void layoutRules() override;
    void setUp() override;

private:
    OmxDiagLayerPtr m_layer;
    CEcuViewEnvDataDescSetControl m_descriptions;
};

// Has no onEditCommand of its own, unlike the other three pages here, so Change keeps the
// behaviour of CEcuViewTaskPage.
class CEcuViewEnvDataDescDlg : public CEcuViewTaskPage {
    DECLARE_DYNAMIC(CEcuViewEnvDataDescDlg)
public:
    CEcuViewEnvDataDescDlg(OmxEnvDataDescPtr description, DbManager* manager, bool readOnly, CWnd* parent = nullptr);
    ~CEcuViewEnvDataDescDlg() override;
    void onNewCommand() override;
    void onDeleteCommand() override;
    CEcuViewEnvDataDescControl& envDataList() { return m_envData; }

protected:
    void layoutRules() override;
    void setUp() override;

private:
    OmxEnvDataDescPtr m_description;
    CContentStringEdit<OmxText> m_longName;
    CShortNameStringEdit<OmxNamedObject> m_shortName;
    // Rows are the environment data the description holds itself, then those it references. When
    // the description's own collection is deleted, the rows of referenced data stay.
    CEcuViewEnvDataDescControl m_envData;
};

class CEcuViewEnvdataObjectsDlg : public CEcuViewTaskPage {
    DECLARE_DYNAMIC(CEcuViewEnvdataObjectsDlg)
public:
    CEcuViewEnvdataObjectsDlg(OmxDiagLayerPtr layer, DbManager* manager, bool readOnly, CWnd* parent = nullptr);
    ~CEcuViewEnvdataObjectsDlg() override;
    void onNewCommand() override;
    void onDeleteCommand() override;
    void onEditCommand() override;
    CEcuViewEnvDataObjectsControl& envDataList() { return m_envData; }

protected:
    void layoutRules() override;
    void setUp() override;

private:
    OmxDiagLayerPtr m_layer;
    CEcuViewEnvDataObjectsControl m_envData;
};

class CEcuViewEnvDataDlg : public CEcuViewTaskPage {
    DECLARE_DYNAMIC(CEcuViewEnvDataDlg)
public:
    CEcuViewEnvDataDlg(OmxEnvDataPtr envData, DbManager* manager, bool readOnly, CWnd* parent = nullptr);
    ~CEcuViewEnvDataDlg() override;
    void onNewCommand() override;
    void onDeleteCommand() override;
    void onEditCommand() override;
    CEcuViewEnvDataParamControl& paramList() { return m_params; }
    CEnvDataDTCValueControl& dtcValueList() { return m_dtcValues; }

protected:
    void layoutRules() override;
    void setUp() override;
    // Overridden because this is the one page here with two lists to place, the parameters and the
    // DTC values.
    void placeStackedGroups() override;

private:
    OmxEnvDataPtr m_envData;
    CContentStringEdit<OmxText> m_longName;
    CShortNameStringEdit<OmxNamedObject> m_shortName;
    CByteSizeUnsignedEditV<OmxEnvData> m_byteSize;
    // Shows the direct parameters of one environment data, and takes in a newly inserted parameter
    // by itself when its parent is that environment data.
    CEcuViewEnvDataParamControl m_params;
    CEnvDataDTCValueControl m_dtcValues;
};
