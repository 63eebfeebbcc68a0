// The task pages of the ECU view: which page a tree selection shows (one row per kind, or per
// class for element records) and a factory per page class, registered by the pages. An element
// row whose page has no factory shows the fallback page; a row without page shows none.
#pragma once

#include <functional>

#include "platform/orvadb/types.h"
#include "platform/win32/windef.h"

class CEcuViewBaseDlg;
class CItemInfo;
class CString;
class DbManager;

// What a page constructor is given.
struct EcuViewPageArgs {
    ODBObject* element = nullptr;      // as the row casts it; null when it does not cast
    const CString* caption = nullptr;  // the record's caption (the table-group page's title)
    DbManager* manager = nullptr;
    bool readOnly = true;
};

using EcuViewPageFactory = std::function<CEcuViewBaseDlg*(const EcuViewPageArgs&)>;

// What a row hands the page.
enum class EcuViewPageElement {
    RecordObject,     // the record's object, cast to the row's class
    CurrentLayer,     // the DbManager's current diag layer
    DataDictionary,   // the record's object (the variant's data dictionary), with the caption
};

struct EcuViewPageRow {
    int kind;              // the record's kind; 1 with cls for element records
    DbObjectClass cls;     // element records: the class of the object (0 for a kind row)
    const char* pageClass;
    UINT templateId;
    EcuViewPageElement element;
    DbObjectClass castTo;  // the class the element is handed as (0: as it is)
};

// The row of a selection record, or null (no page).
const EcuViewPageRow* ecuViewPageRow(const CItemInfo& record);
// The fallback row: any named element of a class without row of its own.
const EcuViewPageRow& ecuViewFallbackPageRow();

void registerEcuViewPage(const char* pageClass, EcuViewPageFactory factory);
void unregisterEcuViewPage(const char* pageClass);
const EcuViewPageFactory* findEcuViewPage(const char* pageClass);

// Registers the pages of the ECU view (called once by the application).
void registerEcuViewPages();
