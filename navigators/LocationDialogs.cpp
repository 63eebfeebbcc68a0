#include "navigators/LocationDialogs.h"

#include "navigators/resources/resource.h"
#include "platform/mfc/afxwin.h"
#include "platform/orvadb/types.h"

namespace {

class TitledDialog : public CDialog {
public:
    TitledDialog(UINT id, const CString& title, CWnd* parent) : CDialog(id, parent), m_title(title) {
        linkNavigatorResources();
    }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        if (!m_title.IsEmpty()) SetWindowText(m_title);
        return TRUE;
    }

private:
    CString m_title;
};

}  // namespace

LocationDialogs& locationDialogs() {
    static LocationDialogs dialogs{
        [](ODBObject* layer, DbManager*, bool, CWnd* parent) -> INT_PTR {
            CString title;
            title.Format(u"%s Properties", layer ? layer->getShortName().c_str() : u"");
            return TitledDialog(IDD_LOCATION_DIALOG, title, parent).DoModal();
        },
        nullptr,
    };
    return dialogs;
}
