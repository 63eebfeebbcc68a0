// The comparam value panel (dialog 392) that a page shows for a complex comparam reference:
// the interface the pages create it through, and the hook that the real panel installs. Until
// one is installed the panel stands in empty.
#pragma once

#include <functional>

#include "dialogs/services/BaseValueIds.h"
#include "editors/DialogBases.h"
#include "platform/mfc/afxcoll.h"
#include "platform/orvadb/omx.h"

class DbManager;

using BaseValueArray = CArray<OmxBaseValuePtr, OmxBaseValuePtr>;


class CBaseValuePanel : public CSubDialog {
    DECLARE_DYNAMIC(CBaseValuePanel)
public:
    // values: the entries shown; read here (the caller frees its array afterwards). owner: the
    // element the values belong to (the comparam reference).
    CBaseValuePanel(BaseValueArray* values, ODBObjectPtr* owner, DbManager* manager, bool readOnly);
    ~CBaseValuePanel() override;

    void enableControls(int) override {}
    ODBObject* owner() const { return m_owner.get(); }
    const std::vector<OmxBaseValuePtr>& values() const { return m_values; }

protected:
    std::vector<OmxBaseValuePtr> m_values;
    ODBObjectPtr m_owner;
    DbManager* m_manager = nullptr;
};

using BaseValueDialogFactory =
    std::function<CBaseValuePanel*(BaseValueArray* values, ODBObjectPtr* owner, DbManager* manager, bool readOnly)>;
// The installed maker of the real panel (empty: the stand-in).
BaseValueDialogFactory& baseValueDialogFactory();
// A new value panel from the installed maker, else the stand-in; template 392 exists after it.
CBaseValuePanel* createBaseValueDialog(BaseValueArray* values, ODBObjectPtr* owner, DbManager* manager, bool readOnly);
