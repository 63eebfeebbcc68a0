// The pages of the property pane: one row per element class (the dialog class, its template and
// minimum size) and a factory per dialog class, registered by the dialog libraries. A class whose
// dialog has no factory yet shows no page, as a class without a row.
#pragma once

#include <functional>

#include "platform/mfc/afxwin.h"
#include "platform/orvadb/types.h"

class CKelEdiXDoc;
class DbManager;

// What a page constructor is given (each dialog takes the part its row names).
struct PropertyPageArgs {
    ODBObject* element = nullptr;   // cast to the row's class
    DbManager* manager = nullptr;
    ODBObject* layer = nullptr;     // the current diagnostic layer, or null
    ODBObject* subset = nullptr;    // the current comparam subset
    ODBObject* spec = nullptr;      // the current comparam spec
    bool readOnly = false;
    CKelEdiXDoc* doc = nullptr;
};

using PropertyPageFactory = std::function<CDialog*(const PropertyPageArgs&)>;

struct PropertyPageRow {
    DbObjectClass cls;
    DbObjectClass castTo;
    const char* dialog;   // the dialog class
    UINT templateId;
    int minWidth, minHeight;   // 0: the pane's 750 x 400
};

// The row of an element class, or null.
const PropertyPageRow* propertyPageRow(DbObjectClass cls);
// The row of a category page kind (the two variant-pattern categories, DYN-DEFINED-SPEC), or
// null.
const PropertyPageRow* categoryPageRow(int kind);
// The COMPARAM-REF rows: the simple and the complex value dialog.
const PropertyPageRow& comparamValuePageRow(bool complex);

void registerPropertyPage(const char* dialog, PropertyPageFactory factory);
void unregisterPropertyPage(const char* dialog);
const PropertyPageFactory* findPropertyPage(const char* dialog);

// A page that can select one of its sub-elements by a navigation path: true when it did.
class PropertyPageNavigation {
public:
    virtual ~PropertyPageNavigation() = default;
    virtual bool selectSubElementByPath(LPCTSTR path) = 0;
};
// Whether the pane hands paths to pages of that dialog class.
bool pageSelectsSubElements(const char* dialog);
