// What every task page of the ECU view shares beside the page base: its DbManager and read-only
// flag, the layout rules re-applied after the base's OnSize, its help topic, and the ways a page
// lays out label rows and lists and declares list columns.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "ecuview/pages/EcuViewBaseDlg.h"
#include "editors/DbControl.h"
#include "lists/EditListControl.h"
#include "platform/pavlet/dlgalign.h"

class DbManager;

class CEcuViewTaskPage : public CEcuViewBaseDlg, public CVDlgCtrlParent {
    DECLARE_DYNAMIC(CEcuViewTaskPage)
public:
    CEcuViewTaskPage(UINT templateId, DbManager* manager, bool readOnly, const char16_t* title, const char16_t* helpTopic);
    ~CEcuViewTaskPage() override;

    // Sets the title, runs the base, attaches and registers the view, takes the database's
    // read-only state; then the page's layoutRules, its setUp, and one alignment.
    BOOL OnInitDialog() override;
    bool isReadOnly() const { return m_readOnly; }
    DbManager* manager() const { return m_pageManager; }
    const CString& helpTopic() const { return m_helpTopic; }
    // The text a field of bindText writes into, made on its first input.
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl* control) override;

protected:
    virtual void layoutRules() {}
    virtual void setUp() {}

    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()

    // ---- layout by the pages' conventions (pixels of the client area)
    // Label rows from 42 below the top, 8 from the left, 20 high; each field from its label to
    // rightMargin from the right edge.
    void labelRow(UINT label, UINT field, UINT labelAbove, int rightMargin = 8);
    // A list inside its group box: 8 left and right, 20 at the top, 10 at the bottom.
    void listInGroup(UINT group, UINT list);
    // A group box from left, 42 below the top (or 8 below the item above), to 8 from the right and bottom.
    void groupToCorner(UINT group, UINT above, int left);
    // Two group boxes stacked in an area: the upper half of it less 8, the lower the rest from 8 below.
    void stackedGroups(UINT upper, UINT lower, const CRect& area);
    // The area of two stacked groups: below the item (or the band), to 8 from the right and bottom.
    CRect areaBelow(UINT above, int left) const;
    virtual void placeStackedGroups() {}

public:
    // ---- list set-up
    struct Column {
        int id;
        const char16_t* title;
        CWnd* editor;   // passed to the list, which owns it
        bool readOnly = false;
        bool grey = false;
        bool hidden = false;
        bool icon = false;
        int type = kColSupplied;
        // A number editor's presentation once its window exists (0 hex, 1 decimal); -1 none.
        int presentation = -1;
        bool switchable = true;
    };
    // The columns in order, then the end of the column set-up.
    static void addColumns(CEditListControl& list, const std::vector<Column>& columns);
    static void addColumns(CEditListControl& list, std::initializer_list<Column> columns) {
        addColumns(list, std::vector<Column>(columns));
    }
    static void addColumnsTo(CEditListControl& list, std::initializer_list<Column> columns) { addColumns(list, columns); }

protected:
    void initList(CEditListControl& list, UINT id, const char16_t* name, DbObjectClass rowClass);
    // A field over a text of the page's element (its long name, a DTC's text): bound to the text
    // when present, else make gives it on the field's first input. Without the element the
    // field only follows the read-only flag.
    template <class Field>
    void bindText(Field& field, ODBObject* element, ODBObject* present, std::function<ODBObjectPtr()> make) {
        if (!element) {
            field.EnableWindow(!m_readOnly);
            return;
        }
        m_textMakers.emplace_back(&field, std::move(make));
        field.bindTyped(omxCast<OmxText>(present), this, m_readOnly);
    }

    DbManager* m_pageManager;
    bool m_readOnly;
    CDlgAlign m_align;
    CString m_title;
    CString m_helpTopic;
    bool m_initialised = false;

private:
    std::vector<std::pair<CDbControl*, std::function<ODBObjectPtr()>>> m_textMakers;
};

constexpr COLORREF kEcuGreyCells = 0xE0E0E0;
