// The naming panel of almost every element page: short name, long name with its TI,
// description, and under authoring rule set 2 the ID and OID; and its variant that shows the
// names of the comparam a COMPARAM-REF refers to.
#pragma once

#include "editors/DialogBases.h"
#include "editors/text/NameFamilies.h"
#include "platform/pavlet/toolbarvc10.h"

class DbManager;

// The height in pixels of the frame that hosts the naming panel (the host's layout rules take
// pixels). With the description row: 86 dialog units of host under authoring rule set 2, else 94.
// Without it (the element pages): 86 pixels under rule set 2, else 94, or the rows it shows when
// the host's font makes them taller.
int namingFrameHeight(const CDialog& host, bool withDescription = false);

class CSnLnDescSubDlg : public CSubDialog, public CVDlgCtrlParent {
    DECLARE_DYNAMIC(CSnLnDescSubDlg)
public:
    // firstOption is kept for the hosts and changes nothing.
    CSnLnDescSubDlg(ODBObject* element, bool readOnly, DbManager* manager, bool firstOption, bool shortNameLocked,
                    bool showDescription);
    ~CSnLnDescSubDlg() override;

    BOOL OnInitDialog() override;
    void enableControls(int enable) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // The modal description dialog over the element's DESC; nothing without an element or DESC.
    void openDescriptionEditor();
    // Shown without an element, the panel asks the host for it on the first input (set before
    // the panel is created); the host makes it then, in that input's undo step.
    void setCreator(CVDlgCtrlParent* creator) { m_creator = creator; }
    // The element, made by the host's creator when absent; for the long-name fields its
    // LONG-NAME, made when absent. Nothing while read-only.
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl* control) override;

    // Undo and redo take a LONG-NAME away and bring it back: the long-name fields follow it.
    void onObjectInserted(ODBObject* object) override;
    void onObjectDeleted(ODBObject* object) override;

    ODBObject* element() const { return m_element.get(); }
    bool isShortNameLocked() const { return m_shortNameLocked; }
    bool isMarkedNew() const { return m_markedNew; }
    bool firstOption() const { return m_firstOption; }

    CButtonST m_descButton;
    CShortNameStringEdit<OmxNamedObject> m_shortName;
    CTiStringEdit<OmxText> m_longTi;
    CContentStringEdit<OmxText> m_longName;
    CXmlIdStringEdit<OmxNamedObject> m_id;
    CXmlOidStringEdit<OmxNamedObject> m_oid;
    CContentStringEditDlg<OmxDescription> m_description;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void onLongNameSetFocus();
    afx_msg void onDescButton();
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    // The element's state relative to its own layer locks the short name (3 overriding, 5 eliminated).
    static bool lockedByLayerState(ODBObject* element);
    // The database is a read-only runtime file: names and description stay unbound.
    bool isRuntimeFile() const;
    void addLayoutRules();
    // Binds the long-name fields to the element's LONG-NAME of now, when they hold another.
    void followLongName();
    // The naming block's key handling, shared with the variant.
    static bool translateNamingKeys(CWnd* panel, MSG* msg, BOOL& result);
    DECLARE_MESSAGE_MAP()

    ODBObjectPtr m_element;
    DbManager* m_manager = nullptr;
    CVDlgCtrlParent* m_creator = nullptr;
    bool m_firstOption = false;
    bool m_shortNameLocked = false;
    bool m_markedNew = false;
    bool m_showDescription = false;

    friend class CSnLnDescComParamRefSubDlg;
};

// The names of the comparam that a COMPARAM-REF refers to, read-only, with the reference's own
// description bound (its row hidden).
class CSnLnDescComParamRefSubDlg : public CSubDialog {
    DECLARE_DYNAMIC(CSnLnDescComParamRefSubDlg)
public:
    CSnLnDescComParamRefSubDlg(ODBObject* comparamRef, bool readOnly, DbManager* manager, bool firstOption);
    ~CSnLnDescComParamRefSubDlg() override;

    BOOL OnInitDialog() override;
    void enableControls(int enable) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    ODBObject* referenced() const { return m_element.get(); }

    CShortNameStringEdit<OmxNamedObject> m_shortName;
    CTiStringEdit<OmxText> m_longTi;
    CContentStringEdit<OmxText> m_longName;
    CXmlIdStringEdit<OmxNamedObject> m_id;
    CXmlOidStringEdit<OmxNamedObject> m_oid;
    CContentStringEditDlg<OmxDescription> m_description;

protected:
    DECLARE_MESSAGE_MAP()

    ODBObjectPtr m_element;
    ODBObjectPtr m_ownDescription;
    DbManager* m_manager = nullptr;
    bool m_firstOption = false;
};
