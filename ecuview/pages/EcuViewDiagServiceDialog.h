// "Service Definition": a service's names, audience and SID, its request and, one tab each, its
// responses. The request and response panels hold the parameter lists.
#pragma once

#include <map>

#include "ecuview/pages/EcuViewTaskPage.h"
#include "editors/DbCheckBox.h"
#include "editors/DialogBases.h"
#include "editors/ElementMaker.h"
#include "editors/special/SpecialTexts.h"
#include "editors/text/NameFamilies.h"
#include "platform/pavlet/toolbarvc10.h"

// The parameters of a request or a response, in the element's order, never sorted. A parameter
// inserted under the panel's own element becomes a row, of whatever parameter kind.
class CEcuViewParamListControl : public CEditListControl {
    DECLARE_DYNAMIC(CEcuViewParamListControl)
public:
    ~CEcuViewParamListControl() override;
    virtual void fill(ODBObjectPtr element);
    ODBObjectPtr getCellObject(ODBObject* rowObject, int) override { return ODBObjectPtr(rowObject); }
    void onObjectInserted(ODBObject* object) override;
    // A new parameter is a row before its wizard names it: a renamed row is written again.
    void onObjectRelabelled(ODBObject* object) override { onObjectChanged(object); }
    void onReload() override;
    // The class of element whose inserted parameters the list takes at once.
    virtual DbObjectClass insertingClass() const = 0;
    ODBObjectPtr m_element;
};

class CEcuViewRequestParamControl : public CEcuViewParamListControl {
    DECLARE_DYNAMIC(CEcuViewRequestParamControl)
public:
    DbObjectClass insertingClass() const override { return eOmxClass_Request; }
};

class CEcuViewResponseParamControl : public CEcuViewParamListControl {
    DECLARE_DYNAMIC(CEcuViewResponseParamControl)
public:
    // Positive responses only.
    DbObjectClass insertingClass() const override { return eOmxClass_PosResponse; }
};

// The request or response part of the service page.
class CEcuViewMessageSubDlg : public CSubDialog {
    DECLARE_DYNAMIC(CEcuViewMessageSubDlg)
public:
    CEcuViewMessageSubDlg(bool request, ODBObject* element, ODBObject* service, DbManager* manager, bool readOnly);
    ~CEcuViewMessageSubDlg() override;
    BOOL OnInitDialog() override;
    void enableControls(int enable) override;
    void onNewCommand() override;
    void onEditCommand() override;
    void onDeleteCommand() override;
    ODBObject* element() const { return m_element.get(); }
    CEcuViewParamListControl& paramList() { return *m_list; }

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()

    // Makes the missing request (the service's request) or response (a positive one of the service).
    ODBObject* ensureElement();
    void fillList();
    // The default-PDU field of the request panel, bound once the panel has its request.
    void bindPdu();
    // A wizard has changed the panel's element: the page shows what the service now holds.
    void wizardEnded();
    bool m_request;
    ODBObjectPtr m_element;
    OmxDiagServicePtr m_service;
    DbManager* m_panelManager;
    CDefaultPDUEdit m_pdu;
    CEcuViewParamListControl* m_list;
    CEcuViewRequestParamControl m_requestList;
    CEcuViewResponseParamControl m_responseList;
};

class CEcuViewRequestSubDlg : public CEcuViewMessageSubDlg {
    DECLARE_DYNAMIC(CEcuViewRequestSubDlg)
public:
    CEcuViewRequestSubDlg(ODBObject* request, ODBObject* service, DbManager* manager, bool readOnly)
        : CEcuViewMessageSubDlg(true, request, service, manager, readOnly) {}
};

class CEcuViewResponseSubDlg : public CEcuViewMessageSubDlg {
    DECLARE_DYNAMIC(CEcuViewResponseSubDlg)
public:
    CEcuViewResponseSubDlg(ODBObject* response, ODBObject* service, DbManager* manager, bool readOnly)
        : CEcuViewMessageSubDlg(false, response, service, manager, readOnly) {}
    // Shows another response of the service (any response class); other objects are ignored.
    void onSubPageObject(ODBObject* object) override;

protected:
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

class CEcuViewDiagServiceDialog : public CEcuViewTaskPage {
    DECLARE_DYNAMIC(CEcuViewDiagServiceDialog)
public:
    CEcuViewDiagServiceDialog(OmxDiagServicePtr service, DbManager* manager, bool readOnly, CWnd* parent = nullptr);
    ~CEcuViewDiagServiceDialog() override;
    void showResponseOfSelectedTab();
    // A changed parameter of SEMANTIC "SERVICE-ID" re-announces the shown service.
    void onObjectChanged(ODBObject* object) override;
    CTabCtrl& responseTabs() { return m_tabs; }
    CEcuViewRequestSubDlg* requestPart() const;
    CEcuViewResponseSubDlg* responsePart() const;
    // The SID, the request's PDU and caption and the response tabs as the service now has them.
    void showServiceParts();

protected:
    void layoutRules() override;
    void setUp() override;
    void placeStackedGroups() override;
    afx_msg void OnSelchangeResponseTab(NMHDR* header, LRESULT* result);
    afx_msg void OnRButtonDown(UINT flags, CPoint point) {}
    afx_msg void OnCheckInterpretation();
    DECLARE_MESSAGE_MAP()

private:
    void captionRequestGroup();
    void fillResponseTabs();
    OmxDiagServicePtr m_service;
    OmxRequestPtr m_request;
    CString m_requestCaption;
    CTabCtrl m_tabs;
    CButtonST m_check;
    CContentStringEdit<OmxText> m_longName;
    CShortNameStringEdit<OmxNamedObject> m_shortName;
    CServiceIDShowOnly<OmxRequest> m_sid;
    // Makes the service's AUDIENCE at the first click on one of its boxes; declared before them.
    CElementMaker m_audienceMaker;
    CIsSupplierCheckBoxV<OmxAudience> m_supplier;
    CIsDevelopmentCheckBoxV<OmxAudience> m_development;
    CIsManufacturingCheckBoxV<OmxAudience> m_manufacturing;
    CIsAftersalesCheckBoxV<OmxAudience> m_aftersales;
    CIsAftermarketCheckBoxV<OmxAudience> m_aftermarket;
    CSubDlgFrame m_requestFrame;
    CSubDlgFrame m_responseFrame;
    std::map<int, ODBObjectPtr> m_responseByTab;
};
