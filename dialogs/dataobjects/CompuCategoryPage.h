// What the DOP and DTC-DOP pages share: tabs that open only once the COMPU-METHOD has a
// category, the category choice, the compu-method panel made when its tab is first shown, a last
// tab kept for the program's run, the read-only flag taken from the element's state in the
// current layer, and help by tab.
#pragma once

#include "editors/choice/ChoiceFamilies.h"
#include "panels/ElementPage.h"

class CCompuMethodDialog;

class CCompuCategoryPage : public CElementPage, public CVDlgCtrlParent {
    DECLARE_DYNAMIC(CCompuCategoryPage)
public:
    ~CCompuCategoryPage() override;

    // The element's COMPU-METHOD (null when it has none).
    virtual OmxCompuMethodPtr compuMethod() const = 0;
    // The COMPU-METHOD's CATEGORY; 0 (none chosen) also without a COMPU-METHOD.
    int category() const;
    CCompuMethodDialog* compuMethodPanel() const;
    // The flag the panels made after opening get: see bindFields.
    bool pageReadOnly() const { return m_readOnly; }
    // What the page says of the DOP's types that its kinds and category do not take; empty when
    // they fit or the note is not shown.
    CString typingNote() const;

    CSubDlgFrame m_compuFrame;
    COmxCompuCategoryCategoryCombo<OmxCompuMethod> m_category;

protected:
    // lastTab: the page class's process-wide last tab; topics: the help of tabs 0, 1, 2 and of
    // any other index.
    CCompuCategoryPage(const PropertyPageArgs& args, DbObjectClass cls, int& lastTab, const char16_t* const* topics);

    // The flag from the element's state in the current layer (editable in states 1 and 3),
    // the pane's flag where the element is no layer content or no layer is current, and
    // read-only while the database is; then the category choice bound with it.
    void bindFields();
    // Creates the compu-method panel once (subclassing its frame the first time).
    void ensureCompuMethodPanel();
    // Shows the controls of tab and hides those of the other tabs.
    void showTabSet(int tab, const std::vector<std::vector<int>>& sets);
    bool effectivelyReadOnly() const;

    void onReload() override;
    // A change of the COMPU-METHOD or of what it holds: a physical type still at the neutral
    // default follows the method, in the step of the change.
    void onObjectChanged(ODBObject* object) override;
    void onObjectInserted(ODBObject* object) override;
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl* control) override;

    // The note on the types, on the first tab, while the DOP holds types its table does not allow.
    void showTypingNote();
    // Whether a change comes from the author's pick in this page: its category, or a kind or type
    // in the panels of these frames (others' changes are theirs to fit).
    bool picksTypes(const CSubDlgFrame& coded, const CSubDlgFrame& physical) const;
    virtual bool typePicked() const = 0;

    // The tab change while no category is set: the message and the focus to the choice; never vetoed.
    void selchangingTab(LRESULT* result);
    afx_msg void OnSelchangeCategory();
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()

    int& m_lastTab;
    bool m_paneReadOnly;

private:
    void followCompuMethod(const ODBObject* object);
    // The kind and category chosen take the types they allow; a type chosen stays and the other
    // follows it where one fits: in the step of the change.
    void followTyping(const ODBObject* object);
    struct Typing {
        int kind = 0, coded = 0, category = 0, physical = 0;
    };
    Typing typingNow() const;
    Typing m_typing;
    const char16_t* const* m_topics;
};
