// The pages of a FUNCTION-IN-PARAM and a FUNCTION-OUT-PARAM: the parameter's DIAG-COMM
// connector (DIAG-COMM and logical link), its parameter-interface and unit references and its
// PHYSICAL-TYPE. The two differ only in class, template ids and the interface field.
#pragma once

#include "editors/reference/RefFamilies.h"
#include "panels/ElementPage.h"

// The controls of one of the two templates.
struct FunctionParamIds {
    UINT templateId;
    int connectorGroup, diagCommGroup, diagComm, linkGroup, link, interfaceGroup, interfaceRef, unitGroup, unit,
        physicalTypeFrame;
};

class CFunctionParamPage : public CElementPage {
    DECLARE_DYNAMIC(CFunctionParamPage)
public:
    CDiagCommRefRefCtrl<OmxFunctionDiagCommConnector> m_diagComm;
    CLogicalLinkRefRefCtrl<OmxFunctionDiagCommConnector> m_logicalLink;
    CSubDlgFrame m_nameFrame, m_physicalTypeFrame;

protected:
    CFunctionParamPage(const PropertyPageArgs& args, DbObjectClass cls, const FunctionParamIds& ids);
    void initPage() override;
    // Binds the class's own fields: the interface and the unit reference.
    virtual void bindOwnFields() = 0;
    // The parameter's FUNCTION-DIAG-COMM-CONNECTOR and PHYSICAL-TYPE, as the model has them.
    virtual ODBObjectPtr connector() const = 0;
    virtual ODBObjectPtr physicalType() const = 0;
    const FunctionParamIds& m_ids;
};

class CFunctionInParamDialog : public CFunctionParamPage {
    DECLARE_DYNAMIC(CFunctionInParamDialog)
public:
    explicit CFunctionInParamDialog(const PropertyPageArgs& args);
    CInParamIfRefRefCtrl<OmxFunctionInParam> m_interface;
    CUnitRefRefCtrl<OmxFunctionInParam> m_unit;

protected:
    void bindOwnFields() override;
    ODBObjectPtr connector() const override;
    ODBObjectPtr physicalType() const override;
};

class CFunctionOutParamDialog : public CFunctionParamPage {
    DECLARE_DYNAMIC(CFunctionOutParamDialog)
public:
    explicit CFunctionOutParamDialog(const PropertyPageArgs& args);
    COutParamIfRefRefCtrl<OmxFunctionOutParam> m_interface;
    CUnitRefRefCtrl<OmxFunctionOutParam> m_unit;

protected:
    void bindOwnFields() override;
    ODBObjectPtr connector() const override;
    ODBObjectPtr physicalType() const override;
};
