// What the logical and the physical vehicle link pages share about their LINK-COMPARAM-REFS: the
// two grids (references to simple and to complex comparams), their New and Delete, and the
// value panel of the current complex reference.
#pragma once

#include "panels/ElementPage.h"

class CBaseValueDialog;

// The cells of a LINK-COMPARAM-REF row: 0 the comparam, 1 and 2 its LONG-NAME, 3 the reference's
// DESC (made on the first input), others the reference; any other row is its own cell.
ODBObjectPtr linkComparamRefCell(ODBObject* row, int column, bool create);
// The columns of the simple (with the value cell) or complex link comparam reference grid; tiHeader
// names the LONG-NAME's TI column.
void addLinkComparamRefColumns(CEditListControl& list, bool complex, bool readOnly, DbManager* manager,
                               const char16_t* tiHeader);

class CLinkComparamRefsPage : public CElementPage {
    DECLARE_DYNAMIC(CLinkComparamRefsPage)
public:
    void onListSelection(ODBObject* object) override;
    void onObjectDeleted(ODBObject* object) override;
    CBaseValueDialog* valuePanel() const;

protected:
    using CElementPage::CElementPage;

    // The page's two grids and its link's references.
    virtual CEditListControl& simpleRefsList() = 0;
    virtual CEditListControl& complexRefsList() = 0;
    virtual OmxLinkComparamRefPtr appendLinkComparamRef() = 0;
    virtual void removeLinkComparamRef(ODBObject* reference) = 0;
    // The logical link's complex grid heads its TI column shorter than the simple one.
    virtual const char16_t* complexTiHeader() const { return u"TI"; }

    // Sets up one of the grids (rows in the link's order); fill fills it from the link.
    void setupComparamRefsList(CEditListControl& list, const char16_t* name, bool complex,
                               const std::function<void()>& fill);
    // New in the focused grid: a reference to the chosen comparam, the last row current; a
    // complex one starts with the comparam's default values and shows them.
    void newComparamReference(CEditListControl& list);
    // Delete in one of the grids: the link deletes the reference, the grids drop the rows.
    void removeComparamReference(ODBObject* object);
    // The value frame empties; the shown tab's list takes the focus.
    void emptyValueFrame();

    CEditListControl* rowPanelList() override { return &complexRefsList(); }
    bool isPanelRow(ODBObject* object) override;
    CSubDialog* makeRowPanel(ODBObject* object) override;
    UINT rowPanelTemplate() const override;
    void afterDelete(CEditListControl& list) override;
};
