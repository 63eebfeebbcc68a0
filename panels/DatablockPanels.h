// The datablocks a SESSION refers to and the SEGMENTS of a DATABLOCK: ordered lists with an
// up-down control.
#pragma once

#include "editors/DialogBases.h"
#include "lists/GridInstances.h"
#include "platform/mfc/afxcmn.h"

// Rows of datablocks edited on their own pages: names and description are their elements' cells.
class CDatablockRefsList : public CDatablockRefsControl {
public:
    ODBObjectPtr getCellObject(ODBObject* rowObject, int column) override;
};
class CSegmentsList : public CSegmentsControl {
public:
    ODBObjectPtr getCellObject(ODBObject* rowObject, int column) override;
};

class CDatablockRefDialog : public CSubDialog {
public:
    CDatablockRefDialog(OmxSessionPtr session, DbManager* manager, bool readOnly);
    ~CDatablockRefDialog() override;
    BOOL OnInitDialog() override;
    void enableControls(int) override {}

    void onNewCommand() override;
    void onDeleteCommand() override;
    // One step of the up-down control (+1 towards the end).
    void moveSelected(int step);

    CDatablockRefsList m_list;
    CSpinButtonCtrl m_spin;

protected:
    afx_msg void onDeltaPos(NMHDR* nmhdr, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    DbManager* m_dbManager;
    OmxSessionPtr m_session;
};

class CSegmentDialog : public CSubDialog {
public:
    CSegmentDialog(OmxDatablockPtr datablock, DbManager* manager, bool readOnly);
    ~CSegmentDialog() override;
    BOOL OnInitDialog() override;
    void enableControls(int) override {}

    // Selects the segment a navigation path names after "Segment"; false when there is none.
    bool selectByPath(const char16_t* path);
    void onNewCommand() override;
    void onDeleteCommand() override;
    void moveSelected(int step);

    CSegmentsList m_list;
    CSpinButtonCtrl m_spin;

protected:
    afx_msg void onDeltaPos(NMHDR* nmhdr, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    DbManager* m_dbManager;
    OmxDatablockPtr m_datablock;
};
