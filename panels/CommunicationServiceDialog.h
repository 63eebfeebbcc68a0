// The messages of one DIAG-SERVICE as a tree: its request, its positive and its negative
// responses. The author sets the request, adds, removes and reorders responses and jumps to a
// message from here.
#pragma once

#include <map>
#include <memory>

#include "editors/DialogBases.h"
#include "platform/mfc/afxcmn.h"
#include "platform/orvadb/types.h"

class CItemInfo;

class CCommunicationServiceDialog : public CSubDialog {
    DECLARE_DYNCREATE(CCommunicationServiceDialog)
public:
    CCommunicationServiceDialog();
    CCommunicationServiceDialog(ODBObject* service, DbManager* manager, bool readOnly);
    ~CCommunicationServiceDialog() override;

    BOOL OnInitDialog() override;
    void enableControls(int enable) override {}

    // Tree fills: each rebuilds its rows from the service and selects the row of select.
    void fillRequestRow(ODBObject* select = nullptr);
    void fillPositiveResponses(ODBObject* select = nullptr);
    void fillNegativeResponses(ODBObject* select = nullptr);
    // The message of the selected row, when the service still holds it.
    bool canGoToReferencedItem() const;
    // Selects the selected row's message in the navigators (force off); nothing for a message the
    // service no longer holds.
    void goToReferencedItem();
    // The same through the document's go-to-object.
    void goToOriginReferencedItem();

    void onObjectChanged(ODBObject* object) override;
    void onObjectRelabelled(ODBObject* object) override;
    void onObjectInserted(ODBObject* object) override;
    void onObjectDeleted(ODBObject* object) override;
    void onObjectMoved(ODBObject* object) override;
    void onReload() override;
    void onNewCommand() override;
    void onDeleteCommand() override;

    // The moves of the spin: +1 towards the end of the selected response's list.
    void moveSelectedResponse(int step);

    CSpinButtonCtrl m_spin;
    CTreeCtrl m_tree;
    HTREEITEM m_requestCategory = nullptr, m_responsesCategory = nullptr, m_negativeCategory = nullptr;
    HTREEITEM m_requestItem = nullptr;

protected:
    afx_msg void onSelChanged(NMHDR* nmhdr, LRESULT* result);
    afx_msg void onClick(NMHDR* nmhdr, LRESULT* result);
    afx_msg void onDoubleClick(NMHDR* nmhdr, LRESULT* result);
    afx_msg void onDeltaPos(NMHDR* nmhdr, LRESULT* result);
    DECLARE_MESSAGE_MAP()

    bool writable() const;
    // The row's message and, for a response, its place in the service's list.
    ODBObject* rowObject(HTREEITEM item) const;
    HTREEITEM categoryOf(HTREEITEM item) const;
    // The message still held by the service at the row's place (null when it went).
    ODBObject* heldMessage(HTREEITEM item) const;
    void fillResponses(HTREEITEM category, bool positive, ODBObject* select);
    HTREEITEM insertRow(HTREEITEM parent, const CString& text, DbObjectClass cls, ODBObject* object);
    void deleteRows(HTREEITEM category);
    // The whole tree again, keeping the selected message selected.
    void rebuild();
    bool concerns(ODBObject* object) const;

    ODBObjectPtr m_service;
    DbManager* m_manager = nullptr;
    std::map<ODBObject*, int> m_positivePositions, m_negativePositions;
    // The node records of the tree's items, kept here so they go with the panel.
    std::map<HTREEITEM, std::unique_ptr<CItemInfo>> m_records;
};

// The text of a message row: "[%02X] %s [%s]" for the request, "[%X] %s [%s]" for a response
// with an identifier, else "%s [%s]"; the layer is "n.a." when no layer owns the message.
CString communicationRowText(ODBObject* message, bool request);
